// The four client documents read back with pdftotext and pdfinfo: titles, header block, rows,
// totals, the page format (A5 only for exactly "A5") and the French grouping.

#include "core/utils/police_pdf.h"
#include "pdf/outils/lecture_pdf.h"
#include "screens/shared/documents_clients.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using namespace documentsclients;

// Readers give U+202F and U+00A0 back as spaces (or not at all): compare on plain spaces.
QString normal(QString t) {
    t.replace(QChar(0x202F), QLatin1Char(' ')).replace(QChar(0x00A0), QLatin1Char(' '));
    return t;
}

// Every client built here has id 1, so only the names tell them apart. The balance is in whole
// units: positive is owed by the client, negative is credit in the client's favour.
Client client(const QString& nom, const QString& tel, const QString& adresse, const QString& type, qint64 solde) {
    Client c;
    c.id = 1;
    c.nom = nom;
    c.telephone = tel;
    c.adresse = adresse;
    c.typeClient = type;
    c.solde = Montant::unites(solde);
    return c;
}

// The three clients cover the three signs of a balance: 3 000 owed, 1 500 of credit, and zero.
// They also cover a missing address, a missing telephone and three stored types. The expected
// totals below follow from these figures, so changing one client means recomputing them.
class DocumentsClients : public ::testing::Test {
protected:
    // Only one telephone number is set here, so the third header line holds it alone. The
    // movements test adds a second number and expects the two joined by a dash.
    void SetUp() override {
        config.nom = "Cave du Plateau";
        config.adresse = "Rue 12";
        config.ville = "Dakar";
        config.mobile1 = "77 000 11 22";
    }
    // Lines are joined with a newline, so an expected string with plain spaces matches only when
    // all its words were read from the same line.
    QString texte(const QByteArray& pdf) const { return normal(testpdf::LecturePdf(pdf).lignesBrutes().join('\n')); }

    // The fixed clock is what makes the printed "Le 14/06/2025" predictable; the builders that
    // print the day receive it as an argument.
    const HorlogeFixe horloge{QDateTime(QDate(2025, 6, 14), QTime(10, 0))};
    ConfigCave config;
    pdf::PolicePtr regulier = loadPdfFont();
    pdf::PolicePtr gras = loadPdfFont({.bold = true});
    const QList<Client> clients{client("Awa Koné", "0701020304", "Cocody", "standard", 3000),
                                client("Bar Le Palmier", "0102030405", "", "ordinaire", -1500),
                                client("Maquis Soleil", "", "Treichville", "normal", 0)};
};

TEST_F(DocumentsClients, LaListeDesClientsPorteEnteteLignesEtTotaux) {
    const QByteArray pdf =
        _construireListePdf(clients, config, gras, regulier, formatPortrait(config, 20), true, horloge);
    const testpdf::LecturePdf l(pdf);
    // An A4 side of 210 mm is 595.276 points. The tolerance of 0.005 covers the rounding to two
    // decimals and nothing more, so a page rounded to whole points would fail.
    EXPECT_NEAR(l.taillePage().width(), 595.28, 0.005);
    EXPECT_NEAR(l.taillePage().height(), 841.89, 0.005);
    const QStringList lignes = normal(l.lignesBrutes().join('\n')).split('\n');
    EXPECT_EQ(lignes.value(0), "CAVE DU PLATEAU");
    EXPECT_EQ(lignes.value(1), "Rue 12 - Dakar");
    EXPECT_EQ(lignes.value(2), "77 000 11 22");
    const QString t = lignes.join('\n');
    EXPECT_TRUE(t.contains("LISTE DES CLIENTS Le 14/06/2025")) << t.toStdString();
    // The list prints the telephone in pairs: 0701020304 becomes 07 01 02 03 04. The credit report
    // below prints the same number ungrouped.
    EXPECT_TRUE(t.contains("Awa Koné Cocody 07 01 02 03 04 3 000 Standard")) << t.toStdString();
    EXPECT_TRUE(t.contains("Bar Le Palmier 01 02 03 04 05 -1 500 Ordinaire")) << t.toStdString();
    // An empty telephone leaves no trace in the text read, so the address is followed directly by
    // the balance. The type "normal" is printed as stored, while "standard" and "ordinaire" gain a
    // capital.
    EXPECT_TRUE(t.contains("Maquis Soleil Treichville 0 normal")) << t.toStdString();
    // 3 000 - 1 500 + 0 = 1 500: credits are deducted from debts in this single total, unlike in
    // the credit report.
    EXPECT_TRUE(t.contains("TOTAUX 1 500")) << t.toStdString();
    EXPECT_TRUE(t.endsWith("3 client(s)")) << t.toStdString();
}

// Debts and credits are totalled apart: 3 000 goes to "Total dû", and -1 500 goes to "Total avoir"
// where it is printed without its sign. Each row keeps the signed balance.
TEST_F(DocumentsClients, LEtatDesCreditsNeListeQueLesSoldesEtTotaliseDuEtAvoir) {
    const QString t =
        texte(_construireCreditPdf(clients, config, gras, regulier, formatPortrait(config, 22), true, horloge));
    EXPECT_TRUE(t.contains("ÉTAT DES CRÉDITS ET AVOIRS CLIENTS Le 14/06/2025")) << t.toStdString();
    EXPECT_TRUE(t.contains("Awa Koné 0701020304 Standard 3 000")) << t.toStdString();  // telephone as stored
    EXPECT_TRUE(t.contains("Bar Le Palmier 0102030405 Ordinaire -1 500")) << t.toStdString();
    // A zero balance is neither a debt nor a credit, so this client is left out of both the rows
    // and the count.
    EXPECT_FALSE(t.contains("Maquis Soleil"));
    EXPECT_TRUE(t.contains("2 client(s) Total dû : 3 000 FCFA")) << t.toStdString();
    EXPECT_TRUE(t.contains("Total avoir : 1 500 FCFA")) << t.toStdString();

    // With only the zero-balance client the report is still produced: column titles, a count of 0
    // and a zero debt total remain, and the credit total disappears.
    const QString vide =
        texte(_construireCreditPdf({clients[2]}, config, gras, regulier, formatPortrait(config, 22), true, horloge));
    EXPECT_TRUE(vide.contains("Client Contact Type Solde")) << vide.toStdString();
    EXPECT_TRUE(vide.contains("0 client(s) Total dû : 0 FCFA")) << vide.toStdString();
    EXPECT_FALSE(vide.contains("Total avoir"));
}

// The expected width and height are in points, for a portrait page. The name becomes part of the
// test name, so it must be unique and limited to letters, digits and underscores.
struct CasFormat {
    const char* nom;
    const char* format;
    double largeur;
    double hauteur;
};
// GoogleTest finds this overload through the type's namespace and prints the case name instead of
// the raw bytes of the structure.
void PrintTo(const CasFormat& c, std::ostream* os) { *os << c.nom; }

// Deriving from the fixture and from WithParamInterface gives each format case the same clients,
// fonts and configuration as the plain tests.
class FormatDocuments : public DocumentsClients, public ::testing::WithParamInterface<CasFormat> {};

TEST_P(FormatDocuments, A5SeulementPourExactementA5) {
    config.formatFacture = QString::fromLatin1(GetParam().format);
    // The builders take this flag separately from the page format, so both must come from the same
    // configuration. The other tests pass true because they leave formatFacture at its default.
    const bool a4 = !estA5(config);
    const QSizeF attendu(GetParam().largeur, GetParam().hauteur);
    const QSizeF liste = testpdf::LecturePdf(_construireListePdf(clients, config, gras, regulier,
                                                                 formatPortrait(config, 20), a4, horloge))
                             .taillePage();
    EXPECT_NEAR(liste.width(), attendu.width(), 0.005);
    EXPECT_NEAR(liste.height(), attendu.height(), 0.005);
    // One row is enough here, since only the page size of the ranking is read.
    DonneesPerformance d;
    d.du = QDate(2025, 6, 1);
    d.au = QDate(2025, 6, 14);
    PerformanceClient p;
    p.rang = 1;
    p.nom = "Awa";
    d.rangs << p;
    const QSizeF performance =
        testpdf::LecturePdf(_construirePerformancePdf(d, config, gras, regulier, formatPerformance(config), a4))
            .taillePage();
    // The ranking is A5 landscape.
    const QSizeF tourne = a4 ? attendu : attendu.transposed();
    // For "A5" the expected 419.53 x 595.28 is transposed to 595.28 x 419.53; A4 keeps its
    // portrait size for this document too.
    EXPECT_NEAR(performance.width(), tourne.width(), 0.005);
    EXPECT_NEAR(performance.height(), tourne.height(), 0.005);
}

// Only the exact text "A5" selects the small page. Lower case "a5" and an empty setting both fall
// back to A4 instead of failing.
INSTANTIATE_TEST_SUITE_P(Formats, FormatDocuments,
                         ::testing::Values(CasFormat{"A5", "A5", 419.53, 595.28}, CasFormat{"A4", "A4", 595.28, 841.89},
                                           CasFormat{"minuscules", "a5", 595.28, 841.89},
                                           CasFormat{"vide", "", 595.28, 841.89}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST_F(DocumentsClients, LHistoriqueDesMouvementsPorteLeClientLesLignesEtLesTotaux) {
    // The town stays set to Dakar, yet the second line read is the telephone line: without an
    // address the town is not printed on its own.
    config.adresse.clear();
    config.telephone = "33 800 00 00";
    DonneesMouvements d;
    d.client = ClientSolde{5, "Awa Koné", "", Montant::unites(2000)};
    d.du = QDate(2025, 3, 1);
    d.au = QDate(2025, 3, 31);
    MouvementClient vente;
    vente.createdAt = QDateTime(QDate(2025, 3, 2), QTime(9, 15));
    vente.type = "vente";
    // The description holds two spaces on each side of the bar; they come back as one in the text
    // read, hence the single spaces expected below.
    vente.description = "Facture 7  |  Especes";
    vente.debit = Montant::unites(5000);
    MouvementClient versement;
    versement.createdAt = QDateTime(QDate(2025, 3, 3), QTime(18, 0));
    versement.type = "versement";
    versement.description = "Versement";
    versement.creance = Montant::unites(-3000);
    // This third movement has a type without a label of its own and a zero amount. Its type is
    // expected in the document as stored, and it still counts in "3 mouvement(s)".
    MouvementClient autre = versement;
    autre.type = "ajustement";
    autre.creance = Montant();
    d.mouvements = {vente, versement, autre};
    // The totals are fields of the record, filled in here by hand to agree with the rows: 5 000
    // debited and 3 000 paid leave the 2 000 shown as the client's balance.
    d.totalDebit = Montant::unites(5000);
    d.totalCreance = Montant::unites(-3000);
    // This builder takes the regular font before the bold one, the reverse of the other three.
    // Both have the same type, so a swap would compile unnoticed.
    const QString t = texte(_construireMouvementsPdf(d, config, regulier, gras, formatPortrait(config, 22), true));
    const QStringList lignes = t.split('\n');
    EXPECT_EQ(lignes.value(0), "CAVE DU PLATEAU");
    EXPECT_EQ(lignes.value(1), "33 800 00 00 - 77 000 11 22");  // no address line without an address
    EXPECT_TRUE(t.contains("HISTORIQUE DES MOUVEMENTS Du 01/03/2025 au 31/03/2025")) << t.toStdString();
    EXPECT_TRUE(t.contains("Client : Awa Koné Ardoise : 2 000 FCFA")) << t.toStdString();
    EXPECT_FALSE(t.contains("Tél."));
    EXPECT_TRUE(t.contains("02/03/2025 09:15 Vente Facture 7 | Especes 5 000")) << t.toStdString();
    EXPECT_TRUE(t.contains("03/03/2025 18:00 Versement Versement -3 000")) << t.toStdString();
    EXPECT_TRUE(t.contains("ajustement")) << t.toStdString();
    EXPECT_TRUE(t.contains("3 mouvement(s) Total Débit : 5 000 FCFA")) << t.toStdString();
    EXPECT_TRUE(t.contains("Total Créance : -3 000 FCFA")) << t.toStdString();

    // The same record with a telephone now prints the "Tél." part, between the name and the
    // balance.
    d.client.telephone = "0701";
    EXPECT_TRUE(texte(_construireMouvementsPdf(d, config, regulier, gras, formatPortrait(config, 22), true))
                    .contains("Client : Awa Koné Tél. : 0701 Ardoise"));
}

TEST_F(DocumentsClients, LeClassementFlueSurPlusieursPagesEtFinitParSesTotaux) {
    DonneesPerformance d;
    d.du = QDate(2025, 6, 1);
    d.au = QDate(2025, 6, 14);
    // Eighty rows are enough to overflow one page. Totals fall from 199 000 for client 1 to 120
    // 000 for client 80, so each row has an amount of its own.
    for (int i = 1; i <= 80; ++i) {
        PerformanceClient p;
        p.rang = i;
        p.nom = i == 80 ? QStringLiteral("Client de passage") : QStringLiteral("Client %1").arg(i);
        p.telephone = i == 80 ? QString() : QStringLiteral("07%1").arg(i);
        p.nbVentes = 2;
        p.montantTotal = Montant::unites(200000 - i * 1000);
        // Client 1 alone pays 1 500 more than was bought, which gives a negative remainder both in
        // that row and in the grand total.
        p.montantPaye = Montant::unites(200000 - i * 1000 + (i == 1 ? 1500 : 0));
        // The average is computed in hundredths over the 2 sales: 19 900 000 / 2 = 9 950 000,
        // printed as 99 500 for client 1.
        p.panierMoyen = Montant::centimes(p.montantTotal.enCentimes() / 2);
        d.rangs << p;
        d.totalGeneral += p.montantTotal;
        d.totalPaye += p.montantPaye;
    }
    // 80 x 200 000 - 1 000 x (1 + ... + 80) = 12 760 000 sold. With 1 500 more paid, the remainder
    // is -1 500.
    d.totalReste = d.totalGeneral - d.totalPaye;
    const testpdf::LecturePdf l(_construirePerformancePdf(d, config, gras, regulier, formatPerformance(config), true));
    EXPECT_GE(l.pages(), 2);
    const QString premiere = normal(l.textePage(1));
    const QString derniere = normal(l.textePage(l.pages()));
    EXPECT_TRUE(premiere.contains("PERFORMANCE DES CLIENTS")) << premiere.toStdString();
    EXPECT_TRUE(premiere.contains("Rang")) << premiere.toStdString();
    EXPECT_FALSE(derniere.contains("Rang"));  // the header row is printed once
    // The shop header, like the column titles, belongs to the first page only.
    EXPECT_FALSE(derniere.contains("CAVE DU PLATEAU"));
    const QString t = normal(l.lignesBrutes().join('\n'));
    // In reading order: rank 1, the name "Client 1", telephone 071, 2 sales, 199 000 bought, 200
    // 500 paid and -1 500 remaining, with the average of 99 500 closing the row.
    EXPECT_TRUE(t.contains("1 Client 1 071 2 199 000 200 500 -1 500 0 99 500")) << t.toStdString();
    // The client column is what the fixed columns leave (72 points on A4): a long name wraps.
    EXPECT_TRUE(QString(t).replace('\n', ' ').contains("80 Client de passage 2 120 000")) << t.toStdString();
    EXPECT_TRUE(t.contains("80 client(s) Total : 12 760 000 FCFA Payé : 12 761 500 FCFA Reste : -1 500 FCFA"))
        << t.toStdString();
}

}  // namespace
