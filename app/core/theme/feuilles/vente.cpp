#include "core/theme/app_theme.h"
#include "core/theme/feuilles/feuilles.h"

// The sheet's part for the till, its dialogs, customer movements and customer performance.
namespace feuilles {

QString vente(const ThemeTolvane& t) {
    // The light wash of a chosen product and of the bar of the day's products.
    const QString teinte = t.sombre ? QStringLiteral("#203A55") : QStringLiteral("#E6EEF7");
    return QStringLiteral(R"(
#cartesConsignations QWidget#carteConsignation { background: %CARTE%; border: 1px solid %BORDURE%; border-radius: 10px; }
#cartesConsignations QWidget#carteConsignation[choisie="true"] { border: 2px solid %PRIMAIRE%; background: %SURVOL%; }
#cartesConsignations QWidget#carteConsignation[declassee="true"][choisie="true"] { border-color: %ERREUR%; }
#cartesConsignations QLabel#resteCarteConsignation { background: rgba(230,126,34,0.16); color: #E67E22;
  border-radius: 8px; padding: 2px 8px; }
QWidget#boiteDeclassement { background: rgba(198,40,40,0.10); border: 1px solid rgba(198,40,40,0.35);
  border-radius: 8px; }
QWidget#detailConsignationHistorique QWidget#ligneConsignee { border-bottom: 1px solid %BORDURE%; }
QTableView#listeHistoriqueConsignations QHeaderView::section { background: #1A3A5C; color: white; border: none;
  padding: 4px 8px; font-weight: 600; }
QTableView#listeHistoriqueConsignations[declassees="true"] QHeaderView::section { background: #C62828; }
QTableView#listeHistoriqueConsignations[declassees="true"] { selection-background-color: rgba(198,40,40,0.28);
  selection-color: %TEXTE%; }
#caisseVente { background: %FONDPAGE%; }
#caisseVente QFrame#regleVente { background: %BORDURE%; border: none; }
#caisseVente QLineEdit[compact="true"] { min-height: 34px; max-height: 36px; }
#caisseVente #enteteVente, #caisseVente #piedVente, #caisseVente #saisieVente, #caisseVente #titreVente {
  background: %CARTE%; }
#caisseVente #produitChoisi { border: 1px solid %BORDURE%; border-radius: 8px; padding: 0 10px; min-height: 34px;
  font-style: italic; color: %SECOND%; }
#caisseVente #produitChoisi[choisi="true"] { background: %TEINTE%; border-color: %PRIMAIRE%; font-style: normal;
  color: %TEXTE%; font-weight: 600; }
#caisseVente #totalSaisie { border: 1px solid %BORDURE%; border-radius: 8px; padding: 0 8px; min-height: 34px;
  font-weight: 700; }
#caisseVente #barreProduitsJour { background: %TEINTE%; border: none; border-radius: 0; text-align: left;
  padding: 0 12px; min-height: 36px; }
#caisseVente #segmentMode { border: 1px solid %BORDURE%; border-radius: 0; min-height: 34px; padding: 0 14px;
  background: transparent; }
#caisseVente #segmentMode:checked { background: %PRIMAIRE%; color: white; border-color: %PRIMAIRE%; font-weight: 700; }
#caisseVente #totalARegler { font-size: 24px; font-weight: 800; color: %ACCENT%; }
#caisseVente #vueVide { color: %SECOND%; font-style: italic; }
#caisseVente QTableView#tableVente, #caisseVente QListView#listeVente { background: %CARTE%; border: none;
  outline: none; }
#caisseVente QTableView#tableVente QHeaderView::section { background: %CARTE%; color: %SECOND%; border: none;
  border-bottom: 1px solid %BORDURE%; padding: 0 8px; font-weight: 600; font-size: 12px; }
#caisseVente QLabel#titreCompactVente { padding: 8px 12px; }
#caisseVente QLabel#creditUtilise { color: #2E7D32; font-weight: 600; }
#caisseVente QLineEdit#qteLigne { min-height: 0; padding: 0 2px; border-radius: 5px; }
#enteteVente QComboBox#choixServeur, #panneauVente QComboBox#choixServeur { min-height: 30px; max-height: 32px; }
#enteteVente QComboBox#modePaiement, #panneauVente QComboBox#modePaiement { min-height: 32px; max-height: 34px; }
QListWidget[clientsVente="true"] { background: %CARTE%; border: 1px solid %BORDURE%; border-radius: 6px; }
QListWidget[clientsVente="true"]::item { padding: 4px 8px; }
#caisseVente QListView#grilleProduits { background: transparent; }
QTableView#listeProduitsJour QHeaderView::section { border: none; border-bottom: 1px solid %BORDURE%;
  font-weight: 600; padding: 0 4px; }
#fenetreFlottante { background: %FONDPAGE%; border-radius: 12px; }
#fenetreFlottante #bandeFlottante { background: #1F2A36; border-top-left-radius: 12px;
  border-top-right-radius: 12px; }
#DialogPaiement QFrame#carteDialogue { background: %CARTE%; border: 1px solid %BORDURE%; border-radius: 16px; }
#DialogPaiement QFrame#filetPaiement { background: %BORDURE%; border: none; }
#DialogPaiement QFrame#blocMethodes { border: 1px solid %BORDURE%; border-radius: 10px; background: transparent; }
#DialogPaiement QLineEdit[paiement="true"] { min-height: 44px; max-height: 44px; font-size: 16px; font-weight: 600; }
#DialogPaiement QLabel#montantPaiement { font-size: 16px; font-weight: 700; }
#DialogPaiement QLabel#renduPaiement { font-size: 18px; font-weight: 800; color: %SUCCES%; }
#DialogPaiement QLabel#restePaiement { font-size: 18px; font-weight: 800; color: %ERREUR%; }
#DialogPaiement QPushButton#confirmerPaiement { min-height: 54px; font-size: 15px; }
#DialogPaiement QPushButton#annulerPaiement { min-height: 44px; }
#HistoriqueMouvementsScreen QLabel#titreHistoriqueMouvements { padding: 14px 0 10px 0; }
#HistoriqueMouvementsScreen QFrame#separateurHistorique { color: %BORDURE%; }
#HistoriqueMouvementsScreen QLabel#puceArdoise { border: 1px solid transparent; border-radius: 10px;
  padding: 3px 10px; }
#HistoriqueMouvementsScreen QLabel#puceArdoise[ardoise="due"] { border-color: #C62828; }
#HistoriqueMouvementsScreen QLabel#puceArdoise[ardoise="reglee"] { border-color: #2E7D32; }
*[teinteVente="debit"] { color: #C62828; }
*[teinteVente="credit"] { color: #2E7D32; }
*[teinteVente="reste"] { color: #E67E22; }
*[teinteVente="neutre"] { color: #757575; }
)")
        .replace(QStringLiteral("%TEINTE%"), teinte);
}

}  // namespace feuilles
