/*
 * Builds the register's rules in two steps: a label colour rule for each entry of a shared tint
 * table, then a fixed template for the closing, history, stock correction and in-progress screens.
 * The table can also be read on its own through a const reference, so that other code can use the
 * same names and colours as the sheet. Two colours that depend on the theme are filled in last,
 * and the remaining tokens go back unfilled.
 */
#include "core/theme/app_theme.h"
#include "core/theme/feuilles/feuilles.h"
#include "core/theme/feuilles/teintes_caisse.h"

// The sheet's part for the register: closing, history, stock corrections, product balance.
namespace feuilles {

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. The count of 11 is part of the type and has to change with the entries: one too
// many does not compile, but one too few does, and leaves an empty last element that caisse()
// would still turn into a rule.
const std::array<TeinteCaisse, 11>& teintesCaisse() {
    // A name ends up between quotes in a QLabel[teinteCaisse] selector and is matched whole, so
    // vert and vertFonce are separate tints. After a rename, labels that still carry the old name
    // lose their colour.
    static const std::array<TeinteCaisse, 11> t{{
        {"indigo", QColor(0x39, 0x49, 0xAB), QColor(0x9F, 0xA8, 0xDA)},
        {"vert", QColor(0x2E, 0x7D, 0x32), QColor(0x81, 0xC7, 0x84)},
        {"vertFonce", QColor(0x1B, 0x5E, 0x20), QColor(0xA5, 0xD6, 0xA7)},
        {"rouge", QColor(0xC6, 0x28, 0x28), QColor(0xEF, 0x9A, 0x9A)},
        {"sarcelle", QColor(0x00, 0x79, 0x6B), QColor(0x80, 0xCB, 0xC4)},
        {"orange", QColor(0xEF, 0x6C, 0x00), QColor(0xFF, 0xCC, 0x80)},
        {"brun", QColor(0x6D, 0x4C, 0x41), QColor(0xBC, 0xAA, 0xA4)},
        {"orangeFonce", QColor(0xD8, 0x43, 0x15), QColor(0xFF, 0xAB, 0x91)},
        {"rose", QColor(0xC2, 0x18, 0x5B), QColor(0xF4, 0x8F, 0xB1)},
        {"violet", QColor(0x7B, 0x1F, 0xA2), QColor(0xCE, 0x93, 0xD8)},
        {"bleu", QColor(0x15, 0x65, 0xC0), QColor(0x90, 0xCA, 0xF9)},
    }};
    return t;
}

QString caisse(const ThemeTolvane& t) {
    QString s;
    // The vert entry, for example, becomes a rule with color #2e7d32 or #81c784, as t.sombre
    // decides. One arg() call fills both placeholders, so the text put in for %1 is not itself
    // searched for %2.
    for (const TeinteCaisse& c : teintesCaisse())
        s += QStringLiteral("QLabel[teinteCaisse=\"%1\"] { color: %2; }\n")
                 .arg(QString::fromLatin1(c.nom), (t.sombre ? c.sombre : c.clair).name());
    // Every other row of the closing list, a shade off the card.
    const QString rangImpair = t.sombre ? t.fondCarte.lighter(115).name() : t.fondPage.name();
    // A QFrame selector also matches subclasses such as QLabel, so the rule for the correction
    // header gives the labels inside it the primary background too. A gap is marked negatif,
    // positif or nul; the closing dialog's input fields have no rule here for nul and then keep
    // their ordinary border. Equal minimum and maximum heights of 148 px fix the height of the
    // register tile.
    s += QStringLiteral(R"(
QFrame[regleCaisse="true"] { color: %BORDURE%; }
QLabel[enteteGroupeCaisse="true"] { font-size: 12px; font-weight: 700; letter-spacing: 1px; color: %SECOND%; }
QLabel[signeCorrection="negatif"] { color: #c62828; }
QLabel[signeCorrection="positif"] { color: #2e7d32; }
QLabel[signeCorrection="nul"] { color: %SECOND%; }
#DialogArret QLabel[ecartArret="negatif"] { color: #c62828; }
#DialogArret QLabel[ecartArret="positif"] { color: #2e7d32; }
#DialogArret QLabel[ecartArret="nul"] { color: %SECOND%; }
#DialogArret QLineEdit[ecartArret="negatif"] { border: 2px solid #c62828; }
#DialogArret QLineEdit[ecartArret="positif"] { border: 2px solid #2e7d32; }
#HistoriqueArretsScreen QFrame#enteteArrets { background: %SURFACE%; border-radius: 8px; }
#HistoriqueArretsScreen QFrame#piedArrets { background: %SURFACE%; border-top: 2px solid %BORDURE%; }
#HistoriqueArretsScreen QFrame#ligneArret { background: %CARTE%; border-bottom: 1px solid %BORDURE%; }
#HistoriqueArretsScreen QFrame#ligneArret[rangImpair="true"] { background: %RANG_IMPAIR%; }
#HistoriqueArretsScreen QFrame#carteArret { background: %CARTE%; border: 1px solid %BORDURE%; border-radius: 10px; }
#DialogDetailArret QFrame#diviseurDetailArret { background: %BORDURE%; border: none; }
#DialogDetailArret QLabel[enteteDetailArret="true"] { text-decoration: underline; }
#DialogDetailArret QLabel[pastilleArret="true"] { color: %TEXTE%; background: %FONDPAGE%; border: 1px solid %BORDURE%;
  border-radius: 10px; padding: 2px 8px; font-size: 12px; font-weight: 600; }
#DialogDetailArret QFrame#periodeArret { background: %FONDPAGE%; border: 1px solid %BORDURE%; border-radius: 8px; }
#DialogDetailArret QLabel#textePeriode { border: none; }
#DialogDetailArret QLabel#badgeTransactions { font-size: 11px; font-weight: 700; color: white; background: %PRIMAIRE%;
  border-radius: 9px; padding: 1px 8px; }
#DialogDetailArret QLabel#notesArret { border: 1px solid %BORDURE%; border-radius: 8px; padding: 8px; font-size: 13px; }
#DialogCorrectionStock QLabel[celluleCorrection="corps"] { border-left: 1px solid %BORDURE%; }
#DialogCorrectionStock QLabel[celluleCorrection="entete"] { border-left: 1px solid rgba(255,255,255,0.35); color: white;
  font-weight: 700; font-size: 12px; }
#DialogCorrectionStock QWidget[celluleChamp="true"], #DialogCorrectionStock QWidget[celluleChamp="true"] * {
  border-left: 1px solid %BORDURE%; }
#DialogCorrectionStock QLineEdit[champCorrection="true"] { min-height: 30px; border-radius: 6px; }
#DialogCorrectionStock QFrame#enteteCorrection, #DialogCorrectionStock QFrame#enteteCorrection QFrame {
  background: %PRIMAIRE%; border-radius: 6px; }
#DialogCorrectionStock QLabel#designationCorrection { color: white; font-weight: 700; font-size: 12px; }
#DialogCorrectionStock QLabel#bandeauErreur { background: #FDECEA; color: #C62828; border-radius: 8px;
  padding: 8px 12px; font-weight: 500; }
#DialogCorrectionStock QFrame#rangeeProduit { border-bottom: 1px solid %BORDURE%; }
QWidget#doubleMotDePasse QLabel#erreurMdp { color: #c62828; }
#HistoriqueCorrectionsStockScreen QLabel#badgeStatut { color: #e67e22; border: 1px solid #e67e22; border-radius: 9px;
  padding: 1px 8px; font-size: 11px; font-weight: 700; }
#HistoriqueCorrectionsStockScreen QLabel#badgeStatut[arretee="true"] { color: #2e7d32; border-color: #2e7d32; }
#EnCoursScreen QPushButton#tuileCaisse { background: %CARTE%; border: 1px solid %BORDURE%; border-radius: 12px;
  text-align: left; padding: 0; min-height: 148px; max-height: 148px; }
#EnCoursScreen QPushButton#tuileCaisse:hover { border-color: %PRIMAIRE%; }
#EnCoursScreen QLabel#indisponible { color: #c62828; }
#EnCoursScreen QLabel[chiffreEnCours="entree"] { color: #2e7d32; }
#EnCoursScreen QLabel[chiffreEnCours="sortie"] { color: #c62828; }
#EnCoursScreen QLabel[chiffreEnCours="net"] { color: %NET_EN_COURS%; }
)");
    // An odd row is 15% brighter than the card on a dark theme and takes the page colour on a
    // light one. The net figure uses the primary colour, raised to 160% of its brightness on a
    // dark theme. replace() edits s in place, so the chain's result needs no assignment.
    s.replace(QStringLiteral("%RANG_IMPAIR%"), rangImpair)
        .replace(QStringLiteral("%NET_EN_COURS%"), (t.sombre ? t.primaire.lighter(160) : t.primaire).name());
    return s;
}

}  // namespace feuilles
