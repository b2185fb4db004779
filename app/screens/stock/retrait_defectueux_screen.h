#pragma once
// "Retrait de produit défectueux": a basket of damaged, expired, lost or wrongly delivered goods
// taken out of the shop stock or the warehouse stock in one withdrawal, opened by the defective-goods
// history in its dialog. The rules live in RetraitEtat; this screen draws them, reads the post's
// barcode settings and records the withdrawal through the stock service on a worker. From 700 wide
// the product list stands beside the quick entry and the basket; narrower, a grid of tiles (a tap
// adds one unit), the camera scanner and the "Plus d'options" panel.

#include "core/utils/horloge.h"
#include "screens/stock/operations_stock_widgets.h"
#include "screens/stock/retrait_defectueux_etat.h"
#include "services/stock/stock_service.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;
class ImprimanteTicket;
class QVBoxLayout;
class SessionUtilisateur;

class RetraitDefectueuxScreen : public QWidget {
    Q_OBJECT
public:
    // The barcode reader's settings come from the post's printer `imprimante`.
    RetraitDefectueuxScreen(QList<StockProduit> produits, StockService service, const SessionUtilisateur& session,
                            ImprimanteTicket& imprimante, const Horloge& horloge, bool magasinActif,
                            std::function<void(bool)> fermer, QWidget* parent = nullptr);

    RetraitEtat& etat() { return etat_; }
    bool etroit() const { return etroit_; }
    bool reglagesLus() const { return reglagesLus_; }

    void _selectionnerProduit(qint64 produitId);
    void _ajouterLigne();
    // A typed or camera code (Enter in the barcode field).
    void _rechercherParCodeBarre(const QString& code);
    void _ajouterDirectPanier(qint64 produitId);
    void _valider();
    void definirMotif(const QString& motif);
    void definirDepuisMagasin(bool magasin);
    void basculerOptions();
    void basculerRecherche(bool oui);

    QLineEdit* champCodeBarre() const;
    QLineEdit* champQuantite() const { return quantite_; }
    QLineEdit* champAutre() const;
    QComboBox* choixMotif() const;
    QComboBox* choixOrigine() const;
    QPushButton* boutonAjouter() const { return ajouter_; }
    QPushButton* boutonValider() const { return envoi_.bouton; }
    QLabel* apercu() const { return apercu_; }
    QLabel* piedCompte() const { return piedCompte_; }
    QLabel* piedValeur() const { return piedValeur_; }
    QTableView* listeProduits() const { return produits_.liste; }
    ProduitsOperationModel* modeleProduits() const { return produits_.modele; }
    QWidget* panneauOptions() const { return options_; }
    QWidget* boutonCamera() const;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void _scannerCodeBarre();
    void _choisirDate();

    void construire();
    QWidget* construireLarge();
    void construireEnteteLarge(QWidget* page, QVBoxLayout* v);
    void construireProduitsLarge(QWidget* page, QHBoxLayout* corps);
    void construireSaisieLarge(QWidget* page, QVBoxLayout* droite);
    void construirePanierLarge(QWidget* page, QVBoxLayout* droite);
    QWidget* construireEtroit();
    void construireCodeBarreEtroit(QWidget* page, QVBoxLayout* v);
    void construireOptionsEtroit(QWidget* page, QVBoxLayout* v);
    void construireProduitsEtroit(QWidget* page, QVBoxLayout* v);
    void construirePanierEtroit(QWidget* page, QVBoxLayout* v);
    QWidget* construirePied();
    void disposer();
    void rafraichir();
    void afficherProduits();
    void afficherSaisie();
    void afficherPanier();
    void afficherPied();
    void suivre(const operationsstock::Reponse& r);

    RetraitEtat etat_;
    StockService service_;
    const SessionUtilisateur& session_;
    const Horloge& horloge_;
    std::function<void(bool)> fermer_;
    bool etroit_ = false;
    bool reglagesLus_ = false;
    bool synchro_ = false;

    QStackedWidget* pile_ = nullptr;
    QWidget* large_ = nullptr;
    QWidget* etroitPage_ = nullptr;
    QWidget* pied_ = nullptr;
    QVBoxLayout* hotePiedLarge_ = nullptr;
    QVBoxLayout* hotePiedEtroit_ = nullptr;

    // Wide layout.
    QWidget* blocCodeBarre_ = nullptr;
    QLineEdit* codeBarre_ = nullptr;
    QPushButton* date_ = nullptr;
    operationsstock::PanneauProduits produits_;
    QLabel* choixProduit_ = nullptr;
    QLineEdit* quantite_ = nullptr;
    QComboBox* origine_ = nullptr;
    QComboBox* motif_ = nullptr;
    QLineEdit* autre_ = nullptr;
    QLabel* apercu_ = nullptr;
    QPushButton* ajouter_ = nullptr;
    QWidget* entetesPanier_ = nullptr;
    QVBoxLayout* lignes_ = nullptr;
    QLabel* panierVide_ = nullptr;

    // Narrow layout.
    QWidget* blocCodeBarreEtroit_ = nullptr;
    QLineEdit* codeBarreEtroit_ = nullptr;
    QToolButton* camera_ = nullptr;
    QPushButton* plusOptions_ = nullptr;
    QWidget* options_ = nullptr;
    QPushButton* dateEtroit_ = nullptr;
    QComboBox* motifEtroit_ = nullptr;
    QLineEdit* autreEtroit_ = nullptr;
    QWidget* blocOrigineEtroit_ = nullptr;
    QComboBox* origineEtroit_ = nullptr;
    QCheckBox* basculeRecherche_ = nullptr;
    QLineEdit* rechercheEtroit_ = nullptr;
    QGridLayout* grille_ = nullptr;
    QLabel* aucunProduitEtroit_ = nullptr;
    QLabel* entetePanierEtroit_ = nullptr;
    QVBoxLayout* lignesEtroit_ = nullptr;
    QLabel* panierVideEtroit_ = nullptr;

    QLabel* piedCompte_ = nullptr;
    QLabel* piedValeur_ = nullptr;
    operationsstock::BoutonEnvoi envoi_;
};
