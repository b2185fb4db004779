/*
 * Implements two Qt layouts whose height depends on their width. In both, one `disposer` does the
 * arithmetic for measuring and for placing: `heightForWidth` runs it with `poser` false,
 * `setGeometry` with `poser` true, so the height announced and the placement follow the same
 * rules. The layouts own their items and delete them on destruction, while the widgets inside
 * belong to the parent widget.
 */
#include "screens/shared/widgets/rangee_fluide.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

RangeeFluide::RangeeFluide(QWidget* parent, int espace) : QLayout(parent), espace_(espace) {
    setContentsMargins(0, 0, 0, 0);
}

RangeeFluide::~RangeeFluide() {
    while (QLayoutItem* i = takeAt(0)) delete i;
}

void RangeeFluide::setGeometry(const QRect& r) {
    QLayout::setGeometry(r);
    disposer(r, true);
}

QSize RangeeFluide::minimumSize() const {
    QSize s;
    for (QLayoutItem* i : items_) s = s.expandedTo(i->minimumSize());
    return s;
}

int RangeeFluide::disposer(const QRect& r, bool poser) const {
    int x = r.x(), y = r.y(), hauteurLigne = 0;
    for (QLayoutItem* i : items_) {
        const QSize s = i->sizeHint();
        // `right()` is x + width - 1, hence the + 1. With width 100, gap 8 and items 40 wide, the
        // second starts at 56 and ends at 96, while the third would start at 112 and wraps. The
        // first item of a line never wraps, or one wider than the row would leave an empty line
        // above it.
        if (x > r.x() && x + s.width() > r.right() + 1) {
            x = r.x();
            y += hauteurLigne + espace_;
            hauteurLigne = 0;
        }
        if (poser) i->setGeometry(QRect(QPoint(x, y), QSize(std::min(s.width(), r.width()), s.height())));
        x += s.width() + espace_ * 2;
        hauteurLigne = std::max(hauteurLigne, s.height());
    }
    return y + hauteurLigne - r.y();
}

namespace {

// A group whose height follows its width, such as a nested DeuxRangs, is measured at the width it
// would get; another gives its hint's height.
int hauteurPour(const QLayoutItem* i, int largeur) {
    return i->hasHeightForWidth() ? i->heightForWidth(largeur) : i->sizeHint().height();
}

}  // namespace

DeuxRangs::DeuxRangs(QWidget* barre, QWidget* premier, QWidget* second, int espace, const QMargins& marges,
                     Qt::Alignment cote)
    : QLayout(barre), cote_(cote) {
    setContentsMargins(marges);
    // -1: the style's spacing between two widgets of a row.
    setSpacing(espace >= 0 ? espace : barre->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
    addWidget(premier);
    addWidget(second);
}

DeuxRangs::~DeuxRangs() {
    while (QLayoutItem* i = takeAt(0)) delete i;
}

void DeuxRangs::addItem(QLayoutItem* item) {
    items_.append(item);
    invalidate();
}

Qt::Orientations DeuxRangs::expandingDirections() const {
    Qt::Orientations o;
    for (const QLayoutItem* i : items_) o |= i->expandingDirections();
    return o;
}

int DeuxRangs::besoin() const {
    if (items_.size() < 2) return items_.isEmpty() ? 0 : items_[0]->minimumSize().width();
    // The second group at the width it asks for: a narrower one would cut its texts.
    return items_[0]->minimumSize().width() + spacing() + items_[1]->sizeHint().width();
}

bool DeuxRangs::replie() const {
    const QMargins m = contentsMargins();
    // Uses the width of the last `setGeometry`, so the answer means something only once the bar
    // has been laid out.
    return geometry().width() - m.left() - m.right() < besoin();
}

QSize DeuxRangs::sizeHint() const {
    QSize s(0, 0);
    for (const QLayoutItem* i : items_) {
        const QSize t = i->sizeHint();
        s.setWidth(s.width() + t.width());
        s.setHeight(std::max(s.height(), t.height()));
    }
    if (items_.size() > 1) s.rwidth() += spacing();
    return s.grownBy(contentsMargins());
}

QSize DeuxRangs::minimumSize() const {
    QSize s(0, 0);
    // The wider of the two, not their sum: a sum would keep the bar from narrowing down to its
    // folded width.
    for (const QLayoutItem* i : items_) s = s.expandedTo(i->minimumSize());
    return s.grownBy(contentsMargins());
}

int DeuxRangs::heightForWidth(int w) const {
    const QMargins m = contentsMargins();
    return disposer(QRect(m.left(), m.top(), w - m.left() - m.right(), 0), false) + m.top() + m.bottom();
}

void DeuxRangs::setGeometry(const QRect& r) {
    QLayout::setGeometry(r);
    disposer(r.marginsRemoved(contentsMargins()), true);
}

int DeuxRangs::disposer(const QRect& r, bool poser) const {
    if (items_.isEmpty()) return 0;
    QLayoutItem* premier = items_[0];
    QLayoutItem* second = items_.size() > 1 ? items_[1] : nullptr;
    if (!second) {
        const int h = poser ? r.height() : hauteurPour(premier, r.width());
        if (poser) premier->setGeometry(r);
        return h;
    }
    const int l2 = std::min(second->sizeHint().width(), r.width());
    if (r.width() >= besoin()) {
        // With a row of 400, spacing 8 and a second group of 120, the first gets 272; the test on
        // `besoin` ensures this is not under its minimum.
        const int l1 = r.width() - spacing() - l2;
        const int h = std::max(hauteurPour(premier, l1), hauteurPour(second, l2));
        if (poser) {
            // Both groups fill the bar's height when it is taller than they need.
            const int hr = std::max(h, r.height());
            premier->setGeometry(QRect(r.x(), r.y(), l1, hr));
            second->setGeometry(QRect(r.right() + 1 - l2, r.y(), l2, hr));
        }
        return h;
    }
    const int h1 = hauteurPour(premier, r.width());
    const int x2 = cote_ & Qt::AlignRight ? r.right() + 1 - l2 : r.x();
    const int h2 = hauteurPour(second, l2);
    if (poser) {
        premier->setGeometry(QRect(r.x(), r.y(), r.width(), h1));
        second->setGeometry(QRect(x2, r.y() + h1 + spacing(), l2, h2));
    }
    return h1 + spacing() + h2;
}
