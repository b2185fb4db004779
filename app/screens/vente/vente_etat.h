#pragma once
// The state of the till: three parts (the basket with its quick-entry row, `PanierVente`; the payment
// input, `SaisiePaiement`; the client choice, `ChoixClient`), the product list (as a model), the lists
// loaded when the screen opens, the shop and post settings that shape it, the modes and the
// selections, with the operations that join them. It owns no widget: the sale screen and its pieces
// read it through the face below and forward what the cashier does; tests drive it alone.
//
// What the state cannot do itself goes out as signals: a message for the bar, the field that takes
// the keyboard focus. Database reads, the customer display and the scale run off the UI thread
// through the task helper; their results are dropped once the state is gone. Display frames leave
// in the order they were asked, the newest pending one replacing older ones.
//
// Amounts are exact (Montant); quantities are in units (Quantite, thousandths).

#include "core/data/pays.h"
#include "core/utils/horloge.h"
#include "core/widgets/tache.h"
#include "models/client.h"
#include "models/parametres.h"
#include "models/recu_vente_data.h"
#include "models/stock.h"
#include "models/vente.h"
#include "services/impression/apres_paiement_service.h"
#include "services/impression/peripheriques_vente.h"
#include "services/commun/reglement.h"
#include "screens/vente/choix_client.h"
#include "screens/vente/panier_vente.h"
#include "screens/vente/saisie_paiement.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

class Avoir;
class AvoirsService;
class ClientsService;
class DatabaseService;
class PanierModel;
class ProduitsCaisseModel;
class SessionUtilisateur;
class VenteService;
struct VenteDirecte;

// What the till holds beside its three parts: the lists and settings read when it opens, its modes
// and selections, the scanner's and the search's texts. The state keeps it to itself.
struct DonneesVente {
    // Lists and selections.
    QList<StockProduit> _produits;
    QList<Caisse> _caisses;
    QList<Utilisateur> _serveurs;
    QSet<qint64> _serveursPresents;
    std::optional<qint64> _serveurIdSelectionne;

    // Modes and flags.
    bool _chargement = true;
    bool _modeStandard = true;
    bool _modeGrille = false;
    QDateTime _dateOperation;  // the clock's now at the start
    // The day picked in "Date opération": it dates the receipts, never the stored sale. Unpicked, a
    // receipt carries the sale's stored time.
    std::optional<QDate> _jourChoisi;
    // The stored time of the sale just recorded, printed on its receipt; cleared with the till.
    QDateTime _dateVente;
    // The sale just recorded as read back from the database: its receipt. The read starts on the pool as
    // soon as the sale is recorded and runs while its print question is up; what asked for the receipt
    // here meanwhile waits in `_apresRelecture`. Cleared with the till.
    std::optional<RecuVenteData> _venteRelue;
    qint64 _relectureEnCours = 0;  // the sale being read back, 0 when none
    std::vector<std::function<void()>> _apresRelecture;
    // The same read, for a receipt finished on a worker.
    std::shared_future<std::optional<RecuVenteData>> _relueAVenir;
    bool _encaissementEnCours = false;
    bool _vendreEnCours = false;
    bool _venteEnLot = false;
    bool _plusOptions = false;
    QString _recherche;
    bool _peseeEnCours = false;
    bool _syncRemiseEnCours = false;

    // Settings copied when the screen loads.
    QString _nomBoutique;
    std::optional<PaysInfo> _pays;
    QString _routageCaisse = QStringLiteral("toutes");
    bool _remiseActivee = false;
    double _remiseDefautPct = 0;
    bool _venteLotActivee = true;
    QString _venteLotVisiblePour = QStringLiteral("tous");
    bool _venteLotCocheDefaut = false;
    QString _venteLotSansCasier = QStringLiteral("unite");
    QString _affichageStockReserve = QStringLiteral("colonne");
    QString _affichageStockType = QStringLiteral("vendable");
    bool _mobileMoneyActif = true;
    bool _carteActif = true;
    bool _imagesProduitsActives = false;
    ReglagesVentePoste _configImprimante;
    bool _codeBarreActif = true;
    bool _codeBarreDirect = false;
    bool _balanceActive = false;

    // Texts of the scanner's and the search's fields.
    QString _codeBarreController;
    QString _rechercheController;
};

class VenteEtat : public QObject {
    Q_OBJECT
public:
    enum class Champ { codeBarre, recherche, quantite };
    enum class GenreMessage { info, erreur, succes };

    // `horloge`: the day of the operation, of the attendance and of the order slips.
    VenteEtat(DatabaseService* db, const SessionUtilisateur* session, std::shared_ptr<PeripheriquesVente> peripheriques,
              const Horloge& horloge, QObject* parent = nullptr);
    ~VenteEtat() override;

    // Starts the services, the grid preference and the load (nothing is awaited).
    void initState();
    void rafraichirStock() { _rafraichirStock(); }
    // The products' last read failed (true: the server out of reach); none once a read succeeds. The
    // products shown stay those of the last good read.
    std::optional<bool> echecLectureProduits() const { return echecProduits_; }

    // The three parts, as they stand.
    const PanierVente& panier() const { return panier_; }
    const SaisiePaiement& paiement() const { return paiement_; }
    const ChoixClient& client() const { return client_; }
    PanierModel* modelePanier() const { return panier_.modele(); }
    ProduitsCaisseModel* produitsModel() const { return produitsModel_; }

    // What the screen shows.
    bool enChargement() const { return d_._chargement; }
    bool modeStandard() const { return d_._modeStandard; }
    bool modeGrille() const { return d_._modeGrille; }
    bool plusOptions() const { return d_._plusOptions; }
    bool venteEnLot() const { return d_._venteEnLot; }
    bool peseeEnCours() const { return d_._peseeEnCours; }
    bool encaissementEnCours() const { return d_._encaissementEnCours; }
    bool vendreEnCours() const { return d_._vendreEnCours; }
    const QDateTime& dateOperation() const { return d_._dateOperation; }
    const QString& recherche() const { return d_._rechercheController; }
    const QString& codeBarre() const { return d_._codeBarreController; }
    const QList<StockProduit>& produits() const { return d_._produits; }
    const QList<Caisse>& caisses() const { return d_._caisses; }
    const QList<Utilisateur>& serveurs() const { return d_._serveurs; }
    const QSet<qint64>& serveursPresents() const { return d_._serveursPresents; }
    std::optional<qint64> serveurChoisi() const { return d_._serveurIdSelectionne; }
    const std::optional<PaysInfo>& pays() const { return d_._pays; }
    bool remiseActivee() const { return d_._remiseActivee; }
    bool mobileMoneyActif() const { return d_._mobileMoneyActif; }
    bool carteActif() const { return d_._carteActif; }
    bool imagesProduits() const { return d_._imagesProduitsActives; }
    bool codeBarreActif() const { return d_._codeBarreActif; }
    bool colonneReserveActive() const { return _colonneReserveActive(); }
    Montant totalBoisson() const { return _totalBoisson(); }
    // The settlement of the fields as they stand: due, credit used, rest, overpayment, change.
    reglement::Reglement reglement() const { return _reglement(); }

    // Modes, date and options.
    void basculerModeGrille() { _basculerModeGrille(); }
    void changerMode(bool standard) { _switchMode(standard); }
    void definirModePaiement(const QString& mode);
    void definirDateOperation(const QDateTime& date);
    // The "Vente en lot" switch is offered in the current mode.
    bool venteEnLotOffert() const;
    void definirVenteEnLot(bool oui);
    void basculerPlusOptions();
    // The cashier typed into a discount field.
    void saisirRemisePct(const QString& texte);
    void saisirRemiseFcfa(const QString& texte);
    void saisirMontantPaye(const QString& texte);

    // Product list and quick entry.
    void definirRecherche(const QString& texte);
    void choisirProduit(const StockProduit& p) { _selectionnerProduit(p); }
    void ajouterLigne() { _ajouterLigne(); }
    void saisirQuantite(const QString& texte);
    void saisirPrix(const QString& texte);
    // The quick-entry row's line total ("—" without a product), its quantity hint, its scale button.
    QString totalSaisie() const;
    QString libelleQuantite() const;
    bool peserOffert() const;
    void peserProduit() { _peserProduit(); }
    // The scanner's field as typed, then a code read (a product's barcode or a weighed label's).
    void saisirCodeBarre(const QString& texte) { d_._codeBarreController = texte; }
    void scannerCode(const QString& code) { _rechercherParCodeBarre(code); }
    // A code a scan of this till would find.
    bool codeScanConnu(const QString& code) const;

    // Basket lines: a stepper of the wide table (minus keeps a line at one step) or of the narrow list
    // (minus removes it), the quantity field (each change, then the field left), the bin.
    void plusLigne(int index);
    void moinsLigne(int index, bool retirerAuDernierPas);
    void saisirQuantiteLigne(int index, const QString& texte);
    void quitterQuantiteLigne(int index, const QString& texte);
    void supprimerLigne(int index) { _supprimerLigne(index); }
    // Grid mode: a tap puts one unit (or one crate while "Vente en lot" is on) in the basket, a long
    // press takes one back out.
    void ajouterDepuisGrille(const StockProduit& p);
    void retirerDepuisGrille(const StockProduit& p);

    // Payment: a field's text as typed (the dialog redraws itself), the split recalculated, the
    // payment given up.
    void ecrirePaiement(SaisiePaiement::Champ champ, const QString& texte) { paiement_.definir(champ, texte); }
    void recalculerEspeces() { _recalculerEspeces(); }
    void recalculerMobile() { _recalculerMobileDepuisEspeces(); }
    void reinitialiserPaiement() { _reinitialiserPaiement(); }
    // Cashing: the checks, the walk-in credit client, the terminal, the recording, the change
    // credit note, the display and the drawer. `fermer` runs once the sale is recorded; `fini` at
    // the end, whatever the outcome (while the state lives).
    void encaisser(std::function<void()> fermer, std::function<void()> fini = {});
    // After the print dialog of a recorded sale: the till starts again.
    void terminerVente();
    // The receipt of a recorded sale: the sale as read back once stored, else (that read failed) the
    // till's figures as they still stand.
    RecuVenteData recuVente(qint64 encaissementId, qint64 commandeId, const ConfigCave& config) const;
    // The same, handed to `suite` once the stored sale's read-back is in: at once when it already is,
    // else on its arrival (while the state lives).
    void quandRecuVente(qint64 encaissementId, qint64 commandeId, const ConfigCave& config,
                        std::function<void(const RecuVenteData&)> suite);
    // The same, to finish off the UI thread: the function, called on a worker, waits there for the
    // read-back (the till's figures are taken now, for a read that fails).
    std::function<RecuVenteData()> recuVenteAVenir(qint64 encaissementId, qint64 commandeId,
                                                   const ConfigCave& config) const;

    // Pending sale ("Facture"). The target register is asked through `choisirCaisseCible` when the
    // shop routes its pending sales to a chosen register.
    void vendreSansEncaisser();
    using ChoixCaisse = std::function<void(std::function<void(std::optional<qint64>)>)>;
    void definirChoixCaisse(ChoixCaisse choix) { choisirCaisseCible_ = std::move(choix); }

    // Waiters: those offered in the column, the day's presence saved (only the writes that
    // succeeded count as present).
    QList<Utilisateur> serveursOfferts() const;
    void definirServeur(std::optional<qint64> id);
    void enregistrerPresences(const QSet<qint64>& presents);

    // Client choice: an account chosen (its balance read again), the search, the walk-in's fields.
    void choisirClient(const Client& c);
    void saisirRechercheClient(const QString& texte);
    void effacerRechercheClient();
    void saisirNomClient(const QString& texte);
    void saisirTelClient(const QString& texte);
    void validerNomClient();

    // The products of the day saved for every post, then the screen's flags (no reload).
    void enregistrerProduitsDuJour(const QSet<qint64>& selection);
    // A money credit note made by hand at the till; `cree` gets the note once stored.
    void creerAvoirManuel(const QString& client, Montant montant, const QString& motif, const QString& notes,
                          std::function<void(const Avoir&)> cree = {});
    bool sousDroit(int code) const;

    const SessionUtilisateur* session() const { return session_; }
    DatabaseService* db() const { return db_; }
    const Horloge& horloge() const { return horloge_; }
    // The post's receipt printer and drawer, through the till's devices.
    ImprimanteTicket& imprimante() const { return peripheriques_->imprimante(); }
    // Loads finished since the creation (tests wait on it).
    int chargementsTermines() const { return chargementsTermines_; }
    // Chosen clients whose stored balance came back.
    int clientsRelus() const { return clientsRelus_; }

    // Reached by the tests, which arrange the state through them.
    void _charger();
    void _reset();
    void _initRemise();
    void _setPanierQte(int index, Quantite q);
    bool _ajouterProduitDirect(const StockProduit& p);
    bool _ajouterEtiquettePesee(const StockProduit& p, qint64 valeur);
    QString _qteAuPanierFmt(qint64 produitId) const;
    QList<StockProduit> _produitsFiltres() const;
    // Replaces the product list (load, refresh; tests arrange their catalogue with it).
    void _definirProduits(QList<StockProduit> produits);
    Montant _totalBoisson() const;
    Montant _remiseMontant() const;
    Montant _totalRegler() const;
    Montant _creditCompteDisponible() const;
    Montant _netARegler() const;
    Montant _vousLuiDevez() const;
    Montant _montantRendu() const;
    PanierModel* _panier() const { return panier_.modele(); }
    PanierVente& _panierVente() { return panier_; }
    SaisiePaiement& _paiement() { return paiement_; }
    ChoixClient& _client() { return client_; }

    // The till's own data: lists, modes and settings (tests arrange a till through it).
    DonneesVente& _donnees() { return d_; }
    const DonneesVente& _donnees() const { return d_; }

Q_SIGNALS:
    // Something of the state changed: the screen shows it again.
    void change();
    void charge();
    void message(const QString& texte, VenteEtat::GenreMessage genre);
    void focusDemande(VenteEtat::Champ champ);
    // The product list was replaced (load, refresh).
    void produitsCharges();
    // A refusal of the cashing, shown as a warning with its title over the payment dialog.
    void avertissement(const QString& texte, const QString& titre);
    // The card amount is with the terminal (text to show), then the terminal answered.
    void tpeEnvoi(const QString& texte);
    void tpeFini();
    // A sale was recorded: the screen offers its receipt, then calls terminerVente.
    void venteEnregistree(qint64 encaissementId, qint64 commandeId);
    // A pending sale was recorded: the screen offers its order slip, then calls terminerVente.
    void bonCommandeEnregistre(const BonCommandeVenteData& bon);

private:
    struct Trame {
        QString l1, l2;
        bool centrer = false;
        std::optional<Montant> montant;
    };
    void _rafraichirStock();
    void noterLectureProduits(const tache::Issue<QList<StockProduit>>& r);
    std::optional<bool> echecProduits_;
    void _viderPanier();
    void _evaluerModePaiement();
    void _switchMode(bool standard);
    void _selectionnerProduit(const StockProduit& p);
    void _ajouterLigne();
    void _supprimerLigne(int index);
    void _rechercherParCodeBarre(const QString& code);
    void _peserProduit();
    void _recalculerEspeces();
    void _encaisser(std::function<void()> fermer, std::function<void()> fini);
    void _vendreSansEncaisser();
    // The receipt from the till's own figures, when the stored sale could not be read back.
    RecuVenteData _recuDeLaCaisse(qint64 encaissementId) const;
    // What the till adds to either: the walk-in's typed name, the picked day, the shop, the order.
    std::function<RecuVenteData(RecuVenteData)> _habillageRecu(qint64 commandeId, const ConfigCave& config) const;
    void _suivreRelecture(qint64 encaissementId, std::shared_future<std::optional<RecuVenteData>> relue);
    QString _serveurNomPour(std::optional<qint64> id) const;
    void _selectionnerClient(const Client& c);
    void _ajouterAuPanierDepuisGrille(const StockProduit& p);
    void _retirerUnDuPanierDepuisGrille(const StockProduit& p);
    Montant _montantPaye() const;
    Montant _especesVal() const;
    Montant _mobileVal() const;
    Montant _carteVal() const;
    Montant _versCompteVal() const;
    Montant _resteAPayer() const;
    void _focusPremierChamp();
    void _afficheur(const QString& ligne1, const QString& ligne2, bool centrer = false,
                    std::optional<Montant> montant = std::nullopt);
    void _basculerModeGrille();
    void _syncRemisePctToFcfa();
    void _syncRemiseFcfaTooPct();
    bool _colonneReserveActive() const;
    void _snackStockInsuffisant(const StockProduit& p, Quantite deja, Quantite demande);
    // The settlement of the fields as they stand; the due, rest, change and credit are read from it.
    reglement::Reglement _reglement() const;
    void _recalculerMobileDepuisEspeces();
    void _reinitialiserPaiement();
    QString _serveurLoginPour(std::optional<qint64> id) const;
    QList<Client> _clientsFiltres() const;
    void _relireClient(qint64 id);
    void _enregistrerProduitsDuJour(const QSet<qint64>& selection);
    void _creerAvoirManuel(const QString& client, Montant montant, const QString& motif, const QString& notes,
                           std::function<void(const Avoir&)> cree);

    void envoyerTrame();
    void erreur(const QString& texte) { Q_EMIT message(texte, GenreMessage::erreur); }
    void afficherTotal();
    const StockProduit* produitParCodeBarre(const QString& code) const;
    const StockProduit* produitParCodeBalance(const QString& code) const;
    void encaisserApresClient(std::function<void()> fermer, std::function<void()> finir);
    void enregistrerVente(const VenteDirecte& v, bool avoirDu, const QString& nomPassage, std::function<void()> fermer,
                          std::function<void()> finir);
    // The drawer and the change credit note's ticket after a recorded sale, off the UI thread.
    void apresPaiement(const ApresPaiementService::Paiement& paiement);
    void vendreVersCaisse(std::optional<qint64> cible);

    // Services, created by initState over the shared database.
    std::unique_ptr<VenteService> _service;
    std::unique_ptr<ClientsService> _clientsService;
    std::unique_ptr<AvoirsService> _avoirsService;

    DatabaseService* db_;
    const SessionUtilisateur* session_;
    std::shared_ptr<PeripheriquesVente> peripheriques_;
    const Horloge& horloge_;
    DonneesVente d_;
    PanierVente panier_;
    SaisiePaiement paiement_;
    ChoixClient client_;
    ProduitsCaisseModel* produitsModel_;
    QHash<QString, int> parCodeBarre_;
    std::optional<Trame> trameEnAttente_;
    bool trameEnCours_ = false;
    int chargementsTermines_ = 0;
    int clientsRelus_ = 0;
    ChoixCaisse choisirCaisseCible_;
};

namespace paiement {
// The keypad and the money buttons on a field's text (digits only count); results in "#,##0".
QString taperChiffre(const QString& texte, const QString& touche);
QString effacerDernierChiffre(const QString& texte);
QString ajouterBillet(const QString& texte, qint64 valeur);
// A typed edit of a payment field: the text to show, or nothing when the edit is refused.
std::optional<QString> filtrerSaisie(const QString& texte);
}  // namespace paiement

namespace vente {
// The first line of a customer-display frame for a line just added: the product's name cut so that
// " x<qty> = <amount>" still fits the display's width (at least one letter of the name).
QString ligneAfficheurAjout(const QString& nom, Quantite quantite, Montant montantLigne, qint64 largeur);
}  // namespace vente
