#pragma once
// The watermark under the main page's module content: rows of tilted shopping carts, faint. It lets
// every pointer event through. Its pattern is one tile, drawn once per theme brightness and repeated.

#include <QWidget>

class FiligraneBackground : public QWidget {
    Q_OBJECT
public:
    explicit FiligraneBackground(QWidget* parent = nullptr);
    // The pattern's glyph centres for an area (tests).
    static QList<QPointF> centres(int largeur, int hauteur);

protected:
    void paintEvent(QPaintEvent*) override;
};
