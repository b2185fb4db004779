#pragma once
// A small spinning ring: the progress mark of buttons and status lines.

#include <QColor>
#include <QWidget>

#include <optional>

class QTimer;
enum class RoleCouleur;

class Indicateur : public QWidget {
    Q_OBJECT
public:
    explicit Indicateur(int taille = 16, QColor couleur = {}, QWidget* parent = nullptr);
    // In a role of the theme in force, read at each turn.
    Indicateur(RoleCouleur role, int taille, QWidget* parent = nullptr);
    void definirCouleur(const QColor& c) {
        couleur_ = c;
        role_.reset();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    QColor couleur_;
    std::optional<RoleCouleur> role_;
    QTimer* timer_;
    int angle_ = 0;
};
