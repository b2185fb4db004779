#pragma once
// The card of an order in the narrow lists: rounded, bordered, a shade lighter or darker under the mouse.

#include "core/theme/app_theme.h"

#include <QPainter>
#include <QStyleOptionViewItem>

namespace commandes {

inline void dessinerFondCarte(QPainter* p, const QStyleOptionViewItem& o, const QRect& carte) {
    const ThemeTolvane& t = AppTheme::courant();
    QColor fond = t.fondCarte;
    if (o.state & QStyle::State_MouseOver) fond = t.sombre ? fond.lighter(112) : fond.darker(102);
    p->setPen(QPen(t.bordure, 1));
    p->setBrush(fond);
    p->drawRoundedRect(QRectF(carte).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

}  // namespace commandes
