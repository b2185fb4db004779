#include "core/theme/app_theme.h"
#include "core/theme/feuilles/feuilles.h"

// The sheet's part for the stock reports: the type and option chips, the footer badges and the
// report tables.
namespace feuilles {

QString rapportsStock(const ThemeTolvane& t) {
    const QString teinte = t.sombre ? QStringLiteral("rgba(46,109,164,0.18)") : QStringLiteral("rgba(26,58,92,0.07)");
    return QStringLiteral(R"(
QPushButton[role="puceRapport"] { background: %1; color: %TEXTE%; border: 1px solid %BORDURE%; border-radius: 15px;
  padding: 4px 14px; min-height: 22px; font-weight: 500; }
QPushButton[role="puceRapport"]:checked { background: #1A3A5C; color: white; border-color: #1A3A5C; font-weight: 700; }
QPushButton[role="puceRapport"]:hover:!checked { border-color: %PRIMAIRE%; }
QLabel[role="badgeRapport"] { color: %PRIMAIRE%; background: %1; border: 1px solid %BORDURE%; border-radius: 10px;
  padding: 2px 8px; }
#MouvementsTab QPushButton[actif="true"] { font-weight: 700; }
QTableView[role="tableRapport"] { border: 2px solid %TEXTE%; gridline-color: %BORDURE%; }
#MouvementsTab QTableView, #CorrectionsTab QTableView, #FluxProduitsTab QTableView { border: 1px solid %BORDURE%; }
#CorrectionsTab QTableView, #FluxProduitsTab QTableView { font-family: "Liberation Sans Narrow", "Arial Narrow"; }
)")
        .arg(teinte);
}

}  // namespace feuilles
