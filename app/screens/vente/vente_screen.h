#pragma once
// The cashier's point-of-sale screen (module 1 of the router). It shows the sale state (VenteEtat):
// a progress ring while loading, the register-required page for a user without a register, else the
// till (built once it is first needed, or right after the first frame for a cashier): the title strip with the view
// toggle, the header (crate switch, barcode field, sale mode, payment mode, operation date), the product list, the
// quick-entry row, the basket and the totals footer with the finishing buttons. The body follows the width it gets:
// from 700 the list beside the basket, below 700 the list over a compact basket. Grid mode follows the same
// width: from 700 the tiles, the side panel and the action column side by side, below 700 the tiles over
// the panel's header and the same compact basket.
//
// Every database and device call goes through the state, off the UI thread; the screen only turns
// the cashier's keys and taps into state operations and shows what comes back.

#include "screens/vente/actions_vente.h"
#include "screens/vente/vente_etat.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;
class ActionsVente;
class EnteteVente;
class GrilleProduits;
class Indicateur;
class PanierDelegue;
class PanierMobileDelegue;

class VenteScreen : public QWidget {
    Q_OBJECT
public:
    // `ouvertures`: how the router opens its other screens over the till; without, those show the
    // placeholder.
    VenteScreen(DatabaseService* db, const SessionUtilisateur* session,
                std::shared_ptr<PeripheriquesVente> peripheriques, const Horloge& horloge, QWidget* parent = nullptr,
                OuverturesCaisse ouvertures = {});
    ~VenteScreen() override;

    VenteEtat* etat() const { return etat_; }

    // What the finishing buttons run; a button without its operation stays disabled.
    std::function<void()> vendreSansEncaisser;
    std::function<void()> ouvrirPaiementPuisEncaisser;

    // Parts shown (tests and renders); the till's are null until it is built.
    enum class Page { chargement, caisseRequise, caisse };
    Page page() const;
    bool corpsLarge() const { return large_; }
    bool grilleLarge() const { return grilleLarge_; }
    int largeurColonneProduits() const;
    QLineEdit* champCodeBarre() const;
    QLineEdit* champRecherche() const { return recherche_; }
    QLineEdit* champQuantite() const { return qte_; }
    QLineEdit* champPrix() const { return prix_; }
    QLineEdit* champRemisePct() const { return remisePct_; }
    QLineEdit* champRemiseFcfa() const { return remiseFcfa_; }
    QPushButton* boutonAjouter() const { return ajouter_; }
    QPushButton* boutonPeser() const { return peser_; }
    QPushButton* boutonFacture() const { return facture_; }
    QPushButton* boutonSansFacture() const { return sansFacture_; }
    QToolButton* boutonVue() const { return vue_; }
    QTableView* listeProduits() const { return tableProduits_; }
    QTableView* tablePanier() const { return tablePanier_; }
    QListView* listePanierCompacte() const { return listeCompacte_; }
    QWidget* panierCompact() const { return panierCompact_; }
    QLabel* titre() const { return titre_; }
    QLabel* totalARegler() const { return totalARegler_; }
    QLabel* totalSaisie() const { return totalSaisie_; }
    QCheckBox* caseVenteEnLot() const;
    QComboBox* choixModePaiement() const;
    EnteteVente* entete() const { return entete_; }
    EnteteVente* panneauGrille() const { return panneauGrille_; }
    GrilleProduits* grille() const { return grille_; }
    QLineEdit* champRechercheGrille() const { return rechercheGrille_; }
    QPushButton* boutonProduitsDuJour() const { return produitsJour_; }
    QWidget* colonneActionsGrille() const { return colonneActions_; }
    QWidget* actionsGrilleEtroite() const { return actionsEtroites_; }
    QPushButton* boutonSansFactureGrille() const { return sansFactureGrille_; }
    ActionsVente* actions() const { return actions_; }

    // The extra width beyond 1150 and the product column's width for a screen of that width.
    static int largeurProduits(int largeurEcran);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void construire();
    void construireCaisse();
    QWidget* construireTitre();
    QWidget* construireEntete();
    QWidget* construireListeProduits();
    QWidget* construireSaisieRapide();
    QWidget* construirePanier();
    QWidget* construirePanierCompact();
    QWidget* construirePied();
    QWidget* construireBoutons(QWidget* parent);
    QWidget* construireModeGrille();
    QWidget* suivreLectureProduits(QWidget* parent, QWidget* vue);
    void placerPied(bool grille);
    // The width a body is arranged for: its own once a layout has placed it, else the screen's.
    int largeurAvant(const QWidget* corps) const;
    void disposerCorps();
    void disposerGrille(bool forcer = false);
    // The totals footer over the compact basket's finishing band.
    void piedDansPanierCompact();
    void disposerSaisie();
    void disposerPied();
    void disposerTout();
    void ajusterColonnesPanier();
    void rafraichir();
    void afficherMessage(const QString& texte, VenteEtat::GenreMessage genre);
    void donnerFocus(VenteEtat::Champ champ);

    VenteEtat* etat_;
    OuverturesCaisse ouvertures_;
    // A field asked for the focus while it was not shown yet: it gets it once it is.
    std::optional<VenteEtat::Champ> focusEnAttente_;
    bool large_ = true;
    bool saisieLarge_ = true;
    bool piedLarge_ = true;

    QStackedWidget* pages_ = nullptr;
    Indicateur* indicateur_ = nullptr;
    QWidget* caisseRequise_ = nullptr;
    QWidget* caisse_ = nullptr;
    // Title strip
    QLabel* titre_ = nullptr;
    QToolButton* vue_ = nullptr;
    QStackedWidget* corpsModes_ = nullptr;
    // Header, side actions, grid
    ActionsVente* actions_ = nullptr;
    EnteteVente* entete_ = nullptr;
    EnteteVente* panneauGrille_ = nullptr;
    GrilleProduits* grille_ = nullptr;
    QWidget* barreGrille_ = nullptr;
    QLineEdit* rechercheGrille_ = nullptr;
    QPushButton* produitsJour_ = nullptr;
    QWidget* colonneActions_ = nullptr;
    QWidget* panneauPied_ = nullptr;
    QPushButton* factureGrille_ = nullptr;
    QPushButton* sansFactureGrille_ = nullptr;
    bool piedEnGrille_ = false;
    bool grilleLarge_ = true;
    QWidget* corpsGrille_ = nullptr;
    QBoxLayout* grilleLayout_ = nullptr;
    QWidget* pileGrille_ = nullptr;
    QWidget* panneauGrilleCol_ = nullptr;
    QListView* listePanneau_ = nullptr;
    QWidget* actionsEtroites_ = nullptr;
    QFrame* reglesGrille_[3] = {};
    // Body
    QWidget* corps_ = nullptr;
    QBoxLayout* corpsLayout_ = nullptr;
    QWidget* colonneProduits_ = nullptr;
    QFrame* regleCorps_ = nullptr;
    QWidget* colonneDroite_ = nullptr;
    QWidget* panierCompact_ = nullptr;
    QLineEdit* recherche_ = nullptr;
    QTableView* tableProduits_ = nullptr;
    QLabel* aucunProduit_ = nullptr;
    // Quick entry
    QWidget* saisie_ = nullptr;
    QBoxLayout* saisieLayout_ = nullptr;
    QLabel* produitChoisi_ = nullptr;
    QLineEdit* prix_ = nullptr;
    QLineEdit* qte_ = nullptr;
    QPushButton* peser_ = nullptr;
    QLabel* totalSaisie_ = nullptr;
    QPushButton* ajouter_ = nullptr;
    QWidget* ligneChamps_ = nullptr;
    // Basket
    QStackedWidget* panierPile_ = nullptr;
    QTableView* tablePanier_ = nullptr;
    PanierDelegue* delegue_ = nullptr;
    QStackedWidget* compactPile_ = nullptr;
    QListView* listeCompacte_ = nullptr;
    PanierMobileDelegue* delegueCompact_ = nullptr;
    QLabel* titreCompact_ = nullptr;
    QWidget* bandeBoutons_ = nullptr;
    // Footer
    QWidget* pied_ = nullptr;
    QBoxLayout* piedLayout_ = nullptr;
    QWidget* totaux_ = nullptr;
    QWidget* boutons_ = nullptr;
    QWidget* ligneTotalProduits_ = nullptr;
    QLabel* totalProduits_ = nullptr;
    QWidget* ligneRemise_ = nullptr;
    QLineEdit* remisePct_ = nullptr;
    QLineEdit* remiseFcfa_ = nullptr;
    QWidget* ligneCredit_ = nullptr;
    QLabel* creditUtilise_ = nullptr;
    QLabel* totalARegler_ = nullptr;
    QPushButton* facture_ = nullptr;
    QPushButton* sansFacture_ = nullptr;
    QPushButton* factureBande_ = nullptr;
    QPushButton* sansFactureBande_ = nullptr;
};
