#pragma once
// The product balance's column catalogue, shared by the screen table, the A4/A5 document and the
// roll ticket, with the number texts of all three. Pure functions over the balance lines.

#include "models/rapport_stock_ligne.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace bilanproduits {

struct ColonneBilan {
    QString entete;  // "\n" breaks the heading
    double largeur = 1;
    std::function<QString(const RapportStockLigne&)> cellule;
    QString rubrique;  // "Entrée", "Sortie", "Montant"; empty: none
    QString cle;       // the key that hides it; empty for "Produit"
};

// Hidden at first on the roll ticket.
QSet<QString> masquesTicketInitiaux();

// The columns the hidden keys leave, in the catalogue's order, with the screen's or the print
// weights. The two "Écart" columns need both columns they compare.
QList<ColonneBilan> _colonnesActives(const QSet<QString>& masques, bool pourEcran = false);

// The total row's cell under a column: only the "Montant" group carries totals.
QString _totalMontantTexte(const QString& entete, const QString& rubrique, const QList<RapportStockLigne>& lignes);

QString _nfQ(const Quantite& q);     // "#,##0.##"
QString _fmtQte(const Quantite& q);  // "—" for 0
// "—" when absent or 0; "+" before a positive value.
QString _fmtEcart(const std::optional<Quantite>& q);
QString _fmtEcart(const std::optional<Montant>& m);

// The sum of `montantVenduDeduit`, absent lines counting 0.
Montant totalVenduDeduit(const QList<RapportStockLigne>& lignes);

}  // namespace bilanproduits
