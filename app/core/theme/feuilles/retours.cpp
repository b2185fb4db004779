#include "core/theme/app_theme.h"
#include "core/theme/feuilles/feuilles.h"

// The sheet's part for the returns, credit notes and exchanges: the refund-mode segments, the
// quick-entry panel and footer of the return screen, the journal's detail header, the credit-note
// rows and the exchange dialog's direction colours.
namespace feuilles {

QString retours(const ThemeTolvane& t) {
    const QString orange = t.sombre ? QStringLiteral("#ffab91") : QStringLiteral("#e64a19");
    const QString vert = t.sombre ? QStringLiteral("#81c784") : QStringLiteral("#2e7d32");
    const QString bleu = t.sombre ? QStringLiteral("#90caf9") : QStringLiteral("#1a3a5c");
    return QStringLiteral(R"(
#AvoirsScreen QWidget#carteAvoir { background: %CARTE%; border: 1px solid %BORDURE%; border-radius: 10px; }
#AvoirsScreen QWidget#puceAvoir { border-radius: 8px; }
#AvoirsScreen QWidget#puceAvoir[teinte="primaire"] { background: rgba(66,133,200,0.14); }
#AvoirsScreen QWidget#puceAvoir[teinte="succes"] { background: rgba(67,160,71,0.14); }
#AvoirsScreen QWidget#puceAvoir[teinte="orange"] { background: rgba(230,74,25,0.14); }
#AvoirsScreen QLabel#valeurPuce[teinte="primaire"] { color: %3; }
#AvoirsScreen QLabel#valeurPuce[teinte="succes"] { color: %2; }
#AvoirsScreen QLabel#valeurPuce[teinte="orange"] { color: %1; }
QPushButton[segmentRetour="true"] {
    border: 1px solid %BORDURE%; border-radius: 0; padding: 8px 16px; background: %CHAMP%; color: %TEXTE%;
}
QPushButton[segmentRetour="true"]:checked { background: %PRIMAIRE%; color: white; font-weight: 700; }
#RetourProduitScreen QFrame#saisieRetour, #RetourProduitScreen QFrame#piedRetour {
    background: %CARTE%; border: 1px solid %BORDURE%; border-radius: 8px;
}
#RetourProduitScreen QTableView, #JournalRetourScreen QTableView, #AvoirsScreen QTableView { border: 1px solid %BORDURE%; }
#RetourProduitScreen QListWidget#listeClientsRetour { background: %CARTE%; border: 1px solid %BORDURE%; }
#JournalRetourScreen QFrame#detailJournalRetours { border-left: 1px solid %BORDURE%; }
#JournalRetourScreen QWidget#enteteDetailRetour { background: %SURVOL%; border-radius: 6px; }
QLabel[sens="paie"] { color: %1; }
QLabel[sens="doit"] { color: %2; }
QLabel[sens="neutre"] { color: %SECOND%; }
)")
        .arg(orange, vert, bleu);
}

}  // namespace feuilles
