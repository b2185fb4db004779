// The shared date choices: the period picker gives its two days in order whichever calendar holds
// the earlier one, opens inside its bounds and gives nothing when cancelled; the day-and-time picker
// gives the picked day at the field's whole minutes.

#include "core/widgets/dialogue_superpose.h"
#include "screens/shared/widgets/champ_date.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace {

// The tests open a picker over a window, set the calendars and the time field found among the
// dialog's children, click a button and look at what the callback received. `plage` fills in the
// bounds shared by the period tests and the object names under which the calendars and the
// confirming button are then found. Callbacks write into a local optional or flag, which tells a
// picker that gave nothing from one that gave wrong days.
const QDate kPremier(2020, 1, 1);
const QDate kDernier(2026, 3, 15);

// Passes `du` and `au` on unchanged, even outside the bounds: the test of the bounds relies on the
// picker itself bringing them back.
ChoixPlage plage(const QDate& du, const QDate& au) {
    return {.premier = kPremier,
            .dernier = kDernier,
            .du = du,
            .au = au,
            .nomDu = QStringLiteral("du"),
            .nomAu = QStringLiteral("au"),
            .nomValider = QStringLiteral("ok")};
}

// The first button with exactly this text, or null; the null also serves to prove that a button is
// absent.
QPushButton* bouton(DialogueSuperpose* d, const QString& texte) {
    for (auto* b : d->findChildren<QPushButton*>())
        if (b->text() == texte) return b;
    return nullptr;
}

struct CasPlage {
    const char* nom;
    QDate du, au;  // the days picked in the "Du" and "Au" calendars
    // What the callback must receive for those picks, earlier day first.
    QDate debut, fin;
};

class ChoixPlageOrdre : public ::testing::TestWithParam<CasPlage> {};

TEST_P(ChoixPlageOrdre, LeJourLePlusTotVientDAbord) {
    const CasPlage& c = GetParam();
    QWidget fenetre;
    fenetre.resize(800, 600);
    std::optional<std::pair<QDate, QDate>> recu;
    DialogueSuperpose* d = choisirPlage(&fenetre, plage(QDate(2026, 3, 1), QDate(2026, 3, 15)),
                                        [&](const QDate& du, const QDate& au) { recu.emplace(du, au); });
    fenetre.show();
    // Both calendars are set before the click because only the days held at confirmation count: in
    // "inverse", "du" holds 10 March and "au" 2 March, and the callback must get 2 then 10.
    d->findChild<QCalendarWidget*>(QStringLiteral("du"))->setSelectedDate(c.du);
    d->findChild<QCalendarWidget*>(QStringLiteral("au"))->setSelectedDate(c.au);
    d->findChild<QPushButton*>(QStringLiteral("ok"))->click();
    // Stops here if the callback never ran, as the next lines read through the optional.
    ASSERT_TRUE(recu);
    EXPECT_EQ(recu->first, c.debut);
    EXPECT_EQ(recu->second, c.fin);
}

// Beyond the two orders, a single day is a valid period and both bounds can be picked themselves.
INSTANTIATE_TEST_SUITE_P(
    ChoixDates, ChoixPlageOrdre,
    ::testing::Values(CasPlage{"dansLOrdre", QDate(2026, 3, 2), QDate(2026, 3, 10), QDate(2026, 3, 2),
                               QDate(2026, 3, 10)},
                      CasPlage{"inverse", QDate(2026, 3, 10), QDate(2026, 3, 2), QDate(2026, 3, 2), QDate(2026, 3, 10)},
                      CasPlage{"memeJour", QDate(2026, 3, 5), QDate(2026, 3, 5), QDate(2026, 3, 5), QDate(2026, 3, 5)},
                      CasPlage{"bornes", kPremier, kDernier, kPremier, kDernier}),
    [](const ::testing::TestParamInfo<CasPlage>& i) { return std::string(i.param.nom); });

TEST(ChoixDates, LaPlageSOuvreDansSesBornesEtAnnulerNeDonneRien) {
    QWidget fenetre;
    fenetre.resize(800, 600);
    bool appele = false;
    // Both ends asked outside the bounds: each calendar opens on the nearest bound, and offers no
    // day beyond them.
    DialogueSuperpose* d = choisirPlage(&fenetre, plage(QDate(2019, 12, 31), QDate(2026, 3, 16)),
                                        [&](const QDate&, const QDate&) { appele = true; });
    fenetre.show();
    for (const char* nom : {"du", "au"}) {
        auto* cal = d->findChild<QCalendarWidget*>(QString::fromLatin1(nom));
        ASSERT_TRUE(cal) << nom;
        EXPECT_EQ(cal->minimumDate(), kPremier);
        EXPECT_EQ(cal->maximumDate(), kDernier);
    }
    // Each request misses its bound by one day: 31 December 2019 becomes 1 January 2020, and 16
    // March 2026 becomes 15 March.
    EXPECT_EQ(d->findChild<QCalendarWidget*>(QStringLiteral("du"))->selectedDate(), kPremier);
    EXPECT_EQ(d->findChild<QCalendarWidget*>(QStringLiteral("au"))->selectedDate(), kDernier);
    QPushButton* annuler = bouton(d, QStringLiteral("Annuler"));
    ASSERT_TRUE(annuler);
    annuler->click();
    EXPECT_FALSE(appele);
}

TEST(ChoixDates, LeMomentPrendLeJourEtLesMinutesDuChamp) {
    QWidget fenetre;
    fenetre.resize(800, 600);
    std::optional<QDateTime> recu;
    DialogueSuperpose* d =
        choisirMoment(&fenetre, {.premier = kPremier, .dernier = kDernier, .selection = QDate(2026, 3, 4)},
                      QTime(21, 15, 40), [&](const QDateTime& m) { recu = m; });
    fenetre.show();
    auto* heure = d->findChild<QTimeEdit*>();
    ASSERT_TRUE(heure);
    EXPECT_EQ(heure->displayFormat(), QStringLiteral("HH:mm"));
    // The seconds are dropped, not rounded: 21:15:40 opens as 21:15, where rounding would give
    // 21:16.
    EXPECT_EQ(heure->time(), QTime(21, 15));
    // Time and day both move away from their opening values, so a picker that returned what it was
    // opened with would fail.
    heure->setTime(QTime(7, 5));
    d->findChild<QCalendarWidget*>()->setSelectedDate(QDate(2026, 3, 2));
    QPushButton* ok = bouton(d, QStringLiteral("OK"));
    ASSERT_TRUE(ok);
    // Unlike the period picker, this one has no "Annuler" button.
    EXPECT_FALSE(bouton(d, QStringLiteral("Annuler")));
    ok->click();
    ASSERT_TRUE(recu);
    // Whole date-times are compared, so the seconds must be zero as well: 2 March at 07:05:00.
    EXPECT_EQ(*recu, QDateTime(QDate(2026, 3, 2), QTime(7, 5)));
}

}  // namespace
