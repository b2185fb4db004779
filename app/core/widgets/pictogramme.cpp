/*
 * Draws one icon-font glyph, keeping its colour as a function called at each paint. Fixed colours,
 * theme roles and caller-supplied functions are all brought to that form by the constructors and
 * setters, so paintEvent has a single case to handle.
 */
#include "core/widgets/pictogramme.h"

#include "core/theme/app_theme.h"

#include <QPainter>

Pictogramme::Pictogramme(icones::Glyphe g, int taille, QColor couleur, QWidget* parent)
    : Pictogramme(g, taille, Couleur([couleur] { return couleur; }), parent) {}

Pictogramme::Pictogramme(icones::Glyphe g, int taille, Couleur couleur, QWidget* parent)
    : QWidget(parent), g_(g), couleur_(std::move(couleur)) {
    setFixedSize(taille, taille);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

Pictogramme::Pictogramme(icones::Glyphe g, int taille, RoleCouleur role, QWidget* parent)
    : Pictogramme(g, taille, icones::teinte(role), parent) {}

void Pictogramme::definirCouleur(RoleCouleur role) {
    couleur_ = icones::teinte(role);
    update();
}

void Pictogramme::definirGlyphe(icones::Glyphe g) {
    g_ = g;
    update();
}

void Pictogramme::definirCouleur(QColor c) {
    couleur_ = [c] { return c; };
    update();
}

Pictogramme::Couleur Pictogramme::secondaire() { return icones::teinte(RoleCouleur::texteSecondaire); }

void Pictogramme::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The smaller side sets the font size, so the glyph fits a widget that is not square.
    p.setFont(icones::police(std::min(width(), height())));
    // An empty function falls back to the theme's text colour.
    QColor c = couleur_ ? couleur_() : AppTheme::courant().texte;
    // Scales the colour's own alpha instead of replacing it: 0.5 becomes 0.225 when disabled.
    if (!isEnabled()) c.setAlphaF(c.alphaF() * 0.45);
    p.setPen(c);
    p.drawText(rect(), Qt::AlignCenter, icones::texte(g_));
}
