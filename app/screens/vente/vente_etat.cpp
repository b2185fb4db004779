#include "screens/vente/vente_etat.h"

#include "core/utils/formatters.h"
#include "core/widgets/tache.h"
#include "platform/preferences.h"
#include "screens/shared/formats_vente.h"
#include "screens/shared/panier/panier_model.h"
#include "screens/shared/panier/produits_caisse_model.h"
#include "services/retours/avoirs_service.h"
#include "services/clients/clients_service.h"
#include "services/parametres/parametres_service.h"
#include "services/vente/vente_service.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace vente {

QString ligneAfficheurAjout(const QString& nom, Quantite quantite, Montant montantLigne, qint64 largeur) {
    const QString suffixe = QStringLiteral(" x") + nfQ(quantite) + QStringLiteral(" = ") +
                            texteMontant(montantLigne, StyleMontant::document);
    const qint64 n = std::clamp<qint64>(largeur - suffixe.size(), 1, std::max<qint64>(1, nom.size()));
    return nom.left(int(n)) + suffixe;
}

}  // namespace vente

namespace {
const QString kCleModeGrille = QStringLiteral("vente_mode_grille");
const QString kCash = QStringLiteral("cash");
const QString kCredit = QStringLiteral("credit");
const QString kOrdinaire = QStringLiteral("Ordinaire");
}  // namespace

VenteEtat::VenteEtat(DatabaseService* db, const SessionUtilisateur* session,
                     std::shared_ptr<PeripheriquesVente> peripheriques, const Horloge& horloge, QObject* parent)
    : QObject(parent),
      _dateOperation(horloge.maintenant()),
      db_(db),
      session_(session),
      peripheriques_(std::move(peripheriques)),
      horloge_(horloge),
      panier_(new PanierModel(this)),
      produitsModel_(new ProduitsCaisseModel(this)) {}

VenteEtat::~VenteEtat() = default;

// ---- Start, load, reset ----

void VenteEtat::initState() {
    if (db_ && session_) {
        _service = std::make_unique<VenteService>(*db_, *session_);
        _clientsService = std::make_unique<ClientsService>(*db_, *session_);
        _avoirsService = std::make_unique<AvoirsService>(*db_, *session_, horloge_);
    }
    _clientSelectionne.reset();
    tache::lancer(
        this, [] { return preferences::booleen(kCleModeGrille, true); },
        [this](tache::Issue<bool> r) {
            if (r.ok() && *r != _modeGrille) {
                _modeGrille = *r;
                Q_EMIT change();
            }
        });
    _charger();
}

void VenteEtat::_charger() {
    _chargement = true;
    Q_EMIT change();
    if (!db_ || !session_) return;
    DatabaseService* db = db_;
    tache::lancer(
        this, [db] { return ParametresLecture(*db).getConfig(); },
        [this](tache::Issue<ConfigCave> r) {
            const ConfigCave config = r.ok() ? *r : ConfigCave::_configVide();
            // The six reads go together; the state takes them in one update once all are back.
            struct Lectures {
                QList<StockProduit> produits;
                QList<Client> clients;
                ReglagesVentePoste reglages;
                QList<Caisse> caisses;
                QList<Utilisateur> serveurs;
                QSet<qint64> presents;
                int restantes = 6;
            };
            auto l = std::make_shared<Lectures>();
            auto fini = [this, l, config] {
                if (--l->restantes > 0) return;
                _nomBoutique = config.nom;
                _pays = trouverPays(config.pays);
                _routageCaisse = config.routageCaisse;
                _remiseActivee = config.remiseActivee;
                _remiseDefautPct = config.remiseDefautPct;
                _venteLotActivee = config.venteEnLotActivee;
                _venteLotVisiblePour = config.venteEnLotVisiblePour;
                _venteLotCocheDefaut = config.venteEnLotCocheParDefaut;
                _venteLotSansCasier = config.venteEnLotProduitsSansCasier;
                _affichageStockReserve = config.affichageStockReserve;
                _affichageStockType = config.affichageStockType;
                _mobileMoneyActif = config.mobileMoneyActif;
                _carteActif = config.carteActif;
                _imagesProduitsActives = config.imagesProduitsActives;
                _configImprimante = l->reglages;
                _codeBarreActif = l->reglages.codebarreActif;
                _codeBarreDirect = l->reglages.codebarreMode == u"direct";
                _balanceActive = l->reglages.balanceActive;
                _clients = std::move(l->clients);
                _caisses = std::move(l->caisses);
                _serveurs = std::move(l->serveurs);
                _serveursPresents = std::move(l->presents);
                produitsModel_->definirAffichage(_affichageStockType, _affichageStockReserve, _venteLotSansCasier);
                _definirProduits(std::move(l->produits));
                _chargement = false;
                _initRemise();
                ++chargementsTermines_;
                Q_EMIT change();
                Q_EMIT charge();
                _afficheur(_nomBoutique, QStringLiteral("BIENVENUE"), true, Montant());
                _focusPremierChamp();
            };
            DatabaseService* db = db_;
            const SessionUtilisateur* session = session_;
            const bool images = config.imagesProduitsActives;
            auto periph = peripheriques_;
            tache::lancer(
                this, [db, session, images] { return VenteService(*db, *session).getProduits(images); },
                [l, fini](tache::Issue<QList<StockProduit>> r) {
                    if (r.ok()) l->produits = std::move(*r);
                    fini();
                });
            tache::lancer(
                this, [db, session] { return ClientsService(*db, *session).getClients(); },
                [l, fini](tache::Issue<QList<Client>> r) {
                    if (r.ok()) l->clients = std::move(*r);
                    fini();
                });
            tache::lancer(
                this, [periph] { return periph ? periph->charger() : ReglagesVentePoste{}; },
                [l, fini](tache::Issue<ReglagesVentePoste> r) {
                    if (r.ok()) l->reglages = *r;
                    fini();
                });
            tache::lancer(
                this, [db] { return ParametresLecture(*db).getCaisses(true); },
                [l, fini](tache::Issue<QList<Caisse>> r) {
                    if (r.ok()) l->caisses = std::move(*r);
                    fini();
                });
            tache::lancer(
                this, [db] { return ParametresLecture(*db).getServeursActifs(); },
                [l, fini](tache::Issue<QList<Utilisateur>> r) {
                    if (r.ok()) l->serveurs = std::move(*r);
                    fini();
                });
            tache::lancer(
                this, [db, jour = horloge_.aujourdhui()] { return ParametresLecture(*db).getPresenceDuJour(jour); },
                [l, fini](tache::Issue<QSet<qint64>> r) {
                    if (r.ok()) l->presents = std::move(*r);
                    fini();
                });
        });
}

void VenteEtat::_rafraichirStock() {
    if (!db_ || !session_) return;
    DatabaseService* db = db_;
    const SessionUtilisateur* session = session_;
    // The pictures come along when the shop shows them, so a refreshed grid keeps its tiles.
    const bool images = _imagesProduitsActives;
    tache::lancer(
        this, [db, session, images] { return VenteService(*db, *session).getProduits(images); },
        [this](tache::Issue<QList<StockProduit>> r) {
            if (!r.ok()) return;
            _definirProduits(std::move(*r));
            Q_EMIT change();
        });
}

void VenteEtat::_definirProduits(QList<StockProduit> produits) {
    _produits = std::move(produits);
    parCodeBarre_.clear();
    parCodeBarre_.reserve(_produits.size());
    for (int i = 0; i < _produits.size(); ++i)
        if (!_produits[i].codeBarre.isEmpty() && !parCodeBarre_.contains(_produits[i].codeBarre))
            parCodeBarre_.insert(_produits[i].codeBarre, i);
    produitsModel_->definirProduits(_produits);
    Q_EMIT produitsCharges();
}

void VenteEtat::_focusPremierChamp() { Q_EMIT focusDemande(_codeBarreActif ? Champ::codeBarre : Champ::recherche); }

void VenteEtat::_afficheur(const QString& ligne1, const QString& ligne2, bool centrer, std::optional<Montant> montant) {
    trameEnAttente_ = Trame{ligne1, ligne2, centrer, montant};
    if (!trameEnCours_) envoyerTrame();
}

void VenteEtat::envoyerTrame() {
    if (!trameEnAttente_ || !peripheriques_) return;
    const Trame t = *trameEnAttente_;
    trameEnAttente_.reset();
    trameEnCours_ = true;
    auto periph = peripheriques_;
    tache::lancer(
        this, [periph, t] { periph->afficheur(t.l1, t.l2, t.centrer, t.montant); },
        [this](tache::Issue<std::monostate>) {
            trameEnCours_ = false;
            envoyerTrame();
        });
}

void VenteEtat::_viderPanier() { panier_->vider(); }

void VenteEtat::_reset() {
    _viderPanier();
    _dateVente = QDateTime();
    _produitSelectionne.reset();
    produitsModel_->definirSelection(std::nullopt);
    _qteController = QStringLiteral("1");
    _prixController.clear();
    _montantPayeController.clear();
    _versCompteController = _especesController = _mobileController = _carteController = QStringLiteral("0");
    _remisePctController.clear();
    _remiseFcfaController.clear();
    _clientSelectionne.reset();
    if (_modeStandard) {
        _clientNomController = kOrdinaire;
        _clientTelController.clear();
    } else {
        _rechercheClientController.clear();
    }
    Q_EMIT change();
    _afficheur(_nomBoutique, QStringLiteral("BIENVENUE"), true, Montant());
}

void VenteEtat::_basculerModeGrille() {
    _modeGrille = !_modeGrille;
    Q_EMIT change();
    const bool v = _modeGrille;
    tache::lancer(
        this, [v] { preferences::ecrire(kCleModeGrille, v); }, [](tache::Issue<std::monostate>) {});
}

// ---- Totals, discount and modes ----

Montant VenteEtat::_totalBoisson() const { return panier_->total(); }

Montant VenteEtat::_remiseMontant() const {
    if (!_remiseActivee) return {};
    return std::clamp(Montant::lireSaisieCaisse(_remiseFcfaController), Montant(),
                      std::max(_totalBoisson(), Montant()));
}

Montant VenteEtat::_totalRegler() const { return vente::totalNet(_totalBoisson(), _remiseMontant()); }

Montant VenteEtat::_creditCompteDisponible() const { return _reglement().creditUtilise; }

Montant VenteEtat::_netARegler() const { return _reglement().du; }

Montant VenteEtat::_montantPaye() const { return Montant::lireSaisieCaisse(_montantPayeController); }

void VenteEtat::_initRemise() {
    if (_remiseDefautPct > 0) {
        _remisePctController = Pourcentage::depuisDouble(_remiseDefautPct).texte();
        _syncRemisePctToFcfa();
    } else {
        _remisePctController.clear();
        _remiseFcfaController.clear();
    }
}

void VenteEtat::_syncRemisePctToFcfa() {
    // An unreadable percentage counts as 0; the field stays empty for no discount at all.
    const Pourcentage p = Pourcentage::lire(_remisePctController).value_or(Pourcentage());
    const Montant total = _totalBoisson();
    const Montant a = reglement::remiseDepuisPourcentage(p, total);
    _remiseFcfaController = p.estPositif() && total > Montant() ? QString::number(a.arrondiUnites()) : QString();
}

void VenteEtat::_syncRemiseFcfaTooPct() {
    const Pourcentage p =
        reglement::pourcentageDeRemise(Montant::lireSaisieCaisse(_remiseFcfaController), _totalBoisson());
    _remisePctController = p.estPositif() ? p.texte() : QString();
}

void VenteEtat::saisirRemisePct(const QString& texte) {
    _remisePctController = texte;
    if (_syncRemiseEnCours) return;
    _syncRemiseEnCours = true;
    _syncRemisePctToFcfa();
    Q_EMIT change();
    _syncRemiseEnCours = false;
}

void VenteEtat::saisirRemiseFcfa(const QString& texte) {
    _remiseFcfaController = texte;
    if (_syncRemiseEnCours) return;
    _syncRemiseEnCours = true;
    _syncRemiseFcfaTooPct();
    Q_EMIT change();
    _syncRemiseEnCours = false;
}

void VenteEtat::saisirMontantPaye(const QString& texte) {
    _montantPayeController = texte;
    Q_EMIT change();
}

void VenteEtat::_evaluerModePaiement() {
    const Montant paye = _montantPaye();
    const Montant net = _netARegler();
    if (net <= Montant()) return;
    if (!_montantPayeController.trimmed().isEmpty() && paye < net && _modePaiement == kCash) {
        _modePaiement = kCredit;
        Q_EMIT change();
        Q_EMIT message(QStringLiteral("Montant insuffisant — mode Crédit activé automatiquement."), GenreMessage::info);
        return;
    }
    if (paye >= net && _modePaiement == kCredit) {
        _modePaiement = kCash;
        Q_EMIT change();
    }
}

bool VenteEtat::venteEnLotOffert() const {
    return _venteLotActivee && (_venteLotVisiblePour != u"compte" || !_modeStandard);
}

void VenteEtat::_switchMode(bool standard) {
    _modeStandard = standard;
    _clientSelectionne.reset();
    _venteEnLot = venteEnLotOffert() ? _venteLotCocheDefaut : false;
    produitsModel_->definirVenteEnLot(_venteEnLot);
    _clientNomController = kOrdinaire;
    _clientTelController.clear();
    _rechercheClientController.clear();
    panier_->remettrePrixStandard();
    Q_EMIT change();
}

void VenteEtat::definirModePaiement(const QString& mode) {
    _modePaiement = mode.isEmpty() ? kCash : mode;
    Q_EMIT change();
}

void VenteEtat::definirDateOperation(const QDateTime& date) {
    _dateOperation = date;
    _jourChoisi = date.date();
    Q_EMIT change();
}

void VenteEtat::definirVenteEnLot(bool oui) {
    _venteEnLot = oui;
    produitsModel_->definirVenteEnLot(oui);
    Q_EMIT change();
}

void VenteEtat::basculerPlusOptions() {
    _plusOptions = !_plusOptions;
    Q_EMIT change();
}

// ---- Product list ----

QList<StockProduit> VenteEtat::_produitsFiltres() const { return produitsModel_->produitsFiltres(); }

bool VenteEtat::_colonneReserveActive() const {
    return _affichageStockType == u"vendable" && _affichageStockReserve == u"colonne";
}

void VenteEtat::_selectionnerProduit(const StockProduit& p) {
    _produitSelectionne = p;
    produitsModel_->definirSelection(p.id);
    _prixController = QString::number(p.pvStandard.arrondiUnites());
    _qteController = QStringLiteral("1");
    Q_EMIT change();
    Q_EMIT focusDemande(Champ::quantite);
}

void VenteEtat::definirRecherche(const QString& texte) {
    _rechercheController = texte;
    _recherche = texte;
    produitsModel_->definirRecherche(texte);
}

// ---- Basket ----

void VenteEtat::_snackStockInsuffisant(const StockProduit& p, Quantite deja, Quantite demande) {
    erreur(QStringLiteral("Stock insuffisant : disponible ") + vente::nfQ(p.stockActuel - deja) +
           QStringLiteral(", demandé ") + vente::nfQ(demande));
}

void VenteEtat::apresAjout(int index) {
    const LigneVente& l = panier_->ligne(index);
    panier_->definirTexteQuantite(PanierModel::cle(l), vente::nfQ(PanierModel::qteAffichee(l)));
}

void VenteEtat::_ajouterLigne() {
    if (!_produitSelectionne) return;
    const StockProduit p = *_produitSelectionne;
    Quantite q = vente::lireQuantite(_qteController);
    const Montant prix = Montant::lireSaisieCaisse(_prixController);
    const bool lot = _venteEnLot && p.qteParCasier > Quantite();
    if (lot) q = q * p.qteParCasier;
    if (q <= Quantite()) return erreur(QStringLiteral("Quantité invalide"));
    if (!p.venteADecouvert) {
        const Quantite deja = panier_->quantiteProduit(p.id);
        if ((p.stockActuel - deja - q).estNegative()) return _snackStockInsuffisant(p, deja, q);
    }
    int i = panier_->trouver(p.id, lot);
    if (i < 0)
        i = panier_->ajouter({p, q, prix, lot});
    else
        panier_->augmenter(i, q, prix);
    apresAjout(i);
    _produitSelectionne.reset();
    produitsModel_->definirSelection(std::nullopt);
    _qteController = QStringLiteral("1");
    _prixController.clear();
    Q_EMIT change();
    _evaluerModePaiement();
    const LigneVente& l = panier_->ligne(i);
    _afficheur(vente::ligneAfficheurAjout(l.produit.nom, l.quantite, l.montant(), _configImprimante.afficheurLargeur),
               QStringLiteral("TOTAL  ") + texteMontant(_totalBoisson(), StyleMontant::document) + QStringLiteral(" F"),
               false, _totalBoisson());
    if (_codeBarreActif) Q_EMIT focusDemande(Champ::codeBarre);
}

void VenteEtat::_setPanierQte(int index, Quantite q) {
    if (index < 0 || index >= panier_->taille() || q <= Quantite()) return;
    panier_->definirQuantite(index, q);
    const LigneVente& l = panier_->ligne(index);
    panier_->definirTexteQuantite(PanierModel::cle(l), vente::nfQ(PanierModel::qteAffichee(l)));
    Q_EMIT change();
    _evaluerModePaiement();
    _afficheur(l.produit.nom.left(18),
               QStringLiteral("TOTAL  ") + texteMontant(_totalBoisson(), StyleMontant::document) + QStringLiteral(" F"),
               false, _totalBoisson());
}

void VenteEtat::_supprimerLigne(int index) {
    if (index < 0 || index >= panier_->taille()) return;
    panier_->retirer(index);
    Q_EMIT change();
    _evaluerModePaiement();
    if (panier_->estVide())
        _afficheur(_nomBoutique, QStringLiteral("BIENVENUE"), true, Montant());
    else
        afficherTotal();
}

void VenteEtat::afficherTotal() {
    _afficheur(QStringLiteral("TOTAL"), texteMontant(_totalBoisson(), StyleMontant::document) + QStringLiteral(" F"),
               false, _totalBoisson());
}

void VenteEtat::plusLigne(int index) {
    if (index < 0 || index >= panier_->taille()) return;
    const LigneVente& l = panier_->ligne(index);
    _setPanierQte(index, l.quantite + PanierModel::pas(l));
}

void VenteEtat::moinsLigne(int index, bool retirerAuDernierPas) {
    if (index < 0 || index >= panier_->taille()) return;
    const LigneVente& l = panier_->ligne(index);
    const Quantite pas = PanierModel::pas(l);
    if (l.quantite > pas)
        _setPanierQte(index, l.quantite - pas);
    else if (retirerAuDernierPas)
        _supprimerLigne(index);
}

void VenteEtat::saisirQuantiteLigne(int index, const QString& texte) {
    if (index < 0 || index >= panier_->taille()) return;
    const LigneVente& l = panier_->ligne(index);
    const QString cle = PanierModel::cle(l);
    const Quantite n = vente::lireQuantite(texte);
    panier_->definirTexteQuantite(cle, texte);
    if (n <= Quantite()) return;
    // Typed crates on a crate line; the totals follow at once, the display and the mode check wait.
    panier_->definirQuantite(index, n * PanierModel::pas(l));
    Q_EMIT change();
}

void VenteEtat::quitterQuantiteLigne(int index, const QString& texte) {
    if (index < 0 || index >= panier_->taille()) return;
    const LigneVente& l = panier_->ligne(index);
    const Quantite n = vente::lireQuantite(texte);
    if (n > Quantite()) return _setPanierQte(index, n * PanierModel::pas(l));
    panier_->definirTexteQuantite(PanierModel::cle(l), vente::nfQ(PanierModel::qteAffichee(l)));
    Q_EMIT change();
}

// ---- Quick entry, barcodes, weighed labels, scale ----

void VenteEtat::saisirQuantite(const QString& texte) {
    _qteController = texte;
    Q_EMIT change();
}

void VenteEtat::saisirPrix(const QString& texte) {
    _prixController = texte;
    Q_EMIT change();
}

QString VenteEtat::totalSaisie() const {
    if (!_produitSelectionne) return QStringLiteral("—");
    QString qt = _qteController;
    Quantite q = Quantite::lireOuZero(qt.replace(u',', u'.'));
    if (_venteEnLot && _produitSelectionne->qteParCasier > Quantite()) q = q * _produitSelectionne->qteParCasier;
    return texteMontant(Montant::lireSaisieCaisse(_prixController) * q, StyleMontant::ecran);
}

QString VenteEtat::libelleQuantite() const {
    return _venteEnLot && _produitSelectionne && _produitSelectionne->qteParCasier > Quantite()
               ? QStringLiteral("Qté (casier)")
               : QStringLiteral("Quantité");
}

bool VenteEtat::peserOffert() const {
    return _balanceActive && _produitSelectionne && _produitSelectionne->venduAuPoids;
}

const StockProduit* VenteEtat::produitParCodeBarre(const QString& code) const {
    const auto it = parCodeBarre_.constFind(code);
    return it == parCodeBarre_.cend() ? nullptr : &_produits[*it];
}

bool VenteEtat::codeScanConnu(const QString& brut) const {
    const QString code = brut.trimmed();
    if (!_codeBarreActif || code.isEmpty()) return false;
    if (produitParCodeBarre(code)) return true;
    const std::optional<EtiquettePesee> etiquette =
        peripheriques_ ? peripheriques_->decoderEtiquette(code) : std::nullopt;
    return etiquette && produitParCodeBalance(etiquette->code);
}

const StockProduit* VenteEtat::produitParCodeBalance(const QString& code) const {
    for (const StockProduit& p : _produits)
        if (p.venduAuPoids && p.codeBalance == code) return &p;
    return nullptr;
}

void VenteEtat::_rechercherParCodeBarre(const QString& brut) {
    const QString code = brut.trimmed();
    _codeBarreController.clear();
    Q_EMIT change();
    if (code.isEmpty()) return;
    const std::optional<EtiquettePesee> etiquette =
        peripheriques_ ? peripheriques_->decoderEtiquette(code) : std::nullopt;
    if (!etiquette) {
        const StockProduit* p = produitParCodeBarre(code);
        if (!p) {
            erreur(QStringLiteral("Code barre \"") + code + QStringLiteral("\" non reconnu"));
            return _focusPremierChamp();
        }
        if (_codeBarreDirect) {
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

bool VenteEtat::_ajouterProduitDirect(const StockProduit& p) {
    const Quantite un = Quantite::entiere(1);
    if (!p.venteADecouvert) {
        const Quantite deja = panier_->quantiteProduit(p.id);
        if ((p.stockActuel - deja - un).estNegative()) {
            _snackStockInsuffisant(p, deja, un);
            _focusPremierChamp();
            return false;
        }
    }
    int i = panier_->trouver(p.id, false);
    if (i < 0)
        i = panier_->ajouter({p, un, p.pvStandard, false});
    else
        panier_->augmenter(i, un);
    apresAjout(i);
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
    if (_configImprimante.etiquettePeseeType == u"montant") {
        // The amount printed is sold as that many francs' worth of the product at its own price, so
        // the stock loses what was weighed, not one unit per franc.
        if (p.pvStandard <= Montant()) {
            erreur(QStringLiteral("Étiquette à montant : \"") + p.nom + QStringLiteral("\" n'a pas de prix de vente"));
            _focusPremierChamp();
            return false;
        }
        const __int128 n = __int128(valeur) * 100 * 1000;
        const int64_t d = p.pvStandard.enCentimes();
        q = Quantite::milliemes(int64_t((n + d / 2) / d));
        u = p.pvStandard;
        if (q <= Quantite()) {
            erreur(QStringLiteral("Quantité invalide"));
            _focusPremierChamp();
            return false;
        }
    } else {
        q = Quantite::milliemes(valeur);
        u = p.pvStandard;
    }
    if (!p.venteADecouvert) {
        const Quantite deja = panier_->quantiteProduit(p.id);
        if ((p.stockActuel - deja - q).estNegative()) {
            _snackStockInsuffisant(p, deja, q);
            _focusPremierChamp();
            return false;
        }
    }
    int i = panier_->trouver(p.id, false);
    if (i < 0)
        i = panier_->ajouter({p, q, u, false});
    else
        panier_->augmenter(i, q);
    apresAjout(i);
    Q_EMIT change();
    _evaluerModePaiement();
    afficherTotal();
    _focusPremierChamp();
    return true;
}

QString VenteEtat::_qteAuPanierFmt(qint64 produitId) const { return vente::nfQ(panier_->quantiteProduit(produitId)); }

void VenteEtat::_peserProduit() {
    if (_peseeEnCours || !peripheriques_) return;
    _peseeEnCours = true;
    Q_EMIT change();
    auto periph = peripheriques_;
    tache::lancer(
        this, [periph] { return periph->lireBalance(); },
        [this](tache::Issue<LectureBalance> r) {
            _peseeEnCours = false;
            if (!r.ok() || !r->ok || !r->poids) {
                Q_EMIT change();
                return erreur(r.ok() ? r->message : r.erreur);
            }
            _qteController = vente::nfQ(Quantite::depuisDouble(*r->poids));
            Q_EMIT change();
        });
}
