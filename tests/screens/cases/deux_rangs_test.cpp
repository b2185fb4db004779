// A bar of two groups, the second itself a bar of two: at each width every piece lies whole inside the
// bar and the bar inside its page, the layout around it giving it the height its folds take.

#include "screens/shared/widgets/rangee_fluide.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// `Page` builds the nested bar: `exterieur` places the entry beside the validation group, and
// `interieur` places the figures beside the button within that group. The test sets a width
// through `largeur`, which also lets the layouts settle, then reads both fold states and checks
// the pieces with `dedans`. Widths come from the pieces' own size hints, so the thresholds follow
// the font and style in use. One `Page` serves all the widths, each fold happening on a live
// window.
struct Page {
    // Must stay first: members are initialised in declaration order, and the widgets below take
    // it, or one another, as parent. Its destructor deletes them.
    QWidget fenetre;
    QFrame* barre = new QFrame(&fenetre);
    QWidget* saisie = new QWidget(barre);
    QWidget* validation = new QWidget(barre);
    QWidget* chiffres = new QWidget(validation);
    QLineEdit* champ = new QLineEdit(saisie);
    QLabel* montant = new QLabel(QStringLiteral("125 000 FCFA"), chiffres);
    QPushButton* ajouter = new QPushButton(QStringLiteral("Ajouter"), validation);
    QLabel* dessous = new QLabel(QStringLiteral("Panier"), &fenetre);
    DeuxRangs* exterieur = nullptr;
    DeuxRangs* interieur = nullptr;
    Page() {
        auto* v = new QVBoxLayout(&fenetre);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(barre);
        // The label takes the spare height; otherwise the bar could grow past what its folds need
        // and the height check would fail.
        v->addWidget(dessous, 1);
        auto* hs = new QHBoxLayout(saisie);
        hs->setContentsMargins(0, 0, 0, 0);
        champ->setMinimumWidth(150);
        hs->addWidget(champ);
        auto* hc = new QHBoxLayout(chiffres);
        hc->setContentsMargins(0, 0, 0, 0);
        hc->addWidget(montant);
        exterieur = new DeuxRangs(barre, saisie, validation, 8, QMargins(10, 8, 10, 8), Qt::AlignRight);
        interieur = new DeuxRangs(validation, chiffres, ajouter, 8, {}, Qt::AlignRight);
        fenetre.resize(900, 400);
        fenetre.show();
    }
    // A fold changes the height the bar asks for, and that reaches the window's layout through
    // posted events; unless they are run, the test would read stale geometry.
    void largeur(int l) {
        fenetre.resize(l, 400);
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }
};

// `w` whole inside `dans` (an ancestor).
::testing::AssertionResult dedans(QWidget* w, QWidget* dans) {
    const QRect r(w->mapTo(dans, QPoint(0, 0)), w->size());
    if (dans->rect().contains(r)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << " in "
                                         << dans->width() << "x" << dans->height();
}

TEST(DeuxRangs, ChaquePieceTientDansLaBarreQuandElleSeReplie) {
    Page p;
    // The narrowest bar that holds one line: side margins of 10, the entry at its minimum, the gap
    // of 8 and the validation group at its preferred width. One pixel less must fold the outer
    // pair.
    const int uneLigne = 10 + p.saisie->minimumSizeHint().width() + 8 + p.validation->sizeHint().width() + 10;
    // One pixel short of what the inner pair needs once it has the bar's full width. With figures
    // of 90 and a button of 80, this gives 197: the group gets 177 for the 178 it needs and folds,
    // while at 198 it stays on one line.
    const int boutonSous = 10 + p.chiffres->minimumSizeHint().width() + 8 + p.ajouter->sizeHint().width() + 10 - 1;
    const struct {
        int largeur;
        bool exterieurReplie;
        bool interieurReplie;
    } cas[] = {
        {uneLigne, false, false},
        {uneLigne - 1, true, false},
        {boutonSous + 1, true, false},
        {boutonSous, true, true},
        {std::max(p.fenetre.minimumSizeHint().width(), 120), true, true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.largeur);
        p.largeur(c.largeur);
        EXPECT_EQ(p.exterieur->replie(), c.exterieurReplie);
        EXPECT_EQ(p.interieur->replie(), c.interieurReplie);
        // The page made room for the folds: the bar is as high as they need, and what follows starts below.
        EXPECT_EQ(p.barre->height(), p.exterieur->heightForWidth(p.barre->width()));
        EXPECT_GE(p.dessous->y(), p.barre->geometry().bottom());
        for (QWidget* w :
             {static_cast<QWidget*>(p.champ), static_cast<QWidget*>(p.montant), static_cast<QWidget*>(p.ajouter)}) {
            SCOPED_TRACE(w->metaObject()->className());
            EXPECT_TRUE(dedans(w, p.barre));
            EXPECT_TRUE(dedans(w, w->parentWidget()));
            // A piece keeps its preferred width unless the bar, less its two margins of 10, is
            // narrower: in a bar of 120, a piece that prefers 130 has to reach 100.
            EXPECT_GE(w->width(), std::min(w->sizeHint().width(), p.barre->width() - 20));
        }
        if (c.interieurReplie) {
            EXPECT_GE(p.ajouter->y(), p.chiffres->geometry().bottom());
        } else {
            // Both are children of `validation`, so their y values compare directly; equal tops
            // mean one line.
            EXPECT_EQ(p.ajouter->y(), p.chiffres->y());
        }
        if (c.exterieurReplie) {
            EXPECT_GE(p.validation->y(), p.saisie->geometry().bottom());
        }
    }
}

}  // namespace
