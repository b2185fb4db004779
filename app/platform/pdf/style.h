#pragma once
// Text styles of the PDF documents: size in points, weight, slant, colour, alignment, wrapping and
// cutting. A style names no font: the document's theme gives the regular and the bold face, unless
// the style carries a face of its own (seven-segment digits, Roboto…).

#include <QColor>

#include <memory>

namespace pdf {

class Police;

enum class Alignement { Gauche, Centre, Droite };
enum class AlignementVertical { Haut, Milieu, Bas };

struct Style {
    double taille = 10;  // points
    bool gras = false;
    bool italique = false;
    QColor couleur = QColor(0, 0, 0);
    Alignement alignement = Alignement::Gauche;
    int maxLignes = 0;        // 0: every line the text needs
    bool retourLigne = true;  // false: one line per paragraph, cut at the width
    bool ellipse = false;     // a cut text ends with "…" instead of stopping short
    double interligne = 1.0;  // line height, as a multiple of the font's height
    bool souligne = false;
    std::shared_ptr<const Police> police{};  // a face other than the theme's

    Style enGras(bool oui = true) const {
        Style s = *this;
        s.gras = oui;
        return s;
    }
    Style enItalique(bool oui = true) const {
        Style s = *this;
        s.italique = oui;
        return s;
    }
    Style deTaille(double t) const {
        Style s = *this;
        s.taille = t;
        return s;
    }
    Style enCouleur(const QColor& c) const {
        Style s = *this;
        s.couleur = c;
        return s;
    }
    Style aligne(Alignement a) const {
        Style s = *this;
        s.alignement = a;
        return s;
    }
    Style auPlus(int lignes, bool avecEllipse = false) const {
        Style s = *this;
        s.maxLignes = lignes;
        s.ellipse = avecEllipse;
        return s;
    }
    Style surUneLigne(bool avecEllipse = false) const {
        Style s = *this;
        s.retourLigne = false;
        s.maxLignes = 1;
        s.ellipse = avecEllipse;
        return s;
    }
    Style avecPolice(std::shared_ptr<const Police> p) const {
        Style s = *this;
        s.police = std::move(p);
        return s;
    }
};

}  // namespace pdf
