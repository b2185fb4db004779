// The supplier-order document read back with poppler: number, title, columns, totals and page size.

#include "models/parametres.h"
#include "models/stock.h"
#include "pdf/outils/lecture_pdf.h"
#include "services/fournisseurs/bon_commande_pdf.h"
#include "support/captures.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using testpdf::LecturePdf;

namespace {

// The lines in drawing order, one space between words.
QString texteDe(const QByteArray& pdf) { return LecturePdf(pdf).lignesBrutes().join(QLatin1Char('\n')); }

// Grouped thousands come out with U+202F or U+00A0, which a literal typed with plain spaces would
// not match. Both become plain spaces first, then runs of spaces and tabs shrink to one. Line
// breaks are left alone, so an expected row matches only when its cells were read back on one
// line.
QString espacesSimples(QString t) {
    t.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' ');
    static const QRegularExpression suite(QStringLiteral("[ \\t]{2,}"));
    return t.replace(suite, QStringLiteral(" "));
}

// The name is in mixed case on purpose: the tests look for it in capitals, so the document does
// the conversion. The logo is off, which keeps these documents to text.
ConfigCave boutique() {
    ConfigCave b;
    b.nom = QStringLiteral("Cave du Port");
    b.adresse = QStringLiteral("Rue 12");
    b.ville = QStringLiteral("Lomé");
    b.telephone = QStringLiteral("22 21 00 00");
    b.logoSurPdf = false;
    return b;
}

// The quantity is a double so that a half crate such as 2.5 can be ordered. parCasier is not set
// here, so the packaging cell shows the plain unit, "casier".
StockApproLigne ligne(const char* nom, double qte, qint64 prix) {
    StockApproLigne l;
    l.produitNom = QString::fromUtf8(nom);
    l.produitUnite = QStringLiteral("casier");
    l.quantite = Quantite::depuisDouble(qte);
    l.prixUnitaire = Montant::unites(prix);
    return l;
}

// The total is a parameter, independent of the rows, because the document picks its layout from
// it. The rows are worth 2.5 × 9600 + 1234 × 100 = 147400; a caller passing 150400 can therefore
// tell the stored total from a recomputed one.
StockAppro commande(qint64 total) {
    StockAppro a;
    a.id = 42;
    a.fournisseurNom = QStringLiteral("SOBEBRA");
    a.date = QDateTime(QDate(2024, 5, 28), QTime(10, 0));
    a.montantTotal = Montant::unites(total);
    a.lignes = {ligne("Castel", 2.5, 9600), ligne("Flag", 1234, 100)};
    return a;
}

TEST(BonCommandePdf, PrixeQuandLeTotalEstPositif) {
    const QString t = espacesSimples(texteDe(BonCommandePdf::generer(commande(150400), boutique())));
    EXPECT_TRUE(t.contains("CAVE DU PORT"));
    EXPECT_TRUE(t.contains("Rue 12 - Lomé"));
    EXPECT_TRUE(t.contains("COMMANDE"));
    // The title without prices contains the word checked just above, so that check passes for both
    // layouts; this one tells them apart.
    EXPECT_FALSE(t.contains("BON DE COMMANDE"));
    // The id 42 is padded with zeros to six digits.
    EXPECT_TRUE(t.contains("BC-000042 — 28/05/2024"));
    EXPECT_TRUE(t.contains("Prix unit."));
    // 2.5 × 9600 = 24000; the quantity takes a decimal comma.
    EXPECT_TRUE(t.contains("Castel casier 2,5 9 600 24 000"));
    EXPECT_TRUE(t.contains("Flag casier 1 234 100 123 400"));
    // The stored total, not the sum of the rows.
    EXPECT_TRUE(t.contains("TOTAUX (2 articles) 1 236,5 150 400"));
    EXPECT_TRUE(t.contains("Reçu par le fournisseur"));
    EXPECT_TRUE(t.contains("Fournisseur :"));
}

// A product sold by the crate: the line says its crate and the units it makes, priced by the crate;
// the total counts units, since crates and units do not add up.
TEST(BonCommandePdf, UnProduitEnCasiersDitSonConditionnementEtSesUnites) {
    // The total agrees with the rows once they are changed: 48 crates at 5400 make 259200, and 4
    // at 100 make 400, so 259600.
    StockAppro a = commande(259600);
    a.lignes[0].parCasier = Quantite::entiere(12);
    a.lignes[0].quantite = Quantite::entiere(48);
    a.lignes[0].prixUnitaire = Montant::unites(5400);
    a.lignes[1].quantite = Quantite::entiere(4);
    // The second pass clears the total but leaves the row prices set, which shows that the total
    // alone switches the layout. The same order object is reused, so the priced pass has to come
    // first.
    for (const bool prixe : {true, false}) {
        if (!prixe) a.montantTotal = Montant();
        const QByteArray octets = BonCommandePdf::generer(a, boutique());
        if (testsupport::capturesDemandees())
            testsupport::garderDocument(
                prixe ? QStringLiteral("commande_casiers.pdf") : QStringLiteral("bc_casiers.pdf"), octets);
        const QString t = espacesSimples(texteDe(octets));
        SCOPED_TRACE(t.toStdString());
        EXPECT_TRUE(t.contains("Colisage"));
        EXPECT_TRUE(
            t.contains(prixe ? "Castel Casier de 12 48 = 576 u. 5 400 259 200" : "Castel Casier de 12 48 = 576 u."));
        // This row has no crate size, so it keeps its unit name and a bare count, with no "= … u."
        // part.
        EXPECT_TRUE(t.contains("Flag casier 4"));
        // 48 × 12 = 576 units from the crate line plus 4 from the other one.
        EXPECT_TRUE(t.contains("580 u."));
        EXPECT_FALSE(t.contains("Prix unit.")) << "the price is the crate's for a crate line";
    }
}

struct CasApprobation {
    const char* nom;
    qint64 total;
};

// Runs the same checks for a zero and a negative total: both must give the form the supplier
// approves, without prices.
class BonApprobation : public ::testing::TestWithParam<CasApprobation> {};

TEST_P(BonApprobation, SansPrixLeFournisseurApprouve) {
    StockAppro a = commande(GetParam().total);
    // A single row replaces the two of the base order, so the totals line must use the singular "1
    // article".
    a.lignes = {ligne("Castel", 3, 0)};
    // With no supplier name the document prints "Sans fournisseur" in its place.
    a.fournisseurNom.clear();
    a.date = QDateTime();  // unreadable as stored
    a.notes = QStringLiteral("Livrer avant midi");
    const QString t = espacesSimples(texteDe(BonCommandePdf::generer(a, boutique())));
    EXPECT_TRUE(t.contains("BON DE COMMANDE"));
    EXPECT_TRUE(t.contains("BC-000042"));
    EXPECT_FALSE(t.contains("BC-000042 —"));  // an unreadable date prints as nothing, never as today
    EXPECT_TRUE(t.contains("Qté commandée"));
    EXPECT_TRUE(t.contains("approuvée"));  // the narrow column wraps its heading
    EXPECT_FALSE(t.contains("Prix unit."));
    EXPECT_TRUE(t.contains("TOTAUX (1 article) 3"));
    EXPECT_TRUE(t.contains("Sans fournisseur"));
    EXPECT_TRUE(t.contains("Approuvé par le fournisseur"));
    // The dash after the number was ruled out above, so this one is printed elsewhere on the page.
    EXPECT_TRUE(t.contains("—"));
    EXPECT_TRUE(t.contains("Livrer avant midi"));
}

// The case name becomes the end of the test name, where googletest accepts letters, digits and
// underscores and wants each name unique; hence "negatif" and not the amount.
INSTANTIATE_TEST_SUITE_P(Totaux, BonApprobation,
                         ::testing::Values(CasApprobation{"zero", 0}, CasApprobation{"negatif", -500}),
                         [](const auto& info) { return std::string(info.param.nom); });

// The width is in points: 595.28 is the 210 mm of A4 and 419.53 the 148 mm of A5.
struct CasFormat {
    const char* nom;
    QString format;
    double largeur;
};

class BonFormat : public ::testing::TestWithParam<CasFormat> {};

// The format is compared as written, case included: "a5" and an empty format both fall back to A4.
// The half-point tolerance absorbs rounding and stays far below the 176 points between the two
// widths.
TEST_P(BonFormat, SeulA5ExactDonneA5) {
    ConfigCave b = boutique();
    b.formatFacture = GetParam().format;
    const LecturePdf pdf(BonCommandePdf::generer(commande(100), b));
    EXPECT_NEAR(pdf.taillePage().width(), GetParam().largeur, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Formats, BonFormat,
                         ::testing::Values(CasFormat{"vide", "", 595.28}, CasFormat{"A4", "A4", 595.28},
                                           CasFormat{"a5minuscule", "a5", 595.28}, CasFormat{"A5", "A5", 419.53}),
                         [](const auto& info) { return std::string(info.param.nom); });

// Six digits is a minimum width, not a limit: a seven-digit id prints whole. With no rows the
// totals line still appears, and zero takes the singular, as French does.
TEST(BonCommandePdf, SansLigneEtNumeroLong) {
    StockAppro a = commande(0);
    a.id = 1234567;
    a.lignes.clear();
    // Built from scratch because boutique() sets an address, and this case needs a city without
    // one.
    ConfigCave b;
    b.nom = QStringLiteral("Cave");
    b.ville = QStringLiteral("Lomé");  // without an address, the city alone prints nothing
    b.logoSurPdf = false;
    const QString t = espacesSimples(texteDe(BonCommandePdf::generer(a, b)));
    EXPECT_TRUE(t.contains("BC-1234567"));
    EXPECT_TRUE(t.contains("TOTAUX (0 article) 0"));
    EXPECT_FALSE(t.contains("Lomé"));
}

TEST(BonCommandePdf, BeaucoupDeLignesContinuentSurLaPageSuivante) {
    StockAppro a = commande(100);
    // With the two rows of the base order this makes 62, more than one page holds.
    for (int i = 0; i < 60; ++i) a.lignes.append(ligne("Produit", 1, 10));
    const LecturePdf pdf(BonCommandePdf::generer(a, boutique()));
    EXPECT_GE(pdf.pages(), 2);
    // The signature block must survive the page break. Lines are joined with a space so that the
    // text matches even if it was split over two lines.
    EXPECT_TRUE(espacesSimples(pdf.lignesBrutes().join(u' ')).contains("Signature et cachet"));
}

TEST(BonCommandePdf, FormatDesQuantites) {
    // Whole numbers drop their decimals and others use a comma. The grouped value below goes
    // through espacesSimples because its separator may be a no-break space.
    EXPECT_EQ(BonCommandePdf::_nfQ(2.5), "2,5");
    EXPECT_EQ(BonCommandePdf::_nfQ(3), "3");
    EXPECT_EQ(espacesSimples(BonCommandePdf::_nfQ(1234)), "1 234");
}

}  // namespace
