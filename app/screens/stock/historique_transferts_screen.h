/*
 * Declares a widget that holds its own copies of the listed transfers, the chosen transfer and its
 * lines, and two table models that present such rows to views. Rows enter a model through its
 * definir and leave cell by cell through data. The state accessors return values or const
 * references, while the widget accessors hand out the live pointers. The screen receives its
 * database, session and clock through the constructor, and keeps the page, total and loading flags
 * beside the rows they describe.
 */
#pragma once
// "Historique des transferts": the warehouse-to-shop transfers of a period, 50 a page, newest first,
// searched by product name; the chosen transfer's lines with the warehouse stock before and after,
// and its cancellation by its creator, a manager or an administrator (the service checks again).
// Below 700 wide the list becomes cards and the detail replaces it.

#include "core/utils/horloge.h"
#include "models/transfert.h"
#include "screens/stock/operations_stock_widgets.h"
#include "services/stock/stock_service.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QWidget>

#include <optional>

namespace listeperiode {
class EchecLecture;
}
class BarrePeriode;
class DatabaseService;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTimer;
class QToolButton;
class QVBoxLayout;
class SessionShell;

// The rows come with a choice of layout: definir takes the transfers and the cartes flag in one
// call, so the two are supplied together. columnCount is overridden here, and colonne turns a
// view's section number into a Colonne.
class TransfertsModel : public ModeleListe<Transfert> {
    Q_OBJECT
public:
    enum class Colonne { date, operation, nbArticles, agent, quantite, carte };
    using ModeleListe::ModeleListe;
    void definir(const QList<Transfert>& t, bool cartes);
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Colonne colonne(int section) const;

private:
    bool cartes_ = false;
};

// Has no columnCount of its own, so the column count comes from the base class; definir hands the
// whole list to the inherited remplacer.
class LignesTransfertModel : public ModeleOperation<TransfertLigne> {
    Q_OBJECT
public:
    enum class Colonne { produit, quantite, avant, apres, prix };
    // Must stay equal to the number of Colonne values: produit, quantite, avant, apres and prix
    // make 5.
    static constexpr int kNbColonnes = 5;
    explicit LignesTransfertModel(QObject* parent = nullptr);
    void definir(const QList<TransfertLigne>& l) { remplacer(l); }
    QVariant data(const QModelIndex& index, int role) const override;
};

class HistoriqueTransfertsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDelaiRechercheMs = 400;

    HistoriqueTransfertsScreen(DatabaseService* db, const SessionShell* session, const Horloge& horloge,
                               QWidget* parent = nullptr);

    void _charger();
    void _chargerDetail(const Transfert& t);
    void _confirmerAnnulation(const Transfert& t);
    void definirPeriode(const QDate& debut, const QDate& fin);

    QDate debut() const { return debut_; }
    QDate fin() const { return fin_; }
    int page() const { return page_; }
    int total() const { return total_; }
    bool chargement() const { return chargement_; }
    bool chargementDetail() const { return chargementDetail_; }
    // This accessor, choisi and lignes return references to members, so a caller that needs the
    // values after a later load must take a copy.
    const QList<Transfert>& transferts() const { return transferts_; }
    const std::optional<Transfert>& choisi() const { return choisi_; }
    const QList<TransfertLigne>& lignes() const { return lignes_; }
    int chargementsTermines() const { return chargements_; }
    QLineEdit* champRecherche() const { return recherche_; }
    QTimer* minuterie() const { return minuterie_; }
    QPushButton* boutonAnnuler() const { return annuler_; }
    QPushButton* boutonSuivante() const { return suivante_; }
    QPushButton* boutonPrecedente() const { return precedente_; }
    QLabel* textePage() const { return textePage_; }
    QLabel* texteTotal() const { return texteTotal_; }
    QTableView* liste() const { return liste_; }
    bool etroit() const { return etroit_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void _chargerPage();
    void _pageSuivante();
    void _pagePrecedente();
    bool _peutAnnuler(const Transfert& t) const;

    void construire();
    void construireTitre(QVBoxLayout* v);
    void construireFiltres(QWidget* corps, QVBoxLayout* c);
    void construireListe(QWidget* corps, QHBoxLayout* centre);
    void construireDetail(QWidget* corps, QHBoxLayout* centre);
    void construirePied(QWidget* corps, QVBoxLayout* c);
    void afficher();
    void afficherDetail();
    void disposer();

    DatabaseService* db_;
    const SessionShell* session_;
    // Bound once at construction and not owned: the Horloge passed in has to outlive the screen,
    // so a temporary won't do.
    const Horloge& horloge_;
    // Held by value, which is why the service's full header is included above instead of a forward
    // declaration.
    std::optional<StockService> service_;
    QDate debut_;
    QDate fin_;
    // Pages count from 1, not 0.
    int page_ = 1;
    int pageLue_ = 1;  // the page whose rows are shown
    int total_ = 0;
    QList<Transfert> transferts_;
    bool chargement_ = false;
    // A copy of the transfer, not a pointer into transferts_, so replacing that list cannot leave
    // it dangling. Empty means that no transfer is chosen.
    std::optional<Transfert> choisi_;
    QList<TransfertLigne> lignes_;
    // Separate from chargement_, so that the loading state of the lines can differ from that of
    // the list.
    bool chargementDetail_ = false;
    int chargements_ = 0;
    bool etroit_ = false;

    // Null until assigned, like the widget pointers below; code that dereferences one must run
    // after it has been set.
    BarrePeriode* periode_ = nullptr;
    QLineEdit* recherche_ = nullptr;
    QTimer* minuterie_ = nullptr;
    listeperiode::EchecLecture* echec_ = nullptr;
    listeperiode::EchecLecture* echecLignes_ = nullptr;
    QStackedWidget* pileListe_ = nullptr;
    QTableView* liste_ = nullptr;
    TransfertsModel* modele_ = nullptr;
    QLabel* vide_ = nullptr;
    QWidget* indicateur_ = nullptr;
    QWidget* panneauListe_ = nullptr;
    // The chosen operation's card: hint, record, title, badge, date and agent.
    operationsstock::CarteDetail detail_;
    QToolButton* retour_ = nullptr;
    QLabel* notesDetail_ = nullptr;
    QPushButton* annuler_ = nullptr;
    QTableView* tableLignes_ = nullptr;
    LignesTransfertModel* modeleLignes_ = nullptr;
    QLabel* aucuneLigne_ = nullptr;
    QWidget* pied_ = nullptr;
    QLabel* texteTotal_ = nullptr;
    QLabel* textePeriode_ = nullptr;
    QPushButton* precedente_ = nullptr;
    QLabel* textePage_ = nullptr;
    QPushButton* suivante_ = nullptr;
};
