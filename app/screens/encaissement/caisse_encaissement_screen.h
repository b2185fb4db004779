#pragma once
// "Ventes en attente" at a register: the pending sales of this register on the left (search, lock
// marks, cancel), the chosen ones in the middle, and on the right the client, the payment mode, the
// cumulated basket, the totals and "Encaisser", which opens the payment dialog. Choosing a sale takes
// its row lock (10 minutes, by the server's clock) unless the shop runs a single cashier; the list is
// read again silently every 20 seconds. A cashing closes every chosen sale into one payment, opens
// the drawer for cash, turns a walk-in's overpayment kept by the shop into a credit note and offers
// the receipt. Inside the till's floating window (`embedded`) the screen asks to be closed after a
// cashing.
//
// Every read and write runs off the UI thread through the task helper; a step that comes back once
// the screen is gone is dropped.

#include "models/client.h"
#include "models/parametres.h"
#include "models/vente.h"
#include "models/vente_attente.h"
#include "screens/encaissement/calculs_encaissement.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class DatabaseService;
class DialogPaiementEncaissement;
class DialogueSuperpose;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QTimer;
class QVBoxLayout;
class SessionUtilisateur;

class CaisseEncaissementScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRechargementMs = 20000;
    static constexpr int kMessageMs = 3000;
    // Below this width the list and the chosen sales stand one above the other.
    static constexpr int kLargeurColonnes = 1100;

    CaisseEncaissementScreen(DatabaseService* db, const SessionUtilisateur* session, bool embedded = false,
                             QWidget* parent = nullptr);
    ~CaisseEncaissementScreen() override;

    // Operations, as the controls run them.
    // `apres` runs once a read started after this call has ended.
    void _charger(bool silent = false, std::function<void()> apres = {});
    void _toggleSelection(const VenteAEncaisser& v);
    // `fermer` runs once the cashing is recorded; `fini` at the end of the road, whatever it gave.
    void _encaisser(std::function<void()> fermer, std::function<void()> fini = {});
    void _annuler(const VenteAEncaisser& v);
    void _choisirClient();
    DialogPaiementEncaissement* _ouvrirPaiementPuisEncaisser();
    void _reinitialiserPaiement();
    void definirRecherche(const QString& texte);
    void definirModePaiement(const QString& mode);
    void choisirClient(const Client& c);

    bool colonnesEmpilees() const { return colonnesEmpilees_; }

    // Amounts of the entries as they stand.
    encaissement::Saisies saisies() const;
    QList<VenteAEncaisser> _commandesChoisies() const;
    QList<VenteAEncaisser> _ventesListees() const;
    QList<LigneVente> _lignesCumulees() const;
    Montant _totalCommandesChoisies() const;
    Montant _netARegler() const { return encaissement::netARegler(saisies()); }

    // State, read by the payment dialog and the tests.
    bool embedded() const { return embedded_; }
    bool chargement() const { return _chargement; }
    bool chargementLignes() const { return _chargementLignes; }
    bool encaissementEnCours() const { return _encaissementEnCours; }
    int chargementsTermines() const { return chargementsTermines_; }
    const QList<VenteAEncaisser>& ventes() const { return _ventes; }
    const QList<qint64>& selection() const { return _selection; }
    const std::optional<ConfigCave>& config() const { return _config; }
    const std::optional<Client>& client() const { return _client; }
    bool inclureArdoise() const { return _inclureArdoise; }
    const QString& modePaiement() const { return _modePaiement; }
    bool uniqueCaissier() const { return _config && _config->caissierUniqueActif; }
    QLineEdit* champClient() const { return clientNomCtrl_; }
    QLineEdit* champRecherche() const { return rechercheCtrl_; }
    QLineEdit* champRemiseFcfa() const { return remiseFcfaCtrl_; }
    QLineEdit* champRemisePct() const { return remisePctCtrl_; }
    QCheckBox* caseArdoise() const { return ardoise_; }
    QComboBox* choixMode() const { return mode_; }
    QPushButton* boutonEncaisser() const { return encaisser_; }
    QTableWidget* panier() const { return panier_; }

    // The payment entries kept between two openings of the dialog.
    QString _montantPayeCtrl, _especesCtrl = QStringLiteral("0"), _mobileCtrl = QStringLiteral("0"),
                              _carteCtrl = QStringLiteral("0"), _avoirCtrl = QStringLiteral("0");

Q_SIGNALS:
    // Inside the till's window: a cashing ended, the window may close.
    void fermetureDemandee();
    // Something the dialog shows changed (selection, amounts to settle).
    void change();

private:
    struct Recu;
    void construire();
    QWidget* construireFile();
    QWidget* construireChoisies();
    QWidget* construireDetail();
    QWidget* construirePaiement(QWidget* parent);
    void rafraichir();
    void rafraichirFile();
    void rafraichirChoisies();
    void rafraichirDetail();
    void rafraichirTotaux();
    void placerPaiement();
    void adapterLargeur();
    void _snack(const QString& message, bool error = false);
    DialogueSuperpose* _dialogAvertissement(const QString& message,
                                            const QString& titre = QStringLiteral("Montant incorrect"));
    void lireLignes(qint64 id);
    void retirer(qint64 id);
    void apresEncaissement(qint64 encaissementId, const Recu& recu, std::function<void()> fini);
    void _imprimerTicketCaisse(const Recu& recu, std::function<void()> fini);
    void imprimerRecu(const Recu& recu, bool apercu, std::function<void()> fini);

    DatabaseService* db_;
    const SessionUtilisateur* session_;
    bool embedded_ = false;
    std::optional<qint64> _userId;

    bool _chargement = true;
    bool chargeEnCours_ = false;
    bool rechargerApres_ = false;
    QList<std::function<void()>> suitesChargement_;
    int chargementsTermines_ = 0;
    std::optional<ConfigCave> _config;
    QList<VenteAEncaisser> _ventes;
    QString _recherche;
    QList<qint64> _selection;  // in the order the sales were chosen
    QHash<qint64, QList<LigneVente>> _lignesParVente;
    QList<qint64> selectionEnCours_;  // a lock asked for or released, not answered yet
    bool _chargementLignes = false;
    QString _modePaiement = QStringLiteral("cash");
    std::optional<Client> _client;
    bool _inclureArdoise = false;
    bool _encaissementEnCours = false;
    bool _syncRemiseEnCours = false;
    QTimer* _refreshTimer = nullptr;

    QStackedWidget* pages_ = nullptr;
    QBoxLayout* gaucheLayout_ = nullptr;
    QWidget* colFile_ = nullptr;
    QWidget* colChoisies_ = nullptr;
    QWidget* regleColonnes_ = nullptr;
    QWidget* regleEmpilee_ = nullptr;
    QBoxLayout* rangeeClient_ = nullptr;
    bool colonnesEmpilees_ = false;
    QLabel* titreFile_ = nullptr;
    QLabel* sommeFile_ = nullptr;
    QLineEdit* rechercheCtrl_ = nullptr;
    QStackedWidget* pileFile_ = nullptr;
    QLabel* videFile_ = nullptr;
    QVBoxLayout* lignesFile_ = nullptr;
    QLabel* titreChoisies_ = nullptr;
    QStackedWidget* pileChoisies_ = nullptr;
    QVBoxLayout* lignesChoisies_ = nullptr;
    QWidget* piedChoisies_ = nullptr;
    QLabel* totalChoisies_ = nullptr;
    QStackedWidget* pileDetail_ = nullptr;
    QLabel* titreDetail_ = nullptr;
    QLineEdit* clientNomCtrl_ = nullptr;
    QLabel* soldeClient_ = nullptr;
    QCheckBox* ardoise_ = nullptr;
    QComboBox* mode_ = nullptr;
    QStackedWidget* pilePanier_ = nullptr;
    QTableWidget* panier_ = nullptr;
    QWidget* zonePaiement_ = nullptr;
    QWidget* totaux_ = nullptr;
    QWidget* ligneTotal_ = nullptr;
    QLabel* totalAEncaisser_ = nullptr;
    QWidget* ligneRemise_ = nullptr;
    QLineEdit* remisePctCtrl_ = nullptr;
    QLineEdit* remiseFcfaCtrl_ = nullptr;
    QWidget* ligneAvoirClient_ = nullptr;
    QLabel* avoirClient_ = nullptr;
    QWidget* ligneArdoise_ = nullptr;
    QLabel* ardoiseIncluse_ = nullptr;
    QWidget* regleNet_ = nullptr;
    QLabel* netARegler_ = nullptr;
    QPushButton* encaisser_ = nullptr;
    QWidget* indicateurEncaisser_ = nullptr;
    bool paiementEtroit_ = false;
    QPointer<DialogPaiementEncaissement> dialogPaiement_;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
};
