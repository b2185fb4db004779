/*
 * Builds the rules for the main page, its drawer and the restricted-access text, with a drawer
 * background that is dark blue in both themes to carry white button text.
 */
#include "core/theme/app_theme.h"
#include "core/theme/feuilles/feuilles.h"

// The sheet's part for the main page: its frame, drawer and restricted-access page.
namespace feuilles {

QString dashboard(const ThemeTolvane& t) {
    QColor attenue = t.texteSecondaire;
    attenue.setAlphaF(0.7f);
    // The muted text is the secondary colour at 70% opacity, which plain name() would lose, hence
    // HexArgb. Hover changes the background and choisi the text, so a chosen button under the
    // mouse shows both.
    return QStringLiteral(R"(
#DashboardScreen QLabel#liaisonPerdue { color: white; background: #C62828; padding: 6px 12px; font-size: 13px;
  font-weight: 600; }
QLabel#texteAccesRestreint { font-size: 13px; color: %ATTENUE%; }
#DashboardScreen QWidget#tiroir { background: %TIROIR%; }
#drawerServeur QPushButton { text-align: left; padding: 0 18px; min-height: 48px; border: none; border-radius: 0;
  background: transparent; font-size: 14px; color: white; font-weight: 400; }
#drawerServeur QPushButton:hover { background: rgba(255,255,255,0.06); }
#drawerServeur QPushButton[choisi="true"] { color: #C9A84C; font-weight: 700; }
)")
        .replace(QStringLiteral("%ATTENUE%"), attenue.name(QColor::HexArgb))
        .replace(QStringLiteral("%TIROIR%"), t.sombre ? QStringLiteral("#0D1F2D") : QStringLiteral("#1A3A5C"));
}

}  // namespace feuilles
