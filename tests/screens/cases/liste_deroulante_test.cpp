// The highlighted entry of an open drop-down list is readable in both themes: its text stands out
// from its band as much as body text does (a contrast ratio of at least 4.5).

#include "main/tolvane_app.h"
#include "support/rendu.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

double luminance(QRgb c) {
    auto canal = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * canal(qRed(c)) + 0.7152 * canal(qGreen(c)) + 0.0722 * canal(qBlue(c));
}

double contraste(QRgb a, QRgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The band's colour (the most frequent one) and the text's (the one farthest from it).
std::pair<QRgb, QRgb> fondEtTexte(const QImage& image, const QRect& zone) {
    std::map<QRgb, int> compte;
    for (int y = zone.top(); y <= zone.bottom(); ++y)
        for (int x = zone.left(); x <= zone.right(); ++x) ++compte[image.pixel(x, y) | 0xFF000000u];
    QRgb fond = 0;
    int n = -1;
    for (const auto& [c, k] : compte)
        if (k > n) std::tie(fond, n) = std::pair{c, k};
    QRgb texte = fond;
    for (const auto& [c, k] : compte)
        if (contraste(c, fond) > contraste(texte, fond)) texte = c;
    return {fond, texte};
}

// A theme, and the list's popup: a menu (the default) or a plain list, as the sign-in's logins.
class ListeDeroulante : public ::testing::TestWithParam<std::tuple<bool, bool>> {};

TEST_P(ListeDeroulante, EntreeSurligneeLisible) {
    testsupport::ThemeApplique theme(std::get<0>(GetParam()));
    QWidget fenetre;
    fenetre.resize(400, 300);
    auto* liste = new QComboBox(&fenetre);
    if (std::get<1>(GetParam())) liste->setStyleSheet(QStringLiteral("combobox-popup: 0;"));
    liste->addItems({"Caissier", "Gérant", "Administrateur"});
    liste->setGeometry(20, 20, 260, 42);
    fenetre.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
    liste->showPopup();
    QAbstractItemView* vue = liste->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return vue->isVisible(); }));
    const QModelIndex i = vue->model()->index(1, 0);
    vue->setCurrentIndex(i);
    QTest::mouseMove(vue->viewport(), vue->visualRect(i).center());
    // The pointer reaches the list through the display server: wait for it, not for a time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return vue->viewport()->underMouse(); }));
    QCoreApplication::processEvents();
    const QImage image = vue->viewport()->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    const QRect r = vue->visualRect(i);
    const QRect zone(int(r.x() * ratio), int(r.y() * ratio), int(r.width() * ratio), int(r.height() * ratio));
    const auto [fond, texte] = fondEtTexte(image, zone.intersected(image.rect()));
    EXPECT_GE(contraste(fond, texte), 4.5)
        << QColor(fond).name().toStdString() << " / " << QColor(texte).name().toStdString();
    liste->hidePopup();
}

INSTANTIATE_TEST_SUITE_P(Themes, ListeDeroulante, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& i) {
                             return std::string(std::get<0>(i.param) ? "sombre" : "clair") +
                                    (std::get<1>(i.param) ? "_liste" : "_menu");
                         });

}  // namespace
