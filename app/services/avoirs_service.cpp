/*
 * Creates a money credit note and reads one back, each with a single SQL statement on the shared
 * database service. Creation goes through its refusals first, then works out the expiry date,
 * inserts the row and returns whatever the read gives for the new id, so the caller gets the
 * stored row and not an echo of its arguments. Missing rights, a wrong author or a busy register
 * throw, while a failing insert or read is logged and gives nothing.
 */
#include "services/avoirs_service.h"

#include "platform/journal.h"
#include "services/caisse_service.h"
#include "services/database_service.h"
#include "services/droits_session.h"

AvoirsService::AvoirsService(DatabaseService& db, const SessionUtilisateur& session, const Horloge& horloge)
    : db_(db), session_(session), horloge_(horloge) {}

std::optional<Avoir> AvoirsService::creerAvoir(const QString& agentNom, std::optional<qint64> caisseId,
                                               const QString& caisseNom, const QString& clientNom,
                                               std::optional<qint64> userId, Montant montant, const QString& motif,
                                               const QString& notes, std::optional<qint64> folioId) {
    // This comes before the session checks, so an amount of 0 gives nothing without throwing, even
    // when nobody is signed in.
    if (montant <= Montant()) return std::nullopt;
    // The change credit note follows a sale or a cashing; the hand-made one needs the credit-note right.
    const auto connecte = session_.userId();
    if (!connecte) throw DroitRefuseException(QStringLiteral("Aucun utilisateur connecté."));
    if (!session_.hasSousAccess(droits::kVenteEncaisser) && !session_.hasSousAccess(droits::kAvoirsClients) &&
        !session_.hasSousAccess(droits::kEncaisserVentesEnAttente))
        throw DroitRefuseException(QStringLiteral("Vous n'avez pas le droit de créer un avoir."));
    // Both sides are optional: an absent `userId` differs from the signed-in id and is refused
    // too. Past this point `cree_par` can only receive the signed-in user.
    if (userId != connecte)
        throw DroitRefuseException(QStringLiteral("L'avoir doit être créé au nom de l'utilisateur connecté."));

    // Kept outside the `try` below, so that its exception reaches the caller instead of being
    // logged and turned into nothing.
    CaisseService(db_).exigerCaisseLibre(caisseId);

    // A name made only of spaces counts as empty and is stored as "Ordinaire".
    const QString nom = clientNom.trimmed().isEmpty() ? QStringLiteral("Ordinaire") : clientNom.trimmed();
    const std::optional<QDate> expiration = _calculerDateExpiration();
    try {
        const DbResultat r = db_.query(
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
             {QStringLiteral("dexp"),
              expiration ? SqlValeur(expiration->toString(QStringLiteral("yyyy-MM-dd"))) : SqlValeur()}});
        // Nothing can also come from this read, once the row is already written.
        return getAvoirById(qint64(r.dernierId));
    } catch (const std::exception& e) {
        journal::erreur("AvoirsService.creerAvoir", e);
        return std::nullopt;
    }
}

std::optional<Avoir> AvoirsService::getAvoirById(qint64 avoirId) {
    try {
        // The payments are summed per credit note by the grouping: 500 and 300 paid give a
        // `montant_regle` of 800, and no payment gives 0 instead of null. The cached agent names
        // win over the current names in `utilisateurs`.
        const DbResultat r = db_.query(
            QStringLiteral(
                "SELECT * FROM (SELECT a.id, a.client_nom, a.montant, a.motif, a.numero_ticket, a.notes, a.created_at, "
                "a.folio_id, a.date_expiration, a.declasse_at, a.declasse_motif, "
                "COALESCE(a.agent_nom_cache, u.nom, '') AS agent_nom, COALESCE(u.login, '') AS agent_login, "
                "COALESCE(a.declasse_agent_nom_cache, u2.nom, '') AS declasse_agent_nom, "
                "COALESCE(SUM(ap.montant), 0) AS montant_regle "
                "FROM avoirs a LEFT JOIN utilisateurs u ON u.id = a.cree_par "
                "LEFT JOIN utilisateurs u2 ON u2.id = a.declasse_par "
                "LEFT JOIN avoirs_paiements ap ON ap.avoir_id = a.id GROUP BY a.id) t WHERE id = :id LIMIT 1"),
            {{QStringLiteral("id"), avoirId}});
        if (r.vide()) return std::nullopt;
        return Avoir::fromJson(r.lignes.first());
    } catch (const std::exception& e) {
        journal::erreur("AvoirsService.getAvoirById", e);
        return std::nullopt;
    }
}

std::optional<QDate> AvoirsService::_calculerDateExpiration() {
    try {
        const DbResultat r = db_.query(QStringLiteral(
            "SELECT avoir_monnaie_validite_valeur, avoir_monnaie_validite_unite FROM boutiques ORDER BY id LIMIT 1"));
        if (r.vide()) return std::nullopt;
        bool ok = false;
        // The setting is read as text, so an empty or non-numeric value fails the conversion and,
        // like 0 or a negative number, means no expiry.
        const int n = r.lignes.first().texte(QStringLiteral("avoir_monnaie_validite_valeur")).trimmed().toInt(&ok);
        if (!ok || n < 1) return std::nullopt;
        const QString unite =
            r.lignes.first().texte(QStringLiteral("avoir_monnaie_validite_unite"), QStringLiteral("jours"));
        const QDateTime maintenant = horloge_.maintenant();
        // QDate::addMonths lowers the day to the end of a shorter month (31 January + 1 → end of February).
        if (unite == u"mois") return maintenant.date().addMonths(n);
        // Any unit other than "mois" counts as days. The product is made in 64 bits because 30000
        // days are already 2,592,000,000 seconds, more than a 32-bit `int` holds.
        return maintenant.addSecs(qint64(n) * 24 * 3600).date();
    } catch (const std::exception&) {
        // A setting that cannot be read does not stop the creation: the credit note is simply
        // issued without an expiry date.
        return std::nullopt;
    }
}
