// The last sign-in of an account is written by the sign-in itself, on the server's clock; a refused
// sign-in writes nothing.

#include "comptes_fixture.h"
#include "services/auth/auth_service.h"

#include <gtest/gtest.h>

namespace {

class DerniereConnexion : public comptes_test::ComptesTest {
protected:
    QString ecart(qint64 id) {
        return valeur(
            "SELECT COALESCE(ABS(TIMESTAMPDIFF(SECOND, derniere_connexion, NOW())) < 60, 'jamais') "
            "FROM utilisateurs WHERE id = :id",
            {{"id", id}});
    }
};

TEST_F(DerniereConnexion, EcriteALaConnexionSeulementQuandElleReussit) {
    const qint64 id = creerCompte({.login = "ama"});
    AuthService auth(db());
    EXPECT_EQ(ecart(id), QStringLiteral("jamais"));
    EXPECT_FALSE(auth.connecter(QStringLiteral("ama"), QStringLiteral("faux")).success);
    EXPECT_EQ(ecart(id), QStringLiteral("jamais"));
    ASSERT_TRUE(auth.connecter(QStringLiteral("ama"), QStringLiteral("secret-42")).success);
    EXPECT_EQ(ecart(id), QStringLiteral("1"));
}

}  // namespace
