#include "platform/montant.h"

#include "support/nom_de_cas.h"

#include <gtest/gtest.h>

struct CasLecture {
    const char* texte;
    std::optional<int64_t> centimes;
};

class MontantLecture : public ::testing::TestWithParam<CasLecture> {};

TEST_P(MontantLecture, LitLeTexteExactement) {
    const auto& c = GetParam();
    const auto m = Montant::lire(QString::fromUtf8(c.texte));
    ASSERT_EQ(m.has_value(), c.centimes.has_value()) << c.texte;
    if (m) {
        EXPECT_EQ(m->enCentimes(), *c.centimes) << c.texte;
    }
}

INSTANTIATE_TEST_SUITE_P(Textes, MontantLecture,
                         ::testing::Values(CasLecture{"1234", 123400}, CasLecture{"1234.50", 123450},
                                           CasLecture{"1234.5", 123450}, CasLecture{"-3.25", -325},
                                           CasLecture{"0.005", 1},  // half away from zero
                                           CasLecture{"-0.005", -1}, CasLecture{"1 234,50", 123450},
                                           CasLecture{"  7 ", 700}, CasLecture{"", std::nullopt},
                                           CasLecture{"abc", std::nullopt}, CasLecture{"1.2.3", std::nullopt},
                                           CasLecture{"-", std::nullopt}, CasLecture{"1e3", 100000}),
                         [](const auto& i) { return testsupport::nomDeCas(i.index, i.param.texte); });

TEST(Montant, EcritureSqlEtTexte) {
    EXPECT_EQ(Montant::centimes(123450).sql(), "1234.50");
    EXPECT_EQ(Montant::centimes(-5).sql(), "-0.05");
    EXPECT_EQ(Montant::centimes(123400).texte(), "1234");
    EXPECT_EQ(Montant::centimes(123450).texte(), "1234.5");
    EXPECT_EQ(Montant::centimes(INT64_MIN + 1).sql().left(1), "-");
}

TEST(Montant, ArrondisEtProduits) {
    EXPECT_EQ(Montant::centimes(150).arrondiUnites(), 2);
    EXPECT_EQ(Montant::centimes(-150).arrondiUnites(), -2);
    EXPECT_EQ(Montant::centimes(149).arrondiUnites(), 1);
    // 3 500 × 2.5 kg = 8 750; 0.01 × 0.5 rounds to 0.01
    EXPECT_EQ((Montant::unites(3500) * Quantite::milliemes(2500)).enCentimes(), 875000);
    EXPECT_EQ((Montant::centimes(1) * Quantite::milliemes(500)).enCentimes(), 1);
    EXPECT_EQ(Montant::depuisDouble(0.1 + 0.2).enCentimes(), 30);
}

TEST(Quantite, LectureEtTexte) {
    EXPECT_EQ(Quantite::lireOuZero("12.000").enMilliemes(), 12000);
    EXPECT_EQ(Quantite::lireOuZero("3.14159").enMilliemes(), 3142);
    EXPECT_EQ(Quantite::entiere(12).texte(), "12");
    EXPECT_EQ(Quantite::milliemes(12500).texte(), "12.5");
    EXPECT_EQ(Quantite::milliemes(12125).sql(), "12.125");
    EXPECT_EQ(Quantite::lireOuZero("n/a").enMilliemes(), 0);
}
