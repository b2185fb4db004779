#include "core/theme/app_theme.h"
#include "core/theme/feuilles/feuilles.h"

// The sheet's part for the shell's own widgets (screens/shared) and the help pages.
namespace feuilles {

QString shell(const ThemeTolvane&) {
    return QStringLiteral(R"(
QLabel#titreEntete { color: white; font-size: 17px; font-weight: 700; }
#Horloge QLabel#texteHorloge { color: #E8D9A8; font-family: 'DSEG7 Classic', 'Roboto', 'Noto Sans', 'DejaVu Sans'; font-size: 15px; }
QLabel#puceBoutique { color: white; background: rgba(255,255,255,0.10); border: 1px solid rgba(201,168,76,0.55);
  border-radius: 14px; padding: 3px 12px 3px 8px; font-size: 13px; font-weight: 500; }
QFrame#deroulant { background: %CARTE%; border: 1px solid %BORDURE%; border-top: none;
  border-bottom-left-radius: 8px; border-bottom-right-radius: 8px; }
#AppSidebar QLabel#logoSidebar { background: #C9A84C; border-radius: 8px; }
#AppSidebar QLabel#nomSidebar { color: white; font-size: 17px; font-weight: 700; letter-spacing: 1px; }
#AppSidebar QWidget#traitSidebar { background: rgba(255,255,255,0.10); }
#AppSidebar QLabel#badgeSidebar { background: rgba(255,255,255,0.14); border-radius: 17px; }
#AppSidebar QLabel#roleSidebar { color: white; font-size: 13px; font-weight: 600; }
#AppSidebar QLabel#boutiqueSidebar { color: rgba(255,255,255,0.6); font-size: 11px; }
QPushButton[toucheClavier="true"] { background: palette(base); color: palette(text); border: 1px solid palette(mid);
  border-radius: 10px; }
QPushButton[toucheClavier="true"]:pressed { background: palette(midlight); }
QPushButton#effacerMontant { background: #C62828; color: white; border: none; border-radius: 8px; font-weight: bold; }
QPushButton#effacerMontant:pressed { background: %ROUGEAPPUYE%; }
QPushButton[allureAide="verifier"] { background: #1A3A5C; color: white; border: none; border-radius: 8px;
  padding: 12px 16px; min-height: 20px; font-size: 14px; font-weight: 600; }
QPushButton[allureAide="verifier"]:hover { background: #24507E; }
QPushButton[allureAide="verifier"]:disabled { background: #1A3A5C; color: white; }
QPushButton[allureAide="fermerScanner"] { background: #1A3A5C; color: white; border: none; border-radius: 22px;
  padding: 0 22px; min-height: 44px; font-size: 15px; font-weight: 600; }
QPushButton[allureAide="fermerScanner"]:hover { background: #24507E; }
QLineEdit#rechercheManuel { background: transparent; border: none; padding: 0; min-height: 40px; }
)")
        .replace(QStringLiteral("%ROUGEAPPUYE%"), couleurs::erreur.darker(120).name());
}

}  // namespace feuilles
