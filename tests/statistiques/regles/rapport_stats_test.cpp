// The statistics report read back with pdfinfo and pdftotext: the page size (A5 only for "A5"
// exactly), the identity block, the amount forms with the shop's currency, the shares of the money
// received ("0 %" without it), the daily table up to 31 days and the monthly one from 32, the month
// groups, the sections left out of an empty period, and "Page n/N" on every page.

#include "core/utils/police_pdf.h"
#include "pdf/outils/lecture_pdf.h"
#include "screens/statistiques/rapport_statistiques_pdf.h"

#include <gtest/gtest.h>

using namespace rapportstats;

namespace {

// Builds the PDF report from hand-made figures and reads it back, with no screen and no database.
// Each case adjusts a Rapport, which starts with a set of key figures and empty lists; lire() then
// renders it and returns a reader for its pages and text. Text extraction leaves varying spaces
// between words, so texts are normalised first and mostly matched with patterns that accept any
// run of spaces. The amounts are simple enough for totals to be worked out by hand.
const QSizeF kA4(595.28, 841.89), kA5(419.53, 595.28);
// Given to each report as its print date, so the footer does not depend on the day of the run.
const QDate kImprime(2026, 4, 2);

QString normal(QString t) {
    t.replace(QChar(0x202F), QLatin1Char(' '));
    t.replace(QChar(0x00A0), QLatin1Char(' '));
    return t;
}

Montant fcfa(qint64 v) { return Montant::unites(v); }

// The words in order, whatever spaces the text layout puts between them.
QRegularExpression mots(const QString& texte) {
    // Words are escaped before joining because texts such as "jour(s)" hold brackets that a
    // pattern would read as a group: "3 jour(s)" becomes "3\s+jour\(s\)".
    QStringList m = texte.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString& x : m) x = QRegularExpression::escape(x);
    return QRegularExpression(m.join(QStringLiteral("\\s+")));
}

ConfigCave config(const QString& format = QStringLiteral("A4"), const QString& devise = QStringLiteral("FCFA")) {
    ConfigCave c;
    c.nom = QStringLiteral("Cave du Plateau");
    c.ville = QStringLiteral("Ouaga");
    c.telephone = QStringLiteral("70 00 00 00");
    c.formatFacture = format;
    c.devise = devise;
    return c;
}

// The figures agree with each other: 20000 of profit on sales less 12500 of expenses leaves 7500
// net.
StatKpis kpis() {
    StatKpis k;
    k.encaisse = fcfa(80000);
    k.versementsClients = fcfa(5000);
    k.caTtc = fcfa(70000);
    k.nbVentes = 3;
    k.depensesCaisse = fcfa(12500);
    k.beneficeVentes = fcfa(20000);
    k.beneficeNet = fcfa(7500);
    return k;
}

QList<StatCaveJour> jours(QDate premier, int n, int pas = 1) {
    QList<StatCaveJour> r;
    // Money in is 1000 + i and money out 200, so each day differs and a lost or repeated row
    // changes the total.
    for (int i = 0; i < n; ++i)
        r.append({premier.addDays(i * pas), 1, fcfa(1000), fcfa(1000), fcfa(1000 + i), fcfa(200)});
    return r;
}

struct Rapport {
    ConfigCave cfg = config();
    QDate debut{2026, 3, 1}, fin{2026, 3, 31};
    QList<StatCaveJour> jours;
    StatKpis k = kpis();
    QList<StatModePaiement> modes;
    QList<StatProduit> produits;

    testpdf::LecturePdf lire() const {
        // The page is A5 on an exact match alone; "a5" or an empty format gives A4. The same
        // answer sets the page format and the flag passed beside it.
        const bool a4 = cfg.formatFacture != u"A5";
        return testpdf::LecturePdf(buildRapportPdf(cfg, debut, fin, loadPdfFont({.bold = true}), loadPdfFont(),
                                                   a4 ? pdf::FormatPage::a4() : pdf::FormatPage::a5(), a4, jours, k,
                                                   modes, produits, kImprime));
    }
};

TEST(RapportStats, NomDuFichierEtFormes) {
    EXPECT_EQ(nomFichier(QDate(2025, 3, 1), QDate(2025, 3, 31)), "Stats_01-03-2025_31-03-2025.pdf");
    EXPECT_EQ(normal(montantDevise(fcfa(1234567), "FCFA")), "1 234 567 FCFA");
    EXPECT_EQ(normal(montantDevise(Montant::centimes(-150), "")), "-2 FCFA");  // half away from zero
    EXPECT_EQ(partEncaisse(fcfa(30000), fcfa(80000)), "37.5 %");
    // With nothing received there is nothing to divide by, and the result has no decimal.
    EXPECT_EQ(partEncaisse(fcfa(30000), Montant()), "0 %");
    // The limit is on the gap between the two dates, not on the days counted with both ends, which
    // are 32 here.
    EXPECT_FALSE(rapportMensuel(QDate(2026, 1, 1), QDate(2026, 2, 1)));  // 31 days apart
    EXPECT_TRUE(rapportMensuel(QDate(2026, 1, 1), QDate(2026, 2, 2)));
}

TEST(RapportStats, MoisGroupesDansLeurOrdre) {
    QList<StatCaveJour> j{{QDate(2026, 1, 15), 0, {}, {}, fcfa(100), fcfa(10)},
                          {QDate(2026, 1, 31), 0, {}, {}, fcfa(50), {}},
                          {QDate(2026, 2, 3), 0, {}, {}, fcfa(7), {}},
                          {QDate(2026, 3, 20), 0, {}, {}, {}, fcfa(40)}};
    const QList<MoisCaisse> m = parMois(j);
    ASSERT_EQ(m.size(), 3);
    // A group keeps the date of its first row, not the 1st of the month.
    EXPECT_EQ(m[0].premierJour, QDate(2026, 1, 15));
    EXPECT_EQ(m[0].entrees, fcfa(150));
    EXPECT_EQ(m[0].sorties, fcfa(10));
    EXPECT_EQ(m[2].sorties, fcfa(40));
}

TEST(RapportStats, UnePeriodeSansActiviteNeGardeQueLesIndicateurs) {
    Rapport r;
    // Zero sales also test the average basket, which must read 0 instead of dividing by zero.
    r.k = StatKpis{};
    const testpdf::LecturePdf pdf = r.lire();
    EXPECT_EQ(pdf.taillePage(), kA4);
    EXPECT_EQ(pdf.pages(), 1);
    const QString t = normal(pdf.texte());
    EXPECT_TRUE(t.contains("CAVE DU PLATEAU"));
    EXPECT_FALSE(t.contains("Ouaga"));  // a town without an address is not shown
    EXPECT_TRUE(t.contains("70 00 00 00"));
    EXPECT_TRUE(t.contains("RAPPORT DE STATISTIQUES"));
    EXPECT_TRUE(t.contains("Du 01/03/2026 au 31/03/2026"));
    EXPECT_TRUE(t.contains("INDICATEURS CLÉS"));
    EXPECT_TRUE(t.contains(QRegularExpression("Panier moyen\\s+0 FCFA")));
    // The days counted are the rows given, none here, and not the 31 days of the period.
    EXPECT_TRUE(t.contains(mots("0 jour(s) • 0 vente(s)"))) << t.toStdString();
    // "ÉVOLUTION" alone rules out both the daily and the monthly table.
    for (const char* absent : {"RÉPARTITION PAR MODE", "TOP PRODUITS", "ÉVOLUTION"}) EXPECT_FALSE(t.contains(absent));
    EXPECT_TRUE(t.contains(mots("Imprimé le 02/04/2026 • Page 1/1")));
}

TEST(RapportStats, IndicateursEtPartsDesModes) {
    Rapport r;
    r.cfg = config("A4", "XOF");
    r.cfg.adresse = "Rue 12";
    r.modes = {{"especes", fcfa(30000), 2}, {"credit", fcfa(20000), 1}, {"mobile", fcfa(5000), 1}};
    r.produits = {{"Castel", "Bière", Quantite::milliemes(2500), fcfa(40000)},
                  {"Eau Lafi", "", Quantite::entiere(3), fcfa(1500)}};
    r.jours = jours(QDate(2026, 3, 1), 3);
    const QString t = normal(r.lire().texte());
    EXPECT_TRUE(t.contains("Rue 12 - Ouaga"));
    EXPECT_TRUE(t.contains(QRegularExpression("Ventes Encaissées\\s+80 000 XOF\\s+Dép. caisse\\s+12 500 XOF")));
    // 80000 cashed and 5000 of client deposits make 85000; less 12500 of expenses, 72500 is left
    // as the net.
    EXPECT_TRUE(t.contains(QRegularExpression("TOTAL ENTRÉES\\s+85 000 XOF\\s+TOTAL SORTIES\\s+12 500 XOF")));
    EXPECT_TRUE(t.contains(QRegularExpression("Net Encaissé\\s+72 500 XOF")));
    // Sales less money cashed, 70000 - 80000, which may be negative.
    EXPECT_TRUE(t.contains(QRegularExpression("Crédit accordé\\s+-10 000 XOF")));
    // 70000 over 3 sales is 23333.33, shown without decimals.
    EXPECT_TRUE(t.contains(QRegularExpression("Nb Ventes\\s+3\\s+Panier moyen\\s+23 333 XOF")));
    EXPECT_TRUE(t.contains(QRegularExpression("Espèces\\s+2\\s+30 000 XOF\\s+37.5 %")));
    EXPECT_TRUE(t.contains(QRegularExpression("Crédit\\s+1\\s+20 000 XOF\\s+25.0 %")));
    // The count adds up the modes, 2 + 1 + 1, but the amount is the money cashed and not the
    // modes' sum of 55000.
    EXPECT_TRUE(t.contains(QRegularExpression("TOTAL\\s+4\\s+80 000 XOF\\s+100 %")));
    // Accepts a heading wrapped over two lines as well as one kept on a single line.
    EXPECT_TRUE(t.contains(QRegularExpression("Nb\\s+Mode\\s+Montant\\s+%\\s+ventes|Mode\\s+Nb ventes")))
        << t.toStdString();
    EXPECT_TRUE(t.contains(QRegularExpression("1\\s+Castel\\s+Bière\\s+2.5\\s+40 000 XOF")));
    EXPECT_TRUE(t.contains(QRegularExpression("2\\s+Eau Lafi\\s+3\\s+1 500 XOF")));
    EXPECT_TRUE(t.contains(QRegularExpression("TOTAL TOP 2\\s+41 500 XOF")));
    // The daily cells carry no currency.
    EXPECT_TRUE(t.contains("ÉVOLUTION JOURNALIÈRE DE LA CAISSE"));
    // The line break right after 800 proves that no currency follows the amount.
    EXPECT_TRUE(t.contains(QRegularExpression("01/03/2026\\s+1 000\\s+200\\s+800\\n")));
    // Money in is 1000 + 1001 + 1002 and money out 3 times 200, which leaves 2403.
    EXPECT_TRUE(t.contains(QRegularExpression("TOTAUX\\s+3 003\\s+600\\s+2 403")));
    EXPECT_TRUE(t.contains(mots("3 jour(s) • 3 vente(s)")));
}

TEST(RapportStats, SansArgentRecuChaqueModeAZeroPourCent) {
    Rapport r;
    r.k.encaisse = Montant();
    r.modes = {{"especes", fcfa(5000), 1}, {"credit", fcfa(2000), 1}};
    // The raw order keeps the words as written ("0 %"), whatever the room around a centred cell.
    const QString t = normal(r.lire().lignesBrutes().join(QLatin1Char('\n')));
    EXPECT_TRUE(t.contains("Espèces 1 5 000 FCFA 0 %")) << t.toStdString();
    EXPECT_TRUE(t.contains("Crédit 1 2 000 FCFA 0 %"));
    // The total row keeps its 100 % even when the money received is zero.
    EXPECT_TRUE(t.contains("TOTAL 2 0 FCFA 100 %"));
}

struct CasFormat {
    const char* nom;
    const char* format;
    QSizeF taille;
};
class FormatRapport : public ::testing::TestWithParam<CasFormat> {};
TEST_P(FormatRapport, A5SeulementPourA5Exactement) {
    Rapport r;
    r.cfg = config(GetParam().format);
    EXPECT_EQ(r.lire().taillePage(), GetParam().taille);
}
// The name is apart from the format because a test name cannot be empty: the empty format runs as
// "vide".
INSTANTIATE_TEST_SUITE_P(RapportStats, FormatRapport,
                         ::testing::Values(CasFormat{"A5", "A5", kA5}, CasFormat{"a5", "a5", kA4},
                                           CasFormat{"vide", "", kA4}, CasFormat{"A4", "A4", kA4}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST(RapportStats, TrenteEtUnJoursJournaliersTrenteDeuxMensuels) {
    Rapport r;
    r.debut = QDate(2026, 1, 1);
    r.fin = QDate(2026, 2, 1);
    // The same 32 rows serve both reports, so the end date alone switches the table from daily to
    // monthly.
    r.jours = jours(r.debut, 32);
    EXPECT_TRUE(normal(r.lire().texte()).contains("ÉVOLUTION JOURNALIÈRE DE LA CAISSE"));
    r.fin = QDate(2026, 2, 2);
    const QString t = normal(r.lire().texte());
    EXPECT_TRUE(t.contains("ÉVOLUTION MENSUELLE DE LA CAISSE"));
    // January adds 31 times 1000 and 0 to 30, which is 465, for 31465; 31 times 200 goes out. 1
    // February stands alone with 1031.
    EXPECT_TRUE(t.contains(QRegularExpression("janv. 2026\\s+31 465\\s+6 200\\s+25 265")));
    EXPECT_TRUE(t.contains(QRegularExpression("févr. 2026\\s+1 031\\s+200\\s+831")));
}

TEST(RapportStats, UnLongTableauA5ContinueSurLesPagesSuivantes) {
    Rapport r;
    r.cfg = config("A5");
    r.debut = QDate(2026, 1, 1);
    r.fin = QDate(2026, 1, 31);
    r.jours = jours(r.debut, 31);
    r.modes = {{"especes", fcfa(30000), 2}};
    const testpdf::LecturePdf pdf = r.lire();
    EXPECT_EQ(pdf.taillePage(), kA5);
    const int n = pdf.pages();
    ASSERT_GE(n, 2);
    const QString t = normal(pdf.texte());
    for (int p = 1; p <= n; ++p)
        EXPECT_TRUE(pdf.textePage(p).contains(QStringLiteral("Page %1/%2").arg(p).arg(n))) << p;
    // The last day must still be there after the page break.
    EXPECT_TRUE(t.contains("31/01/2026"));
    // The sales come from the key figures, 3, and not from the 31 rows that hold one sale each.
    EXPECT_TRUE(t.contains(mots("31 jour(s) • 3 vente(s)")));
}

}  // namespace
