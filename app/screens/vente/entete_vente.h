#pragma once
// The band of the till between the title strip and the body: the side actions, the "Vente en lot"
// switch, the barcode field, the sale-mode toggle with the client fields, the waiter column, the
// payment mode and the operation date. Its form follows the width it gets: one row from 900, one
// column with compact parts from 600, and below 600 a column whose side actions wait behind "Plus
// d'options". The grid mode's side panel uses the same band in a form of its own (`panneau`).
//
// It shows the sale state and forwards what the cashier does; it owns no data.

#include <QPointer>
#include <QWidget>

class ActionsVente;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class VenteEtat;

// The side-action buttons of one place (header, action column).
struct BoutonsActionsVente {
    QPushButton* nouvelAvoir = nullptr;
    QPushButton* listeAvoirs = nullptr;
    QPushButton* consigner = nullptr;
    QPushButton* deconsigner = nullptr;
    QPushButton* echanger = nullptr;
    enum class Libelles { normal, compact, etroit };
    static BoutonsActionsVente creer(ActionsVente* actions, QWidget* parent);
    void definirLibelles(Libelles l);
    // A button whose right the user lacks stays visible, disabled, with the reason as its tip.
    void appliquerDroits(const ActionsVente* actions) const;
};

class EnteteVente : public QWidget {
    Q_OBJECT
public:
    enum class Forme { large, moyenne, etroite, panneau };
    static Forme formePour(int largeur);

    EnteteVente(VenteEtat* etat, ActionsVente* actions, bool panneau, QWidget* parent = nullptr);
    // The client drop-down lives on the window, above the other widgets: it goes with the header.
    ~EnteteVente() override;

    Forme forme() const { return forme_; }
    void rafraichir();
    // The width beyond 1150 of the screen (given by the screen, which knows it).
    void definirSurplus(int surplus);

    QCheckBox* caseVenteEnLot() const { return venteEnLot_; }
    QWidget* blocCodeBarre() const { return blocCodeBarre_; }
    QLineEdit* champCodeBarre() const { return codeBarre_; }
    QComboBox* choixModePaiement() const { return modePaiement_; }
    QDateEdit* choixDate() const { return dateOperation_; }
    QPushButton* boutonStandard() const { return modeStandard_; }
    QPushButton* boutonCompte() const { return modeCompte_; }
    QLineEdit* champNomClient() const { return clientNom_; }
    QLineEdit* champTelClient() const { return clientTel_; }
    QLineEdit* champRechercheClient() const { return rechercheClient_; }
    QListWidget* listeClients() const;
    QComboBox* choixServeur() const { return serveur_; }
    QToolButton* boutonPresence() const { return presence_; }
    QPushButton* boutonCaisse() const { return caisse_; }
    QPushButton* lienPlusOptions() const { return plusOptions_; }
    const BoutonsActionsVente& boutons() const { return boutons_; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void construireVenteEnLot();
    void construireCodeBarre();
    void construireSegmentsMode();
    void construireChampsClient();
    void construireServeur();
    void construirePaiementDate();
    void construirePlusOptions();
    void disposer();
    QList<QWidget*> durablesEntete() const;
    void construireLarge();
    void construireMoyenne();
    void construireEtroite();
    void construirePanneau();
    void _showClientDropdown();
    void _hideClientDropdown();
    QWidget* colonneServeur(bool compact);
    enum class Colonnes { empilees, coteACote, enLigne };
    QWidget* colonnesPaiementDate(Colonnes c);
    QWidget* champsClient(bool empile, bool etroit);
    QWidget* toggleMode();

    VenteEtat* etat_;
    ActionsVente* actions_;
    Forme forme_ = Forme::large;
    bool panneau_ = false;
    bool dispose_ = false;
    // Below this width the medium form gives the payment and date columns a row of their own.
    static constexpr int kMoyenneSerree = 820;
    bool serre_ = false;
    int surplus_ = 0;
    QBoxLayout* racine_ = nullptr;
    QWidget* contenu_ = nullptr;
    // Parts shown in some forms only.
    QWidget* optionsEtroites_ = nullptr;
    QWidget* clientEtroit_ = nullptr;
    QWidget* zoneStandard_ = nullptr;
    QWidget* zoneCompte_ = nullptr;
    QWidget* sectionClient_ = nullptr;

    BoutonsActionsVente boutons_;
    QCheckBox* venteEnLot_ = nullptr;
    QWidget* blocCodeBarre_ = nullptr;
    QLineEdit* codeBarre_ = nullptr;
    QPushButton* modeStandard_ = nullptr;
    QPushButton* modeCompte_ = nullptr;
    QLineEdit* clientNom_ = nullptr;
    QLineEdit* clientTel_ = nullptr;
    QLineEdit* rechercheClient_ = nullptr;
    QLabel* typeClient_ = nullptr;
    QPointer<QListWidget> listeClients_;
    QLabel* libelleServeur_ = nullptr;
    QComboBox* serveur_ = nullptr;
    QToolButton* presence_ = nullptr;
    QPushButton* caisse_ = nullptr;
    QLabel* libellePaiement_ = nullptr;
    QComboBox* modePaiement_ = nullptr;
    QLabel* libelleDate_ = nullptr;
    QDateEdit* dateOperation_ = nullptr;
    QPushButton* plusOptions_ = nullptr;
};
