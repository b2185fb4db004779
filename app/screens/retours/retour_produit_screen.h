#pragma once
// "Retour de produits": the cashier takes goods back into the shop stock, not tied to a sale. The
// catalogue of active products, the quick entry (unit price and quantity), the basket, the client
// found by name or telephone, the waiter present today, the date, the notes and the refund mode
// (cash, or credit on the client's account); the save, then the return ticket printed, relayed or
// previewed. A session without a register sees the register-required page. The journal opens over
// the screen for holders of its right.

#include "core/utils/horloge.h"
#include "screens/retours/retour_produit_etat.h"
#include "services/retours/retour_produit_service.h"
#include "screens/shared/modele_liste.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <functional>

class ChampDate;
class DatabaseService;
class ImprimanteTicket;
class QBoxLayout;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTableView;
class SessionUtilisateur;

namespace retoursecran {

// After a recorded return, group `groupeId`: "Ignorer", "Aperçu", "Imprimer"; `suite` gets "apercu" or
// "imprimer", nothing on "Ignorer" or once `ecran` is gone.
void questionTicket(QWidget* ecran, qint64 groupeId, std::function<void(const QString&)> suite);

}  // namespace retoursecran

class CatalogueRetourModele : public ModeleListe<StockProduit> {
    Q_OBJECT
public:
    enum Colonne { Designation, Prix, Stock, NbColonnes };
    using ModeleListe::ModeleListe;
    const StockProduit& produit(int rang) const { return ligne(rang); }
    int columnCount(const QModelIndex& = {}) const override { return NbColonnes; }
    QVariant data(const QModelIndex& i, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
};

class PanierRetourModele : public ModeleListe<LigneRetour> {
    Q_OBJECT
public:
    enum Colonne { Produit, Qte, PrixUnitaire, Montant, Retirer, NbColonnes };
    using ModeleListe::ModeleListe;
    int columnCount(const QModelIndex& = {}) const override { return NbColonnes; }
    QVariant data(const QModelIndex& i, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
};

class RetourProduitScreen : public QWidget {
    Q_OBJECT
public:
    RetourProduitScreen(DatabaseService& db, const SessionUtilisateur& session, ImprimanteTicket& imprimante,
                        const Horloge& horloge, QWidget* parent = nullptr);
    ~RetourProduitScreen() override;

    void _charger();
    void _relireProduits();
    void _selectionnerProduit(int rang);
    void _ajouterLigne();
    void _setPanierQte(qint64 produitId, Quantite q);
    void _retirerDuPanier(qint64 produitId);
    void _showClientOverlay();
    void _hideClientOverlay();
    void _valider();
    void _reset();
    void _ouvrirJournalRetours();
    void _dialogImpressionRetour(qint64 groupeId, const RetourTicketData& ticket);
    void choisirClient(int rang);
    void choisirMode(const QString& mode);

    const RetourProduitEtat& etat() const { return etat_; }
    RetourProduitEtat& etat() { return etat_; }
    bool etroit() const { return etroit_; }
    int enregistrementsTermines() const { return termines_; }
    int chargementsTermines() const { return chargements_; }
    QLineEdit* champClient() const { return client_; }
    QListWidget* listeClients() const { return listeClients_; }
    QComboBox* choixServeur() const { return serveur_; }
    QWidget* blocServeur() const { return blocServeur_; }
    QWidget* blocJournal() const { return blocJournal_; }
    QLineEdit* champRecherche() const { return recherche_; }
    QTableView* catalogue() const { return catalogue_; }
    QTableView* panier() const { return panierVue_; }
    QLineEdit* champPrix() const { return prix_; }
    QLineEdit* champQte() const { return qte_; }
    QPushButton* boutonAjouter() const { return ajouter_; }
    QLabel* texteTotal() const { return total_; }
    QLabel* montantSaisie() const { return montantSaisie_; }
    QLineEdit* champNotes() const { return notes_; }
    QPushButton* boutonValider() const { return valider_; }
    QStackedWidget* pile() const { return pile_; }
    // The quantity field and price field of a basket row.
    QLineEdit* champQteLigne(int rang) const;
    QLineEdit* champPrixLigne(int rang) const;

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void construire();
    QWidget* construireEntete(QWidget* contenu);
    QWidget* construireCatalogue(QWidget* corps);
    QWidget* construireSaisie(QWidget* corps);
    QWidget* construirePied(QWidget* contenu);
    void disposer();
    void afficherSaisie();
    void afficherPanier(bool structure);
    void afficherServeurs();
    void afficherPied();
    void poserEditeursPanier();

    DatabaseService& db_;
    const SessionUtilisateur& session_;
    ImprimanteTicket& imprimante_;
    const Horloge& horloge_;
    RetourProduitService service_;
    RetourProduitEtat etat_;
    bool etroit_ = false;
    int termines_ = 0;
    int chargements_ = 0;

    QStackedWidget* pile_ = nullptr;
    QBoxLayout* entete_ = nullptr;
    QBoxLayout* corps_ = nullptr;
    QBoxLayout* saisie_ = nullptr;
    QBoxLayout* pied_ = nullptr;
    QWidget* colonneCatalogue_ = nullptr;
    QLineEdit* client_ = nullptr;
    QListWidget* listeClients_ = nullptr;
    QWidget* blocServeur_ = nullptr;
    QComboBox* serveur_ = nullptr;
    ChampDate* date_ = nullptr;
    QWidget* blocJournal_ = nullptr;
    QLineEdit* recherche_ = nullptr;
    QTableView* catalogue_ = nullptr;
    CatalogueRetourModele* modeleCatalogue_ = nullptr;
    QStackedWidget* pileCatalogue_ = nullptr;
    QLabel* nomSaisie_ = nullptr;
    QLineEdit* prix_ = nullptr;
    QLineEdit* qte_ = nullptr;
    QLabel* montantSaisie_ = nullptr;
    QPushButton* ajouter_ = nullptr;
    QStackedWidget* pilePanier_ = nullptr;
    QTableView* panierVue_ = nullptr;
    PanierRetourModele* modelePanier_ = nullptr;
    QWidget* blocNotes_ = nullptr;
    QLineEdit* notes_ = nullptr;
    QButtonGroup* modes_ = nullptr;
    QLabel* total_ = nullptr;
    QPushButton* valider_ = nullptr;
};
