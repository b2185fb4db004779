/*
 * Turns a mouse press or Escape into a deferred call of the closing function, and paints a veil
 * when a colour role was given.
 */
#include "core/widgets/couche_fermante.h"

#include "core/theme/app_theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QTimer>

CoucheFermante::CoucheFermante(std::function<void()> fermer, QWidget* parent, std::optional<RoleCouleur> voile)
    : QWidget(parent), fermer_(std::move(fermer)), voile_(voile) {
    // Escape closes the drawer or drop-down as a tap beside it does.
    auto* echap = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    echap->setContext(Qt::WindowShortcut);
    // Runs a copy, since the call may delete the layer and fermer_ with it; tied to this, a
    // pending call is dropped if the layer goes first.
    connect(echap, &QShortcut::activated, this, [this] { QTimer::singleShot(0, this, [f = fermer_] { f(); }); });
}

void CoucheFermante::paintEvent(QPaintEvent*) {
    if (voile_) QPainter(this).fillRect(rect(), AppTheme::couleur(*voile_));
}

void CoucheFermante::mousePressEvent(QMouseEvent* e) {
    e->accept();
    QTimer::singleShot(0, this, [f = fermer_] { f(); });
}
