// The till's payment fields, the cashing of a direct sale, the pending sale, the waiters and the
// client choice: the parts of VenteEtat that finish a basket.
#include "core/utils/formatters.h"
#include "core/widgets/tache.h"
#include "screens/shared/widgets/clavier_billets.h"
#include "screens/shared/formats_vente.h"
#include "screens/shared/panier/panier_model.h"
#include "screens/shared/panier/produits_caisse_model.h"
#include "services/commun/session_utilisateur.h"
#include "screens/vente/vente_etat.h"
#include "services/retours/avoirs_service.h"
#include "services/caisse/caisse_service.h"
#include "services/clients/clients_service.h"
#include "services/commun/database_service.h"
#include "services/commun/echec_enregistrement.h"
#include "services/parametres/parametres_service.h"
#include "services/commun/session_absente.h"
#include "services/commandes/vente_en_attente_service.h"
#include "services/vente/vente_service.h"

#include <QDate>
#include <QPointer>

#include <algorithm>
#include <limits>

namespace paiement {

namespace {

std::optional<qint64> entier(const QString& chiffres) {
    bool ok = false;
    const qint64 v = chiffres.toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

}  // namespace

// The keypad's own rules, with the till's grouping (U+202F) so that every payment text reads alike.
namespace {
QString groupeEtroit(QString t) { return t.replace(u' ', QChar(0x202F)).replace(QChar(0x00A0), QChar(0x202F)); }
}  // namespace

QString taperChiffre(const QString& texte, const QString& touche) {
    return groupeEtroit(ClavierBillets::apresChiffre(texte, touche));
}
QString effacerDernierChiffre(const QString& texte) { return groupeEtroit(ClavierBillets::apresEffacement(texte)); }
QString ajouterBillet(const QString& texte, qint64 valeur) {
    return groupeEtroit(ClavierBillets::apresBillet(texte, valeur));
}

std::optional<QString> filtrerSaisie(const QString& texte) {
    QString d;
    for (QChar c : texte)
        if (!c.isSpace() && c >= u'0' && c <= u'9') d.append(c);
    if (d.isEmpty()) return QString();
    const auto v = entier(d);
    if (!v) return std::nullopt;
    return grouperMilliers(*v, QChar(0x202F));
}

}  // namespace paiement

namespace {

const QString kCashE = QStringLiteral("cash");
const QString kCreditE = QStringLiteral("credit");

Montant auMoinsZero(Montant m) { return std::max(m, Montant()); }

// What the recording of a sale gave, read on the worker.
struct IssueVente {
    enum class Genre { enregistree, verrou, stock, echec } genre = Genre::echec;
    QString texte;
    std::optional<VenteEnregistree> vente;
    std::optional<Avoir> avoir;
    QString erreurAvoir;  // the lock text when the credit note was refused
};

}  // namespace

// ---- Payment fields ----

Montant VenteEtat::_especesVal() const { return Montant::lireChiffresDecimaux(_especesController); }
Montant VenteEtat::_mobileVal() const { return Montant::lireChiffresDecimaux(_mobileController); }
Montant VenteEtat::_carteVal() const { return Montant::lireChiffresDecimaux(_carteController); }
Montant VenteEtat::_versCompteVal() const { return Montant::lireSaisieCaisse(_versCompteController); }

reglement::Reglement VenteEtat::_reglement() const {
    reglement::Entree e;
    e.total = _totalRegler();
    // A negative balance is credit the client holds; the sale applies it up to its total.
    if (_clientSelectionne && _clientSelectionne->solde < Montant()) e.creditDisponible = -_clientSelectionne->solde;
    e.recu = _montantPaye();
    e.especes = _especesVal();
    e.mobile = _mobileVal();
    e.carte = _carteVal();
    e.garde = _versCompteVal();
    e.credit = _modePaiement == kCreditE;
    e.guichet = reglement::Guichet::vente;
    return reglement::regler(e);
}

Montant VenteEtat::_resteAPayer() const { return _reglement().reste; }
Montant VenteEtat::_vousLuiDevez() const { return _reglement().tropPercu; }
Montant VenteEtat::_montantRendu() const { return _reglement().rendu; }

void VenteEtat::_recalculerEspeces() {
    if (_recalculEnCours) return;
    _recalculEnCours = true;
    _especesController = texteMontant(auMoinsZero(_montantPaye() - _mobileVal() - _carteVal()), StyleMontant::document);
    _recalculEnCours = false;
    Q_EMIT change();
}

void VenteEtat::_recalculerMobileDepuisEspeces() {
    if (_recalculEnCours) return;
    _recalculEnCours = true;
    _mobileController = texteMontant(auMoinsZero(_montantPaye() - _especesVal() - _carteVal()), StyleMontant::document);
    _recalculEnCours = false;
    Q_EMIT change();
}

void VenteEtat::_reinitialiserPaiement() {
    _montantPayeController.clear();
    _especesController = _mobileController = _carteController = _versCompteController = QStringLiteral("0");
    _modePaiement = kCashE;
    _clientSelectionne.reset();
    if (_modeStandard) {
        _clientNomController = QStringLiteral("Ordinaire");
        _clientTelController.clear();
    } else {
        _rechercheClientController.clear();
    }
    Q_EMIT change();
}

// ---- Cashing ----

void VenteEtat::_encaisser(std::function<void()> fermer, std::function<void()> fini) {
    auto finir = [fini] {
        if (fini) fini();
    };
    auto refuser = [this, finir](const QString& texte, const QString& titre) {
        Q_EMIT avertissement(texte, titre);
        finir();
    };
    if (!_modeStandard && !_clientSelectionne)
        return refuser(QStringLiteral("Veuillez sélectionner un client"), QStringLiteral("Client requis"));
    if (panier_->estVide())
        return refuser(QStringLiteral("Aucun produit dans le panier"), QStringLiteral("Panier vide"));
    if (const reglement::Reglement r = _reglement(); !r.accepte()) return refuser(r.texte, r.titre);

    auto suite = [this, fermer, finir] { encaisserApresClient(fermer, finir); };
    if (_modeStandard && _modePaiement == kCreditE) {
        const QString nom = _clientNomController.trimmed();
        if (nom.isEmpty() || nom.compare(QStringLiteral("ordinaire"), Qt::CaseInsensitive) == 0)
            return refuser(QStringLiteral("Saisir un nom de client pour une vente à crédit"),
                           QStringLiteral("Nom de client requis"));
        QString tel = _clientTelController;
        tel.remove(QChar(0x202F)).remove(QChar(0x00A0)).remove(u' ');
        tel = tel.trimmed();
        if (!db_ || !session_)
            return refuser(QStringLiteral("Erreur lors de l'enregistrement"), QStringLiteral("Erreur"));
        DatabaseService* db = db_;
        const SessionUtilisateur* session = session_;
        struct Compte {
            Client client;
            bool joignable = true;
        };
        tache::lancer(
            this,
            [db, session, nom, tel] {
                Compte c{ClientsService(*db, *session).trouverOuCreerClient(nom, tel)};
                // The lookup keeps its failure to itself: the link tells whether the server was reached.
                c.joignable = c.client.id > 0 || db->estConnecte();
                return c;
            },
            [this, suite, refuser](tache::Issue<Compte> r) {
                // An unstored client (id 0) would leave the unpaid rest on no account.
                if (!r.ok() || r->client.id <= 0) {
                    const QString texte = r.ok() && !r->joignable
                                              ? QStringLiteral("Serveur injoignable : ") +
                                                    enregistrement::kVenteNonEnregistree + QStringLiteral(".")
                                              : tache::texteEchec(r, QStringLiteral("Erreur lors de l'enregistrement"));
                    return refuser(texte, QStringLiteral("Erreur"));
                }
                _clientSelectionne = r->client;
                Q_EMIT change();
                suite();
            });
        return;
    }
    suite();
}

void VenteEtat::encaisserApresClient(std::function<void()> fermer, std::function<void()> finir) {
    const bool avoirDu = _modeStandard && _versCompteVal() > Montant() && !_clientSelectionne;
    VenteDirecte v;
    if (_clientSelectionne) v.clientId = _clientSelectionne->id;
    v.lignes = panier_->lignes();
    v.modePaiement = _modePaiement;
    v.montantCarte = _carteVal();
    v.montantEspeces = _especesVal();
    v.montantMobile = _mobileVal();
    v.montantPaye = _montantPaye();
    v.montantRemise = _remiseMontant();
    v.soldeUtilise = _creditCompteDisponible();
    v.serveurId = _serveurIdSelectionne;
    v.serveurNom = _serveurNomPour(_serveurIdSelectionne);
    v.versCompte = _versCompteVal();
    const QString nomPassage = _clientNomController.trimmed();

    auto enregistrer = [this, v, avoirDu, nomPassage, fermer, finir] {
        enregistrerVente(v, avoirDu, nomPassage, fermer, finir);
    };
    if (v.montantCarte > Montant() && _configImprimante.tpePiloteActif) {
        if (!db_) return finir();
        DatabaseService* db = db_;
        // The register the sale will be stored on: the signed-in user's.
        const std::optional<qint64> caisse = session_ ? session_->caisseId() : std::nullopt;
        auto periph = peripheriques_;
        const Montant carte = v.montantCarte;
        // The lock first: a card must never be charged for a sale that the lock then refuses.
        tache::lancer(
            this, [db, caisse] { return CaisseLecture(*db).caisseVerrouilleeMessage(caisse); },
            [this, periph, carte, enregistrer, finir](tache::Issue<std::optional<QString>> r) {
                if (r.ok() && r->has_value()) {
                    Q_EMIT avertissement(**r, QStringLiteral("Caisse verrouillée"));
                    return finir();
                }
                Q_EMIT tpeEnvoi(QStringLiteral("Envoi de ") + texteMontant(carte, StyleMontant::ecran) +
                                QStringLiteral(" au TPE…"));
                tache::lancer(
                    this, [periph, carte] { return periph ? periph->envoyerMontantTpe(carte) : ResultatTpe{}; },
                    [this, enregistrer, finir](tache::Issue<ResultatTpe> t) {
                        Q_EMIT tpeFini();
                        const ResultatTpe rep = t.ok() ? *t : ResultatTpe{false, t.erreur, false};
                        if (rep.approuve && rep.ok) {
                            Q_EMIT message(rep.message, GenreMessage::info);
                            return enregistrer();
                        }
                        erreur(rep.message.isEmpty() ? QStringLiteral("Paiement refusé par le TPE") : rep.message);
                        finir();
                    });
            });
        return;
    }
    enregistrer();
}

void VenteEtat::enregistrerVente(const VenteDirecte& v, bool avoirDu, const QString& nomPassage,
                                 std::function<void()> fermer, std::function<void()> finir) {
    if (!db_ || !session_) {
        Q_EMIT avertissement(QStringLiteral("Erreur lors de l'enregistrement"), QStringLiteral("Erreur"));
        return finir();
    }
    _encaissementEnCours = true;
    DatabaseService* db = db_;
    const SessionUtilisateur* session = session_;
    // The change credit note goes with the sale on the worker: it is made even when the screen is
    // closed while the sale is recorded.
    auto travail = [db, session, v, avoirDu, nomPassage] {
        IssueVente r;
        try {
            r.vente = VenteService(*db, *session).saveVente(v);
            r.genre = r.vente ? IssueVente::Genre::enregistree : IssueVente::Genre::echec;
        } catch (const CaisseVerrouilleeException& e) {
            r.genre = IssueVente::Genre::verrou;
            r.texte = e.message();
        } catch (const StockInsuffisantException& e) {
            r.genre = IssueVente::Genre::stock;
            r.texte = e.message();
        } catch (const std::exception& e) {
            // A refused or failed sale says why (a debt without an account, the server gone…); nothing
            // was stored.
            r.genre = IssueVente::Genre::echec;
            r.texte = enregistrement::texteEchec(e, QStringLiteral("Erreur lors de l'enregistrement"));
        }
        if (r.vente && avoirDu) {
            try {
                r.avoir =
                    AvoirsService(*db, *session)
                        .creerAvoir(nomPassage, v.versCompte,
                                    QStringLiteral("Trop perçu — vente N°") + QString::number(r.vente->encaissementId),
                                    QString(), r.vente->encaissementId);
            } catch (const std::exception& e) {
                if (estRefus(e)) r.erreurAvoir = texteErreur(e);
            }
        }
        return r;
    };
    const Montant paye = v.montantPaye;
    tache::lancer(this, travail, [this, fermer, finir, avoirDu, paye](tache::Issue<IssueVente> r) {
        _encaissementEnCours = false;
        const IssueVente issue = r.ok() ? *r : IssueVente{};
        if (!issue.vente) Q_EMIT change();
        if (issue.genre == IssueVente::Genre::verrou) {
            Q_EMIT avertissement(issue.texte, QStringLiteral("Caisse verrouillée"));
            return finir();
        }
        if (issue.genre == IssueVente::Genre::stock) {
            Q_EMIT avertissement(issue.texte, QStringLiteral("Stock insuffisant"));
            return finir();
        }
        if (!issue.vente) {
            Q_EMIT avertissement(
                issue.texte.isEmpty() ? QStringLiteral("Erreur lors de l'enregistrement") : issue.texte,
                QStringLiteral("Erreur"));
            // A credit used meanwhile by another sale: the till shows what is left of it.
            if (_clientSelectionne) _relireClient(_clientSelectionne->id);
            return finir();
        }
        _dateVente = issue.vente->createdAt;
        if (fermer) fermer();
        std::optional<Avoir> avoir;
        if (avoirDu) {
            if (!issue.erreurAvoir.isEmpty()) erreur(issue.erreurAvoir);
            if (!issue.avoir) {
                erreur(QStringLiteral("Erreur lors de l'enregistrement de l'avoir"));
            } else {
                Q_EMIT message(QStringLiteral("Avoir de ") + texteMontant(issue.avoir->montant, StyleMontant::ecran) +
                                   QStringLiteral(" enregistré"),
                               GenreMessage::info);
                avoir = *issue.avoir;
            }
        }
        _afficheur(QStringLiteral("** MERCI **"), QStringLiteral("Bonne journee !"), true);
        apresPaiement({.origine = ApresPaiementService::Origine::vente, .paye = paye, .avoir = avoir});
        Q_EMIT venteEnregistree(issue.vente->encaissementId, issue.vente->commandeId);
        // The till follows once the print question is up.
        Q_EMIT change();
        finir();
    });
    // The screen shows the cashing once the sale is on its way.
    Q_EMIT change();
}

void VenteEtat::apresPaiement(const ApresPaiementService::Paiement& paiement) {
    if (!paiement.avoir && !ApresPaiementService::ouvreTiroir(paiement)) return;
    DatabaseService* db = db_;
    const SessionUtilisateur* session = session_;
    auto periph = peripheriques_;
    if (!db || !session || !periph) return;
    // The bar already told the note; a ticket that did not print or reach the queue says why.
    tache::lancer(
        this,
        [db, session, periph, paiement] {
            return ApresPaiementService(*db, *session, periph->imprimante()).apresPaiement(paiement);
        },
        [this](tache::Issue<ResultatImpression> r) {
            const QString texte =
                r.ok() ? r->value_or(QString()) : tache::texteEchec(r, QStringLiteral("l'impression a échoué."));
            if (!texte.isEmpty()) erreur(QStringLiteral("Ticket d'avoir non imprimé : ") + texte);
        });
}

void VenteEtat::terminerVente() {
    _reset();
    _rafraichirStock();
    // The next customer's first scan goes straight to the basket.
    _focusPremierChamp();
}

RecuVenteData VenteEtat::recuVente(qint64 encaissementId, qint64 commandeId, const ConfigCave& config) const {
    RecuVenteData r;
    r.id = encaissementId;
    if (_modeStandard) {
        const QString nom = _clientNomController.trimmed();
        r.clientNom = nom.isEmpty() ? QStringLiteral("Standard") : nom;
        r.clientTel = _clientTelController.trimmed();
    } else {
        r.clientNom = _clientSelectionne ? _clientSelectionne->nomComplet() : QStringLiteral("Anonyme");
        r.clientTel = _clientSelectionne ? _clientSelectionne->telephone : QString();
    }
    // The day is the one the cashier picked; the time of day stays the recorded one.
    r.createdAt = _dateVente.isValid() ? _dateVente : _dateOperation;
    if (_jourChoisi) r.createdAt = QDateTime(*_jourChoisi, _dateVente.isValid() ? _dateVente.time() : QTime(0, 0));
    r.lignes = panier_->lignes();
    r.modePaiement = _modePaiement;
    r.totalRegler = _totalRegler();
    r.remise = _remiseMontant();
    r.montantPaye = _montantPaye();
    r.montantRendu = _montantRendu();
    r.versCompte = _versCompteVal();
    r.soldeUtilise = _creditCompteDisponible();
    r.clientStandard = _modeStandard;
    r.especes = _especesVal();
    r.mobile = _mobileVal();
    r.carte = _carteVal();
    r.config = config;
    r.caissier = session_ ? session_->userNomComplet() : QString();
    r.caissierLogin = session_ ? session_->login() : QString();
    r.commandes = {commandeId};
    return r;
}

// ---- Pending sale ----

void VenteEtat::_vendreSansEncaisser() {
    if (!_modeStandard && !_clientSelectionne) return erreur(QStringLiteral("Veuillez sélectionner un client"));
    if (panier_->estVide()) return erreur(QStringLiteral("Aucun produit dans le panier"));
    auto suite = [this](std::optional<qint64> cible) { vendreVersCaisse(cible); };
    if (_routageCaisse == u"choisie" && !_caisses.isEmpty()) {
        if (!choisirCaisseCible) return;
        QPointer<VenteEtat> garde(this);
        choisirCaisseCible([garde, suite](std::optional<qint64> id) {
            if (garde && id) suite(id);
        });
        return;
    }
    suite(std::nullopt);
}

void VenteEtat::vendreVersCaisse(std::optional<qint64> cible) {
    if (!db_ || !session_) return erreur(QStringLiteral("Erreur lors de l'enregistrement"));
    NouvelleVenteEnAttente n;
    if (_modeStandard) {
        const QString nom = _clientNomController.trimmed();
        n.clientNom = nom.isEmpty() ? QStringLiteral("Client de passage") : nom;
        n.clientTelCache = _clientTelController.trimmed();
    }
    n.lignes = panier_->lignes();
    n.serveurId = _serveurIdSelectionne;
    n.serveurNom = _serveurNomPour(_serveurIdSelectionne);
    if (_clientSelectionne) n.clientId = _clientSelectionne->id;
    n.caisseCibleId = cible;
    BonCommandeVenteData bon;
    bon.clientNom = _modeStandard ? n.clientNom
                                  : (_clientSelectionne ? _clientSelectionne->nomComplet() : QStringLiteral("Anonyme"));
    bon.lignes = n.lignes;
    bon.caissier = session_->login();
    const QString login = _serveurLoginPour(_serveurIdSelectionne);
    if (!login.isEmpty()) bon.serveurNom = login;

    _vendreEnCours = true;
    Q_EMIT change();
    DatabaseService* db = db_;
    const SessionUtilisateur* session = session_;
    struct IssueAttente {
        std::optional<qint64> id;
        QString stock;
        QString erreur;  // the service's own sentence when it refused
    };
    tache::lancer(
        this,
        [db, session, n] {
            IssueAttente r;
            try {
                r.id = VenteEnAttenteService(*db, *session).creerVenteEnAttente(n);
            } catch (const StockInsuffisantException& e) {
                r.stock = e.message();
            } catch (const std::exception& e) {
                r.erreur = enregistrement::texteEchec(e, QStringLiteral("Erreur lors de l'enregistrement"));
            }
            return r;
        },
        [this, bon](tache::Issue<IssueAttente> r) mutable {
            _vendreEnCours = false;
            Q_EMIT change();
            if (r.ok() && !r->stock.isEmpty()) return erreur(r->stock);
            if (r.ok() && !r->erreur.isEmpty()) return erreur(r->erreur);
            if (!r.ok() || !r->id)
                return erreur(tache::texteEchec(r, QStringLiteral("Erreur lors de l'enregistrement")));
            Q_EMIT message(QStringLiteral("Bon de commande F") + QString::number(*r->id) +
                               QStringLiteral(" enregistré — en attente d'encaissement"),
                           GenreMessage::info);
            bon.id = *r->id;
            bon.createdAt = horloge_.maintenant();
            Q_EMIT bonCommandeEnregistre(bon);
        });
}

QString VenteEtat::_serveurNomPour(std::optional<qint64> id) const {
    if (!id) return {};
    for (const Utilisateur& u : _serveurs)
        if (u.id == *id) return u.nomComplet().trimmed();
    return {};
}

QString VenteEtat::_serveurLoginPour(std::optional<qint64> id) const {
    if (!id) return {};
    for (const Utilisateur& u : _serveurs)
        if (u.id == *id) return u.login;
    return {};
}

// ---- Waiters ----

QList<Utilisateur> VenteEtat::serveursOfferts() const {
    QList<Utilisateur> r;
    for (const Utilisateur& u : _serveurs)
        if (_serveursPresents.contains(u.id)) r.append(u);
    return r;
}

void VenteEtat::definirServeur(std::optional<qint64> id) {
    _serveurIdSelectionne = id;
    Q_EMIT change();
}

void VenteEtat::enregistrerPresences(const QSet<qint64>& presents) {
    if (!db_ || !session_) return;
    struct Ecriture {
        qint64 id;
        bool present;
        QString nom;
    };
    QList<Ecriture> ecritures;
    for (const Utilisateur& u : _serveurs)
        if (presents.contains(u.id) != _serveursPresents.contains(u.id))
            ecritures.append({u.id, presents.contains(u.id), u.nomComplet()});
    if (ecritures.isEmpty()) return;
    DatabaseService* db = db_;
    const SessionUtilisateur* session = session_;
    tache::lancer(
        this,
        [db, session, ecritures, jour = horloge_.aujourdhui()] {
            QList<std::pair<qint64, bool>> reussies;
            // The service checks the signed-in user's right and name itself.
            ParametresService p(*db, sessionOuAbsente(session));
            for (const Ecriture& e : ecritures) {
                try {
                    p.marquerPresence(e.id, jour, e.present, e.nom);
                    reussies.append({e.id, e.present});
                } catch (const std::exception& ex) {
                    // The others are still marked; this waiter stays as before.
                    journal::erreur("VenteEtat.marquerPresence", ex);
                }
            }
            return reussies;
        },
        [this, n = ecritures.size()](tache::Issue<QList<std::pair<qint64, bool>>> r) {
            // Only what was stored changes on screen: a failed write keeps the waiter as before.
            const auto reussies = r.ok() ? *r : QList<std::pair<qint64, bool>>{};
            for (const auto& [id, present] : reussies) {
                if (present)
                    _serveursPresents.insert(id);
                else
                    _serveursPresents.remove(id);
            }
            if (_serveurIdSelectionne && !_serveursPresents.contains(*_serveurIdSelectionne))
                _serveurIdSelectionne.reset();
            if (reussies.size() < n) erreur(QStringLiteral("Erreur lors de l'enregistrement de la présence"));
            Q_EMIT change();
        });
}

// ---- Client choice ----

QList<Client> VenteEtat::_clientsFiltres() const {
    const QString q = _rechercheClientController.toLower().trimmed();
    QList<Client> r;
    for (const Client& c : _clients) {
        if (r.size() >= 8) break;
        if (q.isEmpty() || c.nomComplet().toLower().contains(q) || c.telephone.contains(q)) r.append(c);
    }
    return r;
}

void VenteEtat::_selectionnerClient(const Client& c) {
    _clientSelectionne = c;
    _venteEnLot = venteEnLotOffert() ? _venteLotCocheDefaut : false;
    produitsModel_->definirVenteEnLot(_venteEnLot);
    _rechercheClientController = c.nomComplet();
    panier_->remettrePrixStandard();
    _evaluerModePaiement();
    Q_EMIT change();
    _relireClient(c.id);
}

void VenteEtat::_relireClient(qint64 id) {
    // The list was read when the till opened: the balance (the credit the sale applies) is read again.
    if (!db_ || !session_ || id <= 0) return;
    DatabaseService* db = db_;
    const SessionUtilisateur* session = session_;
    tache::lancer(
        this, [db, session, id] { return ClientsService(*db, *session).getClient(id); },
        [this, id](tache::Issue<std::optional<Client>> r) {
            if (!r.ok() || !r->has_value()) return;
            const Client& lu = **r;
            for (Client& c : _clients)
                if (c.id == id) c = lu;
            if (!_clientSelectionne || _clientSelectionne->id != id) return;
            _clientSelectionne = lu;
            _evaluerModePaiement();
            ++clientsRelus_;
            Q_EMIT change();
        });
}

void VenteEtat::saisirRechercheClient(const QString& texte) {
    _rechercheClientController = texte;
    if (texte.isEmpty() && _clientSelectionne) {
        _clientSelectionne.reset();
        panier_->remettrePrixStandard();
        _evaluerModePaiement();
    }
    Q_EMIT change();
}

void VenteEtat::effacerRechercheClient() {
    _rechercheClientController.clear();
    _clientSelectionne.reset();
    panier_->remettrePrixStandard();
    _evaluerModePaiement();
    Q_EMIT change();
}

void VenteEtat::saisirNomClient(const QString& texte) {
    _clientNomController = texte;
    Q_EMIT change();
}

void VenteEtat::saisirTelClient(const QString& texte) {
    _clientTelController = texte;
    Q_EMIT change();
}

void VenteEtat::validerNomClient() {
    if (_clientNomController.trimmed().isEmpty()) _clientNomController = QStringLiteral("Ordinaire");
    Q_EMIT change();
}
