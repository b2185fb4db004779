#pragma once
// One row of the client performance ranking: a client (or one group of documents without a client
// row, "Client de passage") with what it bought over a period and its current balance.

#include "platform/db_types.h"
#include "platform/montant.h"

#include <QString>

class PerformanceClient {
public:
    int rang = 0;  // from 1, in the order the ranking statement returns the rows
    QString nom;
    QString telephone;
    qint64 nbVentes = 0;
    Montant montantTotal;
    Montant montantPaye;
    Montant solde;        // current balance; 0 without a client row
    Montant panierMoyen;  // montantTotal / nbVentes to the hundredth; 0 without sales

    // Missing or unreadable values count as 0 (texts as "").
    static PerformanceClient fromJson(const DbLigne& ligne, int rang);

    // What the period leaves unpaid; may be negative.
    Montant reste() const { return montantTotal - montantPaye; }
};
