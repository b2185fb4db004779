#pragma once
// The read service behind the client statement: the active clients with their balance, narrowed by
// a search text, and for one client and one period the movements that make up that balance (sale
// documents, payments and refunds, product returns), oldest first. A light object over the shared
// DatabaseService; it writes nothing and keeps no state.
//
// Every value is bound: the search text travels as a parameter of LIKE CONCAT('%', :q, '%'), so a
// quote is literal while "%", "_" and a backslash keep their LIKE meaning. The period is the
// half-open window [du 00:00:00, au + 1 day 00:00:00).

#include "models/mouvement_client.h"

#include <QDate>
#include <QList>
#include <QString>

class DatabaseService;

class HistoriqueMouvementsService {
public:
    explicit HistoriqueMouvementsService(DatabaseService& db) : db_(db) {}

    // Active clients by name, matching the trimmed text in their name or telephone; empty on failure.
    QList<ClientSolde> getClients(const QString& recherche);
    // `filtre`: "tous", "vente", "versement" or "retour" (anything else reads nothing). Empty on any
    // failure, never a partial statement.
    QList<MouvementClient> getMouvements(qint64 clientId, const QDate& du, const QDate& au, const QString& filtre);

private:
    DatabaseService& db_;
};
