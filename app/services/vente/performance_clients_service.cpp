/*
 * Ranks clients by what they bought over a period. One query sums the closed documents per client
 * and sorts by total; the rows are then numbered in the order received. The LEFT JOIN comes after
 * the grouping, so a group without a client row keeps its totals and gets default name, telephone,
 * id and balance. A failure is logged and rethrown.
 */
#include "services/vente/performance_clients_service.h"

#include "platform/journal.h"
#include "services/commun/database_service.h"

QList<PerformanceClient> PerformanceClientsService::getPerformances(const QDate& du, const QDate& au) {
    QList<PerformanceClient> rangs;
    try {
        const DbResultat r = db_.query(
            // The period's documents are summed per client first, so the join meets one row per client
            // instead of one per document.
            QStringLiteral(
                "SELECT COALESCE(c.nom, 'Client de passage') AS nom, COALESCE(c.telephone, '') AS telephone, "
                "COALESCE(c.id, 0) AS client_id, COALESCE(c.solde, 0) AS solde, a.nb_ventes, a.montant_total, "
                "a.montant_paye FROM (SELECT client_id, COUNT(*) AS nb_ventes, COALESCE(SUM(montant_total), 0) AS "
                "montant_total, COALESCE(SUM(montant_paye), 0) AS montant_paye FROM folios "
                "WHERE statut = 'ferme' AND created_at >= :du AND created_at < DATE_ADD(:au, INTERVAL 1 DAY) "
                "GROUP BY client_id) a LEFT JOIN clients c ON c.id = a.client_id "
                "ORDER BY a.montant_total DESC"),
            {{QStringLiteral("du"), du}, {QStringLiteral("au"), au}});
        rangs.reserve(r.lignes.size());
        int rang = 0;
        // Ranks start at 1 and follow the row order, so clients with equal totals get different,
        // consecutive ranks, in an order the query does not fix.
        for (const DbLigne& l : r.lignes) rangs.append(PerformanceClient::fromJson(l, ++rang));
    } catch (const std::exception& e) {
        journal::erreur("PerformanceClientsService", e);
        throw;
    }
    return rangs;
}
