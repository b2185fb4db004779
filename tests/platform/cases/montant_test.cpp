/*
 * Checks the exact decimal arithmetic behind amounts, quantities and percentages: reading text,
 * writing it back, rounding and behaviour at the edge of 64 bits. Montant counts in hundredths and
 * Quantite in thousandths, and the tests mostly compare those integers, so no floating-point
 * tolerance is involved. Tables of texts feed the parameterised tests, where an empty optional or
 * a null pointer marks a text that must be refused. The operators are then tried across the types,
 * with ties rounded away from zero.
 */
#include "platform/montant.h"

#include "support/nom_de_cas.h"

#include <gtest/gtest.h>

// Stands at global scope, apart from the struct of the same name that the picture-file tests keep
// in their own namespace. An empty `centimes` means the text must be refused.
struct CasLecture {
    const char* texte;
    std::optional<int64_t> centimes;
};

class MontantLecture : public ::testing::TestWithParam<CasLecture> {};

TEST_P(MontantLecture, LitLeTexteExactement) {
    const auto& c = GetParam();
    const auto m = Montant::lire(QString::fromUtf8(c.texte));
    // Has to stop the test on a mismatch: past this line, a value in `m` guarantees one in
    // `c.centimes`, which is dereferenced below.
    ASSERT_EQ(m.has_value(), c.centimes.has_value()) << c.texte;
    if (m) {
        EXPECT_EQ(m->enCentimes(), *c.centimes) << c.texte;
    }
}

// lire is tolerant: it takes a point or a comma, a space between thousands, blanks around, and an
// exponent, so "1e3" is 1000 units or 100000 centimes. Case names are built from the index and the
// text, because gtest names must be unique and cannot hold characters such as "." or "-".
INSTANTIATE_TEST_SUITE_P(Textes, MontantLecture,
                         ::testing::Values(CasLecture{"1234", 123400}, CasLecture{"1234.50", 123450},
                                           CasLecture{"1234.5", 123450}, CasLecture{"-3.25", -325},
                                           CasLecture{"0.005", 1},  // half away from zero
                                           CasLecture{"-0.005", -1}, CasLecture{"1 234,50", 123450},
                                           CasLecture{"  7 ", 700}, CasLecture{"", std::nullopt},
                                           CasLecture{"abc", std::nullopt}, CasLecture{"1.2.3", std::nullopt},
                                           CasLecture{"-", std::nullopt}, CasLecture{"1e3", 100000}),
                         [](const auto& i) { return testsupport::nomDeCas(i.index, i.param.texte); });

// The readings of typed amounts side by side: one input, what each of them makes of it. `rien` is an
// input the reading refuses (the readings that cannot refuse give 0 for it).
constexpr std::optional<int64_t> rien = std::nullopt;

struct CasSaisie {
    const char* nom;
    const char* texte;
    // Keeps the digits alone and reads them as whole units, dropping sign and separators: "1,5"
    // becomes 15 units, 1500 centimes, and "1e3" becomes 13 units, 1300.
    int64_t chiffres;                // lireChiffres
    // Accepts grouping blanks, including the no-break ones, a minus sign and either decimal
    // separator, but refuses a text holding letters, such as "12 FCFA" or "1e3".
    std::optional<int64_t> saisie;   // lireSaisie (lireSaisieCaisse: 0 for rien)
    // Like lireChiffres it passes over letters, blanks and the sign, but it honours a decimal
    // separator: "1,5" is 150 centimes here. Two points make the text unreadable, so "1.2.3" gives
    // 0.
    int64_t chiffresDecimaux;        // lireChiffresDecimaux
    // Takes comma or point and a minus sign, but no blank between digits; blanks around the text
    // are allowed.
    std::optional<int64_t> virgule;  // lireDecimalVirgule
    // The strictest of the readings: it refuses the comma and the minus sign as well as inner
    // blanks.
    std::optional<int64_t> point;    // lireDecimalPoint
};

class LecturesSaisie : public ::testing::TestWithParam<CasSaisie> {};

TEST_P(LecturesSaisie, ChaqueLectureLitLeTexteCommeElleLeDit) {
    const CasSaisie& c = GetParam();
    const QString t = QString::fromUtf8(c.texte);
    // Turns an optional amount into an optional integer, so that a refusal and a value compare
    // directly with the table.
    auto centimes = [](std::optional<Montant> m) { return m ? std::optional<int64_t>(m->enCentimes()) : rien; };
    EXPECT_EQ(Montant::lireChiffres(t).enCentimes(), c.chiffres);
    EXPECT_EQ(centimes(Montant::lireSaisie(t)), c.saisie);
    // Shares the lireSaisie column because the two differ only on refusal, where this one gives 0.
    EXPECT_EQ(Montant::lireSaisieCaisse(t).enCentimes(), c.saisie.value_or(0));
    EXPECT_EQ(Montant::lireChiffresDecimaux(t).enCentimes(), c.chiffresDecimaux);
    EXPECT_EQ(centimes(Montant::lireDecimalVirgule(t)), c.virgule);
    EXPECT_EQ(centimes(Montant::lireDecimalPoint(t)), c.point);
}

// The upper limit comes from the int64 count of centimes. 92233720368547758 units make
// 9223372036854775800, seven below the largest int64; adding .08 gives a number ending in 808, one
// too many, and each reading must refuse it or give 0 rather than wrap around.
INSTANTIATE_TEST_SUITE_P(
    Textes, LecturesSaisie,
    ::testing::Values(CasSaisie{"Entier", "1500", 150000, 150000, 150000, 150000, 150000},
                      CasSaisie{"GroupeEspace", "1 500", 150000, 150000, 150000, rien, rien},
                      CasSaisie{"GroupeEspaceFineInsecable", "1\u202F500", 150000, 150000, 150000, rien, rien},
                      CasSaisie{"GroupeEspaceInsecable", "1\u00A0500", 150000, 150000, 150000, rien, rien},
                      CasSaisie{"PointDecimal", "1.500", 150000, 150, 150, 150, 150},
                      CasSaisie{"VirguleDecimale", "1,5", 1500, 150, 150, 150, rien},
                      CasSaisie{"GroupeEtVirgule", "1 234,5", 1234500, 123450, 123450, rien, rien},
                      CasSaisie{"Negatif", "-500", 50000, -50000, 50000, -50000, rien},
                      CasSaisie{"AvecDevise", "12 FCFA", 1200, rien, 1200, rien, rien},
                      CasSaisie{"Vide", "", 0, rien, 0, rien, rien},
                      CasSaisie{"Lettres", "abc", 0, rien, 0, rien, rien},
                      CasSaisie{"EspacesAutour", "  7  ", 700, 700, 700, 700, 700},
                      CasSaisie{"DeuxPoints", "1.2.3", 12300, rien, 0, rien, rien},
                      CasSaisie{"NotationScientifique", "1e3", 1300, rien, 1300, rien, rien},
                      CasSaisie{"ArrondiAuCentime", "0,005", 500, 1, 1, 1, rien},
                      // The largest whole number a Montant holds, then one digit more: too large reads as nothing.
                      CasSaisie{"PlusGrandLisible", "92233720368547758", 9223372036854775800, 9223372036854775800,
                                9223372036854775800, 9223372036854775800, 9223372036854775800},
                      CasSaisie{"AuDelaDuLisible", "92233720368547758.08", 0, rien, 0, rien, rien},
                      CasSaisie{"VingtChiffres", "99999999999999999999", 0, rien, 0, rien, rien}),
    [](const auto& i) { return std::string(i.param.nom); });

// The argument is the total number of digits of the SQL column, decimals included. DECIMAL(14,2)
// thus leaves twelve digits before the point, and DECIMAL(12,3) leaves nine.
TEST(Montant, MaximumDesColonnes) {
    EXPECT_EQ(Montant::maximumColonne(14), Montant::centimes(99999999999999));  // DECIMAL(14,2)
    EXPECT_EQ(Montant::maximumColonne(15).sql(), "9999999999999.99");
    EXPECT_EQ(Quantite::maximumColonne(12).sql(), "999999999.999");  // DECIMAL(12,3)
}

// sql() always shows both decimals here, while texte() drops trailing zeros. The row of -5 matters
// because its whole part is 0, which carries no sign of its own: the minus has to be written
// separately.
TEST(Montant, EcritureSqlEtTexte) {
    EXPECT_EQ(Montant::centimes(123450).sql(), "1234.50");
    EXPECT_EQ(Montant::centimes(-5).sql(), "-0.05");
    EXPECT_EQ(Montant::centimes(123400).texte(), "1234");
    EXPECT_EQ(Montant::centimes(123450).texte(), "1234.5");
    // INT64_MIN + 1 is the lowest value whose opposite still fits in an int64. Only the sign is
    // checked.
    EXPECT_EQ(Montant::centimes(INT64_MIN + 1).sql().left(1), "-");
}

// A product of centimes and thousandths is divided by 1000 to come back to centimes: 350000 × 2500
// / 1000 = 875000, and 1 × 500 / 1000 = 0.5, which rounds to 1.
TEST(Montant, ArrondisEtProduits) {
    EXPECT_EQ(Montant::centimes(150).arrondiUnites(), 2);
    EXPECT_EQ(Montant::centimes(-150).arrondiUnites(), -2);
    EXPECT_EQ(Montant::centimes(149).arrondiUnites(), 1);
    // 3 500 × 2.5 kg = 8 750; 0.01 × 0.5 rounds to 0.01
    EXPECT_EQ((Montant::unites(3500) * Quantite::milliemes(2500)).enCentimes(), 875000);
    EXPECT_EQ((Montant::centimes(1) * Quantite::milliemes(500)).enCentimes(), 1);
    // In binary floating point 0.1 + 0.2 is slightly more than 0.3; the conversion must round to
    // the nearest centime and give 30.
    EXPECT_EQ(Montant::depuisDouble(0.1 + 0.2).enCentimes(), 30);
}

// Thousandths are rounded, not cut: 3.14159 is 3141.59 thousandths and becomes 3142. A text that
// does not read gives 0, so this reading cannot tell "n/a" from a real zero.
TEST(Quantite, LectureEtTexte) {
    EXPECT_EQ(Quantite::lireOuZero("12.000").enMilliemes(), 12000);
    EXPECT_EQ(Quantite::lireOuZero("3.14159").enMilliemes(), 3142);
    EXPECT_EQ(Quantite::entiere(12).texte(), "12");
    EXPECT_EQ(Quantite::milliemes(12500).texte(), "12.5");
    EXPECT_EQ(Quantite::milliemes(12125).sql(), "12.125");
    EXPECT_EQ(Quantite::lireOuZero("n/a").enMilliemes(), 0);
}

// Crate arithmetic: crates × units per crate, units ÷ units per crate, a crate's price per unit.
// Each rounds once, half away from zero, through a wide intermediate.
TEST(Quantite, ProduitsEtQuotientsArrondisUneFois) {
    // Results are held as bare integers so that quantities (thousandths) and amounts (centimes)
    // fit in one table. `quoi` names the failing row, since all of them run in a single loop.
    struct Cas {
        const char* quoi;
        int64_t obtenu;
        int64_t attendu;
    };
    const Quantite q1 = Quantite::entiere(1);
    // Quotients are scaled by 1000 before dividing: 1 / 16 is 1000 × 1000 / 16000 = 62.5
    // thousandths, rounded to 63, and to -63 when either side is negative. In the last two rows
    // the scaled value, 9e19 or 9e20, passes the int64 limit of about 9.2e18 although the result
    // fits.
    const Cas cas[] = {
        {"2,5 casiers x 24", (Quantite::milliemes(2500) * Quantite::entiere(24)).enMilliemes(), 60000},
        {"0,001 x 0,5", (Quantite::milliemes(1) * Quantite::milliemes(500)).enMilliemes(), 1},
        {"-0,001 x 0,5", (Quantite::milliemes(-1) * Quantite::milliemes(500)).enMilliemes(), -1},
        {"0,001 x 0,4", (Quantite::milliemes(1) * Quantite::milliemes(400)).enMilliemes(), 0},
        {"50 / 24", (Quantite::entiere(50) / Quantite::entiere(24)).enMilliemes(), 2083},
        {"1 / 16", (q1 / Quantite::entiere(16)).enMilliemes(), 63},
        {"-1 / 16", (-q1 / Quantite::entiere(16)).enMilliemes(), -63},
        {"1 / -16", (q1 / Quantite::entiere(-16)).enMilliemes(), -63},
        {"12 000 / 24", (Montant::unites(12000) / Quantite::entiere(24)).enCentimes(), 50000},
        {"1 000 / 3", (Montant::unites(1000) / Quantite::entiere(3)).enCentimes(), 33333},
        {"0,05 / 2", (Montant::centimes(5) / Quantite::entiere(2)).enCentimes(), 3},
        {"-0,05 / 2", (Montant::centimes(-5) / Quantite::entiere(2)).enCentimes(), -3},
        {"500 / 0,5 kg", (Montant::unites(500) / Quantite::milliemes(500)).enCentimes(), 100000},
        // × 1000 before dividing leaves 64 bits behind.
        {"9e16 / 1", (Montant::centimes(90'000'000'000'000'000) / q1).enCentimes(), 90'000'000'000'000'000},
        {"9e17 x 1", (Quantite::milliemes(900'000'000'000'000'000) * q1).enMilliemes(), 900'000'000'000'000'000},
    };
    for (const Cas& c : cas) EXPECT_EQ(c.obtenu, c.attendu) << c.quoi;
}

// A typed percentage: the trimmed text, the decimal comma, no blank inside nor exponent, nine decimals
// kept; written whole or with two decimals rounded half away from zero.
struct CasPourcentage {
    const char* texte;
    const char* ecrit;  // null: does not read
    // Strictly above zero, so a value that rounds to nothing on reading counts as not positive.
    bool positif;
};

class PourcentageLecture : public ::testing::TestWithParam<CasPourcentage> {};

TEST_P(PourcentageLecture, LitEtEcrit) {
    const auto& c = GetParam();
    const std::optional<Pourcentage> p = Pourcentage::lire(QString::fromUtf8(c.texte));
    ASSERT_EQ(p.has_value(), c.ecrit != nullptr) << c.texte;
    // Ends the refused rows here: `ecrit` is null for them and there is no percentage to look at.
    if (!p) return;
    EXPECT_EQ(p->texte(), QString::fromUtf8(c.ecrit));
    EXPECT_EQ(p->estPositif(), c.positif);
}

// The two tiny rows show the rounding at nine decimals. 0,0000000004 falls to exactly zero, is
// whole and is written "0"; 0,0000000005 rounds up to 0.000000001, which is positive and not
// whole, so it is written "0.00".
INSTANTIATE_TEST_SUITE_P(Textes, PourcentageLecture,
                         ::testing::Values(CasPourcentage{"12,5", "12.50", true}, CasPourcentage{" 7 ", "7", true},
                                           CasPourcentage{"+3", "3", true}, CasPourcentage{"-2,5", "-2.50", false},
                                           CasPourcentage{"33.335", "33.34", true},
                                           CasPourcentage{"0,0000000004", "0", false},
                                           CasPourcentage{"0,0000000005", "0.00", true},
                                           CasPourcentage{"1 0", nullptr, false}, CasPourcentage{"1e1", nullptr, false},
                                           CasPourcentage{".", nullptr, false}, CasPourcentage{"", nullptr, false}),
                         [](const auto& i) { return testsupport::nomDeCas(i.index, i.param.texte); });

// A share keeps more than the two decimals it displays: one third is written "33.33", yet it must
// compare strictly between 33.33 and 33.34, as the last two lines check.
TEST(Pourcentage, PartDeDeuxMontantsExacte) {
    const Montant tout = Montant::unites(3);
    EXPECT_EQ(Pourcentage::part(Montant::unites(1), tout).texte(), "33.33");
    EXPECT_FALSE(Pourcentage::part(Montant::unites(1), tout).estEntier());
    EXPECT_EQ(Pourcentage::part(Montant::unites(3), tout), Pourcentage::cent());
    EXPECT_EQ(Pourcentage::part(Montant::unites(6), tout).texte(), "200");
    // A share of a zero total gives the default percentage instead of dividing by zero.
    EXPECT_EQ(Pourcentage::part(Montant::unites(1), Montant()), Pourcentage());
    // A third of 3 FCFA is 1 FCFA exactly, once rounded; 1/3 % of 150 is 0.5, half away from zero.
    EXPECT_EQ(Pourcentage::part(Montant::unites(1), tout).de(tout), Montant::unites(1));
    // de() rounds to whole units, and this tie depends on the exact fraction. Cut to nine
    // decimals, 0.333333333 % of 150 would be 0.4999999995 and round to 0 instead of 1.
    EXPECT_EQ(Pourcentage::part(Montant::unites(1), Montant::unites(300)).de(Montant::unites(150)), Montant::unites(1));
    EXPECT_LT(Pourcentage::part(Montant::unites(1), tout), Pourcentage::lire("33.34").value());
    EXPECT_GT(Pourcentage::part(Montant::unites(1), tout), Pourcentage::lire("33.33").value());
}
