#pragma once
// The built-in list of the 22 countries a shop can be in, with dialling code, telephone length and
// currency, and the look-up by name.

#include <QList>
#include <QString>

#include <optional>

struct PaysInfo {
    QString nom;         // as shown, with its accents
    QString indicatif;   // "+229"
    int nbChiffres = 0;  // digits of a national number
    QString devise;      // "FCFA"
    bool operator==(const PaysInfo&) const = default;
};

// The 22 countries, in the order the shop settings offer them.
const QList<PaysInfo>& listePays();
// Trimmed and compared in lower case (accents must match); none for an absent, blank or unknown name.
std::optional<PaysInfo> trouverPays(const std::optional<QString>& nom);
