// The two supplier lists read back with pdfinfo and pdftotext: paper and sizes, the shop block and its
// optional lines, the summary of the filters, cancelled orders printed and summed, the headings once
// on the order history and on every page of the transactions list with its totals and "Page 1 / 3".

#include "core/utils/police_pdf.h"
#include "core/widgets/impression_liste.h"
#include "pdf/outils/lecture_pdf.h"
#include "services/fournisseurs/listes_fournisseurs_pdf.h"

#include <gtest/gtest.h>

using namespace listesfournisseurs;

namespace {

// Builds the two supplier lists as PDF bytes from made-up rows and reads them back as text, page
// by page. The helpers supply a shop with its optional details filled in, the fonts, and an A4 or
// A5 page. Amounts are printed with no-break spaces (U+202F or U+00A0), which net turns into
// ordinary ones so the expected strings can be typed plainly. The order history is checked for
// headings on its first page alone, the transactions list for headings, totals and a counter on
// each page.
QString net(QString t) { return t.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' '); }

// Passed in as the day of printing, so the 31/03/2026 expected on paper does not depend on when
// the tests run.
const QDate kJour(2026, 3, 31);

// Fills in the optional details, so their lines should be printed; the tests about missing lines
// build a barer shop of their own.
ConfigCave boutique() {
    ConfigCave c;
    c.nom = QStringLiteral("Cave du Plateau");
    c.enteteFacture = QStringLiteral("Boissons en gros et détail");
    c.adresse = QStringLiteral("Rue 12");
    c.ville = QStringLiteral("Abidjan");
    c.telephone = QStringLiteral("0102030405");
    c.mobile2 = QStringLiteral("0708091011");
    c.rccm = QStringLiteral("CI-ABJ-2020-B-1234");
    c.ifu = QStringLiteral("1234567X");
    return c;
}

Polices polices() { return {loadPdfFont(), loadPdfFont({.bold = true})}; }

// Takes the page from the same function as the application's printing, in portrait; false gives
// A5, which the width checks confirm at 419.53 points.
pdf::FormatPage page(bool a4) { return impressionliste::formatListe(a4, pdf::Orientation::Portrait, 20); }

StockAppro commande(qint64 id, const QString& statut, int montant, const QString& fournisseur, int lignes = 2) {
    StockAppro a;
    a.id = id;
    // The day is 10 + id % 20, so it stays between 10 and 29 and is valid in March whatever the
    // id. Order 43 gives 10 + 3 = 13.
    a.date = QDateTime(QDate(2026, 3, int(10 + id % 20)), QTime(9, 0));
    a.statut = statut;
    a.montantTotal = Montant::unites(montant);
    a.fournisseurNom = fournisseur;
    // The lines are left blank, as the list prints how many there are and not what they hold.
    for (int i = 0; i < lignes; ++i) a.lignes.append(StockApproLigne{});
    return a;
}

FournisseurTransaction transaction(qint64 id, const QString& type, int montant, const QString& motif = QString()) {
    FournisseurTransaction t;
    t.id = id;
    t.type = type;
    t.montant = Montant::unites(montant);
    t.motif = motif;
    t.fournisseurNom = QStringLiteral("SOBEBRA");
    t.createdAt = QDateTime(QDate(2026, 3, 15), QTime(10, 0));
    return t;
}

// The parameter is the paper: true for A4, false for A5.
class ListeHistoriquePdf : public ::testing::TestWithParam<bool> {};

TEST_P(ListeHistoriquePdf, LesCommandesListeesEtLeurTotalAnnuleesComprises) {
    const bool a4 = GetParam();
    // The total expected below is 12 500 + 3 000 + 1 000 + 500 = 17 000, the cancelled order
    // included. Order 43 has no supplier, to show the dash printed in its place.
    const QByteArray octets = historiqueCommandes(
        {commande(42, "recu", 12500, "SOBEBRA", 3), commande(43, "annule", 3000, QString(), 1),
         commande(44, "en_attente", 1000, "AGB"), commande(45, "partiel", 500, "AGB")},
        boutique(), page(a4), polices(), QStringLiteral("Du 01/03/2026  •  Au 31/03/2026  •  Annulé"), kJour);
    const testpdf::LecturePdf pdf(octets);
    EXPECT_EQ(pdf.pages(), 1);
    EXPECT_NEAR(pdf.taillePage().width(), a4 ? 595.28 : 419.53, 0.5);
    const QString t = net(pdf.lignesBrutes().join(u'\n'));
    // Each expected string must sit on one line of the page, which also proves that the columns
    // come out in this order. The shop's name is given in mixed case and expected in capitals.
    for (const char* attendu :
         {"CAVE DU PLATEAU", "Boissons en gros et détail", "Rue 12 - Abidjan", "0102030405 - 0708091011",
          "HISTORIQUE DES COMMANDES", "Du 01/03/2026 • Au 31/03/2026 • Annulé", "31/03/2026", "BC-000042",
          "N° BC Date Fournisseur Art. Montant État", "Reçu", "Annulé", "Commandé", "Partiel",
          "TOTAUX 4 commande(s) 17 000"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << "\n" << t.toStdString();
    // A whole row traced: day 10 + 43 % 20 = 13, a dash for the missing supplier, 1 line, then the
    // amount and the state's label.
    EXPECT_TRUE(t.contains(QStringLiteral("BC-000043 13/03/2026 — 1 3 000 Annulé"))) << t.toStdString();
    // The legal identifiers belong to the transactions list only.
    EXPECT_FALSE(t.contains(QStringLiteral("RCCM")));
}

INSTANTIATE_TEST_SUITE_P(Formats, ListeHistoriquePdf, ::testing::Values(true, false),
                         [](const auto& i) { return std::string(i.param ? "A4" : "A5"); });

TEST(ListeHistoriquePdfPages, UneLongueListeGardeEnteteEtTitresSurLaPremierePage) {
    QList<StockAppro> l;
    // Enough rows to run over several A5 pages; their sum is 120 × 100 = 12 000, looked for on the
    // last page.
    for (int i = 1; i <= 120; ++i) l << commande(i, "recu", 100, QStringLiteral("Fournisseur %1").arg(i));
    ConfigCave b;
    b.nom = QStringLiteral("Cave");
    b.ville = QStringLiteral("Lomé");  // a town without address is not printed
    const testpdf::LecturePdf pdf(historiqueCommandes(l, b, page(false), polices(), QStringLiteral("Du"), kJour));
    // Three pages at least, so the loop below sees a middle page as well as the last one.
    ASSERT_GE(pdf.pages(), 3);
    const QString p1 = pdf.textePage(1);
    EXPECT_TRUE(p1.contains(QStringLiteral("HISTORIQUE DES COMMANDES")));
    EXPECT_TRUE(p1.contains(QStringLiteral("N° BC")));
    EXPECT_FALSE(p1.contains(QStringLiteral("Lomé")));
    for (int p = 2; p <= pdf.pages(); ++p) {
        const QString tp = pdf.textePage(p);
        EXPECT_FALSE(tp.contains(QStringLiteral("N° BC"))) << p;
        EXPECT_FALSE(tp.contains(QStringLiteral("CAVE"))) << p;
        EXPECT_FALSE(tp.contains(QStringLiteral("Page"))) << p;
    }
    // The totals row closes the last page (the narrow page wraps its count).
    const QString fin = net(pdf.textePage(pdf.pages()));
    // Searched piece by piece, because wrapping can split the totals row. Finding order 120 here
    // too shows that the totals share a page with the last row and are not left alone.
    for (const char* attendu : {"TOTAUX", "120", "commande(s)", "12 000", "BC-000120"})
        EXPECT_TRUE(fin.contains(QString::fromUtf8(attendu))) << attendu << "\n" << fin.toStdString();
}

TEST(ListeVersementsPdf, EnteteFiltresLignesEtTotaux) {
    // One transaction of each kind. The debits chip stays at 20 000, since the cancellation is not
    // taken off there, while the balance is 20 000 - 5 000 - 15 000 = 0.
    const QByteArray octets =
        versementsFournisseurs({transaction(1, "paiement", 5000, "Règlement mars"), transaction(2, "debit", 20000),
                                transaction(3, "annulation", 15000, "Annulation commande")},
                               boutique(), page(true), polices(), {"Période : … → 31/03/2026", "Type : Débit"}, kJour);
    const testpdf::LecturePdf pdf(octets);
    EXPECT_EQ(pdf.pages(), 1);
    EXPECT_NEAR(pdf.taillePage().width(), 595.28, 0.5);
    const QString t = net(pdf.lignesBrutes().join(u'\n'));
    for (const char* attendu : {"CAVE DU PLATEAU", "Rue 12 - Abidjan", "Tél : 0102030405 — 0708091011",
                                "RCCM : CI-ABJ-2020-B-1234 — IFU : 1234567X", "VERSEMENTS FOURNISSEURS", "31/03/2026",
                                "Période : … → 31/03/2026 | Type : Débit", "Date Fournisseur Type Motif Montant",
                                "15/03/2026 SOBEBRA Paiement Règlement mars 5 000", "15/03/2026 SOBEBRA Débit — 20 000",
                                "Total débits : 20 000", "Total paiements : 5 000", "Solde restant dû", "Page 1 / 1"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << "\n" << t.toStdString();
    // The cancelled order's 15 000 leaves the balance at 0, not at 15 000.
    const int solde = t.indexOf(QStringLiteral("Solde restant dû"));
    // The amount sits in its own column, hence the free run of spaces. The pattern ties the 0
    // directly to the label, so the end of a figure such as 15 000 cannot match.
    EXPECT_TRUE(t.mid(solde).contains(QRegularExpression(QStringLiteral("Solde restant dû\\s+0\\b"))))
        << t.toStdString();
}

TEST(ListeVersementsPdf, UneBoutiqueSansTelephoneNiIdentifiantsNiFiltre) {
    ConfigCave b;
    b.nom = QStringLiteral("Cave");
    b.ville = QStringLiteral("Lomé");
    const testpdf::LecturePdf pdf(
        versementsFournisseurs({transaction(1, "debit", 100)}, b, page(false), polices(), {}, kJour));
    EXPECT_NEAR(pdf.taillePage().width(), 419.53, 0.5);
    const QString t = net(pdf.lignesBrutes().join(u'\n'));
    EXPECT_FALSE(t.contains(QStringLiteral("Tél")));
    EXPECT_FALSE(t.contains(QStringLiteral("RCCM")));
    EXPECT_FALSE(t.contains(QStringLiteral("Période")));
    // Compares a whole line. Unlike the order history, which drops a town without an address, this
    // list prints it after the dash.
    EXPECT_TRUE(pdf.lignesBrutes().contains(QStringLiteral("- Lomé"))) << t.toStdString();
}

TEST(ListeVersementsPdf, ChaquePageRepeteEnteteTitresEtTotauxAvecSonCompteur) {
    // The fewest rows, by threes, that fill three A5 pages.
    QList<FournisseurTransaction> l;
    // Builds the document again after each three rows and stops at the third page. Small steps
    // keep it from jumping past three, which the ASSERT_EQ below confirms; if 300 rows were not
    // enough, that same check would fail.
    for (int n = 0; n < 300; n += 3) {
        // Debits and payments alternate by parity, so both totals have something to add up.
        for (int i = 0; i < 3; ++i) l << transaction(n + i + 1, (n + i) % 2 ? "paiement" : "debit", 100);
        if (testpdf::LecturePdf(versementsFournisseurs(l, boutique(), page(false), polices(), {}, kJour)).pages() >= 3)
            break;
    }
    const testpdf::LecturePdf pdf(versementsFournisseurs(l, boutique(), page(false), polices(), {}, kJour));
    ASSERT_EQ(pdf.pages(), 3);
    for (int p = 1; p <= 3; ++p) {
        const QString tp = net(pdf.textePage(p));
        EXPECT_TRUE(tp.contains(QStringLiteral("CAVE DU PLATEAU"))) << p;
        EXPECT_TRUE(tp.contains(QStringLiteral("Fournisseur"))) << p;
        EXPECT_TRUE(tp.contains(QStringLiteral("Total débits"))) << p;
        // The total of pages is part of each counter, so "Page 1 / 3" already depends on how the
        // whole document was laid out.
        EXPECT_TRUE(tp.contains(QStringLiteral("Page %1 / 3").arg(p))) << p;
    }
}

}  // namespace
