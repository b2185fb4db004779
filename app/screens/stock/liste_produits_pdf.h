#pragma once
// The printed product list "LISTE DES PRODUITS": a stock valuation on A4 or A5 portrait pages (after
// the shop's invoice format), with the shop's banner, one line per product (or per category when the
// designation column is left out), the value of the stock at purchase and at standard sale price,
// the margin, and a closing synthesis.
//
// Rows have fixed heights, so the page of every line is known before anything is laid out: the first
// page holds fewer rows (its banner), and the synthesis goes alone on one more page when the last
// page has too little room left. Category blocks cut at a page break carry "(Suite)" and "(rappel)".
//
// genererStockPdfBytesV2 reads nothing but its arguments and the document fonts: it runs on a worker
// with its own copy of the arguments; the clock gives the day of "Édité le". Money is exact
// (hundredths); only the margin rates are computed in floating point.

#include "core/utils/horloge.h"
#include "models/parametres.h"
#include "models/stock.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

struct StockPdfArgs {
    ConfigCave config;
    QList<StockProduit> produits;  // as the list shows them: filtered, by name
    bool magasinActif = false;
    QString filtreTexte;
    QSet<QString> colonnesMasquees;
};

QByteArray genererStockPdfBytesV2(const StockPdfArgs& args, const Horloge& horloge);

namespace listeproduitspdf {

// One column of the document's table.
struct ColonnePdf {
    QString id;
    QString libelle;
    double poids = 0;
    bool active = false;
};
// The fifteen columns in their fixed order, with the active flag for these arguments.
QList<ColonnePdf> colonnes(bool magasinActif, const QSet<QString>& masquees);

// Where the lines and the synthesis fall.
struct Pagination {
    int capacitePremiere = 0;
    int capaciteSuivantes = 0;
    QList<int> pageDeLigne;  // page index (from 0) of each line
    QList<int> rangDeLigne;  // row on its page
    int pageSynthese = 0;    // the last page
    int pages() const { return pageSynthese + 1; }
};
// `lignesBanniere`: how many of the three optional banner lines the banner prints.
Pagination paginer(bool a5, int lignesBanniere, int nbLignes);

// Line breaks become spaces; spaces at both ends go.
QString pdfSafe(const QString& texte);

}  // namespace listeproduitspdf
