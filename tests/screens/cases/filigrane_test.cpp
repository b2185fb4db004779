// The main page's watermark is painted from one repeated tile: it shows exactly the rows of tilted carts
// drawn one by one at the pattern's centres, seams included, in both themes.

#include "core/theme/app_theme.h"
#include "core/widgets/filigrane_background.h"
#include "core/widgets/icones.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QImage dessineUnParUn(QSize taille, bool sombre) {
    QImage i(taille, QImage::Format_ARGB32_Premultiplied);
    i.fill(Qt::transparent);
    QPainter p(&i);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(icones::police(38));
    p.setPen(sombre ? QColor(255, 255, 255, int(255 * 0.07)) : QColor(0, 0, 0, int(255 * 0.055)));
    for (const QPointF& c : FiligraneBackground::centres(taille.width(), taille.height())) {
        p.save();
        p.translate(c);
        p.rotate(-30.0);
        p.drawText(QRectF(-19, -19, 38, 38), Qt::AlignCenter, icones::texte(icones::panier));
        p.restore();
    }
    return i;
}

int ecartMax(const QImage& a, const QImage& b) {
    int ecart = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb u = a.pixel(x, y), v = b.pixel(x, y);
            ecart = std::max({ecart, std::abs(qRed(u) - qRed(v)), std::abs(qGreen(u) - qGreen(v)),
                              std::abs(qBlue(u) - qBlue(v)), std::abs(qAlpha(u) - qAlpha(v))});
        }
    return ecart;
}

}  // namespace

TEST(Filigrane, LaTuileRepeteeDonneLeMotifDessineUnParUn) {
    const QSize taille(530, 410);  // not a multiple of the pattern's period, so that a tile is cut
    for (bool sombre : {false, true}) {
        AppTheme::definirSombre(sombre);
        FiligraneBackground f;
        f.resize(taille);
        QImage rendu(taille, QImage::Format_ARGB32_Premultiplied);
        rendu.fill(Qt::transparent);
        f.render(&rendu);
        const QImage attendu = dessineUnParUn(taille, sombre);
        int traces = 0;
        for (int y = 0; y < attendu.height(); ++y)
            for (int x = 0; x < attendu.width(); ++x) traces += qAlpha(attendu.pixel(x, y)) > 0;
        EXPECT_GT(traces, 1000) << "motif vide";
        EXPECT_LE(ecartMax(rendu.convertToFormat(attendu.format()), attendu), 1) << (sombre ? "sombre" : "clair");
    }
    AppTheme::definirSombre(false);
}

// A repaint of part of the page (a dialog closing, a label changing) draws the pattern where the whole
// page has it, whatever the area's corner.
TEST(Filigrane, UneZoneRepeinteGardeLeMotifEnPlace) {
    const QSize taille(530, 410);
    const QImage attendu = dessineUnParUn(taille, false);
    for (const QRect zone : {QRect(37, 91, 150, 120), QRect(263, 200, 267, 210), QRect(101, 169, 1, 1)}) {
        FiligraneBackground f;
        f.resize(taille);
        QImage rendu(taille, QImage::Format_ARGB32_Premultiplied);
        rendu.fill(Qt::transparent);
        f.render(&rendu, zone.topLeft(), QRegion(zone));
        EXPECT_LE(ecartMax(rendu.copy(zone).convertToFormat(attendu.format()), attendu.copy(zone)), 1)
            << zone.x() << "," << zone.y();
    }
}
