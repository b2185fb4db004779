#pragma once

// Values as the legacy reader's document writes them: the invariant-culture texts of the original
// script (month/day/year dates, a point in decimals) and JSON strings.

#include <cstdint>
#include <string>
#include <string_view>

namespace orvik {

// An OLE date (days since 1899-12-30, the fraction being the time), to the second:
// "MM/dd/yyyy HH:mm:ss".
std::string texteDateHeure(double joursOle);

// A double with 15 significant digits, a single with 7, as the invariant culture writes them
// ("12.5", "1500", "1E-05", "1.5E+20").
std::string texteReel(double valeur, int chiffres = 15);

// A currency value stored in units of 1/10000, without trailing zeros ("650", "12.5", "-0.0001").
std::string texteMonnaie(std::int64_t dixMilliemes);

// Appends a JSON string; malformed UTF-8 becomes U+FFFD so the document always decodes.
void ajouterJson(std::string& sortie, std::string_view utf8);

// Lower case of the ASCII and Latin-1 letters, for comparing table and column names.
std::string replie(std::string_view utf8);

}  // namespace orvik
