// The printed product list, read back with pdftotext and pdfinfo: page capacities, where the
// synthesis falls, its texts, the columns and the category blocks.

#include "pdf/outils/lecture_pdf.h"
#include "screens/stock/liste_produits_pdf.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QRegularExpression>

#include <ostream>

namespace {

using listeproduitspdf::paginer;

// The French grouping's narrow no-break space shares the space's glyph in the document font, so
// readers give it back as a plain space.
const QString f = QStringLiteral(" ");

// Warehouse stock, set-aside stock and crate size keep their defaults, and the tests that need
// them fill them in afterwards.
StockProduit produit(const QString& nom, const QString& categorie, double stock, qint64 pa, qint64 pv) {
    StockProduit p;
    p.nom = nom;
    p.categorie = categorie;
    p.stockActuel = Quantite::depuisDouble(stock);
    p.prixAchat = Montant::unites(pa);
    p.pvStandard = Montant::unites(pv);
    return p;
}

// `n` products named P01…, all in one category.
QList<StockProduit> serie(int n, const QString& categorie = QStringLiteral("Bières")) {
    QList<StockProduit> r;
    // The two-digit padding keeps names distinct in substring searches: with P3 unpadded, looking
    // for it would also match P30. This holds up to 99 products. Each product is worth 100 at
    // purchase and 150 at sale, which makes category totals easy to predict.
    for (int i = 1; i <= n; ++i)
        r << produit(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), categorie, 1, 100, 150);
    return r;
}

// GoogleTest builds a new fixture for each test, so what a test changes in args does not reach the
// others. A test sets up args first and then calls lire, which produces the document and opens it
// for reading.
class ListePdf : public ::testing::Test {
protected:
    void SetUp() override {
        args.config.nom = QStringLiteral("Cave du Plateau");
        args.filtreTexte = QStringLiteral("Tous les produits");
    }
    // These five fields fill three banner lines below the shop name: the heading text, the address
    // with the city, and the two telephone numbers. This is the 3 given to paginer in the capacity
    // test.
    void avecLignesBanniere() {
        args.config.enteteFacture = QStringLiteral("Vente en gros et détail");
        args.config.adresse = QStringLiteral("Rue 12, Plateau");
        args.config.ville = QStringLiteral("Dakar");
        args.config.telephone = QStringLiteral("33 821 00 00");
        args.config.mobile1 = QStringLiteral("77 000 11 22");
    }
    // Generates a new document from the current args on each call, so a test may change an option
    // and read again. A result obtained earlier does not follow the change.
    testpdf::LecturePdf lire() { return testpdf::LecturePdf(genererStockPdfBytesV2(args, horloge)); }
    // A fixed clock keeps the printed date the same on every run; the banner test expects it as
    // 14/03/2025.
    const HorlogeFixe horloge{QDateTime(QDate(2025, 3, 14), QTime(10, 30))};
    StockPdfArgs args;
};

struct CasCapacite {
    const char* nom;
    bool a5;
    bool banniereComplete;
    // Number of product rows that fit on page 1, where the banner also takes space; suivantes is
    // the number for a later page.
    int premiere;
    int suivantes;
};
void PrintTo(const CasCapacite& c, std::ostream* os) { *os << c.nom; }

// WithParamInterface adds the parameter without a second ::testing::Test base, which TestWithParam
// would bring in beside the one from ListePdf.
class Capacites : public ListePdf, public ::testing::WithParamInterface<CasCapacite> {};

// Checks the capacities twice, first as figures from paginer and then in the finished document, so
// the computation and the drawing cannot drift apart unnoticed.
TEST_P(Capacites, LaPremierePageEtLesSuivantes) {
    const CasCapacite c = GetParam();
    const auto p = paginer(c.a5, c.banniereComplete ? 3 : 0, 0);
    EXPECT_EQ(p.capacitePremiere, c.premiere);
    EXPECT_EQ(p.capaciteSuivantes, c.suivantes);
    // The document holds to it: the last row of page 1 and the first of page 2.
    if (c.a5) args.config.formatFacture = QStringLiteral("A5");
    if (c.banniereComplete) avecLignesBanniere();
    // One product more than page 1 holds. With a capacity of 30, P30 must close page 1 and P31
    // must be alone on page 2, followed by the synthesis.
    args.produits = serie(c.premiere + 1);
    const testpdf::LecturePdf l = lire();
    ASSERT_EQ(l.pages(), 2);
    const QString p1 = l.textePage(1), p2 = l.textePage(2);
    EXPECT_TRUE(p1.contains(QStringLiteral("P%1").arg(c.premiere, 2, 10, QLatin1Char('0'))));
    EXPECT_FALSE(p1.contains(QStringLiteral("P%1").arg(c.premiere + 1, 2, 10, QLatin1Char('0'))));
    EXPECT_TRUE(p2.contains(QStringLiteral("P%1").arg(c.premiere + 1, 2, 10, QLatin1Char('0'))));
    EXPECT_TRUE(p2.contains(QStringLiteral("produit(s)")));
}

// The three extra banner lines cost two rows on the first page, 30 to 28 in A4 and 19 to 17 in A5.
// The later pages are unaffected and hold four rows more than a first page with the short banner.
INSTANTIATE_TEST_SUITE_P(Formats, Capacites,
                         ::testing::Values(CasCapacite{"A4", false, false, 30, 34},
                                           CasCapacite{"A4_banniere_complete", false, true, 28, 34},
                                           CasCapacite{"A5", true, false, 19, 23},
                                           CasCapacite{"A5_banniere_complete", true, true, 17, 23}),
                         [](const auto& i) { return std::string(i.param.nom); });

struct CasSynthese {
    const char* nom;
    int produits;
    int pages;
    // True when no product row shares the last page with the synthesis, which includes the empty
    // list, whose single page has no rows.
    bool seuleSurLaDerniere;
};
void PrintTo(const CasSynthese& c, std::ostream* os) { *os << c.nom; }

class PlaceDeLaSynthese : public ListePdf, public ::testing::WithParamInterface<CasSynthese> {};

TEST_P(PlaceDeLaSynthese, PasseSurUnePageAElleQuandLaPlaceManque) {
    const CasSynthese c = GetParam();
    args.produits = serie(c.produits);
    const testpdf::LecturePdf l = lire();
    ASSERT_EQ(l.pages(), c.pages);
    for (int page = 1; page <= c.pages; ++page)
        EXPECT_TRUE(l.lignes(page).last().trimmed() == QStringLiteral("Page %1/%2").arg(page).arg(c.pages))
            << l.lignes(page).last().toStdString();
    const QString derniere = l.textePage(c.pages);
    EXPECT_TRUE(derniere.contains(QStringLiteral("%1 produit(s)").arg(c.produits)));
    // P01 serves as the marker for product rows. It stands on page 1, so it is found on the last
    // page only when the whole list fits on one page; with no products it is absent too.
    EXPECT_EQ(derniere.contains(QStringLiteral("P01")), !c.seuleSurLaDerniere);
    // The header row stands above the synthesis even on its own page.
    EXPECT_TRUE(derniere.contains(QStringLiteral("Désignation")));
}

// A4 page 1 has room for 30 rows. After 26 products the four rows left are enough for the
// synthesis; after 27 the three left are not, so it moves to page 2 while the rows stay where they
// are.
INSTANTIATE_TEST_SUITE_P(A4, PlaceDeLaSynthese,
                         ::testing::Values(CasSynthese{"vingt_six_produits_tiennent", 26, 1, false},
                                           CasSynthese{"vingt_sept_la_poussent", 27, 2, true},
                                           CasSynthese{"trente_remplissent_la_page", 30, 2, true},
                                           CasSynthese{"aucun_produit", 0, 1, true}),
                         [](const auto& i) { return std::string(i.param.nom); });

// Purchase value is 10 × 1000 + 3 × 2500 = 17 500 and sale value 10 × 1500 + 3 × 3200 = 24 600, so
// the margin is 7 100. The rate is taken on the purchase value: 7100 / 17500 gives 40.6 %, where
// the sale value would give 28.9 %.
TEST_F(ListePdf, LesTextesDeLaSyntheseAuCaracterePres) {
    args.produits = {produit(QStringLiteral("Flag 65cl"), QStringLiteral("Bières"), 10, 1000, 1500),
                     produit(QStringLiteral("Johnnie Walker 70cl"), QStringLiteral("Spiritueux"), 3, 2500, 3200)};
    const QStringList lignes = lire().lignesBrutes();
    // contains on a string list compares whole lines, so any extra or missing character makes the
    // check fail.
    EXPECT_TRUE(lignes.contains(QStringLiteral("2 produit(s) Valeur totale du stock au PA : 17") + f +
                                QStringLiteral("500 FCFA")))
        << lignes.join('\n').toStdString();
    EXPECT_TRUE(lignes.contains(QStringLiteral("Valeur totale du stock au PV : 24") + f + QStringLiteral("600 FCFA")));
    EXPECT_TRUE(lignes.contains(QStringLiteral("Marge bénéficiaire : 7") + f + QStringLiteral("100 FCFA (40.6 %)")));
    EXPECT_TRUE(lignes.contains(QStringLiteral("Page 1/1")));
}

// With a purchase value of zero the rate has no divisor, and the synthesis must print 0.0 %
// instead of an infinite or undefined number. The margin is still 5 × 100 = 500.
TEST_F(ListePdf, SansPrixDAchatLeTauxEstNul) {
    args.produits = {produit(QStringLiteral("Cadeau"), QStringLiteral("Divers"), 5, 0, 100)};
    const QStringList lignes = lire().lignesBrutes();
    EXPECT_TRUE(lignes.contains(QStringLiteral("Marge bénéficiaire : 500 FCFA (0.0 %)")))
        << lignes.join('\n').toStdString();
}

TEST_F(ListePdf, LaBanniereDitLaBoutiqueLesFiltresEtLaDate) {
    avecLignesBanniere();
    args.filtreTexte = QStringLiteral("Recherche : \"flag\" | Alertes seules");
    args.produits = serie(2);
    const QStringList l = lire().lignes(1);
    ASSERT_GE(l.size(), 6);
    EXPECT_EQ(l.at(0).trimmed(), QStringLiteral("CAVE DU PLATEAU"));
    EXPECT_EQ(l.at(1).trimmed(), QStringLiteral("Vente en gros et détail"));
    EXPECT_EQ(l.at(2).trimmed(), QStringLiteral("Rue 12, Plateau - Dakar"));
    EXPECT_EQ(l.at(3).trimmed(), QStringLiteral("33 821 00 00 - 77 000 11 22"));
    EXPECT_TRUE(l.at(4).endsWith(QStringLiteral("Recherche : \"flag\" | Alertes seules")));
    EXPECT_TRUE(l.at(5).startsWith(QStringLiteral("LISTE DES PRODUITS")));
    EXPECT_TRUE(l.at(5).endsWith(QStringLiteral("Édité le : 14/03/2025")));
}

TEST_F(ListePdf, SansNomLaBanniereDitTolvane) {
    // Discards the shop name set by SetUp, so the banner has to use its fallback title.
    args.config = ConfigCave{};
    args.produits = serie(1);
    EXPECT_EQ(lire().lignes(1).at(0).trimmed(), QStringLiteral("TOLVANE"));
}

struct CasFormat {
    const char* nom;
    QString format;
    // Expected page size in points, upright for both formats and compared to within one point.
    QSizeF taille;
};
void PrintTo(const CasFormat& c, std::ostream* os) { *os << c.nom; }

class FormatDePage : public ListePdf, public ::testing::WithParamInterface<CasFormat> {};

// The format is matched exactly, including case: only "A5" gives the small page, while "a5" and an
// empty value both fall back to A4.
TEST_P(FormatDePage, SuitExactementLeFormatDeFacture) {
    args.config.formatFacture = GetParam().format;
    args.produits = serie(1);
    const QSizeF t = lire().taillePage();
    EXPECT_NEAR(t.width(), GetParam().taille.width(), 1);
    EXPECT_NEAR(t.height(), GetParam().taille.height(), 1);
}

INSTANTIATE_TEST_SUITE_P(Formats, FormatDePage,
                         ::testing::Values(CasFormat{"A5", QStringLiteral("A5"), {420, 595}},
                                           CasFormat{"a5_minuscule_donne_A4", QStringLiteral("a5"), {595, 842}},
                                           CasFormat{"A4", QStringLiteral("A4"), {595, 842}},
                                           CasFormat{"vide_donne_A4", QString(), {595, 842}}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST_F(ListePdf, SansMagasinLaColonneStockSeule) {
    StockProduit p = produit(QStringLiteral("Flag 65cl"), QStringLiteral("Bières"), 10, 1000, 1500);
    // The warehouse stock is set from the start, so the first half of the test shows that it is
    // ignored, not merely absent, while the warehouse is off.
    p.stockMagasin = Quantite::entiere(50);
    args.produits = {p};
    args.magasinActif = false;
    {
        const testpdf::LecturePdf l = lire();
        EXPECT_TRUE(l.mots(QStringLiteral("Mag.")).isEmpty());
        EXPECT_TRUE(l.mots(QStringLiteral("Bout.")).isEmpty());
        EXPECT_TRUE(l.mots(QStringLiteral("T.")).isEmpty());
        // Valued on the shop stock only: 10 × 1 000.
        EXPECT_TRUE(l.lignesBrutes().join('\n').contains(QStringLiteral("10 — 1 000 1 500 10 000 15 000")));
    }
    // Only this option changes before the document is generated again. The same product now shows
    // 10, 50 and their total 60, and its values go from 10 000 and 15 000 to 60 000 and 90 000.
    args.magasinActif = true;
    const testpdf::LecturePdf l = lire();
    EXPECT_FALSE(l.mots(QStringLiteral("Mag.")).isEmpty());
    EXPECT_FALSE(l.mots(QStringLiteral("Bout.")).isEmpty());
    // 60 × 1 000 and 60 × 1 500 with the warehouse.
    EXPECT_TRUE(l.lignesBrutes().join('\n').contains(QStringLiteral("10 50 60 — 1 000 1 500 60 000 90 000")))
        << l.lignesBrutes().join('\n').toStdString();
}

TEST_F(ListePdf, LesCasesSansValeurEtLesStocksNegatifs) {
    StockProduit p = produit(QStringLiteral("Bière\r\nFlag\n65cl"), QStringLiteral("Bières"), -2, 100, 150);
    args.produits = {p, produit(QStringLiteral("Offert"), QStringLiteral("Bières"), 1, 0, 150)};
    // Hiding the category column leaves its text and totals out of the rows, so the expected
    // strings run straight from the name to the rate. The margin of 50 in them is per unit, 150 -
    // 100, and is not multiplied by the stock of -2.
    args.colonnesMasquees = {QStringLiteral("categorie")};
    const QStringList lignes = lire().lignesBrutes();
    const QString texte = lignes.join('\n');
    // Line breaks become spaces; a crate size and a set-aside stock of 0 give "—"; -2 is valued -200.
    EXPECT_TRUE(texte.contains(QStringLiteral("Bière Flag 65cl — -2 — 100 150 -200 -300 50 50.0 %")))
        << texte.toStdString();
    // With a purchase price of 0 the row shows a dash for the rate, unlike the synthesis, which
    // prints 0.0 %. The price and the purchase value themselves are still written as 0.
    EXPECT_TRUE(texte.contains(QStringLiteral("Offert — 1 — 0 150 0 150 150 —"))) << texte.toStdString();
}

TEST_F(ListePdf, SansDesignationUneLigneParCategorie) {
    StockProduit a = produit(QStringLiteral("Vin A"), QStringLiteral("Vins"), 2, 3000, 4500);
    StockProduit b = produit(QStringLiteral("Flag"), QStringLiteral("Bières"), 10, 500, 700);
    StockProduit c = produit(QStringLiteral("Vin B"), QStringLiteral("Vins"), 1, 4000, 6000);
    StockProduit d = produit(QStringLiteral("Bio"), QStringLiteral("bio\nlocal"), 3, 100, 100);
    // A warehouse stock while magasinActif keeps its default. The line must still read 10 bottles
    // and 10 × 500 = 5 000; counting these 5 would give 15 and 7 500.
    b.stockMagasin = Quantite::entiere(5);
    args.produits = {a, b, c, d};
    args.colonnesMasquees = {QStringLiteral("designation")};
    const testpdf::LecturePdf l = lire();
    const QStringList lignes = l.lignesBrutes();
    const QString texte = lignes.join('\n');
    // The category "Vins" is on the page, so this holds only because mots looks up whole words. It
    // shows that the product names are gone.
    EXPECT_TRUE(l.mots(QStringLiteral("Vin")).isEmpty());
    // The header row: only the columns a category line has.
    const QStringList page = l.lignes(1);
    // indexOf with a regular expression must match the entire line, hence the optional blanks in
    // front and the open end.
    const qsizetype i = page.indexOf(QRegularExpression(QStringLiteral("\\s*Catégorie\\s.*")));
    // Strictly greater than 0, not just found: the line above it is read too, because the heading
    // "Taux de marge" is split over the lines before and after this one.
    ASSERT_GT(i, 0) << l.texte().toStdString();
    EXPECT_EQ(page.at(i).simplified(), QStringLiteral("Catégorie Stock T. Val. PA Val. PV Marge"));
    EXPECT_EQ(page.at(i - 1).simplified(), QStringLiteral("Taux de"));
    EXPECT_EQ(page.at(i + 1).simplified(), QStringLiteral("marge"));
    // Categories by character codes; "Stock T." holds the category's quantity without warehouse.
    const qsizetype bieres = texte.indexOf(QStringLiteral("Bières 10 5")),
                    vins = texte.indexOf(QStringLiteral("Vins 3 10"));
    const qsizetype bio = texte.indexOf(QStringLiteral("bio local 3"));
    // Only the first position needs checking against 0. A missing text gives -1, which cannot
    // exceed the position before it, so the two comparisons below also prove that the other
    // categories were found. "bio" comes last because lower-case letters have higher codes than
    // capitals.
    EXPECT_GE(bieres, 0) << texte.toStdString();
    EXPECT_GT(vins, bieres);
    EXPECT_GT(bio, vins);
    // Vins: PA 10 000, PV 15 000, margin 5 000 (50.0 %).
    EXPECT_TRUE(texte.contains(QStringLiteral("Vins 3 10") + f + QStringLiteral("000 15") + f +
                               QStringLiteral("000 5") + f + QStringLiteral("000 50.0 %")))
        << texte.toStdString();
    // The synthesis counts the four products, not the three category lines printed.
    EXPECT_TRUE(texte.contains(QStringLiteral("4 produit(s)")));
}

// Page 1 takes 30 rows, so the 25 of Bières end there and Vins begins there, its remaining rows
// going to page 2. Only the category that is cut may carry the continuation marks, and its totals
// cover all 20 products on both pages, not just the rows of each page.
TEST_F(ListePdf, UnBlocCoupeParLaPageRappelleSaCategorie) {
    args.produits = serie(25, QStringLiteral("Bières")) + serie(20, QStringLiteral("Vins"));
    const testpdf::LecturePdf l = lire();
    ASSERT_EQ(l.pages(), 2);
    const QString p1 = l.textePage(1), p2 = l.textePage(2);
    EXPECT_TRUE(p1.contains(QStringLiteral("Bières")));
    EXPECT_TRUE(p1.contains(QStringLiteral("Vins")));
    EXPECT_FALSE(p1.contains(QStringLiteral("(Suite)")));
    EXPECT_FALSE(p1.contains(QStringLiteral("(rappel)")));
    EXPECT_EQ(p2.count(QStringLiteral("(Suite)")), 1);
    EXPECT_EQ(p2.count(QStringLiteral("(rappel)")), 2);
    EXPECT_FALSE(p2.contains(QStringLiteral("Bières")));
    // Vins: 20 × 100 and 20 × 150, on both pages.
    EXPECT_TRUE(p1.contains(QStringLiteral("2") + f + QStringLiteral("000")));
    EXPECT_TRUE(p2.contains(QStringLiteral("3") + f + QStringLiteral("000")));
}

// Every column of a detail line, with amounts from five to eleven digits: no digit of any number is
// lost and every header is read back whole.
struct CasChiffres {
    const char* nom;
    bool a5;
    qint64 pa;
};
void PrintTo(const CasChiffres& c, std::ostream* os) { *os << c.nom; }

class ChiffresEntiers : public ListePdf, public ::testing::WithParamInterface<CasChiffres> {};

TEST_P(ChiffresEntiers, AucunNombreNiEnteteNEstCoupe) {
    const CasChiffres c = GetParam();
    if (c.a5) args.config.formatFacture = QStringLiteral("A5");
    // The sale price is twice the purchase price, so the unit margin equals the purchase price and
    // the rate is exactly 100.0 %. Shop stock 3 and warehouse stock 2 make the 5 bottles used in
    // the valuations.
    StockProduit p = produit(QStringLiteral("Flag 65cl"), QStringLiteral("Bières"), 3, c.pa, 2 * c.pa);
    p.stockMagasin = Quantite::entiere(2);
    p.stockReserve = Quantite::entiere(7);
    p.qteParCasier = Quantite::entiere(24);
    args.produits = {p};
    args.magasinActif = true;  // all fifteen columns
    const testpdf::LecturePdf l = lire();
    const QString texte = l.lignesBrutes()
                              .join(QLatin1Char(' '))
                              .replace(QChar(0x202F), QLatin1Char(' '))
                              .replace(QChar(0xA0), QLatin1Char(' '));
    // Formats the expected number with French grouping and then applies the same space
    // replacements as for the extracted text, so both sides use plain spaces.
    auto nombre = [](qint64 v) {
        return QLocale(QLocale::French)
            .toString(v)
            .replace(QChar(0x202F), QLatin1Char(' '))
            .replace(QChar(0xA0), QLatin1Char(' '));
    };
    // Unit price, sale price and margin, then the valuations of 5 bottles (row and category boxes).
    for (const qint64 v : {c.pa, 2 * c.pa, 5 * c.pa, 10 * c.pa}) {
        // The number must stand between spaces or at an end of the text, so one with a digit cut
        // off or stuck to another does not match. The lookahead leaves the following space
        // unconsumed, and escape keeps the number literal.
        const QRegularExpression entier(QStringLiteral("(?:^| )") + QRegularExpression::escape(nombre(v)) +
                                        QStringLiteral("(?= |$)"));
        EXPECT_TRUE(texte.contains(entier)) << nombre(v).toStdString() << " in " << texte.toStdString();
    }
    EXPECT_TRUE(texte.contains(QStringLiteral("100.0 %"))) << texte.toStdString();
    // The headers, word by word: "Qté/casier" may break after its slash, never inside a word.
    QStringList entetes;
    for (const testpdf::Mot& m : l.mots()) entetes << m.texte;
    const QString mots = entetes.join(QLatin1Char(' '));
    // The comparison is with whole words, so a heading broken inside a word would fail. "Marge"
    // and "marge" are separate entries: the first heads the margin column and the second ends
    // "Taux de marge".
    for (const char* attendu : {"Catégorie", "Désignation", "casier", "Bout.", "Mag.", "T.", "Consigné", "P.A", "Std",
                                "Val.", "PA/Cat.", "PV/Cat.", "Marge", "Taux", "marge"})
        EXPECT_TRUE(entetes.contains(QString::fromUtf8(attendu))) << attendu << " in " << mots.toStdString();
    EXPECT_TRUE(entetes.contains(QStringLiteral("Qté/")) || entetes.contains(QStringLiteral("Qté/casier")))
        << mots.toStdString();
    // Nothing runs past the page's margin.
    const double droite = l.taillePage().width() - 22 + 0.5;
    for (const testpdf::Mot& m : l.mots()) EXPECT_LE(m.boite.right(), droite) << m.texte.toStdString();
}

// The largest price gives a valuation of 10 × 99 999 999 = 999 999 990. It is tried in A5 as well,
// where the same fifteen columns have the least width.
INSTANTIATE_TEST_SUITE_P(Montants, ChiffresEntiers,
                         ::testing::Values(CasChiffres{"dix_mille", false, 10000},
                                           CasChiffres{"onze_mille_cent", false, 11100},
                                           CasChiffres{"un_million", false, 1234567},
                                           CasChiffres{"cent_millions_moins_un", false, 99999999},
                                           CasChiffres{"cent_millions_moins_un_en_a5", true, 99999999}),
                         [](const auto& i) { return std::string(i.param.nom); });

}  // namespace
