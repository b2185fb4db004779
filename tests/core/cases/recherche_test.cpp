// The screen filters' matching: accents and case ignored, everything else kept as typed.

#include "core/utils/recherche.h"

#include <gtest/gtest.h>

namespace {

// One row of the table. nom becomes the end of the test's name, so it has to be unique in the
// table and hold just ASCII letters, digits or underscores; trouve is the expected answer.
struct CasRecherche {
    const char* nom;
    const char* texte;
    const char* cherche;
    bool trouve;
};

class Recherche : public ::testing::TestWithParam<CasRecherche> {};

TEST_P(Recherche, CommeOnLaTape) {
    const CasRecherche& c = GetParam();
    EXPECT_EQ(recherche::contient(QString::fromUtf8(c.texte), QString::fromUtf8(c.cherche)), c.trouve);
}

// The text is searched as a substring, with œ equal to oe and the curly apostrophe equal to the
// straight one. Spaces are not trimmed: " 65" is found in "Flag 65cl", but "flag " is not found in
// "Flag". An empty search matches, so a blank filter keeps the row.
INSTANTIATE_TEST_SUITE_P(Table, Recherche,
                         ::testing::Values(CasRecherche{"TremaOublie", "Moët & Chandon", "moet", true},
                                           CasRecherche{"TremaEnCapitale", "Moët & Chandon", "MOËT", true},
                                           CasRecherche{"AccentTapeSurUnTexteSans", "Evian", "évian", true},
                                           CasRecherche{"CedilleEtCirconflexe", "Crème de cassis Façon maison",
                                                        "creme de cassis facon", true},
                                           CasRecherche{"LigatureEcrite", "Cœur de Lion", "coeur", true},
                                           CasRecherche{"ApostropheTypographique", "N\u2019Diaye", "n'diaye", true},
                                           CasRecherche{"EspaceGarde", "Flag 65cl", " 65", true},
                                           CasRecherche{"EspaceEnTrop", "Flag", "flag ", false},
                                           CasRecherche{"AutreMot", "Moët & Chandon", "mumm", false},
                                           CasRecherche{"RechercheVide", "Flag", "", true}),
                         [](const auto& i) { return std::string(i.param.nom); });

}  // namespace
