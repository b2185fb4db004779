#pragma once

// The first page of an Access file: its format, its database password, and the key of its encoded
// pages.

#include <cstdint>
#include <string>
#include <string_view>

namespace orvik {

enum class FormatBase { Inconnu, Jet3, Jet4, Ace };

struct EnTeteBase {
    FormatBase format = FormatBase::Inconnu;
    std::u16string motDePasse;  // the stored database password, empty when the base has none
    std::uint32_t cle = 0;      // non-zero when the pages are encoded (Jet 4) or encrypted (.accdb)
};

// Reads the header from the first bytes of the file (at least 0x100 of them); format Inconnu when
// the bytes are not an Access header.
EnTeteBase lireEnTete(std::string_view debut);

// True when the third page, the catalog's definition, reads as one (decoded with the header's key
// when the pages are encoded). An encrypted .accdb or a damaged file fails here.
bool catalogueLisible(const EnTeteBase& entete, std::string_view debut);

// True when the password given for the base opens it: the base has none, or it is the same text.
bool motDePasseAccepte(const EnTeteBase& entete, std::string_view motDePasseUtf8);

std::u16string versUtf16(std::string_view utf8);

void rc4(const unsigned char* cle, int longueurCle, unsigned char* donnees, int longueur);

}  // namespace orvik
