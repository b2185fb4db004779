#pragma once
// The one way of the render tests: a table of theme × window size cases with stable names, the
// case's theme for the length of the test (the light one back afterwards, even when an assertion
// leaves early), and the pictures saved under the captures folder.

#include "main/tolvane_app.h"
#include "support/captures.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace testsupport {

// The shop's two post windows, and a waiter's phone.
inline constexpr QSize kPoste{1280, 800};
inline constexpr QSize kPetitPoste{900, 600};
inline constexpr QSize kTelephone{480, 800};

struct CasRendu {
    bool sombre = false;
    QSize taille;
    const char* variante = nullptr;  // a case's own twist ("credit"), part of its name

    // "clair_1280", "sombre_900_credit": the case's test name and its pictures' suffix. The widths of
    // one table differ, so the width alone keeps the names apart.
    std::string nom() const {
        std::string n = sombre ? "sombre_" : "clair_";
        n += std::to_string(taille.width());
        if (variante) n += std::string("_") + variante;
        return n;
    }
    QString suffixe() const { return QString::fromStdString(nom()); }
};
inline void PrintTo(const CasRendu& c, std::ostream* os) { *os << c.nom(); }

// The name generator of every render table.
inline std::string nomCasRendu(const ::testing::TestParamInfo<CasRendu>& i) { return i.param.nom(); }

// Each size in the light theme, then in the dark one.
inline std::vector<CasRendu> casRendu(std::initializer_list<QSize> tailles = {kPoste, kPetitPoste}) {
    std::vector<CasRendu> r;
    for (QSize t : tailles)
        for (bool sombre : {false, true}) r.push_back({sombre, t});
    return r;
}

// Applies a theme as the application does, and the light one again when it goes.
class ThemeApplique {
public:
    explicit ThemeApplique(bool sombre) { TolvaneApp::appliquerTheme(sombre); }
    ~ThemeApplique() { TolvaneApp::appliquerTheme(false); }
    ThemeApplique(const ThemeApplique&) = delete;
    ThemeApplique& operator=(const ThemeApplique&) = delete;
};

// Saves a picture as <nom>.png in the captures folder.
inline void capturer(const QImage& image, const QString& nom) {
    const QString chemin = dossierCaptures() + QLatin1Char('/') + nom + QStringLiteral(".png");
    EXPECT_TRUE(image.save(chemin)) << chemin.toStdString();
}
// The same for what `w` shows.
inline void capturer(QWidget& w, const QString& nom) { capturer(w.grab().toImage(), nom); }

// Nothing of `w` lies outside the window `f`.
inline void dansLaFenetre(QWidget& f, QWidget* w) {
    const QRect r(w->mapTo(&f, QPoint(0, 0)), w->size());
    EXPECT_TRUE(QRect(QPoint(0, 0), f.size()).contains(r))
        << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

// `barre` lies whole inside its parent, every label and button that it shows whole inside its own
// parent and inside `barre`, and none is narrower
// than its text (a label shorter than its text cuts it; a word-wrapped one is left to its height).
inline void piecesEntieres(QWidget* barre) {
    ASSERT_TRUE(barre);
    // A size change climbs one widget per posted layout request (a folded group, the bar, the card
    // around it): judged once they are all handled.
    for (int i = 0; i < 16; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_TRUE(QRect(QPoint(0, 0), barre->parentWidget()->size()).contains(barre->geometry()))
        << barre->objectName().toStdString();
    for (QWidget* w : barre->findChildren<QWidget*>()) {
        auto* l = qobject_cast<QLabel*>(w);
        if ((!l && !qobject_cast<QAbstractButton*>(w)) || !w->isVisibleTo(barre)) continue;
        const std::string nom =
            (w->objectName().isEmpty() ? (l ? l->text() : QString()) : w->objectName()).toStdString();
        const QRect r = w->geometry();
        EXPECT_TRUE(QRect(QPoint(0, 0), w->parentWidget()->size()).contains(r))
            << nom << " " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << " in "
            << w->parentWidget()->width() << "x" << w->parentWidget()->height();
        EXPECT_TRUE(barre->rect().contains(QRect(w->mapTo(barre, QPoint(0, 0)), w->size()))) << nom;
        if (l && l->wordWrap()) continue;
        EXPECT_GE(w->width(), w->sizeHint().width()) << nom;
        EXPECT_GE(w->height(), w->minimumSizeHint().height()) << nom;
    }
}

// No label or button that `racine` shows lies over another, a piece inside another aside: each is
// judged by what shows of it, clipped by its parents. A widget that no layout holds sits at its
// parent's corner, over what the layout put there, and is caught here.
inline void sansChevauchement(QWidget* racine) {
    ASSERT_TRUE(racine);
    for (int i = 0; i < 16; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    struct Piece {
        QWidget* w;
        QRect r;
        std::string nom;
    };
    std::vector<Piece> pieces;
    for (QWidget* w : racine->findChildren<QWidget*>()) {
        auto* l = qobject_cast<QLabel*>(w);
        if ((!l && !qobject_cast<QAbstractButton*>(w)) || w->window() != racine->window() || !w->isVisibleTo(racine))
            continue;
        QRect r(w->mapTo(racine, QPoint(0, 0)), w->size());
        for (QWidget* p = w->parentWidget(); p && p != racine; p = p->parentWidget())
            r &= QRect(p->mapTo(racine, QPoint(0, 0)), p->size());
        if (r.isEmpty()) continue;
        const QString texte = l ? l->text() : static_cast<QAbstractButton*>(w)->text();
        pieces.push_back({w, r, (w->objectName().isEmpty() ? texte : w->objectName()).toStdString()});
    }
    for (std::size_t i = 0; i < pieces.size(); ++i)
        for (std::size_t j = i + 1; j < pieces.size(); ++j) {
            const Piece& a = pieces[i];
            const Piece& b = pieces[j];
            if (a.w->isAncestorOf(b.w) || b.w->isAncestorOf(a.w)) continue;
            EXPECT_FALSE(a.r.intersects(b.r))
                << a.nom << " " << a.r.x() << "," << a.r.y() << " " << a.r.width() << "x" << a.r.height() << " over "
                << b.nom << " " << b.r.x() << "," << b.r.y() << " " << b.r.width() << "x" << b.r.height();
        }
}

// A render test over the fixture `Base`: the case's theme from the end of the base's set-up to the
// start of its tear-down, so that the screens are built in it and gone before it changes.
template <class Base>
class RenduDe : public Base, public ::testing::WithParamInterface<CasRendu> {
protected:
    void SetUp() override {
        Base::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        theme_.emplace(cas().sombre);
    }
    void TearDown() override {
        theme_.reset();
        Base::TearDown();
    }
    static const CasRendu& cas() { return ::testing::WithParamInterface<CasRendu>::GetParam(); }
    // <ecran>_<case>.png
    static void capturer(QWidget& w, const QString& ecran) {
        testsupport::capturer(w, ecran + QLatin1Char('_') + cas().suffixe());
    }

private:
    std::optional<ThemeApplique> theme_;
};

}  // namespace testsupport
