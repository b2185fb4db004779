#include "screens/shared/widgets/rangee_fluide.h"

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
