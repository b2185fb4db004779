/*
 * Replaces a widget's repeated painting by copies of a stored picture. An event filter owned by
 * the widget compares its present state with the one the picture was drawn in: if equal, it copies
 * the picture and swallows the paint event; otherwise the widget paints itself and a new picture
 * is made on a later turn of the event loop. Style, palette, font and similar events discard the
 * picture outright.
 */
#include "core/widgets/peinture_memorisee.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace peinturememorisee {

namespace {

// What the widget shows, as far as its own painting goes.
struct Etat {
    QSize taille;
    qreal dpr = 1;
    QString texte;
    // The icon's cache key stands for its content, which avoids comparing pixels.
    qint64 icone = 0;
    int drapeaux = 0;
    bool operator==(const Etat&) const = default;
};

Etat etatDe(const QWidget* w) {
    Etat e{w->size(), w->devicePixelRatioF(), {}, 0, 0};
    int d = 0;
    // One bit for each state that can alter the look; bits 4 to 6 are set for buttons only.
    if (w->isEnabled()) d |= 1 << 0;
    if (w->underMouse()) d |= 1 << 1;
    if (w->hasFocus()) d |= 1 << 2;
    if (w->isActiveWindow()) d |= 1 << 3;
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
        e.texte = b->text();
        e.icone = b->icon().cacheKey();
        if (b->isDown()) d |= 1 << 4;
        if (b->isChecked()) d |= 1 << 5;
        if (const auto* p = qobject_cast<const QPushButton*>(w); p && p->isDefault()) d |= 1 << 6;
    } else if (const auto* l = qobject_cast<const QLabel*>(w)) {
        e.texte = l->text();
    }
    e.drapeaux = d;
    return e;
}

class Memoire final : public QObject {
public:
    // Being a child of w, the filter is destroyed with it and needs no other owner.
    explicit Memoire(QWidget* w) : QObject(w) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* w = static_cast<QWidget*>(o);
        switch (e->type()) {
            case QEvent::Paint:
                return peindre(w, static_cast<QPaintEvent*>(e));
            case QEvent::StyleChange:
            case QEvent::PaletteChange:
            case QEvent::FontChange:
            case QEvent::Polish:
            // Included because style sheet rules can select on a dynamic property, which Etat does
            // not record.
            case QEvent::DynamicPropertyChange:
            case QEvent::LayoutDirectionChange:
            case QEvent::LocaleChange:
            case QEvent::ApplicationPaletteChange:
            case QEvent::ApplicationFontChange:
                image_ = QPixmap();
                break;
            default:
                break;
        }
        return false;
    }

private:
    bool peindre(QWidget* w, QPaintEvent* e) {
        // The widget painting itself into the picture.
        if (enRendu_) return false;
        const Etat etat = etatDe(w);
        if (!image_.isNull() && etat == etat_) {
            // Copies only the exposed part. The source rectangle is in the picture's real pixels,
            // hence the factor: at a ratio of 1.5, a 20 by 10 area at (10, 4) is read as 30 by 15
            // at (15, 6).
            QPainter(w).drawPixmap(
                e->rect(), image_,
                QRectF(QPointF(e->rect().topLeft()) * etat.dpr, QSizeF(e->rect().size()) * etat.dpr));
            return true;
        }
        // Painted the usual way this time; the picture for the next times is drawn once the frame is out
        // (a widget cannot draw itself elsewhere while it paints).
        if (!rendreEnAttente_) {
            rendreEnAttente_ = true;
            QTimer::singleShot(0, this, [this, w] {
                rendreEnAttente_ = false;
                rendre(w);
            });
        }
        return false;
    }

    void rendre(QWidget* w) {
        // The state is read afresh, as it may have changed since the paint that asked for the
        // picture; picture and etat_ must describe the same moment.
        const Etat etat = etatDe(w);
        QPixmap p(w->size() * etat.dpr);
        // An empty widget gives a null pixmap; ordinary painting then goes on.
        if (p.isNull()) return;
        p.setDevicePixelRatio(etat.dpr);
        p.fill(Qt::transparent);
        enRendu_ = true;
        // render sends a paint event through this same filter, which enRendu_ lets pass. The empty
        // flags leave out the children and the window background, so transparent areas stay
        // transparent.
        w->render(&p, QPoint(), QRegion(), QWidget::RenderFlags());
        enRendu_ = false;
        image_ = p;
        etat_ = etat;
    }

    QPixmap image_;
    Etat etat_;
    bool enRendu_ = false;
    bool rendreEnAttente_ = false;
};

}  // namespace

void memoriser(QWidget* w) {
    if (!w) return;
    for (QObject* c : w->children())
        if (dynamic_cast<Memoire*>(c)) return;
    new Memoire(w);
}

}  // namespace peinturememorisee
