/*
 * Holds what the cashier has chosen and typed, and turns it into one recorded cashing. Each
 * operation edits the fields, then emits change with the part of the screen to redraw. Database
 * work goes through tache::lancer: the worker gets copies of what it needs, and the answer updates
 * the fields afterwards. Amounts are not stored as numbers here: saisies() gathers the typed texts
 * and the calculations of the encaissement namespace read that snapshot. A cashing goes from
 * encaisser() through the checks, the group and its receipt, the service call, the banner, the
 * drawer and ticket, to finirEnregistrement(), which resets the entries and reloads the list.
 */
#include "screens/encaissement/encaissement_etat.h"

#include "core/utils/formatters.h"
#include "core/widgets/tache.h"
#include "models/avoir.h"
#include "screens/shared/retour_lien.h"
#include "screens/shared/formats_vente.h"
#include "services/encaissement/caisse_encaissement_service.h"
#include "services/caisse/caisse_service.h"
#include "services/commun/database_service.h"
#include "services/commun/echec_enregistrement.h"
#include "services/parametres/parametres_service.h"
#include "services/commun/session_utilisateur.h"

#include <QSet>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// The two values modePaiement_ can hold; definirModePaiement() turns any other text into this one.
const QString kComptant = QStringLiteral("cash");
const QString kCredit = QStringLiteral("credit");
// A cashing the database did not take, for a reason that is not ours to tell.
const QString kEchecEncaissement = QStringLiteral("Erreur lors de l'enregistrement : la vente n'est pas enregistrée.");

}  // namespace

EncaissementEtat::EncaissementEtat(DatabaseService* db, const SessionUtilisateur* session, ImprimanteTicket& imprimante,
                                   const Horloge& horloge, QObject* parent)
    : QObject(parent), db_(db), session_(session), imprimante_(imprimante), horloge_(horloge) {
    // Read once: the lock comparisons and the release in the destructor keep this user even if the
    // session changes later.
    userId_ = session_ ? session_->userId() : std::nullopt;
    // Both automatic reloads are silent, so the list stays on screen while they run, and charger()
    // merges them when they fall together.
    if (db_) relireAuRetourDuLien(this, *db_, [this] { charger(true); });
    rechargement_ = new QTimer(this);
    rechargement_->setInterval(kRechargementMs);
    connect(rechargement_, &QTimer::timeout, this, [this] { charger(true); });
    rechargement_->start();
}

EncaissementEtat::~EncaissementEtat() {
    // No further reload may start while the object is being taken down.
    rechargement_->stop();
    // The locks of the chosen sales go back at once; nobody waits for it.
    if (!db_ || !session_ || !userId_) return;
    // Local copies, because the tasks run on after this object is gone. For the same reason they
    // get no owner (nullptr) and an answer handler that captures nothing. The database service and
    // the session must therefore outlive the tasks.
    DatabaseService* db = db_;
    const SessionUtilisateur* session = session_;
    for (qint64 id : selection_)
        tache::lancer(
            nullptr, [db, session, id] { CaisseEncaissementService(*db, *session).deselectionner(id); },
            [](tache::Issue<std::monostate>) {});
}

// ---- Reading ----

void EncaissementEtat::charger(bool silent, std::function<void()> apres) {
    // Queued before any test, so that the follow-up runs whichever way the call goes: no database,
    // a read already running, or a new read.
    if (apres) suitesChargement_.append(std::move(apres));
    if (!db_ || !session_) {
        chargement_ = false;
        changer(Portee::tout);
        // The list is emptied before the follow-ups run: one that calls charger() again with its
        // own follow-up adds to a fresh list, not to the one being walked.
        const auto suites = std::exchange(suitesChargement_, {});
        for (const auto& f : suites) f();
        return;
    }
    // Two reads never overlap. Ten requests during one read give a single further read, since only
    // a flag is kept, and that read is silent even if the request was not.
    if (chargeEnCours_) {
        rechargerApres_ = true;
        return;
    }
    chargeEnCours_ = true;
    if (!silent) {
        chargement_ = true;
        changer(Portee::tout);
    }
    DatabaseService* db = db_;
    const SessionUtilisateur* session = session_;
    // Read here, on the calling thread, and handed to the worker by value.
    const std::optional<qint64> caisse = session_->caisseId();
    struct Lecture {
        ConfigCave config;
        QList<VenteAEncaisser> ventes;
    };
    tache::lancer(
        this,
        [db, session, caisse] {
            Lecture l;
            l.config = ParametresLecture(*db).getConfig();
            // The settings come first because their routing option is an argument of the sales
            // query. Both results travel in one struct, so the list shown matches the settings it
            // was read with.
            l.ventes = CaisseEncaissementService(*db, *session).getVentesEnAttente(caisse, l.config.routageCaisse);
            return l;
        },
        [this](tache::Issue<Lecture> r) {
            chargeEnCours_ = false;
            chargement_ = false;
            ++chargementsTermines_;
            if (r.ok()) {
                config_ = r->config;
                ventes_ = r->ventes;
                // Sales no longer listed leave the choice (their locks are not released here).
                QSet<qint64> listees;
                // A set, as each chosen sale and each entry of lines is looked up in it.
                for (const VenteAEncaisser& v : ventes_) listees.insert(v.id);
                // The remaining sales keep the order in which they were chosen. Ids left in
                // lignesNonLues_ do no harm, since its readers check selection_ too.
                selection_.removeIf([&](qint64 id) { return !listees.contains(id); });
                // erase() already returns the next entry; advancing an erased iterator would be
                // invalid, hence the loop without an increment.
                for (auto it = lignesParVente_.begin(); it != lignesParVente_.end();)
                    it = listees.contains(it.key()) ? std::next(it) : lignesParVente_.erase(it);
                relireLignes();  // the server answers again: the lines it could not give
            } else {
                // After a failed read the previous settings, list and choice stay as they were;
                // only the message tells of it.
                Q_EMIT message(tache::texteEchec(r, QStringLiteral("Erreur lors du chargement")), true);
            }
            changer(Portee::tout);
            // The follow-ups stay queued for the next read, because some were asked after this one
            // had started and its data may be older than they expect. Those of the first call wait
            // for it as well.
            if (rechargerApres_) {
                rechargerApres_ = false;
                charger(true);
                return;
            }
            // What waited for a read made after it was asked.
            const auto suites = std::exchange(suitesChargement_, {});
            for (const auto& f : suites) f();
        });
}

// Surrounding spaces do not count: going from "12" to "12 " changes nothing and redraws nothing.
void EncaissementEtat::definirRecherche(const QString& texte) {
    const QString r = texte.trimmed();
    if (r == recherche_) return;
    recherche_ = r;
    changer(Portee::file);
}

// ---- Choosing ----

bool EncaissementEtat::priseParAutre(const VenteAEncaisser& v) const {
    // Without a known user, any lock counts as a colleague's. With user 3, a lock held by 7 gives
    // true, a lock held by 3 gives false, and no lock gives false.
    return !uniqueCaissier() && v.verrouilleePar && v.verrouilleePar != userId_;
}

void EncaissementEtat::basculerSelection(const VenteAEncaisser& v) {
    // A second tap on a sale whose lock request is still unanswered is ignored; otherwise a take
    // and a release could cross.
    if (!db_ || !session_ || selectionEnCours_.contains(v.id)) return;
    const bool unique = uniqueCaissier();
    DatabaseService* db = db_;
    const SessionUtilisateur* session = session_;
    const qint64 id = v.id;
    if (selection_.contains(id)) {
        // With a single cashier no lock was taken, so there is none to release and the sale leaves
        // the choice at once.
        if (unique) return retirer(id);
        selectionEnCours_.append(id);
        tache::lancer(
            this, [db, session, id] { CaisseEncaissementService(*db, *session).deselectionner(id); },
            [this, id](tache::Issue<std::monostate>) {
                // The result is not looked at: the sale leaves the choice even when the release
                // failed.
                selectionEnCours_.removeAll(id);
                retirer(id);
            });
        return;
    }
    if (!unique) {
        // A quick refusal from the list as last read, which can name the colleague. The lock may
        // have been taken since, so the answer of selectionner() is what decides.
        if (priseParAutre(v))
            return Q_EMIT message(QStringLiteral("Cette vente est en cours de traitement par ") +
                                      v.verrouilleeParNom.value_or(QStringLiteral("un collègue")) + QStringLiteral("."),
                                  true);
        selectionEnCours_.append(id);
        tache::lancer(
            this, [db, session, id] { return CaisseEncaissementService(*db, *session).selectionner(id); },
            [this, id](tache::Issue<ResultatSelection> r) {
                selectionEnCours_.removeAll(id);
                if (const auto echec =
                        tache::echecResultat(r, QStringLiteral("Cette vente n'a pas pu être choisie."))) {
                    // The sale was not added yet, so there is nothing to undo; the reload brings
                    // the current holder into the list.
                    Q_EMIT message(*echec, true);
                    charger(true);
                    return;
                }
                // The sale joins the choice only once its lock is granted. The test keeps an id
                // from appearing twice, as selection_ may have changed during the wait.
                if (!selection_.contains(id)) selection_.append(id);
                lireLignes(id);
            });
        return;
    }
    if (!selection_.contains(id)) selection_.append(id);
    lireLignes(id);
}

void EncaissementEtat::lireLignes(qint64 id) {
    chargementLignes_ = true;
    changer(Portee::tout);
    DatabaseService* db = db_;
    const SessionUtilisateur* session = session_;
    tache::lancer(
        this, [db, session, id] { return CaisseEncaissementService(*db, *session).getLignesVente(id); },
        [this, id](tache::Issue<QList<LigneVente>> r) {
            chargementLignes_ = false;
            // A sale released while its lines were read gets none.
            if (!selection_.contains(id)) return changer(Portee::tout);
            // Lines that could not be read are never taken for a sale without lines.
            if (r.ok()) {
                // A successful read also takes the sale off the failed list, which is how a retry
                // clears the warning given by echecLignes().
                lignesParVente_.insert(id, *r);
                lignesNonLues_.removeAll(id);
            } else {
                if (!lignesNonLues_.contains(id)) lignesNonLues_.append(id);
                // One flag serves all failed sales: the latest failure says whether the server was
                // out of reach.
                lignesInjoignables_ = r.echec.estInjoignable();
            }
            changer(Portee::tout);
        });
}

// Three answers: no value when the chosen sales have no failed read, true when the server was out
// of reach, false for another failure. Test has_value() first, since false still means that lines
// are missing.
std::optional<bool> EncaissementEtat::echecLignes() const {
    for (const qint64 id : lignesNonLues_)
        if (selection_.contains(id)) return lignesInjoignables_;
    return std::nullopt;
}

void EncaissementEtat::relireLignes() {
    // Walks a copy, because lireLignes() emits change and a retry's outcome edits lignesNonLues_.
    // Ids that left the choice are skipped.
    for (const qint64 id : QList<qint64>(lignesNonLues_))
        if (selection_.contains(id)) lireLignes(id);
}

// Forgets the sale on this side only. A caller that holds its lock must release it beforehand, as
// basculerSelection() does.
void EncaissementEtat::retirer(qint64 id) {
    selection_.removeAll(id);
    lignesParVente_.remove(id);
    lignesNonLues_.removeAll(id);
    changer(Portee::tout);
}

void EncaissementEtat::annulerVente(qint64 id) {
    if (!db_ || !session_) return;
    DatabaseService* db = db_;
    const SessionUtilisateur* session = session_;
    // Taken before the task starts, so the worker uses the right the user had at the moment of
    // asking.
    const bool force = session_->estAdmin();
    tache::lancer(
        this, [db, session, id, force] { return CaisseEncaissementService(*db, *session).annuler(id, force); },
        [this, id](tache::Issue<ResultatAnnulation> r) {
            if (const auto echec = tache::echecResultat(r, QStringLiteral("Erreur lors de l'annulation")))
                return Q_EMIT message(*echec, true);
            Q_EMIT message(QStringLiteral("Vente annulée, stock restitué"), false);
            // Removed at once rather than at the end of the reload, so that the totals stop
            // counting the cancelled sale even if that reload fails.
            retirer(id);
            charger(true);
        });
}

// ---- Client, mode, discount ----

void EncaissementEtat::definirModePaiement(const QString& mode) {
    modePaiement_ = mode == kCredit ? kCredit : kComptant;
    changer(Portee::detail);
}

void EncaissementEtat::choisirClient(const Client& c) {
    // The name and the account are set together, because saisirNomClient() compares the two to
    // know whether the account still applies. The old debt choice belonged to the previous client,
    // so it is dropped.
    nomClient_ = c.nomComplet();
    client_ = c;
    inclureArdoise_ = false;
    changer(Portee::detail);
}

void EncaissementEtat::saisirNomClient(const QString& texte) {
    nomClient_ = texte;
    // The comparison is exact: for a client "Awa Diop", typing "Awa Dio" forgets the account and
    // its debt, and typing the missing letter again does not bring it back.
    if (client_ && texte != client_->nomComplet()) {
        client_.reset();
        inclureArdoise_ = false;
    }
    changer(Portee::detail);
}

void EncaissementEtat::definirInclureArdoise(bool oui) {
    if (oui == inclureArdoise_) return;
    inclureArdoise_ = oui;
    changer(Portee::totaux);
}

void EncaissementEtat::saisirRemiseFcfa(const QString& texte) {
    remiseFcfa_ = texte;
    // The percentage follows the total of the sales chosen at this moment. Only the FCFA text
    // enters saisies(), so the percentage never takes part in the cashing itself.
    remisePct_ = encaissement::pourcentageDepuisFcfa(texte, totalCommandesChoisies());
    changer(Portee::totaux);
}

void EncaissementEtat::saisirRemisePct(const QString& texte) {
    // The typed text is kept as it is and only the other field is rewritten, so the cursor's field
    // does not change under the cashier.
    remisePct_ = texte;
    remiseFcfa_ = encaissement::fcfaDepuisPourcentage(texte, totalCommandesChoisies());
    changer(Portee::totaux);
}

void EncaissementEtat::toucherRemiseFcfa() {
    // Only a lone 0 is cleared; "500" stays for editing. The percentage is left alone until
    // something is typed.
    if (remiseFcfa_.trimmed() != u"0") return;
    remiseFcfa_.clear();
    changer(Portee::totaux);
}

// ---- Payment entries ----

QString& EncaissementEtat::champ(Champ c) {
    // The credit note case breaks out to the final return, so that every path returns a reference
    // to a real field.
    switch (c) {
        case Champ::recu:
            return recu_;
        case Champ::especes:
            return especes_;
        case Champ::mobile:
            return mobile_;
        case Champ::carte:
            return carte_;
        case Champ::avoir:
            break;
    }
    return avoir_;
}

// The cast only lets both accessors share one switch: champ() changes nothing, and the result is
// handed out as const.
const QString& EncaissementEtat::texte(Champ c) const { return const_cast<EncaissementEtat*>(this)->champ(c); }

// Call it after the new text is stored, since saisies() reads the fields. Cash typed rewrites
// Mobile Money; the amount received, Mobile Money or card rewrites cash. The results are assigned
// directly, not through saisirPaiement(), so one correction never sets off another.
void EncaissementEtat::recalculer(Champ depuis) {
    if (depuis == Champ::avoir) return;
    const encaissement::Saisies s = saisies();
    if (depuis == Champ::especes)
        mobile_ = encaissement::mobileRecalcule(s);
    else
        especes_ = encaissement::especesRecalculees(s);
}

void EncaissementEtat::saisirPaiement(Champ c, const QString& texte) {
    champ(c) = texte;
    recalculer(c);
    changer(Portee::totaux);
}

void EncaissementEtat::viderPaiement(Champ c) {
    // Emptying the cash or credit note field leaves the other fields alone. For the rest,
    // Champ::recu is passed because it leads to the branch that rewrites cash.
    champ(c).clear();
    // The split follows the emptied amount at once.
    if (c == Champ::recu || c == Champ::mobile || c == Champ::carte) recalculer(Champ::recu);
    changer(Portee::totaux);
}

void EncaissementEtat::quitterPaiement(Champ c) {
    QString& t = champ(c);
    // A field holding any text is left untouched, without a redraw.
    if (!t.trimmed().isEmpty()) return;
    t = QStringLiteral("0");
    if (c == Champ::mobile || c == Champ::carte) recalculer(Champ::recu);
    changer(Portee::totaux);
}

// The chosen sales and the discount survive this reset, unlike the one in finirEnregistrement().
// The amount received becomes empty while the other amounts become 0.
void EncaissementEtat::reinitialiserPaiement() {
    recu_.clear();
    especes_ = mobile_ = carte_ = avoir_ = QStringLiteral("0");
    nomClient_.clear();
    client_.reset();
    inclureArdoise_ = false;
    modePaiement_ = kComptant;
    changer(Portee::detail);
}

// ---- Amounts ----

QList<VenteAEncaisser> EncaissementEtat::commandesChoisies() const {
    // Follows the order of the list, not the order of choosing, and skips a chosen id that the
    // list does not contain.
    QList<VenteAEncaisser> r;
    for (const VenteAEncaisser& v : ventes_)
        if (selection_.contains(v.id)) r.append(v);
    return r;
}

QList<VenteAEncaisser> EncaissementEtat::ventesListees() const {
    QList<VenteAEncaisser> r;
    for (const VenteAEncaisser& v : ventes_)
        if (encaissement::correspond(v, recherche_)) r.append(v);
    return r;
}

// A sale whose lines are not there yet contributes an empty list, so check echecLignes() and
// chargementLignes() before relying on the result.
QList<LigneVente> EncaissementEtat::lignesCumulees() const {
    QList<QList<LigneVente>> parVente;
    for (const VenteAEncaisser& v : commandesChoisies()) parVente.append(lignesParVente_.value(v.id));
    return encaissement::cumulerLignes(parVente);
}

void EncaissementEtat::_definirSelection(const QList<VenteAEncaisser>& ventes,
                                         const QHash<qint64, QList<LigneVente>>& lignes) {
    chargement_ = false;
    ventes_ = ventes;
    selection_.clear();
    for (const VenteAEncaisser& v : ventes_) selection_.append(v.id);
    lignesParVente_ = lignes;
    lignesNonLues_.clear();
    changer(Portee::tout);
}

// Before discount and debt: sales of 12 000 and 3 500 give 15 500, and an empty choice gives the
// default amount.
Montant EncaissementEtat::totalCommandesChoisies() const {
    Montant t;
    for (const VenteAEncaisser& v : commandesChoisies()) t += v.montantTotal;
    return t;
}

// The amounts stay as typed text here. Without a picked client soldeClient keeps its default, even
// when a name was typed.
encaissement::Saisies EncaissementEtat::saisies() const {
    encaissement::Saisies s;
    s.totalCommandes = totalCommandesChoisies();
    s.remiseFcfa = remiseFcfa_;
    if (client_) s.soldeClient = client_->solde;
    s.inclureArdoise = inclureArdoise_;
    s.modePaiement = modePaiement_;
    s.montantPaye = recu_;
    s.especes = especes_;
    s.mobile = mobile_;
    s.carte = carte_;
    s.avoir = avoir_;
    s.clientNom = nomClient_;
    return s;
}

// ---- Cashing ----

void EncaissementEtat::encaisser(std::function<void()> fermer, std::function<void()> fini) {
    // Copied into the callbacks, as it may run long after this call has returned. Every way out
    // goes through it, so the caller hears back even when nothing was cashed.
    auto finir = [fini] {
        if (fini) fini();
    };
    if (selection_.isEmpty() || !db_ || !session_) return finir();
    // One snapshot serves the checks, the group sent and the receipt, so the three agree even if
    // the entries change during the call.
    const encaissement::Saisies s = saisies();
    const reglement::Reglement calcul = encaissement::reglement(s);
    if (const auto refus = encaissement::verifier(s)) {
        Q_EMIT avertissement(refus->texte, refus->titre);
        return finir();
    }
    encaissementEnCours_ = true;
    changer(Portee::totaux);

    // Built before the task starts: a silent reload may alter the choice and the lines while the
    // worker runs.
    const EncaissementGroupe g = groupeAEncaisser(s, calcul);
    Recu recu = recuAImprimer(g, calcul);

    DatabaseService* db = db_;
    const SessionUtilisateur* session = session_;
    // The credit note goes with the cashing on the worker: it is made even when the screen closes
    // meanwhile.
    auto travail = [db, session, h = &horloge_, g] {
        // The clock is passed by address, so it must outlive the task, just as the database
        // service and the session must.
        return CaisseEncaissementService(*db, *session).encaisser(g, *h);
    };
    tache::lancer(this, travail, [this, fermer, finir, recu](tache::Issue<ResultatEncaissement> r) mutable {
        // The choice and the entries are not touched, so the cashier can correct them and try
        // again.
        auto echec = [&](const QString& texte, const QString& titre) {
            encaissementEnCours_ = false;
            changer(Portee::totaux);
            Q_EMIT avertissement(texte, titre);
            finir();
        };
        // A colleague cashed or cancelled one of the sales: nothing cashed, the list is read again.
        const bool dejaTraitees = !r.ok() && r.echec.est<VentesDejaTraiteesException>();
        if (!r.ok() && !dejaTraitees)
            return echec(tache::texteEchec(r, kEchecEncaissement, enregistrement::kVenteNonEnregistree),
                         tache::titreEchec(r));
        // A recorded cashing is recognised by its id: an answer without one is treated like the
        // exception for sales already handled.
        if (dejaTraitees || !r->id) {
            echec(QStringLiteral("Erreur lors de l'encaissement — une des commandes vient peut-être d'être traitée "
                                 "par un collègue."),
                  QStringLiteral("Erreur"));
            charger(true);
            return;
        }
        const ResultatEncaissement& i = *r;
        // From here on the cashing is recorded. The dialog closes before the banner is sent and
        // before the entries it edits are reset.
        if (fermer) fermer();
        ApresPaiementService::Paiement apres{.origine = ApresPaiementService::Origine::encaissement,
                                             .paye = recu.paye,
                                             .especes = recu.especes,
                                             .boutique = config_.value_or(ConfigCave{})};
        annoncerEncaissement(i, apres);
        apresPaiement(apres);
        // The number exists only now; the rest of the receipt was fixed before the call.
        recu.id = *i.id;
        finirEnregistrement(recu, finir);
    });
}

EncaissementGroupe EncaissementEtat::groupeAEncaisser(const encaissement::Saisies& s,
                                                      const reglement::Reglement& calcul) const {
    EncaissementGroupe g;
    if (client_) g.clientId = client_->id;
    g.clientNom = s.clientNom.trimmed();
    g.venteIds = selection_;
    // The debt is settled only when it was asked for, a client is picked and the balance is above
    // zero. With the box ticked, a balance of 5 000 gives 5 000, while 0 or a negative balance
    // leaves the field at its default.
    if (inclureArdoise_ && client_ && client_->solde > Montant()) g.detteReglee = client_->solde;
    g.montantCarte = Montant::lireChiffresDecimaux(s.carte);
    g.montantEspeces = Montant::lireChiffresDecimaux(s.especes);
    g.montantMobile = Montant::lireChiffresDecimaux(s.mobile);
    g.montantPaye = Montant::lireChiffresDecimaux(s.montantPaye);
    g.remise = encaissement::remise(s);
    g.modePaiement = modePaiement_;
    // Taken from the calculation, not from a typed field.
    g.soldeUtilise = calcul.creditUtilise;
    g.versCompte = Montant::lireChiffresDecimaux(s.avoir);
    return g;
}

// The receipt as the cashing will print it, before its number is known.
EncaissementEtat::Recu EncaissementEtat::recuAImprimer(const EncaissementGroupe& g,
                                                       const reglement::Reglement& calcul) const {
    Recu recu;
    recu.lignes = lignesCumulees();
    recu.nom = g.clientNom.isEmpty() ? QStringLiteral("Ordinaire") : g.clientNom;
    recu.total = calcul.total;
    recu.remise = g.remise;
    recu.paye = g.montantPaye;
    recu.rendu = calcul.rendu;
    recu.especes = g.montantEspeces;
    recu.mobile = g.montantMobile;
    recu.carte = g.montantCarte;
    recu.versCompte = g.versCompte;
    recu.mode = modePaiement_;
    // A credit cashing for a new name gets an account: the receipt names no walk-in then.
    recu.passage = !g.clientId && modePaiement_ != kCredit;
    // Sorted on the receipt's own copy: sales chosen as 42, 17, 30 print as 17, 30, 42, while the
    // group keeps the order of choosing.
    recu.commandes = g.venteIds;
    std::sort(recu.commandes.begin(), recu.commandes.end());
    return recu;
}

// The banner of a recorded cashing, and its change credit note for the ticket after it.
void EncaissementEtat::annoncerEncaissement(const ResultatEncaissement& i, ApresPaiementService::Paiement& apres) {
    // The caller must have checked that the id is present.
    const QString numero = QString::number(*i.id);
    // Three outcomes: no note due, a note due and recorded, or a note due but not made. In the
    // last case the cashing still stands; only the error is told, and apres keeps no note to
    // print.
    if (i.avoirDu) {
        if (!i.avoir)
            Q_EMIT message(QStringLiteral("Erreur lors de l'enregistrement de l'avoir"), true);
        else {
            Q_EMIT message(QStringLiteral("Encaissement N°") + numero + QStringLiteral(" enregistré. Avoir de ") +
                               texteMontant(i.avoir->montant, StyleMontant::ecran) + QStringLiteral(" enregistré."),
                           false);
            apres.avoir = *i.avoir;
        }
    } else {
        Q_EMIT message(QStringLiteral("Encaissement N°") + numero + QStringLiteral(" enregistré"), false);
    }
}

void EncaissementEtat::apresPaiement(const ApresPaiementService::Paiement& paiement) {
    // With neither a note to print nor a drawer to open, no task is started.
    if (!paiement.avoir && !ApresPaiementService::ouvreTiroir(paiement)) return;
    if (!db_ || !session_) return;
    DatabaseService* db = db_;
    const SessionUtilisateur* session = session_;
    ImprimanteTicket* imprimante = &imprimante_;
    // The banner told the note; a ticket that did not print or reach the queue says why.
    tache::lancer(
        this,
        [db, session, imprimante, paiement] {
            return ApresPaiementService(*db, *session, *imprimante).apresPaiement(paiement);
        },
        [this](tache::Issue<ResultatImpression> r) {
            // A task that ended well may still carry a text saying why the ticket did not come
            // out. Only an empty text means there is nothing to tell.
            const QString texte =
                r.ok() ? r->value_or(QString()) : tache::texteEchec(r, QStringLiteral("l'impression a échoué."));
            if (!texte.isEmpty()) Q_EMIT message(QStringLiteral("Ticket d'avoir non imprimé : ") + texte, true);
        });
}

void EncaissementEtat::finirEnregistrement(const Recu& recu, std::function<void()> fini) {
    // The next cashing starts from clean entries; the locks of the cashed sales stay as they are.
    encaissementEnCours_ = false;
    // The destructor releases the locks of whatever selection_ holds, so emptying it here also
    // keeps the cashed sales out of that release.
    selection_.clear();
    lignesParVente_.clear();
    lignesNonLues_.clear();
    modePaiement_ = kComptant;
    recu_.clear();
    remisePct_.clear();
    nomClient_.clear();
    especes_ = mobile_ = carte_ = avoir_ = QStringLiteral("0");
    remiseFcfa_ = QStringLiteral("0");
    client_.reset();
    inclureArdoise_ = false;
    changer(Portee::tout);
    // Runs before the reload, so the caller does not wait for another read of the list.
    if (fini) fini();
    // The receipt is captured by value because the fields it came from are now empty. The signal
    // leaves once the read has ended, even if it failed, so the receipt is still offered.
    charger(true, [this, recu] { Q_EMIT encaissementEnregistre(recu); });
}
