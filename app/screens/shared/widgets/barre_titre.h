#pragma once
// The title strip at the top of a page: its pictogram in the theme's primary colour, then its title
// taking the rest of the row. Callers may add their own buttons after the title (`boutonActualiser`).

#include "core/widgets/icones.h"

#include <QString>

#include <functional>

class QFrame;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QWidget;

struct BarreTitre {
    QWidget* barre = nullptr;
    QHBoxLayout* disposition = nullptr;
    QLabel* titre = nullptr;
};

// `page`: a page's own strip; `compacte`: the smaller one of the order and print screens.
enum class TailleBarre { page, compacte };

BarreTitre barreTitre(QWidget* page, icones::Glyphe glyphe, const QString& titre,
                      TailleBarre taille = TailleBarre::page);

// The round "Actualiser" button of a title strip or a card's head, named `nom`, running `actualiser`.
QToolButton* boutonActualiser(QWidget* parent, const QString& nom, std::function<void()> actualiser,
                              RoleCouleur teinte = RoleCouleur::texteSecondaire);

// The coloured strip of the supplier pages: the pictogram, the title centred, "Actualiser" (object
// name "actualiser") at the right end, running `actualiser`. `nom` is the strip's object name, which
// the area's style sheet colours; `nomTitre` the title's, where something reads it.
QFrame* barreTitreActualiser(QWidget* page, icones::Glyphe glyphe, const QString& titre,
                             std::function<void()> actualiser, const QString& nom, const QString& nomTitre = {});

// What a page shows while its lists load: a progress ring in its middle.
QWidget* pageAttente(QWidget* parent, const QString& nom = {});
