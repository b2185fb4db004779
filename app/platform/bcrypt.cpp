/*
 * Makes and checks password hashes through libcrypt. Hashing builds a setting string from a random
 * salt, while checking reuses the stored hash as the setting; both then run the same computation
 * and wipe their UTF-8 copy of the password. Failures come back as an empty optional or false.
 */
#include "platform/bcrypt.h"

#include <QByteArray>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <crypt.h>

#include <cstdlib>

namespace bcrypt {

namespace {

// crypt_ra's scratch area holds the password's expansion: wipe it before handing it back.
struct ZoneCrypt {
    void* donnees = nullptr;
    int taille = 0;
    ~ZoneCrypt() {
        if (donnees) {
            OPENSSL_cleanse(donnees, size_t(taille));
            std::free(donnees);
        }
    }
};

std::optional<QByteArray> calculer(const QByteArray& phrase, const QByteArray& reglage) {
    ZoneCrypt zone;
    // crypt_ra allocates the scratch area with malloc and records its size, which is why the
    // destructor uses free. The result points into that area, so it is copied before the area is
    // released.
    const char* r = crypt_ra(phrase.constData(), reglage.constData(), &zone.donnees, &zone.taille);
    // libcrypt signals failure by null or by a string starting with '*', which no real hash does.
    if (!r || r[0] == '*') return std::nullopt;
    return QByteArray(r);
}

}  // namespace

bool estHashAccepte(const QString& hash) {
    // Seven characters cover a prefix such as "$2a$10$", so the indexed reads below stay within
    // the string.
    if (hash.size() < 7) return false;
    if (!(hash.startsWith(QLatin1String("$2a$")) || hash.startsWith(QLatin1String("$2b$")) ||
          hash.startsWith(QLatin1String("$2y$"))))
        return false;
    return hash[4].isDigit() && hash[5].isDigit() && hash[6] == u'$';
}

std::optional<QString> hacher(const QString& motDePasse, int cout) {
    if (motDePasse.contains(QChar(0))) return std::nullopt;
    unsigned char sel[16];
    if (RAND_bytes(sel, sizeof sel) != 1) return std::nullopt;
    char reglage[CRYPT_GENSALT_OUTPUT_SIZE];
    const char* s = crypt_gensalt_rn("$2a$", static_cast<unsigned long>(cout), reinterpret_cast<const char*>(sel),
                                     int(sizeof sel), reglage, int(sizeof reglage));
    OPENSSL_cleanse(sel, sizeof sel);
    if (!s) return std::nullopt;
    QByteArray phrase = motDePasse.toUtf8();
    const auto h = calculer(phrase, QByteArray(reglage));
    // Wiped before the result is tested, so the failure path leaves no copy here either.
    OPENSSL_cleanse(phrase.data(), size_t(phrase.size()));
    if (!h) return std::nullopt;
    return QString::fromLatin1(*h);
}

bool verifier(const QString& motDePasse, const QString& hash) {
    if (!estHashAccepte(hash) || motDePasse.contains(QChar(0))) return false;
    const QByteArray attendu = hash.toLatin1();
    QByteArray phrase = motDePasse.toUtf8();
    // Version, cost and salt are taken from the stored hash, so hashes made at another cost still
    // verify.
    const auto h = calculer(phrase, attendu);
    OPENSSL_cleanse(phrase.data(), size_t(phrase.size()));
    if (!h || h->size() != attendu.size()) return false;
    // The comparison takes the same time wherever the first difference lies; it needs equal
    // lengths, checked just above.
    return CRYPTO_memcmp(h->constData(), attendu.constData(), size_t(attendu.size())) == 0;
}

}  // namespace bcrypt
