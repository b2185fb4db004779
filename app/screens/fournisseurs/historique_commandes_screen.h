#pragma once
// "Historique des commandes": the latest supplier orders filtered by period, supplier and state, their
// count and total, the selected order in a panel docked beside the list or floating over it, with the
// actions its state and the user's sub-rights allow (cancel, resume, receive, modify, print the
// purchase order), and the printed list. The screen owns the supplier service, carries out every
// action on a worker and, after a change, reloads and builds the tab anew.
//
// Receiving and modifying an order open forms of their own: the screen hands them over through two
// hooks (`definirReception`, `definirModification`), given the order and a callback that reloads.
// Unset, the buttons do nothing.

#include "screens/fournisseurs/historique_commandes_etat.h"
#include "services/fournisseurs/fournisseur_service.h"
#include "screens/shared/modele_liste.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class DatabaseService;
class Horloge;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTableView;
class QVBoxLayout;
class SessionUtilisateur;
class BarrePeriode;
namespace listeperiode {
class EchecLecture;
}

class ApprosModel : public ModeleListe<StockAppro> {
    Q_OBJECT
public:
    // Packaging columns follow the fixed ones.
    enum Colonne { ColNumero, ColDate, ColFournisseur, ColArticles, ColMontant, ColEtat, NbColonnesFixes };
    enum Role { AnnuleRole = Qt::UserRole + 1, SelectionRole, TeinteRole };
    using ModeleListe::ModeleListe;
    void definir(QList<StockAppro> lignes, QStringList emballages, std::optional<qint64> selection);
    int columnCount(const QModelIndex& p = {}) const override {
        return p.isValid() ? 0 : NbColonnesFixes + int(emballages_.size());
    }
    QVariant data(const QModelIndex& i, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

private:
    QStringList emballages_;
};

// The product lines of the order shown in the detail panel.
class LignesCommandeModel : public ModeleListe<StockApproLigne> {
    Q_OBJECT
public:
    enum Colonne { ColProduit, ColQte, ColPrix, ColMontant, NbColonnes };
    using ModeleListe::ModeleListe;
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : NbColonnes; }
    QVariant data(const QModelIndex& i, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
};

// What the tab hands back to the screen; `onModifier` unset: no "Modifier" button.
struct ActionsOnglet {
    std::function<void(const StockAppro&)> onReceptionner;
    std::function<void(const StockAppro&)> onImprimerBC;
    std::function<void(const StockAppro&)> onAnnuler;
    std::function<void(const StockAppro&)> onReprendre;
    std::function<void(const StockAppro&)> onModifier;
};

class ApprosTab : public QWidget {
    Q_OBJECT
public:
    ApprosTab(QList<StockAppro> appros, QList<Fournisseur> fournisseurs, historiquecommandes::DroitsCommandes droits,
              ActionsOnglet actions, const QDateTime& maintenant, DatabaseService* db, QWidget* parent = nullptr);

    historiquecommandes::EtatHistorique& etat() { return etat_; }
    void selectionner(const StockAppro& a);
    void fermerDetail();
    void definirFlottant(bool flottant);
    void choisirStatut(const QString& statut);
    void choisirFournisseur(std::optional<qint64> id);
    void _rechercher();
    void _imprimerListe();
    // Redraws from the state (after a change made through etat()).
    void rafraichir();

    QTableView* table() const { return table_; }
    ApprosModel* modele() const { return modele_; }
    BarrePeriode* barrePeriode() const { return barrePeriode_; }
    QPushButton* boutonImprimer() const { return imprimer_; }
    QLabel* compte() const { return compte_; }
    QLabel* periode() const { return periode_; }
    QLabel* total() const { return total_; }
    QLabel* texteVide() const { return vide_; }
    // The panel shown (docked or floating), null without selection.
    QWidget* detail() const;
    QWidget* zoneListe() const { return zone_; }
    bool estEtroit() const { return etroit_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void construire();
    QWidget* construireFiltres();
    QWidget* construireZoneListe();
    QWidget* construirePied();
    void construireDetail();
    QWidget* construireTitreDetail(QWidget* hote);
    void construireEnteteDetail(const StockAppro& a, QWidget* contenu, QVBoxLayout* v);
    QWidget* construireLignesDetail(const StockAppro& a, QWidget* contenu);
    QHBoxLayout* construireBasDetail(const StockAppro& a, QWidget* contenu);
    QWidget* construireActionsDetail(const StockAppro& a, QWidget* contenu);
    void disposer();
    int largeurPanneau() const;

    historiquecommandes::EtatHistorique etat_;
    historiquecommandes::DroitsCommandes droits_;
    ActionsOnglet actions_;
    DatabaseService* db_;
    QDateTime maintenant_;
    bool etroit_ = false;
    QPoint origineGlisse_;
    int hauteurGlisse_ = 0;

    BarrePeriode* barrePeriode_ = nullptr;
    QComboBox* fournisseur_ = nullptr;
    QComboBox* statut_ = nullptr;
    QPushButton* imprimer_ = nullptr;
    QWidget* zone_ = nullptr;
    QStackedWidget* pileListe_ = nullptr;
    QTableView* table_ = nullptr;
    ApprosModel* modele_ = nullptr;
    QLabel* vide_ = nullptr;
    QWidget* fixe_ = nullptr;
    QWidget* flottant_ = nullptr;
    QWidget* poignee_ = nullptr;
    QWidget* bordBas_ = nullptr;
    QWidget* contenuFixe_ = nullptr;
    QWidget* contenuFlottant_ = nullptr;
    QLabel* compte_ = nullptr;
    QLabel* periode_ = nullptr;
    QLabel* total_ = nullptr;
    QWidget* ecartPied_ = nullptr;
};

class HistoriqueCommandesScreen : public QWidget {
    Q_OBJECT
public:
    // Opens a form over `ecran` for the order; `recharger` reloads the screen after a change.
    using FormulaireCommande =
        std::function<void(QWidget* ecran, const StockAppro& commande, std::function<void()> recharger)>;

    HistoriqueCommandesScreen(DatabaseService* db, const SessionUtilisateur* session, const Horloge& horloge,
                              QWidget* parent = nullptr);

    void definirReception(FormulaireCommande f) { reception_ = std::move(f); }
    void definirModification(FormulaireCommande f);

    void _charger();
    void _annulerCommande(const StockAppro& a);
    void _reprendreCommande(const StockAppro& a);
    void _imprimerBC(const StockAppro& a);
    void _receptionnerCommande(const StockAppro& a);
    void _modifierCommande(const StockAppro& a);

    bool chargement() const { return chargement_; }
    int chargementsTermines() const { return chargementsTermines_; }
    ApprosTab* onglet() const { return onglet_; }

private:
    void construireOnglet();
    historiquecommandes::DroitsCommandes droits() const;

    DatabaseService* db_;
    const SessionUtilisateur* session_;
    const Horloge& horloge_;
    std::optional<FournisseurService> _service;
    QList<StockAppro> appros_;
    QList<Fournisseur> fournisseurs_;
    bool chargement_ = true;
    int chargementsTermines_ = 0;
    FormulaireCommande reception_;
    FormulaireCommande modification_;

    listeperiode::EchecLecture* echec_ = nullptr;
    QStackedWidget* corps_ = nullptr;
    QPointer<ApprosTab> onglet_;
};
