#pragma once
// The few cryptographic operations of the admission of posts, over OpenSSL 3: SHA-256, the secure
// random source, PBKDF2-HMAC-SHA256, AES-256-CBC with PKCS7 padding and RSA-OAEP (SHA-256 as hash and
// in MGF1, empty label). Failures throw ErreurMetier with a French text; no key or plain text ever
// reaches the log.

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace crypto {

QByteArray sha256(const QByteArray& donnees);
// Lower-case hexadecimal.
QString sha256Hex(const QByteArray& donnees);

// `n` bytes of the operating system's cryptographically secure source.
QByteArray aleatoire(int n);
// A uniformly drawn integer in [0, borne), borne > 0 (rejection sampling: no modulo bias).
quint32 entierAleatoire(quint32 borne);

// PBKDF2-HMAC-SHA256.
QByteArray pbkdf2Sha256(const QByteArray& secret, const QByteArray& sel, int iterations, int longueur);

// AES-256-CBC, PKCS7 padding; the key has 32 bytes, the vector 16.
QByteArray chiffrerAes256Cbc(const QByteArray& cle, const QByteArray& iv, const QByteArray& clair);
// Throws on a wrong key or damaged text (bad padding).
QByteArray dechiffrerAes256Cbc(const QByteArray& cle, const QByteArray& iv, const QByteArray& chiffre);

// An RSA public key known by its modulus and public exponent.
class ClePubliqueRsa {
public:
    // Big-endian magnitudes (no sign); nothing when they make no key.
    static std::optional<ClePubliqueRsa> depuis(const QByteArray& module, const QByteArray& exposant);
    int bits() const;
    // One OAEP block; throws when the text is longer than the key allows (190 bytes for 2048 bits).
    QByteArray chiffrerOaep(const QByteArray& clair) const;

private:
    struct Donnees;
    std::shared_ptr<Donnees> d_;
};

// An RSA key pair; the private part never leaves the process.
class CleRsaPrivee {
public:
    // Slow (seconds for 2048 bits): call it away from the UI thread.
    static CleRsaPrivee generer(int bits = 2048, unsigned long exposant = 65537);
    bool estValide() const { return d_ != nullptr; }
    // Big-endian magnitudes.
    QByteArray module() const;
    QByteArray exposantPublic() const;
    ClePubliqueRsa clePublique() const;
    // Throws when the block was not made for this key.
    QByteArray dechiffrerOaep(const QByteArray& chiffre) const;

private:
    struct Donnees;
    std::shared_ptr<Donnees> d_;
};

}  // namespace crypto
