/*
 * Checks against a test database that the service reads the seeded schema version, and that a
 * transaction whose callback throws leaves no row behind.
 */
#include "services/commun/database_service.h"
#include "services/donnees/sauvegarde_service.h"
#include "support/db/base_de_test.h"

using testsupport::BaseDeDonneesTest;

class DatabaseServiceBase : public BaseDeDonneesTest {};

TEST_F(DatabaseServiceBase, LitLaVersionDuSchema) {
    const DbResultat r = db().query(QStringLiteral("SELECT version FROM db_version LIMIT 1"));
    ASSERT_EQ(r.lignes.size(), 1);
    // The seed names the schema this program knows, so a restore replays from there.
    EXPECT_EQ(r.lignes.first().entier("version"), SauvegardeService::kVersionSchema);
    EXPECT_TRUE(db().estConnecte());
}

TEST_F(DatabaseServiceBase, TransactionQuiEchoueNeLaisseRien) {
    sql("CREATE TABLE IF NOT EXISTS essai_tx (id INT PRIMARY KEY)");
    sql("TRUNCATE essai_tx");
    // The insert has already succeeded when the callback throws, so a count of 0 can only come
    // from the rollback.
    EXPECT_THROW(db().transaction([](SqlExecuteur& c) {
        c.executer("INSERT INTO essai_tx (id) VALUES (:id)", {{"id", 1}});
        throw ErreurMetier("arrêt");
    }),
                 ErreurMetier);
    EXPECT_EQ(compter("essai_tx"), 0);
    sql("DROP TABLE essai_tx");
}
