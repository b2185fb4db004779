/*
 * Builds the rules for the supplier order screens, the direct order tab and the goods reception
 * form. Unlike parts that leave shared tokens in their template, this one fills all of its own
 * from the theme and returns finished rules.
 */
#include "core/theme/app_theme.h"
#include "core/theme/feuilles/feuilles.h"

// The sheet's part for the supplier order screens and forms.
namespace feuilles {

QString commandesFournisseur(const ThemeTolvane& t) {
    // %FOND% stands for the page colour here. It cannot match inside %BTFOND%, because the leading
    // percent sign is part of the token, so the replacements may run in any order. In ligneRendu,
    // border: none has to come before border-bottom, or it would erase the line. The italique rule
    // names no screen and so reaches any label with that property.
    return QStringLiteral(R"(
QFrame#barreTitreCommandes { background: %BTFOND%; }
QFrame#barreTitreCommandes QLabel { color: %BTTEXTE%; }
QLabel[italique="true"] { font-style: italic; }
#CommandeDirecteTab QFrame#celluleEmballage { background: %FOND%; border: 1px solid %BORDURE%; border-radius: 8px; }
#CommandeDirecteTab QFrame#celluleEmballage QLabel { border: none; background: transparent; }
#CommandeDirecteTab QFrame#champVerrouille { background: %FOND%; border: 1px solid %BORDURE%; border-radius: 8px; }
#CommandeDirecteTab QFrame#lignePanier { border-bottom: 1px solid %BORDURE%; }
#CommandeDirecteTab QFrame#carteLignePanier { background: %FOND%; border: 1px solid %BORDURE%; border-radius: 10px; }
#CommandeDirecteTab QFrame#carteLignePanier QLabel { border: none; background: transparent; }
#CommandeDirecteTab QFrame#bandeauModification { background: %CARTE%; border: 1px solid %BORDURE%;
  border-radius: 10px; }
#CommandeDirecteTab QTableView#listeProduitsCommande { background: transparent; }
QFrame#boiteModification { background: %FOND%; border: 1px solid %BORDURE%; border-radius: 14px; }
#FormReception QFrame#carteLigneReception, #FormReception QFrame#panneauEmballagesReception {
  background: %FOND%; border: 1px solid %BORDURE%; border-radius: 10px; }
#FormReception QFrame#carteLigneReception QLabel, #FormReception QFrame#panneauEmballagesReception QLabel {
  border: none; background: transparent; }
#FormReception QFrame#ligneRendu { border: none; border-bottom: 1px solid %BORDURE%; border-radius: 0; }
)")
        .replace(QStringLiteral("%BTFOND%"), t.barreTitreFond.name())
        .replace(QStringLiteral("%BTTEXTE%"), t.barreTitreTexte.name())
        .replace(QStringLiteral("%FOND%"), t.fondPage.name())
        .replace(QStringLiteral("%CARTE%"), t.fondCarte.name())
        .replace(QStringLiteral("%BORDURE%"), t.bordure.name());
}

}  // namespace feuilles
