#pragma once
// Reads the first sheet of an .xlsx workbook as rows of cell texts: the sheet is found through the
// workbook's relationships (never by guessing its file name), shared and inline strings are resolved,
// and the package is read within fixed size limits, with any DTD refused, so a hostile file can
// neither exhaust memory nor expand entities.

#include "platform/erreurs.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace xlsx {

// The workbook could not be read; the text says why, in French.
class ClasseurIllisible : public ErreurMetier {
public:
    using ErreurMetier::ErreurMetier;
};

struct Limites {
    qint64 tailleFichier = 100LL * 1024 * 1024;  // the .xlsx itself
    qint64 taillePartie = 200LL * 1024 * 1024;   // one part once decompressed
    // A row's width and the cells kept over the sheet: a cell far to the right fills its row up to
    // it, so a few bytes naming column XFD on every row would otherwise ask for gigabytes.
    int colonnes = 1024;
    qint64 cellules = 2'000'000;
    int lignes = 1048576;
};

// One row of the sheet: its number (1 for the first row of the sheet) and its cells by column, absent
// cells as empty texts. Numbers come as their shortest decimal text ("1500", "12.5"), booleans as
// "1"/"0", other cells as their text.
struct LigneClasseur {
    int numero = 0;
    QStringList cellules;
};

// The rows of the first sheet that hold at least one cell, in sheet order. Throws ClasseurIllisible.
QList<LigneClasseur> lirePremiereFeuille(const QString& chemin, const Limites& limites = {});

// The zero-based column of a cell reference ("A1" -> 0, "AB12" -> 27); -1 when it has no letters.
int colonneDeReference(QStringView reference);

}  // namespace xlsx
