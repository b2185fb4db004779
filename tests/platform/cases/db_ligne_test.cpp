#include "platform/db_types.h"

#include <gtest/gtest.h>

TEST(DbLigne, NullDistinctDuTexteVide) {
    const DbLigne l = DbLigne::depuis({{"a", QString()}, {"b", std::nullopt}, {"c", QString("")}});
    EXPECT_FALSE(l.estNull("a"));
    EXPECT_TRUE(l.estNull("b"));
    EXPECT_TRUE(l.estNull("absente"));
    EXPECT_EQ(l.texte("b", "def"), "def");
    EXPECT_EQ(l.texte("c", "def"), "");
}

TEST(DbLigne, DrapeauVraiSeulementPourUn) {
    const DbLigne l = DbLigne::depuis({{"un", "1"}, {"deux", "2"}, {"vrai", "true"}, {"nul", std::nullopt}});
    EXPECT_TRUE(l.drapeau("un"));
    EXPECT_FALSE(l.drapeau("deux"));
    EXPECT_FALSE(l.drapeau("vrai"));
    EXPECT_TRUE(l.drapeau("nul", true));
}

TEST(DbLigne, NombresAvecDefaut) {
    const DbLigne l = DbLigne::depuis({{"n", "42"}, {"d", "3.50"}, {"x", "abc"}, {"nul", std::nullopt}});
    EXPECT_EQ(l.entier("n"), 42);
    EXPECT_EQ(l.entier("d"), 3);
    EXPECT_EQ(l.entier("x", 7), 7);
    EXPECT_EQ(l.montant("d").enCentimes(), 350);
    EXPECT_EQ(l.montant("nul").enCentimes(), 0);
    EXPECT_EQ(l.colonnes(), QStringList({"n", "d", "x", "nul"}));
}

TEST(DbLigne, Dates) {
    const DbLigne l = DbLigne::depuis({{"dt", "2026-12-15 10:20:30"}, {"d", "2026-12-15"}});
    EXPECT_EQ(l.dateHeure("dt"), QDateTime(QDate(2026, 12, 15), QTime(10, 20, 30)));
    EXPECT_EQ(l.dateHeure("d"), QDateTime(QDate(2026, 12, 15), QTime(0, 0)));
    EXPECT_EQ(l.date("dt"), QDate(2026, 12, 15));
}
