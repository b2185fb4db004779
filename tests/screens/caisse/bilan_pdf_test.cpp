// The product balance's printouts read back with pdfinfo and pdftotext: the page format and
// orientation by column count, the lines per page and the page carrying the totals, the period
// texts and file names, and the roll ticket's height and total.

#include "core/utils/police_pdf.h"
#include "pdf/outils/lecture_pdf.h"
#include "screens/caisse/bilan_produits_pdf.h"
#include "screens/caisse/colonnes_bilan.h"

#include <gtest/gtest.h>

using namespace bilanproduits;

namespace {

// Renders small product balances to PDF bytes and reads them back, so the checks bear on what a
// printed page really holds. Sheets go through documentBilan, which picks the page format from the
// number of visible columns before calling _construirePdf, while roll tickets go straight to
// _construireTicketPdf. The lines come from serieBilan, whose figures agree with each other: a
// stock going from 10 to 8 gives 2 sold, and 2 at 500 makes the recorded 1000. Expected totals are
// therefore 1000 per line, less the lines whose initial stock a test removes.
QList<RapportStockLigne> serieBilan(int n) {
    QList<RapportStockLigne> r;
    for (int i = 1; i <= n; ++i) {
        RapportStockLigne l;
        l.nom = QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
        l.stockInitial = Quantite::entiere(10);
        l.stockFinal = Quantite::entiere(8);
        l.pvStandard = Montant::unites(500);
        l.qteVendue = Quantite::entiere(2);
        l.montantVendu = Montant::unites(1000);
        r << l;
    }
    return r;
}

// Hides the optional keys, in catalogue order, until `colonnes` columns are left.
QSet<QString> masquesPour(int colonnes) {
    // The order decides which counts can be reached. From 17 columns the first three keys lead to
    // 14, "echange" takes three at once and leads to 11, then "retour", "cmde" and
    // "stock_consigne_initial" lead to 10, 9 and 8.
    const QStringList cles{
        "stock_consigne_final",   "stock_final",          "qte_defectueux", "echange", "retour", "cmde",
        "stock_consigne_initial", "montant_vendu_deduit", "stock_initial"};
    QSet<QString> m;
    for (const QString& c : cles) {
        // The columns are counted again before each key because one key can remove several. A
        // target of 12 is jumped over and yields 11, and a target too low for the list returns
        // with every key hidden.
        if (_colonnesActives(m).size() <= colonnes) break;
        m.insert(c);
    }
    return m;
}

QByteArray documentBilan(bool a4, const DonneesBilan& d) {
    ConfigCave config;
    config.nom = QStringLiteral("Cave du Plateau");
    // The format depends on the columns left after hiding, so it must be computed from the same
    // masks that _construirePdf receives in `d`.
    const pdf::FormatPage f = formatDocumentBilan(a4, int(_colonnesActives(d.masques).size()));
    return _construirePdf(config, a4, f, d, loadPdfFont(), loadPdfFont({.bold = true}));
}

// One sheet case: the paper, the number of visible columns to reach, and the page size expected in
// points.
struct CasFormat {
    const char* nom;
    bool a4;
    int colonnes;
    QSizeF taille;
};

class FormatDocumentBilan : public ::testing::TestWithParam<CasFormat> {};

TEST_P(FormatDocumentBilan, TailleEtOrientation) {
    const CasFormat& c = GetParam();
    const QSet<QString> m = masquesPour(c.colonnes);
    // Stops the test when masquesPour has jumped over the wanted count, since the page size would
    // then belong to another case.
    ASSERT_EQ(_colonnesActives(m).size(), c.colonnes);
    const testpdf::LecturePdf pdf(documentBilan(c.a4, {serieBilan(3), m, std::nullopt, std::nullopt}));
    const QSizeF t = pdf.taillePage(1);
    EXPECT_NEAR(t.width(), c.taille.width(), 0.005);
    EXPECT_NEAR(t.height(), c.taille.height(), 0.005);
}

// Sizes in points, 72 to the inch, so 210 mm is 595.28. Landscape swaps the sides, and the long
// side of A5 is the short side of A4.
const QSizeF a4Portrait(595.28, 841.89), a4Paysage(841.89, 595.28), a5Portrait(419.53, 595.28),
    a5Paysage(595.28, 419.53);

// The cases sit on both sides of each switch to landscape: A4 is still portrait at 10 columns and
// turns at 11, A5 is still portrait at 8 and turns at 9.
INSTANTIATE_TEST_SUITE_P(Colonnes, FormatDocumentBilan,
                         ::testing::Values(CasFormat{"A4DixColonnesPortrait", true, 10, a4Portrait},
                                           CasFormat{"A4OnzeColonnesPaysage", true, 11, a4Paysage},
                                           CasFormat{"A4ToutesPaysage", true, 17, a4Paysage},
                                           CasFormat{"A5HuitColonnesPortrait", false, 8, a5Portrait},
                                           CasFormat{"A5NeufColonnesPaysage", false, 9, a5Paysage},
                                           CasFormat{"A5ToutesPaysage", false, 17, a5Paysage}),
                         [](const auto& i) { return std::string(i.param.nom); });

// The argument is the page height in points. The pair gives the lines of the first page, then
// those of a following page, which holds two more on the three real heights. At 100 points both
// stay at 1 instead of falling to zero.
TEST(PaginationBilan, LignesParPage) {
    EXPECT_EQ(lignesParPageBilan(841.89), std::make_pair(30, 32));
    EXPECT_EQ(lignesParPageBilan(595.28), std::make_pair(19, 21));
    EXPECT_EQ(lignesParPageBilan(419.53), std::make_pair(11, 13));
    EXPECT_EQ(lignesParPageBilan(100), std::make_pair(1, 1));
}

// The totals row takes the place of one line. With 19 lines the first page has no room left and
// the row moves to page 2, whereas 18 lines leave it room on a single page.
TEST(PaginationBilan, PremierePagePleineLesTotauxPassentALaSuivante) {
    // Every column on A4, landscape: 19 lines fill the first page.
    const testpdf::LecturePdf pdf(documentBilan(true, {serieBilan(19), {}, std::nullopt, std::nullopt}));
    // Must hold before page 2 is read below.
    ASSERT_EQ(pdf.pages(), 2);
    const QString p1 = pdf.textePage(1), p2 = pdf.textePage(2);
    EXPECT_TRUE(p1.contains(QStringLiteral("CAVE DU PLATEAU")));
    EXPECT_TRUE(p1.contains(QStringLiteral("BILAN DE PRODUITS")));
    EXPECT_TRUE(p1.contains(QStringLiteral("P19")));
    EXPECT_FALSE(p1.contains(QStringLiteral("TOTAL")));
    EXPECT_TRUE(p1.contains(QStringLiteral("Page 1 / 2")));
    EXPECT_FALSE(p2.contains(QStringLiteral("BILAN DE PRODUITS")));
    EXPECT_TRUE(p2.contains(QStringLiteral("Depuis la dernière vérification et correction du stock")));
    EXPECT_TRUE(p2.contains(QStringLiteral("MONTANT")));  // the headings again
    EXPECT_TRUE(p2.contains(QStringLiteral("TOTAL")));
    EXPECT_TRUE(p2.contains(QStringLiteral("19 000")));  // the recorded sales total
    EXPECT_TRUE(p2.contains(QStringLiteral("Page 2 / 2")));

    const testpdf::LecturePdf court(documentBilan(true, {serieBilan(18), {}, std::nullopt, std::nullopt}));
    EXPECT_EQ(court.pages(), 1);
    EXPECT_TRUE(court.textePage(1).contains(QStringLiteral("TOTAL")));
}

// An empty balance still yields a page, but the totals row is left out rather than printed with
// zeros.
TEST(PaginationBilan, SansLigneUnePageSansTotal) {
    const testpdf::LecturePdf pdf(documentBilan(true, {{}, {}, std::nullopt, std::nullopt}));
    EXPECT_EQ(pdf.pages(), 1);
    EXPECT_FALSE(pdf.texte().contains(QStringLiteral("TOTAL")));
}

// The sheet text gives the closing date alone, the ticket text adds its time, and a missing day
// concerned drops its whole part together with the dash.
TEST(PeriodeBilan, TextesEtNomsDeFichier) {
    const QDate jc(2024, 3, 5);
    const QDateTime da(QDate(2024, 3, 6), QTime(7, 30));
    EXPECT_EQ(_periodeTexte(jc, da), QStringLiteral("Jour concerné : 05/03/2024 — Date d'arrêt : 06/03/2024"));
    EXPECT_EQ(_periodeTexteTicket(jc, da),
              QStringLiteral("Jour concerné : 05/03/2024 — Date d'arrêt : 06/03/2024 07:30"));
    EXPECT_EQ(_periodeTexte(std::nullopt, da), QStringLiteral("Date d'arrêt : 06/03/2024"));
    // The date in the name is the first one available: the day concerned (5 March), else the
    // closing date (6 March), else the date passed last (1 April). The leading flag only changes
    // the prefix.
    EXPECT_EQ(nomFichierBilan(false, jc, da, QDate(2024, 4, 1)), QStringLiteral("BilanProduits_05-03-2024"));
    EXPECT_EQ(nomFichierBilan(true, jc, da, QDate(2024, 4, 1)), QStringLiteral("BilanProduitsTicket_05-03-2024"));
    EXPECT_EQ(nomFichierBilan(false, std::nullopt, da, QDate(2024, 4, 1)), QStringLiteral("BilanProduits_06-03-2024"));
    EXPECT_EQ(nomFichierBilan(false, std::nullopt, std::nullopt, QDate(2024, 4, 1)),
              QStringLiteral("BilanProduits_01-04-2024"));

    const testpdf::LecturePdf pdf(documentBilan(false, {serieBilan(2), {}, jc, da}));
    const QString t = pdf.texte(false);
    EXPECT_TRUE(t.contains(QStringLiteral("Jour concerné : 05/03/2024")));
    EXPECT_TRUE(t.contains(QStringLiteral("Date d'arrêt : 06/03/2024")));
    EXPECT_FALSE(t.contains(QStringLiteral("07:30")));
}

// The expected height is 20 per line plus 84 + 26, and 20 more when there is a footer: 40 lines
// give 800 + 110 = 910 without a footer and 930 with one.
TEST(TicketBilan, HauteurColonnesEtTotal) {
    TicketPrinterConfig tp;
    tp.formatPapier = QStringLiteral("58");
    tp.piedTicket = QStringLiteral("Merci");
    EXPECT_NEAR(_formatTicketBilan(tp, 40).taille().height(), 930, 0.01);
    tp.piedTicket.clear();
    EXPECT_NEAR(_formatTicketBilan(tp, 40).taille().height(), 910, 0.01);

    ConfigCave config;
    config.nom = QStringLiteral("Cave du Plateau");
    tp.formatPapier = QStringLiteral("80");
    tp.piedTicket = QStringLiteral("Merci de votre visite");
    QList<RapportStockLigne> lignes = serieBilan(3);
    // The ticket's total adds the deduced amounts, not the recorded ones. The two lines that keep
    // their initial stock give 2 × 1000, hence "2 000 FCFA" below, where the recorded sales would
    // make 3 000.
    lignes[2].stockInitial.reset();  // no derived figure: counts 0 in the total
    const testpdf::LecturePdf pdf(_construireTicketPdf(
        config, tp, {lignes, masquesTicketInitiaux(), std::nullopt, QDateTime(QDate(2024, 3, 6), QTime(7, 30))},
        loadPdfFont(), loadPdfFont({.bold = true})));
    EXPECT_EQ(pdf.pages(), 1);
    // 80 mm in points.
    EXPECT_NEAR(pdf.taillePage(1).width(), 226.77, 0.005);
    EXPECT_NEAR(pdf.taillePage(1).height(), 3 * 20 + 84 + 26 + 20, 1);
    const QString t = pdf.texte(false);
    for (const char* attendu : {"CAVE DU PLATEAU", "BILAN DE PRODUITS", "Date d'arrêt : 06/03/2024 07:30", "Initial",
                                "Cmdé", "Final", "MONTANT TOTAL VENDU", "2 000 FCFA", "Merci de votre visite"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << "\n" << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("Écart")));
    // The ticket has its own "MONTANT TOTAL VENDU" line, so "TOTAL" must not end a line by itself
    // as a table row would.
    EXPECT_FALSE(t.contains(QStringLiteral("TOTAL\n")));

    // Without any earlier verification: dashes and a zero total.
    QList<RapportStockLigne> sans = serieBilan(1);
    sans[0].stockInitial.reset();
    const testpdf::LecturePdf vide(_construireTicketPdf(config, tp,
                                                        {sans, masquesTicketInitiaux(), std::nullopt, std::nullopt},
                                                        loadPdfFont(), loadPdfFont({.bold = true})));
    EXPECT_TRUE(vide.texte(false).contains(QStringLiteral("0 FCFA")));
    EXPECT_TRUE(vide.texte(false).contains(QStringLiteral("—")));
}

// Real product names wrap on 58 mm paper: the roll grows with them and stays one page.
TEST(TicketBilan, DesNomsQuiPassentALaLigneRestentSurUnePage) {
    TicketPrinterConfig tp;
    tp.formatPapier = QStringLiteral("58");
    QList<RapportStockLigne> lignes = serieBilan(40);
    for (qsizetype i = 0; i < lignes.size(); ++i)
        lignes[i].nom = QStringLiteral("Whisky Johnnie Walker Black Label 70cl n°%1").arg(i + 1);
    ConfigCave config;
    config.nom = QStringLiteral("Cave du Plateau");
    const testpdf::LecturePdf pdf(_construireTicketPdf(config, tp,
                                                       {lignes, masquesTicketInitiaux(), std::nullopt, std::nullopt},
                                                       loadPdfFont(), loadPdfFont({.bold = true})));
    EXPECT_EQ(pdf.pages(), 1);
    EXPECT_NEAR(pdf.taillePage(1).width(), 164.41, 0.01);
    // _formatTicketBilan is only told the number of lines, so its height does not know about
    // wrapped names. The printed roll has to be taller than that figure.
    EXPECT_GT(pdf.taillePage(1).height(), _formatTicketBilan(tp, 40).taille().height());
    const QString t = pdf.texte(false);
    EXPECT_TRUE(t.contains(QStringLiteral("40 000 FCFA"))) << t.toStdString();
    // The last product must be in the text too: 40 lines at 1000 give the total above, and "n°40"
    // shows that the end of the list was printed.
    EXPECT_TRUE(t.contains(QStringLiteral("n°40"))) << t.toStdString();
}

}  // namespace
