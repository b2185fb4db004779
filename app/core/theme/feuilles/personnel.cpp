#include "core/theme/app_theme.h"
#include "core/theme/feuilles/feuilles.h"

// The sheet's part for the personnel screens: the framed line boxes, the red-tinted sanctions box,
// the payment recap, the catalogue rows and their mode badges, the mode segments, the green button
// of a reactivation.
namespace feuilles {

QString personnel(const ThemeTolvane& t) {
    const QString rougeFond = t.sombre ? QStringLiteral("rgba(239,154,154,0.10)") : QStringLiteral("#FFEBEE");
    const QString rougeBord = t.sombre ? QStringLiteral("#8E3B3B") : QStringLiteral("#EF9A9A");
    const QString bleu = t.sombre ? QStringLiteral("#90CAF9") : QStringLiteral("#1565C0");
    const QString violet = t.sombre ? QStringLiteral("#CE93D8") : QStringLiteral("#6A1B9A");
    return QStringLiteral(R"(
QPushButton[variante="succes"] { background: #2E7D32; color: white; border: none; font-weight: 700; }
QPushButton[variante="succes"]:hover { background: #1B5E20; }
QFrame[boitePersonnel="true"], QFrame#boiteCompteLie {
    border: 1px solid %BORDURE%; border-radius: 8px; background: %SURFACE%;
}
QFrame[boitePersonnel="true"] QLabel, QFrame#boiteCompteLie QLabel, QFrame#boiteSanctions QLabel,
QFrame#recapPaiement QLabel { background: transparent; border: none; }
QFrame#boiteSanctions { border: 1px solid %1; border-radius: 8px; background: %2; }
QFrame#recapPaiement { border: 1px solid %BORDURE%; border-radius: 8px; background: %SURVOL%; }
QLineEdit#deductionPaiement { color: %SECOND%; background: %SURVOL%; }
QFrame#ligneCatalogue { border: none; border-bottom: 1px solid %BORDURE%; }
QFrame#ligneCatalogue:hover { background: %SURVOL%; }
QLabel#badgeMode { border: 1px solid %SECOND%; color: %SECOND%; border-radius: 4px; padding: 0px 6px; }
QLabel#badgeMode[mode="Ancienneté"] { border-color: %3; color: %3; }
QLabel#badgeMode[mode="Paliers"] { border-color: %4; color: %4; }
QPushButton[segment="true"] { border: 1px solid %LEGER%; border-radius: 0px; padding: 6px 10px; color: %LEGER%;
    background: transparent; }
QPushButton[segment="true"]:checked { background: %BOUTON%; color: white; }
#EmployesScreen QTableView, #SalairesScreen QTableView { border: 1px solid %BORDURE%; }
#SalairesScreen QLabel#totalNetSalaires { color: %SUCCES%; }
)")
        .arg(rougeBord, rougeFond, bleu, violet);
}

}  // namespace feuilles
