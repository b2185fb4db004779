#pragma once
// The lines of a sale document, written by the block of the caller's transaction: the guarded
// decrement of the shop stock, then per line its folio_lignes row and its "sortie" movement, each kind
// in one statement for the whole basket. A direct sale and a pending sale write their lines alike;
// only the reason and the shortage text differ.

#include "models/vente.h"
#include "platform/bloc_sql.h"

#include <QList>
#include <QString>

// The refusal the block stops with when the stock no longer covers a line (its product may not be
// sold without stock) or a product is gone; the caller's transaction then rolls back.
inline constexpr char kRefusStock[] = "stock";

void ecrireLignesVente(BlocSql& b, const IdBloc& folio, const QList<LigneVente>& lignes, const QString& motif);

// After that refusal, once rolled back: the product of the first line that the stock does not cover
// now, or of the first line when all are covered again (stock came back meanwhile).
QString produitNonCouvert(SqlExecuteur& c, const QList<LigneVente>& lignes);
