#pragma once
// A small spinning ring: the progress mark of buttons and status lines.

#include <QColor>
#include <QWidget>

class QTimer;

class Indicateur : public QWidget {
    Q_OBJECT
public:
    explicit Indicateur(int taille = 16, QColor couleur = {}, QWidget* parent = nullptr);
    void definirCouleur(const QColor& c) {
        couleur_ = c;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    QColor couleur_;
    QTimer* timer_;
    int angle_ = 0;
};
