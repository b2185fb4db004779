#pragma once
// The body shared by the two sales journals ("Journal d'encaissement", "Journal de Commande client"):
// the filter bar, the list read a page of 100 at a time with the count and total of the whole
// selection, the detail pane beside it (from a width of 700; narrower the list becomes cards and the
// detail takes its place), the pager, the reprints, the cancellation and the printed list. Every read
// and write runs through the task helper; the rules live in JournalEtat.

#include "screens/journaux/journal_etat.h"
#include "services/journaux/historique_vente_service.h"
#include "screens/shared/modele_liste.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <functional>
#include <memory>

class BarrePeriode;
class DatabaseService;
class ImprimanteTicket;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTimer;
class SessionUtilisateur;
namespace listeperiode {
class EchecLecture;
}

namespace journalventes {

// The reprint question of a ticket, an A4/A5 invoice or an order slip: "Annuler", "Aperçu", "Imprimer";
// `suite` learns whether the preview was chosen, and nothing runs on "Annuler".
void choixImpression(QWidget* contexte, const QString& nom, const QString& titre, const QString& texte,
                     std::function<void(bool apercu)> suite);

}  // namespace journalventes

class JournalModele : public ModeleListe<LigneHistorique> {
    Q_OBJECT
public:
    enum Colonne { Numero, Date, Heure, Client, Serveur, Montant, Mode, Statut, NbColonnes };
    enum Role { TeinteRole = Qt::UserRole + 1, AnnuleRole };
    JournalModele(journalpdf::Journal journal, QObject* parent);
    void definirCartes(bool cartes);
    // The column of the model for a column of the list, or -1 (a journal shows six or seven).
    bool visible(int colonne) const;
    int columnCount(const QModelIndex& = {}) const override { return cartes_ ? 1 : NbColonnes; }
    QVariant data(const QModelIndex& i, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    journalpdf::Journal journal_;
    bool cartes_ = false;
};

class LignesJournalModele : public ModeleListe<journauxecran::LigneAffichee> {
    Q_OBJECT
public:
    enum Colonne { Produit, Cond, Qte, PU, Montant, NbColonnes };
    using ModeleListe::ModeleListe;
    // The lines as they read on the screen.
    void definir(const QList<LigneDetail>& l);
    int columnCount(const QModelIndex& = {}) const override { return NbColonnes; }
    QVariant data(const QModelIndex& i, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
};

class JournalVentesScreen : public QWidget {
    Q_OBJECT
public:
    JournalVentesScreen(journalpdf::Journal journal, DatabaseService* db, const SessionUtilisateur* session,
                        ImprimanteTicket& imprimante, const Horloge& horloge, QWidget* parent = nullptr);
    ~JournalVentesScreen() override;

    JournalEtat& etat() { return etat_; }
    const JournalEtat& etat() const { return etat_; }

    void _charger();
    void _chargerPage();
    void _pageSuivante();
    void _pagePrecedente();
    void _onClientChanged(const QString& texte);
    void _chargerDetail(const LigneHistorique& l);
    void _annuler();
    void _reimprimerTicket();
    void _reimprimerFacture();
    void _imprimerListe();

    void definirDu(const QDate& d);
    void definirAu(const QDate& d);
    void choisirStatut(const QString& statut);
    void choisirMode(const QString& mode);
    void choisirServeur(std::optional<qint64> id);

    // For tests: loads applied so far, detail loads applied so far.
    int chargementsTermines() const { return termines_; }
    int detailsTermines() const { return detailsTermines_; }
    QLineEdit* champRecherche() const { return recherche_; }
    QComboBox* choixStatut() const { return statut_; }
    QComboBox* choixFiltre() const { return filtre_; }
    QPushButton* boutonImprimerListe() const { return imprimer_; }
    QPushButton* boutonPrecedent() const { return precedent_; }
    QPushButton* boutonSuivant() const { return suivant_; }
    QPushButton* boutonAnnuler() const { return annuler_; }
    QPushButton* boutonTicket() const { return ticket_; }
    QPushButton* boutonFacture() const { return facture_; }
    QLabel* textePage() const { return page_; }
    QLabel* texteNombre() const { return nombre_; }
    QLabel* texteTotal() const { return total_; }
    QLabel* texteVide() const { return vide_; }
    const listeperiode::EchecLecture* echecLecture() const { return echec_; }
    QTableView* table() const { return table_; }
    JournalModele* modele() const { return modele_; }
    QWidget* panneauDetail() const { return detail_; }
    QWidget* blocTotaux() const { return totaux_; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void construire();
    QWidget* construireFiltres(QWidget* contenu);
    QWidget* construireListe(QWidget* corps);
    QWidget* construireDetail(QWidget* corps);
    QWidget* construireEnteteDetail(bool enc);
    QWidget* construireFiche(bool enc);
    QWidget* construirePied(QWidget* contenu);
    void afficher();
    void afficherDetail();
    void disposer();
    bool etroit() const;
    QString nom() const;  // "encaissement" / "commande"
    void chargerServeurs();

    DatabaseService* db_;
    const SessionUtilisateur* session_;
    ImprimanteTicket& imprimante_;
    const Horloge& horloge_;
    JournalEtat etat_;
    std::shared_ptr<HistoriqueVenteService> service_;
    int termines_ = 0;
    int detailsTermines_ = 0;
    QTimer* minuterie_ = nullptr;

    BarrePeriode* barrePeriode_ = nullptr;
    QLineEdit* recherche_ = nullptr;
    QComboBox* statut_ = nullptr;
    QComboBox* filtre_ = nullptr;  // the mode of cashings, the server of orders
    QPushButton* imprimer_ = nullptr;
    QWidget* corps_ = nullptr;
    QStackedWidget* pileListe_ = nullptr;
    QLabel* vide_ = nullptr;
    listeperiode::EchecLecture* echec_ = nullptr;
    QTableView* table_ = nullptr;
    JournalModele* modele_ = nullptr;
    QWidget* detail_ = nullptr;
    QPushButton* retour_ = nullptr;
    QStackedWidget* pileDetail_ = nullptr;
    QLabel* entete_ = nullptr;
    QLabel* quand_ = nullptr;
    QLabel* client_ = nullptr;
    QLabel* serveur_ = nullptr;
    QLabel* livraison_ = nullptr;
    QLabel* reglement_ = nullptr;
    QStackedWidget* pileLignes_ = nullptr;
    listeperiode::EchecLecture* echecDetail_ = nullptr;
    QTableView* lignes_ = nullptr;
    LignesJournalModele* lignesModele_ = nullptr;
    QWidget* totaux_ = nullptr;
    QGridLayout* grilleTotaux_ = nullptr;
    QPushButton* annuler_ = nullptr;
    QPushButton* ticket_ = nullptr;
    QPushButton* facture_ = nullptr;  // orders: "Imprimer" (the slip)
    QWidget* pied_ = nullptr;
    QLabel* nombre_ = nullptr;
    QLabel* periode_ = nullptr;
    QPushButton* precedent_ = nullptr;
    QLabel* page_ = nullptr;
    QPushButton* suivant_ = nullptr;
    QLabel* total_ = nullptr;
};
