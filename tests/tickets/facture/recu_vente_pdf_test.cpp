// The full-page sale invoice read back with poppler: page size, texts and logo.

#include "../cases/fixtures_tickets.h"
#include "pdf/outils/lecture_pdf.h"
#include "services/vente/recu_vente_pdf.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace testtickets;
using testpdf::LecturePdf;

namespace {

// French grouping comes out as a no-break space of one width or another, and the text reader
// gives runs of spaces back as one: both sides are compared with single plain spaces.
QString espacesSimples(QString t) {
    t.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' ');
    static const QRegularExpression suite(QStringLiteral(" {2,}"));
    return t.replace(suite, QStringLiteral(" "));
}
QString texteDe(const QByteArray& pdf) { return espacesSimples(LecturePdf(pdf).texte(false)); }

// taille is the expected page in points, width then height, portrait.
struct CasPage {
    const char* nom;
    QString format;
    QSizeF taille;
};

class FacturePage : public ::testing::TestWithParam<CasPage> {};

// Only the exact text "A5" gives the small page; lower case, an empty format or an unknown one
// falls back to A4. The sample sale must also fit on one page in both sizes.
TEST_P(FacturePage, SeulALeFormatA5ExactDonneLaPageA5) {
    RecuVenteData v = venteSimple();
    v.config.formatFacture = GetParam().format;
    const LecturePdf pdf(genererRecuPdf(v));
    EXPECT_EQ(pdf.pages(), 1);
    // The expected sizes are rounded to two decimals, hence the tolerance of a hundredth. Both
    // sides are checked since 595.28 is the height of A5 as well as the width of A4.
    EXPECT_NEAR(pdf.taillePage().width(), GetParam().taille.width(), 0.01);
    EXPECT_NEAR(pdf.taillePage().height(), GetParam().taille.height(), 0.01);
}

INSTANTIATE_TEST_SUITE_P(Formats, FacturePage,
                         ::testing::Values(CasPage{"A5", QStringLiteral("A5"), {419.53, 595.28}},
                                           CasPage{"a5", QStringLiteral("a5"), {595.28, 841.89}},
                                           CasPage{"A4", QStringLiteral("A4"), {595.28, 841.89}},
                                           CasPage{"Vide", QString(), {595.28, 841.89}},
                                           CasPage{"Autre", QStringLiteral("Lettre"), {595.28, 841.89}}),
                         [](const auto& i) { return std::string(i.param.nom); });

// Paid in cash: 5000 handed over for 3500 due gives 1500 back. The payment line shows the 3500
// kept, not the 5000 received. Row amounts carry two decimals while the totals are whole and end
// in FCFA.
TEST(Facture, UneVenteComptantMontreSesTotauxEtPasLaRemise) {
    RecuVenteData v = venteSimple();
    // Without a phone number the whole "Contact :" label must go, not just its value.
    v.clientTel = QString();
    // A second mobile number is filled in to show that it does not reach the invoice header.
    v.config.mobile2 = QStringLiteral("05 99 99 99");
    const QString t = texteDe(genererRecuPdf(v));
    for (const char* attendu : {"CAVE DU PLATEAU",
                                "Rue des Écoles - Abidjan",
                                "27 20 30 40 - 07 01 02 03",
                                "Facture N° :  1042",
                                "Date :  07/03/2026 09:05",
                                "Client :  Standard",
                                "Boisson",
                                "Conditionnement",
                                "PVUTTC",
                                "Unité",
                                "1 500,00",
                                "Net à payer :",
                                "3 500 FCFA",
                                "Mt Payé :",
                                "5 000 FCFA",
                                "Mt Rendu :",
                                "1 500 FCFA",
                                "Réglé par : Espèces 3 500",
                                "La Caisse",
                                "Awa Koné"})
        EXPECT_TRUE(t.contains(espacesSimples(QString::fromUtf8(attendu)))) << attendu << "\n" << t.toStdString();
    // No discount means no "Total produits :" line, and a sale paid at once has no advance.
    for (const char* absent : {"Contact :", "05 99 99 99", "Total produits :", "Avance payée :"})
        EXPECT_FALSE(t.contains(espacesSimples(QString::fromUtf8(absent)))) << absent;
}

// Sold by lots of 12 at 500 a unit: a lot costs 6000 and 24 units make 12000. The 1200 discount is
// 10% of that, which leaves 10800; with 4000 paid in advance, 6800 remains due.
TEST(Facture, UneVenteACreditAuCasierAvecRemise) {
    RecuVenteData v = venteSimple();
    v.clientNom = QStringLiteral("Koffi");
    v.clientTel = QStringLiteral("07 11 22 33");
    v.lignes = {ligne(QStringLiteral("Bière Flag 65cl"), 24, 500, true, 12)};
    v.modePaiement = QStringLiteral("credit");
    // This amount is already net of the discount: the document gets back to the 12000 before
    // discount for its products line.
    v.totalRegler = Montant::unites(10800);
    v.remise = Montant::unites(1200);
    v.montantPaye = Montant::unites(4000);
    v.especes = Montant::unites(4000);
    // The cashier is emptied and a signatory set, so the name expected at the foot can come only
    // from the configuration.
    v.caissier = QString();
    v.config.signataire = QStringLiteral("M. Traoré");
    const QString t = texteDe(genererRecuPdf(v));
    for (const char* attendu : {"Contact :  07 11 22 33", "Lot 12", "6 000,00", "12 000,00",
                                "Total produits :", "12 000 FCFA", "Remise (10%) :", "-1 200 FCFA",
                                "Avance payée :", "4 000 FCFA", "Reste à payer :", "6 800 FCFA", "M. Traoré"})
        EXPECT_TRUE(t.contains(espacesSimples(QString::fromUtf8(attendu)))) << attendu << "\n" << t.toStdString();
    // On credit, the paid and change lines give way to the advance and the balance due.
    for (const char* absent : {"Mt Payé :", "Mt Rendu :", "Avoir :", "Vrst cpte :"})
        EXPECT_FALSE(t.contains(espacesSimples(QString::fromUtf8(absent)))) << absent;
}

// The same logo data is used for both documents and only the switch changes, so the image count of
// 1 then 0 depends on the switch alone.
TEST(Facture, LeLogoSuitSonInterrupteur) {
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    QByteArray png;
    // The buffer writes straight into png, so the PNG is encoded in memory and the test needs no
    // image file.
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    logo.save(&b, "PNG");
    RecuVenteData v = venteSimple();
    // Base64 is plain ASCII, so the Latin-1 conversion loses nothing.
    v.config.logoData = QString::fromLatin1(png.toBase64());
    v.config.logoSurPdf = true;
    EXPECT_EQ(LecturePdf(genererRecuPdf(v)).images(), 1);
    v.config.logoSurPdf = false;
    EXPECT_EQ(LecturePdf(genererRecuPdf(v)).images(), 0);
}

}  // namespace
