// The order detail's state lines take their colour from the theme sheet, the same in both themes; a
// plain line takes the theme's secondary text.

#include "core/theme/app_theme.h"
#include "core/widgets/dialogue_superpose.h"
#include "screens/shared/widgets/dialog_detail_commande.h"
#include "support/attente_ecrans.h"
#include "support/rendu.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

using Etat = DetailCommande::Entete::Etat;

// The bool parameter picks the theme, true for the dark one and false for the light one, so the
// same expectations are checked once under each.
class DetailCommandeTheme : public ::testing::TestWithParam<bool> {};

TEST_P(DetailCommandeTheme, LesLignesDEtatPortentLeurCouleur) {
    testsupport::ThemeApplique theme(GetParam());
    const ThemeTolvane& t = GetParam() ? AppTheme::dark() : AppTheme::light();
    QWidget fenetre;
    fenetre.resize(900, 600);
    fenetre.show();
    // Only the neutral state reads its colour from the theme under test. The other three are fixed
    // values, which is how both runs prove that the theme does not change them. The order here is
    // also the order in which the labels are compared below.
    const std::pair<Etat, QColor> cas[] = {{Etat::neutre, t.texteSecondaire},
                                           {Etat::fait, QColor(0x2E, 0x7D, 0x32)},
                                           {Etat::enAttente, QColor(0xE6, 0x7E, 0x22)},
                                           {Etat::echec, QColor(0xC6, 0x28, 0x28)}};
    DetailCommande d;
    d.titre = QStringLiteral("Commande #12");
    // The shared text "ligne" is what tells these labels apart from the dialog's other ones, such
    // as the title.
    for (const auto& [etat, couleur] : cas) d.entetes << DetailCommande::Entete{QStringLiteral("ligne"), etat, true};
    DialogueSuperpose* dlg = ouvrirDetailCommande(&fenetre, d);
    ASSERT_TRUE(dlg);
    testsupport::attendreRepos();
    QList<QLabel*> lignes;
    for (QLabel* l : dlg->findChildren<QLabel*>())
        if (l->text() == u"ligne") lignes << l;
    // The count must match before the loop, which indexes cas by label position.
    ASSERT_EQ(lignes.size(), std::size(cas));
    for (qsizetype i = 0; i < lignes.size(); ++i)
        EXPECT_EQ(lignes[i]->palette().color(QPalette::WindowText), cas[i].second) << i;
    dlg->fermer(0);
}

INSTANTIATE_TEST_SUITE_P(Themes, DetailCommandeTheme, ::testing::Bool(),
                         [](const auto& i) { return std::string(i.param ? "sombre" : "clair"); });

}  // namespace
