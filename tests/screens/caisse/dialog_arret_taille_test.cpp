// The closing dialog's size for the window it opens over.

#include "screens/caisse/dialog_arret.h"

#include <gtest/gtest.h>

namespace {

// Checks the two static size rules of the closing dialog, each a plain function of one window
// dimension. Both suites share this case type, so `fenetre` is a width in the first and a height
// in the second.
struct CasTailleArret {
    const char* nom;
    int fenetre;
    int attendue;
};

class LargeurDialogArret : public ::testing::TestWithParam<CasTailleArret> {};

TEST_P(LargeurDialogArret, SuitLaFenetre) {
    EXPECT_EQ(DialogArret::largeurPour(GetParam().fenetre), GetParam().attendue);
}

// Below 600 the dialog takes the window less 20. The cases from 600 to 900 fit the window less 80,
// held between 580 and 760, and from 1000 the width drops back to 580.
INSTANTIATE_TEST_SUITE_P(
    Fenetres, LargeurDialogArret,
    ::testing::Values(CasTailleArret{"Telephone", 400, 380}, CasTailleArret{"JusteSous600", 599, 579},
                      CasTailleArret{"Tablette600", 600, 580}, CasTailleArret{"Tablette700", 700, 620},
                      CasTailleArret{"Large900", 900, 760}, CasTailleArret{"Bureau1000", 1000, 580},
                      CasTailleArret{"Bureau1280", 1280, 580}),
    [](const auto& i) { return std::string(i.param.nom); });

class HauteurDialogArret : public ::testing::TestWithParam<CasTailleArret> {};

TEST_P(HauteurDialogArret, ResteEntre420Et680) {
    EXPECT_EQ(DialogArret::hauteurPour(GetParam().fenetre), GetParam().attendue);
}

INSTANTIATE_TEST_SUITE_P(Fenetres, HauteurDialogArret,
                         ::testing::Values(CasTailleArret{"Basse", 600, 420}, CasTailleArret{"Moyenne", 800, 580},
                                           CasTailleArret{"Haute", 1080, 680}),
                         [](const auto& i) { return std::string(i.param.nom); });

}  // namespace
