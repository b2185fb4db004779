/*
 * Checks against the test database server that bound values survive the trip, both echoed by a
 * SELECT and stored in a table. Each text case gets an emptied table from SetUp, then goes through
 * two echoes, an insert and a comparison made by the server. The last test does the same for typed
 * values and NULL, without the table.
 */
#include "services/commun/database_service.h"

#include "support/db/base_de_test.h"

using testsupport::BaseDeDonneesTest;

// Values that reach the server through :name placeholders come back exactly as they left.
struct CasAllerRetour {
    const char* nom;
    QString valeur;
};

class ParametresAuServeur : public BaseDeDonneesTest, public ::testing::WithParamInterface<CasAllerRetour> {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it is checked again before
        // any SQL runs.
        if (IsSkipped()) return;
        sql("CREATE TABLE IF NOT EXISTS essai_texte (id INT PRIMARY KEY, t TEXT) CHARACTER SET utf8mb4 "
            "COLLATE utf8mb4_general_ci");
        // Frees id 1 if an interrupted run left the table behind.
        sql("TRUNCATE essai_texte");
    }
    void TearDown() override {
        if (!IsSkipped()) sql("DROP TABLE IF EXISTS essai_texte");
        BaseDeDonneesTest::TearDown();
    }
};

TEST_P(ParametresAuServeur, ReviennentIntacts) {
    const QString v = GetParam().valeur;
    EXPECT_EQ(db().query("SELECT :v AS v, ':v' AS brut", {{"v", v}}).lignes.value(0).texte("v"), v);
    // The quoted ':v' must stay plain text whether the real placeholder stands before or after it.
    EXPECT_EQ(db().query("SELECT ':v' AS brut, :v AS v", {{"v", v}}).lignes.value(0).texte("brut"), ":v");
    db().query("INSERT INTO essai_texte (id, t) VALUES (1, :v)", {{"v", v}});
    // A null QString sent as NULL would make t = :v NULL instead of 1.
    const auto r = db().query("SELECT t, t = :v AS egal FROM essai_texte WHERE id = 1", {{"v", v}});
    EXPECT_EQ(r.lignes.value(0).texte("t"), v);
    EXPECT_TRUE(r.lignes.value(0).drapeau("egal"));
}

INSTANTIATE_TEST_SUITE_P(
    Valeurs, ParametresAuServeur,
    ::testing::Values(CasAllerRetour{"apostrophes", QStringLiteral("l'eau d''ici")},
                      CasAllerRetour{"guillemets", QStringLiteral("\"Castel\" 65 cl")},
                      CasAllerRetour{"barres", QStringLiteral("C:\\TOLVANE\\ \\' \\\\")},
                      CasAllerRetour{"nul", QString::fromUtf8(QByteArray("a\0b", 3))},
                      CasAllerRetour{"emoji", QStringLiteral("🍺 bière fraîche 🇨🇲")},
                      CasAllerRetour{"deux_points", QStringLiteral("ticket :x et :v")},
                      CasAllerRetour{"injection", QStringLiteral("x'); DROP TABLE essai_texte; -- ")},
                      CasAllerRetour{"lignes", QStringLiteral("a\nb\r\n\tc\x1a")}, CasAllerRetour{"vide", QString()}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST_F(BaseDeDonneesTest, LesValeursTypeesArriventCommeDesLitteraux) {
    // :i is bound once and used twice, 12 + 12 = 24.
    const auto r = db().query(
        "SELECT :n IS NULL AS nul, :i AS i, :m AS m, :b AS b, :d AS d, ':i' AS garde, :i + :i AS deux",
        {{"n", SqlValeur()}, {"i", 12}, {"m", Montant::centimes(150050)}, {"b", true}, {"d", QDate(2026, 3, 1)}});
    const DbLigne& l = r.lignes.value(0);
    EXPECT_TRUE(l.drapeau("nul"));
    EXPECT_EQ(l.entier("i"), 12);
    EXPECT_EQ(l.montant("m"), Montant::centimes(150050));
    EXPECT_TRUE(l.drapeau("b"));
    EXPECT_EQ(l.date("d"), QDate(2026, 3, 1));
    EXPECT_EQ(l.texte("garde"), ":i");
    EXPECT_EQ(l.entier("deux"), 24);
}
