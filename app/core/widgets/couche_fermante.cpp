#include "core/widgets/couche_fermante.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

CoucheFermante::CoucheFermante(std::function<void()> fermer, QWidget* parent, QColor voile)
    : QWidget(parent), fermer_(std::move(fermer)), voile_(voile) {}

void CoucheFermante::paintEvent(QPaintEvent*) {
    if (voile_.isValid()) QPainter(this).fillRect(rect(), voile_);
}

void CoucheFermante::mousePressEvent(QMouseEvent* e) {
    e->accept();
    QTimer::singleShot(0, this, [f = fermer_] { f(); });
}
