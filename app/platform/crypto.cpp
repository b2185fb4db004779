/*
 * Wraps OpenSSL's EVP interface for hashing, random draws, key derivation, AES and RSA. OpenSSL
 * objects are held in Ptr, so they are released when a step throws, and most failures go through
 * erreurOpenssl, which turns the library's error queue into an exception. The RSA classes keep
 * their key behind a shared pointer, so copies of an object share one key. A generated pair gives
 * out its modulus and exponent, from which depuis() builds the public key that encrypts; the pair
 * then decrypts the block.
 */
#include "platform/crypto.h"

#include "platform/erreurs.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

namespace crypto {

// Named rather than anonymous: the key holders below keep OpenSSL pointers of this kind.
namespace interne {

// The failure of an OpenSSL call, with the library's own reason; the caller throws it.
ErreurMetier erreurOpenssl(const char* operation) {
    // Takes the oldest entry of this thread's error queue and drops the rest, so that leftovers
    // are not blamed on a later failure. Call it right after the failing operation, before another
    // OpenSSL call changes the queue.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    QString detail;
    if (code != 0) {
        char tampon[256];
        ERR_error_string_n(code, tampon, sizeof tampon);
        detail = QStringLiteral(" (%1)").arg(QString::fromLatin1(tampon));
    }
    return ErreurMetier(
        QStringLiteral("Opération cryptographique impossible : %1%2").arg(QString::fromUtf8(operation), detail));
}

// One deleter for the OpenSSL types used here, chosen by overload on the pointer type. Using Ptr
// with another type needs its free function added here.
struct LibererCtx {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
    void operator()(BIGNUM* b) const { BN_free(b); }
    void operator()(OSSL_PARAM_BLD* b) const { OSSL_PARAM_BLD_free(b); }
    void operator()(OSSL_PARAM* p) const { OSSL_PARAM_free(p); }
};
template <class T>
using Ptr = std::unique_ptr<T, LibererCtx>;

// The writable overload goes through data(), which detaches a shared buffer, so writing through it
// cannot change another QByteArray.
const unsigned char* octets(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }
unsigned char* octets(QByteArray& b) { return reinterpret_cast<unsigned char*>(b.data()); }

// The result has the shortest length that holds the number, without leading zero bytes: 65537
// gives the three bytes 01 00 01.
QByteArray enOctets(const BIGNUM* bn) {
    QByteArray b(BN_num_bytes(bn), '\0');
    BN_bn2bin(bn, octets(b));
    return b;
}

QByteArray parametreBn(EVP_PKEY* cle, const char* nom) {
    // Starting from null makes OpenSSL allocate the number, which garde then frees.
    BIGNUM* bn = nullptr;
    if (EVP_PKEY_get_bn_param(cle, nom, &bn) != 1) throw erreurOpenssl("lecture de la clé");
    Ptr<BIGNUM> garde(bn);
    return enOctets(bn);
}

QByteArray aesCbc(const QByteArray& cle, const QByteArray& iv, const QByteArray& entree, bool chiffrer) {
    // OpenSSL receives bare pointers and reads 32 and 16 bytes from them whatever the arrays hold,
    // so the sizes must be checked first.
    if (cle.size() != 32 || iv.size() != 16)
        throw ErreurMetier(QStringLiteral("Opération cryptographique impossible : clé ou vecteur de mauvaise taille"));
    Ptr<EVP_CIPHER_CTX> ctx(EVP_CIPHER_CTX_new());
    if (!ctx ||
        EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, octets(cle), octets(iv), chiffrer ? 1 : 0) != 1)
        throw erreurOpenssl("AES");
    // Padding adds 1 to 16 bytes, so one extra block is enough: 20 bytes encrypt to 32, and 32
    // bytes encrypt to 48.
    QByteArray sortie(entree.size() + 16, '\0');
    int n = 0, fin = 0;
    if (EVP_CipherUpdate(ctx.get(), octets(sortie), &n, octets(entree), int(entree.size())) != 1)
        throw erreurOpenssl("AES");
    // Writes after the n bytes already produced. When encrypting it adds the padded last block;
    // when decrypting it checks the padding and removes it, and fails if it is malformed.
    if (EVP_CipherFinal_ex(ctx.get(), octets(sortie) + n, &fin) != 1)
        throw erreurOpenssl(chiffrer ? "chiffrement AES" : "déchiffrement AES");
    sortie.resize(n + fin);
    return sortie;
}

// OAEP with SHA-256 for both the hash and MGF1; OpenSSL's default label is the empty one.
Ptr<EVP_PKEY_CTX> contexteOaep(EVP_PKEY* cle, bool chiffrer) {
    Ptr<EVP_PKEY_CTX> ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, cle, nullptr));
    if (!ctx) throw erreurOpenssl("RSA");
    // The init call fixes the direction and must come before the padding and hash settings, which
    // apply to the operation it starts. Both directions share these settings, since a block made
    // with other hashes would not decrypt.
    const int init = chiffrer ? EVP_PKEY_encrypt_init(ctx.get()) : EVP_PKEY_decrypt_init(ctx.get());
    if (init != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) != 1 ||
        EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), EVP_sha256()) != 1 ||
        EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), EVP_sha256()) != 1)
        throw erreurOpenssl("RSA-OAEP");
    return ctx;
}

}  // namespace interne

using namespace interne;

QByteArray sha256(const QByteArray& donnees) {
    QByteArray d(32, '\0');
    unsigned int n = 0;
    if (EVP_Digest(donnees.constData(), size_t(donnees.size()), octets(d), &n, EVP_sha256(), nullptr) != 1)
        throw erreurOpenssl("SHA-256");
    return d;
}

QString sha256Hex(const QByteArray& donnees) { return QString::fromLatin1(sha256(donnees).toHex()); }

QByteArray aleatoire(int n) {
    QByteArray b(n, '\0');
    if (n > 0 && RAND_bytes(octets(b), n) != 1) throw erreurOpenssl("source aléatoire");
    return b;
}

// For borne = 10, 2^32 % 10 is 6, so limite is 4294967290 and the six draws from there up are
// redrawn; each remainder then has equally many draws behind it. When borne is a power of two,
// limite is 2^32 itself, which is why it needs 64 bits. Fewer than half of the draws are ever
// rejected, so the loop ends quickly in practice.
quint32 entierAleatoire(quint32 borne) {
    if (borne == 0) throw ErreurMetier(QStringLiteral("Opération cryptographique impossible : borne nulle"));
    // The largest multiple of `borne` that fits: draws above it are thrown away.
    const quint64 limite = (quint64(1) << 32) - ((quint64(1) << 32) % borne);
    for (;;) {
        const QByteArray b = aleatoire(4);
        // The cast to quint8 comes first because char may be signed: a byte such as 0xFF would
        // otherwise spread ones over the higher bits.
        const quint32 v = (quint32(quint8(b[0])) << 24) | (quint32(quint8(b[1])) << 16) | (quint32(quint8(b[2])) << 8) |
                          quint32(quint8(b[3]));
        if (v < limite) return v % borne;
    }
}

QByteArray pbkdf2Sha256(const QByteArray& secret, const QByteArray& sel, int iterations, int longueur) {
    QByteArray cle(longueur, '\0');
    // The secret and the salt are passed with their lengths, so zero bytes inside them count. The
    // same key comes back only with the same secret, salt and number of iterations.
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()), octets(sel), int(sel.size()), iterations,
                          EVP_sha256(), longueur, octets(cle)) != 1)
        throw erreurOpenssl("PBKDF2");
    return cle;
}

QByteArray chiffrerAes256Cbc(const QByteArray& cle, const QByteArray& iv, const QByteArray& clair) {
    return aesCbc(cle, iv, clair, true);
}

QByteArray dechiffrerAes256Cbc(const QByteArray& cle, const QByteArray& iv, const QByteArray& chiffre) {
    return aesCbc(cle, iv, chiffre, false);
}

// Defined here so that the header can hold the key without including OpenSSL.
struct ClePubliqueRsa::Donnees {
    Ptr<EVP_PKEY> cle;
};

std::optional<ClePubliqueRsa> ClePubliqueRsa::depuis(const QByteArray& module, const QByteArray& exposant) {
    Ptr<BIGNUM> n(BN_bin2bn(octets(module), int(module.size()), nullptr));
    Ptr<BIGNUM> e(BN_bin2bn(octets(exposant), int(exposant.size()), nullptr));
    // An empty array reads as zero, so an empty modulus or exponent is turned away here as well.
    if (!n || !e || BN_is_zero(n.get()) || BN_is_zero(e.get())) return std::nullopt;
    Ptr<OSSL_PARAM_BLD> bld(OSSL_PARAM_BLD_new());
    if (!bld || OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) != 1 ||
        OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_E, e.get()) != 1)
        return std::nullopt;
    // The builder keeps references to n and e, so both must live until this conversion is done.
    Ptr<OSSL_PARAM> params(OSSL_PARAM_BLD_to_param(bld.get()));
    Ptr<EVP_PKEY_CTX> ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* cle = nullptr;
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
        EVP_PKEY_fromdata(ctx.get(), &cle, EVP_PKEY_PUBLIC_KEY, params.get()) != 1) {
        // The caller gets an empty result instead of an exception, so the queue is emptied here;
        // otherwise a later failure would report this reason.
        ERR_clear_error();
        return std::nullopt;
    }
    ClePubliqueRsa r;
    r.d_ = std::make_shared<Donnees>();
    r.d_->cle.reset(cle);
    return r;
}

int ClePubliqueRsa::bits() const { return d_ ? EVP_PKEY_get_bits(d_->cle.get()) : 0; }

QByteArray ClePubliqueRsa::chiffrerOaep(const QByteArray& clair) const {
    if (!d_) throw ErreurMetier(QStringLiteral("Opération cryptographique impossible : clé absente"));
    Ptr<EVP_PKEY_CTX> ctx = contexteOaep(d_->cle.get(), true);
    size_t n = 0;
    // With a null output this call only gives the size needed; the second one encrypts and sets n
    // to the length written. OAEP mixes in random bytes, so the same text gives a different block
    // each time.
    if (EVP_PKEY_encrypt(ctx.get(), nullptr, &n, octets(clair), size_t(clair.size())) != 1)
        throw erreurOpenssl("chiffrement RSA");
    QByteArray sortie(qsizetype(n), '\0');
    if (EVP_PKEY_encrypt(ctx.get(), octets(sortie), &n, octets(clair), size_t(clair.size())) != 1)
        throw erreurOpenssl("chiffrement RSA");
    sortie.resize(qsizetype(n));
    return sortie;
}

struct CleRsaPrivee::Donnees {
    Ptr<EVP_PKEY> cle;
};

CleRsaPrivee CleRsaPrivee::generer(int bits, unsigned long exposant) {
    Ptr<EVP_PKEY_CTX> ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    Ptr<BIGNUM> e(BN_new());
    // The context takes its own copy of the exponent, so e is still freed here by its Ptr.
    if (!ctx || !e || BN_set_word(e.get(), exposant) != 1 || EVP_PKEY_keygen_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), bits) != 1 ||
        EVP_PKEY_CTX_set1_rsa_keygen_pubexp(ctx.get(), e.get()) != 1)
        throw erreurOpenssl("génération de la clé RSA");
    EVP_PKEY* cle = nullptr;
    if (EVP_PKEY_generate(ctx.get(), &cle) != 1) throw erreurOpenssl("génération de la clé RSA");
    CleRsaPrivee r;
    r.d_ = std::make_shared<Donnees>();
    r.d_->cle.reset(cle);
    return r;
}

QByteArray CleRsaPrivee::module() const {
    return d_ ? parametreBn(d_->cle.get(), OSSL_PKEY_PARAM_RSA_N) : QByteArray();
}

QByteArray CleRsaPrivee::exposantPublic() const {
    return d_ ? parametreBn(d_->cle.get(), OSSL_PKEY_PARAM_RSA_E) : QByteArray();
}

// Rebuilt from the two public numbers instead of sharing the key object, so the result carries no
// private part. Without a key both arrays are empty, depuis() gives nothing and this throws.
ClePubliqueRsa CleRsaPrivee::clePublique() const {
    auto c = ClePubliqueRsa::depuis(module(), exposantPublic());
    if (!c) throw erreurOpenssl("clé publique");
    return *c;
}

QByteArray CleRsaPrivee::dechiffrerOaep(const QByteArray& chiffre) const {
    if (!d_) throw ErreurMetier(QStringLiteral("Opération cryptographique impossible : clé absente"));
    Ptr<EVP_PKEY_CTX> ctx = contexteOaep(d_->cle.get(), false);
    size_t n = 0;
    if (EVP_PKEY_decrypt(ctx.get(), nullptr, &n, octets(chiffre), size_t(chiffre.size())) != 1)
        throw erreurOpenssl("déchiffrement RSA");
    // The first call gives an upper bound, not the length of the text; the resize below cuts the
    // buffer to what was really decrypted.
    QByteArray sortie(qsizetype(n), '\0');
    if (EVP_PKEY_decrypt(ctx.get(), octets(sortie), &n, octets(chiffre), size_t(chiffre.size())) != 1)
        throw erreurOpenssl("déchiffrement RSA");
    sortie.resize(qsizetype(n));
    return sortie;
}

}  // namespace crypto
