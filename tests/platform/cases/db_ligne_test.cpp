/*
 * Checks how a database row hands out its text columns as strings, flags, numbers, amounts and
 * dates, and what it returns when a value is NULL, missing or unreadable. The table of stored
 * dates runs each text through the three parsing functions and then through the row, so that all
 * of them must agree on what reads and what does not.
 */
#include "platform/dates_stockage.h"
#include "platform/db_types.h"
#include "support/nom_de_cas.h"

#include <gtest/gtest.h>

#include <ostream>

TEST(DbLigne, NullDistinctDuTexteVide) {
    // NULL is std::nullopt alone: a default-constructed QString, though null for Qt, counts as an
    // empty text.
    const DbLigne l = DbLigne::depuis({{"a", QString()}, {"b", std::nullopt}, {"c", QString("")}});
    EXPECT_FALSE(l.estNull("a"));
    EXPECT_TRUE(l.estNull("b"));
    // A column that is not in the row behaves like a NULL one.
    EXPECT_TRUE(l.estNull("absente"));
    EXPECT_EQ(l.texte("b", "def"), "def");
    // An empty text is a value, so the default does not replace it.
    EXPECT_EQ(l.texte("c", "def"), "");
}

TEST(DbLigne, DrapeauVraiSeulementPourUn) {
    const DbLigne l = DbLigne::depuis({{"un", "1"}, {"deux", "2"}, {"vrai", "true"}, {"nul", std::nullopt}});
    EXPECT_TRUE(l.drapeau("un"));
    EXPECT_FALSE(l.drapeau("deux"));
    EXPECT_FALSE(l.drapeau("vrai"));
    // The default serves for NULL; a text other than 1, such as 2 or true, is simply false.
    EXPECT_TRUE(l.drapeau("nul", true));
}

TEST(DbLigne, NombresAvecDefaut) {
    const DbLigne l = DbLigne::depuis({{"n", "42"}, {"d", "3.50"}, {"x", "abc"}, {"nul", std::nullopt}});
    EXPECT_EQ(l.entier("n"), 42);
    // The decimals are cut off, not rounded: 3.50 gives 3, while the amount below keeps its 350
    // hundredths.
    EXPECT_EQ(l.entier("d"), 3);
    EXPECT_EQ(l.entier("x", 7), 7);
    EXPECT_EQ(l.montant("d").enCentimes(), 350);
    EXPECT_EQ(l.montant("nul").enCentimes(), 0);
    // The columns keep the order in which they were given, not an alphabetical one.
    EXPECT_EQ(l.colonnes(), QStringList({"n", "d", "x", "nul"}));
}

TEST(DbLigne, Dates) {
    const DbLigne l = DbLigne::depuis({{"dt", "2026-12-15 10:20:30"}, {"d", "2026-12-15"}});
    EXPECT_EQ(l.dateHeure("dt"), QDateTime(QDate(2026, 12, 15), QTime(10, 20, 30)));
    EXPECT_EQ(l.dateHeure("d"), QDateTime(QDate(2026, 12, 15), QTime(0, 0)));
    EXPECT_EQ(l.date("dt"), QDate(2026, 12, 15));
}

namespace db_ligne_test {

// What the server hands back for a DATE, DATETIME or TIMESTAMP column, and what must not read.
struct CasDateStockee {
    const char* texte;
    QDateTime attendu;  // invalid: the value does not read
    // Tells a bare day from a stored midnight: 2026-12-15 and 2026-12-15 00:00:00 give the same
    // QDateTime, but the first has no time.
    bool sansHeure = false;
};
void PrintTo(const CasDateStockee& c, std::ostream* os) { *os << '"' << c.texte << '"'; }

// Must stay above kCasDates, which copies it during initialisation. It has no milliseconds, so the
// cases with a fraction check that the fraction is dropped.
const QDateTime k15a10h20(QDate(2026, 12, 15), QTime(10, 20, 30));

// Accepted are a day, or a day and a full time joined by a space or a T, with one to six decimals
// and blanks around. Everything else is refused whole rather than read in part: a missing second,
// a bare dot, seven decimals, 24:00:00, a day that does not exist or the zero date.
const CasDateStockee kCasDates[] = {
    {"2026-12-15 10:20:30", k15a10h20},
    {"2026-12-15 10:20:30.5", k15a10h20},
    {"2026-12-15 10:20:30.123456", k15a10h20},
    {"2026-12-15T10:20:30", k15a10h20},
    {"  2026-12-15 10:20:30 ", k15a10h20},
    {"2026-12-15", QDate(2026, 12, 15).startOfDay(), true},
    {" 2026-12-15\n", QDate(2026, 12, 15).startOfDay(), true},
    {"2026-12-15 00:00:00", QDate(2026, 12, 15).startOfDay()},
    {"", {}},
    {"   ", {}},
    {"hier", {}},
    {"0000-00-00", {}},
    {"0000-00-00 00:00:00", {}},
    {"2026-02-30", {}},
    {"2026-12-15 24:00:00", {}},
    {"2026-12-15 10:20", {}},
    {"2026-12-15 pas une heure", {}},
    {"2026-12-15 10:20:30.", {}},
    {"2026-12-15 10:20:30.1234567", {}},
    {"2026-12-15 10:20:30 reste", {}},
    {"2026-12-15/10:20:30", {}},
    {"15/12/2026", {}},
};

class DateStockee : public ::testing::TestWithParam<CasDateStockee> {};

TEST_P(DateStockee, SeLitUneSeuleFacon) {
    const CasDateStockee& c = GetParam();
    const QString texte = QString::fromUtf8(c.texte);
    // For a refused text both sides are invalid QDateTime values, which compare equal; the date
    // taken from one is invalid too, so the next check holds without a special case.
    EXPECT_EQ(datesstockage::lireInstant(texte), c.attendu);
    EXPECT_EQ(datesstockage::lireJour(texte), c.attendu.date());
    const auto moment = datesstockage::lireMoment(texte);
    EXPECT_EQ(moment.has_value(), c.attendu.isValid());
    // The left side is false when nothing was read, so refused texts expect sansHeure to be false.
    EXPECT_EQ(moment && !moment->heure, c.sansHeure);
    // The row reads its columns through the same parse.
    const DbLigne l = DbLigne::depuis({{"d", texte}});
    EXPECT_EQ(l.dateHeure("d"), c.attendu);
    EXPECT_EQ(l.date("d"), c.attendu.date());
}

INSTANTIATE_TEST_SUITE_P(DbLigne, DateStockee, ::testing::ValuesIn(kCasDates),
                         [](const ::testing::TestParamInfo<CasDateStockee>& i) {
                             // GoogleTest wants unique names without spaces or punctuation, which
                             // these texts are full of, so the name is made from the index as well
                             // as the text.
                             return testsupport::nomDeCas(i.index, i.param.texte);
                         });

// Absence gives an invalid date, never today's or a zero one, and callers have to test isValid().
TEST(DbLigne, DateNullOuAbsenteResteAbsente) {
    const DbLigne l = DbLigne::depuis({{"nul", std::nullopt}});
    EXPECT_FALSE(l.dateHeure("nul").isValid());
    EXPECT_FALSE(l.dateHeure("absente").isValid());
    EXPECT_FALSE(l.date("nul").isValid());
    EXPECT_FALSE(l.date("absente").isValid());
}

}  // namespace db_ligne_test
