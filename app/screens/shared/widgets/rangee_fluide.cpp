#include "screens/shared/widgets/rangee_fluide.h"

#include <QEvent>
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

DeuxRangs::DeuxRangs(QWidget* barre, QWidget* premier, QWidget* second, int espace, const QMargins& marges,
                     Qt::Alignment cote)
    : QObject(barre),
      barre_(barre),
      boite_(new QBoxLayout(QBoxLayout::LeftToRight, barre)),
      premier_(premier),
      second_(second),
      cote_(cote) {
    boite_->setContentsMargins(marges);
    boite_->setSpacing(espace);
    boite_->addWidget(premier_, 1);
    boite_->addWidget(second_);
    barre_->installEventFilter(this);
}

void DeuxRangs::emboiter(DeuxRangs* interieur) {
    interieur_ = interieur;
    interieur->exterieur_ = this;
    disposer();
}

bool DeuxRangs::eventFilter(QObject* o, QEvent* e) {
    if (o == barre_ && !exterieur_ && (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest)) disposer();
    return QObject::eventFilter(o, e);
}

int DeuxRangs::besoin() const {
    const QMargins m = boite_->contentsMargins();
    // The second group at the width it asks for: a narrower one would cut its texts.
    const int second = interieur_ ? interieur_->besoin() : second_->sizeHint().width();
    return m.left() + premier_->minimumSizeHint().width() + boite_->spacing() + second + m.right();
}

void DeuxRangs::disposer() {
    const bool oui = barre_->width() < besoin();
    replier(oui);
    if (interieur_) {
        const QMargins m = boite_->contentsMargins();
        interieur_->replier(oui && barre_->width() - m.left() - m.right() < interieur_->besoin());
    }
}

void DeuxRangs::replier(bool oui) {
    if (oui == replie()) return;
    boite_->setDirection(oui ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    boite_->setAlignment(second_, oui ? cote_ : Qt::Alignment());
}
