/*
 * Builds the light and dark colour sets and derives from them a colour per role, a Qt palette and
 * the style sheets. A single flag decides which of the two constant themes is in force, and
 * switching only changes that flag. A sheet is assembled as text with colour tokens such as
 * %TEXTE%, from common rules, the text vocabulary and the parts of each area, and the tokens are
 * replaced in one pass at the end. Some colours are written both as a theme field and as a literal
 * further down, so a change to a primary colour has to be followed through the role switch, the
 * palette and the token table.
 */
#include "core/theme/app_theme.h"

#include "core/theme/feuilles/feuilles.h"

#include <atomic>

namespace {

// Cards, surface and title bar are all white here, so a card stands out from the page by the
// grey-blue of fondPage and by its border.
ThemeTolvane construireClair() {
    ThemeTolvane t;
    t.sombre = false;
    t.primaire = QColor(0x1A, 0x3A, 0x5C);
    t.secondaire = QColor(0xC9, 0xA8, 0x4C);
    t.surface = Qt::white;
    t.fondPage = QColor(0xF0, 0xF4, 0xF8);
    t.fondCarte = Qt::white;
    t.bordure = QColor(0xDD, 0xE3, 0xEC);
    t.barreTitreFond = Qt::white;
    t.barreTitreTexte = QColor(0x1C, 0x2B, 0x3A);
    t.texte = QColor(0x1C, 0x2B, 0x3A);
    t.texteSecondaire = QColor(0x6B, 0x7C, 0x93);
    return t;
}

// Surface, cards and title bar share one navy, lighter than the page behind them. The gold is the
// same as in the light theme; the primary is brighter, and several literals below repeat its
// value.
ThemeTolvane construireSombre() {
    ThemeTolvane t;
    t.sombre = true;
    t.primaire = QColor(0x2E, 0x6D, 0xA4);
    t.secondaire = QColor(0xC9, 0xA8, 0x4C);
    t.surface = QColor(0x1C, 0x2B, 0x3A);
    t.fondPage = QColor(0x0F, 0x19, 0x23);
    t.fondCarte = QColor(0x1C, 0x2B, 0x3A);
    t.bordure = QColor(0x2C, 0x3E, 0x50);
    t.barreTitreFond = QColor(0x1C, 0x2B, 0x3A);
    t.barreTitreTexte = QColor(0xEC, 0xF0, 0xF5);
    t.texte = QColor(0xEC, 0xF0, 0xF5);
    t.texteSecondaire = QColor(0x8F, 0xA3, 0xB1);
    return t;
}

// Atomic, so that a reader on another thread sees either the old or the new value. It only selects
// between two themes that do not change once built.
std::atomic<bool> g_sombre{false};

// Writes #rrggbb and drops the alpha, so it suits opaque colours only: the light `encre`, black at
// 222, would come out as plain #000000.
QString hex(const QColor& c) { return c.name(QColor::HexRgb); }

// The text vocabulary of core/widgets/apparence.h: a size, a weight, a tone, italics, each by property.
QString vocabulaireTexte() {
    QString v;
    // Both %1 take the same number: 14 gives *[taille="14"] { font-size: 14px; }. A size outside
    // this list, such as 21, matches no rule and the text keeps the size it would have had without
    // the property.
    for (int taille : {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22, 24, 26, 28})
        v += QStringLiteral("*[taille=\"%1\"] { font-size: %1px; }\n").arg(taille);
    // The same holds for weights: a value must be listed here before a widget can ask for it.
    for (int graisse : {400, 500, 600, 700, 800})
        v += QStringLiteral("*[graisse=\"%1\"] { font-weight: %1; }\n").arg(graisse);
    // The colours stay as tokens and no arg() is applied to this piece; remplirCouleurs fills them
    // once the whole sheet is assembled.
    v += QStringLiteral(R"(*[ton="secondaire"] { color: %SECOND%; }
*[ton="accent"] { color: %ACCENT%; }
*[ton="succes"] { color: %SUCCES%; }
*[ton="erreur"] { color: %ERREUR%; }
*[ton="avertissement"] { color: %AVERT%; }
*[ton="or"] { color: %OR%; }
*[italique="true"] { font-style: italic; }
)");
    return v;
}

}  // namespace

// Built on the first call and kept until the program ends, so the reference may be held.
// Initialising a local static is thread-safe in C++.
const ThemeTolvane& AppTheme::light() {
    static const ThemeTolvane t = construireClair();
    return t;
}

const ThemeTolvane& AppTheme::dark() {
    static const ThemeTolvane t = construireSombre();
    return t;
}

// Returns one of the two fixed objects: a reference kept across a switch still shows the former
// theme, so ask again after each change.
const ThemeTolvane& AppTheme::courant() { return g_sombre ? dark() : light(); }

// Only stores the flag. Palettes and sheets already handed out are finished values, so they must
// be built and applied again for the widgets to change.
void AppTheme::definirSombre(bool sombre) { g_sombre = sombre; }

// The switch has no default label, so that a compiler with switch warnings on can point out a role
// added to the enum without a colour here. Most roles fall in three groups: a field of the theme,
// a pair chosen by `sombre`, or one fixed colour for both themes.
QColor ThemeTolvane::couleur(RoleCouleur r) const {
    switch (r) {
        case RoleCouleur::texte:
            return texte;
        case RoleCouleur::texteSecondaire:
            return texteSecondaire;
        case RoleCouleur::primaire:
            return primaire;
        case RoleCouleur::accent:
            return sombre ? QColor(0x7F, 0xB3, 0xE6) : primaire;
        case RoleCouleur::titre:
            // lighter() multiplies the HSV value by the factor over 100, so 100 keeps the light
            // theme's primary at its own brightness. In the dark theme the value 164 times 1.6
            // gives 262, above the maximum of 255, and Qt takes the excess off the saturation: the
            // colour turns slightly paler as well as brighter.
            return primaire.lighter(sombre ? 160 : 100);
        case RoleCouleur::titrePage:
            return primaire.lighter(sombre ? 170 : 100);
        case RoleCouleur::texteBarreTitre:
            return barreTitreTexte;
        case RoleCouleur::contour:
            // Here 164 times 1.5 gives 246, still under 255, so only the brightness changes. The
            // palette's ButtonText follows the same computation.
            return primaire.lighter(sombre ? 150 : 100);
        case RoleCouleur::succes:
            return sombre ? QColor(0x81, 0xC7, 0x84) : QColor(0x2E, 0x7D, 0x32);
        case RoleCouleur::erreur:
            return sombre ? QColor(0xEF, 0x9A, 0x9A) : QColor(0xC6, 0x28, 0x28);
        case RoleCouleur::avertissement:
            return QColor(0xE6, 0x7E, 0x22);
        case RoleCouleur::information:
            return sombre ? QColor(0x90, 0xCA, 0xF9) : QColor(0x15, 0x65, 0xC0);
        case RoleCouleur::or_:
            return secondaire;
        case RoleCouleur::bordure:
            return bordure;
        case RoleCouleur::fondCarte:
            return fondCarte;
        case RoleCouleur::fondPage:
            return fondPage;
        case RoleCouleur::surface:
            return surface;
        case RoleCouleur::surAccent:
            return Qt::white;
        case RoleCouleur::pleinSucces:
            return couleurs::succes;
        case RoleCouleur::pleinErreur:
            return couleurs::erreur;
        case RoleCouleur::champ:
            // The same pair as `base` in palette(); change both together, or fields styled by the
            // sheet and those drawn from the palette will differ.
            return sombre ? QColor(0x16, 0x23, 0x30) : QColor(Qt::white);
        case RoleCouleur::selection:
            return sombre ? QColor(0x20, 0x3A, 0x55) : QColor(0xE6, 0xEE, 0xF7);
        case RoleCouleur::ligneAlternee:
            // Almost transparent, about 4 % of white or black, so that the row's own ground shows
            // through: it lightens a dark list and darkens a light one.
            return sombre ? QColor(255, 255, 255, 10) : QColor(0, 0, 0, 9);
        case RoleCouleur::inactif:
            return QColor(0x9E, 0x9E, 0x9E);
        case RoleCouleur::barreNavigation:
            return sombre ? QColor(0x0D, 0x1F, 0x2D) : QColor(0x1A, 0x3A, 0x5C);
        case RoleCouleur::marine:
            return couleurs::marine;
        case RoleCouleur::texteNavigation:
            return QColor(255, 255, 255, 170);
        case RoleCouleur::voile:
            // 110 of 255 is about 43 % black; voileTiroir, at 90, is about 35 %.
            return QColor(0, 0, 0, 110);
        case RoleCouleur::bleu:
            return QColor(0x2E, 0x86, 0xAB);
        case RoleCouleur::vert:
            return QColor(0x27, 0xAE, 0x60);
        case RoleCouleur::rouge:
            return QColor(0xE7, 0x4C, 0x3C);
        case RoleCouleur::violet:
            return QColor(0x8E, 0x44, 0xAD);
        case RoleCouleur::turquoise:
            return QColor(0x16, 0xA0, 0x85);
        case RoleCouleur::indigo:
            return QColor(0x3F, 0x51, 0xB5);
        case RoleCouleur::ambre:
            return QColor(0xF3, 0x9C, 0x12);
        case RoleCouleur::rose:
            return QColor(0xE9, 0x1E, 0x63);
        case RoleCouleur::gris:
            return QColor(0x7F, 0x8C, 0x8D);
        case RoleCouleur::medailleOr:
            return QColor(0xFF, 0xD7, 0x00);
        case RoleCouleur::medailleArgent:
            return QColor(0xAD, 0xB5, 0xBD);
        case RoleCouleur::medailleBronze:
            return QColor(0xCD, 0x7F, 0x32);
        case RoleCouleur::voileTiroir:
            return QColor(0, 0, 0, 90);
        case RoleCouleur::ombre:
            // Returned opaque: a caller that wants a soft shadow passes an opacity to the
            // two-argument overload.
            return QColor(0, 0, 0);
        case RoleCouleur::filetNavigation:
            return QColor(255, 255, 255, 30);
        case RoleCouleur::survolNavigation:
            return QColor(255, 255, 255, 16);
        case RoleCouleur::survol:
            // Goes through the two-argument overload, which comes back into this switch with
            // `primaire`. That case returns a field, so the recursion stops there; a tint must not
            // be based on its own role.
            return couleur(RoleCouleur::primaire, sombre ? 40 : 14);
        case RoleCouleur::ligneAlterneePleine:
            // Opaque, unlike ligneAlternee: the result does not depend on what was painted
            // beneath, and it hides it.
            return sombre ? QColor(0x1F, 0x30, 0x41) : QColor(0xF6, 0xF8, 0xFB);
        case RoleCouleur::ligneChoisiePleine:
            return sombre ? QColor(0x24, 0x4A, 0x70) : QColor(0xDC, 0xE8, 0xF5);
        case RoleCouleur::ligneChoisie:
            // About 35 % of the primary in the dark theme and 16 % in the light one; the dark
            // ground needs more for the choice to show.
            return couleur(RoleCouleur::primaire, sombre ? 90 : 40);
        case RoleCouleur::ligneAnnulee:
            return sombre ? QColor(0x2A, 0x2A, 0x2A) : QColor(0xF2, 0xF2, 0xF2);
        case RoleCouleur::pastille:
            return couleur(RoleCouleur::primaire, sombre ? 110 : 36);
        case RoleCouleur::bordureEstompee:
            return sombre ? QColor(0x56, 0x61, 0x6D) : QColor(0xC5, 0xCC, 0xD4);
        case RoleCouleur::fondVignette:
            return sombre ? QColor(0x24, 0x36, 0x48) : QColor(0xEE, 0xEE, 0xEE);
        case RoleCouleur::fondApercu:
            return sombre ? QColor(0x12, 0x1C, 0x26) : QColor(0xF5, 0xF7, 0xFA);
        case RoleCouleur::fondLecture:
            return sombre ? QColor(0x0F, 0x19, 0x23) : QColor(0xF5, 0xF6, 0xFA);
        case RoleCouleur::fondSucces:
            return sombre ? QColor(0x1E, 0x3A, 0x2A) : QColor(0xE8, 0xF5, 0xE9);
        case RoleCouleur::fondCadre:
            return sombre ? QColor(0x1A, 0x1A, 0x2E) : QColor(0xEE, 0xEE, 0xF5);
        case RoleCouleur::carteCadre:
            return sombre ? QColor(0x1E, 0x1E, 0x2E) : QColor(Qt::white);
        case RoleCouleur::actif:
            // 164 times 1.3 gives 213, below the limit, so hue and saturation are kept.
            return sombre ? primaire.lighter(130) : primaire;
        case RoleCouleur::fondControle:
            return sombre ? QColor(0x24, 0x36, 0x48) : QColor(0xE8, 0xEE, 0xF5);
        case RoleCouleur::bordureControle:
            return sombre ? QColor(0x5A, 0x6E, 0x80) : QColor(0xB0, 0xBC, 0xC9);
        case RoleCouleur::bordureCase:
            return sombre ? QColor(0x7F, 0x96, 0xA8) : QColor(0x7A, 0x88, 0x99);
        case RoleCouleur::curseurControle:
            return sombre ? QColor(0x8F, 0xA3, 0xB1) : QColor(0x8A, 0x99, 0xAB);
        case RoleCouleur::poignee:
            return sombre ? QColor(0x4A, 0x5C, 0x6E) : QColor(0xC8, 0xD0, 0xDA);
        case RoleCouleur::filigrane:
            return sombre ? QColor(255, 255, 255, 17) : QColor(0, 0, 0, 14);
        case RoleCouleur::encre:
            // The light value is black at 222 of 255, about 87 %, so a little of the ground shows
            // through; the dark one is opaque.
            return sombre ? QColor(0xE0, 0xE0, 0xE0) : QColor(0, 0, 0, 222);
        case RoleCouleur::intertitre:
            return sombre ? QColor(0x8C, 0xB8, 0xE0) : couleurs::marine;
        case RoleCouleur::prix:
            return sombre ? QColor(0xE0, 0xC0, 0x6A) : QColor(0x8A, 0x6D, 0x1E);
        case RoleCouleur::surClair:
            return QColor(0x1C, 0x2B, 0x3A);
        case RoleCouleur::surNoirDiscret:
            return QColor(0xB0, 0xBE, 0xC5);
        case RoleCouleur::etatViolet:
            return sombre ? QColor(0xCE, 0x93, 0xD8) : QColor(0x7B, 0x1F, 0xA2);
        case RoleCouleur::etatIndigo:
            return sombre ? QColor(0x9F, 0xA8, 0xDA) : QColor(0x30, 0x3F, 0x9F);
        case RoleCouleur::etatBrun:
            return sombre ? QColor(0xBC, 0xAA, 0xA4) : QColor(0x6D, 0x4C, 0x41);
        case RoleCouleur::bleuVif:
            return QColor(0x1E, 0x88, 0xE5);
        case RoleCouleur::orangeProfond:
            return QColor(0xE6, 0x51, 0x00);
        case RoleCouleur::pourpre:
            return QColor(0x6A, 0x1B, 0x9A);
        case RoleCouleur::petrole:
            return QColor(0x00, 0x69, 0x7C);
        case RoleCouleur::sarcelle:
            return QColor(0x00, 0x79, 0x6B);
        case RoleCouleur::grisBleu:
            return QColor(0x60, 0x7D, 0x8B);
        case RoleCouleur::ardoise:
            return QColor(0x2C, 0x3E, 0x50);
        case RoleCouleur::anthracite:
            return QColor(0x37, 0x47, 0x4F);
    }
    // Reached only by a value that is no enumerator, for instance one cast from an integer; the
    // main text colour is the fallback.
    return texte;
}

// The opacity replaces the role's own alpha and is not multiplied with it: `voile` asked at 200
// gives black at 200, whatever its usual 110.
QColor ThemeTolvane::couleur(RoleCouleur r, int opacite) const {
    QColor c = couleur(r);
    c.setAlpha(opacite);
    return c;
}

// Gives the theme's colours to what Qt draws from the palette rather than from the sheet. setColor
// without a group writes the active, inactive and disabled groups together, which fixes the order
// of the steps below.
QPalette ThemeTolvane::palette() const {
    QPalette p;
    const QColor base = sombre ? QColor(0x16, 0x23, 0x30) : QColor(Qt::white);
    // Despite its name it serves as the alternate row ground, and has the same values as the
    // fondControle role.
    const QColor survol = sombre ? QColor(0x24, 0x36, 0x48) : QColor(0xE8, 0xEE, 0xF5);
    p.setColor(QPalette::Window, fondPage);
    p.setColor(QPalette::WindowText, texte);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, survol);
    p.setColor(QPalette::Text, texte);
    p.setColor(QPalette::PlaceholderText, texteSecondaire);
    p.setColor(QPalette::Button, surface);
    // Gives the same colour as the `contour` role. The dark literal repeats the dark primary, so
    // it has to follow if that primary changes.
    p.setColor(QPalette::ButtonText, sombre ? QColor(0x2E, 0x6D, 0xA4).lighter(150) : primaire);
    p.setColor(QPalette::Highlight, primaire);
    p.setColor(QPalette::HighlightedText, Qt::white);
    // Tooltips are inverted: a light bubble with dark text in the dark theme, and the reverse in
    // the light one.
    p.setColor(QPalette::ToolTipBase, sombre ? QColor(0xEC, 0xF0, 0xF5) : QColor(0x1C, 0x2B, 0x3A));
    p.setColor(QPalette::ToolTipText, sombre ? QColor(0x1C, 0x2B, 0x3A) : QColor(Qt::white));
    p.setColor(QPalette::Link, primaire);
    // White cannot get lighter, so this changes only the dark surface, whose value goes from 58 to
    // about 69.
    p.setColor(QPalette::Light, surface.lighter(120));
    p.setColor(QPalette::Midlight, bordure);
    p.setColor(QPalette::Mid, bordure);
    // darker(130) divides the value by 1.3: the light border goes from 236 to about 181, the dark
    // one from 80 to about 61.
    p.setColor(QPalette::Dark, bordure.darker(130));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    // Must come after the calls above, which also wrote the disabled group: placed earlier, the
    // muted colour would be overwritten by the normal one.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, texteSecondaire);
    return p;
}

// One style sheet for the whole application. Buttons and panels take a "variante" or "role" property;
// screens set properties, never colours of their own for these controls.
QString ThemeTolvane::feuilleDeStyle() const { return feuilleDesParties(feuilles::parties()); }

// Shares the common rules, the vocabulary and the filling with the full sheet; only the list of
// parts differs.
QString ThemeTolvane::feuilleDeStyleConnexion() const { return feuilleDesParties(feuilles::partiesConnexion()); }

// Joins the common rules, the vocabulary and then the parts in the order of the list. Between
// rules of equal specificity the later one wins, so a part can override what precedes it, and
// reordering the list can change the look.
QString ThemeTolvane::feuilleDesParties(const std::vector<feuilles::Partie>& parties) const {
    // A focused or faulty field trades padding for border so that its text does not move: 1px of
    // border and 10px of padding at rest, 2px and 9px otherwise, 11px both ways. Change the two
    // together. The error red is written out, so it is the same in both themes.
    QString s = QStringLiteral(R"(
QWidget { color: %TEXTE%; font-family: "Roboto", "Noto Sans", "DejaVu Sans"; font-size: 14px; }
QToolTip { font-size: 12px; padding: 4px 6px; border: none; }
QFrame[role="carte"] { background: %CARTE%; border: 1px solid %BORDURE%; border-radius: 12px; }
QLabel { background: transparent; }
QLabel[role="secondaire"] { color: %SECOND%; }
QLabel[role="titre"] { font-size: 22px; font-weight: 700; }
QLabel[role="erreurChamp"] { color: #C62828; font-size: 12px; }
QLineEdit, QComboBox {
  background: %CHAMP%; border: 1px solid %BORDURE%; border-radius: 8px; padding: 0 10px; min-height: 42px;
  selection-background-color: %BOUTON%;
}
QLineEdit:focus, QComboBox:focus { border: 2px solid %BOUTON%; padding: 0 9px; }
QLineEdit[erreur="true"], QComboBox[erreur="true"] { border: 2px solid #C62828; padding: 0 9px; }
QComboBox::drop-down { border: none; width: 28px; }
QComboBox QAbstractItemView { background: %CHAMP%; border: 1px solid %BORDURE%; selection-background-color: %BOUTON%;
  selection-color: white; outline: none; padding: 4px; }
QComboBox QAbstractItemView::item:selected, QComboBox QAbstractItemView::item:hover, QComboBox::item:selected {
  background: %BOUTON%; color: white; }
QPushButton { border-radius: 8px; padding: 0 16px; min-height: 40px; font-weight: 500; }
QPushButton[variante="rempli"] { background: %BOUTON%; color: white; border: none; font-weight: 700; }
QPushButton[variante="rempli"]:hover { background: %BOUTONSURVOL%; }
QPushButton[variante="rempli"]:disabled { background: %BORDURE%; color: %SECOND%; }
QPushButton[variante="danger"] { background: #C62828; color: white; border: none; font-weight: 700; }
QPushButton[variante="danger"]:hover { background: #B71C1C; }
QPushButton[variante="contour"] { background: transparent; color: %LEGER%; border: 1px solid %LEGER%; }
QPushButton[variante="contour"]:hover { background: %SURVOL%; }
QPushButton[variante="contour"]:disabled { color: %SECOND%; border-color: %BORDURE%; }
QPushButton[pictogramme="true"] { padding: 0 10px; }
QPushButton[variante="texte"] { background: transparent; color: %LEGER%; border: none; padding: 0 10px; }
QPushButton[variante="texte"]:hover { background: %SURVOL%; }
QPushButton[variante="texte"]:disabled { color: %SECOND%; }
QToolButton[variante="icone"] { background: transparent; border: none; border-radius: 18px; padding: 4px; }
QToolButton[variante="icone"]:hover { background: %SURVOL%; }
QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar::handle:vertical { background: %BORDURE%; border-radius: 3px; min-height: 24px; }
QScrollBar::handle:vertical:hover { background: %SECOND%; }
QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QMenu { background: %CARTE%; border: 1px solid %BORDURE%; border-radius: 8px; padding: 6px 0; }
QMenu::item { padding: 8px 24px 8px 16px; color: %TEXTE%; }
QMenu::item:selected { background: %SURVOL%; }
QMenu::item:disabled { color: %TEXTE%; }
QMenu::separator { height: 1px; background: %BORDURE%; margin: 4px 0; }
)");
    // A vocabulary rule, being an attribute selector, beats the plain QWidget rule above, but a
    // rule with both type and attribute, such as QLabel[role="titre"], beats the vocabulary on the
    // same label.
    s += vocabulaireTexte();
    // Each part receives the theme, so it can choose by brightness itself, and may still leave
    // tokens in its text, since the filling comes afterwards.
    for (const auto& partie : parties) s += partie(*this);
    return remplirCouleurs(s);
}

// Works on its own copy of the text. A token missing from the table below is left in the sheet as
// written, so a new one has to be added here before a part uses it.
QString ThemeTolvane::remplirCouleurs(QString s) const {
    // The dark literals here and below repeat the dark primary instead of reading the field,
    // unlike the light side.
    const QString bouton = sombre ? QStringLiteral("#2E6DA4") : hex(primaire);
    const QString boutonSurvol = sombre ? QStringLiteral("#3A7DB8") : QStringLiteral("#24507E");
    const QString texteBoutonLeger = sombre ? QStringLiteral("#2E6DA4") : hex(primaire);
    // These are the primaries again, in decimal: 46,109,164 is #2E6DA4 and 26,58,92 is #1A3A5C.
    // They are written as rgba because hex() cannot carry the opacity, 18 % and 8 %.
    const QString survolLeger =
        sombre ? QStringLiteral("rgba(46,109,164,0.18)") : QStringLiteral("rgba(26,58,92,0.08)");
    // The percent signs at both ends keep the names apart: %BOUTON% does not match inside
    // %BOUTONSURVOL%, nor does %SURVOL%. No inserted value contains a percent sign, so the order
    // of the replacements does not matter.
    s.replace(QStringLiteral("%TEXTE%"), hex(texte))
        .replace(QStringLiteral("%SECOND%"), hex(texteSecondaire))
        .replace(QStringLiteral("%CARTE%"), hex(fondCarte))
        .replace(QStringLiteral("%BORDURE%"), hex(bordure))
        .replace(QStringLiteral("%CHAMP%"), hex(couleur(RoleCouleur::champ)))
        .replace(QStringLiteral("%BOUTONSURVOL%"), boutonSurvol)
        .replace(QStringLiteral("%BOUTON%"), bouton)
        .replace(QStringLiteral("%LEGER%"), texteBoutonLeger)
        .replace(QStringLiteral("%SURVOL%"), survolLeger)
        .replace(QStringLiteral("%PRIMAIRE%"), hex(primaire))
        .replace(QStringLiteral("%FONDPAGE%"), hex(fondPage))
        .replace(QStringLiteral("%SURFACE%"), hex(surface))
        .replace(QStringLiteral("%ACCENT%"), hex(couleur(RoleCouleur::accent)))
        .replace(QStringLiteral("%SUCCES%"), hex(couleur(RoleCouleur::succes)))
        .replace(QStringLiteral("%ERREUR%"), hex(couleur(RoleCouleur::erreur)))
        .replace(QStringLiteral("%AVERT%"), hex(couleur(RoleCouleur::avertissement)))
        .replace(QStringLiteral("%OR%"), hex(couleur(RoleCouleur::or_)));
    return s;
}
