#include "core/theme/app_theme.h"
#include "core/theme/feuilles/feuilles.h"

// The sheet's part for the statistics screens: the title bands (one colour per screen in the light
// theme, dark with gold text in the dark one), the period chips, the figure cards and their accents,
// the net-profit band, the revenue band and the glossary.
namespace feuilles {

QString statistiques(const ThemeTolvane& t) {
    const bool s = t.sombre;
    const QString bandeKpi = s ? QStringLiteral("#14202C") : QStringLiteral("#1A3A5C");
    const QString bandeRevenus = s ? QStringLiteral("#14202C") : QStringLiteral("#16A085");
    const QString bandeTop = s ? QStringLiteral("#14202C") : QStringLiteral("#8E44AD");
    const QString texteBande = s ? QStringLiteral("#C9A84C") : QStringLiteral("white");
    const QString accent = s ? QStringLiteral("#7FB3E6") : QStringLiteral("#1A3A5C");
    const QString bleu = s ? QStringLiteral("#6FB7D6") : QStringLiteral("#2E86AB");
    const QString vert = s ? QStringLiteral("#6FCF97") : QStringLiteral("#1E8449");
    const QString rouge = s ? QStringLiteral("#F1948A") : QStringLiteral("#C0392B");
    const QString orange = s ? QStringLiteral("#F0B27A") : QStringLiteral("#CA6F1E");
    const QString violet = s ? QStringLiteral("#C39BD3") : QStringLiteral("#7D3C98");
    const QString teal = s ? QStringLiteral("#76D7C4") : QStringLiteral("#138D75");
    const QString indigo = s ? QStringLiteral("#9FA8DA") : QStringLiteral("#3949AB");
    return QStringLiteral(R"(
QFrame#bandeTitreStats { background: %1; border: none; }
QFrame#bandeTitreStats[ecranStats="revenus"] { background: %2; }
QFrame#bandeTitreStats[ecranStats="top"] { background: %3; }
QLabel#titreStats { color: %4; font-size: 18px; font-weight: 800; }
QLabel#iconeTitreStats { color: %4; }
QWidget#PeriodeStatsBar { background: transparent; }
QPushButton[role="puceStats"] { background: transparent; color: %5; border: 1px solid %BORDURE%; border-radius: 14px;
  padding: 4px 14px; min-height: 20px; font-weight: 600; }
QPushButton[role="puceStats"]:checked { background: %5; color: white; border-color: %5; }
QPushButton[role="puceStats"]:hover:!checked { border-color: %5; }
QFrame#filetStats { background: %BORDURE%; border: none; }
QFrame#carteStat, QFrame#recapStats, QFrame#glossaireStats, QFrame#tableTop { background: %CARTE%;
  border: 1px solid %BORDURE%; border-radius: 12px; }
QLabel#valeurCarte { color: %TEXTE%; }
QLabel#valeurCarte[accentStat="bleu"] { color: %6; }
QLabel#valeurCarte[accentStat="vert"] { color: %7; }
QLabel#valeurCarte[accentStat="rouge"] { color: %8; }
QLabel#valeurCarte[accentStat="orange"] { color: %9; }
QLabel#valeurCarte[accentStat="violet"] { color: %10; }
QLabel#valeurCarte[accentStat="teal"] { color: %11; }
QLabel#valeurCarte[accentStat="indigo"] { color: %12; }
QLabel#badgeTendance { background: %SURVOL%; border-radius: 9px; padding: 1px 7px; font-size: 12px; font-weight: 700; }
QFrame#bandeBenefice { background: #27AE60; border-radius: 12px; }
QFrame#bandeBenefice[negatif="true"] { background: #E74C3C; }
QFrame#bandeBenefice QLabel#titreBande { color: white; font-size: 15px; font-weight: 800; }
QFrame#bandeBenefice QLabel#sousTitreBande { color: rgba(255,255,255,0.85); font-size: 12px; }
QFrame#bandeBenefice QLabel#valeurBande { color: white; font-size: 24px; font-weight: 800; }
QFrame#bandeRevenus { background: %13; border-radius: 12px; }
QFrame#bandeRevenus QLabel { color: white; }
QFrame#bandeRevenus QLabel#libelleBande { color: rgba(255,255,255,0.8); font-size: 13px; }
QFrame#bandeRevenus QLabel#totalEncaisse { font-size: 26px; font-weight: 800; }
QFrame#bandeRevenus QLabel#compteRevenus { color: rgba(255,255,255,0.85); font-size: 12px; }
QFrame#bandeRevenus QLabel#moyenneJour { font-size: 18px; font-weight: 800; }
QWidget#contenuStats { background: transparent; }
)")
        .arg(bandeKpi, bandeRevenus, bandeTop, texteBande, accent, bleu, vert, rouge, orange)
        .arg(violet, teal, indigo, s ? QStringLiteral("#1E4D40") : QStringLiteral("#16A085"));
}

}  // namespace feuilles
