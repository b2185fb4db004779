/*
 * Paints a two-state switch from the button's own state: QAbstractButton keeps the checked,
 * enabled and focus states, and paintEvent turns them into a track, a knob and a focus ring.
 * Nothing is cached, so a repaint is enough to show a new colour or theme.
 */
#include "core/widgets/interrupteur.h"

#include "core/theme/app_theme.h"

#include <QPainter>

Interrupteur::Interrupteur(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
}

void Interrupteur::paintEvent(QPaintEvent*) {
    const ThemeTolvane& t = AppTheme::courant();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.45);
    // At 44 by 24 the track is 40 by 18 with its top left corner at (2, 3), so r is 9 and the ends
    // are half circles. The margin leaves room for the focus ring.
    const QRectF piste = QRectF(rect()).adjusted(2, 3, -2, -3);
    const qreal r = piste.height() / 2;
    const QColor actif = couleur_.isValid() ? couleur_ : t.couleur(RoleCouleur::actif);
    if (isChecked()) {
        p.setPen(Qt::NoPen);
        p.setBrush(actif);
    } else {
        p.setPen(QPen(t.couleur(RoleCouleur::bordureControle), 1.5));
        p.setBrush(t.couleur(RoleCouleur::fondControle));
    }
    p.drawRoundedRect(piste, r, r);
    const qreal d = piste.height() - 6;
    // The knob keeps 3 pixels from the track's edge: with d = 12 its left side is at 5 when off
    // and at 27 when on.
    const qreal x = isChecked() ? piste.right() - 3 - d : piste.left() + 3;
    p.setPen(Qt::NoPen);
    p.setBrush(t.couleur(isChecked() ? RoleCouleur::surAccent : RoleCouleur::curseurControle));
    p.drawEllipse(QRectF(x, piste.top() + 3, d, d));
    if (hasFocus() && focusPolicy() != Qt::NoFocus) {
        p.setPen(QPen(actif, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 1.5, -0.5, -1.5), r + 1, r + 1);
    }
}
