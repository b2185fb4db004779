#pragma once
// What the stock verification screens share: their number and date texts, the colours of a
// difference, the reading of a typed quantity and the label of a verification. Pure functions.

#include "models/correction_stock.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace correctionecran {

// Whole FCFA in the currency format ("-1 500 FCFA"); `signe` adds "+" before a positive amount.
QString nf(const Montant& m, bool signe = false);
// "#,##0.##": at most two decimals, a decimal comma, groups split by U+202F.
QString nfQ(const Quantite& q);
// "+" before a difference of zero or more, then nfQ.
QString ecartQ(const Quantite& q);
// A typed count, read by `lireQuantiteSaisie`; empty or unreadable text gives nothing.
std::optional<Quantite> lireQuantite(const QString& texte);
// A count written back so that it reads as the same number: at most two decimals, a decimal comma,
// no grouping ("1500", "12,5").
QString texteSaisie(const Quantite& q);

// A gap's sign for a label, by the sheet's rules on its "signeCorrection" property (red below zero,
// green above): "negatif", "nul" (the secondary text) or "positif".
QString sensEcart(qint64 signe);

}  // namespace correctionecran
