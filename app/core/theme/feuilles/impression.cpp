#include "core/theme/app_theme.h"
#include "core/theme/feuilles/feuilles.h"

// The sheet's part for the print queue pages.
namespace feuilles {

QString impression(const ThemeTolvane& t) {
    // A card under the pointer, a shade off the card; of the queue's two tabs, the one shown carries the
    // accent line, the other stays muted.
    const QString survol = (t.sombre ? t.fondCarte.lighter(112) : t.fondCarte.darker(102)).name();
    QString s = QStringLiteral(R"(
QFrame#carteImpression { background: %CARTE%; border: 1px solid %BORDURE%; border-radius: 10px; }
QFrame#carteImpression[survol="true"] { background: %SURVOL_IMPRESSION%; }
QScrollArea#listeDeuxSections QWidget#corpsSections { background: transparent; }
QScrollArea#listeDeuxSections QLabel#titreSection { font-size: 13px; font-weight: 700; color: %ACCENT%; padding: 4px 2px; }
QScrollArea#listeDeuxSections QLabel[videSection="true"] { color: %SECOND%; font-size: 14px; font-style: italic;
  padding: 14px 0; }
#FileImpressionScreen QTabBar#ongletsFileImpression::tab { background: transparent; border: none;
  border-bottom: 2px solid %BORDURE%; padding: 8px 16px; color: %SECOND%; font-size: 14px; }
#FileImpressionScreen QTabBar#ongletsFileImpression::tab:selected { border-bottom: 3px solid %ACCENT%; color: %TEXTE%;
  font-weight: 700; }
QPushButton#supprimerJob { color: #c62828; }
)");
    s.replace(QStringLiteral("%SURVOL_IMPRESSION%"), survol);
    return s;
}

}  // namespace feuilles
