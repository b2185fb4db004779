/*
 * Reads the data of a client statement through the shared DatabaseService: the list of active
 * clients, then one client's movements over a period. Movements come from three tables with
 * separate queries, are converted to one common type and are merged by date in memory. Database
 * errors are logged with the method's name and rethrown, so the caller must handle the exception.
 */
#include "services/vente/historique_mouvements_service.h"

#include "platform/journal.h"
#include "services/commun/database_service.h"

#include <algorithm>

QList<ClientSolde> HistoriqueMouvementsService::getClients(const QString& recherche) {
    const QString q = recherche.trimmed();
    QList<ClientSolde> clients;
    try {
        SqlParams p;
        QString condition;
        // The condition and its parameter are added together; a blank search leaves both out and
        // lists the active clients in full. The name :q occurs twice but is bound once.
        if (!q.isEmpty()) {
            condition = QStringLiteral(" AND (nom LIKE CONCAT('%', :q, '%') OR telephone LIKE CONCAT('%', :q, '%'))");
            p.insert(QStringLiteral("q"), q);
        }
        // A client whose balance is NULL is read as 0.
        const DbResultat r = db_.query(
            QStringLiteral("SELECT id, nom, telephone, COALESCE(solde, 0) AS solde FROM clients WHERE actif = 1%1 "
                           "ORDER BY nom")
                .arg(condition),
            p);
        clients.reserve(r.lignes.size());
        for (const DbLigne& l : r.lignes) clients.append(ClientSolde::fromJson(l));
    } catch (const std::exception& e) {
        journal::erreur("HistoriqueMouvementsService.getClients", e);
        throw;
    }
    return clients;
}

QList<MouvementClient> HistoriqueMouvementsService::getMouvements(qint64 clientId, const QDate& du, const QDate& au,
                                                                  const QString& filtre) {
    const bool tous = filtre == u"tous";
    // An unknown filter returns here, before the database is touched.
    if (!tous && filtre != u"vente" && filtre != u"versement" && filtre != u"retour") return {};
    const SqlParams p{{QStringLiteral("cid"), clientId}, {QStringLiteral("du"), du}, {QStringLiteral("au"), au}};
    // One window serves the three queries, so each table needs client_id and created_at. With au =
    // 31 March, a movement at 23:59:59 that day is kept and one at 00:00:00 on 1 April is not.
    const QString fenetre =
        QStringLiteral("client_id = :cid AND created_at >= :du AND created_at < DATE_ADD(:au, INTERVAL 1 DAY)");
    // Filled only by complete queries: if a later one throws, the rows already gathered are
    // dropped with the exception.
    QList<MouvementClient> mouvements;
    try {
        if (tous || filtre == u"vente") {
            const DbResultat r = db_.query(
                QStringLiteral("SELECT id, created_at, montant_total AS montant, COALESCE(montant_paye, 0) AS paye, "
                               "mode_paiement FROM folios WHERE %1 ORDER BY created_at")
                    .arg(fenetre),
                p);
            for (const DbLigne& l : r.lignes) mouvements.append(MouvementClient::depuisFolio(l));
        }
        if (tous || filtre == u"versement") {
            const DbResultat r = db_.query(
                QStringLiteral("SELECT id, created_at, montant FROM versements_client WHERE %1 ORDER BY created_at")
                    .arg(fenetre),
                p);
            for (const DbLigne& l : r.lignes) mouvements.append(MouvementClient::depuisVersement(l));
        }
        if (tous || filtre == u"retour") {
            const DbResultat r = db_.query(
                QStringLiteral("SELECT id, created_at, montant FROM retour_produit WHERE %1 ORDER BY created_at")
                    .arg(fenetre),
                p);
            for (const DbLigne& l : r.lignes) mouvements.append(MouvementClient::depuisRetour(l));
        }
    } catch (const std::exception& e) {
        journal::erreur("HistoriqueMouvementsService.getMouvements", e);
        throw;
    }
    // Each query sorts only its own rows, so the joined list needs this sort. It is stable: at
    // equal times a sale stays before a payment, and a payment before a return.
    std::stable_sort(mouvements.begin(), mouvements.end(),
                     [](const MouvementClient& a, const MouvementClient& b) { return a.createdAt < b.createdAt; });
    return mouvements;
}
