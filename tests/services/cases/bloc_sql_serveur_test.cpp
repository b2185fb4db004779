// Statements sent as one block, against the real server: what they write inside a transaction, the
// ids they pass on, their own parameter names, and the guards that stop them with nothing kept.

#include "platform/bloc_sql.h"
#include "services/commun/database_service.h"

#include "support/db/base_de_test.h"

using testsupport::BaseDeDonneesTest;

namespace {

class Bloc : public BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        if (IsSkipped()) return;
        sql("CREATE TABLE IF NOT EXISTS essai_bloc (id INT AUTO_INCREMENT PRIMARY KEY, parent INT NULL, "
            "t VARCHAR(40) NOT NULL, n INT NOT NULL DEFAULT 0)");
        sql("TRUNCATE essai_bloc");
    }
    void TearDown() override {
        if (!IsSkipped()) sql("DROP TABLE IF EXISTS essai_bloc");
        BaseDeDonneesTest::TearDown();
    }
    DbResultat dansUneTransaction(const BlocSql& b) {
        return db().transaction([&](SqlExecuteur& c) { return b.executer(c); });
    }
};

TEST_F(Bloc, EcritEtPasseSesIdsEtSesNomsAuxInstructionsSuivantes) {
    BlocSql b;
    // The same name in two statements keeps two values; a quote in a value stays data.
    b.ecrire("INSERT INTO essai_bloc (t) VALUES (:t)", {{"t", "l'aîné"}});
    const IdBloc parent = b.garderId("parent");
    b.ecrire(QStringLiteral("INSERT INTO essai_bloc (parent, t) VALUES (%1, :t), (%1, :u)").arg(parent.sql()),
             {{"t", "cadet"}, {"u", "benjamin"}});
    b.ecrire(QStringLiteral("UPDATE essai_bloc SET n = n + :n WHERE parent = %1").arg(parent.sql()), {{"n", 5}}, 2,
             "enfants");
    b.lire(QStringLiteral("SELECT %1 AS parent, COUNT(*) AS lignes FROM essai_bloc").arg(parent.sql()));
    const DbResultat r = dansUneTransaction(b);
    ASSERT_EQ(r.lignes.size(), 1);
    const QString id = valeur("SELECT id FROM essai_bloc WHERE t = 'l''aîné'");
    EXPECT_EQ(r.lignes.first().texte("parent"), id);
    EXPECT_EQ(r.lignes.first().entier("lignes"), 3);
    EXPECT_EQ(valeur("SELECT GROUP_CONCAT(t ORDER BY id) FROM essai_bloc WHERE parent = :p", {{"p", id.toLongLong()}}),
              "cadet,benjamin");
    EXPECT_EQ(valeur("SELECT SUM(n) FROM essai_bloc"), "10");
}

// A guard counts the rows its statement found, as the connection does: an update that leaves a row as
// it was still passes, a row that is not there stops the block and the transaction keeps nothing,
// not even what came before the guard.
struct CasGarde {
    const char* nom;
    int valeur;
    int ligne;
    bool passe;
};
void PrintTo(const CasGarde& c, std::ostream* os) { *os << c.nom; }

class Garde : public Bloc, public ::testing::WithParamInterface<CasGarde> {};

TEST_P(Garde, ArreteLeBlocSansRienGarder) {
    const CasGarde& c = GetParam();
    sql("INSERT INTO essai_bloc (id, t, n) VALUES (1, 'là', 7)");
    BlocSql b;
    b.ecrire("INSERT INTO essai_bloc (t) VALUES ('avant')");
    b.ecrire("UPDATE essai_bloc SET n = :v WHERE id = :id", {{"v", c.valeur}, {"id", c.ligne}}, 1, "ligne_absente");
    b.ecrire("INSERT INTO essai_bloc (t) VALUES ('après')");
    if (c.passe) {
        EXPECT_NO_THROW(dansUneTransaction(b));
        EXPECT_EQ(compter("essai_bloc"), 3);
        return;
    }
    try {
        dansUneTransaction(b);
        FAIL() << "bloc accepté";
    } catch (const RefusBloc& e) {
        EXPECT_EQ(e.refus(), "ligne_absente");
    }
    EXPECT_EQ(compter("essai_bloc"), 1);
    EXPECT_EQ(valeur("SELECT n FROM essai_bloc WHERE id = 1"), "7");
}

INSTANTIATE_TEST_SUITE_P(Cas, Garde,
                         ::testing::Values(CasGarde{"LigneChangee", 8, 1, true}, CasGarde{"LigneInchangee", 7, 1, true},
                                           CasGarde{"LigneAbsente", 8, 99, false}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST_F(Bloc, UneErreurDuServeurResteUneErreurDeLaBase) {
    BlocSql b;
    b.ecrire("INSERT INTO essai_bloc (t) VALUES ('avant')");
    b.ecrire("INSERT INTO table_absente (t) VALUES ('x')");
    try {
        dansUneTransaction(b);
        FAIL() << "bloc accepté";
    } catch (const RefusBloc&) {
        FAIL() << "pris pour une garde";
    } catch (const DbErreur& e) {
        EXPECT_EQ(e.code(), 1146u);
    }
    EXPECT_EQ(compter("essai_bloc"), 0);
}

TEST_F(Bloc, UnNomQuiSortiraitDuTexteEstRefuseAvantLEnvoi) {
    BlocSql b;
    EXPECT_THROW(b.ecrire("UPDATE essai_bloc SET n = 1", {}, 1, "x'; DROP TABLE essai_bloc; --"), DbErreur);
    EXPECT_THROW(b.garderId("a b"), DbErreur);
}

TEST_F(Bloc, VideNEnvoieRien) { EXPECT_TRUE(BlocSql().executer(db().executeur()).vide()); }

}  // namespace
