#pragma once
// A round icon button (edit, delete, refresh…) whose glyph colour is read from the theme in force at
// each repaint, or fixed (the red of a delete button). Dimmed while disabled.

#include "core/widgets/icones.h"

#include <QToolButton>

#include <functional>

class BoutonIcone : public QToolButton {
    Q_OBJECT
public:
    using Couleur = std::function<QColor()>;
    BoutonIcone(icones::Glyphe g, Couleur couleur, const QString& infobulle, QWidget* parent = nullptr,
                int taille = 20);
    BoutonIcone(icones::Glyphe g, QColor couleur, const QString& infobulle, QWidget* parent = nullptr, int taille = 20);
    void definirGlyphe(icones::Glyphe g, Couleur couleur);
};

// An icon whose colour is asked again at each drawing.
QIcon iconeTheme(icones::Glyphe g, BoutonIcone::Couleur couleur);
