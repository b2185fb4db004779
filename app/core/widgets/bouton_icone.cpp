/*
 * Builds a fixed-size icon button whose glyph colour travels as a function down to the icon; the
 * fixed-colour constructor wraps its colour in one and delegates.
 */
#include "core/widgets/bouton_icone.h"

QIcon iconeTheme(icones::Glyphe g, BoutonIcone::Couleur couleur) { return icones::icone(g, std::move(couleur)); }

BoutonIcone::BoutonIcone(icones::Glyphe g, Couleur couleur, const QString& infobulle, QWidget* parent, int taille)
    : QToolButton(parent) {
    setProperty("variante", "icone");
    setCursor(Qt::PointingHandCursor);
    setToolTip(infobulle);
    setIconSize(QSize(taille, taille));
    // Leaves 8 pixels on each side of the icon: the default 20 gives a 36 by 36 button.
    setFixedSize(taille + 16, taille + 16);
    definirGlyphe(g, std::move(couleur));
}

BoutonIcone::BoutonIcone(icones::Glyphe g, QColor couleur, const QString& infobulle, QWidget* parent, int taille)
    : BoutonIcone(g, Couleur([couleur] { return couleur; }), infobulle, parent, taille) {}

void BoutonIcone::definirGlyphe(icones::Glyphe g, Couleur couleur) { setIcon(iconeTheme(g, std::move(couleur))); }
