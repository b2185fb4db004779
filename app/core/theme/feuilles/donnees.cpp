/*
 * Builds the rules for the backup, restore, import and cleanup screens. One light tint marks
 * selected file rows and frequency chips and also backs the expected-format box. The tint and the
 * cleanup title bar are filled in here by theme; the accent, text, border and card tokens go back
 * for the theme to fill.
 */
#include "core/theme/app_theme.h"
#include "core/theme/feuilles/feuilles.h"

// The sheet's part for the data screens: backup, restore, export, import and cleanup.
namespace feuilles {

QString donnees(const ThemeTolvane& t) {
    // A selected file row and a selected frequency chip carry a light tint of the accent.
    const QString teinte =
        t.sombre ? QStringLiteral("rgba(127, 179, 230, 0.16)") : QStringLiteral("rgba(26, 58, 92, 0.08)");
    // A selected file row changes its border-color alone and keeps the 1 px line and the radius of
    // its base rule. In a selected chip the label's colour and weight depend on the property of
    // the surrounding frame, so the label needs no property of its own. The card with vidage set
    // to true gets a 2 px red border instead of the 1 px one.
    QString s = QStringLiteral(R"(
QFrame#banniereServeurRequis { background: rgba(230, 126, 34, 0.10); border: 1px solid #E67E22; border-radius: 10px; }
QFrame#avertissementRestauration { background: rgba(230, 126, 34, 0.12); border: 1px solid #E67E22; border-radius: 10px; }
QFrame#fichierTile { background: transparent; border: 1px solid %BORDURE%; border-radius: 10px; }
QFrame#fichierTile[selectionne="true"] { background: %TEINTE_DONNEES%; border-color: %ACCENT%; }
QFrame#choixIntervalle { background: transparent; border: 1px solid %BORDURE%; border-radius: 16px; }
QFrame#choixIntervalle QLabel#libelleIntervalle { color: %SECOND%; font-size: 13px; }
QFrame#choixIntervalle[selectionne="true"] { background: %TEINTE_DONNEES%; border: 1px solid %ACCENT%; }
QFrame#choixIntervalle[selectionne="true"] QLabel#libelleIntervalle { color: %TEXTE%; font-weight: 600; }
QPushButton[variante="contourDanger"] { background: transparent; color: #C62828; border: 1px solid #C62828;
  font-weight: 700; }
QPushButton[variante="texteDanger"] { background: transparent; color: #C62828; border: none; font-weight: 700; }
QFrame#driveExpire { background: rgba(198, 40, 40, 0.08); border: 1px solid #C62828; border-radius: 10px; }
QPushButton[variante="contourDanger"]:hover { background: rgba(198, 40, 40, 0.08); }
QFrame#formatAttendu { background: %TEINTE_DONNEES%; border: 1px solid %BORDURE%; border-radius: 10px; }
QFrame#barreTitreNettoyage { background: %BARRE_NETTOYAGE%; }
QFrame#barreTitreNettoyage QLabel#titreBarreNettoyage { color: white; font-size: 18px; font-weight: 700; }
QFrame#carteNettoyage { background: %CARTE%; border: 1px solid %BORDURE%; border-radius: 12px; }
QFrame#carteNettoyage[vidage="true"] { border: 2px solid #C62828; }
QFrame#carteNettoyage QFrame#separateurNettoyage { color: %BORDURE%; background: %BORDURE%; max-height: 1px; border: none; }
QFrame#carteNettoyage QCheckBox#caseVidage[danger="true"] { color: #C62828; font-weight: 600; }
QFrame#listeTables { background: %CARTE%; border: 1px solid %BORDURE%; border-radius: 10px; }
QLabel#nomTable { font-family: "DejaVu Sans Mono", monospace; font-size: 13px; }
QPushButton#confirmerVidage:disabled, QPushButton#actionNettoyage[variante="danger"]:disabled {
  background: %BORDURE%; color: %SECOND%; }
)");
    // replace() changes s itself, so its returned reference can be ignored. The tint token occurs
    // several times in the template, and this one call fills them all.
    s.replace(QStringLiteral("%TEINTE_DONNEES%"), teinte);
    // The cleanup works on the data itself: its title bar is red in the light theme.
    s.replace(QStringLiteral("%BARRE_NETTOYAGE%"), t.sombre ? QStringLiteral("#5A1A1A") : QStringLiteral("#C62828"));
    return s;
}

}  // namespace feuilles
