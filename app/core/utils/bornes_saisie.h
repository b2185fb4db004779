#pragma once
// The range of a numeric field is the one its column can store. Forms keep the digits that can be
// typed within it and check again before writing, naming the field in the refusal.

#include "platform/montant.h"

#include <QString>

#include <optional>

namespace bornes {

// Digits before the point of a DECIMAL(precision, decimales) column.
constexpr int chiffresEntiers(int precision, int decimales) { return precision - decimales; }

// "Prix de vente : montant trop grand (maximum 999 999 999 999 FCFA)." when `m`, of either sign, does
// not fit a DECIMAL(precision, 2) column; nothing when it fits.
std::optional<QString> refusMontant(const QString& champ, const Montant& m, int precision);
// The same for a quantity and a DECIMAL(precision, 3) column.
std::optional<QString> refusQuantite(const QString& champ, const Quantite& q, int precision);
// "Taux de TVA : nombre trop grand (maximum 9 999)." for a rate or threshold kept as a double that
// does not fit a DECIMAL(precision, decimales) column (or is not a number); nothing when it fits.
std::optional<QString> refusNombre(const QString& champ, double v, int precision, int decimales);

// "Période : texte trop long (50 caractères au plus)." when `texte` holds more characters than a
// VARCHAR(longueur) column stores; nothing when it fits.
std::optional<QString> refusTexte(const QString& champ, const QString& texte, int longueur);

// "Nom : caractère de contrôle interdit (U+001B)." when a name holds a control character, which the
// receipt printer and the customer display would take for a command; nothing when it holds none.
std::optional<QString> refusControle(const QString& champ, QStringView texte);

}  // namespace bornes
