#pragma once
// A layer under an open drawer or drop-down: it takes every tap for itself and then runs `fermer` on
// the next turn of the event loop (closing may delete the layer), dimmed with `voile` when one is given.
// Escape closes it too.

#include <QColor>
#include <QWidget>

#include <functional>

class CoucheFermante : public QWidget {
public:
    CoucheFermante(std::function<void()> fermer, QWidget* parent, QColor voile = {});

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    std::function<void()> fermer_;
    QColor voile_;
};
