#include "core/theme/app_theme.h"
#include "core/theme/feuilles/feuilles.h"

// The sheet's part for the legacy import screen.
namespace feuilles {

QString importOrvik(const ThemeTolvane& t) {
    const QString teinte =
        t.sombre ? QStringLiteral("rgba(127, 179, 230, 0.16)") : QStringLiteral("rgba(26, 58, 92, 0.08)");
    QString s = QStringLiteral(R"(
QFrame#titreImportOrvik { border-bottom: 1px solid %BORDURE%; }
QFrame#erreurOrvik { background: rgba(198, 40, 40, 0.08); border: 1px solid #C62828; border-radius: 10px; }
QFrame#phaseOrvik { background: transparent; border-radius: 8px; }
QFrame#phaseOrvik:hover { background: %TEINTE_ORVIK%; }
QFrame#pastillePhase { background: %TEINTE_ORVIK%; border-radius: 6px; }
QFrame#separateurOrvik { color: %BORDURE%; }
QFrame#totauxOrvik { background: rgba(46, 125, 50, 0.10); border: 1px solid #2E7D32; border-radius: 10px; }
QFrame#informationsOrvik { background: %TEINTE_ORVIK%; }
)");
    s.replace(QStringLiteral("%TEINTE_ORVIK%"), teinte);
    return s;
}

}  // namespace feuilles
