#pragma once
// The printed expenses listing "DÉPENSES", A4 or A5: the plain layout (one table flowing over the
// pages, then the count and the register, accounting and overall totals) and the grouped layout (rows
// sorted and grouped by date and/or category with merged group and subtotal cells, lines of one
// description merged on request, a "TOTAL GÉNÉRAL" row). Both read only their arguments, so they run
// on a worker.

#include "models/depense.h"
#include "models/parametres.h"
#include "platform/pdf/format_page.h"
#include "platform/pdf/police.h"
#include "platform/pdf/style.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

namespace depensespdf {

// The seven printable columns, in their fixed order.
struct ColonneDepense {
    QString cle;
    QString titre;
    pdf::Alignement alignement;
    bool gras;
    double poidsSimple;
    double poidsGroupe;
};
const QList<ColonneDepense>& colonnes();
// The column's text for one expense.
QString valeur(const QString& cle, const Depense& d);

struct Regroupement {
    bool date = false;
    bool categorie = false;
    bool description = false;
    bool actif() const { return date || categorie || description; }
};

struct ListeDepenses {
    QList<Depense> depenses;  // in the screen's order
    QDate du, au;
    QSet<QString> masquees;  // keys of the columns left out
    Regroupement regroupement;
    QDateTime imprimeLe;  // closes the page; given by the caller
};

// "Du 01/03/2026 au 31/03/2026" and the totals of the list.
Montant totalCaisse(const QList<Depense>& l);
Montant totalComptable(const QList<Depense>& l);

QByteArray _construireDepensesPdf(const ConfigCave& config, const pdf::PolicePtr& gras, const pdf::PolicePtr& regulier,
                                  const pdf::FormatPage& format, bool a4, const ListeDepenses& liste);
// Turns its own pages: portrait or landscape by the number of columns.
QByteArray _construireDepensesPdfGroupe(const ConfigCave& config, const pdf::PolicePtr& gras,
                                        const pdf::PolicePtr& regulier, bool a4, const ListeDepenses& liste);

// Line breaks become spaces, white space at both ends goes.
QString _pdfSafeDepense(const QString& texte);

// Rows per page of the grouped layout, and where the "TOTAL GÉNÉRAL" row goes.
struct PaginationGroupe {
    int premiere = 0;   // rows on the first page
    int suivantes = 0;  // rows on each later page
    QList<int> pageDeLigne, rangDeLigne;
    int pageTotal = 0;
    int pages() const { return pageTotal + 1; }
};
PaginationGroupe paginer(double hauteurPage, int lignes);

}  // namespace depensespdf
