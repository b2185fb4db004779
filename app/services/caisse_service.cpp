/*
 * Tells whether a register is held by a recent closing, and reads stored closings back as history
 * entries. The lock read answers a ready sentence or nothing, and exigerCaisseLibre only turns
 * that sentence into an exception. The history readers share one column list and one row
 * conversion, so they differ in their filters alone. Failures are caught and logged here, never
 * passed on: a caller gets the same empty answer for a failed read as for no match.
 */
#include "services/caisse_service.h"

#include "platform/journal.h"
#include "services/database_service.h"

std::optional<QString> CaisseService::caisseVerrouilleeMessage(std::optional<qint64> caisseId) {
    if (!caisseId) return std::nullopt;
    try {
        // The server's clock decides: posts' clocks may drift.
        const DbResultat r = db_.query(
            QStringLiteral("SELECT u.nom AS nom FROM caisses c LEFT JOIN utilisateurs u ON u.id = c.verrouillee_par "
                           "WHERE c.id = :id AND c.verrouillee_par IS NOT NULL "
                           "AND c.verrouillee_depuis >= NOW() - INTERVAL 30 MINUTE LIMIT 1"),
            {{QStringLiteral("id"), *caisseId}});
        // No row stands for an unknown register, one without a lock, or one whose lock has aged
        // out: a lock taken 31 minutes ago no longer blocks, even if nobody cleared it.
        if (r.vide()) return std::nullopt;
        // The LEFT JOIN keeps the row of a lock whose user cannot be found, so the register still
        // counts as being closed; the fallback names the holder in that case and when the stored
        // name is blank.
        QString nom = r.lignes.first().texte(QStringLiteral("nom")).trimmed();
        if (nom.isEmpty()) nom = QStringLiteral("un autre utilisateur");
        return QStringLiteral("Cette caisse est en cours de clôture par %1, veuillez patienter.").arg(nom);
    } catch (const std::exception& e) {
        journal::ecrire(QStringLiteral("CaisseService.caisseVerrouilleeMessage error: ") + texteErreur(e));
        return std::nullopt;
    }
}

void CaisseService::exigerCaisseLibre(std::optional<qint64> caisseId) {
    if (auto message = caisseVerrouilleeMessage(caisseId)) throw CaisseVerrouilleeException(*message);
}

// ---------------------------------------------------------------- closing records

namespace {

// Every reader of a closing takes the same columns: NULL amounts read as 0, the agent and register
// names fall back to the joined rows.
const QString kColonnesArret = QStringLiteral(
    "SELECT a.id, a.periode_debut, a.periode_fin, a.created_at, a.nb_transactions, a.cree_par, a.caisse_id, "
    "COALESCE(a.statut, 'actif') AS statut, "
    "COALESCE(a.sys_especes, 0) AS sys_especes, COALESCE(a.avoirs_crees, 0) AS avoirs_crees, "
    "COALESCE(a.vers_compte_client, 0) AS vers_compte_client, "
    "COALESCE(a.avoirs_payes_especes, 0) AS avoirs_payes_especes, "
    "COALESCE(a.depenses_caisse, 0) AS depenses_caisse, "
    "COALESCE(a.retours_produits_especes, 0) AS retours_produits_especes, "
    "COALESCE(a.avances_salaire_caisse, 0) AS avances_salaire_caisse, "
    "COALESCE(a.remboursements_avance_caisse, 0) AS remboursements_avance_caisse, "
    "COALESCE(a.cnt_especes, 0) AS cnt_especes, COALESCE(a.sys_mobile, 0) AS sys_mobile, "
    "COALESCE(a.cnt_mobile, 0) AS cnt_mobile, COALESCE(a.sys_carte, 0) AS sys_carte, "
    "COALESCE(a.cnt_carte, 0) AS cnt_carte, COALESCE(a.avoirs_payes_mobile, 0) AS avoirs_payes_mobile, "
    "COALESCE(a.avoirs_payes_carte, 0) AS avoirs_payes_carte, "
    "COALESCE(a.depenses_caisse_mobile, 0) AS depenses_caisse_mobile, "
    "COALESCE(a.depenses_caisse_carte, 0) AS depenses_caisse_carte, "
    "COALESCE(a.echange_ajout_especes, 0) AS echange_ajout_especes, "
    "COALESCE(a.echange_ajout_mobile, 0) AS echange_ajout_mobile, "
    "COALESCE(a.echange_ajout_carte, 0) AS echange_ajout_carte, "
    "COALESCE(a.echange_retour_especes, 0) AS echange_retour_especes, "
    "COALESCE(a.echange_retour_mobile, 0) AS echange_retour_mobile, "
    "COALESCE(a.echange_retour_carte, 0) AS echange_retour_carte, "
    "COALESCE(a.manque_surplus_stock, 0) AS manque_surplus_stock, COALESCE(a.notes, '') AS notes, "
    "COALESCE(NULLIF(a.agent_texte, ''), u.nom) AS agent_nom, "
    "COALESCE(NULLIF(a.caisse_texte, ''), c.nom, '-') AS caisse_nom "
    "FROM caisses_arrets a LEFT JOIN utilisateurs u ON u.id = a.cree_par LEFT JOIN caisses c ON c.id = a.caisse_id ");

// A row without a readable id fails the whole read, as an unreadable table would.
QList<ArretHistorique> arretsDe(const DbResultat& r) {
    QList<ArretHistorique> arrets;
    arrets.reserve(r.lignes.size());
    for (const DbLigne& l : r.lignes) {
        auto a = ArretHistorique::depuisLigne(l);
        // Thrown into the catch of whichever reader called: one bad row empties the whole answer
        // instead of leaving a history that silently lacks a closing.
        if (!a) throw std::runtime_error("identifiant d'arrêt illisible");
        arrets.append(std::move(*a));
    }
    return arrets;
}

}  // namespace

QList<ArretHistorique> CaisseService::getHistorique(const QString& recherche, std::optional<qint64> caisseId,
                                                    const QDate& du, const QDate& au) {
    try {
        // Fixed fragments only; every value is bound.
        QString sql = kColonnesArret + QStringLiteral(
                                           "WHERE COALESCE(a.statut, 'actif') <> 'annule' AND a.created_at >= :du "
                                           "AND a.created_at < :lendemain");
        // Half-open range, so the last day counts in full: from 3 to 5 March gives created_at >= 3
        // March 00:00 and < 6 March 00:00, and a closing at 23:59:59 on the 5th is kept.
        SqlParams p{{QStringLiteral("du"), du.startOfDay()}, {QStringLiteral("lendemain"), au.addDays(1).startOfDay()}};
        if (!recherche.isEmpty()) {
            // The parentheses matter: AND binds tighter than OR, so without them a match on
            // agent_texte would skip the date and status filters. Both names are searched because
            // the displayed agent comes from either one.
            sql += QStringLiteral(" AND (u.nom LIKE :motif OR a.agent_texte LIKE :motif)");
            p.insert(QStringLiteral("motif"), QStringLiteral("%") + recherche + QStringLiteral("%"));
        }
        // Without a register the closings of all registers are listed together.
        if (caisseId) {
            sql += QStringLiteral(" AND a.caisse_id = :caisse");
            p.insert(QStringLiteral("caisse"), *caisseId);
        }
        // Sorted newest first before the cut, so the limit drops the oldest closings; the id
        // settles the order of closings stamped with the same second.
        sql += QStringLiteral(" ORDER BY a.created_at DESC, a.id DESC LIMIT %1").arg(kMaxHistorique);
        return arretsDe(db_.query(sql, p));
    } catch (const std::exception& e) {
        journal::ecrire(QStringLiteral("CaisseService.getHistorique error: ") + texteErreur(e));
        return {};
    }
}

// No status filter here, unlike getHistorique: a cancelled closing is found too, and its statut
// column tells it apart.
std::optional<ArretHistorique> CaisseService::getArretHistoriqueParId(qint64 id) {
    try {
        const QList<ArretHistorique> a =
            arretsDe(db_.query(kColonnesArret + QStringLiteral("WHERE a.id = :id"), {{QStringLiteral("id"), id}}));
        if (a.isEmpty()) return std::nullopt;
        return a.first();
    } catch (const std::exception& e) {
        journal::ecrire(QStringLiteral("CaisseService.getArretHistoriqueParId error: ") + texteErreur(e));
        return std::nullopt;
    }
}
