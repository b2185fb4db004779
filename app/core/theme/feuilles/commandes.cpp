/*
 * Builds the rules for the waiter's order screen, its basket, the table of unpaid orders and the
 * order details. The row hover colour is settled here for each theme, and the other tokens are
 * left for the theme to fill.
 */
#include "core/theme/app_theme.h"
#include "core/theme/feuilles/feuilles.h"

// The sheet's part for waiter orders.
namespace feuilles {

QString commandes(const ThemeTolvane& t) {
    // The open orders table's row under the mouse: no token has this shade.
    const QString survolLigne = t.sombre ? QStringLiteral("#203A55") : QStringLiteral("#EEF3F9");
    // The hover rule sets just the background, so a row keeps its padding and bottom line from the
    // plain item rule. The header state knows fait, enAttente and echec; with another value a
    // label keeps its ordinary colour.
    return QStringLiteral(R"(QFrame#regleCommande { background: %BORDURE%; border: none; }
QWidget#CommandeServeurScreen { background: %FONDPAGE%; }
#CommandeServeurScreen QListView#grilleProduits { background: transparent; }
QWidget#panierServeur { background: %CARTE%; }
#panierServeur QListView#listePanier { background: %CARTE%; border: none; }
QTableView#tableNonEncaissees { background: %CARTE%; border: 1px solid %BORDURE%; border-radius: 10px; }
QTableView#tableNonEncaissees::item { border-bottom: 1px solid %BORDURE%; padding: 0 8px; }
QTableView#tableNonEncaissees::item:hover { background: %SURVOLLIGNE%; }
QTableView#tableNonEncaissees QHeaderView::section { background: %CARTE%; color: %SECOND%; border: none; border-bottom: 1px solid %BORDURE%; padding: 0 8px; font-weight: 600; font-size: 12px; min-height: 34px; }
QListView#cartesNonEncaissees, QListView#listeMesCommandes { background: transparent; border: none; }
QLabel#detailIntrouvable { padding: 12px 0; }
QWidget#detailCommande QLabel[etatEntete="fait"] { color: #2E7D32; }
QWidget#detailCommande QLabel[etatEntete="enAttente"] { color: #E67E22; }
QWidget#detailCommande QLabel[etatEntete="echec"] { color: #C62828; }
)")
        .replace(QStringLiteral("%SURVOLLIGNE%"), survolLigne);
}

}  // namespace feuilles
