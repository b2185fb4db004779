#include "core/widgets/filigrane_background.h"

#include "core/theme/app_theme.h"
#include "core/widgets/icones.h"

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

void FiligraneBackground::paintEvent(QPaintEvent* e) {
    const bool sombre = AppTheme::estSombre();
    const qreal ratio = devicePixelRatioF();
    if (cache_.size() != size() * ratio || cacheSombre_ != sombre) {
        cache_ = QPixmap(size() * ratio);
        cache_.setDevicePixelRatio(ratio);
        cache_.fill(Qt::transparent);
        cacheSombre_ = sombre;
        QPainter p(&cache_);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(icones::police(38));
        p.setPen(AppTheme::couleur(RoleCouleur::filigrane));
        const QString glyphe = icones::texte(icones::panier);
        for (const QPointF& c : centres(width(), height())) {
            p.save();
            p.translate(c);
            p.rotate(-30.0);
            p.drawText(QRectF(-19, -19, 38, 38), Qt::AlignCenter, glyphe);
            p.restore();
        }
    }
    QPainter p(this);
    p.drawPixmap(e->rect(), cache_, QRectF(QPointF(e->rect().topLeft()) * ratio, QSizeF(e->rect().size()) * ratio));
}
