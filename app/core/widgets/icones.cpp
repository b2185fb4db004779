/*
 * Draws icon-font glyphs as text and wraps the result as pixmaps, icons or label pictures.
 * Everything goes through dessiner(), which gets its font from police(), so the font file is
 * registered before the first glyph is drawn. Colours travel as functions rather than values:
 * icons call them at each drawing, while a label keeps a helper object that calls them again when
 * its style, palette or screen changes.
 */
#include "core/widgets/icones.h"

#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIconEngine>
#include <QLabel>
#include <QPainter>
#include <QPointer>

namespace icones {

QString texte(Glyphe g) { return QString(QChar(char16_t(g))); }

void preparerPolice() {
    // The package installs the same face as TrueType and as WOFF2, and the system's list may hand the
    // WOFF2 copy out, whose decompression costs the first frame about 30 million instructions. The
    // TrueType file, registered last, is the one the family then opens.
    static const bool inscrite = [] {
        const QString ttf =
            QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
        // The static initialiser runs this once per process, even when it fails; without the file,
        // the family name is resolved among the system's fonts.
        return QFile::exists(ttf) && QFontDatabase::addApplicationFont(ttf) >= 0;
    }();
    (void)inscrite;
}

QFont police(int taillePx) {
    preparerPolice();
    QFont f(QStringLiteral("Material Icons"));
    // Qt rejects a pixel size of zero or less, which an empty target rectangle would produce.
    f.setPixelSize(std::max(1, taillePx));
    // Every glyph drawn is the icon font's own: no other face to fall back on, so none is looked for.
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoFontMerging));
    return f;
}

namespace {

void dessiner(QPainter& p, const QRect& r, Glyphe g, const QColor& c) {
    p.save();
    p.setRenderHint(QPainter::TextAntialiasing);
    // The shorter side sets the glyph size, so it fits a rectangle that is not square and is
    // centred along the longer side.
    p.setFont(police(std::min(r.width(), r.height())));
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, texte(g));
    p.restore();
}

class Moteur final : public QIconEngine {
public:
    Moteur(Glyphe g, std::function<QColor()> c) : g_(g), c_(std::move(c)) {}
    void paint(QPainter* p, const QRect& r, QIcon::Mode mode, QIcon::State) override {
        // The function is kept and called long after the icon is made, also by clones, so whatever
        // it captures must live as long as they do. An empty one gives the theme's text colour.
        QColor c = c_ ? c_() : AppTheme::couleur(RoleCouleur::texte);
        if (mode == QIcon::Disabled) c.setAlphaF(c.alphaF() * 0.4);
        dessiner(*p, r, g_, c);
    }
    QPixmap pixmap(const QSize& s, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(s, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& s, QIcon::Mode mode, QIcon::State state, qreal ratio) override {
        // Works in physical pixels: 24 x 24 at ratio 2 gives a 48 x 48 buffer and a glyph of 48.
        // The ratio is set only after painting; set earlier, it would make the painter scale the
        // already enlarged rectangle again.
        QPixmap pm(s * ratio);
        // A new pixmap's content is undefined, so it must be cleared before the glyph is drawn
        // over it.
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
    // QIcon takes ownership of the engine.
    return QIcon(new Moteur(g, [couleur] { return couleur; }));
}

QIcon icone(Glyphe g, std::function<QColor()> couleur) { return QIcon(new Moteur(g, std::move(couleur))); }

std::function<QColor()> teinte(RoleCouleur role) {
    return [role] { return AppTheme::couleur(role); };
}

QIcon icone(Glyphe g, RoleCouleur role) { return icone(g, teinte(role)); }

namespace {

// Tints its label's glyph again whenever the theme changes (the palette and the sheet are set anew).
class TeinteEtiquette final : public QObject {
public:
    // The label is both parent and watched object, so this helper is deleted with it and l_ stays
    // valid for as long as events arrive.
    TeinteEtiquette(QLabel* l, Glyphe g, std::function<QColor()> c, int taille)
        : QObject(l), l_(l), g_(g), c_(std::move(c)), taille_(taille) {
        l->installEventFilter(this);
        peindre();
    }
    void definir(Glyphe g, std::function<QColor()> c, int taille) {
        g_ = g;
        c_ = std::move(c);
        taille_ = taille;
        peindre();
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
            case QEvent::PaletteChange:
            case QEvent::StyleChange:
            // Another screen may have another pixel ratio, which calls for a new pixmap even
            // though the colour is unchanged.
            case QEvent::ScreenChangeInternal:
                peindre();
                break;
            default:
                break;
        }
        // The event is only observed; the label must still handle it.
        return false;
    }

private:
    void peindre() {
        const QColor c = c_ ? c_() : AppTheme::couleur(RoleCouleur::texte);
        const qreal ratio = l_->devicePixelRatioF();
        // One theme switch can send several of these events, and only a real difference redraws.
        // ratio_ starts at 0, which no screen reports, so the first call always paints.
        if (c == couleur_ && ratio == ratio_ && g_ == gPeint_ && taille_ == taillePeinte_) return;
        couleur_ = c;
        ratio_ = ratio;
        gPeint_ = g_;
        taillePeinte_ = taille_;
        l_->setPixmap(pixmap(g_, c, taille_, ratio));
    }

    QLabel* l_;
    Glyphe g_;
    std::function<QColor()> c_;
    int taille_;
    QColor couleur_;
    qreal ratio_ = 0;
    Glyphe gPeint_{};
    int taillePeinte_ = 0;
};

}  // namespace

void poser(QLabel* etiquette, Glyphe g, std::function<QColor()> couleur, int taillePx) {
    if (!etiquette) return;
    // A label carries at most one helper: a second call updates the existing one, since two would
    // overwrite each other's picture at the next theme change. The cast is dynamic_cast because
    // the class has no Q_OBJECT for qobject_cast to use.
    for (QObject* o : etiquette->children())
        if (auto* t = dynamic_cast<TeinteEtiquette*>(o)) return t->definir(g, std::move(couleur), taillePx);
    new TeinteEtiquette(etiquette, g, std::move(couleur), taillePx);
}

void poser(QLabel* etiquette, Glyphe g, RoleCouleur role, int taillePx) { poser(etiquette, g, teinte(role), taillePx); }

}  // namespace icones
