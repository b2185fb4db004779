#include "core/theme/app_theme.h"
#include "core/theme/feuilles/feuilles.h"

// The sheet's part for the order history and the supplier transactions.
namespace feuilles {

QString historiqueFournisseurs(const ThemeTolvane& t) {
    const QString teinteBleue = t.sombre ? QStringLiteral("#332e6da4") : QStringLiteral("#1a1a3a5c");
    return QStringLiteral(R"(
#HistoriqueCommandesScreen QFrame#barreTitreHistorique, #VersementsFournisseurScreen QFrame#barreTitreVersements {
  background: %BTFOND%; }
#HistoriqueCommandesScreen QFrame#barreTitreHistorique QLabel,
#VersementsFournisseurScreen QFrame#barreTitreVersements QLabel { color: %BTTEXTE%; }
#ApprosTab QTableView#tableCommandes { background: %CARTE%; border: 1px solid %BORDURE%; }
#ApprosTab QTableView#tableCommandes QHeaderView::section { background: %PRIMAIRE%; color: white; border: none;
  font-weight: 700; padding: 0 6px; }
#ApprosTab QFrame#piedHistorique { border-top: 1px solid %BORDURE%; }
#ApprosTab QFrame#detailFixe { border-left: 1px solid %BORDURE%; background: %CARTE%; }
#ApprosTab QFrame#detailFlottant { border: 1px solid %BORDURE%; border-radius: 8px; background: %CARTE%; }
#ApprosTab QFrame#titreDetail { background: %TITREDETAIL%; }
#ApprosTab QFrame#titreDetail QLabel { color: white; }
#ApprosTab QFrame#separateurDetail { background: %BORDURE%; }
#ApprosTab QFrame#redimensionDetail { border-top: 1px solid %BORDURE%; }
#ApprosTab QTableView#lignesDetail { background: %CARTE%; alternate-background-color: %ALTERNE%; }
#ApprosTab QTableView#lignesDetail QHeaderView::section { background: %ALTERNE%; color: %TEXTE%; border: none;
  font-weight: 700; padding: 0 4px; }
#ApprosTab QLabel#badgeDetail { border-radius: 6px; padding: 2px 8px; font-weight: 700; color: #607D8B;
  background: #1a607d8b; }
#ApprosTab QLabel#badgeDetail[teinte="0"] { color: %SUCCES%; background: #1a2e7d32; }
#ApprosTab QLabel#badgeDetail[teinte="1"] { color: #E67E22; background: #1ae67e22; }
#ApprosTab QLabel#badgeDetail[teinte="2"] { color: %ERREUR%; background: #1ac62828; }
#ApprosTab QScrollArea#defilementDetail, #ApprosTab QWidget#contenuDetail { background: transparent; }
#ApprosTab QPushButton#annulerCommande { color: %ERREUR%; border-color: %ERREUR%; }
#ApprosTab QPushButton#receptionnerCommande { background: #2E7D32; }
#ApprosTab QPushButton#receptionnerCommande:hover { background: #27692B; }
#VersementsTab QTableView#listeVersements { background: transparent; }
#VersementsTab QScrollArea#defilementFiltres, #VersementsTab QWidget#filtresVersements { background: transparent; }
#VersementsTab QPushButton[actif="true"], #VersementsTab QComboBox[actif="true"] { border: 1px solid %PRIMAIRE%;
  background: %TEINTEBLEUE%; }
#VersementsTab QFrame#totauxVersements { background: %CARTE%; border: 1px solid %BORDURE%; border-radius: 10px; }
#VersementsTab QLabel#totalDebits { color: %ERREUR%; background: #1ac62828; border-radius: 10px; padding: 6px 12px;
  font-weight: 700; }
#VersementsTab QLabel#totalPaiements { color: %SUCCES%; background: #1a2e7d32; border-radius: 10px;
  padding: 6px 12px; font-weight: 700; }
)")
        .replace(QStringLiteral("%BTFOND%"), t.barreTitreFond.name())
        .replace(QStringLiteral("%BTTEXTE%"), t.barreTitreTexte.name())
        .replace(QStringLiteral("%TITREDETAIL%"), t.sombre ? QStringLiteral("#D92E6DA4") : QStringLiteral("#D91A3A5C"))
        .replace(QStringLiteral("%ALTERNE%"), t.sombre ? QStringLiteral("#262b31") : QStringLiteral("#f5f7fa"))
        .replace(QStringLiteral("%TEINTEBLEUE%"), teinteBleue);
}

}  // namespace feuilles
