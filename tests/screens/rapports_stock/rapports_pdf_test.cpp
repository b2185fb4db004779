// The three stock-report documents read back with pdfinfo and pdftotext: rows per page and the page
// a full last page adds, the "Suite" and "rappel" marks of a category running over a break, the
// flow document's columns, orientation and base size by column count, its category-only mode and
// its rows, and the movement journal's page, columns and totals.

#include "core/utils/police_pdf.h"
#include "pdf/outils/lecture_pdf.h"
#include "platform/dates_stockage.h"
#include "screens/stock/rapports_stock_pdf.h"
#include "support/rendu.h"

#include <gtest/gtest.h>

using namespace rapportsstock;

namespace {

// Builds small sets of report data, runs them through the PDF generators and reads the resulting
// bytes back as pages, lines and text. Layout rules that need no document, such as rows per page,
// page splitting and column choice, are checked directly on the functions that compute them. Each
// of the three documents has its own builders and one helper that generates and reads it with the
// same fixed clock and fonts. The amounts are chosen so that each expected total can be traced to
// a unit price and a row count.
const QDateTime kMaintenant(QDate(2026, 3, 16), QTime(9, 5));
const QSizeF a4Portrait(595.28, 841.89), a4Paysage(841.89, 595.28), a5Paysage(595.28, 419.53);

// Turns the narrow no-break space and the no-break space into plain ones, so that expected amounts
// can be written as "1 300". Use it before searching for a grouped number.
QString normal(QString t) {
    t.replace(QChar(0x202F), QLatin1Char(' '));
    t.replace(QChar(0x00A0), QLatin1Char(' '));
    return t;
}

// The invoice format setting also picks the paper of the reports, so the flag switches a whole
// document between A4 and A5.
ConfigCave config(bool a5 = false, const QString& nom = QStringLiteral("Cave du Plateau")) {
    ConfigCave c;
    c.nom = nom;
    c.adresse = QStringLiteral("Rue 12, Ouaga");
    c.telephone = QStringLiteral("70 00 00 00");
    c.formatFacture = a5 ? QStringLiteral("A5") : QStringLiteral("A4");
    return c;
}

Montant fcfa(int v) { return Montant::unites(v); }
Quantite qte(int v) { return Quantite::entiere(v); }

// --- Corrections

CorrectionCategorie categorieCorrections(const QString& nom, int produits, int manquant = 1, int excedent = 0) {
    CorrectionCategorie c;
    c.categorie = nom;
    for (int i = 1; i <= produits; ++i) {
        CorrectionProduit p;
        // The number is padded to two digits so that a search for one product, such as P01, cannot
        // match another, such as P10 or P13.
        p.nom = QStringLiteral("%1-P%2").arg(nom).arg(i, 2, 10, QLatin1Char('0'));
        p.qteManquant = qte(manquant);
        p.valeurManquant = fcfa(500 * manquant);
        p.qteExcedent = qte(excedent);
        p.valeurExcedent = fcfa(500 * excedent);
        c.produits << p;
        // Net is surplus minus shortage: 20 products each short of one unit at 500 give -10 000.
        c.valeurNette += p.valeurExcedent - p.valeurManquant;
    }
    return c;
}

testpdf::LecturePdf corrections(const QList<CorrectionCategorie>& cats, bool a5 = false) {
    return testpdf::LecturePdf(genererCorrectionsPdfBytesV2({config(a5), cats, QDate(2026, 2, 14), QDate(2026, 3, 16)},
                                                            kMaintenant, loadPdfFont(), loadPdfFont({.bold = true})));
}

// Heights are in points. The head is the second argument of lignesParPage, 26 for the corrections
// and 42 for the flows, and it takes room from every page.
struct CasPage {
    const char* nom;
    double hauteur, tete;
    int premiere, suivantes;
};
class LignesParPage : public ::testing::TestWithParam<CasPage> {};
TEST_P(LignesParPage, PremiereEtSuivantes) {
    const CasPage& c = GetParam();
    EXPECT_EQ(lignesParPage(c.hauteur, c.tete), std::make_pair(c.premiere, c.suivantes));
}
// The first page holds one row fewer than the following ones in each case, because it alone
// carries the document title. The capacities found here are the ones the page-count tests below
// rely on.
INSTANTIATE_TEST_SUITE_P(Rapports, LignesParPage,
                         ::testing::Values(CasPage{"correctionsA4Portrait", 841.89, 26, 32, 33},
                                           CasPage{"correctionsA5Paysage", 419.53, 26, 13, 14},
                                           CasPage{"fluxA4Portrait", 841.89, 42, 31, 32},
                                           CasPage{"fluxA4Paysage", 595.28, 42, 20, 21},
                                           CasPage{"fluxA5Paysage", 419.53, 42, 12, 13}),
                         [](const auto& i) { return std::string(i.param.nom); });

struct CasPagination {
    const char* nom;
    qsizetype lignes;
    int lignesTotal;  // free rows the total row needs
    qsizetype pages;
};
class Pagination : public ::testing::TestWithParam<CasPagination> {};
TEST_P(Pagination, LaDernierePagePleineEnAjouteUne) {
    const CasPagination& c = GetParam();
    // 32 and 33 are the capacities of the corrections document on A4 portrait.
    const auto p = paginer(c.lignes, 32, 33, c.lignesTotal);
    ASSERT_EQ(p.size(), c.pages);
    // The second value of a range is its end, one past the last row, so the last range must end at
    // the row count; otherwise rows would be lost.
    EXPECT_EQ(p.last().second, c.lignes);
}
// The total row needs its own room on the last page. With 31 rows and 1 for the total, 32 fit on
// one page; 32 rows push the total to a second page, and 65 = 32 + 33 push it to a third. When the
// total needs 2 rows, 30 still fit and 31 do not. An empty list still gives one page.
INSTANTIATE_TEST_SUITE_P(Rapports, Pagination,
                         ::testing::Values(CasPagination{"aucuneLigne", 0, 1, 1}, CasPagination{"unePage", 31, 1, 1},
                                           CasPagination{"premierePleine", 32, 1, 2},
                                           CasPagination{"debordeDUne", 33, 1, 2},
                                           CasPagination{"deuxiemePleine", 65, 1, 3},
                                           CasPagination{"fluxUneLigneLibre", 31, 2, 2},
                                           CasPagination{"fluxDeuxLignesLibres", 30, 2, 1}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST(DocumentCorrections, SansCategorieUnePageDeTotaux) {
    const auto pdf = corrections({});
    ASSERT_EQ(pdf.pages(), 1);
    const QString t = normal(pdf.texte());
    EXPECT_TRUE(t.contains(QStringLiteral("CORRECTIONS D'INVENTAIRE")));
    EXPECT_TRUE(t.contains(QStringLiteral("Du 14/02/2026 au 16/03/2026")));
    EXPECT_TRUE(t.contains(QStringLiteral("Édité le : 16/03/2026 09:05")));
    EXPECT_TRUE(t.contains(QStringLiteral("TOTAL GÉNÉRAL")));
    EXPECT_TRUE(t.contains(QStringLiteral("+0")));
    EXPECT_TRUE(t.contains(QStringLiteral("Page 1 / 1")));
    const QStringList total = pdf.lignes().filter(QStringLiteral("TOTAL GÉNÉRAL"));
    ASSERT_EQ(total.size(), 1);
    // The four quantity and value cells print a dash for zero, while the net prints "+0". The
    // label holds no hyphen, so the count is exact.
    EXPECT_EQ(total.first().count(QLatin1Char('-')), 4);
}

TEST(DocumentCorrections, TrenteDeuxLignesRemplissentLaPremierePage) {
    // 32 rows fill the first page exactly, which leaves the second with the total row and no
    // product.
    const auto pdf = corrections({categorieCorrections(QStringLiteral("Bières"), 32)});
    ASSERT_EQ(pdf.pages(), 2);
    EXPECT_EQ(pdf.taillePage(1), a4Portrait);
    const QString p1 = pdf.textePage(1), p2 = normal(pdf.textePage(2));
    EXPECT_TRUE(p1.contains(QStringLiteral("Bières-P32")));
    EXPECT_FALSE(p1.contains(QStringLiteral("TOTAL GÉNÉRAL")));
    EXPECT_FALSE(p2.contains(QStringLiteral("Bières-P")));
    EXPECT_FALSE(p2.contains(QStringLiteral("CORRECTIONS D'INVENTAIRE")));
    // The printing date and the column headings are repeated on the second page, but the title is
    // not.
    EXPECT_TRUE(p2.contains(QStringLiteral("Édité le : 16/03/2026 09:05")));
    EXPECT_TRUE(p2.contains(QStringLiteral("Qté Manq.")));
    EXPECT_TRUE(p2.contains(QStringLiteral("TOTAL GÉNÉRAL")));
    // 32 products x 500 of shortage.
    EXPECT_TRUE(p2.contains(QStringLiteral("-16 000")));
    EXPECT_TRUE(p2.contains(QStringLiteral("Page 2 / 2")));

    // One row fewer leaves the place the total needs.
    EXPECT_EQ(corrections({categorieCorrections(QStringLiteral("Bières"), 31)}).pages(), 1);
}

TEST(DocumentCorrections, UneCategorieSurDeuxPagesPorteSuiteEtRappel) {
    // The first page takes the 20 beers and 12 wines, the second the remaining 8 wines, so only
    // the wines run over the break. Each wine has 2 units of surplus at 500, which makes +20 000
    // against -10 000 for the beers.
    const auto pdf = corrections(
        {categorieCorrections(QStringLiteral("Bières"), 20), categorieCorrections(QStringLiteral("Vins"), 20, 0, 2)});
    ASSERT_EQ(pdf.pages(), 2);
    const QString p1 = normal(pdf.textePage(1)), p2 = normal(pdf.textePage(2));
    EXPECT_TRUE(p1.contains(QStringLiteral("Vins")));
    testsupport::capturer(pdf.image(1, 100), QStringLiteral("pdf_corrections_p1"));
    testsupport::capturer(pdf.image(2, 100), QStringLiteral("pdf_corrections_p2"));
    // The category is marked as continued only on the page where it resumes, not where it starts.
    EXPECT_FALSE(p1.contains(QStringLiteral("(Suite)")));
    EXPECT_TRUE(p2.contains(QStringLiteral("Vins")));
    EXPECT_TRUE(p2.contains(QStringLiteral("(Suite)")));
    EXPECT_TRUE(p2.contains(QStringLiteral("(rappel)")));
    EXPECT_EQ(p2.count(QStringLiteral("+20 000")), 1);  // the category total again, the grand total nets to 10 000
    EXPECT_TRUE(p2.contains(QStringLiteral("+10 000")));
    EXPECT_TRUE(p1.contains(QStringLiteral("-10 000")));  // the shortage category, in red without "+"
}

TEST(DocumentCorrections, A5PaysageTreizeLignes) {
    // 14 rows are one more than the first A5 page holds, so the last product moves to the second
    // page.
    const auto pdf = corrections({categorieCorrections(QStringLiteral("Bières"), 14)}, true);
    ASSERT_EQ(pdf.pages(), 2);
    EXPECT_EQ(pdf.taillePage(1), a5Paysage);
    EXPECT_TRUE(pdf.textePage(1).contains(QStringLiteral("Bières-P13")));
    EXPECT_TRUE(pdf.textePage(2).contains(QStringLiteral("Bières-P14")));
}

TEST(DocumentCorrections, NomsSurUneLigneEtTiretsSansValeur) {
    // Line breaks of the three kinds are put inside the names, because a name that kept one would
    // spill out of its single table row.
    CorrectionCategorie c = categorieCorrections(QStringLiteral("Spiri\r\ntueux\n"), 1, 2, 0);
    c.produits.first().nom = QStringLiteral("  Vieux\rrhum ");
    const auto pdf = corrections({c});
    const QStringList l = pdf.lignes();
    const QStringList rhum = l.filter(QStringLiteral("Vieux rhum"));
    ASSERT_EQ(rhum.size(), 1);
    // 2 missing units x 500.
    EXPECT_TRUE(normal(rhum.first()).contains(QStringLiteral("1 000")));
    EXPECT_GE(rhum.first().count(QLatin1Char('-')), 2);  // no surplus: two dashes
    EXPECT_TRUE(pdf.texte().contains(QStringLiteral("Spiri tueux")));
    // A carriage return followed by a line feed counts as one break. Breaks inside the text become
    // one space, and those at the ends disappear.
    EXPECT_EQ(pdfSafe(QStringLiteral("\r\nA\rB\nC\r\n")), QStringLiteral("A B C"));
}

// --- Product flows

ProduitSortiProduit produitFlux(qint64 id, const QString& nom, QList<std::pair<int, int>> ventes,
                                QList<std::pair<int, int>> receptions = {}, int defect = 0, int pv = 700,
                                int pa = 400) {
    // Sales and receptions are pairs of unit price and quantity. The defaults are a selling price
    // of 700 and a current purchase price of 400.
    ProduitSortiProduit p;
    p.id = id;
    p.nom = nom;
    p.prixStandard = fcfa(pv);
    p.paMoyenActuel = fcfa(pa);
    for (const auto& [prix, q] : ventes) p.lignesVente << ProduitSortiLignePrix{fcfa(prix), qte(q), fcfa(prix * q)};
    // A product without sales gets one default line, so it still has a sale entry to lay out.
    if (p.lignesVente.isEmpty()) p.lignesVente << ProduitSortiLignePrix{};
    for (const auto& [prix, q] : receptions)
        p.lignesReception << ProduitSortiLigneAchat{fcfa(prix), qte(q), fcfa(prix * q)};
    p.qteDefectueux = qte(defect);
    return p;
}

ProduitSortiCategorie categorieFlux(const QString& nom, QList<ProduitSortiProduit> produits) {
    ProduitSortiCategorie c;
    c.categorie = nom;
    c.produits = produits;
    for (const auto& p : produits) {
        for (const auto& v : p.lignesVente) c.totalVentes += v.montant;
        for (const auto& r : p.lignesReception) c.totalReceptions += r.montant;
        // Defective units are valued at the standard selling price, not at the purchase price: 2
        // at 650 make 1 300.
        c.valeurDefectueux += p.prixStandard * p.qteDefectueux;
    }
    return c;
}

// Each product sells one unit at 700, so a category of n products totals 700 x n and takes n rows.
ProduitSortiCategorie serieFlux(const QString& nom, int n) {
    QList<ProduitSortiProduit> p;
    for (int i = 1; i <= n; ++i)
        p << produitFlux(i, QStringLiteral("%1-%2").arg(nom).arg(i, 2, 10, QLatin1Char('0')), {{700, 1}});
    return categorieFlux(nom, p);
}

// The hidden columns are given by key, such as "produit" or "marge", not by their printed title.
FluxPdfArgs argsFlux(QList<ProduitSortiCategorie> cats, bool ventes, bool defect, bool entrees, bool a5 = false,
                     QSet<QString> masques = {}) {
    return {config(a5), std::move(cats), ventes, defect, entrees, QDate(2026, 2, 14), QDate(2026, 3, 16), masques};
}

testpdf::LecturePdf flux(const FluxPdfArgs& a) {
    return testpdf::LecturePdf(genererFluxPdfBytesV2(a, kMaintenant, loadPdfFont(), loadPdfFont({.bold = true})));
}

// The count is that of the columns left after the options and the hidden ones; the size is the
// base font size.
struct CasColonnes {
    const char* nom;
    bool ventes, defect, entrees, a5;
    QSet<QString> masques;
    int colonnes;
    bool paysage;
    double taille;
};
class ColonnesFlux : public ::testing::TestWithParam<CasColonnes> {};
TEST_P(ColonnesFlux, OrientationEtTaille) {
    const CasColonnes& c = GetParam();
    // No categories are passed, so orientation and size here depend on the columns and the paper,
    // not on the content.
    const MiseEnPageFlux mp = miseEnPageFlux(argsFlux({}, c.ventes, c.defect, c.entrees, c.a5, c.masques));
    EXPECT_EQ(mp.colonnes.size(), c.colonnes);
    EXPECT_EQ(mp.format.orientation() == pdf::Orientation::Paysage, c.paysage);
    EXPECT_EQ(mp.taille, c.taille);
}
// Category and product make 2 columns, sales add 6, defective units 3 and entries 4: 2 + 6 + 3 + 4
// = 15 with everything on. A4 stays portrait at 10 columns and turns at 11, while A5 stays
// portrait at 8 and turns at 9. The base size is 10 for 8 to 10 columns, then 9 at 11; 15 columns
// get 7 on A4 and 6 on A5, and 5 or 6 columns get 11.
INSTANTIATE_TEST_SUITE_P(
    Rapports, ColonnesFlux,
    ::testing::Values(CasColonnes{"ventesSeulesA4", true, false, false, false, {}, 8, false, 10},
                      CasColonnes{"toutA4", true, true, true, false, {}, 15, true, 7},
                      CasColonnes{"toutA5", true, true, true, true, {}, 15, true, 6},
                      CasColonnes{"a5HuitPortrait", true, false, false, true, {}, 8, false, 10},
                      CasColonnes{"a5NeufPaysage", true, true, false, true, {"marge", "taux_marge"}, 9, true, 10},
                      CasColonnes{"a4DixPortrait", true, false, true, false, {"marge", "taux_marge"}, 10, false, 10},
                      CasColonnes{"a4OnzePaysage", true, false, true, false, {"marge"}, 11, true, 9},
                      CasColonnes{"cinqColonnes", false, true, false, false, {}, 5, false, 11},
                      CasColonnes{"categoriesSeules", true, true, true, false, {"produit"}, 6, false, 11}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST(DocumentFlux, VentesSeulesHuitColonnes) {
    const MiseEnPageFlux mp = miseEnPageFlux(argsFlux({}, true, false, false));
    QStringList t;
    for (const auto& c : mp.colonnes) t << c.titre;
    // The order of the titles is the printed order. The line break in the last one splits its
    // heading over two lines.
    EXPECT_EQ(t, QStringList({"Catégorie", "Produit", "Prix Vente", "Qté Vendue", "Montant Vendu", "Mt Vendu/Cat.",
                              "Marge", "Taux de\nmarge"}));
}

TEST(DocumentFlux, DeuxPrixTroisAchatsTroisRangs) {
    const auto cat = categorieFlux(
        QStringLiteral("Bières"),
        {produitFlux(1, QStringLiteral("Castel"), {{600, 2}, {700, 3}}, {{300, 6}, {350, 6}, {400, 12}}, 2, 650)});
    const FluxPdfArgs a = argsFlux({cat}, true, true, true);
    const MiseEnPageFlux mp = miseEnPageFlux(a);
    // A product takes as many rows as the longer of its two lists: 2 sale prices and 3 purchases
    // give 3 rows, the last one without a sale.
    ASSERT_EQ(mp.lignes.size(), 3);
    EXPECT_TRUE(mp.lignes.at(0).premiere);
    EXPECT_FALSE(mp.lignes.at(2).vente.has_value());
    EXPECT_TRUE(mp.lignes.at(2).reception.has_value());
    ASSERT_EQ(mp.groupes.size(), 1);
    // The end of a group is exclusive, so rows 0 to 2 give 3.
    EXPECT_EQ(mp.groupes.first().fin, 3);
    // Average purchase price: 1800 + 2100 + 4800 over 24 units = 362.50.
    EXPECT_EQ(paMoyenProduit(cat.produits.first()), Montant::centimes(36250));
    // The margin uses the average purchase price, not that of the purchase printed on the same
    // row: (600 - 362.50) x 2 = 475.
    EXPECT_EQ(*mp.lignes.at(0).marge, (fcfa(600) - Montant::centimes(36250)) * qte(2));

    const auto pdf = flux(a);
    const QStringList castel = pdf.lignes().filter(QStringLiteral("Castel"));
    // The product name is printed on each of its rows, not only the first.
    ASSERT_EQ(castel.size(), 3);
    testsupport::capturer(pdf.image(1, 100), QStringLiteral("pdf_flux_complet"));
    // The defective value on the first row only, then as the category's label and the grand total.
    EXPECT_TRUE(normal(castel.at(0)).contains(QStringLiteral("1 300")));
    EXPECT_EQ(normal(pdf.texte()).count(QStringLiteral("1 300")), 3);
    EXPECT_GE(castel.at(2).count(QLatin1Char('-')), 3);  // no third sale price
}

TEST(DocumentFlux, SansReceptionLePrixDAchatActuelEtMargeNegative) {
    const auto cat =
        categorieFlux(QStringLiteral("Vins"), {produitFlux(1, QStringLiteral("Merlot"), {{300, 2}}, {}, 0, 700, 400),
                                               produitFlux(2, QStringLiteral("Rosé"), {})});
    const MiseEnPageFlux mp = miseEnPageFlux(argsFlux({cat}, true, false, false));
    // Without a reception the current purchase price of 400 is used, giving (300 - 400) x 2 =
    // -200.
    EXPECT_EQ(*mp.lignes.at(0).marge, fcfa(-200));
    const auto pdf = flux(argsFlux({cat}, true, false, false));
    const QString merlot = normal(pdf.lignes().filter(QStringLiteral("Merlot")).value(0));
    EXPECT_TRUE(merlot.contains(QStringLiteral("-200")));
    // The rate is taken on the sales amount: -200 / 600 = -33.3 %. With no sales that divisor
    // would be zero, which is why the second product shows no rate.
    EXPECT_TRUE(merlot.contains(QStringLiteral("-33.3 %")));
    const QString rose = pdf.lignes().filter(QStringLiteral("Rosé")).value(0);
    EXPECT_FALSE(rose.contains(QLatin1Char('%')));  // nothing sold: a blank rate
}

TEST(DocumentFlux, CategoriesSeulesUneLigneParCategorie) {
    // Hiding the product column switches the document to one row per category, whatever the number
    // of products.
    const FluxPdfArgs a = argsFlux({serieFlux(QStringLiteral("Bières"), 3), serieFlux(QStringLiteral("Vins"), 2)}, true,
                                   true, true, false, {QStringLiteral("produit")});
    const MiseEnPageFlux mp = miseEnPageFlux(a);
    EXPECT_EQ(mp.lignes.size(), 2);
    // Groups tie the product rows of a category together, so they have no use when each category
    // is a single row.
    EXPECT_TRUE(mp.groupes.isEmpty());
    const auto pdf = flux(a);
    const QString t = normal(pdf.texte());
    EXPECT_FALSE(t.contains(QStringLiteral("Bières-01")));
    testsupport::capturer(pdf.image(1, 100), QStringLiteral("pdf_flux_categories"));
    // The sales amount is already that of the category here, so a separate category column would
    // repeat it. The unit price also goes, as it has no single value for a category.
    EXPECT_FALSE(t.contains(QStringLiteral("Mt Vendu/Cat.")));
    EXPECT_FALSE(t.contains(QStringLiteral("Prix Vente")));
    EXPECT_TRUE(t.contains(QStringLiteral("Montant Vendu")));
    EXPECT_TRUE(t.contains(QStringLiteral("RETRAITS DÉFECTUEUX")));
    EXPECT_TRUE(t.contains(QStringLiteral("2 100")));  // the beers' sales
    // 3 x 700 = 2 100 for the beers and 2 x 700 = 1 400 for the wines.
    EXPECT_TRUE(t.contains(QStringLiteral("3 500")));  // the grand total of sales
}

TEST(DocumentFlux, LeTotalPasseSeulSurUnePageEtLaSuiteDeLaCategorie) {
    // A4 portrait, sales only: 31 rows on the first page; 30 leave 22 points, less than the 32 the
    // total row needs.
    const auto pdf = flux(argsFlux({serieFlux(QStringLiteral("Bières"), 30)}, true, false, false));
    ASSERT_EQ(pdf.pages(), 2);
    EXPECT_EQ(pdf.taillePage(1), a4Portrait);
    EXPECT_FALSE(pdf.textePage(1).contains(QStringLiteral("TOTAL GÉNÉRAL")));
    EXPECT_TRUE(pdf.textePage(2).contains(QStringLiteral("TOTAL GÉNÉRAL")));
    EXPECT_TRUE(pdf.textePage(2).contains(QStringLiteral("Page 2 / 2")));
    // 29 rows leave two free, enough for the total, so everything stays on one page.
    EXPECT_EQ(flux(argsFlux({serieFlux(QStringLiteral("Bières"), 29)}, true, false, false)).pages(), 1);

    // 31 rows go on the first page and 9 on the second, so this time the category itself crosses
    // the break.
    const auto long_ = flux(argsFlux({serieFlux(QStringLiteral("Bières"), 40)}, true, false, false));
    ASSERT_EQ(long_.pages(), 2);
    const QString p2 = normal(long_.textePage(2));
    testsupport::capturer(long_.image(2, 100), QStringLiteral("pdf_flux_suite"));
    EXPECT_TRUE(p2.contains(QStringLiteral("(Suite)")));
    EXPECT_TRUE(p2.contains(QStringLiteral("(rappel)")));
    // The repeated category total covers all 40 products, 40 x 700, not just the 9 on this page.
    EXPECT_TRUE(p2.contains(QStringLiteral("28 000")));
    EXPECT_FALSE(p2.contains(QStringLiteral("FLUX PRODUITS")));
    EXPECT_TRUE(long_.textePage(1).contains(QStringLiteral("FLUX PRODUITS")));
}

TEST(DocumentFlux, BoutiqueSansNomEtPaysage) {
    FluxPdfArgs a = argsFlux({serieFlux(QStringLiteral("Bières"), 2)}, true, true, true);
    // An empty shop name must not leave the heading blank: a default name is printed instead.
    a.config.nom.clear();
    const auto pdf = flux(a);
    EXPECT_EQ(pdf.taillePage(1), a4Paysage);
    EXPECT_TRUE(pdf.texte().contains(QStringLiteral("TOLVANE")));
    EXPECT_TRUE(pdf.texte().contains(QStringLiteral("ENTRÉES")));
}

// --- Movements

StockMouvement mouvement(const char* type, int q, const QString& quand = QStringLiteral("2026-03-10 14:30:00")) {
    StockMouvement m;
    m.type = QString::fromLatin1(type);
    m.produitNom = QStringLiteral("Castel 65cl");
    m.quantite = qte(q);
    m.stockAvant = qte(10);
    // Only an entry adds to the stock of 10; any other type given here subtracts, so a correction
    // of 3 ends at 7.
    m.stockApres = qte(10 + (m.type == QLatin1String("entree") ? q : -q));
    m.motif = QStringLiteral("Vente");
    m.userNom = QStringLiteral("Awa Diop");
    m.createdAt = QDateTime::fromString(quand, datesstockage::kInstant);  // invalid when unreadable
    return m;
}

testpdf::LecturePdf mouvements(const MouvementsPdfArgs& a) {
    return testpdf::LecturePdf(genererMouvementsPdfBytes(a, kMaintenant, loadPdfFont(), loadPdfFont({.bold = true})));
}

TEST(DocumentMouvements, PaysageEnTeteEtTotaux) {
    // The last four numbers are the counters by type, starting with entries and sales. The caller
    // supplies them, so they have to agree with the 5 and 7 movements added below.
    MouvementsPdfArgs a{config(), {}, QStringLiteral("Tous les mouvements"), true, 5, 7, 0, 0};
    for (int i = 0; i < 5; ++i) a.mouvements << mouvement("entree", 2);
    for (int i = 0; i < 7; ++i) a.mouvements << mouvement("sortie", 1);
    const auto pdf = mouvements(a);
    EXPECT_EQ(pdf.taillePage(1), a4Paysage);
    testsupport::capturer(pdf.image(1, 100), QStringLiteral("pdf_mouvements"));
    const QString t = normal(pdf.texte());
    EXPECT_TRUE(t.contains(QStringLiteral("MOUVEMENTS DE STOCK")));
    EXPECT_TRUE(t.contains(QStringLiteral("Tél : 70 00 00 00")));
    EXPECT_TRUE(t.contains(QStringLiteral("Édité le : 16/03/2026")));
    EXPECT_TRUE(t.contains(QStringLiteral("10/03/26 14:30")));
    const QStringList brut = pdf.lignesBrutes();
    EXPECT_EQ(brut.filter(QStringLiteral("Quantité")).value(0),
              QStringLiteral("Date Produit Type Quantité Avant Après Motif Par"));
    // The raw lines hold single spaces where the generated text has two on each side of the bar,
    // so this literal differs from the one checked through totauxMouvements.
    EXPECT_TRUE(brut.contains(QStringLiteral("12 mouvements | 5 entr. | 7 sort.")));
    EXPECT_TRUE(t.contains(QStringLiteral("Page 1 / 1")));
    // The total of movements comes from the list, the rest from the counters; those at zero are
    // left out.
    EXPECT_EQ(totauxMouvements({{}, {mouvement("sortie", 1)}, {}, true, 0, 1, 0, 0}),
              QStringLiteral("1 mouvement  |  1 sort."));
}

TEST(DocumentMouvements, FiltreDeTypeSansColonneTypeEtDateIllisibleVide) {
    MouvementsPdfArgs a{config(true, QString()),
                        {mouvement("correction_manuelle", 3, QStringLiteral("hier"))},
                        QStringLiteral("Type : Ajustements"),
                        false,
                        0,
                        0,
                        0,
                        0};
    a.config.adresse.clear();
    const auto pdf = mouvements(a);
    EXPECT_EQ(pdf.taillePage(1), a5Paysage);
    const QString t = normal(pdf.texte());
    EXPECT_TRUE(t.contains(QStringLiteral("TOLVANE")));
    // The flag is false, so the type column is missing between product and quantity; the subtitle
    // gives the type instead.
    EXPECT_EQ(pdf.lignesBrutes().filter(QStringLiteral("Quantité")).value(0),
              QStringLiteral("Date Produit Quantité Avant Après Motif Par"));
    EXPECT_TRUE(t.contains(QStringLiteral("Type : Ajustements")));
    // The quantity is stored as a positive 3; the minus sign is added when the row is printed, as
    // the movement is not an entry.
    EXPECT_TRUE(t.contains(QStringLiteral("-3")));
    // A date that did not read is missing: the row prints none, and never the time of printing.
    const QString ligne = pdf.lignesBrutes().filter(QStringLiteral("-3")).value(0);
    // An empty line would pass the next check without proving anything, so the row must be found
    // first.
    EXPECT_FALSE(ligne.isEmpty());
    // No other field of the row contains a slash, so finding one would mean that a date was
    // printed.
    EXPECT_FALSE(ligne.contains(u'/')) << ligne.toStdString();
}

TEST(DocumentMouvements, MilleMouvementsSurPlusieursPages) {
    MouvementsPdfArgs a{config(), {}, QStringLiteral("Tous les mouvements"), true, 0, 1000, 0, 0};
    for (int i = 0; i < 1000; ++i) a.mouvements << mouvement("sortie", 1);
    const auto pdf = mouvements(a);
    ASSERT_GT(pdf.pages(), 10);
    const QString derniere = pdf.textePage(pdf.pages());
    EXPECT_TRUE(derniere.contains(QStringLiteral("MOUVEMENTS DE STOCK")));  // the header on every page
    // The count is printed without a thousands separator, unlike the amounts of the other
    // documents.
    EXPECT_TRUE(derniere.contains(QStringLiteral("1000 mouvements")));
    // Both places in the text are filled with the same page count, so the last page must give
    // itself the final number.
    EXPECT_TRUE(derniere.contains(QStringLiteral("Page %1 / %1").arg(pdf.pages())));
}

}  // namespace
