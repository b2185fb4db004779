#pragma once
// "Transfert Magasin → Boutique": a basket of products moved from the warehouse stock to the shop
// stock in one transfer, opened by the current stock screen in its dialog with the products it
// loaded. The rules live in TransfertEtat; this screen draws them, reads the post's barcode settings
// and records the transfer through the stock service on a worker. Above 700 wide the products stand
// beside the basket; narrower, two tabs "Produits" and "Panier".

#include "core/utils/horloge.h"
#include "screens/stock/operations_stock_widgets.h"
#include "screens/stock/transfert_magasin_etat.h"
#include "services/stock/stock_service.h"

#include <QHash>
#include <QWidget>

#include <functional>

class ImprimanteTicket;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QVBoxLayout;
class SessionUtilisateur;

class TransfertMagasinScreen : public QWidget {
    Q_OBJECT
public:
    // `fermer(true)` once a transfer is recorded, `fermer(false)` from the close button.
    // The barcode reader's settings come from the post's printer `imprimante`.
    TransfertMagasinScreen(QList<StockProduit> produits, StockService service, const SessionUtilisateur& session,
                           ImprimanteTicket& imprimante, const Horloge& horloge, std::function<void(bool)> fermer,
                           QWidget* parent = nullptr);

    TransfertEtat& etat() { return etat_; }
    bool etroit() const { return etroit_; }
    bool reglagesLus() const { return reglagesLus_; }

    // What the buttons and fields do (tests drive them as a user does).
    void _selectionnerProduit(qint64 produitId);
    void _ajouterLigne();
    void _rechercherParCodeBarre();
    void _valider();

    QLineEdit* champCodeBarre() const { return codeBarre_; }
    QLineEdit* champQuantite() const { return quantite_; }
    QLineEdit* champRecherche() const { return produits_.recherche; }
    QLineEdit* champLigne(qint64 produitId) const;
    QPushButton* boutonValider() const { return envoi_.bouton; }
    QPushButton* boutonAjouter() const { return ajouter_; }
    QTableView* listeProduits() const { return produits_.liste; }
    QLabel* piedCompte() const { return piedCompte_; }
    QLabel* piedTotal() const { return piedTotal_; }
    QTabWidget* onglets() const { return onglets_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void _choisirDate();

    struct Rangee {
        QWidget* ligne = nullptr;
        QLabel* restant = nullptr;
        QLineEdit* champ = nullptr;
    };

    void construire();
    void construireTitre(QVBoxLayout* v);
    void construireEntete(QVBoxLayout* v);
    void construirePanneauProduits();
    void construireSaisie();
    void construirePanier();
    void construireDispositions(QVBoxLayout* v);
    void disposer();
    void afficherProduits();
    void afficherSaisie();
    void reconstruirePanier();
    void afficherLigne(qint64 produitId);
    void afficherPied();
    void suivre(const operationsstock::Reponse& r);
    void appliquerReglages(bool actif, const QString& mode);
    void afficherAvertissements(const QStringList& avertissements);

    TransfertEtat etat_;
    StockService service_;
    const SessionUtilisateur& session_;
    const Horloge& horloge_;
    std::function<void(bool)> fermer_;
    bool etroit_ = false;
    bool reglagesLus_ = false;

    QStackedWidget* pile_ = nullptr;
    QWidget* large_ = nullptr;
    QTabWidget* onglets_ = nullptr;
    operationsstock::PanneauProduits produits_;
    QWidget* panneauPanier_ = nullptr;
    QWidget* saisie_ = nullptr;
    QWidget* blocCodeBarre_ = nullptr;
    QLineEdit* codeBarre_ = nullptr;
    QPushButton* date_ = nullptr;
    QLabel* choixProduit_ = nullptr;
    QLabel* dispo_ = nullptr;
    QLineEdit* quantite_ = nullptr;
    QPushButton* ajouter_ = nullptr;
    QWidget* entetesPanier_ = nullptr;
    QVBoxLayout* lignes_ = nullptr;
    QLabel* panierVide_ = nullptr;
    QHash<qint64, Rangee> rangees_;
    QLabel* piedCompte_ = nullptr;
    QLabel* piedTotal_ = nullptr;
    operationsstock::BoutonEnvoi envoi_;
};
