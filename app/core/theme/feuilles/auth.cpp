/*
 * Builds the style rules for signing in, configuring the server, requesting access and deciding on
 * a request. Three colours are worked out from the theme and put in by name at the end, while the
 * border, text and secondary-text tokens stay in the returned template for the theme to fill.
 * States such as a passed test or a chosen chip reach the rules through dynamic properties, so a
 * widget whose property changes after it was styled must be repolished to show it.
 */
#include "core/theme/app_theme.h"
#include "core/theme/feuilles/feuilles.h"

// The sheet's part for sign-in, pairing and access requests.
namespace feuilles {

QString auth(const ThemeTolvane& t) {
    // lighter() takes a percentage of the HSV value: on a dark theme 150 turns a value of 100 into
    // 150, while on a light one 100 leaves the primary colour as it is.
    const QColor accent = t.primaire.lighter(t.sombre ? 150 : 100);
    // A copy, because the accent itself must stay opaque for the chosen chip's text and border.
    QColor fondAccent = accent;
    fondAccent.setAlphaF(0.16f);
    // combobox-popup: 0 asks for a scrolling list in place of the menu-like popup that some styles
    // open. The chip's radius of 15 is half its 30 px minimum height, which rounds its ends.
    QString s = QStringLiteral(R"(
#LoginScreen QLabel#nomBoutique { font-size: 22px; font-weight: 800; letter-spacing: 1px; }
#LoginScreen QWidget#traitNom { background: #C9A84C; border-radius: 1px; }
#LoginScreen QPushButton#choisirListe { font-size: 12px; min-height: 28px; }
#LoginScreen QComboBox#listeIdentifiants { combobox-popup: 0; }
#LoginScreen QFrame#panneauServeur { background: rgba(230,126,34,0.10); border: 1px solid rgba(230,126,34,0.45);
  border-radius: 14px; }
QLabel[allureAuth="erreur"] { color: #C62828; font-size: 13px; }
QLabel[allureAuth="encadreErreur"] { color: #C62828; background: rgba(198,40,40,0.10);
  border: 1px solid rgba(198,40,40,0.35); border-radius: 8px; padding: 8px 10px; font-size: 13px; }
#ForcerChangementMdpScreen QLabel#iconeCadenas { background: rgba(201,168,76,0.16); border-radius: 32px; }
#DialogConfigServeur QLabel#bandeauEtat { color: #C62828; background: rgba(198,40,40,0.12); border-radius: 8px;
  padding: 8px 10px; font-size: 13px; font-weight: 500; }
#DialogConfigServeur QLabel#bandeauEtat[connecte="true"] { color: #2E7D32; background: rgba(46,125,50,0.12); }
#DialogConfigServeur QLabel#resultatTest { color: #C62828; font-size: 13px; }
#DialogConfigServeur QLabel#resultatTest[reussi="true"] { color: #2E7D32; }
#DialogDemandeAcces QToolButton#rechercher { border: 1px solid %ACCENTPUCE%; border-radius: 8px; background: transparent; }
#DialogDemandeAcces QToolButton#rechercher:hover { background: %BORDURE%; }
#DialogDemandeAcces QToolButton#rechercher:disabled { border-color: %BORDURE%; }
#DialogDemandeAcces QPushButton#lienCode { font-size: 12px; min-height: 30px; }
#DialogDemandeAcces QPushButton#puce { min-height: 30px; padding: 0 12px; border-radius: 15px; font-weight: 500;
  color: %TEXTE%; background: transparent; border: 1px solid %BORDURE%; }
#DialogDemandeAcces QPushButton#puce[choisie="true"] { font-weight: 600; color: %ACCENTPUCE%; background: %FONDPUCE%;
  border: 1px solid %ACCENTPUCE%; }
#DialogDecision QLabel#avertissement { font-size: 12px; color: %AVERTTEXTE%; background: rgba(230,126,34,0.12);
  border: 1px solid rgba(230,126,34,0.45); border-radius: 8px; padding: 8px 10px; }
#DialogDecision QPushButton#refuser { color: #C62828; }
#DialogDecision QPushButton#refuser:disabled { color: %SECOND%; }
#DialogDecision QPushButton#accepter { background: #2E7D32; color: white; border: none; font-weight: 700;
  border-radius: 8px; padding: 0 16px; min-height: 40px; }
#DialogDecision QPushButton#accepter:hover { background: #1B5E20; }
#DialogDecision QPushButton#accepter:disabled { background: rgba(46,125,50,0.55); }
)");
    // Codes to read aloud (police_code.h), at the sizes in use.
    for (int taille : {17, 18, 32, 36})
        s += QStringLiteral(
                 "*[policeCode=\"%1\"] { font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", monospace;"
                 " font-size: %1px; }\n")
                 .arg(taille);
    // The tint needs the HexArgb form, #AARRGGBB: plain name() drops the alpha and would paint the
    // chosen chip's text on a background of the same colour.
    return s.replace(QStringLiteral("%ACCENTPUCE%"), accent.name())
        .replace(QStringLiteral("%FONDPUCE%"), fondAccent.name(QColor::HexArgb))
        .replace(QStringLiteral("%AVERTTEXTE%"), t.sombre ? QStringLiteral("#F5B971") : QStringLiteral("#8A4B0F"));
}

}  // namespace feuilles
