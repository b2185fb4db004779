/*
 * Holds the sale in progress behind the till and does the work of its fields and buttons. The
 * shop's data and the post's settings are read on workers and taken in one update on the UI
 * thread. Input that is typed, scanned or weighed then goes through the basket, whose total feeds
 * the discount, the net amount and the settlement, recomputed at each call and not stored. Methods
 * that alter the sale emit change() for the screen, and those that alter the basket's total then
 * check the payment mode and the customer display, in that order. Products are replaced as a whole
 * through _definirProduits, which keeps the barcode index in step with the list.
 */
#include "screens/vente/vente_etat.h"

#include "core/utils/formatters.h"
#include "core/widgets/tache.h"
#include "platform/preferences.h"
#include "screens/shared/formats_vente.h"
#include "screens/shared/panier/panier_model.h"
#include "screens/shared/panier/produits_caisse_model.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "services/retours/avoirs_service.h"
#include "services/clients/clients_service.h"
#include "services/parametres/parametres_service.h"
#include "services/vente/vente_service.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace vente {

// The name gives way so that quantity and amount stay whole. On a display of 20 with a suffix of
// 11 characters, 9 are left for the name; with a suffix of 25 the difference is -5 and one letter
// is still kept. The inner max holds the upper bound at 1 for an empty name, as std::clamp needs
// its bounds in order.
QString ligneAfficheurAjout(const QString& nom, Quantite quantite, Montant montantLigne, qint64 largeur) {
    const QString suffixe = QStringLiteral(" x") + nfQ(quantite) + QStringLiteral(" = ") +
                            texteMontant(montantLigne, StyleMontant::document);
    const qint64 n = std::clamp<qint64>(largeur - suffixe.size(), 1, std::max<qint64>(1, nom.size()));
    return nom.left(int(n)) + suffixe;
}

}  // namespace vente

namespace {
// Read at the start and written by _basculerModeGrille: one key for both, or the last view would
// not come back.
const QString kCleModeGrille = QStringLiteral("vente_mode_grille");
const QString kCash = QStringLiteral("cash");
const QString kCredit = QStringLiteral("credit");
const QString kOrdinaire = QStringLiteral("Ordinaire");
}  // namespace

VenteEtat::VenteEtat(DatabaseService* db, const SessionUtilisateur* session,
                     std::shared_ptr<PeripheriquesVente> peripheriques, const Horloge& horloge, QObject* parent)
    : QObject(parent),
      db_(db),
      session_(session),
      peripheriques_(std::move(peripheriques)),
      horloge_(horloge),
      panier_(this),
      produitsModel_(new ProduitsCaisseModel(this)) {
    // The sale starts dated now, by the clock handed in; definirDateOperation replaces it when the
    // cashier picks a day.
    d_._dateOperation = horloge.maintenant();
}

VenteEtat::~VenteEtat() = default;

// ---- Start, load, reset ----

void VenteEtat::initState() {
    // The services exist only with both a database and a session, and the loading methods make the
    // same test before they read.
    if (db_ && session_) {
        _service = std::make_unique<VenteService>(*db_, *session_);
        _clientsService = std::make_unique<ClientsService>(*db_, *session_);
        _avoirsService = std::make_unique<AvoirsService>(*db_, *session_, horloge_);
    }
    client_.oublier();
    // With the database the view comes with the till's reads (the till shows in its mode from the start).
    if (!db_ || !session_)
        tache::lancer(
            this, [] { return preferences::booleen(kCleModeGrille, true); },
            [this](tache::Issue<bool> r) {
                // A failed read keeps the view already shown, and an equal value emits nothing,
                // which spares the screen a redraw.
                if (r.ok() && *r != d_._modeGrille) {
                    d_._modeGrille = *r;
                    Q_EMIT change();
                }
            });
    _charger();
}

namespace {

// What the till reads to open, each read with its own outcome.
struct LecturesCaisse {
    // Separate outcomes let the till open with what could be read: a failure on the clients leaves
    // the products usable.
    tache::Issue<ConfigCave> config;
    tache::Issue<QList<StockProduit>> produits;
    tache::Issue<QList<Client>> clients;
    tache::Issue<QList<Caisse>> caisses;
    tache::Issue<QList<Utilisateur>> serveurs;
    tache::Issue<QSet<qint64>> presents;
};

}  // namespace

void VenteEtat::_charger() {
    d_._chargement = true;
    Q_EMIT change();
    if (!db_ || !session_) return;
    // The reads and the post's own settings go together; the state takes them in one update once both
    // are back.
    struct Chargement {
        LecturesCaisse lectures;
        ReglagesVentePoste reglages;
        std::optional<bool> modeGrille;
        // Counts the two callbacks still due. Both run on the UI thread, so a plain int is enough:
        // the first brings it to 1 and returns, the second to 0 and applies everything.
        int restantes = 2;
    };
    auto l = std::make_shared<Chargement>();
    auto fini = [this, l] {
        if (--l->restantes > 0) return;
        LecturesCaisse& lu = l->lectures;
        // A failed configuration is replaced by the empty one, and the failed lists below by empty
        // lists, so the steps that follow need no test of their own.
        const ConfigCave config = lu.config.ok() ? *lu.config : ConfigCave::_configVide();
        d_._nomBoutique = config.nom;
        d_._pays = trouverPays(config.pays);
        d_._routageCaisse = config.routageCaisse;
        d_._remiseActivee = config.remiseActivee;
        d_._remiseDefautPct = config.remiseDefautPct;
        d_._venteLotActivee = config.venteEnLotActivee;
        d_._venteLotVisiblePour = config.venteEnLotVisiblePour;
        d_._venteLotCocheDefaut = config.venteEnLotCocheParDefaut;
        d_._venteLotSansCasier = config.venteEnLotProduitsSansCasier;
        d_._affichageStockReserve = config.affichageStockReserve;
        d_._affichageStockType = config.affichageStockType;
        d_._mobileMoneyActif = config.mobileMoneyActif;
        d_._carteActif = config.carteActif;
        d_._imagesProduitsActives = config.imagesProduitsActives;
        d_._configImprimante = l->reglages;
        d_._codeBarreActif = l->reglages.codebarreActif;
        d_._codeBarreDirect = l->reglages.codebarreMode == u"direct";
        d_._balanceActive = l->reglages.balanceActive;
        if (l->modeGrille) d_._modeGrille = *l->modeGrille;
        client_.definirClients(lu.clients.ok() ? std::move(*lu.clients) : QList<Client>());
        d_._caisses = lu.caisses.ok() ? std::move(*lu.caisses) : QList<Caisse>();
        d_._serveurs = lu.serveurs.ok() ? std::move(*lu.serveurs) : QList<Utilisateur>();
        d_._serveursPresents = lu.presents.ok() ? std::move(*lu.presents) : QSet<qint64>();
        // The display rules go to the model before the products do, so the rows are built under
        // the shop's rules from the start.
        produitsModel_->definirAffichage(d_._affichageStockType, d_._affichageStockReserve, d_._venteLotSansCasier);
        // Must come before the next line, which moves the list out of the result. It also means
        // that the failure, if any, is already noted when _definirProduits emits produitsCharges.
        noterLectureProduits(lu.produits);
        _definirProduits(lu.produits.ok() ? std::move(*lu.produits) : QList<StockProduit>());
        d_._chargement = false;
        // Needs the default percentage taken from the configuration above.
        _initRemise();
        ++chargementsTermines_;
        Q_EMIT change();
        Q_EMIT charge();
        _afficheur(d_._nomBoutique, QStringLiteral("BIENVENUE"), true, Montant());
        _focusPremierChamp();
    };
    DatabaseService* db = db_;
    const SessionUtilisateur* session = session_;
    // The server answers the one connection a statement at a time: the reads follow one another on one
    // worker, the settings first (they say whether the products' pictures come along), with no turn of
    // the UI thread between them, which builds the till meanwhile.
    tache::lancer(
        this,
        [db, session, jour = horloge_.aujourdhui()] {
            // The day was taken on the UI thread when the task was made, so the worker does not
            // use the clock.
            LecturesCaisse lu;
            lu.config = tache::executer([db] { return ParametresLecture(*db).getConfig(); });
            // An unreadable configuration counts as "no pictures", and the product read goes on
            // without them.
            const bool images = lu.config.ok() && lu.config->imagesProduitsActives;
            lu.produits =
                tache::executer([db, session, images] { return VenteService(*db, *session).getProduits(images); });
            lu.clients = tache::executer([db, session] { return ClientsService(*db, *session).getClients(); });
            lu.caisses = tache::executer([db] { return ParametresLecture(*db).getCaisses(true); });
            lu.serveurs = tache::executer([db] { return ParametresLecture(*db).getServeursActifs(); });
            lu.presents = tache::executer([db, jour] { return ParametresLecture(*db).getPresenceDuJour(jour); });
            return lu;
        },
        [l, fini](tache::Issue<LecturesCaisse> r) {
            if (r.ok()) l->lectures = std::move(*r);
            // Called even when the whole task failed; otherwise the counter would stay at 1 and
            // the till would remain in its loading state.
            fini();
        });
    // The post's own settings: its devices, and the view it showed last.
    auto periph = peripheriques_;
    // Runs beside the database reads, since slow devices need not hold them up. The copied shared
    // pointer keeps the devices alive for the worker, and a till without devices gets default
    // settings.
    tache::lancer(
        this,
        [periph] {
            return std::pair{tache::executer([periph] { return periph ? periph->charger() : ReglagesVentePoste{}; }),
                             tache::executer([] { return preferences::booleen(kCleModeGrille, true); })};
        },
        [l, fini](auto r) {
            if (r.ok() && r->first.ok()) l->reglages = *r->first;
            if (r.ok() && r->second.ok()) l->modeGrille = *r->second;
            fini();
        });
}

// Unlike the first load, a failed refresh keeps the products on show. change() is emitted in both
// cases, because the failure noted for the list may have appeared or gone.
void VenteEtat::_rafraichirStock() {
    if (!db_ || !session_) return;
    DatabaseService* db = db_;
    const SessionUtilisateur* session = session_;
    // The pictures come along when the shop shows them, so a refreshed grid keeps its tiles.
    const bool images = d_._imagesProduitsActives;
    tache::lancer(
        this, [db, session, images] { return VenteService(*db, *session).getProduits(images); },
        [this](tache::Issue<QList<StockProduit>> r) {
            noterLectureProduits(r);
            if (r.ok()) _definirProduits(std::move(*r));
            Q_EMIT change();
        });
}

// Remembers the last product read alone: one success wipes an earlier failure.
void VenteEtat::noterLectureProduits(const tache::Issue<QList<StockProduit>>& r) {
    if (r.ok())
        echecProduits_.reset();
    else
        echecProduits_ = listeperiode::injoignable(r);
}

// The index maps a barcode to a position in the list, so it is rebuilt whenever the list is
// replaced. Where two products share a code, the first keeps it: with the same code at positions 0
// and 3, a scan finds 0. Pointers obtained from the former list are no longer valid after this.
void VenteEtat::_definirProduits(QList<StockProduit> produits) {
    d_._produits = std::move(produits);
    parCodeBarre_.clear();
    parCodeBarre_.reserve(d_._produits.size());
    for (int i = 0; i < d_._produits.size(); ++i)
        if (!d_._produits[i].codeBarre.isEmpty() && !parCodeBarre_.contains(d_._produits[i].codeBarre))
            parCodeBarre_.insert(d_._produits[i].codeBarre, i);
    produitsModel_->definirProduits(d_._produits);
    Q_EMIT produitsCharges();
}

void VenteEtat::_focusPremierChamp() { Q_EMIT focusDemande(d_._codeBarreActif ? Champ::codeBarre : Champ::recherche); }

// Keeps one waiting frame, the latest. If A is being sent when B and then C arrive, C overwrites B
// and goes out after A, so the display does not lag behind a quick cashier.
void VenteEtat::_afficheur(const QString& ligne1, const QString& ligne2, bool centrer, std::optional<Montant> montant) {
    trameEnAttente_ = Trame{ligne1, ligne2, centrer, montant};
    if (!trameEnCours_) envoyerTrame();
}

void VenteEtat::envoyerTrame() {
    if (!trameEnAttente_ || !peripheriques_) return;
    // The frame is taken out before the send, so one that arrives meanwhile is seen as new and is
    // not wiped at the end.
    const Trame t = *trameEnAttente_;
    trameEnAttente_.reset();
    trameEnCours_ = true;
    auto periph = peripheriques_;
    tache::lancer(
        this, [periph, t] { periph->afficheur(t.l1, t.l2, t.centrer, t.montant); },
        [this](tache::Issue<std::monostate>) {
            // Cleared whether the send worked or not, so one failed frame does not silence the
            // display. The call below then sends what has come in since, or stops when nothing
            // waits.
            trameEnCours_ = false;
            envoyerTrame();
        });
}

void VenteEtat::_viderPanier() { panier_.modele()->vider(); }

// Brings the till back to an empty sale. What was reread of the stored sale is dropped with the
// basket, so the last receipt cannot serve the next sale. The sale mode is kept and tells client_
// how to clear itself.
void VenteEtat::_reset() {
    _viderPanier();
    d_._dateVente = QDateTime();
    d_._venteRelue.reset();
    d_._relectureEnCours = 0;
    d_._apresRelecture.clear();
    d_._relueAVenir = {};
    panier_.viderSaisie();
    produitsModel_->definirSelection(std::nullopt);
    paiement_.viderMontants();
    paiement_.viderRemise();
    client_.vider(d_._modeStandard);
    Q_EMIT change();
    _afficheur(d_._nomBoutique, QStringLiteral("BIENVENUE"), true, Montant());
}

void VenteEtat::_basculerModeGrille() {
    d_._modeGrille = !d_._modeGrille;
    Q_EMIT change();
    // Copied for the worker, which must not read the state while the UI thread may change it. The
    // screen has already switched, and a failed write costs no more than the memory of the view.
    const bool v = d_._modeGrille;
    tache::lancer(
        this, [v] { preferences::ecrire(kCleModeGrille, v); }, [](tache::Issue<std::monostate>) {});
}

// ---- Totals, discount and modes ----

Montant VenteEtat::_totalBoisson() const { return panier_.total(); }

// The switch from the shop's settings goes in with the total, so a percentage left in the field
// does not by itself decide the discount.
Montant VenteEtat::_remiseMontant() const { return paiement_.remise(_totalBoisson(), d_._remiseActivee); }

Montant VenteEtat::_totalRegler() const { return vente::totalNet(_totalBoisson(), _remiseMontant()); }

Montant VenteEtat::_creditCompteDisponible() const { return _reglement().creditUtilise; }

// Comes from the settlement and not from the basket's total less discount, because the client's
// credit is taken into account there.
Montant VenteEtat::_netARegler() const { return _reglement().du; }

Montant VenteEtat::_montantPaye() const { return paiement_.recu(); }

void VenteEtat::_initRemise() { paiement_.remiseParDefaut(d_._remiseDefautPct, _totalBoisson()); }

void VenteEtat::_syncRemisePctToFcfa() { paiement_.remiseDepuisPourcentage(_totalBoisson()); }

void VenteEtat::_syncRemiseFcfaTooPct() { paiement_.pourcentageDepuisRemise(_totalBoisson()); }

// The two discount fields drive each other. Typing 10 % on 5 000 fills in 500, and if the screen
// reports that change through saisirRemiseFcfa during change(), the flag makes it store the text
// and stop. Without it the percentage would be worked out again and written over what is being
// typed.
void VenteEtat::saisirRemisePct(const QString& texte) {
    paiement_.definirRemisePct(texte);
    if (d_._syncRemiseEnCours) return;
    d_._syncRemiseEnCours = true;
    _syncRemisePctToFcfa();
    Q_EMIT change();
    // Lowered only after change(), since the echo from the other field comes during that signal.
    d_._syncRemiseEnCours = false;
}

// The same exchange in the other direction, under the same flag.
void VenteEtat::saisirRemiseFcfa(const QString& texte) {
    paiement_.definirRemiseFcfa(texte);
    if (d_._syncRemiseEnCours) return;
    d_._syncRemiseEnCours = true;
    _syncRemiseFcfaTooPct();
    Q_EMIT change();
    d_._syncRemiseEnCours = false;
}

void VenteEtat::saisirMontantPaye(const QString& texte) {
    paiement_.definir(SaisiePaiement::Champ::recu, texte);
    Q_EMIT change();
}

// Fits the mode to the amount received. With 5 000 due and 3 000 typed, cash becomes credit and a
// message says so. If a line is then removed and 2 500 is due, the 3 000 covers it and the mode
// returns to cash without a message.
void VenteEtat::_evaluerModePaiement() {
    const Montant paye = _montantPaye();
    const Montant net = _netARegler();
    // With nothing due there is no shortage to judge, and the mode is left as it is.
    if (net <= Montant()) return;
    // An empty field means that nothing was typed yet, not that nothing was paid, so it does not
    // turn the sale into credit.
    if (!paiement_.texte(SaisiePaiement::Champ::recu).trimmed().isEmpty() && paye < net && paiement_.mode() == kCash) {
        paiement_.definirMode(kCredit);
        Q_EMIT change();
        Q_EMIT message(QStringLiteral("Montant insuffisant — mode Crédit activé automatiquement."), GenreMessage::info);
        return;
    }
    if (paye >= net && paiement_.credit()) {
        paiement_.definirMode(kCash);
        Q_EMIT change();
    }
}

// The shop can keep crate sales for account clients: with "compte" they are offered outside
// standard mode alone, and with another value in both modes.
bool VenteEtat::venteEnLotOffert() const {
    return d_._venteLotActivee && (d_._venteLotVisiblePour != u"compte" || !d_._modeStandard);
}

void VenteEtat::_switchMode(bool standard) {
    d_._modeStandard = standard;
    // Follows the assignment of the mode, which venteEnLotOffert reads: in the other order the
    // crate box would be set for the mode being left.
    d_._venteEnLot = venteEnLotOffert() ? d_._venteLotCocheDefaut : false;
    produitsModel_->definirVenteEnLot(d_._venteEnLot);
    client_.viderTout();
    // Lines already in the basket return to standard prices, because the client who may have had
    // others is cleared just above.
    panier_.modele()->remettrePrixStandard();
    Q_EMIT change();
}

void VenteEtat::definirModePaiement(const QString& mode) {
    paiement_.definirMode(mode);
    Q_EMIT change();
}

void VenteEtat::definirDateOperation(const QDateTime& date) {
    d_._dateOperation = date;
    // The day is noted apart from the date and time, as the mark that someone chose it; the
    // constructor sets no such day.
    d_._jourChoisi = date.date();
    Q_EMIT change();
}

void VenteEtat::definirVenteEnLot(bool oui) {
    d_._venteEnLot = oui;
    // The flag is held both here and in the product model, so the two are set together or the list
    // would show another unit than the one sold.
    produitsModel_->definirVenteEnLot(oui);
    Q_EMIT change();
}

void VenteEtat::basculerPlusOptions() {
    d_._plusOptions = !d_._plusOptions;
    Q_EMIT change();
}

// ---- Payment fields ----

Montant VenteEtat::_especesVal() const { return paiement_.especes(); }
Montant VenteEtat::_mobileVal() const { return paiement_.mobile(); }
Montant VenteEtat::_carteVal() const { return paiement_.carte(); }
Montant VenteEtat::_versCompteVal() const { return paiement_.garde(); }

// The single source of the amounts due, left, overpaid and returned: they come from the same call,
// so they agree with each other as long as no field changes in between.
reglement::Reglement VenteEtat::_reglement() const {
    // A negative balance is credit the client holds; the sale applies it up to its total.
    return reglement::regler(paiement_.entree(_totalRegler(), client_.credit()));
}

Montant VenteEtat::_resteAPayer() const { return _reglement().reste; }
Montant VenteEtat::_vousLuiDevez() const { return _reglement().tropPercu; }
Montant VenteEtat::_montantRendu() const { return _reglement().rendu; }

void VenteEtat::_recalculerEspeces() {
    paiement_.recalculerEspeces();
    Q_EMIT change();
}

void VenteEtat::_recalculerMobileDepuisEspeces() {
    paiement_.recalculerMobile();
    Q_EMIT change();
}

// Narrower than _reset: the basket and the discount stay, while the amounts, the mode and the
// client start over.
void VenteEtat::_reinitialiserPaiement() {
    paiement_.viderMontants();
    paiement_.definirMode(kCash);
    client_.vider(d_._modeStandard);
    Q_EMIT change();
}

// ---- Product list ----

QList<StockProduit> VenteEtat::_produitsFiltres() const { return produitsModel_->produitsFiltres(); }

bool VenteEtat::_colonneReserveActive() const {
    return d_._affichageStockType == u"vendable" && d_._affichageStockReserve == u"colonne";
}

// Choosing adds nothing to the basket yet: the line is made by _ajouterLigne, once a quantity has
// been given.
void VenteEtat::_selectionnerProduit(const StockProduit& p) {
    panier_.choisir(p);
    produitsModel_->definirSelection(p.id);
    Q_EMIT change();
    Q_EMIT focusDemande(Champ::quantite);
}

void VenteEtat::definirRecherche(const QString& texte) {
    d_._rechercheController = texte;
    d_._recherche = texte;
    produitsModel_->definirRecherche(texte);
}

// ---- Basket ----

void VenteEtat::_snackStockInsuffisant(const StockProduit& p, Quantite deja, Quantite demande) {
    // "Disponible" is what the basket has not already taken: with 10 in stock, 8 in the basket and
    // 5 asked, the message says 2 available and 5 asked.
    erreur(QStringLiteral("Stock insuffisant : disponible ") + vente::nfQ(p.stockActuel - deja) +
           QStringLiteral(", demandé ") + vente::nfQ(demande));
}

// The checks come before anything changes, so a refused quantity leaves the product and the typed
// values in place to be corrected.
void VenteEtat::_ajouterLigne() {
    const std::optional<StockProduit>& choisi = panier_.produitChoisi();
    if (!choisi) return;
    // choisi refers to a value inside panier_, which viderSaisie empties further down, hence a
    // copy to work from.
    const StockProduit p = *choisi;
    // A product with no crate size is sold by the unit even while the crate box is ticked.
    const bool lot = d_._venteEnLot && p.qteParCasier > Quantite();
    const Quantite q = panier_.quantiteSaisie(d_._venteEnLot);
    const Montant prix = Montant::lireSaisieCaisse(panier_.prix());
    if (q <= Quantite()) return erreur(QStringLiteral("Quantité invalide"));
    if (!panier_.couvre(p, q)) return _snackStockInsuffisant(p, panier_.deja(p.id), q);
    const int i = panier_.mettre(p, q, prix, lot);
    panier_.viderSaisie();
    produitsModel_->definirSelection(std::nullopt);
    Q_EMIT change();
    _evaluerModePaiement();
    // Read back from the basket at the index mettre gave, so the display shows the line as it
    // stands there and not merely what was typed.
    const LigneVente& l = panier_.modele()->ligne(i);
    _afficheur(
        vente::ligneAfficheurAjout(l.produit.nom, l.quantite, l.montant(), d_._configImprimante.afficheurLargeur),
        QStringLiteral("TOTAL  ") + texteMontant(_totalBoisson(), StyleMontant::document) + QStringLiteral(" F"), false,
        _totalBoisson());
    if (d_._codeBarreActif) Q_EMIT focusDemande(Champ::codeBarre);
}

// Common end of the plus and minus buttons and of a finished entry. A quantity of zero or less is
// ignored here: taking a line out is the work of _supprimerLigne.
void VenteEtat::_setPanierQte(int index, Quantite q) {
    if (index < 0 || index >= panier_.modele()->taille() || q <= Quantite()) return;
    panier_.modele()->definirQuantite(index, q);
    panier_.montrerQuantite(index);
    const LigneVente& l = panier_.modele()->ligne(index);
    Q_EMIT change();
    _evaluerModePaiement();
    _afficheur(l.produit.nom.left(18),
               QStringLiteral("TOTAL  ") + texteMontant(_totalBoisson(), StyleMontant::document) + QStringLiteral(" F"),
               false, _totalBoisson());
}

void VenteEtat::_supprimerLigne(int index) {
    if (index < 0 || index >= panier_.modele()->taille()) return;
    panier_.modele()->retirer(index);
    Q_EMIT change();
    _evaluerModePaiement();
    // Removing the last line greets the next client instead of showing a total of nothing.
    if (panier_.modele()->estVide())
        _afficheur(d_._nomBoutique, QStringLiteral("BIENVENUE"), true, Montant());
    else
        afficherTotal();
}

void VenteEtat::afficherTotal() {
    _afficheur(QStringLiteral("TOTAL"), texteMontant(_totalBoisson(), StyleMontant::document) + QStringLiteral(" F"),
               false, _totalBoisson());
}

void VenteEtat::plusLigne(int index) {
    if (index < 0 || index >= panier_.modele()->taille()) return;
    const LigneVente& l = panier_.modele()->ligne(index);
    // One step is a whole crate on a crate line, so the button adds 12 to a crate of 12.
    _setPanierQte(index, l.quantite + PanierModel::pas(l));
}

// With a step of 12, 24 goes down to 12. At 12 another step would leave nothing, so the line is
// removed if the caller asked for that and otherwise stays as it is.
void VenteEtat::moinsLigne(int index, bool retirerAuDernierPas) {
    if (index < 0 || index >= panier_.modele()->taille()) return;
    const LigneVente& l = panier_.modele()->ligne(index);
    const Quantite pas = PanierModel::pas(l);
    if (l.quantite > pas)
        _setPanierQte(index, l.quantite - pas);
    else if (retirerAuDernierPas)
        _supprimerLigne(index);
}

void VenteEtat::saisirQuantiteLigne(int index, const QString& texte) {
    if (index < 0 || index >= panier_.modele()->taille()) return;
    const LigneVente& l = panier_.modele()->ligne(index);
    const QString cle = PanierModel::cle(l);
    const Quantite n = vente::lireQuantite(texte);
    // The text is kept even when it is not a quantity yet, so a field emptied in order to be
    // retyped stays empty on screen while the line keeps its last good quantity.
    panier_.modele()->definirTexteQuantite(cle, texte);
    if (n <= Quantite()) return;
    // Typed crates on a crate line; the totals follow at once, the display and the mode check wait.
    panier_.modele()->definirQuantite(index, n * PanierModel::pas(l));
    Q_EMIT change();
}

// The end of the entry begun in saisirQuantiteLigne. A good number goes through _setPanierQte,
// which does the mode check and the display that were put off; a bad one is replaced by the
// quantity the line really has.
void VenteEtat::quitterQuantiteLigne(int index, const QString& texte) {
    if (index < 0 || index >= panier_.modele()->taille()) return;
    const LigneVente& l = panier_.modele()->ligne(index);
    const Quantite n = vente::lireQuantite(texte);
    if (n > Quantite()) return _setPanierQte(index, n * PanierModel::pas(l));
    panier_.modele()->definirTexteQuantite(PanierModel::cle(l), vente::nfQ(PanierModel::qteAffichee(l)));
    Q_EMIT change();
}

// ---- Quick entry, barcodes, weighed labels, scale ----

void VenteEtat::saisirQuantite(const QString& texte) {
    panier_.definirQuantite(texte);
    Q_EMIT change();
}

void VenteEtat::saisirPrix(const QString& texte) {
    panier_.definirPrix(texte);
    Q_EMIT change();
}

QString VenteEtat::totalSaisie() const { return panier_.totalSaisie(d_._venteEnLot); }

QString VenteEtat::libelleQuantite() const { return panier_.libelleQuantite(d_._venteEnLot); }

// Weighing needs a scale in use and a chosen product sold by weight; the first test on the product
// also guards the reading of its field.
bool VenteEtat::peserOffert() const {
    return d_._balanceActive && panier_.produitChoisi() && panier_.produitChoisi()->venduAuPoids;
}

// The pointer leads into the product list and lasts until _definirProduits replaces it, so it is
// used at once and not kept.
const StockProduit* VenteEtat::produitParCodeBarre(const QString& code) const {
    const auto it = parCodeBarre_.constFind(code);
    return it == parCodeBarre_.cend() ? nullptr : &d_._produits[*it];
}

// Answers without touching the basket or the fields, so a caller can ask before it treats typed
// keys as a scan. It says no to everything while barcodes are switched off on this post.
bool VenteEtat::codeScanConnu(const QString& brut) const {
    const QString code = brut.trimmed();
    if (!d_._codeBarreActif || code.isEmpty()) return false;
    if (produitParCodeBarre(code)) return true;
    const std::optional<EtiquettePesee> etiquette =
        peripheriques_ ? peripheriques_->decoderEtiquette(code) : std::nullopt;
    return etiquette && produitParCodeBalance(etiquette->code);
}

// A plain search through the list, with no index as for barcodes. A product not sold by weight is
// skipped even if its scale code matches.
const StockProduit* VenteEtat::produitParCodeBalance(const QString& code) const {
    for (const StockProduit& p : d_._produits)
        if (p.venduAuPoids && p.codeBalance == code) return &p;
    return nullptr;
}

void VenteEtat::_rechercherParCodeBarre(const QString& brut) {
    const QString code = brut.trimmed();
    // Emptied before the code is judged, so that the next scan does not get added to a refused
    // one.
    d_._codeBarreController.clear();
    Q_EMIT change();
    if (code.isEmpty()) return;
    // Labels are tried first: a code that reads as a weighed label is not looked up as an ordinary
    // barcode afterwards, even when its product is unknown.
    const std::optional<EtiquettePesee> etiquette =
        peripheriques_ ? peripheriques_->decoderEtiquette(code) : std::nullopt;
    if (!etiquette) {
        const StockProduit* p = produitParCodeBarre(code);
        if (!p) {
            erreur(QStringLiteral("Code barre \"") + code + QStringLiteral("\" non reconnu"));
            return _focusPremierChamp();
        }
        // Direct mode puts one unit in the basket at each scan; otherwise the scan chooses the
        // product and waits for a quantity.
        if (d_._codeBarreDirect) {
            _ajouterProduitDirect(*p);
            return;
        }
        return _selectionnerProduit(*p);
    }
    const StockProduit* p = produitParCodeBalance(etiquette->code);
    if (!p) {
        erreur(QStringLiteral("Étiquette de pesée : code produit \"") + etiquette->code +
               QStringLiteral("\" non reconnu"));
        return _focusPremierChamp();
    }
    _ajouterEtiquettePesee(*p, etiquette->valeur);
}

// Takes a single unit with no price given and never as a crate, even when the crate box is ticked.
// The focus returns to the barcode field for the next scan.
bool VenteEtat::_ajouterProduitDirect(const StockProduit& p) {
    const Quantite un = Quantite::entiere(1);
    if (!panier_.couvre(p, un)) {
        _snackStockInsuffisant(p, panier_.deja(p.id), un);
        _focusPremierChamp();
        return false;
    }
    panier_.mettre(p, un, std::nullopt, false);
    Q_EMIT change();
    _evaluerModePaiement();
    afficherTotal();
    Q_EMIT focusDemande(Champ::codeBarre);
    return true;
}

bool VenteEtat::_ajouterEtiquettePesee(const StockProduit& p, qint64 valeur) {
    // A label of 0 or less would make a line of nothing, later refused as a stock shortage.
    if (valeur <= 0) {
        erreur(QStringLiteral("Quantité invalide"));
        _focusPremierChamp();
        return false;
    }
    Quantite q;
    Montant u;
    if (d_._configImprimante.etiquettePeseeType == u"montant") {
        // The amount printed is sold as that many francs' worth of the product at its own price, so
        // the stock loses what was weighed, not one unit per franc.
        if (p.pvStandard <= Montant()) {
            erreur(QStringLiteral("Étiquette à montant : \"") + p.nom + QStringLiteral("\" n'a pas de prix de vente"));
            _focusPremierChamp();
            return false;
        }
        // Francs times 100 give centimes, and times 1000 thousandths of a unit. A label of 2 500 F
        // at 1 000 F gives 250 000 000 over 100 000, that is 2 500 thousandths or 2.5. The 128-bit
        // type keeps the product from overflowing on a large label.
        const __int128 n = __int128(valeur) * 100 * 1000;
        const int64_t d = p.pvStandard.enCentimes();
        // Adding half the divisor rounds to the nearest thousandth: 1 000 F at 3 000 F gives
        // 333.3, kept as 0.333.
        q = Quantite::milliemes(int64_t((n + d / 2) / d));
        u = p.pvStandard;
        // A tiny amount can round down to nothing: 1 F at 3 000 F is a third of a thousandth,
        // which becomes 0 and is refused.
        if (q <= Quantite()) {
            erreur(QStringLiteral("Quantité invalide"));
            _focusPremierChamp();
            return false;
        }
    } else {
        // Here the label carries the weight itself in thousandths, so 1250 means 1.25.
        q = Quantite::milliemes(valeur);
        u = p.pvStandard;
    }
    if (!panier_.couvre(p, q)) {
        _snackStockInsuffisant(p, panier_.deja(p.id), q);
        _focusPremierChamp();
        return false;
    }
    panier_.mettre(p, q, std::nullopt, false);
    Q_EMIT change();
    _evaluerModePaiement();
    afficherTotal();
    _focusPremierChamp();
    return true;
}

QString VenteEtat::_qteAuPanierFmt(qint64 produitId) const { return vente::nfQ(panier_.deja(produitId)); }

// One reading at a time: a second press is ignored until the scale has answered.
void VenteEtat::_peserProduit() {
    if (d_._peseeEnCours || !peripheriques_) return;
    d_._peseeEnCours = true;
    Q_EMIT change();
    auto periph = peripheriques_;
    tache::lancer(
        this, [periph] { return periph->lireBalance(); },
        [this](tache::Issue<LectureBalance> r) {
            // Cleared ahead of the failure test, so that weighing can be tried again after an
            // error.
            d_._peseeEnCours = false;
            // Three ways to have no weight: the task failed, the scale reported a problem, or it
            // answered without a value. The message is the scale's own in the last two cases and
            // the task's in the first.
            if (!r.ok() || !r->ok || !r->poids) {
                Q_EMIT change();
                return erreur(r.ok() ? r->message : r.erreur);
            }
            // The weight goes into the quantity field as if typed; the line is still added by
            // _ajouterLigne, with its stock check.
            panier_.definirQuantite(vente::nfQ(Quantite::depuisDouble(*r->poids)));
            Q_EMIT change();
        });
}
