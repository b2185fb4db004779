// The cashing of a direct sale, the pending sale, the waiters and the client choice: the parts of
// VenteEtat that finish a basket.
#include "core/utils/formatters.h"
#include "core/widgets/tache.h"
#include "platform/executeur.h"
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
#include "services/journaux/historique_vente_service.h"
#include "services/vente/vente_service.h"

#include <QDate>
#include <QPointer>

#include <algorithm>
#include <future>
#include <limits>
#include <utility>

namespace paiement {

namespace {

// Empty text and a number too large for 64 bits both give nullopt, which callers must tell apart
// themselves.
std::optional<qint64> entier(const QString& chiffres) {
    bool ok = false;
    const qint64 v = chiffres.toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

}  // namespace

// The keypad's own rules, with the till's grouping (U+202F) so that every payment text reads alike.
namespace {
// Ordinary spaces and no-break spaces (U+00A0) both become U+202F, so the result is the same
// whichever one the text was grouped with.
QString groupeEtroit(QString t) { return t.replace(u' ', QChar(0x202F)).replace(QChar(0x00A0), QChar(0x202F)); }
}  // namespace

// The text is regrouped after every key, so what is handed back can be passed in again for the
// next one.
QString taperChiffre(const QString& texte, const QString& touche) {
    return groupeEtroit(ClavierBillets::apresChiffre(texte, touche));
}
QString effacerDernierChiffre(const QString& texte) { return groupeEtroit(ClavierBillets::apresEffacement(texte)); }
QString ajouterBillet(const QString& texte, qint64 valeur) {
    return groupeEtroit(ClavierBillets::apresBillet(texte, valeur));
}

// Three results are possible: an empty string when no digit is left, nullopt when the number is
// too large, and otherwise the regrouped digits. For example "12a500" keeps 12500 and comes back
// as "12 500" with a narrow space.
std::optional<QString> filtrerSaisie(const QString& texte) {
    QString d;
    // Only 0 to 9 are kept, so signs and separators vanish: "-30" reads as 30 and "1,5" as 15.
    // Amounts typed here are therefore whole and never negative.
    for (QChar c : texte)
        if (!c.isSpace() && c >= u'0' && c <= u'9') d.append(c);
    // This must come before the conversion, which fails on empty text and would turn a cleared
    // field into a refused entry.
    if (d.isEmpty()) return QString();
    const auto v = entier(d);
    if (!v) return std::nullopt;
    return grouperMilliers(*v, QChar(0x202F));
}

}  // namespace paiement

namespace {

// A sale as recorded, read on the worker; a refused or failed one throws and reaches the till as the task's
// failure.
struct VenteFaite {
    std::optional<VenteEnregistree> vente;  // nothing for a basket with nothing to store
    std::optional<Avoir> avoir;             // the change credit note stored with the sale
    // The sale as stored, read back for its receipt: started on the pool as soon as it is recorded.
    std::shared_future<std::optional<RecuVenteData>> relue;
};

// Starts the read and returns at once with a future that several readers can wait on. The promise
// is shared with the job, so it lives on after this function returns.
std::shared_future<std::optional<RecuVenteData>> relireEnFond(DatabaseService* db, const Horloge* h, qint64 id,
                                                              const QString& caissier) {
    auto promesse = std::make_shared<std::promise<std::optional<RecuVenteData>>>();
    std::shared_future<std::optional<RecuVenteData>> relue = promesse->get_future().share();
    executeur::lancer("VenteEtat.relireVente", [db, h, id, caissier, promesse] {
        try {
            promesse->set_value(HistoriqueVenteService(*db, *h).getRecuPourReimpression(id, ConfigCave(), caissier));
        } catch (...) {
            // Whoever waits gets an empty result instead of an exception and falls back on the
            // till's figures. It is set before the rethrow, which still lets the executor see the
            // failure.
            promesse->set_value(std::nullopt);
            throw;
        }
    });
    return relue;
}

}  // namespace

// ---- Cashing ----

void VenteEtat::encaisser(std::function<void()> fermer, std::function<void()> fini) {
    _encaisser(std::move(fermer), std::move(fini));
}

// The checks go from client to basket to settlement, and the first one that fails ends the cashing
// with its warning. Each refusal calls fini so that the caller can take its controls back; fermer
// is passed on and runs only once a sale is stored.
void VenteEtat::_encaisser(std::function<void()> fermer, std::function<void()> fini) {
    // Wraps a callback that may be empty, so the paths below can call it without testing it.
    auto finir = [fini] {
        if (fini) fini();
    };
    auto refuser = [this, finir](const QString& texte, const QString& titre) {
        Q_EMIT avertissement(texte, titre);
        finir();
    };
    if (!d_._modeStandard && !client_.choisi())
        return refuser(QStringLiteral("Veuillez sélectionner un client"), QStringLiteral("Client requis"));
    if (panier_.modele()->estVide())
        return refuser(QStringLiteral("Aucun produit dans le panier"), QStringLiteral("Panier vide"));
    if (const reglement::Reglement r = _reglement(); !r.accepte()) return refuser(r.texte, r.titre);

    // The callbacks are captured by copy because this may run after the client task, long after
    // the present call has returned.
    auto suite = [this, fermer, finir] { encaisserApresClient(fermer, finir); };
    // A credit sale to a walk-in needs an account to carry the debt, so the typed name is first
    // turned into a stored client, found or created. The other sales go straight on.
    if (d_._modeStandard && paiement_.credit()) {
        if (!client_.nomPourCredit())
            return refuser(QStringLiteral("Saisir un nom de client pour une vente à crédit"),
                           QStringLiteral("Nom de client requis"));
        const QString nom = client_.nom().trimmed();
        const QString tel = client_.telephoneSansBlancs();
        if (!db_ || !session_)
            return refuser(QStringLiteral("Erreur lors de l'enregistrement"), QStringLiteral("Erreur"));
        DatabaseService* db = db_;
        const SessionUtilisateur* session = session_;
        tache::lancer(
            this, [db, session, nom, tel] { return ClientsService(*db, *session).trouverOuCreerClient(nom, tel); },
            [this, suite, refuser](tache::Issue<Client> r) {
                // No stored client would leave the unpaid rest on no account; a link gone is said as such.
                if (!r.ok())
                    return refuser(tache::texteEchec(r, QStringLiteral("Erreur lors de l'enregistrement"),
                                                     enregistrement::kVenteNonEnregistree),
                                   QStringLiteral("Erreur"));
                // The client must be chosen before going on: encaisserApresClient reads the sale's
                // client id from here, and a chosen client also means that no change credit note
                // is made.
                client_.choisir(*r);
                Q_EMIT change();
                suite();
            });
        // The rest of the cashing now belongs to the callback; falling through would record the
        // sale a second time.
        return;
    }
    suite();
}

// Copies the whole sale out of the screen into one value, then charges the card if the terminal is
// driven, then records. Later steps use this copy and not the fields, which can change while a
// task runs.
void VenteEtat::encaisserApresClient(std::function<void()> fermer, std::function<void()> finir) {
    const std::optional<Client>& client = client_.choisi();
    // Money left for the account needs an account: with a chosen client it goes there, while a
    // walk-in who leaves 500 gets a credit note for 500.
    const bool avoirDu = d_._modeStandard && _versCompteVal() > Montant() && !client;
    VenteDirecte v;
    if (client) v.clientId = client->id;
    v.lignes = panier_.modele()->lignes();
    v.modePaiement = paiement_.mode();
    v.montantCarte = _carteVal();
    v.montantEspeces = _especesVal();
    v.montantMobile = _mobileVal();
    v.montantPaye = _montantPaye();
    v.montantRemise = _remiseMontant();
    v.soldeUtilise = _creditCompteDisponible();
    v.serveurId = d_._serveurIdSelectionne;
    v.serveurNom = _serveurNomPour(d_._serveurIdSelectionne);
    v.versCompte = _versCompteVal();
    const QString nomPassage = client_.nom().trimmed();

    // The sale is captured by value, so the amount charged on the terminal and the amount recorded
    // come from the same figures.
    auto enregistrer = [this, v, avoirDu, nomPassage, fermer, finir] {
        enregistrerVente(v, avoirDu, nomPassage, fermer, finir);
    };
    // The terminal takes part only when there is a card amount and it is set to be driven by the
    // till; any other sale is recorded directly.
    if (v.montantCarte > Montant() && d_._configImprimante.tpePiloteActif) {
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
                        // Emitted before the answer is looked at, so the waiting notice goes away
                        // on approval, refusal and failure alike.
                        Q_EMIT tpeFini();
                        // A task that failed is turned into a refusal carrying its error text,
                        // which leaves a single test for all the answers.
                        const ResultatTpe rep = t.ok() ? *t : ResultatTpe{false, t.erreur, false};
                        // Both flags are required: the sale is recorded only after the terminal
                        // has approved, and anything else ends the cashing with nothing stored.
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

// Records the sale on a worker, then does on the till what depends on it: dates, receipt read,
// credit note message, customer display, drawer and ticket, print question. Whichever way it ends,
// finir is called once the outcome is known.
void VenteEtat::enregistrerVente(const VenteDirecte& v, bool avoirDu, const QString& nomPassage,
                                 std::function<void()> fermer, std::function<void()> finir) {
    // The path without a card amount arrives here without any test of the database, so it is made
    // here.
    if (!db_ || !session_) {
        Q_EMIT avertissement(QStringLiteral("Erreur lors de l'enregistrement"), QStringLiteral("Erreur"));
        return finir();
    }
    // Raised before the task starts and lowered first thing in its callback, so that neither
    // success nor failure leaves the till marked as busy.
    d_._encaissementEnCours = true;
    DatabaseService* db = db_;
    const SessionUtilisateur* session = session_;
    // The change credit note is written with the sale, in its transaction: both stand or neither does.
    auto travail = [db, session, h = &horloge_, v, avoirDu, nomPassage] {
        VenteFaite r;
        // A captured value is constant inside the lambda, so the note is attached to a copy.
        VenteDirecte vente = v;
        AvoirsService avoirs(*db, *session, *h);
        // The note has to be prepared before saveVente, since it travels inside the sale;
        // afterwards it would miss the shared transaction.
        if (avoirDu) vente.avoirMonnaie = avoirs.preparerAvoirMonnaie(nomPassage, v.versCompte);
        r.vente = VenteService(*db, *session).saveVente(vente);
        // The stored note is looked up by the id that the sale brought back. Without a sale or a
        // note id there is nothing to read, and the prepared note is not dereferenced.
        if (r.vente && r.vente->avoirId)
            r.avoir = avoirs.lireAvoirMonnaie(*r.vente->avoirId, *vente.avoirMonnaie, r.vente->encaissementId);
        // The receipt prints what was stored: read beside the sale's result and its print question, which
        // never wait for it.
        if (r.vente) r.relue = relireEnFond(db, h, r.vente->encaissementId, session->userNomComplet());
        return r;
    };
    // Kept from the recorded sale, since the payment fields may have changed by the time the
    // callback opens the drawer.
    const Montant paye = v.montantPaye;
    tache::lancer(this, travail, [this, fermer, finir, avoirDu, paye](tache::Issue<VenteFaite> r) {
        d_._encaissementEnCours = false;
        // Two cases stop here: the task failed, or it succeeded without a sale because the basket
        // had nothing to store. The closed register and the short stock are told first under their
        // own titles, and the rest shares a general message.
        if (!r.ok() || !r->vente) {
            Q_EMIT change();
            // Nothing was stored, its credit note neither.
            if (!r.ok() && r.echec.genre == GenreEchec::caisseVerrouillee) {
                Q_EMIT avertissement(r.echec.phrase, QStringLiteral("Caisse verrouillée"));
                return finir();
            }
            if (!r.ok() && r.echec.est<StockInsuffisantException>()) {
                Q_EMIT avertissement(r.echec.phrase, QStringLiteral("Stock insuffisant"));
                return finir();
            }
            // A refused or failed sale says why (a debt without an account, the server gone…).
            Q_EMIT avertissement(tache::texteEchec(r, QStringLiteral("Erreur lors de l'enregistrement"),
                                                   enregistrement::kVenteNonEnregistree),
                                 QStringLiteral("Erreur"));
            // A credit used meanwhile by another sale: the till shows what is left of it.
            if (client_.choisi()) _relireClient(client_.choisi()->id);
            return finir();
        }
        const VenteFaite& issue = *r;
        // _recuDeLaCaisse uses this date, so that a receipt made from the till's figures still
        // bears the recorded time.
        d_._dateVente = issue.vente->createdAt;
        // This must come before venteEnregistree: a listener that asks for the receipt at once
        // then finds the read under way and waits for it instead of using the till's figures.
        _suivreRelecture(issue.vente->encaissementId, issue.relue);
        if (fermer) fermer();
        std::optional<Avoir> avoir;
        // The sale is already stored at this point, so a note that is missing is reported but does
        // not stop the closing steps.
        if (avoirDu) {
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
        // Only a note that was really stored is passed on for its ticket; otherwise the optional
        // stays empty and just the drawer is in question.
        apresPaiement({.origine = ApresPaiementService::Origine::vente, .paye = paye, .avoir = avoir});
        Q_EMIT venteEnregistree(issue.vente->encaissementId, issue.vente->commandeId);
        // The till follows once the print question is up.
        Q_EMIT change();
        finir();
    });
    // The screen shows the cashing once the sale is on its way.
    Q_EMIT change();
}

// Does nothing when there is neither a note to print nor a drawer to open. The work runs on a
// worker, so a slow printer does not hold up the till.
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
            // A successful task may still carry a text, which is the reason for a ticket that did
            // not come out. No text means nothing to say, and a failed task gives its own phrase.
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
    // The sale as stored; the till's own figures only when it could not be read back.
    const bool relue = d_._venteRelue && d_._venteRelue->id == encaissementId;
    return _habillageRecu(commandeId, config)(relue ? *d_._venteRelue : _recuDeLaCaisse(encaissementId));
}

// Returns a function to be run later, on a worker if need be, that gives the finished receipt. It
// may block there until the read is in, so it should not be run on the till's own thread while a
// read is pending.
std::function<RecuVenteData()> VenteEtat::recuVenteAVenir(qint64 encaissementId, qint64 commandeId,
                                                          const ConfigCave& config) const {
    // With no read pending for this sale, the receipt is built now and the function merely hands
    // it over.
    if (encaissementId == 0 || d_._relectureEnCours != encaissementId || !d_._relueAVenir.valid())
        return [r = recuVente(encaissementId, commandeId, config)] { return r; };
    // The till's figures are taken now, while basket and payment are still those of the sale; by
    // the time the function runs, the till may have been reset.
    return [relue = d_._relueAVenir, caisse = _recuDeLaCaisse(encaissementId),
            habiller = _habillageRecu(commandeId, config), encaissementId] {
        // relireEnFond turns a failed read into an empty result, so this falls back on the till's
        // figures.
        const std::optional<RecuVenteData>& r = relue.get();
        return habiller(r && r->id == encaissementId ? *r : caisse);
    };
}

// Builds the last layer, common to the stored receipt and to the one made from the till: typed
// identity, chosen day, settings and order number. The screen's fields are read here, not when the
// returned function runs.
std::function<RecuVenteData(RecuVenteData)> VenteEtat::_habillageRecu(qint64 commandeId,
                                                                      const ConfigCave& config) const {
    // A walk-in's typed name and contact are not stored with the sale: they reach its receipt only.
    const bool passage = d_._modeStandard;
    const QString nom = client_.nom().trimmed();
    const QString telephone = client_.telephone().trimmed();
    const std::optional<QDate> jour = d_._jourChoisi;
    // Values only: it may run on a worker.
    return [passage, nom, telephone, jour, config, commandeId](RecuVenteData r) {
        // Both the receipt and the till must say walk-in, so a receipt with a client keeps that
        // client's name. With no name typed it reads "Standard".
        if (r.clientStandard && passage) {
            r.clientNom = nom.isEmpty() ? QStringLiteral("Standard") : nom;
            r.clientTel = telephone;
        }
        // The day is the one the cashier picked; the time of day stays the recorded one.
        if (jour) r.createdAt = QDateTime(*jour, r.createdAt.isValid() ? r.createdAt.time() : QTime(0, 0));
        r.config = config;
        r.commandes = {commandeId};
        return r;
    };
}

// Makes this sale's read the current one. The previous receipt and the callbacks still waiting for
// it are dropped, so nothing from an earlier sale is delivered under the new one.
void VenteEtat::_suivreRelecture(qint64 encaissementId, std::shared_future<std::optional<RecuVenteData>> relue) {
    d_._venteRelue.reset();
    d_._apresRelecture.clear();
    // Zero stands for no read in progress, which recuVenteAVenir and quandRecuVente rely on when
    // they compare ids.
    d_._relectureEnCours = relue.valid() ? encaissementId : 0;
    d_._relueAVenir = relue;
    if (!relue.valid()) return;
    // A receipt finished on a worker waits for the read there; one made here, once it is in.
    tache::lancer(
        this, [relue] { return relue.get(); },
        [this, encaissementId](tache::Issue<std::optional<RecuVenteData>> r) {
            // The till started again meanwhile: this read is no one's any more.
            if (d_._relectureEnCours != encaissementId) return;
            // Cleared before the waiting callbacks run, so that one asking for the receipt again
            // is served at once instead of being queued behind a read that is over.
            d_._relectureEnCours = 0;
            // An empty or failed read leaves no stored receipt, and recuVente then answers with
            // the till's figures.
            if (r.ok()) d_._venteRelue = *r;
            // The list is emptied before it is walked, so a callback that queues another one or
            // starts a new sale does not alter the list being read.
            for (const std::function<void()>& suite : std::exchange(d_._apresRelecture, {})) suite();
        });
}

// Calls suite immediately when no read is pending for this sale, otherwise once it has ended, well
// or badly. A callback still queued when _suivreRelecture is called for another sale is not run.
void VenteEtat::quandRecuVente(qint64 encaissementId, qint64 commandeId, const ConfigCave& config,
                               std::function<void(const RecuVenteData&)> suite) {
    // The receipt is built inside the lambda and not here, so a delayed call picks up what the
    // read has brought in.
    auto donner = [this, encaissementId, commandeId, config, suite = std::move(suite)] {
        suite(recuVente(encaissementId, commandeId, config));
    };
    if (encaissementId != 0 && d_._relectureEnCours == encaissementId)
        d_._apresRelecture.push_back(std::move(donner));
    else
        donner();
}

// Rebuilds a receipt from what the till still shows. It is right only while basket, client and
// payment are those of the sale, so it has to be called before terminerVente resets them.
RecuVenteData VenteEtat::_recuDeLaCaisse(qint64 encaissementId) const {
    RecuVenteData r;
    r.id = encaissementId;
    const std::optional<Client>& client = client_.choisi();
    r.clientNom = client ? client->nomComplet() : QStringLiteral("Anonyme");
    r.clientTel = client ? client->telephone : QString();
    // The recorded date comes first; the operation's date serves only when no sale date is set.
    r.createdAt = d_._dateVente.isValid() ? d_._dateVente : d_._dateOperation;
    r.lignes = panier_.modele()->lignes();
    r.modePaiement = paiement_.mode();
    r.totalRegler = _totalRegler();
    r.remise = _remiseMontant();
    r.montantPaye = _montantPaye();
    r.montantRendu = _montantRendu();
    r.versCompte = _versCompteVal();
    r.soldeUtilise = _creditCompteDisponible();
    r.clientStandard = d_._modeStandard;
    r.especes = _especesVal();
    r.mobile = _mobileVal();
    r.carte = _carteVal();
    r.caissier = session_ ? session_->userNomComplet() : QString();
    r.caissierLogin = session_ ? session_->login() : QString();
    return r;
}

// ---- Pending sale ----

void VenteEtat::vendreSansEncaisser() { _vendreSansEncaisser(); }

// Asks for a client and a filled basket as cashing does, but makes no check on payment, since the
// money is taken later at a register.
void VenteEtat::_vendreSansEncaisser() {
    if (!d_._modeStandard && !client_.choisi()) return erreur(QStringLiteral("Veuillez sélectionner un client"));
    if (panier_.modele()->estVide()) return erreur(QStringLiteral("Aucun produit dans le panier"));
    auto suite = [this](std::optional<qint64> cible) { vendreVersCaisse(cible); };
    // The cashier is asked for a register only if the routing is set to a chosen one and there are
    // registers to offer; otherwise the sale leaves with no target.
    if (d_._routageCaisse == u"choisie" && !d_._caisses.isEmpty()) {
        if (!choisirCaisseCible_) return;
        // The answer may come after the till screen has been destroyed, so it is held by a guarded
        // pointer. An answer without an id counts as giving up, and nothing is recorded.
        QPointer<VenteEtat> garde(this);
        choisirCaisseCible_([garde, suite](std::optional<qint64> id) {
            if (garde && id) suite(id);
        });
        return;
    }
    suite(std::nullopt);
}

// Fills two things from the same basket: the pending sale to store, and the order slip to print,
// which gets its number and time only after the write.
void VenteEtat::vendreVersCaisse(std::optional<qint64> cible) {
    if (!db_ || !session_) return erreur(QStringLiteral("Erreur lors de l'enregistrement"));
    NouvelleVenteEnAttente n;
    const std::optional<Client>& client = client_.choisi();
    // A walk-in has no client record, so the typed name and phone go with the pending sale itself;
    // an empty name becomes "Client de passage".
    if (d_._modeStandard) {
        const QString nom = client_.nom().trimmed();
        n.clientNom = nom.isEmpty() ? QStringLiteral("Client de passage") : nom;
        n.clientTelCache = client_.telephone().trimmed();
    }
    n.lignes = panier_.modele()->lignes();
    n.serveurId = d_._serveurIdSelectionne;
    n.serveurNom = _serveurNomPour(d_._serveurIdSelectionne);
    if (client) n.clientId = client->id;
    n.caisseCibleId = cible;
    BonCommandeVenteData bon;
    // In walk-in mode the slip bears the same name as the stored sale; otherwise it takes the
    // chosen client's full name.
    bon.clientNom = d_._modeStandard ? n.clientNom : (client ? client->nomComplet() : QStringLiteral("Anonyme"));
    bon.lignes = n.lignes;
    bon.caissier = session_->login();
    const QString login = _serveurLoginPour(d_._serveurIdSelectionne);
    // The slip shows the waiter's login, whereas the stored sale keeps the full name. Without a
    // waiter the field is left untouched.
    if (!login.isEmpty()) bon.serveurNom = login;

    d_._vendreEnCours = true;
    Q_EMIT change();
    DatabaseService* db = db_;
    const SessionUtilisateur* session = session_;
    tache::lancer(
        this, [db, session, n] { return VenteEnAttenteService(*db, *session).creerVenteEnAttente(n); },
        [this, bon](tache::Issue<std::optional<qint64>> r) mutable {
            d_._vendreEnCours = false;
            Q_EMIT change();
            // Nothing written: a refusal's own sentence, a lost server, or the till's.
            if (!r.ok())
                return erreur(tache::texteEchec(r, QStringLiteral("Erreur lors de l'enregistrement"),
                                                enregistrement::kVenteNonEnregistree));
            if (!r->has_value()) return erreur(QStringLiteral("Erreur lors de l'enregistrement"));
            const qint64 id = **r;
            Q_EMIT message(QStringLiteral("Bon de commande F") + QString::number(id) +
                               QStringLiteral(" enregistré — en attente d'encaissement"),
                           GenreMessage::info);
            // The lambda is mutable for these two lines: the slip is completed in place and only
            // then emitted, so a listener does not see it without its number.
            bon.id = id;
            bon.createdAt = horloge_.maintenant();
            Q_EMIT bonCommandeEnregistre(bon);
        });
}

// Gives an empty name both when no waiter is chosen and when the id is not in the loaded list.
QString VenteEtat::_serveurNomPour(std::optional<qint64> id) const {
    if (!id) return {};
    for (const Utilisateur& u : d_._serveurs)
        if (u.id == *id) return u.nomComplet().trimmed();
    return {};
}

QString VenteEtat::_serveurLoginPour(std::optional<qint64> id) const {
    if (!id) return {};
    for (const Utilisateur& u : d_._serveurs)
        if (u.id == *id) return u.login;
    return {};
}

// ---- Waiters ----

QList<Utilisateur> VenteEtat::serveursOfferts() const {
    QList<Utilisateur> r;
    // The order of the loaded list is kept; a waiter marked present but absent from that list is
    // not offered.
    for (const Utilisateur& u : d_._serveurs)
        if (d_._serveursPresents.contains(u.id)) r.append(u);
    return r;
}

// Passing no id takes the waiter off the sale.
void VenteEtat::definirServeur(std::optional<qint64> id) {
    d_._serveurIdSelectionne = id;
    Q_EMIT change();
}

// Writes only the differences between the ticked waiters and those already present, then applies
// to the screen the ones that were stored.
void VenteEtat::enregistrerPresences(const QSet<qint64>& presents) {
    if (!db_ || !session_) return;
    struct Ecriture {
        qint64 id;
        bool present;
        QString nom;
    };
    QList<Ecriture> ecritures;
    // If 1 and 2 were present and 2 and 3 are ticked, waiter 1 is written as absent, 3 as present,
    // and 2 is not written at all.
    for (const Utilisateur& u : d_._serveurs)
        if (presents.contains(u.id) != d_._serveursPresents.contains(u.id))
            ecritures.append({u.id, presents.contains(u.id), u.nomComplet()});
    if (ecritures.isEmpty()) return;
    DatabaseService* db = db_;
    const SessionUtilisateur* session = session_;
    // The day is read once at launch, so all the marks go to the same date even if the writes run
    // past midnight.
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
                    // Each waiter is a write of its own: the others are still marked, this one stays as
                    // before, and the till says one failed.
                    journal::erreur("VenteEtat.marquerPresence", ex);
                }
            }
            return reussies;
        },
        [this, n = ecritures.size()](tache::Issue<QList<std::pair<qint64, bool>>> r) {
            // Only what was stored changes on screen: a failed write keeps the waiter as before.
            if (r.ok()) {
                for (const auto& [id, present] : *r) {
                    if (present)
                        d_._serveursPresents.insert(id);
                    else
                        d_._serveursPresents.remove(id);
                }
            }
            // A waiter who is no longer present must not stay on the current sale. This comes
            // after the presences are updated, or it would test the old set.
            if (d_._serveurIdSelectionne && !d_._serveursPresents.contains(*d_._serveurIdSelectionne))
                d_._serveurIdSelectionne.reset();
            // The worker catches each failed write, so the task can succeed with fewer marks than
            // asked: two stored out of three still raises the error.
            if (!r.ok() || r->size() < n)
                erreur(tache::texteEchec(r, QStringLiteral("Erreur lors de l'enregistrement de la présence")));
            Q_EMIT change();
        });
}

// ---- Client choice ----

void VenteEtat::choisirClient(const Client& c) { _selectionnerClient(c); }

QList<Client> VenteEtat::_clientsFiltres() const { return client_.filtres(); }

// The choice takes effect at once with the client as listed. The balance is read again last, in
// the background, and may then change the payment figures a second time.
void VenteEtat::_selectionnerClient(const Client& c) {
    client_.choisir(c);
    // Lot mode goes back to its default on each choice of client, and is off where it is not
    // offered. The grid model has to be told as well, since it keeps its own flag.
    d_._venteEnLot = venteEnLotOffert() ? d_._venteLotCocheDefaut : false;
    produitsModel_->definirVenteEnLot(d_._venteEnLot);
    panier_.modele()->remettrePrixStandard();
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
        [this](tache::Issue<std::optional<Client>> r) {
            if (!r.ok() || !r->has_value()) return;
            // The choice may have changed while the read was running; when the client state does
            // not take the row, the payment mode is not worked out again and no change is emitted.
            if (!client_.relu(**r)) return;
            _evaluerModePaiement();
            ++clientsRelus_;
            Q_EMIT change();
        });
}

// Clearing the text also drops the chosen client and puts standard prices back, while typing other
// text keeps the choice.
void VenteEtat::saisirRechercheClient(const QString& texte) {
    client_.definirRecherche(texte);
    if (texte.isEmpty() && client_.choisi()) {
        client_.oublier();
        panier_.modele()->remettrePrixStandard();
        _evaluerModePaiement();
    }
    Q_EMIT change();
}

// Unlike an emptied search field, this drops the client and recomputes without first testing
// whether one was chosen.
void VenteEtat::effacerRechercheClient() {
    client_.definirRecherche(QString());
    client_.oublier();
    panier_.modele()->remettrePrixStandard();
    _evaluerModePaiement();
    Q_EMIT change();
}

// The name is trimmed by those who read it later: the credit sale, the change credit note, the
// pending sale and the receipt.
void VenteEtat::saisirNomClient(const QString& texte) {
    client_.definirNom(texte);
    Q_EMIT change();
}

// Each reader cleans the number in its own way: a credit sale looks up the client without blanks,
// the pending sale and the receipt only trim the ends.
void VenteEtat::saisirTelClient(const QString& texte) {
    client_.definirTelephone(texte);
    Q_EMIT change();
}

void VenteEtat::validerNomClient() {
    client_.validerNom();
    Q_EMIT change();
}
