// Check boxes and radio buttons stand out of the grounds they sit on in both themes: an unticked one's
// border and a ticked one's fill reach 3:1 against the page, a card, a field and a chosen row, and the
// mark 3:1 against its fill. Painted, the indicator's pixels say the same; the dark page once swallowed
// a border drawn a shade darker than the window.

#include "core/theme/app_theme.h"
#include "support/attente_ecrans.h"
#include "support/rendu.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QListWidget>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

double luminance(const QColor& c) {
    auto canal = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * canal(c.redF()) + 0.7152 * canal(c.greenF()) + 0.0722 * canal(c.blueF());
}

double contraste(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class CasesACocher : public ::testing::TestWithParam<bool> {};

TEST_P(CasesACocher, SeDetachentDeLeursFondsParLeursRoles) {
    const ThemeTolvane& t = GetParam() ? AppTheme::dark() : AppTheme::light();
    for (RoleCouleur fond :
         {RoleCouleur::fondPage, RoleCouleur::fondCarte, RoleCouleur::champ, RoleCouleur::selection}) {
        SCOPED_TRACE(t.couleur(fond).name().toStdString());
        EXPECT_GE(contraste(t.couleur(RoleCouleur::bordureCase), t.couleur(fond)), 3.0);
        EXPECT_GE(contraste(t.couleur(RoleCouleur::actif), t.couleur(fond)), 3.0);
    }
    EXPECT_GE(contraste(t.couleur(RoleCouleur::surAccent), t.couleur(RoleCouleur::actif)), 3.0);
    // Switched off, it reads as off: neither the live border nor the live fill.
    EXPECT_NE(t.couleur(RoleCouleur::bordureEstompee), t.couleur(RoleCouleur::bordureCase));
    EXPECT_NE(t.couleur(RoleCouleur::inactif), t.couleur(RoleCouleur::actif));
}

// The indicator's rectangle of `b` in the window's coordinates.
QRect indicateur(QCheckBox* b, QWidget* fenetre) {
    QStyleOptionButton o;
    o.initFrom(b);
    o.rect = b->rect();
    const QRect r = b->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &o, b);
    return QRect(b->mapTo(fenetre, r.topLeft()), r.size());
}

TEST_P(CasesACocher, PeintesSeDetachentDuFond) {
    const bool sombre = GetParam();
    testsupport::ThemeApplique theme(sombre);
    QWidget fenetre;
    fenetre.resize(520, 260);
    auto* v = new QVBoxLayout(&fenetre);
    // On the page, then on a card; and the checks of a list's rows.
    std::vector<QCheckBox*> videes, cochees;
    for (bool carte : {false, true}) {
        auto* cadre = new QFrame(&fenetre);
        if (carte) cadre->setProperty("role", "carte");
        auto* h = new QHBoxLayout(cadre);
        auto* vide = new QCheckBox(QStringLiteral("Livrable"), cadre);
        auto* cochee = new QCheckBox(QStringLiteral("Imprimer"), cadre);
        cochee->setChecked(true);
        auto* partielle = new QCheckBox(QStringLiteral("Partiel"), cadre);
        partielle->setTristate(true);
        partielle->setCheckState(Qt::PartiallyChecked);
        auto* eteinte = new QCheckBox(QStringLiteral("Éteinte"), cadre);
        eteinte->setEnabled(false);
        auto* eteinteCochee = new QCheckBox(QStringLiteral("Éteinte cochée"), cadre);
        eteinteCochee->setChecked(true);
        eteinteCochee->setEnabled(false);
        auto* radio = new QRadioButton(QStringLiteral("Rembourser"), cadre);
        auto* radioChoisi = new QRadioButton(QStringLiteral("Avoir"), cadre);
        radioChoisi->setChecked(true);
        for (QWidget* w :
             std::initializer_list<QWidget*>{vide, cochee, partielle, eteinte, eteinteCochee, radio, radioChoisi})
            h->addWidget(w);
        h->addStretch();
        v->addWidget(cadre);
        videes.push_back(vide);
        cochees.push_back(cochee);
    }
    auto* liste = new QListWidget(&fenetre);
    for (Qt::CheckState etat : {Qt::Unchecked, Qt::Checked}) {
        auto* i = new QListWidgetItem(
            etat == Qt::Checked ? QStringLiteral("Flag 65 cl") : QStringLiteral("Castel 65 cl"), liste);
        i->setFlags(i->flags() | Qt::ItemIsUserCheckable);
        i->setCheckState(etat);
    }
    v->addWidget(liste);
    fenetre.show();
    testsupport::attendreRepos();
    const QImage image = fenetre.grab().toImage();
    testsupport::capturer(image, QStringLiteral("CasesACocher_%1").arg(sombre ? "sombre" : "clair"));

    for (std::size_t k = 0; k < videes.size(); ++k) {
        SCOPED_TRACE(k == 0 ? "page" : "carte");
        const QRect r = indicateur(videes[k], &fenetre);
        const int y = r.center().y();
        const QColor fond = image.pixelColor(r.left() - 3, y);
        // The border: the edge pixels of the middle row, against the ground just outside.
        double bord = 0;
        for (int x = r.left(); x < r.left() + 3; ++x) bord = std::max(bord, contraste(image.pixelColor(x, y), fond));
        EXPECT_GE(bord, 3.0);

        const QRect c = indicateur(cochees[k], &fenetre);
        const QColor plein = image.pixelColor(c.center().x(), c.top() + c.height() / 4);
        EXPECT_GE(contraste(plein, image.pixelColor(c.left() - 3, c.center().y())), 3.0);
        // The mark inside the fill.
        double marque = 0;
        for (int yy = c.top() + 2; yy < c.bottom() - 1; ++yy)
            for (int x = c.left() + 2; x < c.right() - 1; ++x)
                marque = std::max(marque, contraste(image.pixelColor(x, yy), plein));
        EXPECT_GE(marque, 3.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, CasesACocher, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "sombre" : "clair"; });

}  // namespace
