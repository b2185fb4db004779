/*
 * Checks the cryptographic helpers against published vectors where the output is fixed, and by
 * round trips and properties where it is random. Encryption and decryption are tested as pairs,
 * and invalid sizes, keys or bounds must end in ErreurMetier.
 */
#include "platform/crypto.h"

#include "platform/erreurs.h"

#include <gtest/gtest.h>

namespace crypto_test {

QByteArray hex(const char* h) { return QByteArray::fromHex(h); }

TEST(Crypto, Sha256EtPbkdf2SuiventLeursVecteursPublies) {
    EXPECT_EQ(crypto::sha256Hex("abc"),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // RFC 7914, section 11.
    EXPECT_EQ(crypto::pbkdf2Sha256("passwd", "salt", 1, 64).toHex(),
              QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77e"
                         "f317c71b845b1e30bd509112041d3a19783"));
}

TEST(Crypto, Aes256CbcAvecRemplissagePkcs7) {
    // NIST SP 800-38A, F.2.5 (first block), then one block of padding.
    const QByteArray cle = hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const QByteArray iv = hex("000102030405060708090a0b0c0d0e0f");
    const QByteArray clair = hex("6bc1bee22e409f96e93d7e117393172a");
    const QByteArray chiffre = crypto::chiffrerAes256Cbc(cle, iv, clair);
    // A text that fills its block still gets a whole block of padding, hence 32 bytes for 16.
    ASSERT_EQ(chiffre.size(), 32);
    EXPECT_EQ(chiffre.left(16).toHex(), QByteArray("f58c4c04d6e5f1ba779eabfb5f7bfbd6"));
    EXPECT_EQ(crypto::dechiffrerAes256Cbc(cle, iv, chiffre), clair);
    // The size is the next multiple of 16 strictly above n: 0 and 15 give 16, 16 and 17 give 32.
    for (int n : {0, 1, 15, 16, 17})
        EXPECT_EQ(crypto::chiffrerAes256Cbc(cle, iv, QByteArray(n, 'x')).size(), 16 * (n / 16 + 1));

    QByteArray autreCle = cle;
    // Flips a single bit; the XOR yields an int, hence the cast back to char.
    autreCle[0] = char(autreCle[0] ^ 1);
    // A wrong key ends in bad padding nearly always; either way the text does not come back.
    try {
        EXPECT_NE(crypto::dechiffrerAes256Cbc(autreCle, iv, chiffre), clair);
    } catch (const ErreurMetier&) {
    }
    // 31 bytes is not a whole number of blocks, and below, a 16-byte key would suit AES-128 but
    // not AES-256.
    EXPECT_THROW(crypto::dechiffrerAes256Cbc(cle, iv, chiffre.left(31)), ErreurMetier);
    EXPECT_THROW(crypto::chiffrerAes256Cbc(cle.left(16), iv, clair), ErreurMetier);
}

TEST(Crypto, TirageUniformeDansSaBorne) {
    QList<int> vus(32, 0);
    // Also checks the bound: a draw of 32 or more would fall outside the list.
    for (int i = 0; i < 3200; ++i) ++vus[int(crypto::entierAleatoire(32))];
    for (int v : vus) EXPECT_GT(v, 40);  // about 100 each
    EXPECT_THROW(crypto::entierAleatoire(0), ErreurMetier);
    EXPECT_EQ(crypto::aleatoire(16).size(), 16);
    EXPECT_NE(crypto::aleatoire(16), crypto::aleatoire(16));
}

TEST(Crypto, RsaOaepAllerRetourEtMauvaiseCle) {
    const crypto::CleRsaPrivee a = crypto::CleRsaPrivee::generer(2048);
    const crypto::CleRsaPrivee b = crypto::CleRsaPrivee::generer(2048);
    // A 2048-bit modulus takes 256 bytes, which is also the size of any ciphertext made with it.
    EXPECT_EQ(a.module().size(), 256);
    EXPECT_EQ(a.exposantPublic(), hex("010001"));
    const QByteArray chiffre = a.clePublique().chiffrerOaep("secret");
    EXPECT_EQ(chiffre.size(), 256);
    EXPECT_NE(chiffre, a.clePublique().chiffrerOaep("secret"));  // randomised padding
    EXPECT_EQ(a.dechiffrerOaep(chiffre), QByteArray("secret"));
    EXPECT_THROW(b.dechiffrerOaep(chiffre), ErreurMetier);
    // An empty modulus gives no key instead of an unusable one.
    EXPECT_FALSE(crypto::ClePubliqueRsa::depuis({}, hex("010001")));
}

}  // namespace crypto_test
