#pragma once
// The title strip at the top of a page: its pictogram in the theme's primary colour, then its title
// taking the rest of the row. Callers may add their own buttons after the title.

#include "core/widgets/icones.h"

#include <QString>

class QHBoxLayout;
class QLabel;
class QWidget;

struct BarreTitre {
    QWidget* barre = nullptr;
    QHBoxLayout* disposition = nullptr;
    QLabel* titre = nullptr;
};

BarreTitre barreTitre(QWidget* page, icones::Glyphe glyphe, const QString& titre);
