/*
 * Paints a pill-shaped chip whose selection fades in and out, and lays items out in centred,
 * wrapping rows. In the chip, definir sets the target state, the animation moves etat_ between 0
 * and 1, and paintEvent mixes its colours by that value. In the layout, disposer both measures and
 * places, so the height reported for a width agrees with the rows drawn at that width.
 */
#include "screens/shared/widgets/filtre_chip.h"

#include "core/theme/app_theme.h"

#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>

FiltreChip::FiltreChip(const QColor& couleur, QWidget* parent)
    : FiltreChip(std::function<QColor()>([couleur] { return couleur; }), parent) {}

FiltreChip::FiltreChip(RoleCouleur role, QWidget* parent)
    : FiltreChip(std::function<QColor()>([role] { return AppTheme::couleur(role); }), parent) {}

// The other two constructors delegate here. The function must hold a callable, since paintEvent
// calls it without a check.
FiltreChip::FiltreChip(std::function<QColor()> couleur, QWidget* parent)
    : QAbstractButton(parent), couleur_(std::move(couleur)) {
    setCursor(Qt::PointingHandCursor);
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(150);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        etat_ = v.toDouble();
        update();
    });
}

void FiltreChip::definir(const QString& libelle, bool selectionne) {
    const bool change = selectionne != selectionne_;
    selectionne_ = selectionne;
    if (libelle != text()) {
        setText(libelle);
        updateGeometry();
    }
    // The ease starts from the current etat_, so a chip deselected at 0.4 fades from 0.4 to 0
    // without a jump. The stop comes first because start() does nothing on a running animation.
    if (change && isVisible()) {
        animation_->stop();
        animation_->setStartValue(etat_);
        animation_->setEndValue(selectionne ? 1.0 : 0.0);
        animation_->start();
    } else if (change || !isVisible()) {
        // A hidden chip takes its final state at once. A visible one called again with the same
        // state skips this branch, so a running ease goes on.
        etat_ = selectionne ? 1.0 : 0.0;
        update();
    }
}

namespace {
// Size and weight must match those set in paintEvent, or the text no longer fits its pill. The 28
// extra pixels leave 14 on each side of the centred label.
int largeurLibelle(const QFont& police, const QString& libelle) {
    QFont f = police;
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    return QFontMetrics(f).horizontalAdvance(libelle) + 28;
}
}  // namespace

void FiltreChip::reserver(const QString& libelleLePlusLong) {
    const int r = largeurLibelle(font(), libelleLePlusLong);
    if (r == reserve_) return;
    reserve_ = r;
    updateGeometry();
}

QSize FiltreChip::sizeHint() const { return {std::max(reserve_, largeurLibelle(font(), text())), 32}; }

void FiltreChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    auto melange = [](QColor a, QColor b, double t) {
        return QColor::fromRgbF(
            float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
            float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
    };
    const QColor couleur = couleur_();
    QColor fondOff = couleur, bordOff = couleur;
    fondOff.setAlphaF(0.12f);
    bordOff.setAlphaF(0.40f);
    const QColor fond = melange(fondOff, couleur, etat_);
    const QColor bord = melange(bordOff, couleur, etat_);
    // On a light chip colour (the dark theme's grey) a selected chip writes dark, else white.
    const QColor surPlein =
        AppTheme::couleur(couleur.lightnessF() > 0.6f ? RoleCouleur::surClair : RoleCouleur::surAccent);
    const QColor texte = melange(couleur, surPlein, etat_);
    // The half-pixel inset keeps the whole 1 px outline inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(bord, 1));
    p.setBrush(fond);
    p.drawRoundedRect(r, 16, 16);
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(texte);
    p.drawText(rect(), Qt::AlignCenter, text());
}

// --- FluxCentre

FluxCentre::FluxCentre(QWidget* parent, int espacementH, int espacementV)
    : QLayout(parent), h_(espacementH), v_(espacementV) {
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items. takeAt returns null once the list is empty, which ends the loop.
FluxCentre::~FluxCentre() {
    while (QLayoutItem* i = takeAt(0)) delete i;
}

void FluxCentre::addItem(QLayoutItem* item) { items_.push_back(item); }

QSize FluxCentre::minimumSize() const {
    QSize s;
    for (QLayoutItem* i : items_)
        if (!i->isEmpty()) s = s.expandedTo(i->minimumSize());
    const QMargins m = contentsMargins();
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FluxCentre::setGeometry(const QRect& r) {
    QLayout::setGeometry(r);
    disposer(r, true);
}

// Fills rows greedily, then centres each one; without appliquer it moves nothing and just returns
// the height. With a width of 200, a gap of 8 and three items 90 wide, two fit (188) and start at
// x = 6; the third would reach 286, so it wraps and starts at 55.
int FluxCentre::disposer(const QRect& zone, bool appliquer) const {
    const QRect r = zone.marginsRemoved(contentsMargins());
    struct Rangee {
        QList<QLayoutItem*> items;
        int largeur = 0;
        int hauteur = 0;
    };
    QList<Rangee> rangees(1);
    for (QLayoutItem* i : items_) {
        if (i->isEmpty()) continue;
        const QSize s = i->sizeHint();
        Rangee& cur = rangees.last();
        // An item wider than the zone still gets a row, because an empty row never wraps. The push
        // may reallocate the list and invalidate cur, hence the fresh reference below.
        if (!cur.items.isEmpty() && cur.largeur + h_ + s.width() > r.width()) rangees.push_back({});
        Rangee& ici = rangees.last();
        ici.largeur += (ici.items.isEmpty() ? 0 : h_) + s.width();
        ici.hauteur = std::max(ici.hauteur, s.height());
        ici.items.push_back(i);
    }
    int y = r.top();
    for (const Rangee& rg : rangees) {
        if (rg.items.isEmpty()) continue;
        int x = r.left() + std::max(0, (r.width() - rg.largeur) / 2);
        for (QLayoutItem* i : rg.items) {
            const QSize s = i->sizeHint();
            if (appliquer) i->setGeometry(QRect(QPoint(x, y + (rg.hauteur - s.height()) / 2), s));
            x += s.width() + h_;
        }
        y += rg.hauteur + v_;
    }
    const QMargins m = contentsMargins();
    // The loop adds a gap after the last row too, so it is taken off here: two rows of 32 with a
    // gap of 8 give 80 - 8 = 72. Without items the result would be negative, hence the floor at 0.
    return std::max(0, y - v_ - r.top()) + m.top() + m.bottom();
}
