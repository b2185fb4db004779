/*
 * Builds the rules for the supplier account screen and its payment and history dialogs. Red marks
 * debts and debits, green payments, and orange packaging still out. Title bar colours and tints
 * are filled in here by theme, while tokens such as the card, border and primary colours are left
 * for the theme.
 */
#include "core/theme/app_theme.h"
#include "core/theme/feuilles/feuilles.h"

// The sheet's part for the supplier screens.
namespace feuilles {

QString fournisseurs(const ThemeTolvane& t) {
    // The first two hex digits are the alpha: 33 is 51 of 255, or 20%, and 14 is 20 of 255, about
    // 8%. The dark theme therefore gets a stronger tint, made from the same pale red that it uses
    // for text.
    const QString teinteRouge = t.sombre ? QStringLiteral("#33ef9a9a") : QStringLiteral("#14c62828");
    // The same orange in both themes, at 20% on dark and at 1a, 26 of 255 or about 10%, on light.
    const QString teinteOrange = t.sombre ? QStringLiteral("#33e67e22") : QStringLiteral("#1ae67e22");
    // The pilleDebit rule outranks the pilule one because an object name weighs more than a
    // property, so a label matching both turns red but keeps the pill's radius and padding. The du
    // and enCours properties recolour a card's border and leave its width alone. A movement icon
    // has the red tint unless paiement is true. %ROUGE% does not match inside %TEINTEROUGE%, since
    // its leading percent sign is missing there.
    return QStringLiteral(R"(
#CompteFournisseurScreen QFrame#barreTitreFournisseurs { background: %BTFOND%; }
#CompteFournisseurScreen QFrame#barreTitreFournisseurs QLabel { color: %BTTEXTE%; }
#CompteFournisseurScreen QFrame#separateurFournisseurs { background: %BORDURE%; }
#CompteFournisseurScreen QTableView#listeFournisseurs { background: transparent; }
#CompteFournisseurScreen QLabel[pilule="true"] { border-radius: 10px; padding: 3px 10px; font-size: 11px;
  font-weight: 600; color: %PRIMAIRE%; background: %TEINTEPRIMAIRE%; }
#CompteFournisseurScreen QLabel#pilleDebit { color: %ROUGE%; background: %TEINTEROUGE%; }
#CompteFournisseurScreen QLabel#avatarFournisseur { border-radius: 26px; background: #1A3A5C; color: #C9A84C;
  font-size: 22px; font-weight: 800; }
#CompteFournisseurScreen QLabel#puceEmail, #CompteFournisseurScreen QLabel#puceAdresse { color: %SECOND%;
  font-size: 12px; }
#CompteFournisseurScreen QFrame#carteCompte, #CompteFournisseurScreen QFrame#carteEmballages {
  background: %CARTE%; border: 1px solid %BORDURE%; border-radius: 12px; }
#CompteFournisseurScreen QFrame#carteCompte[du="true"] { border-color: #C62828; }
#CompteFournisseurScreen QFrame#carteEmballages[enCours="true"] { border-color: #E67E22; }
#CompteFournisseurScreen QFrame#carteCompte QLabel, #CompteFournisseurScreen QFrame#carteEmballages QLabel {
  border: none; background: transparent; }
#CompteFournisseurScreen QLabel#badgeTotalEmballages { color: #E67E22; background: %TEINTEORANGE%;
  border-radius: 8px; padding: 4px 10px; font-weight: 700; }
#CompteFournisseurScreen QPushButton#paiement { background: #2E7D32; color: white; border: none; border-radius: 8px;
  padding: 8px; font-weight: 700; }
#CompteFournisseurScreen QPushButton#debit { background: transparent; color: #C62828; border: 1px solid #C62828;
  border-radius: 8px; padding: 8px; font-weight: 700; }
#DialogPaiementFournisseur QFrame#bandeauSolde { background: %TEINTEROUGE%; border-radius: 8px; }
#DialogPaiementFournisseur QLabel#soldeActuel { color: %ROUGE%; font-weight: 700; }
#DialogHistoriqueFournisseur QFrame#ligneHistorique { border-bottom: 1px solid %BORDURE%; }
#DialogHistoriqueFournisseur QLabel#iconeMouvement { border-radius: 8px; background: %TEINTEROUGE%; }
#DialogHistoriqueFournisseur QLabel#iconeMouvement[paiement="true"] { background: #1c2e7d32; }
)")
        .replace(QStringLiteral("%BTFOND%"), t.barreTitreFond.name())
        .replace(QStringLiteral("%BTTEXTE%"), t.barreTitreTexte.name())
        .replace(QStringLiteral("%TEINTEROUGE%"), teinteRouge)
        .replace(QStringLiteral("%ROUGE%"), t.sombre ? QStringLiteral("#EF9A9A") : QStringLiteral("#C62828"))
        .replace(QStringLiteral("%TEINTEORANGE%"), teinteOrange)
        .replace(QStringLiteral("%TEINTEPRIMAIRE%"),
                 t.sombre ? QStringLiteral("#332e6da4") : QStringLiteral("#1a1a3a5c"));
}

}  // namespace feuilles
