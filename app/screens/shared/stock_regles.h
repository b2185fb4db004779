#pragma once
// The rules the stock screens and the product list share: how quantities and prices are written,
// the stock classes of a product (alert, total shortage, in stock) and the columns of the on-screen
// list with their widths and the keys that hide them. Pure functions of their arguments.

#include "models/stock.h"

#include <QSet>
#include <QString>

namespace stockecran {

// A whole quantity without decimals ("12", "-1"), any other with exactly one decimal and a point
// ("3.1"); rounded half away from zero.
QString fmtQ(const Quantite& q);
QString fmtQ(double v);
// "1 unité", "4 unités", "2,5 kg": the unit agrees with a quantity of 2 or more (or below -1), as a
// French word does; abbreviations and words already ending in s, x or z stay as they are.
QString quantiteEtUnite(const Quantite& q, const QString& unite);
// One decimal and a point, then " %".
QString pourcentage(double v);

// The alert threshold: the product's minimum when above 0, else the shop's default.
Quantite seuil(const StockProduit& p, double seuilDefaut);
// Only the shop stock counts; the warehouse never does.
bool estEnAlerte(const StockProduit& p, double seuilDefaut);
bool estEnRuptureTotale(const StockProduit& p);
bool estEnStock(const StockProduit& p, double seuilDefaut);

// The columns of the on-screen list, left to right.
enum class ColonneListe {
    image,
    codeBarre,
    designation,
    qteCasier,
    categorie,
    boutique,
    magasin,
    stockTotal,
    consignation,
    prixAchat,
    pvStandard,
    decouvert,
    poids,
    actions,
};
inline constexpr int kNbColonnesListe = 14;

struct InterrupteursListe {
    bool magasin = false;  // the warehouse column is in use
    bool balance = false;  // this post decodes weights
    bool casier = true;    // the units-per-crate column is in use
};

int largeurColonne(ColonneListe c);
// The key that hides the column in the column choices; "" for the columns that cannot be hidden.
QString cleMasquage(ColonneListe c);
bool colonneAffichee(ColonneListe c, const InterrupteursListe& i, const QSet<QString>& masquees);
// The table's width: the sum of the widths of the columns shown.
int largeurTableau(const InterrupteursListe& i, const QSet<QString>& masquees);

}  // namespace stockecran
