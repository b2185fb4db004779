#pragma once
// The input filters of amount and telephone fields, as pure functions of (old value, new value): the
// widgets layer attaches them to text fields (core/widgets/champ_filtre.h).

#include "core/data/pays.h"

#include <QString>

#include <optional>

// A field's text and its caret.
struct ValeurSaisie {
    QString texte;
    int curseur = 0;
    bool operator==(const ValeurSaisie&) const = default;
};

// Amount fields: digits only, grouped by thousands with plain spaces (U+0020), caret at the end. An
// edit whose digits overflow a 64-bit integer is refused (the old value stays). Such a field is read
// with `Montant::lireChiffres`.
class MontantFormatter {
public:
    MontantFormatter() = default;
    // A field held to its column: at most `chiffres` digits (bornes::chiffresEntiers), an edit beyond
    // keeps the old value.
    explicit MontantFormatter(int chiffres) : chiffres_(chiffres) {}
    ValeurSaisie filtrer(const ValeurSaisie& ancienne, const ValeurSaisie& nouvelle) const;

private:
    int chiffres_ = 0;  // 0: up to what a 64-bit integer holds
};

// Telephone fields: digits only (cut to the country's length when one is given), grouped by two.
class TelephoneInputFormatter {
public:
    explicit TelephoneInputFormatter(std::optional<PaysInfo> pays = std::nullopt) : pays_(std::move(pays)) {}
    ValeurSaisie filtrer(const ValeurSaisie& ancienne, const ValeurSaisie& nouvelle) const;
    const std::optional<PaysInfo>& pays() const { return pays_; }

private:
    std::optional<PaysInfo> pays_;
};
