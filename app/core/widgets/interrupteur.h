#pragma once
// An on/off switch: a rounded track with a knob, checkable like a check box (click, Space). The track
// takes the accent colour when on (the theme's primary colour unless one is given) and follows the
// theme in force at each repaint.

#include <QAbstractButton>
#include <QColor>

class Interrupteur : public QAbstractButton {
    Q_OBJECT
public:
    explicit Interrupteur(QWidget* parent = nullptr);
    void definirCouleur(const QColor& c) {
        couleur_ = c;
        update();
    }
    QSize sizeHint() const override { return {44, 24}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor couleur_;
};
