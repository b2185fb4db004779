#include "core/widgets/filigrane_background.h"

#include "core/theme/app_theme.h"
#include "core/widgets/icones.h"

#include <QHash>
#include <QPainter>

#include <cmath>

FiligraneBackground::FiligraneBackground(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FiligraneBackground"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

QList<QPointF> FiligraneBackground::centres(int largeur, int hauteur) {
    QList<QPointF> r;
    const int colonnes = int(std::ceil(largeur / 100.0));
    const int rangees = int(std::ceil(hauteur / 84.0));
    for (int i = -2; i <= rangees + 2; ++i)
        for (int j = -2; j <= colonnes + 2; ++j) r << QPointF(100.0 * j + ((i % 2) != 0 ? 50 : 0), 84.0 * i);
    return r;
}

namespace {

// The pattern repeats every two rows and every column: one tile of that period holds it whole, drawn
// once per theme brightness and pixel ratio (a tilted glyph is drawn from its outline, so each one
// costs).
constexpr int kPeriodeX = 100;
constexpr int kPeriodeY = 2 * 84;

QPixmap tuile(bool sombre, qreal ratio) {
    static QHash<QPair<bool, qreal>, QPixmap> tuiles;
    QPixmap& t = tuiles[qMakePair(sombre, ratio)];
    if (!t.isNull()) return t;
    t = QPixmap(QSize(kPeriodeX, kPeriodeY) * ratio);
    t.setDevicePixelRatio(ratio);
    t.fill(Qt::transparent);
    QPainter p(&t);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(icones::police(38));
    p.setPen(AppTheme::couleur(RoleCouleur::filigrane));  // depends on the brightness alone
    const QString glyphe = icones::texte(icones::panier);
    // The tile's own two centres and their copies around it, so that glyphs cut by its edges join up.
    for (const QPointF& c : FiligraneBackground::centres(kPeriodeX, kPeriodeY)) {
        if (c.x() < -kPeriodeX || c.x() > 2 * kPeriodeX || c.y() < -kPeriodeY || c.y() > 2 * kPeriodeY) continue;
        p.save();
        p.translate(c);
        p.rotate(-30.0);
        p.drawText(QRectF(-19, -19, 38, 38), Qt::AlignCenter, glyphe);
        p.restore();
    }
    return t;
}

}  // namespace

void FiligraneBackground::paintEvent(QPaintEvent* e) {
    // Straight from the tile over the exposed area: a window-sized copy of the pattern would cost a
    // fresh buffer, its clearing and a second pass at each new size, the first paint of the main page
    // included.
    const QRect zone = e->rect();
    const QPointF decalage(zone.x() % kPeriodeX, zone.y() % kPeriodeY);
    QPainter p(this);
    p.drawTiledPixmap(zone, tuile(AppTheme::estSombre(), devicePixelRatioF()), decalage);
}
