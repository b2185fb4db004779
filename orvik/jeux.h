#pragma once

// The 28 data sets that the import reads from the legacy database: key, table, columns, filter.

#include <array>
#include <string_view>
#include <vector>

namespace orvik {

struct JeuDonnees {
    std::string_view cle;    // the key in the document
    std::string_view table;  // the legacy table
    std::vector<std::string_view> colonnes;
    std::string_view filtrePositif;  // the column that must be > 0, or empty for all rows
    size_t colonnesVerifiees;        // how many of the columns the checks require, from the first
};

// In the order of the queries (and of the document).
const std::vector<JeuDonnees>& jeuxDonnees();

// The tables in the order of the checks.
const std::array<std::string_view, 28>& ordreVerification();

}  // namespace orvik
