#pragma once
// A glyph of the icon font drawn at a fixed size. Its colour is either fixed or read from the theme
// in force at each repaint, so it follows a theme switch without being rebuilt.

#include "core/widgets/icones.h"

#include <QColor>
#include <QWidget>

#include <functional>

class Pictogramme : public QWidget {
    Q_OBJECT
public:
    using Couleur = std::function<QColor()>;
    Pictogramme(icones::Glyphe g, int taille, QColor couleur, QWidget* parent = nullptr);
    Pictogramme(icones::Glyphe g, int taille, Couleur couleur, QWidget* parent = nullptr);
    Pictogramme(icones::Glyphe g, int taille, RoleCouleur role, QWidget* parent = nullptr);

    void definirGlyphe(icones::Glyphe g);
    void definirCouleur(QColor c);
    void definirCouleur(RoleCouleur role);
    icones::Glyphe glyphe() const { return g_; }
    // The theme's muted text colour.
    static Couleur secondaire();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    icones::Glyphe g_;
    Couleur couleur_;
};
