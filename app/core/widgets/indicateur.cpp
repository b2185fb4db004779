/*
 * Draws a three-quarter ring and turns it with a timer that runs only between the show and hide
 * events, so a hidden ring costs no repaints. Each tick moves angle_ and asks for a repaint, which
 * also reads the colour again.
 */
#include "core/widgets/indicateur.h"

#include "core/theme/app_theme.h"

#include <QPainter>
#include <QTimer>

Indicateur::Indicateur(int taille, QColor couleur, QWidget* parent) : QWidget(parent), couleur_(std::move(couleur)) {
    setFixedSize(taille, taille);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_ = new QTimer(this);
    timer_->setInterval(40);
    connect(timer_, &QTimer::timeout, this, [this] {
        // 24 degrees every 40 ms make a full turn in 15 ticks, about 600 ms.
        angle_ = (angle_ + 24) % 360;
        update();
    });
}

Indicateur::Indicateur(RoleCouleur role, int taille, QWidget* parent) : Indicateur(taille, {}, parent) { role_ = role; }

void Indicateur::showEvent(QShowEvent*) { timer_->start(); }
void Indicateur::hideEvent(QHideEvent*) { timer_->stop(); }

void Indicateur::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A role wins over a fixed colour, and an invalid colour means the theme's primary one.
    const QColor c = role_ ? AppTheme::couleur(*role_) : couleur_.isValid() ? couleur_ : AppTheme::courant().primaire;
    const qreal w = std::max(2.0, width() / 8.0);
    p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap));
    const QRectF r = QRectF(rect()).adjusted(w, w, -w, -w);
    // Qt counts arcs in sixteenths of a degree, counter-clockwise; the minus sign makes the ring
    // turn clockwise.
    p.drawArc(r, -angle_ * 16, 270 * 16);
}
