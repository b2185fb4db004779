#pragma once
// A layer under an open drawer or drop-down: it takes every tap for itself and then runs `fermer` on
// the next turn of the event loop (closing may delete the layer), dimmed with the colour of `voile` when one
// is given (asked at each repaint, so it follows a theme switch).
// Escape closes it too.

#include <QWidget>

#include <functional>
#include <optional>

enum class RoleCouleur;

class CoucheFermante : public QWidget {
public:
    CoucheFermante(std::function<void()> fermer, QWidget* parent, std::optional<RoleCouleur> voile = std::nullopt);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    std::function<void()> fermer_;
    std::optional<RoleCouleur> voile_;
};
