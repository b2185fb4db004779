#include "core/widgets/bouton_icone.h"

#include <QIconEngine>
#include <QPainter>

namespace bouton_icone_detail {

class MoteurTheme final : public QIconEngine {
public:
    MoteurTheme(icones::Glyphe g, BoutonIcone::Couleur c) : g_(g), c_(std::move(c)) {}
    void paint(QPainter* p, const QRect& r, QIcon::Mode mode, QIcon::State) override {
        QColor c = c_ ? c_() : QColor(Qt::black);
        if (mode == QIcon::Disabled) c.setAlphaF(c.alphaF() * 0.4);
        p->save();
        p->setRenderHint(QPainter::TextAntialiasing);
        p->setFont(icones::police(std::min(r.width(), r.height())));
        p->setPen(c);
        p->drawText(r, Qt::AlignCenter, icones::texte(g_));
        p->restore();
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
    QIconEngine* clone() const override { return new MoteurTheme(g_, c_); }

private:
    icones::Glyphe g_;
    BoutonIcone::Couleur c_;
};

}  // namespace bouton_icone_detail

QIcon iconeTheme(icones::Glyphe g, BoutonIcone::Couleur couleur) {
    return QIcon(new bouton_icone_detail::MoteurTheme(g, std::move(couleur)));
}

BoutonIcone::BoutonIcone(icones::Glyphe g, Couleur couleur, const QString& infobulle, QWidget* parent, int taille)
    : QToolButton(parent) {
    setProperty("variante", "icone");
    setCursor(Qt::PointingHandCursor);
    setToolTip(infobulle);
    setIconSize(QSize(taille, taille));
    setFixedSize(taille + 16, taille + 16);
    definirGlyphe(g, std::move(couleur));
}

BoutonIcone::BoutonIcone(icones::Glyphe g, QColor couleur, const QString& infobulle, QWidget* parent, int taille)
    : BoutonIcone(g, Couleur([couleur] { return couleur; }), infobulle, parent, taille) {}

void BoutonIcone::definirGlyphe(icones::Glyphe g, Couleur couleur) { setIcon(iconeTheme(g, std::move(couleur))); }
