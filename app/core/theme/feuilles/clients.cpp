/*
 * Builds the rules for the client list, the client's details dialog and the payment dialog.
 * Balances are green by default and turn red when the du property is true, so a missing or false
 * property shows the green state. The header colour is computed here, while the border token is
 * left for the theme.
 */
#include "core/theme/app_theme.h"
#include "core/theme/feuilles/feuilles.h"

// The sheet's part for the client accounts.
namespace feuilles {

QString clients(const ThemeTolvane& t) {
    // darker(140) divides the HSV value by 1.4, so 140 becomes 100. The name on this header is
    // white in both themes, so the background has to stay dark enough for it.
    const QString fondEntete = (t.sombre ? t.primaire.darker(140) : t.primaire).name();
    // Eight-digit colours put the alpha first: in #1c2e7d32 it is 1c, 28 of 255 or about 11%, over
    // the green 2e7d32. The labels in the balance box follow the du property of the box, not one
    // of their own.
    return QStringLiteral(R"(
#ClientsScreen QLabel#titreClients { font-size: 20px; font-weight: 700; padding: 14px 0 8px 0; }
#ClientsScreen QFrame#separateurClients { color: %BORDURE%; }
#ClientsScreen QTableView#tableClients::item { border-bottom: 1px solid %BORDURE%; }
#DialogFicheClient QFrame#enteteFiche { background: %FONDENTETE%; border-radius: 10px; }
#DialogFicheClient QLabel#badgeFiche { background: #C9A84C; color: #1A3A5C; border-radius: 23px; font-weight: 700;
  font-size: 16px; }
#DialogFicheClient QLabel#nomFiche { color: white; font-size: 17px; font-weight: 700; }
#DialogFicheClient QLabel#telephoneFiche { color: rgba(255,255,255,0.8); }
#DialogFicheClient QLabel#libelleSoldeFiche { color: rgba(255,255,255,0.8); font-size: 11px; }
#DialogFicheClient QLabel#montantSoldeFiche { color: #A5D6A7; font-size: 20px; font-weight: 800; }
#DialogFicheClient QLabel#montantSoldeFiche[du="true"] { color: #FF8A80; }
#DialogVersement QFrame#boiteSolde { border: 1px solid #2E7D32; border-radius: 10px; background: #1c2e7d32; }
#DialogVersement QFrame#boiteSolde[du="true"] { border-color: #C62828; background: #1cc62828; }
#DialogVersement QFrame#boiteSolde QLabel { color: #2E7D32; border: none; background: transparent; }
#DialogVersement QFrame#boiteSolde[du="true"] QLabel { color: #C62828; }
#DialogVersement QLabel#montantSolde { font-size: 18px; font-weight: 700; }
#DialogVersement QLineEdit#montantVersement { font-weight: 700; font-size: 16px; }
#DialogVersement QLabel#soldeFinal { font-weight: 700; color: #2E7D32; }
#DialogVersement QLabel#soldeFinal[rouge="true"] { color: #C62828; }
)")
        .replace(QStringLiteral("%FONDENTETE%"), fondEntete);
}

}  // namespace feuilles
