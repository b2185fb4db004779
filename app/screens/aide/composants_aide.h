#pragma once
// What the help pages share: their page background, their title bar (a pictogram and the centred
// title on the page's own colour, gold on the panel colour in the dark theme), their text colours and
// the opening of an outside link with its failure message.

#include "core/widgets/icones.h"
#include "screens/shared/widgets/libelle.h"

#include <QColor>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <functional>

namespace aide {

QColor fondPage();      // #F5F6FA / #0F1923
QColor texte();         // main text
QColor texteDiscret();  // muted text
QColor panneau();       // panel
QColor bordure();

// Opens `url` in the outside application that handles it; false when nothing could open it (or no
// launcher is installed).
bool ouvrirLien(const QString& url);

// `c` with an opacity in percent.
QColor alpha(QColor c, int pourcent);

}  // namespace aide

// A help page: its own background, painted in the theme in force.
class PageAide : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override;
};

class TitreBarAide : public QWidget {
    Q_OBJECT
public:
    // A strip in the page's mark colour (the dark theme's surface there), its title in white (gold on dark).
    TitreBarAide(icones::Glyphe g, const QString& titre, RoleCouleur marque, QWidget* parent = nullptr);
    QString titre() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    RoleCouleur marque_;
    QLabel* titre_;
};
