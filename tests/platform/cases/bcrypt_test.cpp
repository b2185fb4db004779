/*
 * Checks password hashing and verification: a known hash is accepted under three version prefixes,
 * new hashes are salted afresh, and malformed or foreign hashes are refused without an error.
 * Passwords containing a null character are refused on both sides.
 */
#include "platform/bcrypt.h"

#include <gtest/gtest.h>

// A published test vector of the bcrypt algorithm; the three accepted versions agree on ASCII text.
TEST(Bcrypt, AccepteLesTroisVersionsDuVecteurPublie) {
    for (const char* version : {"$2a$", "$2b$", "$2y$"}) {
        const QString hash =
            QString::fromLatin1(version) + QStringLiteral("05$CCCCCCCCCCCCCCCCCCCCC.E5YPO9kmyuRGyh0XouQYb4YMJKvyOeW");
        EXPECT_TRUE(bcrypt::verifier(QStringLiteral("U*U"), hash)) << version;
        EXPECT_FALSE(bcrypt::verifier(QStringLiteral("U*U*"), hash)) << version;
    }
}

// The 60 characters are the 7 of the prefix $2a$10$, 22 of salt and 31 of digest. The same
// password hashed twice must differ, because each call draws a new salt.
TEST(Bcrypt, NouveauHashVersion2aCout10AvecSelFrais) {
    const auto a = bcrypt::hacher(QStringLiteral("Café-2024"));
    const auto b = bcrypt::hacher(QStringLiteral("Café-2024"));
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->startsWith(QLatin1String("$2a$10$"))) << a->left(7).toStdString();
    EXPECT_EQ(a->size(), 60);
    EXPECT_NE(*a, *b);
    EXPECT_TRUE(bcrypt::verifier(QStringLiteral("Café-2024"), *a));
    EXPECT_FALSE(bcrypt::verifier(QStringLiteral("cafe-2024"), *a));
}

// The $2x$ entry has the same body as the accepted vector, so its version alone must cause the
// refusal.
TEST(Bcrypt, RefuseLesHashMalformesOuEtrangers) {
    const auto md5 = QStringLiteral("$1$abcdefgh$MgWcALXH6GdKt4lgu3JCA/");  // crypt() would check it
    for (const QString& hash :
         {QString(), QStringLiteral("$2y$10$placeholder"), QStringLiteral("$2a$"), QStringLiteral("motdepasse"),
          QStringLiteral("$2x$05$CCCCCCCCCCCCCCCCCCCCC.E5YPO9kmyuRGyh0XouQYb4YMJKvyOeW"), md5})
        EXPECT_FALSE(bcrypt::verifier(QStringLiteral("U*U"), hash)) << hash.toStdString();
}

TEST(Bcrypt, UnCaractereNulNeTronquePasLeMotDePasse) {
    const QString avecNul = QStringLiteral("abc") + QChar(0) + QStringLiteral("def");
    // Cost 4 is the lowest that bcrypt allows and keeps the test quick.
    EXPECT_FALSE(bcrypt::hacher(avecNul, 4).has_value());
    const auto h = bcrypt::hacher(QStringLiteral("abc"), 4);
    ASSERT_TRUE(h);
    // A C string would end at the null character and leave abc, which matches this hash; the whole
    // password has to be considered.
    EXPECT_FALSE(bcrypt::verifier(avecNul, *h));
}
