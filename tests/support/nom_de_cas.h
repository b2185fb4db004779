#pragma once
// A readable, stable name for a parameterised case built from its input text: letters and digits
// kept, anything else "_", after the case's index so that two texts that read alike stay apart.

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace testsupport {

inline std::string nomDeCas(std::size_t index, std::string_view texte, std::size_t longueurMax = 32) {
    std::string nom = "c" + std::to_string(index);
    if (!texte.empty()) nom += '_';
    for (char c : texte.substr(0, longueurMax)) nom += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return nom;
}

}  // namespace testsupport
