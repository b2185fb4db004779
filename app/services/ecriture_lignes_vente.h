#pragma once
// The lines of a sale document written inside the caller's transaction: per line its folio_lignes
// row (everything handed over at once), the guarded decrement of the shop stock and its "sortie"
// movement, each kind in one statement for the whole basket. A direct sale and a pending sale write
// their lines alike; only the reason and the shortage text differ.

#include "models/vente.h"
#include "platform/db_types.h"

#include <QList>
#include <QString>

#include <functional>

// Throws StockInsuffisantException(messageStock(product name)) on the first line the stock no longer
// covers (unless the product may be sold without stock); the caller's transaction then rolls back.
void ecrireLignesVente(SqlExecuteur& c, qint64 folioId, const QList<LigneVente>& lignes, const QString& motif,
                       const std::function<QString(const QString&)>& messageStock);
