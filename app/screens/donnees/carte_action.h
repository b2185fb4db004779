#pragma once
// The pieces of the export and import screens: the title row of a data screen, and the card of one
// list with its title, description and action button, which turns into a busy button while its work
// runs.

#include "core/widgets/icones.h"

#include <QFrame>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace donnees {

// A pictogram and the screen's title, centred.
QHBoxLayout* ligneTitre(QWidget* parent, icones::Glyphe g, const QString& titre);

class CarteAction : public QFrame {
public:
    CarteAction(icones::Glyphe glyphe, const QString& titre, const QString& description, const QString& action,
                const QString& actionEnCours, QWidget* parent = nullptr);

    QPushButton* bouton() const { return bouton_; }
    // Below the description, before the button (the sales card's period).
    QVBoxLayout* corps() const { return corps_; }
    void definirEnCours(bool enCours);

private:
    QPushButton* bouton_;
    QWidget* indicateur_;
    QVBoxLayout* corps_;
    icones::Glyphe glyphe_;
    QString action_;
    QString actionEnCours_;
};

}  // namespace donnees
