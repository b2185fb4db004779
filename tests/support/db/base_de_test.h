#pragma once
// Tests against the real MariaDB server that scripts/test starts. Each test starts from the
// installation's state: every table emptied and the seed rows loaded again.

#include "platform/db_types.h"
#include "platform/mysql_connexion.h"

#include <gtest/gtest.h>

#include <memory>

class DatabaseService;

namespace testsupport {

struct IdentifiantsTest {
    QString root;
    QString utilisateur;
    QString pairing;
    QString ca;
    bool disponibles() const { return !root.isEmpty() && !utilisateur.isEmpty(); }
};

IdentifiantsTest identifiantsTest();
// The database this test process works in (and makes the default of every connection).
QString baseDeTest();
// A connection as the server's root account (checks and fixtures only).
std::unique_ptr<MysqlConnexion> connexionRoot();
// Empties every table of the shop's database and loads sql/seed again.
void reinitialiserBase();
// Runs a file of statements separated by ";" at the end of a line.
void executerFichierSql(SqlExecuteur& c, const QString& chemin);

class BaseDeDonneesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The process's DatabaseService, connected as the application account.
    static DatabaseService& db();
    // A statement as root, for arranging and checking rows outside the code under test.
    DbResultat sql(const QString& requete, const SqlParams& params = {});
    // The single value of a one-row, one-column query ("" for NULL).
    QString valeur(const QString& requete, const SqlParams& params = {});
    qint64 compter(const QString& table, const QString& condition = QStringLiteral("1"), const SqlParams& params = {});

private:
    std::unique_ptr<MysqlConnexion> root_;
};

}  // namespace testsupport
