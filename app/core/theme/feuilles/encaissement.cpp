/*
 * Builds the rules for the cashing-in screen and its payment dialog, which share one green for
 * their confirming buttons and one look for fields with a suffix. Tokens ending in _ENC belong to
 * this part and are filled before it returns. The rest, such as the card and border colours, are
 * left for the theme, so a new _ENC token needs its own replacement here.
 */
#include "core/theme/app_theme.h"
#include "core/theme/feuilles/feuilles.h"

// The sheet's part for cashing-in of pending sales.
namespace feuilles {

QString encaissement(const ThemeTolvane& t) {
    // The cash button keeps its green in both themes; the fields are a shade off the theme's field colour.
    const QColor vert(0x2E, 0x7D, 0x32);
    // The champSuffixe frame draws the border and background while the line edit inside has
    // neither, so the field and its suffix look like one box. On queue rows border: none precedes
    // border-bottom, since the reverse order would remove the line. The dialog's carteDialogue
    // rule has two object names in its selector and so outranks the rayon rules in communs(): the
    // radius here stays 16 whatever rayon says. The alternate row colour shows when the table has
    // alternating rows switched on.
    QString s = QStringLiteral(R"(
#CaisseEncaissementScreen { background: %FONDPAGE%; }
#CaisseEncaissementScreen QFrame#regleEncaissement { background: %BORDURE%; border: none; }
#CaisseEncaissementScreen QWidget#enteteColonne { background: %CARTE%; border-bottom: 1px solid %BORDURE%; }
#CaisseEncaissementScreen QWidget#colonneEncaissement { background: %CARTE%; }
#CaisseEncaissementScreen QFrame#ligneFile, #CaisseEncaissementScreen QFrame#ligneChoisie { background: %CARTE%;
  border: none; border-bottom: 1px solid %BORDURE%; }
#CaisseEncaissementScreen QFrame#ligneFile[choisie="true"] { background: %TEINTE_ENC%; }
#CaisseEncaissementScreen QFrame#champSuffixe { border: 1px solid %BORDURE%; border-radius: 8px; background: %CHAMP_ENC%; }
#CaisseEncaissementScreen QFrame#champSuffixe QLineEdit { border: none; background: transparent; padding: 0 2px;
  min-height: 32px; }
#CaisseEncaissementScreen QFrame#champSuffixe QLabel { color: %SECOND%; }
#CaisseEncaissementScreen QFrame#cadrePanier { border: 1px solid %BORDURE%; border-radius: 10px; background: %CARTE%; }
#CaisseEncaissementScreen QTableWidget#panierEncaissement { border: none; background: transparent;
  alternate-background-color: %ALTERNE_ENC%; outline: none; }
#CaisseEncaissementScreen QTableWidget#panierEncaissement QHeaderView::section { background: %CARTE%; color: %SECOND%;
  border: none; border-bottom: 1px solid %BORDURE%; padding: 0 6px; font-weight: 700; font-size: 12px; }
#CaisseEncaissementScreen QLabel#netARegler { font-size: 24px; font-weight: 800; color: %ACCENT%; }
#CaisseEncaissementScreen QPushButton#boutonEncaisser { background: %VERT_ENC%; color: white; border: none;
  border-radius: 12px; font-size: 17px; font-weight: 800; }
#CaisseEncaissementScreen QPushButton#boutonEncaisser:disabled { background: %VERT_PALE_ENC%; }
#CaisseEncaissementScreen QToolButton#choisirClient { border: 1px solid %BORDURE%; border-radius: 8px; }
#DialogPaiementEncaissement QFrame#carteDialogue { background: %CARTE%; border: 1px solid %BORDURE%;
  border-radius: 16px; }
#DialogPaiementEncaissement QFrame#regleDialogue { background: %BORDURE%; border: none; }
#DialogPaiementEncaissement QFrame#champSuffixe { border: 1px solid %BORDURE%; border-radius: 8px;
  background: %CHAMP_ENC%; }
#DialogPaiementEncaissement QFrame#champSuffixe QLineEdit { border: none; background: transparent; font-size: 17px;
  font-weight: 700; padding: 0 4px; }
#DialogPaiementEncaissement QFrame#champSuffixe QLabel { color: %SECOND%; }
#DialogPaiementEncaissement QLabel#vousLuiDevez { color: %BLEU_ENC%; }
#DialogPaiementEncaissement QPushButton#confirmerPaiement { background: %VERT_ENC%; color: white; border: none;
  border-radius: 10px; font-size: 15px; font-weight: 800; }
#DialogPaiementEncaissement QPushButton#confirmerPaiement:disabled { background: %VERT_PALE_ENC%; }
)");
    // The disabled green is derived from the normal one: lighter(150) raises its strongest channel
    // from 125 to about 188. %VERT_ENC% is not contained in %VERT_PALE_ENC%, so the order of these
    // replacements does not matter.
    s.replace(QStringLiteral("%TEINTE_ENC%"), t.sombre ? QStringLiteral("#203a55") : QStringLiteral("#e6eef7"))
        .replace(QStringLiteral("%CHAMP_ENC%"), t.sombre ? QStringLiteral("#1B2633") : QStringLiteral("#FFFFFF"))
        .replace(QStringLiteral("%ALTERNE_ENC%"), t.sombre ? QStringLiteral("#1E2A38") : QStringLiteral("#F5F7FA"))
        .replace(QStringLiteral("%BLEU_ENC%"), t.sombre ? QStringLiteral("#7fb3e6") : QStringLiteral("#1565c0"))
        .replace(QStringLiteral("%VERT_ENC%"), vert.name())
        .replace(QStringLiteral("%VERT_PALE_ENC%"), vert.lighter(150).name());
    return s;
}

}  // namespace feuilles
