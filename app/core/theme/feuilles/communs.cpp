#include "core/theme/app_theme.h"
#include "core/theme/feuilles/feuilles.h"

// The sheet's part for the shared widgets of core/widgets.
namespace feuilles {

QString communs(const ThemeTolvane&) {
    QString s = QStringLiteral(R"(
#BarreMessage QLabel#texteBarreMessage { color: white; font-size: 14px; font-weight: 500; }
#BarreMessage QPushButton#actionBarreMessage { background: transparent; color: white; border: none;
  font-weight: 700; padding: 4px 8px; }
QLabel#ApercuPdfAttente[echec="true"] { color: #C62828; }
QLabel#ApercuPdfEtat[echec="true"] { color: #C62828; }
QLabel#ApercuPdfEtat[echec="false"] { color: #2E7D32; }
)");
    // The overlay dialogs' card, at the radii in use (DialogueSuperpose::definirRayon).
    for (int rayon : {12, 14, 16})
        s += QStringLiteral(
                 "QFrame#carteDialogue[rayon=\"%1\"] { background: %CARTE%; border: 1px solid %BORDURE%;"
                 " border-radius: %1px; }\n")
                 .arg(rayon);
    return s;
}

}  // namespace feuilles
