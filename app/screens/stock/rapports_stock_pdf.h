#pragma once
// The documents of the three stock reports: the stock-movement journal ("MOUVEMENTS DE STOCK", a
// landscape table that flows over pages under a header repeated on each), the product flows ("FLUX
// PRODUITS") and the inventory corrections ("CORRECTIONS D'INVENTAIRE"). The last two share one
// layout with explicit pagination: rows of a fixed 22 points, so each page's rows are known before
// anything is drawn, and the category of a block of rows drawn as a label over the rows it spans
// ("Suite" and "rappel" when it runs on from the previous page). Each builder reads only its own
// argument record (no screen, no database), so it runs on a worker.

#include "models/parametres.h"
#include "models/stock.h"
#include "platform/pdf/format_page.h"
#include "platform/pdf/police.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

namespace rapportsstock {

// --- Number forms of the three documents and their screens
QString nfQ(const Quantite& q);  // "1 234,5": up to two decimals, French grouping
// A name on one line: every line break becomes a space, the ends trimmed.
QString pdfSafe(const QString& texte);
// "+0", "+1 500", "-300": the net value of a correction.
QString netSigne(const Montant& m);

// --- Stock movements
struct MouvementsPdfArgs {
    ConfigCave config;
    QList<StockMouvement> mouvements;
    QString sousTitre;
    bool colonneType = true;  // no type filter: the "Type" column is shown
    int entrees = 0, sorties = 0, defectueux = 0, inventaires = 0;
};
// "12 mouvements  |  5 entr.  |  7 sort."
QString totauxMouvements(const MouvementsPdfArgs& a);
// "dd/MM/yy HH:mm"; nothing for a missing date.
QString datePdfMouvement(const QDateTime& createdAt);
QByteArray genererMouvementsPdfBytes(const MouvementsPdfArgs& a, const QDateTime& maintenant,
                                     const pdf::PolicePtr& regulier, const pdf::PolicePtr& gras);

// --- Shared pagination
// Rows on the first page and on each later one of a page `hauteur` high under a table head `tete`.
std::pair<int, int> lignesParPage(double hauteur, double tete);
// The [first, past-the-end) rows of each page; the total row needs `lignesTotal` free rows on the
// last page, else it goes alone on one more page. No row: one page.
QList<std::pair<qsizetype, qsizetype>> paginer(qsizetype n, int premiere, int suivantes, int lignesTotal);

// --- Product flows
struct FluxPdfArgs {
    ConfigCave config;
    QList<ProduitSortiCategorie> categories;
    bool ventes = true, defectueux = false, entrees = false;
    QDate debut, fin;
    QSet<QString> colonnesMasquees;  // "produit", "categorie", "marge", "taux_marge"
};

struct ColonneFlux {
    QString titre;
    double largeur = 0;  // nominal, in points
    int bloc = 0;        // 0 category, 1 product, 2 entries, 3 sales, 4 defective, 5 margin
    bool totalCategorie = false;
};

struct LigneFlux {
    bool premiere = true;
    QString produitNom;
    std::optional<ProduitSortiLignePrix> vente;
    std::optional<ProduitSortiLigneAchat> reception;
    Quantite qteDefect;
    Montant valeurDefect;
    std::optional<Montant> marge;
    std::optional<Montant> montantVendu;  // the margin's base
    QString categorieNom;                 // category mode
    std::optional<Montant> catTotalEntree, catTotal, catTotalDefectueux;
};

struct GroupeFlux {
    QString nom;
    qsizetype debut = 0, fin = 0;
    Montant totalEntree, totalVente, valeurDefect;
};

struct MiseEnPageFlux {
    bool colCategorie = true, colProduit = true, categoriesSeules = false, marge = false, taux = false;
    QList<ColonneFlux> colonnes;
    pdf::FormatPage format;
    double taille = 10;
    QList<LigneFlux> lignes;
    QList<GroupeFlux> groupes;
    QList<std::pair<qsizetype, qsizetype>> pages;
};

// Average purchase price: received amount over received units, else the current purchase price.
Montant paMoyenProduit(const ProduitSortiProduit& p);
MiseEnPageFlux miseEnPageFlux(const FluxPdfArgs& a);
QByteArray genererFluxPdfBytesV2(const FluxPdfArgs& a, const QDateTime& maintenant, const pdf::PolicePtr& regulier,
                                 const pdf::PolicePtr& gras);

// --- Inventory corrections
struct CorrectionsPdfArgs {
    ConfigCave config;
    QList<CorrectionCategorie> categories;
    QDate debut, fin;
};
QByteArray genererCorrectionsPdfBytesV2(const CorrectionsPdfArgs& a, const QDateTime& maintenant,
                                        const pdf::PolicePtr& regulier, const pdf::PolicePtr& gras);

}  // namespace rapportsstock
