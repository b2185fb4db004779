#pragma once
// One row of the stock-movement journal, written inside the caller's transaction. Every writer of
// the system (sales, returns, exchanges, drink credits, counts, the stock service) goes through
// here with the names of models/mouvements_stock.h, so that the journal holds one shape of row.
// Beside it, the one change of a product's stock column by a quantity, with its guard named at the call.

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

// The plain row of a writer that keeps no stock figures and no withdrawal: stamped at insertion.
EcritureMouvement mouvementSimple(qint64 produit, const QString& type, Quantite quantite, const QString& motif,
                                  const QString& reference, std::optional<qint64> auteur, const QString& agent);

void ecrireMouvement(SqlExecuteur& c, const EcritureMouvement& m);

// The stock columns of a product (`tarifs`).
enum class ColonneStock { boutique, magasin, reserve };
// What a change of a stock column checks: never below zero (nothing changes then), or nothing, where
// the operation must pass whatever the column holds (goods coming back, a reserve released).
enum class GardeStock { jamaisNegatif, sansControle };

// Adds `ecart` (negative: takes it off) to the product's column. False when no row changed: the
// product is missing or, with jamaisNegatif, the column holds less than it would give.
bool changerStock(SqlExecuteur& c, qint64 produit, ColonneStock colonne, Quantite ecart, GardeStock garde);
