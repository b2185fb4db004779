#pragma once
// One row of the stock-movement journal, written inside the caller's transaction. Every writer of
// the system (sales, returns, exchanges, drink credits, counts, the stock service) goes through
// here with the names of models/mouvements_stock.h, so that the journal holds one shape of row.

#include "platform/db_types.h"

#include <QString>

#include <optional>

struct EcritureMouvement {
    qint64 boissonId = 0;
    QString type;       // mouvements::kEntree …
    Quantite quantite;  // positive; the direction follows from the type
    std::optional<Quantite> stockAvant;
    std::optional<Quantite> stockApres;
    QString motif;
    std::optional<QString> origineStock;  // "boutique" / "magasin"; none reads as the shop
    std::optional<QString> reference;
    std::optional<qint64> retraitId;
    std::optional<Montant> prixUnitaireRetrait;
    std::optional<qint64> createdBy;
    QString agentNom;                  // empty is stored as NULL
    std::optional<QString> createdAt;  // the operation's date; the insertion time when absent
};

void ecrireMouvement(SqlExecuteur& c, const EcritureMouvement& m);
