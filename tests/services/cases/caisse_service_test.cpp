/*
 * Checks the cash register lock against a test database. The tests write the holder and start time
 * straight into the caisses row with SQL, then ask the service for its message or run the guard
 * that throws. A lock holds for thirty minutes; when it is older, absent, or cannot be read, the
 * message is nullopt.
 */
#include "services/caisse/caisse_service.h"

#include "platform/journal.h"
#include "services/commun/database_service.h"
#include "support/db/base_de_test.h"

#include <QScopeGuard>

using testsupport::BaseDeDonneesTest;

namespace {

class CaisseVerrou : public BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this test
        // the inserts would still run.
        if (IsSkipped()) return;
        sql("INSERT INTO utilisateurs (id, nom, prenom, login, role) VALUES (20, 'Koné', 'Ali', 'ali', 'gerant')");
        sql("INSERT INTO caisses (id, nom) VALUES (3, 'Caisse bar')");
    }
    // depuis is pasted into the SQL as an expression, so callers pass NOW() arithmetic or a
    // literal with its own quotes; par is bound.
    void verrouiller(const QString& depuis, qint64 par = 20) {
        sql(QStringLiteral("UPDATE caisses SET verrouillee_par = :u, verrouillee_depuis = %1 WHERE id = 3").arg(depuis),
            {{"u", par}});
    }
    CaisseLecture service{db()};
};

TEST_F(CaisseVerrou, VerrouRecentNommeLeDetenteur) {
    verrouiller("NOW() - INTERVAL 29 MINUTE");
    EXPECT_EQ(service.caisseVerrouilleeMessage(3),
              QStringLiteral("Cette caisse est en cours de clôture par Koné, veuillez patienter."));
    EXPECT_THROW(service.exigerCaisseLibre(3), CaisseVerrouilleeException);
}

// The server's clock pinned at 12:00:00 on the service's connection: a lock counts up to 30:00 exactly.
TEST_F(CaisseVerrou, VerrouDeTrenteMinutesCompteEncore) {
    // On the service's own connection: NOW() there is what the lock check reads.
    db().query(QStringLiteral("SET timestamp = UNIX_TIMESTAMP('2026-03-02 12:00:00')"));
    // The pinned clock lasts as long as the session, so it is released on scope exit.
    const auto remettre = qScopeGuard([this] { db().query(QStringLiteral("SET timestamp = DEFAULT")); });
    // Against noon the ages are 29:59, 30:00 and 30:01; only the last has expired.
    for (const auto& [depuis, compte] :
         {std::pair{"'2026-03-02 11:30:01'", true}, std::pair{"'2026-03-02 11:30:00'", true},
          std::pair{"'2026-03-02 11:29:59'", false}}) {
        verrouiller(QString::fromLatin1(depuis));
        EXPECT_EQ(service.caisseVerrouilleeMessage(3).has_value(), compte) << depuis;
    }
}

TEST_F(CaisseVerrou, VerrouPerimeOuAbsentNeComptePas) {
    EXPECT_EQ(service.caisseVerrouilleeMessage(3), std::nullopt);
    verrouiller("NOW() - INTERVAL 31 MINUTE");
    EXPECT_EQ(service.caisseVerrouilleeMessage(3), std::nullopt);
    EXPECT_NO_THROW(service.exigerCaisseLibre(3));
    EXPECT_EQ(service.caisseVerrouilleeMessage(99), std::nullopt);
}

TEST_F(CaisseVerrou, DetenteurSupprimeOuSansNom) {
    // No user 404 is inserted: the lock still counts and only the name falls back.
    verrouiller("NOW()", 404);
    EXPECT_EQ(service.caisseVerrouilleeMessage(3),
              QStringLiteral("Cette caisse est en cours de clôture par un autre utilisateur, veuillez patienter."));
    sql("UPDATE utilisateurs SET nom = NULL WHERE id = 20");
    verrouiller("NOW()", 20);
    EXPECT_EQ(service.caisseVerrouilleeMessage(3),
              QStringLiteral("Cette caisse est en cours de clôture par un autre utilisateur, veuillez patienter."));
}

TEST_F(CaisseVerrou, SansCaisseRienNestLu) {
    verrouiller("NOW()");
    EXPECT_EQ(service.caisseVerrouilleeMessage(std::nullopt), std::nullopt);
    EXPECT_NO_THROW(service.exigerCaisseLibre(std::nullopt));
}

TEST_F(CaisseVerrou, LectureEnEchecLaisseFaire) {
    // With a live lock in place, nullopt can only come from the failed read.
    verrouiller("NOW()");
    sql("RENAME TABLE caisses TO caisses_de_cote");
    const auto remettre = qScopeGuard([this] { sql("RENAME TABLE caisses_de_cote TO caisses"); });
    journal::Capture capture;
    EXPECT_EQ(service.caisseVerrouilleeMessage(3), std::nullopt);
    EXPECT_TRUE(capture.contient("CaisseService.caisseVerrouilleeMessage error: MySQL 1146"));
}

}  // namespace
