/*
 * Ranks customers by what they bought over a period, counting closed folios only, and answers an
 * empty list when the query fails.
 */
#include "services/performance_clients_service.h"

#include "platform/journal.h"
#include "services/database_service.h"

// Both days count in full: `du` 1 March and `au` 3 March read up to, but not including, 4 March
// 00:00. Folios with no client_id share one row, whose client_id is 0. Ranks follow the SQL order
// from 1, so equal totals still get different ranks.
QList<PerformanceClient> PerformanceClientsService::getPerformances(const QDate& du, const QDate& au) {
    QList<PerformanceClient> rangs;
    try {
        const DbResultat r = db_.query(
            QStringLiteral(
                "SELECT COALESCE(c.nom, 'Client de passage') AS nom, COALESCE(c.telephone, '') AS telephone, "
                "COALESCE(c.id, 0) AS client_id, COALESCE(c.solde, 0) AS solde, COUNT(f.id) AS nb_ventes, "
                "COALESCE(SUM(f.montant_total), 0) AS montant_total, COALESCE(SUM(f.montant_paye), 0) AS montant_paye "
                "FROM folios f LEFT JOIN clients c ON c.id = f.client_id "
                "WHERE f.statut = 'ferme' AND f.created_at >= :du AND f.created_at < DATE_ADD(:au, INTERVAL 1 DAY) "
                "GROUP BY f.client_id, c.nom, c.telephone, c.id, c.solde "
                "ORDER BY montant_total DESC"),
            {{QStringLiteral("du"), du}, {QStringLiteral("au"), au}});
        rangs.reserve(r.lignes.size());
        int rang = 0;
        for (const DbLigne& l : r.lignes) rangs.append(PerformanceClient::fromJson(l, ++rang));
    } catch (const std::exception& e) {
        journal::erreur("PerformanceClientsService", e);
        return {};
    }
    return rangs;
}
