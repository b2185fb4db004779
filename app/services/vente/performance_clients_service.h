#pragma once
// The client performance ranking: every closed sale document of a period grouped by its client id
// (documents without a client form one group, and each id that matches no client row one more,
// "Client de passage"), with counts, totals, the current balance and the average basket, by total
// bought. A light read service over the shared DatabaseService; the two dates are bound and the
// period is the half-open window [du 00:00:00, au + 1 day 00:00:00).

#include "models/performance_client.h"

#include <QDate>
#include <QList>

class DatabaseService;

class PerformanceClientsService {
public:
    explicit PerformanceClientsService(DatabaseService& db) : db_(db) {}

    // Rank order; empty on any failure.
    QList<PerformanceClient> getPerformances(const QDate& du, const QDate& au);

private:
    DatabaseService& db_;
};
