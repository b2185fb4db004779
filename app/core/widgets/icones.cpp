#include "core/widgets/icones.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>

namespace icones {

QString texte(Glyphe g) { return QString(QChar(char16_t(g))); }

QFont police(int taillePx) {
    QFont f(QStringLiteral("Material Icons"));
    f.setPixelSize(std::max(1, taillePx));
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

namespace {

void dessiner(QPainter& p, const QRect& r, Glyphe g, const QColor& c) {
    p.save();
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(police(std::min(r.width(), r.height())));
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, texte(g));
    p.restore();
}

class Moteur final : public QIconEngine {
public:
    Moteur(Glyphe g, std::function<QColor()> c) : g_(g), c_(std::move(c)) {}
    void paint(QPainter* p, const QRect& r, QIcon::Mode mode, QIcon::State) override {
        QColor c = c_ ? c_() : QColor(Qt::black);
        if (mode == QIcon::Disabled) c.setAlphaF(c.alphaF() * 0.4);
        dessiner(*p, r, g_, c);
    }
    QPixmap pixmap(const QSize& s, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(s, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& s, QIcon::Mode mode, QIcon::State state, qreal ratio) override {
        QPixmap pm(s * ratio);
        pm.fill(Qt::transparent);
        {
            QPainter p(&pm);
            paint(&p, QRect(QPoint(), pm.size()), mode, state);
        }
        pm.setDevicePixelRatio(ratio);
        return pm;
    }
    QIconEngine* clone() const override { return new Moteur(g_, c_); }

private:
    Glyphe g_;
    std::function<QColor()> c_;
};

}  // namespace

QPixmap pixmap(Glyphe g, const QColor& couleur, int taillePx, qreal ratio) {
    QPixmap pm(QSize(taillePx, taillePx) * ratio);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        dessiner(p, QRect(QPoint(), pm.size()), g, couleur);
    }
    pm.setDevicePixelRatio(ratio);
    return pm;
}

QIcon icone(Glyphe g, const QColor& couleur) {
    return QIcon(new Moteur(g, [couleur] { return couleur; }));
}

QIcon icone(Glyphe g, std::function<QColor()> couleur) { return QIcon(new Moteur(g, std::move(couleur))); }

}  // namespace icones
