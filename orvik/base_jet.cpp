/*
 * Reads what the first bytes of an Access file tell about it. lireEnTete works on a copy of the
 * first 0x100 bytes: it recognises the format by its signature, decodes the RC4 part, then takes
 * the page key and the stored password from it. Its result goes to catalogueLisible, which checks
 * the first two bytes of page 2, and to motDePasseAccepte, which compares passwords as UTF-16.
 */
#include "base_jet.h"

#include <array>
#include <cstring>
#include <utility>

namespace orvik {

namespace {
// The header after offset 0x18 is RC4-encoded with this fixed key.
constexpr std::array<unsigned char, 4> kCleEnTete{0xc7, 0xda, 0x39, 0x6b};
constexpr int kDebutCode = 0x18, kMotDePasse = 0x42, kCle = 0x3e, kDateCreation = 0x72;

std::uint32_t lire32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
}  // namespace

// Applies the RC4 keystream in place; as this is a XOR, the same call encodes and decodes. The
// state is rebuilt at each call, so data that forms one stream must go through one call.
// longueurCle is a divisor and must not be zero.
void rc4(const unsigned char* cle, int longueurCle, unsigned char* donnees, int longueur) {
    std::array<unsigned char, 256> s{};
    for (int i = 0; i < 256; ++i) s[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + cle[i % longueurCle]) & 0xff;
        std::swap(s[i], s[j]);
    }
    for (int n = 0, i = 0, j = 0; n < longueur; ++n) {
        i = (i + 1) & 0xff;
        j = (j + s[i]) & 0xff;
        std::swap(s[i], s[j]);
        donnees[n] ^= s[(s[i] + s[j]) & 0xff];
    }
}

EnTeteBase lireEnTete(std::string_view debut) {
    EnTeteBase e;
    if (debut.size() < 0x100) return e;
    std::array<unsigned char, 0x100> b{};
    std::memcpy(b.data(), debut.data(), b.size());
    if (b[0] != 0x00 || b[1] != 0x01 || b[2] != 0x00 || b[3] != 0x00) return e;
    const std::string_view nom(reinterpret_cast<const char*>(b.data()) + 4, 15);
    const std::uint32_t version = lire32(b.data() + 0x14);
    if (nom == "Standard Jet DB") {
        e.format = version == 0 ? FormatBase::Jet3 : FormatBase::Jet4;
    } else if (nom == "Standard ACE DB") {
        e.format = FormatBase::Ace;
    } else {
        return e;
    }
    const bool jet3 = e.format == FormatBase::Jet3;
    // Both lengths cover the fields read below: 126 bytes from 0x18 end at 0x96, while the
    // creation date ends at 0x7a.
    rc4(kCleEnTete.data(), int(kCleEnTete.size()), b.data() + kDebutCode, jet3 ? 126 : 128);
    e.cle = lire32(b.data() + kCle);
    // An .accdb keeps no password in its header: a protected one is encrypted as a whole.
    if (e.format == FormatBase::Ace) return e;
    if (jet3) {
        // Jet 3 keeps the password as 20 bytes of the code page, without a mask.
        for (int i = 0; i < 20 && b[kMotDePasse + i] != 0; ++i) e.motDePasse.push_back(char16_t(b[kMotDePasse + i]));
        return e;
    }
    // Jet 4 masks the 40 bytes (20 UCS-2 characters) with the whole part of the creation date.
    double date = 0;
    std::memcpy(&date, b.data() + kDateCreation, 8);
    std::uint32_t masque = 0;
    // The range test keeps the conversion to int32 defined; a NaN fails it too and leaves the mask
    // at 0.
    if (date > -2147483648.0 && date < 2147483648.0) masque = std::uint32_t(std::int32_t(date));
    for (int i = 0; i < 40; i += 2) {
        // The four mask bytes repeat, low byte first: with a mask of 0x00009234, character 0 is
        // XORed with 0x34 and 0x92, character 1 with two zero bytes.
        const unsigned bas = b[kMotDePasse + i] ^ ((masque >> (8 * (i % 4))) & 0xff);
        const unsigned haut = b[kMotDePasse + i + 1] ^ ((masque >> (8 * ((i + 1) % 4))) & 0xff);
        const auto c = char16_t(bas | haut << 8);
        if (c == 0) break;
        e.motDePasse.push_back(c);
    }
    return e;
}

std::u16string versUtf16(std::string_view s) {
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // An unknown lead byte or a sequence cut off by the end keeps this U+FFFD and advances by
        // one byte.
        char32_t cp = 0xfffd;
        size_t n = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 6 && i + 1 < s.size()) {
            cp = (c & 0x1f) << 6 | (s[i + 1] & 0x3f);
            n = 2;
        } else if ((c >> 4) == 14 && i + 2 < s.size()) {
            cp = (c & 0x0f) << 12 | (s[i + 1] & 0x3f) << 6 | (s[i + 2] & 0x3f);
            n = 3;
        } else if ((c >> 3) == 30 && i + 3 < s.size()) {
            cp = (c & 0x07) << 18 | (s[i + 1] & 0x3f) << 12 | (s[i + 2] & 0x3f) << 6 | (s[i + 3] & 0x3f);
            n = 4;
        }
        if (cp >= 0x10000) {
            // Surrogate pair: U+1F600 leaves 0xF600, whose high bits give D83D and low ten bits
            // DE00.
            cp -= 0x10000;
            out.push_back(char16_t(0xd800 + (cp >> 10)));
            out.push_back(char16_t(0xdc00 + (cp & 0x3ff)));
        } else {
            out.push_back(char16_t(cp));
        }
        i += n;
    }
    return out;
}

bool catalogueLisible(const EnTeteBase& entete, std::string_view debut) {
    const size_t page = entete.format == FormatBase::Jet3 ? 2048 : 4096;
    // Page 2 must be there in full: it starts at 4096 for Jet 3 and at 8192 for the other formats.
    if (debut.size() < 3 * page) return false;
    unsigned char octets[2] = {static_cast<unsigned char>(debut[2 * page]),
                               static_cast<unsigned char>(debut[2 * page + 1])};
    if (entete.cle != 0 && entete.format == FormatBase::Jet4) {
        // RC4 with the key xor the page number: only the first two bytes are needed.
        const std::uint32_t k = entete.cle ^ 2u;
        const unsigned char cle[4] = {static_cast<unsigned char>(k), static_cast<unsigned char>(k >> 8),
                                      static_cast<unsigned char>(k >> 16), static_cast<unsigned char>(k >> 24)};
        rc4(cle, 4, octets, 2);
    }
    return octets[0] == 0x02 && octets[1] == 0x01;
}

bool motDePasseAccepte(const EnTeteBase& entete, std::string_view motDePasseUtf8) {
    if (entete.motDePasse.empty()) return true;
    return versUtf16(motDePasseUtf8) == entete.motDePasse;
}

}  // namespace orvik
