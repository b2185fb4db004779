#pragma once
// The two themes of the application. A theme is a set of colours, the palette built from them and the
// one style sheet of the application; screens that paint their own panels read the colours of the
// theme in force (AppTheme::courant()) and choose by its brightness (`sombre`).

#include <QColor>
#include <QPalette>
#include <QString>

#include <vector>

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
    surAccent,            // drawn on a filled primary or danger button
    pleinSucces,          // a success filled under white text (the message bar): deep in both themes
    pleinErreur,          // a failure filled the same way
    champ,                // the background of a field, and of a tile drawn as one
    selection,            // the fill of a chosen tile or row
    ligneAlternee,        // laid over every other row of a list
    inactif,              // a thing switched off or out of use
    barreNavigation,      // the navy of the header, the menu bar and the side bar
    texteNavigation,      // a label or pictogram at rest on that navy (the chosen one is surAccent)
    voile,                // laid over the window under a dialog
    voileTiroir,          // laid over the page under the side drawer, lighter than a dialog's
    ombre,                // the black of a drawn shadow, taken at the opacity each layer needs
    filetNavigation,      // the thin line under the header and the menu bar
    survolNavigation,     // laid over an entry of the navy bars under the pointer
    survol,               // laid over a tab under the pointer
    ligneAlterneePleine,  // every other row painted opaque (the till's basket, the order history)
    ligneChoisiePleine,   // the chosen row of a list painted opaque (the till's basket)
    ligneChoisie,         // laid over a chosen row
    ligneAnnulee,         // the ground of a cancelled row
    pastille,             // the ground of a count's pill on a row
    bordureEstompee,      // the border of a card shown faded
    fondVignette,         // the ground of a product's picture square
    fondApercu,           // the ground of a picture's preview frame (the shop's logo)
    fondLecture,          // the ground of the help pages
    fondSucces,           // the ground of a thing done (a counted inventory line)
    fondCadre,            // around the framed page of the main screen
    carteCadre,           // the framed page itself
    actif,                // the fill of a thing switched on: a ticked box, a switch
    fondControle,         // a switch's track when off
    bordureControle,      // its border
    bordureCase,          // the border of an unticked check box or radio button, 3:1 on the grounds it sits on
    curseurControle,      // its knob when off
    poignee,              // the grip bar of a bottom sheet
    filigrane,            // the pictograms of the watermark behind the pages
    encre,                // a neutral mark that must stand out (the out-of-stock chip)
    intertitre,           // a heading inside a text (the manual)
    prix,                 // a price on an order tile
    surClair,             // written on a light fill
    surNoirDiscret,       // a quiet text on the camera's black frame
    // States written as text, lighter in the dark theme like `succes` or `erreur`.
    etatViolet,
    etatIndigo,
    etatBrun,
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
    bleuVif,
    orangeProfond,
    pourpre,
    petrole,
    sarcelle,
    grisBleu,
    ardoise,
    anthracite,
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
    // The role's colour at an opacity of 0-255: a tint laid over a row, a badge's ground.
    QColor couleur(RoleCouleur r, int opacite) const;
    QPalette palette() const;
    // The application's sheet: the common rules, the text vocabulary (core/widgets/apparence.h) and each
    // area's part (core/theme/feuilles/).
    QString feuilleDeStyle() const;
    // The sheet's beginning, up to the sign-in's part: all that the sign-in screen shows draws as under
    // the whole sheet, which takes several times as long to read and match.
    QString feuilleDeStyleConnexion() const;
    // Fills a sheet template's colour tokens with this theme's colours: %TEXTE% %SECOND% %CARTE%
    // %BORDURE% %CHAMP% %BOUTON% %BOUTONSURVOL% %LEGER% %SURVOL% %PRIMAIRE% %FONDPAGE% %SURFACE%
    // %ACCENT% %SUCCES% %ERREUR% %AVERT% %OR%.
    QString remplirCouleurs(QString gabarit) const;

private:
    QString feuilleDesParties(const std::vector<QString (*)(const ThemeTolvane&)>& parties) const;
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
    static QColor couleur(RoleCouleur r, int opacite) { return courant().couleur(r, opacite); }
    static void definirSombre(bool sombre);
};
