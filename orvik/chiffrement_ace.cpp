/*
 * Decrypts an encrypted .accdb in memory when the given password matches. dechiffrerAce takes the
 * encoding key from the header, reads the encryption description in page 0 and picks a scheme by
 * its version: dechiffrerAgile for 4.4, RC4 CryptoAPI in its own body for the others it accepts.
 * Both derive a key from salt and password and check it against a stored verifier before they
 * rewrite the pages after the first in place. On success effacerCle clears the header key, so that
 * the result reads as a plain base.
 */
#include "chiffrement_ace.h"

#include "base_jet.h"

#include <openssl/evp.h>

#include <algorithm>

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

// Little-endian cursor over n bytes that it does not own. A read that would pass the end returns 0
// or an empty vector, leaves pos in place and clears ok, which no later read sets again; a caller
// can thus make several reads and test once.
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
    // For 40 bits, five hash bytes are followed by eleven zeros and RC4 runs with all 16, which
    // gives another keystream than the five bytes alone.
    if (octetsCle == 5) k.resize(16, 0);
    return k;
}

Octets hacher(const EVP_MD* md, const Octets& a, const Octets& b) {
    Octets h(size_t(EVP_MD_get_size(md)));
    unsigned int taille = 0;
    EVP_MD_CTX* c = EVP_MD_CTX_new();
    EVP_DigestInit_ex(c, md, nullptr);
    EVP_DigestUpdate(c, a.data(), a.size());
    EVP_DigestUpdate(c, b.data(), b.size());
    EVP_DigestFinal_ex(c, h.data(), &taille);
    EVP_MD_CTX_free(c);
    return h;
}

// Works at the end of the vector: a 64-byte SHA-512 result fitted to 32 keeps its first 32 bytes,
// a shorter one is filled with bourrage.
Octets ajuster(Octets o, size_t n, unsigned char bourrage) {
    o.resize(n, bourrage);
    return o;
}

// AES-CBC without padding; false when the sizes do not fit.
bool aesDechiffrer(const Octets& cle, const Octets& iv, const unsigned char* entree, size_t n, unsigned char* sortie) {
    const EVP_CIPHER* algo = cle.size() == 16   ? EVP_aes_128_cbc()
                             : cle.size() == 24 ? EVP_aes_192_cbc()
                             : cle.size() == 32 ? EVP_aes_256_cbc()
                                                : nullptr;
    if (!algo || iv.size() != 16 || n % 16 != 0) return false;
    EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
    int l1 = 0, l2 = 0;
    // Padding is switched off because the data is whole blocks without filler; otherwise the final
    // call would check the last block for padding and strip it.
    bool ok = EVP_DecryptInit_ex(c, algo, nullptr, cle.data(), iv.data()) == 1 &&
              EVP_CIPHER_CTX_set_padding(c, 0) == 1 && EVP_DecryptUpdate(c, sortie, &l1, entree, int(n)) == 1 &&
              EVP_DecryptFinal_ex(c, sortie + l1, &l2) == 1;
    EVP_CIPHER_CTX_free(c);
    return ok;
}

Octets aesDechiffrer(const Octets& cle, const Octets& iv, const Octets& entree) {
    Octets sortie(entree.size());
    if (!aesDechiffrer(cle, iv, entree.data(), entree.size(), sortie.data())) return {};
    return sortie;
}

// The value of an attribute in the first element of that name (any namespace prefix) of the XML.
std::string attribut(std::string_view xml, std::string_view element, std::string_view nom) {
    size_t pos = 0;
    for (;;) {
        pos = xml.find(element, pos);
        if (pos == std::string_view::npos || pos == 0) return {};
        const char avant = xml[pos - 1];
        const char apres = pos + element.size() < xml.size() ? xml[pos + element.size()] : '\0';
        // Accepts whole names: "<p:encryptedKey " matches, while "encryptedKeyValue" is passed
        // over because a letter follows the searched text.
        if ((avant == '<' || avant == ':') && (apres == ' ' || apres == '\n' || apres == '\r' || apres == '\t')) break;
        pos += element.size();
    }
    const size_t fin = xml.find('>', pos);
    const std::string_view balise = xml.substr(pos, fin == std::string_view::npos ? std::string_view::npos : fin - pos);
    const std::string cle = " " + std::string(nom) + "=\"";
    size_t a = std::string_view::npos;
    // Each kind of whitespace is tried before the name and the earliest hit wins. Requiring a
    // separator keeps a name from matching at the end of a longer attribute name.
    for (const char sep : {' ', '\n', '\r', '\t'}) {
        std::string c = cle;
        c[0] = sep;
        a = std::min(a, balise.find(c));
    }
    if (a == std::string_view::npos) return {};
    a += cle.size();
    const size_t b = balise.find('"', a);
    return b == std::string_view::npos ? std::string() : std::string(balise.substr(a, b - a));
}

Octets base64(const std::string& t) {
    if (t.empty() || t.size() % 4 != 0) return {};
    Octets o(t.size() / 4 * 3);
    const int n = EVP_DecodeBlock(o.data(), reinterpret_cast<const unsigned char*>(t.data()), int(t.size()));
    if (n < 0) return {};
    // EVP_DecodeBlock counts a zero byte for each '=', so these are taken off: 24 characters
    // ending in "==" decode to 18 bytes, less 2 gives a 16-byte salt.
    size_t egal = 0;
    for (size_t i = t.size(); i > 0 && t[i - 1] == '='; --i) ++egal;
    o.resize(size_t(n) - egal);
    return o;
}

const EVP_MD* hachage(const std::string& nom) {
    if (nom == "SHA1") return EVP_sha1();
    if (nom == "SHA256") return EVP_sha256();
    if (nom == "SHA384") return EVP_sha384();
    if (nom == "SHA512") return EVP_sha512();
    return nullptr;
}

// Agile encryption (version 4.4): an XML description, a key derived from the password by an
// iterated hash, and each page in AES-CBC under the file's key with an IV of its own.
Dechiffrement dechiffrerAgile(std::string& fichier, Lecteur& d, const Octets& cleCodage, const Octets& mdp) {
    if (d.u32() != 0x40) return Dechiffrement::NonPrisEnCharge;
    const std::string_view xml(reinterpret_cast<const char*>(d.p) + d.pos, d.n - d.pos);
    const std::string chiffre = "encryptedKey";
    if (attribut(xml, "keyData", "cipherAlgorithm") != "AES" || attribut(xml, chiffre, "cipherAlgorithm") != "AES" ||
        attribut(xml, "keyData", "cipherChaining") != "ChainingModeCBC" ||
        attribut(xml, chiffre, "cipherChaining") != "ChainingModeCBC")
        return Dechiffrement::NonPrisEnCharge;
    const EVP_MD* hDonnees = hachage(attribut(xml, "keyData", "hashAlgorithm"));
    const EVP_MD* hCle = hachage(attribut(xml, chiffre, "hashAlgorithm"));
    const Octets selDonnees = base64(attribut(xml, "keyData", "saltValue"));
    const Octets selCle = base64(attribut(xml, chiffre, "saltValue"));
    const Octets verifEntree = base64(attribut(xml, chiffre, "encryptedVerifierHashInput"));
    const Octets verifValeur = base64(attribut(xml, chiffre, "encryptedVerifierHashValue"));
    const Octets cleChiffree = base64(attribut(xml, chiffre, "encryptedKeyValue"));
    // A missing attribute reads as 0: that passes for spinCount, as zero rounds, but is refused
    // for both key sizes.
    const long tours = std::strtol(attribut(xml, chiffre, "spinCount").c_str(), nullptr, 10);
    const long bitsCle = std::strtol(attribut(xml, chiffre, "keyBits").c_str(), nullptr, 10);
    const long bitsDonnees = std::strtol(attribut(xml, "keyData", "keyBits").c_str(), nullptr, 10);
    if (!hDonnees || !hCle || selDonnees.size() != 16 || selCle.size() != 16 || verifEntree.empty() ||
        verifValeur.empty() || cleChiffree.empty() || tours < 0 || tours > 10000000 ||
        (bitsCle != 128 && bitsCle != 192 && bitsCle != 256) ||
        (bitsDonnees != 128 && bitsDonnees != 192 && bitsDonnees != 256))
        return Dechiffrement::NonPrisEnCharge;

    // The round number is hashed before the previous h, as four little-endian bytes; another order
    // would give another key.
    Octets h = hacher(hCle, selCle, mdp);
    for (long i = 0; i < tours; ++i) h = hacher(hCle, le32(std::uint32_t(i)), h);
    // One password hash yields three keys: each hashes h with an 8-byte label and is fitted to the
    // key size. With SHA-1 and 256 bits, 20 hash bytes are followed by 12 bytes of 0x36.
    auto cleDe = [&](const Octets& bloc) { return ajuster(hacher(hCle, h, bloc), size_t(bitsCle / 8), 0x36); };
    const Octets verificateur =
        aesDechiffrer(cleDe({0xfe, 0xa7, 0xd2, 0x76, 0x3b, 0x4b, 0x9e, 0x79}), selCle, verifEntree);
    const Octets valeur = aesDechiffrer(cleDe({0xd7, 0xaa, 0x0f, 0x6d, 0x30, 0x61, 0x34, 0x4e}), selCle, verifValeur);
    // Means nothing until the verifier check below passes: without padding, a wrong password also
    // yields bytes of the right length.
    Octets cle = aesDechiffrer(cleDe({0x14, 0x6e, 0x0b, 0xe7, 0xab, 0xac, 0xd0, 0xd6}), selCle, cleChiffree);
    if (verificateur.size() < 16 || cle.size() < size_t(bitsDonnees / 8)) return Dechiffrement::NonPrisEnCharge;
    const Octets attendu = hacher(hCle, Octets(verificateur.begin(), verificateur.begin() + 16), {});
    // valeur can be longer than the hash, since AES works in blocks of 16: a 20-byte SHA-1 hash
    // takes 32 bytes, of which the first 20 are compared.
    if (valeur.size() < attendu.size() || !std::equal(attendu.begin(), attendu.end(), valeur.begin()))
        return Dechiffrement::MotDePasseFaux;
    // The AES variant is chosen from cle.size(). A 192-bit key is 24 bytes but decrypts from two
    // blocks as 32, and uncut it would select AES-256.
    cle.resize(size_t(bitsDonnees / 8));

    auto* octets = reinterpret_cast<unsigned char*>(fichier.data());
    std::vector<unsigned char> clair(kPage);
    for (size_t page = 1; page < fichier.size() / kPage; ++page) {
        Octets bloc = le32(std::uint32_t(page));
        // The block is the page number XOR the header key: with key bytes 11 22 33 44, page 1
        // gives 10 22 33 44. It makes the IV differ from page to page.
        for (int i = 0; i < 4; ++i) bloc[i] ^= cleCodage[i];
        const Octets iv = ajuster(hacher(hDonnees, selDonnees, bloc), 16, 0x36);
        if (!aesDechiffrer(cle, iv, octets + page * kPage, kPage, clair.data())) return Dechiffrement::NonPrisEnCharge;
        std::memcpy(octets + page * kPage, clair.data(), kPage);
    }
    return Dechiffrement::Dechiffre;
}

// A plain base has no encoding key.
void effacerCle(std::string& fichier) {
    auto* octets = reinterpret_cast<unsigned char*>(fichier.data());
    std::array<unsigned char, 128> entete{};
    std::memcpy(entete.data(), octets + 0x18, entete.size());
    // The whole 128 bytes are decoded and encoded again because the key sits inside one RC4
    // stream: zeros written straight into the file would decode to keystream bytes. kCle is a file
    // offset, so its place in this copy is 0x3e - 0x18 = 38.
    rc4(kCleEnTete.data(), 4, entete.data(), int(entete.size()));
    std::memset(entete.data() + (kCle - 0x18), 0, 4);
    rc4(kCleEnTete.data(), 4, entete.data(), int(entete.size()));
    std::memcpy(octets + 0x18, entete.data(), entete.size());
}

}  // namespace

Dechiffrement dechiffrerAce(std::string& fichier, std::string_view motDePasseUtf8) {
    // The page loops step by kPage, so the size must be whole pages; at least one is needed for
    // the header reads below.
    if (fichier.size() < kPage || fichier.size() % kPage != 0) return Dechiffrement::NonPrisEnCharge;
    auto* octets = reinterpret_cast<unsigned char*>(fichier.data());

    // The encoding key, in the RC4-obfuscated part of the header.
    std::array<unsigned char, 128> entete{};
    std::memcpy(entete.data(), octets + 0x18, entete.size());
    rc4(kCleEnTete.data(), 4, entete.data(), int(entete.size()));
    const Octets cleCodage(entete.begin() + (kCle - 0x18), entete.begin() + (kCle - 0x18) + 4);

    Lecteur l{octets + kDescription, kPage - kDescription};
    const size_t longueur = l.u16();
    // longueur does not count its own two bytes, so at most 4096 - 665 - 2 = 3429 bytes can lie
    // inside page 0.
    if (longueur > kPage - kDescription - 2) return Dechiffrement::NonPrisEnCharge;
    Lecteur d{octets + kDescription + 2, longueur};
    const std::uint32_t majeure = d.u16(), mineure = d.u16();
    Octets mdp;
    // The password is hashed as UTF-16 little-endian without a terminator: "A" gives 41 00.
    for (char16_t c : versUtf16(motDePasseUtf8)) {
        mdp.push_back(static_cast<unsigned char>(c & 0xff));
        mdp.push_back(static_cast<unsigned char>(c >> 8));
    }
    if (majeure == 4 && mineure == 4) {
        const Dechiffrement r = dechiffrerAgile(fichier, d, cleCodage, mdp);
        if (r == Dechiffrement::Dechiffre) effacerCle(fichier);
        return r;
    }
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
    // Jumps by the header's declared size, so whatever follows the fields read above is skipped
    // and the salt size comes next.
    d.pos = debutEnTete + tailleEnTete;
    const std::uint32_t tailleSel = d.u32();
    if (tailleSel != 16) return Dechiffrement::NonPrisEnCharge;
    const Octets sel = d.octets(16), verifChiffre = d.octets(16);
    const std::uint32_t tailleHash = d.u32();
    const Octets hashChiffre = d.octets(20);
    // tailleHash becomes the memcmp length below, so it is held to the 20 bytes that were read for
    // the hash.
    if (!d.ok || tailleHash == 0 || tailleHash > 20) return Dechiffrement::NonPrisEnCharge;

    const Octets base = sha1(sel, mdp);
    const size_t octetsCle = bitsCle / 8;

    // The verifier and its hash are one RC4 stream under the key of block 0.
    Octets flux = verifChiffre;
    // Joined because rc4 restarts its keystream at each call: decoded apart, the hash would meet
    // stream bytes 0 to 19 instead of 16 to 35.
    flux.insert(flux.end(), hashChiffre.begin(), hashChiffre.end());
    const Octets cle0 = cleBloc(base, le32(0), octetsCle);
    rc4(cle0.data(), int(cle0.size()), flux.data(), int(flux.size()));
    const Octets verificateur(flux.begin(), flux.begin() + 16);
    const Octets attendu = sha1(verificateur, {});
    // Nothing has been written to fichier so far, so a wrong password leaves it unchanged.
    if (std::memcmp(attendu.data(), flux.data() + 16, tailleHash) != 0) return Dechiffrement::MotDePasseFaux;

    for (size_t page = 1; page < fichier.size() / kPage; ++page) {
        Octets bloc = le32(std::uint32_t(page));
        for (int i = 0; i < 4; ++i) bloc[i] ^= cleCodage[i];
        // Here the block goes into the key itself, where the agile scheme puts it into the IV;
        // each page therefore starts its own RC4 stream.
        const Octets k = cleBloc(base, bloc, octetsCle);
        rc4(k.data(), int(k.size()), octets + page * kPage, int(kPage));
    }
    effacerCle(fichier);
    return Dechiffrement::Dechiffre;
}

}  // namespace orvik
