#pragma once
// The number texts of the till. Amounts and quantities are grouped by three with the narrow no-break
// space (U+202F) and use the decimal comma, assembled here so that they never depend on the locale
// data of the machine. The readers turn what a cashier typed into exact values, 0 when unreadable.

#include "platform/montant.h"

#include <QString>

#include <optional>

namespace vente {

// "1 234,5": at most two decimals (half away from zero), no trailing zeros.
QString nfQ(Quantite q);
// The digits in superscript / subscript form; "." and "," become a middle dot; anything else stays.
QString enExposant(const QString& texte);
QString enIndice(const QString& texte);

// A quantity typed in a field, read by `lireQuantiteSaisie`; 0 when it does not read.
Quantite lireQuantite(const QString& texte);
// The amount of a new credit note: "," read as "."; a number above 0, else nothing (a space between
// thousands does not read).
std::optional<Montant> lireMontantAvoir(const QString& texte);

}  // namespace vente
