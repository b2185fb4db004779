// A card whose buttons and label are copied from their last picture looks, in each state and both
// themes, as its twin drawn the usual way: a state, text or theme that changes is drawn anew, never a
// stale picture.

#include "core/widgets/peinture_memorisee.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "support/rendu.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

struct Carte {
    QFrame cadre;
    QLabel* texte = new QLabel(QStringLiteral("Voulez-vous imprimer le ticket ?"), &cadre);
    QPushButton* ignorer =
        miseenpage::bouton(QStringLiteral("Ignorer"), {.variante = "texte", .hauteurMin = 38}, &cadre);
    QPushButton* imprimer =
        miseenpage::bouton(QStringLiteral("Imprimer"), {.variante = "rempli", .hauteurMin = 38}, &cadre);
    explicit Carte(bool memorisee) {
        cadre.setObjectName(QStringLiteral("carteDialogue"));
        auto* v = new QVBoxLayout(&cadre);
        texte->setWordWrap(true);
        v->addWidget(texte);
        auto* h = new QHBoxLayout();
        h->addStretch(1);
        h->addWidget(ignorer);
        h->addWidget(imprimer);
        v->addLayout(h);
        cadre.resize(420, 140);
        if (memorisee)
            for (QWidget* w :
                 {static_cast<QWidget*>(texte), static_cast<QWidget*>(ignorer), static_cast<QWidget*>(imprimer)})
                peinturememorisee::memoriser(w);
        cadre.show();
    }
};

void repos() {
    for (int i = 0; i < 3; ++i) {
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

// Channels apart by more than the rounding of a copy.
int ecarts(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 2 || std::abs(qGreen(p) - qGreen(q)) > 2 ||
                std::abs(qBlue(p) - qBlue(q)) > 2)
                ++n;
        }
    return n;
}

struct CasEtat {
    const char* nom;
    std::function<void(Carte&)> changer;
};

class PeintureMemorisee : public ::testing::TestWithParam<std::tuple<bool, CasEtat>> {};

TEST_P(PeintureMemorisee, CommeLaCarteDessineeSansCopie) {
    const auto& [sombre, cas] = GetParam();
    testsupport::ThemeApplique theme(sombre);
    Carte directe(false), copiee(true);
    repos();
    // The pictures are taken, then the state changes on both cards.
    EXPECT_EQ(ecarts(directe.cadre.grab().toImage(), copiee.cadre.grab().toImage()), 0);
    cas.changer(directe);
    cas.changer(copiee);
    repos();
    // Twice: the first drawing of the new state goes the usual way, the second is the copy.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(ecarts(directe.cadre.grab().toImage(), copiee.cadre.grab().toImage()), 0) << cas.nom << " " << i;
        repos();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Etats, PeintureMemorisee,
    ::testing::Combine(::testing::Bool(),
                       ::testing::Values(
                           CasEtat{"Repos", [](Carte&) {}},
                           CasEtat{"Enfonce", [](Carte& c) { c.imprimer->setDown(true); }},
                           CasEtat{"Inactif", [](Carte& c) { c.ignorer->setEnabled(false); }},
                           CasEtat{
                               "AutreTexte",
                               [](Carte& c) {
                                   c.imprimer->setText(QStringLiteral("Réimprimer"));
                                   c.texte->setText(QStringLiteral("Un autre ticket ?"));
                               }},
                           CasEtat{"AutreTaille", [](Carte& c) { c.cadre.resize(300, 180); }},
                           CasEtat{"Focus", [](Carte& c) { c.imprimer->setFocus(); }})),
    [](const auto& i) { return std::string(std::get<0>(i.param) ? "Sombre" : "Clair") + std::get<1>(i.param).nom; });

// A theme switch while the pictures are kept: the copy follows the new theme.
TEST(PeintureMemoriseeTheme, UnChangementDeThemeEstRedessine) {
    Carte directe(false), copiee(true);
    repos();
    copiee.cadre.grab();
    {
        testsupport::ThemeApplique sombre(true);
        repos();
        EXPECT_EQ(ecarts(directe.cadre.grab().toImage(), copiee.cadre.grab().toImage()), 0);
    }
    repos();
    EXPECT_EQ(ecarts(directe.cadre.grab().toImage(), copiee.cadre.grab().toImage()), 0);
}

}  // namespace
