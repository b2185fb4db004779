/*
 * Creates, pays out, writes off and lists money credit notes. What remains on a note is not
 * stored: it is the amount less the sum of its payouts, computed by the shared SELECT for the
 * lists and again in payerAvoir under a row lock. Creation and payout go through caisse::ecrire
 * with the session's register, while a write-off is a single guarded UPDATE. For change left on a
 * sale, preparerAvoirMonnaie comes before the caller's write and lireAvoirMonnaie after it, with
 * the id obtained. A stored note whose read-back fails is rebuilt from the values in memory.
 */
#include "services/retours/avoirs_service.h"

#include "platform/dates_stockage.h"
#include "platform/journal.h"
#include "services/caisse/ecriture_caisse.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"

// The three arguments are kept as references, so they must outlive this object.
AvoirsService::AvoirsService(DatabaseService& db, const SessionUtilisateur& session, const Horloge& horloge)
    : db_(db), session_(session), horloge_(horloge) {}

std::optional<Avoir> AvoirsService::creerAvoir(const QString& clientNom, Montant montant, const QString& motif,
                                               const QString& notes, std::optional<qint64> folioId) {
    // Tested before the session, so a zero amount gives nothing rather than an exception, even
    // with nobody signed in.
    if (montant <= Montant()) return std::nullopt;
    // The change credit note follows a sale or a cashing; the hand-made one needs the credit-note right.
    const auto connecte = session_.userId();
    if (!connecte) throw DroitRefuseException(QStringLiteral("Aucun utilisateur connecté."));
    // Any one of the three rights is enough; the refusal needs all of them to be missing.
    if (!session_.hasSousAccess(droits::kVenteEncaisser) && !session_.hasSousAccess(droits::kAvoirsClients) &&
        !session_.hasSousAccess(droits::kEncaisserVentesEnAttente))
        throw DroitRefuseException(QStringLiteral("Vous n'avez pas le droit de créer un avoir."));
    const qint64 userId = *connecte;
    const QString agentNom = session_.userNomComplet();
    const std::optional<qint64> caisseId = session_.caisseId();
    const QString caisseNom = session_.caisseNom();

    // A blank name is replaced before the insert, so the row and the note rebuilt by _avoirEcrit
    // carry the same one.
    const QString nom = clientNom.trimmed().isEmpty() ? QStringLiteral("Ordinaire") : clientNom.trimmed();
    // Worked out once, before the write: the inserted row and a rebuilt note then share the same
    // day, even if midnight passes in between.
    const std::optional<QDate> expiration = _calculerDateExpiration();
    qint64 id = 0;
    try {
        // The insert must use the executor handed over by ecrire, not db_, to be part of the
        // register write it guards.
        const DbResultat r = caisse::ecrire(db_, caisseId, [&](SqlExecuteur& c) {
            return c.executer(
                QStringLiteral(
                    "INSERT INTO avoirs (client_nom, montant, motif, notes, cree_par, agent_nom_cache, caisse_id, "
                    "caisse_texte, folio_id, date_expiration) VALUES (:nom, :montant, :motif, :notes, :cp, "
                    ":anom, :caisse, :ctxt, :folio, :dexp)"),
                {{QStringLiteral("nom"), nom},
                 {QStringLiteral("montant"), montant},
                 {QStringLiteral("motif"), motif},
                 {QStringLiteral("notes"), notes},
                 {QStringLiteral("cp"), userId},
                 {QStringLiteral("anom"), nulSiVide(agentNom)},
                 {QStringLiteral("caisse"), caisseId},
                 {QStringLiteral("ctxt"), nulSiVide(caisseNom)},
                 {QStringLiteral("folio"), folioId},
                 {QStringLiteral("dexp"), expiration ? SqlValeur(datesstockage::jour(*expiration)) : SqlValeur()}});
        });
        id = qint64(r.dernierId);
    } catch (const std::exception& e) {
        journal::erreur("AvoirsService.creerAvoir", e);
        throw;
    }
    // The row exists from here on, so the answer must hold a note whatever the read gives.
    if (auto lu = _relireEcrit(id)) return lu;
    return _avoirEcrit(id, nom, montant, motif, expiration);
}

std::optional<Avoir> AvoirsService::_relireEcrit(qint64 id) {
    try {
        return getAvoirById(id);
    } catch (const std::exception&) {
        // Logged by the read. The row is stored: a failed read-back must not make the caller believe
        // nothing was created (a sale and its change note would look refused, and be made again).
        return std::nullopt;
    }
}

// Fields it does not set, such as the notes and the folio, keep the defaults of Avoir. The
// creation time comes from the application's clock at this call, so it can differ slightly from
// the stored one.
Avoir AvoirsService::_avoirEcrit(qint64 id, const QString& nom, Montant montant, const QString& motif,
                                 std::optional<QDate> expiration) {
    Avoir a;
    a.id = id;
    a.clientNom = nom;
    a.montant = montant;
    a.motif = motif;
    a.createdAt = horloge_.maintenant();
    a.agentNom = session_.userNomComplet();
    a.agentLogin = session_.login();
    // The expiry is a whole day; midnight only fills the time part and does not mean the note ends
    // at that hour.
    if (expiration) a.dateExpiration = QDateTime(*expiration, QTime(0, 0));
    return a;
}

// Writes nothing and does not check the amount. A blank name stays blank here; lireAvoirMonnaie
// puts "Ordinaire" in its place if it has to rebuild the note.
AvoirMonnaie AvoirsService::preparerAvoirMonnaie(const QString& clientNom, Montant montant) {
    return {clientNom.trimmed(), montant, _calculerDateExpiration()};
}

Avoir AvoirsService::lireAvoirMonnaie(qint64 avoirId, const AvoirMonnaie& avoir, qint64 folioId) {
    if (auto lu = _relireEcrit(avoirId)) return *lu;
    // The reason is rebuilt from the folio: 42 gives "Trop perçu — vente N°42".
    return _avoirEcrit(avoirId, avoir.clientNom.isEmpty() ? QStringLiteral("Ordinaire") : avoir.clientNom,
                       avoir.montant, QStringLiteral("Trop perçu — vente N°") + QString::number(folioId),
                       avoir.expiration);
}

bool AvoirsService::payerAvoir(qint64 avoirId, Montant montant, const QString& mode, const QString& notes) {
    if (montant <= Montant()) return false;
    // The comparison is exact, so "Especes" with a capital is refused. Like the amount, the mode
    // is judged before the right, and gives false rather than an exception.
    if (mode != u"especes" && mode != u"mobile" && mode != u"carte") return false;
    const qint64 userId = droits::exiger(session_, Droit::avoirsClients, QStringLiteral("de payer un avoir"));
    const std::optional<qint64> caisseId = session_.caisseId();
    try {
        // Both refusals inside the lambda come before the INSERT, so a false result leaves no
        // payout behind.
        return caisse::ecrire(db_, caisseId, [&](SqlExecuteur& c) {
            // Then the credit note's row, locked: a second post waits here and then reads the payouts
            // this one committed.
            const DbResultat a = c.executer(
                QStringLiteral("SELECT montant FROM avoirs WHERE id = :id AND declasse_at IS NULL FOR UPDATE"),
                {{QStringLiteral("id"), avoirId}});
            if (a.vide()) return false;
            // The sum must be read after the lock. On a note of 50 with two posts paying 40 each,
            // the second then finds 40 settled and 10 left, and is refused; summing first would
            // let both see 50.
            const DbResultat p = c.executer(
                QStringLiteral("SELECT COALESCE(SUM(montant), 0) AS regle FROM avoirs_paiements WHERE avoir_id = :id"),
                {{QStringLiteral("id"), avoirId}});
            const Montant restant = a.lignes.first().montant(QStringLiteral("montant")) -
                                    (p.vide() ? Montant() : p.lignes.first().montant(QStringLiteral("regle")));
            // One hundredth of tolerance: with 30.00 left, 30.01 passes and 30.02 does not. The
            // remainder can thus end at -0.01, which getAvoirsSoldes still counts as settled.
            if (montant > restant + Montant::centimes(1)) return false;
            // The note's own row is not updated; this new payout is what lowers the remainder in
            // every later read.
            c.executer(
                QStringLiteral("INSERT INTO avoirs_paiements (avoir_id, montant, mode_paiement, notes, cree_par, "
                               "agent_nom_cache, caisse_id, caisse_texte) VALUES (:aid, :montant, :mode, :notes, "
                               ":cp, :anom, :caisse, :ctxt)"),
                {{QStringLiteral("aid"), avoirId},
                 {QStringLiteral("montant"), montant},
                 {QStringLiteral("mode"), mode},
                 {QStringLiteral("notes"), notes},
                 {QStringLiteral("cp"), userId},
                 {QStringLiteral("anom"), nulSiVide(session_.userNomComplet())},
                 {QStringLiteral("caisse"), caisseId},
                 {QStringLiteral("ctxt"), nulSiVide(session_.caisseNom())}});
            return true;
        });
    } catch (const std::exception& e) {
        journal::erreur("AvoirsService.payerAvoir", e);
        throw;
    }
}

bool AvoirsService::declasserAvoir(qint64 avoirId, const QString& motif) {
    const QString m = motif.trimmed();
    if (m.isEmpty()) return false;
    const qint64 userId = droits::exiger(session_, Droit::avoirsClients, QStringLiteral("de déclasser un avoir"));
    // The right alone is not enough: an administrator's session is required as well.
    if (!session_.estAdmin())
        throw DroitRefuseException(QStringLiteral("Seul un administrateur peut déclasser un avoir."));
    try {
        // The null test on declasse_at keeps the first author, time and reason when two posts
        // write off the same note. The time is the database's, not that of horloge_. The remainder
        // is not looked at, so a partly paid note can be written off and keeps its payouts.
        const DbResultat r = db_.query(
            QStringLiteral("UPDATE avoirs SET declasse_at = NOW(), declasse_par = :dp, declasse_agent_nom_cache = "
                           ":danom, declasse_motif = :motif WHERE id = :id AND declasse_at IS NULL"),
            {{QStringLiteral("dp"), userId},
             {QStringLiteral("danom"), nulSiVide(session_.userNomComplet())},
             {QStringLiteral("motif"), m},
             {QStringLiteral("id"), avoirId}});
        // False stands for an unknown id as well as for a note already written off.
        return r.lignesAffectees > 0;
    } catch (const std::exception& e) {
        journal::erreur("AvoirsService.declasserAvoir", e);
        throw;
    }
}

namespace {

// Every credit note with its creator, its write-off author and the sum of its payouts.
const QString kLectureAvoirs = QStringLiteral(
    "SELECT * FROM (SELECT a.id, a.client_nom, a.montant, a.motif, a.numero_ticket, a.notes, a.created_at, "
    "a.folio_id, a.date_expiration, a.declasse_at, a.declasse_motif, "
    "COALESCE(a.agent_nom_cache, u.nom, '') AS agent_nom, COALESCE(u.login, '') AS agent_login, "
    "COALESCE(a.declasse_agent_nom_cache, u2.nom, '') AS declasse_agent_nom, "
    "COALESCE(SUM(ap.montant), 0) AS montant_regle "
    "FROM avoirs a LEFT JOIN utilisateurs u ON u.id = a.cree_par "
    "LEFT JOIN utilisateurs u2 ON u2.id = a.declasse_par "
    "LEFT JOIN avoirs_paiements ap ON ap.avoir_id = a.id GROUP BY a.id) t WHERE ");

}  // namespace

// The condition applies outside the grouped subquery, which is what lets it use montant_regle like
// a plain column. It cannot be empty, since the SELECT ends with WHERE. Both condition and ordre
// are joined into the SQL as they are, so they must stay fixed text, with values passed through
// params.
QList<Avoir> AvoirsService::_lire(const QString& condition, const QString& ordre, const SqlParams& params,
                                  const char* operation) {
    try {
        const DbResultat r = db_.query(kLectureAvoirs + condition + ordre, params);
        QList<Avoir> liste;
        liste.reserve(r.lignes.size());
        for (const DbLigne& l : r.lignes) liste.append(Avoir::fromJson(l));
        return liste;
    } catch (const std::exception& e) {
        journal::erreur(operation, e);
        throw;
    }
}

std::optional<Avoir> AvoirsService::getAvoirById(qint64 avoirId) {
    // No filter on the state: a settled or written-off note is found too.
    const QList<Avoir> r = _lire(QStringLiteral("id = :id"), QStringLiteral(" LIMIT 1"),
                                 {{QStringLiteral("id"), avoirId}}, "AvoirsService.getAvoirById");
    if (r.isEmpty()) return std::nullopt;
    return r.first();
}

QList<Avoir> AvoirsService::getAvoirsNonSoldes() {
    // The threshold sits below one hundredth: 50.00 with 49.99 paid leaves 0.01 and is still
    // listed. getAvoirsSoldes uses the opposite test on the same limit, so change both together or
    // a note could appear in both lists or in neither.
    return _lire(QStringLiteral("(montant - montant_regle) > 0.001 AND declasse_at IS NULL"),
                 QStringLiteral(" ORDER BY created_at DESC, id DESC"), {}, "AvoirsService.getAvoirsNonSoldes");
}

QList<Avoir> AvoirsService::getAvoirsSoldes() {
    return _lire(QStringLiteral("(montant - montant_regle) <= 0.001 AND declasse_at IS NULL"),
                 QStringLiteral(" ORDER BY created_at DESC, id DESC"), {}, "AvoirsService.getAvoirsSoldes");
}

QList<Avoir> AvoirsService::getAvoirsDeclasses() {
    // Settled or not, a written-off note is listed here and is excluded from the other two lists.
    return _lire(QStringLiteral("declasse_at IS NOT NULL"), QStringLiteral(" ORDER BY declasse_at DESC, id DESC"), {},
                 "AvoirsService.getAvoirsDeclasses");
}

std::optional<QDate> AvoirsService::_calculerDateExpiration() {
    try {
        // The setting comes from the shop with the lowest id, whichever register the session is
        // on.
        const DbResultat r = db_.query(QStringLiteral(
            "SELECT avoir_monnaie_validite_valeur, avoir_monnaie_validite_unite FROM boutiques ORDER BY id LIMIT 1"));
        if (r.vide()) return std::nullopt;
        bool ok = false;
        // Read as text and then converted, so a blank, a non-number or 0 all mean no expiry, while
        // "30" gives 30.
        const int n = r.lignes.first().texte(QStringLiteral("avoir_monnaie_validite_valeur")).trimmed().toInt(&ok);
        if (!ok || n < 1) return std::nullopt;
        // Only the exact text "mois" counts in months; any other unit is treated as days.
        const QString unite =
            r.lignes.first().texte(QStringLiteral("avoir_monnaie_validite_unite"), QStringLiteral("jours"));
        const QDateTime maintenant = horloge_.maintenant();
        // QDate::addMonths lowers the day to the end of a shorter month (31 January + 1 → end of February).
        if (unite == u"mois") return maintenant.date().addMonths(n);
        // The cast comes first so that the product is computed in 64 bits: 30000 days make
        // 2,592,000,000 seconds, more than a 32-bit int holds.
        return maintenant.addSecs(qint64(n) * 24 * 3600).date();
    } catch (const std::exception& e) {
        journal::erreur("AvoirsService._calculerDateExpiration", e);
        throw;
    }
}
