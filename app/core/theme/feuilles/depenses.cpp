#include "core/theme/app_theme.h"
#include "core/theme/feuilles/feuilles.h"

// The sheet's part for the expenses and the bank deposits: the footer totals in their type's
// colour, the grouping button lit while a grouping is on.
namespace feuilles {

QString depenses(const ThemeTolvane& t) {
    const QString rouge = t.sombre ? QStringLiteral("#ef9a9a") : QStringLiteral("#d32f2f");
    const QString orange = t.sombre ? QStringLiteral("#ffcc80") : QStringLiteral("#f57c00");
    const QString violet = t.sombre ? QStringLiteral("#ce93d8") : QStringLiteral("#4a148c");
    return QStringLiteral(R"(
#piedDepenses QLabel[totalDepenses="totalCaisse"] { color: %1; }
#piedDepenses QLabel[totalDepenses="totalComptable"] { color: %2; }
#piedDepenses QLabel[totalDepenses="totalDepenses"] { color: %3; }
#DepensesCaisseScreen QPushButton#regroupementPdf[regroupementActif="true"] {
    color: %3; font-weight: 700; border: 2px solid %3;
}
#DepensesCaisseScreen QTableView, #VersementBancaireScreen QTableView { border: 1px solid %BORDURE%; }
#DialogDepense QPushButton#enregistrerDepense:enabled { background: %3; color: white; }
)")
        .arg(rouge, orange, violet);
}

}  // namespace feuilles
