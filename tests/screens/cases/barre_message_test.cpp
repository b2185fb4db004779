// Where a message bar stands: at the foot of the window, above the buttons it would otherwise hide.

#include "core/widgets/barre_message.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Puts one case's buttons in an 800 x 600 window, shows an error bar, and checks that it covers
// none of them, keeps clear of the top and ends no lower than the case allows. The usual bottom
// edge is 600 - 16 - 1 = 583, because QRect::bottom() is the last row inside the rectangle.
struct CasBarre {
    const char* nom;
    QList<QRect> boutons;  // in the 800 x 600 window
    int basAttendu;        // the bar's bottom edge at most here
};

class PlacementBarre : public ::testing::TestWithParam<CasBarre> {};

TEST_P(PlacementBarre, AuPiedSansCacherDeBouton) {
    QWidget fenetre;
    fenetre.resize(800, 600);
    QList<QPushButton*> boutons;
    for (const QRect& r : GetParam().boutons) {
        auto* b = new QPushButton(QStringLiteral("Confirmer"), &fenetre);
        b->setGeometry(r);
        boutons << b;
    }
    fenetre.show();
    BarreMessage* barre = BarreMessage::erreur(&fenetre, QStringLiteral("Montant insuffisant"));
    ASSERT_NE(barre, nullptr);
    const QRect g = barre->geometry();
    EXPECT_LE(g.bottom(), GetParam().basAttendu);
    EXPECT_GE(g.top(), 16);
    for (QPushButton* b : boutons) EXPECT_FALSE(g.intersects(b->geometry())) << b->geometry().y();
    // Nothing in the way: the usual place.
    if (GetParam().basAttendu == 600 - 16 - 1) {
        // The upper limit alone would also accept a bar raised for no reason.
        EXPECT_EQ(g.bottom(), 600 - 16 - 1);
    }
}

// A button at 540 limits the bar to 531, leaving 8 free rows. With two rows of buttons the 12
// pixels between them are too few, so it rises above 480; in the column it rises above the first
// button.
INSTANTIATE_TEST_SUITE_P(
    Cas, PlacementBarre,
    ::testing::Values(CasBarre{"aucunBouton", {}, 600 - 16 - 1},
                      CasBarre{"boutonsSurLesCotes", {{0, 560, 60, 40}, {740, 560, 60, 40}}, 600 - 16 - 1},
                      CasBarre{"boutonDuPied", {{200, 540, 400, 48}}, 540 - 9},
                      CasBarre{"deuxRangees", {{100, 540, 600, 48}, {100, 480, 600, 48}}, 480 - 9},
                      CasBarre{"colonneDeBoutons",
                               {{0, 100, 800, 60},
                                {0, 170, 800, 60},
                                {0, 240, 800, 60},
                                {0, 310, 800, 60},
                                {0, 380, 800, 60},
                                {0, 450, 800, 60},
                                {0, 520, 800, 60}},
                               100 - 1}),
    [](const auto& i) { return std::string(i.param.nom); });

}  // namespace
