// The period bar of the list screens: each end keeps the day picked and a pick announces both ends,
// its own setters announce nothing, the pickers keep their bounds, empty ends read their names and
// clear through their cross, and the two fields stay together in a wrapping filter bar, "Au" going under
// "Du" only when the bar is narrower than both.

#include "core/widgets/dialogue_superpose.h"
#include "screens/shared/widgets/barre_periode.h"
#include "screens/shared/widgets/champ_date.h"
#include "screens/shared/widgets/filtre_chip.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace {

using Periode = std::pair<std::optional<QDate>, std::optional<QDate>>;

const QDate kDernier(2026, 3, 15);

struct Fenetre {
    QWidget fenetre;
    Fenetre() {
        fenetre.resize(800, 600);
        fenetre.show();
    }
    // The field's picker, opened as a tap opens it.
    DialogueSuperpose* ouvrir(ChampDate* c) {
        c->ouvrirCalendrier();
        const auto ouverts = DialogueSuperpose::ouverts(&fenetre);
        return ouverts.isEmpty() ? nullptr : ouverts.first();
    }
    // A tap on `jour` in the field's picker.
    void choisir(ChampDate* c, const QDate& jour) {
        DialogueSuperpose* d = ouvrir(c);
        ASSERT_NE(d, nullptr);
        auto* cal = d->findChild<QCalendarWidget*>(QStringLiteral("calendrier"));
        cal->setSelectedDate(jour);
        Q_EMIT cal->clicked(jour);
    }
};

Periode dernier(const QSignalSpy& spy) {
    const QList<QVariant> a = spy.last();
    return {a[0].value<std::optional<QDate>>(), a[1].value<std::optional<QDate>>()};
}

struct CasChoix {
    const char* nom;
    bool du;  // the field picked in
    QDate jour;
    Periode attendue;
};

class BarrePeriodeChoix : public ::testing::TestWithParam<CasChoix> {};

// From 1 to 10 March: a pick replaces its end only, whatever the other holds.
TEST_P(BarrePeriodeChoix, LeJourChoisiRemplaceSaBorneSeule) {
    const CasChoix& c = GetParam();
    Fenetre f;
    auto* barre = new BarrePeriode(QDate(2026, 3, 1), QDate(2026, 3, 10), &f.fenetre);
    barre->definirDernierJour(kDernier);
    barre->show();
    QSignalSpy spy(barre, &BarrePeriode::changee);
    f.choisir(c.du ? barre->champDu() : barre->champAu(), c.jour);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(dernier(spy), c.attendue);
    EXPECT_EQ(barre->du(), c.attendue.first);
    EXPECT_EQ(barre->au(), c.attendue.second);
    EXPECT_EQ(barre->champDu()->bouton()->text(), c.attendue.first->toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(barre->champAu()->bouton()->text(), c.attendue.second->toString(QStringLiteral("dd/MM/yyyy")));
}

INSTANTIATE_TEST_SUITE_P(
    BarrePeriode, BarrePeriodeChoix,
    ::testing::Values(CasChoix{"debutDansLaPeriode", true, QDate(2026, 3, 5), {QDate(2026, 3, 5), QDate(2026, 3, 10)}},
                      CasChoix{"finDansLaPeriode", false, QDate(2026, 3, 5), {QDate(2026, 3, 1), QDate(2026, 3, 5)}},
                      // Not compared: the screen gets a start after its end, and lists nothing.
                      CasChoix{"debutApresLaFin", true, QDate(2026, 3, 12), {QDate(2026, 3, 12), QDate(2026, 3, 10)}},
                      CasChoix{"finAvantLeDebut", false, QDate(2026, 2, 20), {QDate(2026, 3, 1), QDate(2026, 2, 20)}},
                      CasChoix{"memeJour", false, QDate(2026, 3, 1), {QDate(2026, 3, 1), QDate(2026, 3, 1)}}),
    [](const ::testing::TestParamInfo<CasChoix>& i) { return std::string(i.param.nom); });

TEST(BarrePeriode, SesReglagesNAnnoncentRienEtLesCalendriersGardentLeursBornes) {
    Fenetre f;
    auto* barre = new BarrePeriode(QDate(2026, 3, 1), QDate(2026, 3, 10), &f.fenetre);
    barre->definirDernierJour(kDernier);
    barre->show();
    QSignalSpy spy(barre, &BarrePeriode::changee);
    barre->definirPeriode(QDate(2026, 2, 1), QDate(2026, 2, 28));
    barre->definirAu(QDate(2026, 3, 2));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(barre->du(), QDate(2026, 2, 1));
    EXPECT_EQ(barre->au(), QDate(2026, 3, 2));
    EXPECT_EQ(barre->champAu()->bouton()->text(), QStringLiteral("02/03/2026"));

    // Each picker opens on its end's day, from 1 January 2020 to the screen's last day; dismissing it
    // changes nothing.
    for (ChampDate* c : {barre->champDu(), barre->champAu()}) {
        DialogueSuperpose* d = f.ouvrir(c);
        ASSERT_NE(d, nullptr);
        auto* cal = d->findChild<QCalendarWidget*>(QStringLiteral("calendrier"));
        EXPECT_EQ(cal->minimumDate(), QDate(2020, 1, 1));
        EXPECT_EQ(cal->maximumDate(), kDernier);
        EXPECT_EQ(cal->selectedDate(), c == barre->champDu() ? QDate(2026, 2, 1) : QDate(2026, 3, 2));
        d->fermer(0);
    }
    QApplication::processEvents();
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(barre->du(), QDate(2026, 2, 1));

    // The last day moves with the screen's clock.
    barre->definirDernierJour(kDernier.addDays(1));
    DialogueSuperpose* d = f.ouvrir(barre->champAu());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->findChild<QCalendarWidget*>(QStringLiteral("calendrier"))->maximumDate(), kDernier.addDays(1));
}

TEST(BarrePeriode, UneBorneFacultativeLitSonNomEtSEfface) {
    Fenetre f;
    auto* barre = new BarrePeriode(std::nullopt, std::nullopt, &f.fenetre,
                                   {.facultative = true, .effacable = true, .nomDu = QStringLiteral("puceDu")});
    // Open up to tomorrow, on today while empty.
    barre->definirDernierJour(kDernier.addDays(1), kDernier);
    barre->show();
    QSignalSpy spy(barre, &BarrePeriode::changee);
    EXPECT_EQ(barre->champDu()->bouton()->objectName(), QStringLiteral("puceDu"));
    EXPECT_EQ(barre->champDu()->bouton()->text(), QStringLiteral("Du"));
    EXPECT_EQ(barre->champAu()->bouton()->text(), QStringLiteral("Au"));
    EXPECT_TRUE(barre->findChildren<QLabel*>().isEmpty());  // the boxes name themselves
    EXPECT_FALSE(barre->champDu()->croix()->isVisible());

    DialogueSuperpose* d = f.ouvrir(barre->champAu());
    ASSERT_NE(d, nullptr);
    auto* cal = d->findChild<QCalendarWidget*>(QStringLiteral("calendrier"));
    EXPECT_EQ(cal->selectedDate(), kDernier);
    EXPECT_EQ(cal->maximumDate(), kDernier.addDays(1));
    d->fermer(0);

    f.choisir(barre->champDu(), QDate(2026, 3, 9));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(dernier(spy), (Periode{QDate(2026, 3, 9), std::nullopt}));
    EXPECT_EQ(barre->champDu()->bouton()->text(), QStringLiteral("09/03/2026"));
    EXPECT_TRUE(barre->champDu()->croix()->isVisible());
    EXPECT_FALSE(barre->champAu()->croix()->isVisible());

    barre->champDu()->croix()->click();
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(dernier(spy), (Periode{std::nullopt, std::nullopt}));
    EXPECT_FALSE(barre->du());
    EXPECT_EQ(barre->champDu()->bouton()->text(), QStringLiteral("Du"));
    EXPECT_FALSE(barre->champDu()->croix()->isVisible());

    // Without `effacable`, an end is emptied only by the screen.
    auto* sansCroix = new BarrePeriode(QDate(2026, 3, 9), std::nullopt, &f.fenetre, {.facultative = true});
    sansCroix->show();
    EXPECT_EQ(sansCroix->champDu()->croix(), nullptr);
    sansCroix->definirDu(std::nullopt);
    EXPECT_EQ(sansCroix->champDu()->bouton()->text(), QStringLiteral("Du"));
}

TEST(BarrePeriode, LesBornesObligatoiresPortentLeurLegendeSansCroix) {
    Fenetre f;
    auto* barre = new BarrePeriode(QDate(2026, 3, 1), QDate(2026, 3, 10), &f.fenetre);
    barre->show();
    QStringList legendes;
    for (QLabel* l : barre->findChildren<QLabel*>()) legendes << l->text();
    EXPECT_EQ(legendes, (QStringList{QStringLiteral("Du"), QStringLiteral("Au")}));
    for (ChampDate* c : {barre->champDu(), barre->champAu()}) EXPECT_EQ(c->croix(), nullptr);
}

// Where "Au" stands against "Du".
bool aDroite(BarrePeriode* b) {
    const QRect du = b->champDu()->geometry(), au = b->champAu()->geometry();
    return au.top() == du.top() && au.left() > du.right();
}
bool dessous(BarrePeriode* b) {
    const QRect du = b->champDu()->geometry(), au = b->champAu()->geometry();
    return au.top() > du.bottom() && au.left() == du.left();
}

// The layouts at rest: the bar laid out in one round lays its fields out in the next.
void reposer() {
    for (int tour = 0; tour < 2; ++tour) {
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

void disposer(QWidget& w, int largeur) {
    w.resize(largeur, 300);
    reposer();
}

TEST(BarrePeriode, AuPasseSousDuQuandLaBarreNeTientPlusLesDeux) {
    QWidget fenetre;
    auto* v = new QVBoxLayout(&fenetre);
    v->setContentsMargins(0, 0, 0, 0);
    auto* barre = new BarrePeriode(QDate(2026, 3, 1), QDate(2026, 3, 10), &fenetre);
    v->addWidget(barre);
    v->addStretch(1);
    fenetre.show();
    const int deux = barre->champDu()->minimumSizeHint().width() + 10 + barre->champAu()->sizeHint().width();
    const struct {
        int largeur;
        bool replie;
    } cas[] = {
        {deux + 40, false}, {deux, false}, {deux - 1, true}, {barre->champDu()->minimumSizeHint().width(), true}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.largeur);
        disposer(fenetre, c.largeur);
        EXPECT_EQ(barre->replie(), c.replie);
        EXPECT_EQ(aDroite(barre), !c.replie);
        EXPECT_EQ(dessous(barre), c.replie);
        // Folded, the bar is as high as its two rows, and "Du" as wide as before.
        EXPECT_GE(barre->height(), barre->champAu()->geometry().bottom() + 1);
        EXPECT_EQ(barre->champDu()->width(), barre->champDu()->sizeHint().width());
    }
}

// In a filter bar that scrolls sideways the two never fold: the scrolling shows what is beyond.
TEST(BarrePeriode, SansRepliLesDeuxRestentCoteACote) {
    QWidget fenetre;
    auto* v = new QVBoxLayout(&fenetre);
    v->setContentsMargins(0, 0, 0, 0);
    auto* barre = new BarrePeriode(std::nullopt, std::nullopt, &fenetre, {.facultative = true, .repliable = false});
    v->addWidget(barre);
    v->addStretch(1);
    fenetre.show();
    EXPECT_GE(barre->minimumSizeHint().width(),
              barre->champDu()->minimumSizeHint().width() + 10 + barre->champAu()->minimumSizeHint().width());
    disposer(fenetre, barre->sizeHint().width() - 1);
    EXPECT_FALSE(barre->replie());
    EXPECT_TRUE(aDroite(barre));
}

// In a filter bar that wraps at 600 pixels the period moves to the next line whole.
TEST(BarrePeriode, UneBarreDeFiltresQuiPasseALaLigneGardeLesDeuxDatesEnsemble) {
    QWidget fenetre;
    auto* filtres = new QWidget(&fenetre);
    auto* flux = new FluxCentre(filtres, 10, 8);
    auto* recherche = new QPushButton(QStringLiteral("Recherche"), filtres);
    auto* barre = new BarrePeriode(QDate(2026, 3, 1), QDate(2026, 3, 10), filtres);
    flux->addWidget(recherche);
    flux->addWidget(barre);
    fenetre.show();
    for (const int reste : {0, 1}) {
        SCOPED_TRACE(reste);
        // The search button takes what the line leaves to the bar, one pixel too little the second time.
        recherche->setFixedWidth(600 - 10 - barre->sizeHint().width() + reste);
        filtres->setGeometry(0, 0, 600, flux->heightForWidth(600));
        reposer();
        EXPECT_EQ(barre->y() > recherche->y(), reste == 1);
        EXPECT_FALSE(barre->replie());
        EXPECT_TRUE(aDroite(barre));
    }
}

}  // namespace
