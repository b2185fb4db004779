#pragma once
// "Nouvelle commande": a waiter composes an order from the products of the day and sends it to the
// shop as a pending sale of origin "serveur", in the signed-in user's name as creator and waiter,
// with no client account and no target register. Its stock leaves the shop when it is sent; it is
// printed by the posts that print waiters' orders and cashed in later at a register.
//
// Tiles merge taps into one line per product; stock is checked only when the order is sent. The
// order sent is the basket as it stood when "Envoyer la commande" was pressed: taps made while it
// travels stay in the basket after a success, and a failure leaves the basket as it is.

#include "models/stock.h"
#include "models/vente.h"

#include <QWidget>

class DatabaseService;
class Indicateur;
class PanierModel;
class ProduitsServeurModel;
class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class SessionUtilisateur;

namespace listeperiode {
class EchecLecture;
}

class CommandeServeurScreen : public QWidget {
    Q_OBJECT
public:
    // From this width on, the basket is a column at the right of the products.
    static constexpr int kLargeurColonne = 800;
    static constexpr int kLargeurPanier = 340;

    CommandeServeurScreen(DatabaseService* db, const SessionUtilisateur* session, QWidget* parent = nullptr);

    void _chargerProduits();
    QList<StockProduit> _produitsFiltres() const;
    void _ajouterAuPanier(const StockProduit& produit);
    // `ligne` is the basket line's index; `delta` +1 or -1.
    void _changerQuantite(int ligne, int delta);
    Montant _totalPanier() const;
    void _envoyerCommande();

    void definirRechercheActive(bool oui);
    void definirRecherche(const QString& texte);

    // Parts shown (tests and renders).
    bool chargement() const { return chargement_; }
    bool envoi() const { return envoi_; }
    int chargementsTermines() const { return chargementsTermines_; }
    int envoisTermines() const { return envoisTermines_; }
    bool panierEnColonne() const { return enColonne_; }
    const QList<LigneVente>& panier() const;
    ProduitsServeurModel* modeleProduits() const { return produits_; }
    PanierModel* modelePanier() const { return panier_; }
    QCheckBox* caseRecherche() const { return caseRecherche_; }
    QLineEdit* champRecherche() const { return recherche_; }
    QListView* grille() const { return grille_; }
    QListView* listePanier() const { return listePanier_; }
    QLabel* textePanierVide() const { return panierVide_; }
    QLabel* total() const { return total_; }
    QPushButton* boutonEnvoyer() const { return envoyer_; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void construire();
    QWidget* construireProduits();
    QWidget* construirePanier();
    void disposer();
    void ajusterTuiles();
    void rafraichirPanier();
    void rafraichirProduits();
    // After a success: what was sent leaves the basket, later taps stay.
    void retirerEnvoyees(const QList<LigneVente>& envoyees);

    DatabaseService* db_;
    const SessionUtilisateur* session_;
    bool chargement_ = true;
    bool envoi_ = false;
    bool enColonne_ = true;
    int chargementsTermines_ = 0;
    int envoisTermines_ = 0;

    ProduitsServeurModel* produits_ = nullptr;
    PanierModel* panier_ = nullptr;
    QBoxLayout* corps_ = nullptr;
    QWidget* zoneProduits_ = nullptr;
    QWidget* zonePanier_ = nullptr;
    QCheckBox* caseRecherche_ = nullptr;
    QLineEdit* recherche_ = nullptr;
    QStackedWidget* pileProduits_ = nullptr;
    QWidget* attente_ = nullptr;
    listeperiode::EchecLecture* echec_ = nullptr;
    QListView* grille_ = nullptr;
    QStackedWidget* pilePanier_ = nullptr;
    QLabel* panierVide_ = nullptr;
    QListView* listePanier_ = nullptr;
    QLabel* total_ = nullptr;
    QPushButton* envoyer_ = nullptr;
    Indicateur* indicateurEnvoi_ = nullptr;
};
