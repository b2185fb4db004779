#pragma once
// The two themes of the application. A theme is a set of colours, the palette built from them and the
// one style sheet of the application; screens that paint their own panels read the colours of the
// theme in force (AppTheme::courant()) and choose by its brightness (`sombre`).

#include <QColor>
#include <QPalette>
#include <QString>

// The colours a screen paints or tints with, named by what they are for; each theme gives its own.
// A picture tinted by role follows a theme switch (icones::icone, icones::poser, Pictogramme).
enum class RoleCouleur {
    texte,
    texteSecondaire,
    primaire,
    accent,     // the primary as text or stroke on the page (lightened in the dark theme)
    titre,      // the primary of a dialog's title pictogram
    titrePage,  // the primary of a page's title pictogram
    contour,    // the text of an outlined button, as the palette's button text
    texteBarreTitre,
    succes,
    erreur,
    avertissement,
    information,  // a neutral state (a sale, a refund to an account)
    or_,
    bordure,
    fondCarte,
    fondPage,
    surface,
    surAccent,        // drawn on a filled primary or danger button
    champ,            // the background of a field, and of a tile drawn as one
    selection,        // the fill of a chosen tile or row
    ligneAlternee,    // laid over every other row of a list
    inactif,          // a thing switched off or out of use
    barreNavigation,  // the navy of the header, the menu bar and the side bar
    texteNavigation,  // a label or pictogram at rest on that navy (the chosen one is surAccent)
    voile,            // laid over the window under a dialog
    // Colours that mark a kind of thing rather than a theme's surface (a chart's series, a section's
    // mark, a state pill): the same in both themes, so a series keeps its colour across a switch.
    marine,
    bleu,
    vert,
    rouge,
    violet,
    turquoise,
    indigo,
    ambre,
    rose,
    gris,
    medailleOr,
    medailleArgent,
    medailleBronze,
};

struct ThemeTolvane {
    bool sombre = false;
    QColor primaire;    // #1A3A5C light, #2E6DA4 dark
    QColor secondaire;  // gold #C9A84C
    QColor surface;
    QColor fondPage;
    QColor fondCarte;
    QColor bordure;  // card borders and dividers
    QColor barreTitreFond;
    QColor barreTitreTexte;
    QColor texte;            // main text
    QColor texteSecondaire;  // secondary and muted text

    QColor couleur(RoleCouleur r) const;
    QPalette palette() const;
    // The application's sheet: the common rules, the text vocabulary (core/widgets/apparence.h) and each
    // area's part (core/theme/feuilles/).
    QString feuilleDeStyle() const;
    // Fills a sheet template's colour tokens with this theme's colours: %TEXTE% %SECOND% %CARTE%
    // %BORDURE% %CHAMP% %BOUTON% %BOUTONSURVOL% %LEGER% %SURVOL% %PRIMAIRE% %FONDPAGE% %SURFACE%
    // %ACCENT% %SUCCES% %ERREUR% %AVERT% %OR%.
    QString remplirCouleurs(QString gabarit) const;
};

// Fixed colours of the shell, the same in both themes.
namespace couleurs {
inline const QColor marine{0x1A, 0x3A, 0x5C};
inline const QColor or_{0xC9, 0xA8, 0x4C};
inline const QColor succes{0x2E, 0x7D, 0x32};
inline const QColor erreur{0xC6, 0x28, 0x28};
inline const QColor orange{0xE6, 0x7E, 0x22};
}  // namespace couleurs

class AppTheme {
public:
    AppTheme() = delete;
    static const ThemeTolvane& light();
    static const ThemeTolvane& dark();
    // The theme in force for the whole interface (the root sets it).
    static const ThemeTolvane& courant();
    static bool estSombre() { return courant().sombre; }
    // A role's colour in the theme in force.
    static QColor couleur(RoleCouleur r) { return courant().couleur(r); }
    static void definirSombre(bool sombre);
};
