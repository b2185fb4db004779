#pragma once
// The watermark under the main page's module content: rows of tilted shopping carts, faint. It lets
// every pointer event through, and keeps its pattern in a cache so that repaints of the page beneath
// only blit it; the pattern is redrawn when the size or the theme's brightness changes.

#include <QPixmap>
#include <QWidget>

class FiligraneBackground : public QWidget {
    Q_OBJECT
public:
    explicit FiligraneBackground(QWidget* parent = nullptr);
    // The pattern's glyph centres for an area (tests).
    static QList<QPointF> centres(int largeur, int hauteur);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPixmap cache_;
    bool cacheSombre_ = false;
};
