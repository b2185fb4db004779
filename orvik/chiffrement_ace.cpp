#include "chiffrement_ace.h"

#include "base_jet.h"

#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace orvik {

namespace {

constexpr size_t kPage = 4096;
constexpr size_t kDescription = 0x299;  // length (2 bytes), then the encryption description
constexpr size_t kCle = 0x3e;
constexpr std::array<unsigned char, 4> kCleEnTete{0xc7, 0xda, 0x39, 0x6b};
constexpr std::uint32_t kFlagCryptoApi = 0x04, kFlagAes = 0x20, kAlgoRc4 = 0x6801, kHashSha1 = 0x8004;

using Octets = std::vector<unsigned char>;

struct Lecteur {
    const unsigned char* p;
    size_t n, pos = 0;
    bool ok = true;
    std::uint32_t u32() {
        if (pos + 4 > n) {
            ok = false;
            return 0;
        }
        const std::uint32_t v = std::uint32_t(p[pos]) | std::uint32_t(p[pos + 1]) << 8 |
                                std::uint32_t(p[pos + 2]) << 16 | std::uint32_t(p[pos + 3]) << 24;
        pos += 4;
        return v;
    }
    std::uint32_t u16() {
        if (pos + 2 > n) {
            ok = false;
            return 0;
        }
        const std::uint32_t v = std::uint32_t(p[pos]) | std::uint32_t(p[pos + 1]) << 8;
        pos += 2;
        return v;
    }
    Octets octets(size_t k) {
        if (pos + k > n) {
            ok = false;
            return {};
        }
        Octets o(p + pos, p + pos + k);
        pos += k;
        return o;
    }
};

Octets sha1(const Octets& a, const Octets& b) {
    Octets h(20);
    unsigned int taille = 0;
    EVP_MD_CTX* c = EVP_MD_CTX_new();
    EVP_DigestInit_ex(c, EVP_sha1(), nullptr);
    EVP_DigestUpdate(c, a.data(), a.size());
    EVP_DigestUpdate(c, b.data(), b.size());
    EVP_DigestFinal_ex(c, h.data(), &taille);
    EVP_MD_CTX_free(c);
    return h;
}

Octets le32(std::uint32_t v) {
    return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v >> 16),
            static_cast<unsigned char>(v >> 24)};
}

// The RC4 key of one block: the hash of the base hash and the block bytes, cut to the key size; a
// 40-bit key is padded to 128 bits with zeros.
Octets cleBloc(const Octets& base, const Octets& bloc, size_t octetsCle) {
    Octets k = sha1(base, bloc);
    k.resize(octetsCle);
    if (octetsCle == 5) k.resize(16, 0);
    return k;
}

}  // namespace

Dechiffrement dechiffrerAce(std::string& fichier, std::string_view motDePasseUtf8) {
    if (fichier.size() < kPage || fichier.size() % kPage != 0) return Dechiffrement::NonPrisEnCharge;
    auto* octets = reinterpret_cast<unsigned char*>(fichier.data());

    // The encoding key, in the RC4-obfuscated part of the header.
    std::array<unsigned char, 128> entete{};
    std::memcpy(entete.data(), octets + 0x18, entete.size());
    rc4(kCleEnTete.data(), 4, entete.data(), int(entete.size()));
    const Octets cleCodage(entete.begin() + (kCle - 0x18), entete.begin() + (kCle - 0x18) + 4);

    Lecteur l{octets + kDescription, kPage - kDescription};
    const size_t longueur = l.u16();
    if (longueur > kPage - kDescription - 2) return Dechiffrement::NonPrisEnCharge;
    Lecteur d{octets + kDescription + 2, longueur};
    const std::uint32_t majeure = d.u16(), mineure = d.u16();
    // RC4 CryptoAPI: versions 2, 3 or 4 with minor version 2 and no AES flag.
    if (mineure != 2 || majeure < 2 || majeure > 4) return Dechiffrement::NonPrisEnCharge;
    const std::uint32_t drapeaux = d.u32();
    if (!(drapeaux & kFlagCryptoApi) || (drapeaux & kFlagAes)) return Dechiffrement::NonPrisEnCharge;
    const std::uint32_t tailleEnTete = d.u32();
    const size_t debutEnTete = d.pos;
    d.u32();  // flags again
    d.u32();  // size extra
    const std::uint32_t algo = d.u32(), hachage = d.u32();
    std::uint32_t bitsCle = d.u32();
    if (!d.ok || (algo != kAlgoRc4 && algo != 0) || (hachage != kHashSha1 && hachage != 0))
        return Dechiffrement::NonPrisEnCharge;
    if (bitsCle == 0) bitsCle = 40;
    if (bitsCle < 40 || bitsCle > 128 || bitsCle % 8 != 0) return Dechiffrement::NonPrisEnCharge;
    d.pos = debutEnTete + tailleEnTete;
    const std::uint32_t tailleSel = d.u32();
    if (tailleSel != 16) return Dechiffrement::NonPrisEnCharge;
    const Octets sel = d.octets(16), verifChiffre = d.octets(16);
    const std::uint32_t tailleHash = d.u32();
    const Octets hashChiffre = d.octets(20);
    if (!d.ok || tailleHash == 0 || tailleHash > 20) return Dechiffrement::NonPrisEnCharge;

    Octets mdp;
    for (char16_t c : versUtf16(motDePasseUtf8)) {
        mdp.push_back(static_cast<unsigned char>(c & 0xff));
        mdp.push_back(static_cast<unsigned char>(c >> 8));
    }
    const Octets base = sha1(sel, mdp);
    const size_t octetsCle = bitsCle / 8;

    // The verifier and its hash are one RC4 stream under the key of block 0.
    Octets flux = verifChiffre;
    flux.insert(flux.end(), hashChiffre.begin(), hashChiffre.end());
    const Octets cle0 = cleBloc(base, le32(0), octetsCle);
    rc4(cle0.data(), int(cle0.size()), flux.data(), int(flux.size()));
    const Octets verificateur(flux.begin(), flux.begin() + 16);
    const Octets attendu = sha1(verificateur, {});
    if (std::memcmp(attendu.data(), flux.data() + 16, tailleHash) != 0) return Dechiffrement::MotDePasseFaux;

    for (size_t page = 1; page < fichier.size() / kPage; ++page) {
        Octets bloc = le32(std::uint32_t(page));
        for (int i = 0; i < 4; ++i) bloc[i] ^= cleCodage[i];
        const Octets k = cleBloc(base, bloc, octetsCle);
        rc4(k.data(), int(k.size()), octets + page * kPage, int(kPage));
    }
    // A plain base has no encoding key.
    std::memset(entete.data() + (kCle - 0x18), 0, 4);
    rc4(kCleEnTete.data(), 4, entete.data(), int(entete.size()));
    std::memcpy(octets + 0x18, entete.data(), entete.size());
    return Dechiffrement::Dechiffre;
}

}  // namespace orvik
