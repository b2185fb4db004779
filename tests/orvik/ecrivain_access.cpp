/*
 * Builds a complete Jet 4 or ACE database image in memory from plain tables and values. ecrire
 * reserves the first three pages, serialises each table's rows onto data pages, then writes the
 * catalogue, the usage maps, the table definitions and the header. That order matters: the
 * catalogue needs the definition page numbers, and the definitions need the pointers to the usage
 * maps. Encryption comes after all other page contents, because it rewrites pages in place. The
 * page list in Fichier is the shared state, and a page's index in it is the page number stored
 * throughout the file.
 */
#include "ecrivain_access.h"

#include <QCryptographicHash>
#include <QDate>
#include <QRandomGenerator>

#include <openssl/evp.h>
#include <QTime>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

namespace accesstest {

namespace {

constexpr int kPage = 4096;
constexpr int kEnTeteDonnees = 14;  // data page header before the row offsets
constexpr std::uint8_t kTypeTexte = 0x0a, kTypeMemo = 0x0c, kTypeEntier = 0x04, kTypeEntierCourt = 0x03,
                       kTypeReel = 0x07, kTypeMonnaie = 0x05, kTypeDate = 0x08, kTypeBooleen = 0x01, kTypeOle = 0x0b;
// The header region after 0x18 is RC4-encoded with this fixed key (little-endian 0x6b39dac7).
constexpr std::array<unsigned char, 4> kCleEnTete{0xc7, 0xda, 0x39, 0x6b};

// Writes the low 16 bits, little-endian, over existing bytes, so the buffer must already reach off
// + 1. append16 and append32 are the ones that grow a buffer.
void put16(QByteArray& b, int off, std::uint32_t v) {
    b[off] = char(v & 0xff);
    b[off + 1] = char((v >> 8) & 0xff);
}
void put32(QByteArray& b, int off, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[off + i] = char((v >> (8 * i)) & 0xff);
}
// Copies the bit pattern into an integer, then writes it by shifts, so the byte order in the file
// does not depend on the host.
void putDouble(QByteArray& b, int off, double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, 8);
    for (int i = 0; i < 8; ++i) b[off + i] = char((u >> (8 * i)) & 0xff);
}
void append16(QByteArray& b, std::uint32_t v) {
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}
void append32(QByteArray& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xff));
}
// Emits one 16-bit unit per QChar, so sizes taken from the result are in bytes, twice the
// character count of ordinary text.
QByteArray ucs2(const QString& s) {
    QByteArray out;
    for (QChar c : s) append16(out, c.unicode());
    return out;
}

// Days since 1899-12-30, the fraction being the time of day.
double joursAccess(const QDateTime& dt) {
    const qint64 jours = QDate(1899, 12, 30).daysTo(dt.date());
    // 08:00 is 28800000 ms, a third of a day, so 2020-01-01 08:00 becomes about 43831.333.
    const double fraction = dt.time().msecsSinceStartOfDay() / 86400000.0;
    return double(jours) + fraction;
}

// numero is the column's position and also its bit in the null mask. indexVariable has meaning
// only for variable columns and decalageFixe only for fixed ones; disposer fills both.
struct DefColonne {
    QString nom;
    std::uint8_t type;
    int taille;  // fixed size in bytes, or maximum size of a variable column
    bool fixe;
    int numero;
    int indexVariable = 0;
    int decalageFixe = 0;
};

DefColonne definir(const Colonne& c, int numero) {
    switch (c.type) {
        case Type::Texte:
            // 510 bytes hold 255 two-byte characters.
            return {c.nom, kTypeTexte, 510, false, numero};
        case Type::Memo:
            return {c.nom, kTypeMemo, 0, false, numero};
        case Type::Entier:
            return {c.nom, kTypeEntier, 4, true, numero};
        case Type::EntierCourt:
            return {c.nom, kTypeEntierCourt, 2, true, numero};
        case Type::Reel:
            return {c.nom, kTypeReel, 8, true, numero};
        case Type::Monnaie:
            return {c.nom, kTypeMonnaie, 8, true, numero};
        case Type::DateHeure:
            return {c.nom, kTypeDate, 8, true, numero};
        case Type::Booleen:
            // A boolean counts as fixed but takes no bytes, because its value is stored in the
            // row's null mask.
            return {c.nom, kTypeBooleen, 0, true, numero};
    }
    throw std::logic_error("type de colonne inconnu");
}

// Filled in stages by ecrire: pageTdef must be known before the rows are laid, since data pages
// record it, and the two map pointers must be set before tdef serialises the table.
struct TableInterne {
    QString nom;
    bool systeme = false;
    std::vector<DefColonne> colonnes;
    std::vector<QByteArray> lignes;
    int pageTdef = 0;
    std::vector<int> pagesDonnees;
    std::uint32_t carteUtilisee = 0, carteLibre = 0;  // row pointers (page << 8 | row)
};

// Fixed and variable columns are numbered independently. For Entier, Texte, Reel the fixed offsets
// are 0 and 4, and the text gets variable index 0.
std::vector<DefColonne> disposer(const std::vector<Colonne>& colonnes) {
    std::vector<DefColonne> defs;
    int fixe = 0, variable = 0;
    for (size_t i = 0; i < colonnes.size(); ++i) {
        DefColonne d = definir(colonnes[i], int(i));
        if (d.fixe) {
            d.decalageFixe = fixe;
            fixe += d.taille;
        } else {
            d.indexVariable = variable++;
        }
        defs.push_back(d);
    }
    return defs;
}

// The value must hold the alternative that matches the column type, otherwise std::get throws.
// Nulls never get here, because ligne calls this only for present values.
QByteArray valeurFixe(const DefColonne& d, const Valeur& v) {
    QByteArray b(d.taille, '\0');
    switch (d.type) {
        case kTypeEntier:
            put32(b, 0, std::uint32_t(std::get<std::int32_t>(v)));
            break;
        case kTypeEntierCourt:
            put16(b, 0, std::uint32_t(std::get<std::int32_t>(v)));
            break;
        case kTypeReel:
            putDouble(b, 0, std::get<double>(v));
            break;
        case kTypeMonnaie: {
            // The conversion to unsigned keeps the two's complement bits, so a negative amount
            // splits cleanly into its low and high halves.
            const auto m = std::uint64_t(std::get<Monnaie>(v).dixMilliemes);
            put32(b, 0, std::uint32_t(m & 0xffffffffu));
            put32(b, 4, std::uint32_t(m >> 32));
            break;
        }
        case kTypeDate:
            putDouble(b, 0, joursAccess(std::get<QDateTime>(v)));
            break;
        default:
            break;
    }
    return b;
}

QByteArray valeurVariable(const DefColonne& d, const Valeur& v) {
    const QByteArray texte = ucs2(std::get<QString>(v));
    if (d.type == kTypeTexte) return texte;
    // A memo kept inside the row: length with the "inline" flag, then eight unused bytes.
    QByteArray b;
    // The length is in bytes: a memo of three characters is written as 0x80000006.
    append32(b, std::uint32_t(texte.size()) | 0x80000000u);
    append32(b, 0);
    append32(b, 0);
    b.append(texte);
    return b;
}

// One row in the Jet 4 layout: column count, fixed area, variable data, end offset, the variable
// offsets in reverse order, their count, and the null mask (1 = present).
QByteArray ligne(const std::vector<DefColonne>& defs, const std::vector<Valeur>& valeurs) {
    // Traced for an Entier and the text "ab": the count takes bytes 0-1, the integer 2-5, the text
    // 6-9. Then come the end offset 10, the start offset 6 and the variable count 1, two bytes
    // each, and the mask 0x03, which makes 17 bytes.
    const int n = int(defs.size());
    int tailleFixe = 0, nbVariables = 0;
    for (const auto& d : defs) {
        if (d.fixe)
            tailleFixe = std::max(tailleFixe, d.decalageFixe + d.taille);
        else
            ++nbVariables;
    }
    // One bit per column, rounded up to whole bytes: nine columns need two.
    QByteArray masque((n + 7) / 8, '\0');
    QByteArray fixe(tailleFixe, '\0');
    QByteArray variable;
    std::vector<int> decalages(nbVariables, 0);
    for (int i = 0; i < n; ++i) {
        const DefColonne& d = defs[i];
        // A row with fewer values than columns is completed with nulls.
        const Valeur v = i < int(valeurs.size()) ? valeurs[i] : Valeur{};
        const bool present = !std::holds_alternative<std::monostate>(v);
        if (d.type == kTypeBooleen) {
            // For a boolean the mask bit is the value itself, so null and false are written alike.
            if (present && std::get<bool>(v)) masque[i / 8] = char(masque[i / 8] | (1 << (i % 8)));
            continue;
        }
        if (present) masque[i / 8] = char(masque[i / 8] | (1 << (i % 8)));
        if (d.fixe) {
            if (present) fixe.replace(d.decalageFixe, d.taille, valeurFixe(d, v));
        } else {
            // The start is recorded even for a null, which then begins where the next value begins
            // and has zero length. The leading 2 accounts for the column count.
            decalages[d.indexVariable] = 2 + tailleFixe + int(variable.size());
            if (present) variable.append(valeurVariable(d, v));
        }
    }
    QByteArray r;
    append16(r, std::uint32_t(n));
    r.append(fixe);
    r.append(variable);
    // A table with no variable column omits this whole trailer, including the count; the mask then
    // follows the fixed area directly.
    if (nbVariables > 0) {
        append16(r, std::uint32_t(2 + tailleFixe + variable.size()));
        for (int i = nbVariables - 1; i >= 0; --i) append16(r, std::uint32_t(decalages[i]));
        append16(r, std::uint32_t(nbVariables));
    }
    r.append(masque);
    return r;
}

// Starts an empty data page owned by the given definition page. The free space recorded at offset
// 2 is provisional, and whoever fills the page must update it along with the row count at 12.
QByteArray pageDonnees(std::uint32_t pageTdef) {
    QByteArray p(kPage, '\0');
    p[0] = 0x01;
    p[1] = 0x01;
    put16(p, 2, kPage - kEnTeteDonnees);
    put32(p, 4, pageTdef);
    return p;
}

class Fichier {
public:
    std::vector<QByteArray> pages;
    // Adding a page can move the vector's storage, so hold page numbers across this call, not
    // references to pages.
    int allouer() {
        pages.emplace_back(kPage, '\0');
        return int(pages.size()) - 1;
    }
    // Lays rows on fresh data pages of one table; returns the pages used.
    std::vector<int> poserLignes(const std::vector<QByteArray>& lignes, std::uint32_t pageTdef) {
        std::vector<int> utilisees;
        size_t i = 0;
        // The body runs once even without rows, so an empty table still owns one data page with a
        // row count of zero.
        do {
            const int no = allouer();
            utilisees.push_back(no);
            pages[no] = pageDonnees(pageTdef);
            int nb = 0, fin = kPage;
            while (i < lignes.size()) {
                const int taille = int(lignes[i].size());
                // A row that cannot fit on an empty page with its two-byte offset must be refused
                // here; otherwise the test below would open new pages for it forever.
                if (taille + 2 > kPage - kEnTeteDonnees) throw std::length_error("ligne trop longue");
                // Rows fill the page from the end downwards while their offsets grow upwards after
                // the header. With rows of 1000 bytes the fourth lands at 96, and a fifth no
                // longer fits.
                if (fin - taille < kEnTeteDonnees + 2 * (nb + 1)) break;
                fin -= taille;
                pages[no].replace(fin, taille, lignes[i]);
                put16(pages[no], kEnTeteDonnees + 2 * nb, std::uint32_t(fin));
                ++nb;
                ++i;
            }
            put16(pages[no], 12, std::uint32_t(nb));
            // Free space is the gap between the offset table and the lowest row: 96 - 14 - 8 = 74
            // bytes in the case of four rows of 1000.
            put16(pages[no], 2, std::uint32_t(fin - kEnTeteDonnees - 2 * nb));
        } while (i < lignes.size());
        return utilisees;
    }
};

// Writes a zero byte, the first page number, then one bit per page from there on. Pages must be in
// ascending order, since front and back are taken as the bounds. Pages 5, 6 and 13 give start 5
// and the bytes 0x03 0x01; an empty list gives start 0 and one zero byte.
QByteArray carteUsage(const std::vector<int>& pagesTable) {
    QByteArray c;
    c.append('\0');
    const int debut = pagesTable.empty() ? 0 : pagesTable.front();
    const int fin = pagesTable.empty() ? 0 : pagesTable.back();
    append32(c, std::uint32_t(debut));
    QByteArray bits((fin - debut) / 8 + 1, '\0');
    for (int p : pagesTable) bits[(p - debut) / 8] = char(bits[(p - debut) / 8] | (1 << ((p - debut) % 8)));
    c.append(bits);
    return c;
}

// Serialises the definition onto a single page with no continuation, so the column records and
// names together must fit in it.
QByteArray tdef(const TableInterne& t) {
    QByteArray b(kPage, '\0');
    b[0] = 0x02;
    b[1] = 0x01;
    int nbVariables = 0;
    for (const auto& c : t.colonnes) nbVariables += c.fixe ? 0 : 1;
    put32(b, 16, std::uint32_t(t.lignes.size()));
    b[40] = char(t.systeme ? 0x53 : 0x4e);
    put16(b, 41, std::uint32_t(t.colonnes.size()));
    put16(b, 43, std::uint32_t(nbVariables));
    put16(b, 45, std::uint32_t(t.colonnes.size()));
    put32(b, 47, 0);
    put32(b, 51, 0);
    put32(b, 55, t.carteUtilisee);
    put32(b, 59, t.carteLibre);
    int pos = 63;
    // Each column takes a 25-byte record, and the names follow only after the last record, in the
    // same order. With three columns the names start at 63 + 75 = 138.
    for (const auto& c : t.colonnes) {
        b[pos] = char(c.type);
        put16(b, pos + 5, std::uint32_t(c.numero));
        put16(b, pos + 7, std::uint32_t(c.indexVariable));
        put16(b, pos + 9, std::uint32_t(c.numero));
        if (c.type == kTypeTexte || c.type == kTypeMemo) put16(b, pos + 11, 0x409);
        b[pos + 15] = char((c.fixe ? 0x01 : 0x00) | 0x02);
        put16(b, pos + 21, std::uint32_t(c.decalageFixe));
        put16(b, pos + 23, std::uint32_t(c.taille));
        pos += 25;
    }
    for (const auto& c : t.colonnes) {
        const QByteArray nom = ucs2(c.nom);
        put16(b, pos, std::uint32_t(nom.size()));
        b.replace(pos + 2, nom.size(), nom);
        pos += 2 + int(nom.size());
    }
    put16(b, pos, 0xffff);
    pos += 2;
    // Both sizes depend on the final position, so they are written last. The length leaves out the
    // first eight bytes of the page.
    put32(b, 8, std::uint32_t(pos - 8));
    put16(b, 2, std::uint32_t(kPage - pos - 8));
    return b;
}

QByteArray sha1(const QByteArray& a, const QByteArray& b = {}) {
    return QCryptographicHash::hash(a + b, QCryptographicHash::Sha1);
}

QByteArray le32(std::uint32_t v) {
    QByteArray b;
    append32(b, v);
    return b;
}

// The RC4 key of one block of an encrypted .accdb: hash of the base hash and the block bytes, cut to
// the key size, a 40-bit key padded to 128 bits.
QByteArray cleBloc(const QByteArray& base, const QByteArray& bloc, int bitsCle) {
    // With 40 bits, five hash bytes are kept and eleven zeros are added. The SHA-1 result has 20
    // bytes, so bitsCle cannot usefully exceed 160.
    QByteArray k = sha1(base, bloc).left(bitsCle / 8);
    if (bitsCle == 40) k.resize(16, '\0');
    return k;
}

// Works in place from debut; a negative longueur means up to the end of the buffer.
void rc4Octets(const QByteArray& cle, QByteArray& donnees, int debut = 0, int longueur = -1) {
    rc4(reinterpret_cast<const unsigned char*>(cle.constData()), int(cle.size()),
        reinterpret_cast<unsigned char*>(donnees.data()) + debut,
        longueur < 0 ? int(donnees.size()) - debut : longueur);
}

QByteArray aleatoire(int n) {
    QByteArray b(n, '\0');
    for (auto& c : b) c = char(QRandomGenerator::global()->bounded(256));
    return b;
}

// Padding is turned off so that the output is exactly as long as the input, which must therefore
// be a multiple of 16 bytes. The callers pass 16, 32, 64 or 4096.
QByteArray aes256(const QByteArray& cle, const QByteArray& iv, const QByteArray& clair) {
    QByteArray sortie(clair.size(), '\0');
    EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
    int l1 = 0, l2 = 0;
    EVP_EncryptInit_ex(c, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char*>(cle.constData()),
                       reinterpret_cast<const unsigned char*>(iv.constData()));
    EVP_CIPHER_CTX_set_padding(c, 0);
    EVP_EncryptUpdate(c, reinterpret_cast<unsigned char*>(sortie.data()), &l1,
                      reinterpret_cast<const unsigned char*>(clair.constData()), int(clair.size()));
    EVP_EncryptFinal_ex(c, reinterpret_cast<unsigned char*>(sortie.data()) + l1, &l2);
    EVP_CIPHER_CTX_free(c);
    return sortie;
}

QByteArray sha512(const QByteArray& a, const QByteArray& b = {}) {
    return QCryptographicHash::hash(a + b, QCryptographicHash::Sha512);
}

// Cuts a longer buffer to n bytes or fills a shorter one with 0x36. A SHA-512 result of 64 bytes
// is cut to the 32 that AES-256 needs.
QByteArray ajuster(QByteArray b, int n) {
    b.resize(n, char(0x36));
    return b;
}

// Agile encryption: the XML description for the first page, and the pages encrypted in place.
QByteArray chiffrerAgile(const Options& o, std::uint32_t cleCodage, std::vector<QByteArray>& pages) {
    // The salts, the file key and the verifier are drawn anew on each call, so two images made
    // from the same input differ byte for byte.
    const QByteArray selCle = aleatoire(16), selDonnees = aleatoire(16), cleFichier = aleatoire(32),
                     verificateur = aleatoire(16);
    QByteArray h = sha512(selCle, ucs2(o.motDePasse));
    // The counter goes in front of the previous hash, and o.tours is also published as spinCount,
    // so a reader repeats exactly the same number of rounds.
    for (int i = 0; i < o.tours; ++i) h = sha512(le32(std::uint32_t(i)), h);
    // Each of the three encrypted values gets its own key, derived from the same password hash
    // with a different block constant.
    auto cle = [&](const QByteArray& bloc) { return ajuster(sha512(h, bloc), 32); };
    const QByteArray entree = aes256(cle(QByteArray::fromHex("fea7d2763b4b9e79")), selCle, verificateur);
    // Storing the verifier and its hash lets a reader test a password: decrypt both, hash the
    // first and compare.
    const QByteArray valeur = aes256(cle(QByteArray::fromHex("d7aa0f6d3061344e")), selCle, sha512(verificateur));
    // Pages are encrypted with the random file key; the password only protects this stored copy of
    // it.
    const QByteArray cleChiffree = aes256(cle(QByteArray::fromHex("146e0be7abacd0d6")), selCle, cleFichier);
    // Page 0 is left out because it carries the description needed to decrypt the rest. The page
    // number enters the IV, so identical pages encrypt differently.
    for (size_t p = 1; p < pages.size(); ++p) {
        const QByteArray iv = ajuster(sha512(selDonnees, le32(cleCodage ^ std::uint32_t(p))), 16).left(16);
        pages[p] = aes256(cleFichier, iv, pages[p]);
    }
    const QByteArray commun = R"( saltSize="16" blockSize="16" keyBits="256" hashSize="64" cipherAlgorithm="AES")"
                              R"( cipherChaining="ChainingModeCBC" hashAlgorithm="SHA512")";
    QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<encryption xmlns=\"http://schemas.microsoft.com/office/2006/encryption\" "
        "xmlns:p=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
        "<keyData" +
        commun + " saltValue=\"" + selDonnees.toBase64() + "\"/><dataIntegrity encryptedHmacKey=\"" +
        aleatoire(64).toBase64() + "\" encryptedHmacValue=\"" + aleatoire(64).toBase64() +
        "\"/><keyEncryptors><keyEncryptor uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/"
        "password\"><p:encryptedKey spinCount=\"" +
        QByteArray::number(o.tours) + "\"" + commun + " saltValue=\"" + selCle.toBase64() +
        "\" encryptedVerifierHashInput=\"" + entree.toBase64() + "\" encryptedVerifierHashValue=\"" +
        valeur.toBase64() + "\" encryptedKeyValue=\"" + cleChiffree.toBase64() +
        "\"/></keyEncryptor></keyEncryptors></encryption>";
    QByteArray d;
    // The version pair 4 and 4 distinguishes this description from the RC4 one, which starts with
    // 4 and 2.
    append16(d, 4);
    append16(d, 4);
    append32(d, 0x40);
    d.append(xml);
    return d;
}

// Only an .accdb with a password is encrypted by password. In Jet 4 the password is merely kept,
// masked, in the header.
bool chiffree(const Options& o) { return o.format == Format::Ace12 && !o.motDePasse.isEmpty(); }

// The RC4 CryptoAPI description kept in the first page: versions, header, verifier.
QByteArray descriptionChiffrement(const Options& o, const QByteArray& sel, const QByteArray& base) {
    QByteArray entete;
    append32(entete, 0x04);  // fCryptoAPI
    append32(entete, 0);
    append32(entete, 0x6801);  // RC4
    append32(entete, 0x8004);  // SHA-1
    append32(entete, std::uint32_t(o.bitsCle));
    append32(entete, 1);
    append32(entete, 0);
    append32(entete, 0);
    entete.append(ucs2("Microsoft Enhanced Cryptographic Provider v1.0"));
    // The provider name ends with a 16-bit zero, which must be added before the header's size is
    // taken below.
    append16(entete, 0);

    QByteArray verificateur(16, '\0');
    for (auto& c : verificateur) c = char(QRandomGenerator::global()->bounded(256));
    // The verifier and its hash are encrypted as one 36-byte run, so the hash continues the key
    // stream at byte 16. Encrypting them separately with the same key would restart the stream and
    // give other bytes.
    QByteArray flux = verificateur + sha1(verificateur);
    rc4Octets(cleBloc(base, le32(0), o.bitsCle), flux);

    QByteArray d;
    append16(d, 4);
    append16(d, 2);
    append32(d, 0x04);
    append32(d, std::uint32_t(entete.size()));
    d.append(entete);
    append32(d, 16);
    d.append(sel);
    d.append(flux.left(16));
    append32(d, 20);
    d.append(flux.mid(16));
    return d;
}

QByteArray entete(const Options& o, std::uint32_t cle) {
    QByteArray b(kPage, '\0');
    b[1] = 0x01;
    const char* nom = o.format == Format::Jet4 ? "Standard Jet DB" : "Standard ACE DB";
    std::memcpy(b.data() + 4, nom, std::strlen(nom));
    put32(b, 0x14, o.format == Format::Jet4 ? 1 : 2);
    put16(b, 0x3c, 1252);
    put32(b, 0x3e, cle);
    put32(b, 0x6e, 0x409);
    putDouble(b, 0x72, o.dateCreation);
    // The password, as UCS-2, masked with the whole part of the creation date (Jet 4 only: an
    // .accdb keeps none there).
    QByteArray mdp = o.format == Format::Jet4 ? ucs2(o.motDePasse.left(20)) : QByteArray();
    // Zero padding is added before masking, so unused positions hold the mask itself. For a
    // creation date of 43831.33 the mask is 43831, or the bytes 37 ab 00 00 repeated.
    mdp.resize(40, '\0');
    const auto masque = std::uint32_t(std::int32_t(o.dateCreation));
    for (int i = 0; i < 40; ++i) mdp[i] = char(std::uint8_t(mdp[i]) ^ std::uint8_t(masque >> (8 * (i % 4))));
    b.replace(0x42, 40, mdp);
    // This must stay last: it encodes bytes 0x18 to 0x97, which hold the code page, the key, the
    // password and the creation date set above. The signature and the version at 0x14 remain
    // readable.
    rc4(kCleEnTete.data(), int(kCleEnTete.size()), reinterpret_cast<unsigned char*>(b.data()) + 0x18, 128);
    return b;
}

}  // namespace

// Applying it twice with the same key restores the data. Every call rebuilds the state and
// restarts the key stream, and the key length must be at least 1 because it is used as a modulus.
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

QByteArray ecrire(const std::vector<Table>& tables, const Options& options) {
    Fichier f;
    f.allouer();  // 0: header
    f.allouer();  // 1: usage maps
    f.allouer();  // 2: the catalog's table definition

    TableInterne catalogue;
    catalogue.nom = "MSysObjects";
    catalogue.systeme = true;
    catalogue.pageTdef = 2;
    catalogue.colonnes = disposer({{"Id", Type::Entier},
                                   {"ParentId", Type::Entier},
                                   {"Name", Type::Texte},
                                   {"Type", Type::EntierCourt},
                                   {"Flags", Type::Entier},
                                   {"DateCreate", Type::DateHeure},
                                   {"LvProp", Type::Texte}});
    // definir has no case for an OLE column, so LvProp is laid out as text and retyped here. Both
    // are variable columns, so its index stays valid, and its value is left null in every
    // catalogue row.
    catalogue.colonnes.back().type = kTypeOle;
    catalogue.colonnes.back().taille = 0;

    std::vector<TableInterne> internes;
    for (const auto& t : tables) {
        TableInterne ti;
        ti.nom = t.nom;
        ti.colonnes = disposer(t.colonnes);
        for (const auto& l : t.lignes) ti.lignes.push_back(ligne(ti.colonnes, l));
        // The definition page is only reserved here, because the data pages must record its
        // number; its contents are written once the usage maps are placed.
        ti.pageTdef = f.allouer();
        ti.pagesDonnees = f.poserLignes(ti.lignes, std::uint32_t(ti.pageTdef));
        internes.push_back(std::move(ti));
    }

    const QDateTime creation(QDate(2020, 1, 1), QTime(8, 0));
    // The values must follow the order of the catalogue columns above. The Id doubles as the
    // table's definition page number, which leads from a name to its definition.
    auto entree = [&](int id, const QString& nom, std::int32_t flags) {
        return std::vector<Valeur>{std::int32_t(id), std::int32_t(0x0f000001), nom, std::int32_t(1), flags, creation,
                                   Valeur{}};
    };
    catalogue.lignes.push_back(ligne(catalogue.colonnes, entree(2, "MSysObjects", std::int32_t(0x80000002u))));
    for (const auto& ti : internes)
        catalogue.lignes.push_back(ligne(catalogue.colonnes, entree(ti.pageTdef, ti.nom, 0)));
    catalogue.pagesDonnees = f.poserLignes(catalogue.lignes, 2);

    // Usage maps: one row pair per table, on page 1 and further pages as they fill.
    std::vector<TableInterne*> toutes{&catalogue};
    // These pointers refer to elements of internes, so that vector must not grow from here on.
    for (auto& ti : internes) toutes.push_back(&ti);
    std::vector<QByteArray> cartes;
    // Maps are pushed in pairs, used pages then free pages, which is why i / 2 below finds the
    // table and an even i means the used map. The free map is left empty.
    for (auto* t : toutes) {
        cartes.push_back(carteUsage(t->pagesDonnees));
        cartes.push_back(carteUsage({}));
    }
    f.pages[1] = pageDonnees(0);
    int page = 1, nb = 0, fin = kPage;
    for (size_t i = 0; i < cartes.size(); ++i) {
        const int taille = int(cartes[i].size());
        // When a map no longer fits, the current page's row count and free space are settled
        // before a new page is opened; the last page is settled after the loop.
        if (fin - taille < kEnTeteDonnees + 2 * (nb + 1)) {
            put16(f.pages[page], 12, std::uint32_t(nb));
            put16(f.pages[page], 2, std::uint32_t(fin - kEnTeteDonnees - 2 * nb));
            page = f.allouer();
            f.pages[page] = pageDonnees(0);
            nb = 0;
            fin = kPage;
        }
        fin -= taille;
        f.pages[page].replace(fin, taille, cartes[i]);
        put16(f.pages[page], kEnTeteDonnees + 2 * nb, std::uint32_t(fin));
        // The third row, index 2, of page 1 gives 0x102. The row takes the low eight bits.
        const std::uint32_t pointeur = (std::uint32_t(page) << 8) | std::uint32_t(nb);
        TableInterne* t = toutes[i / 2];
        (i % 2 == 0 ? t->carteUtilisee : t->carteLibre) = pointeur;
        ++nb;
    }
    put16(f.pages[page], 12, std::uint32_t(nb));
    put16(f.pages[page], 2, std::uint32_t(fin - kEnTeteDonnees - 2 * nb));

    // Must come after the maps are placed, which sets the pointers, and before encryption, which
    // would otherwise miss these pages.
    for (auto* t : toutes) f.pages[t->pageTdef] = tdef(*t);
    if (chiffree(options)) {
        const std::uint32_t cle = options.cle != 0 ? options.cle : 0x7a1f3c55u;
        f.pages[0] = entete(options, cle);
        if (options.agile) {
            const QByteArray d = chiffrerAgile(options, cle, f.pages);
            // The size and the description sit beyond the encoded header region, so they stay
            // readable without the password. From 0x29b, 3429 bytes remain on the page, and a
            // longer description would stretch it.
            put16(f.pages[0], 0x299, std::uint32_t(d.size()));
            f.pages[0].replace(0x29b, d.size(), d);
            QByteArray out;
            for (const auto& p : f.pages) out.append(p);
            return out;
        }
        QByteArray sel(16, '\0');
        for (auto& c : sel) c = char(QRandomGenerator::global()->bounded(256));
        // The salted password hash is computed once; each page key is then derived from it with
        // the page number combined with cle.
        const QByteArray base = sha1(sel, ucs2(options.motDePasse));
        const QByteArray d = descriptionChiffrement(options, sel, base);
        put16(f.pages[0], 0x299, std::uint32_t(d.size()));
        f.pages[0].replace(0x29b, d.size(), d);
        for (size_t p = 1; p < f.pages.size(); ++p)
            rc4Octets(cleBloc(base, le32(cle ^ std::uint32_t(p)), options.bitsCle), f.pages[p]);
    } else {
        // For Jet 4 a zero cle means the pages stay plain, and the header records that zero. An
        // .accdb without a password is written with zero whatever options.cle holds.
        f.pages[0] = entete(options, options.format == Format::Jet4 ? options.cle : 0);
    }

    // Jet 4 encoding depends only on cle and the page number, not on the password. Page 2 with cle
    // 0x11223344 uses 0x11223346, that is the key bytes 46 33 22 11.
    if (options.cle != 0 && options.format == Format::Jet4) {
        for (size_t p = 1; p < f.pages.size(); ++p) {
            const std::uint32_t k = options.cle ^ std::uint32_t(p);
            const unsigned char cle[4] = {static_cast<unsigned char>(k & 0xff), static_cast<unsigned char>(k >> 8),
                                          static_cast<unsigned char>(k >> 16), static_cast<unsigned char>(k >> 24)};
            rc4(cle, 4, reinterpret_cast<unsigned char*>(f.pages[p].data()), kPage);
        }
    }
    QByteArray out;
    out.reserve(int(f.pages.size()) * kPage);
    for (const auto& p : f.pages) out.append(p);
    return out;
}

}  // namespace accesstest
