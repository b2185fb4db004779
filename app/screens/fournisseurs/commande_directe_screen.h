#pragma once
// "Enregistrer une commande": goods a supplier delivers and that go into stock at once, with the
// amount paid on the spot, the crates handed back and the stock they go to. The same tab, given a
// received order, rewrites that order's lines (edit mode): `ouvrirModificationCommande` is the one
// entry point of the screens for it. The tab only collects and checks; the screen (or the edit
// dialog) records through the stock service on a worker.

#include "screens/fournisseurs/commandes_etat.h"

#include "core/widgets/dialogue_superpose.h"
#include "screens/shared/modele_liste.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <functional>
#include <optional>

namespace listeperiode {
class EchecLecture;
}
class DatabaseService;
class Horloge;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QResizeEvent;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QVBoxLayout;
class SessionUtilisateur;

// The product list of the direct order.
class ProduitsCommandeModel : public ModeleListe<StockProduit> {
    Q_OBJECT
public:
    enum Colonne { ColDesignation, ColPrixAchat, ColStock, NbColonnes };
    using ModeleListe::ModeleListe;
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : NbColonnes; }
    QVariant data(const QModelIndex& i, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
};

// What a new direct order hands over.
struct EnvoiCommandeDirecte {
    qint64 fournisseurId = 0;
    QString date;  // a stored instant (datesstockage::kInstant)
    QList<LigneRecue> lignes;
    Montant montantPaye;
    QList<EmballageRendu> emballagesRendus;
    bool versMagasin = false;
};

class CommandeDirecteTab : public QWidget {
    Q_OBJECT
public:
    using Valider = std::function<void(const EnvoiCommandeDirecte&, std::function<void(bool)>)>;
    using Modifier =
        std::function<void(qint64 approId, const QList<LigneRecue>&, Montant montantPaye, std::function<void(bool)>)>;
    // A new order.
    CommandeDirecteTab(QList<Fournisseur> fournisseurs, QList<StockProduit> produits, QList<Emballage> emballages,
                       bool magasinActif, const Horloge& horloge, Valider onValider, QWidget* parent = nullptr);
    // The edit of the received order `aModifier`; `onFermer` (may be empty) heads the tab with a banner.
    CommandeDirecteTab(QList<Fournisseur> fournisseurs, QList<StockProduit> produits, const StockAppro& aModifier,
                       const Horloge& horloge, Modifier onModifier, std::function<void()> onFermer,
                       QWidget* parent = nullptr);

    void _selectionnerProduit(const StockProduit& p);
    void _ajouterLigne();
    void _supprimerLigne(int index);
    void _valider();
    void choisirFournisseur(std::optional<qint64> id);
    void choisirDate(const QDate& jour);
    void choisirDestination(const QString& destination);
    void choisirModePaiement(const QString& mode);

    const commandesetat::CommandeDirecte& etat() const { return etat_; }
    bool enregistrement() const { return enregistrement_; }
    QPushButton* boutonEnregistrer() const { return enregistrer_; }
    QLineEdit* champQuantiteRapide() const { return qteSaisie_; }
    QLineEdit* champPrixRapide() const { return prixSaisie_; }
    QLabel* unitesRapides() const { return unitesSaisie_; }
    QLabel* unitesLigne(qint64 produitId) const { return unites_.value(produitId); }
    QLabel* apercuRapide() const { return apercu_; }
    QLineEdit* champMontantPaye() const { return montantPaye_; }
    QLineEdit* champRecherche() const { return recherche_; }
    QLineEdit* champQuantite(qint64 produitId) const { return qteCtrls_.value(produitId); }
    QLineEdit* champPrix(qint64 produitId) const { return prixCtrls_.value(produitId); }
    QLineEdit* champRendu(qint64 emballageId) const { return renduCtrls_.value(emballageId); }
    QLabel* netEmballage(qint64 emballageId) const { return nets_.value(emballageId); }
    QLabel* libelleTotal() const { return total_; }
    QLabel* libelleReste() const { return reste_; }
    QComboBox* listeDestination() const { return destination_; }
    QTableView* listeProduits() const { return vue_; }
    void plus(int index);
    void moins(int index);
    // Below this width the products and the basket go on two tabs, the basket lines as cards.
    static constexpr int kLargeurEtroite = 700;
    // A basket narrower than this shows its lines as cards: the columns would not fit.
    static constexpr int kLargeurLignesPanier = 540;
    bool etroit() const { return etroit_; }
    QTabWidget* ongletsEtroits() const { return onglets_; }
    QWidget* piedCommande() const { return pied_; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void construire(const QList<Fournisseur>& fournisseurs, bool magasinActif, std::function<void()> onFermer);
    QWidget* construireBandeau(std::function<void()> onFermer);
    QWidget* construireEntete(const QList<Fournisseur>& fournisseurs, bool magasinActif);
    void construireEnteteModification(QWidget* entete, QHBoxLayout* h, QHBoxLayout* hd,
                                      const QList<Fournisseur>& fournisseurs);
    QWidget* construireCelluleEmballage(const Emballage& e, QWidget* cellules);
    void construireChampsOperation(QWidget* entete, QHBoxLayout* hd, bool magasinActif);
    QWidget* construireEtroit();
    void disposer();
    void suivreLargeurPanier();
    QWidget* construireListeProduits();
    QWidget* construireSaisieRapide(QWidget* droite);
    QWidget* construirePanier(QWidget* droite);
    QWidget* construirePied(QWidget* droite);
    void redessinerPanier();
    QWidget* construireTitresPanier();
    QWidget* construireLignePanier(const commandesetat::CommandeDirecte::Ligne& l);
    QWidget* construireQuantitePanier(const commandesetat::CommandeDirecte::Ligne& l, QWidget* rang);
    void rafraichirChiffres();
    void rafraichirListe();

    commandesetat::CommandeDirecte etat_;
    const Horloge& horloge_;
    Valider onValider_;
    Modifier onModifier_;
    bool enregistrement_ = false;
    bool etroit_ = false;
    bool cartes_ = false;
    QStackedWidget* pile_ = nullptr;
    QWidget* large_ = nullptr;
    QWidget* droite_ = nullptr;
    QTabWidget* onglets_ = nullptr;
    QWidget* panneauProduits_ = nullptr;
    QWidget* saisieRapide_ = nullptr;
    QWidget* cadrePanier_ = nullptr;
    QWidget* pied_ = nullptr;
    QWidget* blocEmballages_ = nullptr;
    QHBoxLayout* rangFournisseur_ = nullptr;
    QComboBox* fournisseurs_ = nullptr;
    QComboBox* mode_ = nullptr;
    QComboBox* destination_ = nullptr;
    QWidget* champDate_ = nullptr;
    QLineEdit* recherche_ = nullptr;
    QTableView* vue_ = nullptr;
    ProduitsCommandeModel* modele_ = nullptr;
    QLabel* nomSaisie_ = nullptr;
    QLineEdit* qteSaisie_ = nullptr;
    QLineEdit* prixSaisie_ = nullptr;
    QLabel* apercu_ = nullptr;
    QLabel* unitesSaisie_ = nullptr;
    QPushButton* ajouter_ = nullptr;
    QStackedWidget* pilePanier_ = nullptr;
    QVBoxLayout* panier_ = nullptr;
    QWidget* conteneurPanier_ = nullptr;
    QMap<qint64, QLineEdit*> qteCtrls_;
    QMap<qint64, QLineEdit*> prixCtrls_;
    QMap<qint64, QLabel*> montants_;
    QMap<qint64, QLabel*> unites_;
    QMap<qint64, QLineEdit*> renduCtrls_;
    QMap<qint64, QLabel*> nets_;
    QLabel* total_ = nullptr;
    QLabel* libelleMontant_ = nullptr;
    QLineEdit* montantPaye_ = nullptr;
    QWidget* ligneReste_ = nullptr;
    QLabel* reste_ = nullptr;
    QPushButton* enregistrer_ = nullptr;
};

class CommandeDirecteScreen : public QWidget {
    Q_OBJECT
public:
    CommandeDirecteScreen(DatabaseService* db, const SessionUtilisateur* session, const Horloge& horloge,
                          QWidget* parent = nullptr);

    void _charger();
    void _enregistrerCommandeDirecte(const EnvoiCommandeDirecte& e, std::function<void(bool)> fin);

    bool chargement() const { return chargement_; }
    int chargementsTermines() const { return chargementsTermines_; }
    CommandeDirecteTab* onglet() const { return onglet_; }

private:
    DatabaseService* db_;
    const SessionUtilisateur* session_;
    const Horloge& horloge_;
    bool chargement_ = true;
    int chargementsTermines_ = 0;
    listeperiode::EchecLecture* echec_ = nullptr;
    QStackedWidget* corps_ = nullptr;
    CommandeDirecteTab* onglet_ = nullptr;
};

// The dialog of the edit of a received order (a tap beside it does not close it).
class DialogModificationCommande : public CoucheModale {
    Q_OBJECT
public:
    DialogModificationCommande(QWidget* contexte, CommandeDirecteTab* onglet);
    CommandeDirecteTab* onglet() const { return onglet_; }

protected:
    void placerSurface() override;

private:
    QWidget* boite_ = nullptr;
    CommandeDirecteTab* onglet_ = nullptr;
};

// Opens the edit of the received order `appro` over `ecran`, with the suppliers and products the
// calling screen holds; `apres` runs once the new lines are recorded (sub-right 214, checked by the
// stock service at the write), then the dialog closes.
DialogModificationCommande* ouvrirModificationCommande(QWidget* ecran, DatabaseService& db,
                                                       const SessionUtilisateur& session, const Horloge& horloge,
                                                       const StockAppro& appro, const QList<Fournisseur>& fournisseurs,
                                                       const QList<StockProduit>& produits,
                                                       std::function<void()> apres);

// The same edit for a screen that holds no product list (the order history): the suppliers and
// products are read on a worker first; a failed read shows the red bar and opens nothing.
void ouvrirModificationCommandeChargee(QWidget* ecran, DatabaseService& db, const SessionUtilisateur& session,
                                       const Horloge& horloge, const StockAppro& appro, std::function<void()> apres);
