#pragma once
// Our ESC/POS generator for the receipt printers: reset, code table, bold, alignment, character size,
// rules, rows on a 12-unit column grid, feed and cut. Texts go out as one CP1252 byte per character,
// the table the ticket selects; a character outside CP1252 prints as "?", so a name the printer cannot
// hold never stops the ticket, and a control character as a space, so a name never carries a command.
//
//     GenerateurEscPos g(GenerateurEscPos::largeurPour(config.formatPapier));
//     g.initialiser();
//     g.texte(QStringLiteral("RECU DE VENTE"), {.gras = true, .alignement = escpos::Alignement::centre});
//     g.ligneColonnes({{QStringLiteral("Designation"), 6}, {QStringLiteral("Montant"), 6, droite}});
//     g.terminer(config.coupureAuto);

#include <QByteArray>
#include <QList>
#include <QString>

namespace escpos {

enum class Alignement { gauche, centre, droite };
// Character size: `double_` doubles height and width, `doubleHauteur` only the height.
enum class Taille { normale, double_, doubleHauteur };

struct Style {
    bool gras = false;
    Taille taille = Taille::normale;
    Alignement alignement = Alignement::gauche;
};

// One column of a row: its text, its share of the 12-unit grid, its alignment and its style.
struct Colonne {
    QString texte;
    int unites = 12;
    Alignement alignement = Alignement::gauche;
    bool gras = false;
    Taille taille = Taille::normale;
};

// The fixed bytes of the commands, shared with whoever needs to recognise them.
namespace octets {
inline const QByteArray reset("\x1b\x40", 2);
// Code table 16: WPC1252 on the printers of this family.
inline const QByteArray tableCp1252("\x1b\x74\x10", 3);
inline const QByteArray coupe("\x1d\x56\x00", 3);
inline const QByteArray tiroir("\x1b\x70\x00\x19\xfa", 5);
}  // namespace octets

class GenerateurEscPos {
public:
    // 32 characters on 58 mm paper, 48 on 80 mm.
    explicit GenerateurEscPos(int caracteresParLigne);
    // Exactly "58" is 58 mm; every other value is 80 mm.
    static int largeurPour(const QString& formatPapier);

    int caracteresParLigne() const { return largeur_; }
    // Characters of the columns of a row with these units: the cumulative grid rounded down, so the
    // widths always add up to the line (6/1/2/3 on 32 gives 16/2/6/8).
    QList<int> largeursColonnes(const QList<int>& unites) const;

    // Reset and code table.
    void initialiser();
    // A text in a style, folded at spaces to the paper's width, each line ending with a line feed; a
    // line feed of the text starts a new line.
    void texte(const QString& texte, const Style& style = {});
    // A line of "-" across the paper.
    void regle();
    // A row: each text in its column, continued on the next lines of the same column when longer.
    void ligneColonnes(const QList<Colonne>& colonnes);
    void avance(int lignes);
    // Feed 3 lines and, with `coupe`, 5 more blank lines and the full cut.
    void terminer(bool coupe);

    // Raw bytes, as they are.
    void brut(const QByteArray& octets) { sortie_.append(octets); }
    const QByteArray& octets() const { return sortie_; }

    // The text as printer bytes: a control character (U+0000-U+001F, U+007F) becomes a space, ’ and ´
    // become ', » becomes ", • becomes .; a character outside CP1252 (a whole code point, beyond U+FFFF
    // too) becomes one "?".
    static QByteArray encoder(const QString& texte);
    // The CP1252 byte of a code point, 0 when the table has none (NUL itself aside).
    static char octetCp1252(char32_t u);

private:
    void appliquer(bool gras, Taille taille, Alignement alignement);
    void appliquerGras(bool gras);
    void appliquerTaille(Taille taille);
    void appliquerAlignement(Alignement alignement);

    int largeur_;
    QByteArray sortie_;
    // The printer's current state, so that a command is sent only when it changes.
    bool gras_ = false;
    Taille taille_ = Taille::normale;
    Alignement alignement_ = Alignement::gauche;
};

}  // namespace escpos
