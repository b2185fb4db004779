#pragma once

#include <string>

namespace orvik {

// Reads the 28 data sets of the Access file (or finds what it lacks) and writes the JSON document.
// Returns 0 and the document, or non-zero and the error text.
// The file is read from its path, or from its decrypted bytes when given.
int lireBase(const std::string& chemin, std::string* octets, std::string& document, std::string& erreur);

}  // namespace orvik
