#include "core/theme/app_theme.h"
#include "core/theme/feuilles/feuilles.h"

// The sheet's part for stock list, inventory, products.
namespace feuilles {

namespace {
QString argb(QColor c, float alpha) {
    c.setAlphaF(alpha);
    return c.name(QColor::HexArgb);
}
}  // namespace

QString stock(const ThemeTolvane& t) {
    // The product box of the stock forms: the navy of the shell, barely there in light, deeper in dark.
    const QString boiteProduit = argb(couleurs::marine, t.sombre ? 0.35f : 0.05f);
    const QString compte = t.sombre ? QStringLiteral("#1E3A2A") : QStringLiteral("#E8F5E9");
    const QString origine = (t.sombre ? t.primaire.lighter(170) : t.primaire).name();
    const QString actuel = t.sombre ? QStringLiteral("#6FA8DC") : QStringLiteral("#2E6DA4");
    return QStringLiteral(R"(
QLabel#lectureStockEchouee { color: #C62828; background: rgba(198,40,40,0.10); border: 1px solid rgba(198,40,40,0.35);
  border-radius: 8px; padding: 8px 10px; margin: 0 12px; font-size: 13px; }
QLabel#stockVide { font-size: 15px; padding: 24px; }
QLabel#compteProduits { padding: 0 4px; }
QLabel#texteSelection { color: #8B8640; font-weight: 700; }
QFrame#boiteProduit, QFrame#infoProduit { background: %BOITE%; border-radius: 8px; }
QPushButton#enregistrerDefectueux { background: #E67E22; color: white; border: none; font-weight: 700; }
QPushButton#enregistrerDefectueux:disabled { color: transparent; }
QFrame#bandeSuppression { background: #2E7D32; border-radius: 10px; }
QLabel#titreBande { color: white; font-weight: 700; }
QLabel#apercuBande { color: rgba(255,255,255,0.85); font-size: 12px; }
QPushButton#annulerSuppression { background: transparent; color: white; border: none; font-weight: 700;
  padding: 0 10px; min-height: 32px; }
QPushButton#annulerSuppression:hover { background: rgba(255,255,255,0.15); }
QToolButton#masquerSuppression { border: none; background: transparent; }
QToolButton#restaurerSuppressions { background: #2E7D32; border: none; border-radius: 28px; }
QToolButton#restaurerSuppressions:hover { background: #388E3C; }
QLabel#badgeSuppressions { background: #C62828; color: white; border-radius: 10px; font-size: 11px; font-weight: 700; }
QFrame[filetStock="true"] { background: %BORDURE%; }
QLabel#noteDesignation { color: #E67E22; font-size: 12px; }
#FormCorrectionStock QLabel#actuel { color: %ACTUEL%; font-size: 12px; }
QPushButton#enregistrerCorrection { background: #1A3A5C; color: white; border: none; font-weight: 700; }
QPushButton#enregistrerCorrection:disabled { background: #1A3A5C; color: transparent; }
QLabel[puceInventaire="enCours"], QLabel[puceInventaire="cloture"], QLabel[puceInventaire="origine"] {
  border-radius: 9px; padding: 1px 8px; font-size: 11px; font-weight: 700; }
QLabel[puceInventaire="enCours"] { color: #E67E22; border: 1px solid #E67E22; }
QLabel[puceInventaire="cloture"] { color: #2E7D32; border: 1px solid #2E7D32; }
QLabel[puceInventaire="origine"] { color: %ORIGINE%; border: 1px solid %ORIGINE%; }
QLabel#badgeInventaireEnCours { color: white; background: #E67E22; border-radius: 10px; padding: 4px 10px;
  font-weight: 700; }
QFrame[role="carte"][inventaireEnCours="true"] { border: 2px solid #E67E22; }
QProgressBar#avancementInventaire { background: %BORDURE%; border: none; border-radius: 3px; }
QProgressBar#avancementInventaire::chunk { background: #E67E22; border-radius: 3px; }
QPushButton#annulerInventaire { color: #C62828; border-color: #C62828; }
QPushButton#cloturerInventaire, QPushButton#confirmerCloture { background: #2E7D32; }
QPushButton#cloturerInventaire:disabled { background: %BORDURE%; }
*[teinteInventaire="negatif"] { color: #C62828; }
*[teinteInventaire="positif"] { color: #E67E22; }
*[teinteInventaire="juste"] { color: #2E7D32; }
*[teinteInventaire="boutique"] { color: #1E88E5; }
*[teinteInventaire="magasin"] { color: #8E24AA; }
QLineEdit[champInventaire="true"] { min-height: 30px; border-radius: 6px; padding: 0 4px; }
QLineEdit[champInventaire="true"]:focus { padding: 0 3px; }
QFrame#rangeeInventaire[compte="true"] { background: %COMPTE%; border-radius: 6px; }
QFrame#carteInventaire[compte="true"] { background: %COMPTE%; }
QTableView#listeSaisieInventaire { background: transparent; border: none; }
)")
        .replace(QStringLiteral("%BOITE%"), boiteProduit)
        .replace(QStringLiteral("%COMPTE%"), compte)
        .replace(QStringLiteral("%ORIGINE%"), origine)
        .replace(QStringLiteral("%ACTUEL%"), actuel);
}

}  // namespace feuilles
