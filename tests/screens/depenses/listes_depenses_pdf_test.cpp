// The expenses and bank deposits listings read back with pdfinfo and pdftotext: paper and
// orientation, the plain table and its totals, the grouped layout's pages, merged cells carried over
// a page break, merged descriptions, date groups in calendar order, the deposits' total row, and the
// names the listing flow gives its job and file.

#include "core/utils/police_pdf.h"
#include "core/widgets/impression_liste.h"
#include "pdf/outils/lecture_pdf.h"
#include "screens/depenses/depenses_pdf.h"
#include "screens/depenses/versements_pdf.h"

#include <gtest/gtest.h>

using namespace depensespdf;

namespace {

// Turns the no-break spaces of printed amounts into plain ones, so that a text such as "12 500"
// can be searched for as typed. Apply it to extracted text before looking for an amount with a
// thousands separator.
QString net(QString t) { return t.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' '); }

// Shop printed in the banner of the listings. The name is given in mixed case on purpose of the
// check that it comes out in capitals, and address and town are expected joined as "Rue 12 -
// Abidjan".
ConfigCave boutique() {
    ConfigCave c;
    c.nom = QStringLiteral("Cave du Plateau");
    c.adresse = QStringLiteral("Rue 12");
    c.ville = QStringLiteral("Abidjan");
    c.telephone = QStringLiteral("0102030405");
    return c;
}

// Builds expense number `i`, which also sets its time and default description, so that rows can be
// told apart in the extracted text. Agent and beneficiary are the same for every expense, which
// lets a test count the rows that still print them.
Depense depense(int i, const QString& type, int montant, const QString& categorie = QStringLiteral("Divers"),
                const QString& description = QString(), const QDate& jour = QDate(2026, 3, 10)) {
    Depense d;
    d.id = i;
    d.date = jour.startOfDay();
    // One minute per number after 08:00: expense 1 is at 08:01, the time the plain table is
    // checked for.
    d.createdAt = QDateTime(jour, QTime(8, 0)).addSecs(60 * i);
    // The test is on null, not on empty: a caller that leaves the argument out gets "Dépense 001",
    // while one that passes "" keeps an empty description, which the merging test relies on.
    d.description = description.isNull() ? QStringLiteral("Dépense %1").arg(i, 3, 10, QLatin1Char('0')) : description;
    d.categorie = categorie;
    d.type = type;
    d.montant = Montant::unites(montant);
    d.agentNomCache = QStringLiteral("Awa Diallo");
    d.beneficiaire = QStringLiteral("Fournisseur");
    return d;
}

// Expenses numbered 1 to `n`, all of 100 from the register and on the same day, so a total is
// simply `n` times 100: 40 rows make 4 000.
QList<Depense> serie(int n, const QString& categorie = QStringLiteral("Divers")) {
    QList<Depense> l;
    for (int i = 1; i <= n; ++i) l << depense(i, QStringLiteral("caisse"), 100, categorie);
    return l;
}

// Wraps expenses in a listing for March 2026 with a fixed print time, 31/03/2026 18:05, so the
// output does not depend on the clock. The period is only printed: expenses dated outside it are
// listed all the same, as the calendar order test does.
ListeDepenses liste(QList<Depense> d, QSet<QString> masquees = {}, Regroupement r = {}) {
    return {std::move(d),
            QDate(2026, 3, 1),
            QDate(2026, 3, 31),
            std::move(masquees),
            r,
            QDateTime(QDate(2026, 3, 31), QTime(18, 5))};
}

// Plain layout in portrait. The paper is chosen twice from `a4`, once for the page format and once
// for the builder, and the two must agree. The bold font goes before the regular one.
QByteArray simple(const ListeDepenses& l, bool a4 = true) {
    return _construireDepensesPdf(boutique(), loadPdfFont({.bold = true}), loadPdfFont(),
                                  impressionliste::formatListe(a4, pdf::Orientation::Portrait, 22), a4, l);
}
// Grouped layout. No page format is passed, unlike the plain one: the builder settles the
// orientation itself from the number of visible columns.
QByteArray groupe(const ListeDepenses& l, bool a4 = true) {
    return _construireDepensesPdfGroupe(boutique(), loadPdfFont({.bold = true}), loadPdfFont(), a4, l);
}

// ---------------------------------------------------------------- plain layout

TEST(ListeDepensesSimple, EnteteTableauEtTotaux) {
    // One expense of each type. The untyped 700 joins the accounting side, so 50 000 + 700 gives
    // 50 700, and with the register's 12 500 the total is 63 200.
    const testpdf::LecturePdf pdf(simple(liste({depense(1, "caisse", 12500, "Personnel", "Repas du personnel"),
                                                depense(2, "comptable", 50000, "Fonctionnement du local", "Loyer"),
                                                depense(3, "autre", 700, "", "Divers sans type")})));
    EXPECT_EQ(pdf.pages(), 1);
    // Sizes are in points, 72 to the inch: 595.28 by 841.89 is A4 portrait.
    EXPECT_EQ(pdf.taillePage(), QSizeF(595.28, 841.89));
    const QString t = net(pdf.texte());
    for (const char* attendu :
         {"CAVE DU PLATEAU", "Rue 12 - Abidjan", "0102030405", "DÉPENSES", "Du 01/03/2026 au 31/03/2026", "Catégorie",
          "Bénéficiaire", "Opérateur", "Repas du personnel", "12 500", "08:01", "Comptab", "3 dépense(s)",
          "Dép. caisse : 12 500 FCFA", "Dép. comptables : 50 700 FCFA", "Total : 63 200 FCFA", "Page 1/1"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << "\n" << t.toStdString();
}

TEST(ListeDepensesSimple, ColonneMasqueeEtTotauxToujoursImprimes) {
    // Passing false selects A5, whose portrait size is 419.53 by 595.28 points.
    const testpdf::LecturePdf pdf(simple(liste(serie(2), {QStringLiteral("montant"), QStringLiteral("type")}), false));
    EXPECT_EQ(pdf.taillePage(), QSizeF(419.53, 595.28));
    const QString t = net(pdf.texte());
    EXPECT_FALSE(t.contains(QStringLiteral("Montant")));
    // The search is case-sensitive, so the total line's "Dép. caisse" does not match; only a cell
    // of the hidden type column would.
    EXPECT_FALSE(t.contains(QStringLiteral("Caisse")));
    // Hiding the amount column removes its heading and cells but not the sums, which still come
    // from the expenses: two of 100 make 200.
    EXPECT_TRUE(t.contains(QStringLiteral("Dép. caisse : 200 FCFA")));
    EXPECT_TRUE(t.contains(QStringLiteral("Total : 200 FCFA")));
}

TEST(ListeDepensesSimple, LongueListeSansRepeterLEnteteEtPaginee) {
    const testpdf::LecturePdf pdf(simple(liste(serie(90))));
    // An assertion that stops the test, because the lines below read page 2.
    ASSERT_GE(pdf.pages(), 2);
    EXPECT_TRUE(pdf.textePage(1).contains(QStringLiteral("Bénéficiaire")));
    // The column headings are printed once, on the first page. The count and totals wait for the
    // last page, while the page number is on the pages in between too.
    EXPECT_FALSE(pdf.textePage(2).contains(QStringLiteral("Bénéficiaire")));
    EXPECT_TRUE(pdf.textePage(pdf.pages()).contains(QStringLiteral("90 dépense(s)")));
    EXPECT_TRUE(pdf.textePage(2).contains(QStringLiteral("Page 2/%1").arg(pdf.pages())));
}

// ---------------------------------------------------------------- grouped layout

struct CasPages {
    const char* nom;
    // Number of expenses, each one giving exactly one row in this test.
    int lignes;
    int pages;
    int lignesPage2;  // rows of the second page, -1 when it has none
};
void PrintTo(const CasPages& c, std::ostream* os) { *os << c.nom; }

class PagesGroupees : public ::testing::TestWithParam<CasPages> {};

// Grouped by category with the beneficiary and the operator hidden: six columns, A4 portrait.
TEST_P(PagesGroupees, CapaciteEtPageDuTotalGeneral) {
    const CasPages& c = GetParam();
    QList<Depense> l;
    // Every expense its own category: no merged cell, so each label stands in its own row.
    for (int i = 1; i <= c.lignes; ++i)
        l << depense(i, "caisse", 100, QStringLiteral("Cat %1").arg(i, 3, 10, QLatin1Char('0')));
    const testpdf::LecturePdf pdf(
        groupe(liste(l, {QStringLiteral("beneficiaire"), QStringLiteral("operateur")}, {.categorie = true})));
    // Stops here on a wrong page count, since the checks that follow read page `c.pages` by its
    // number.
    ASSERT_EQ(pdf.pages(), c.pages);
    EXPECT_EQ(pdf.taillePage(), QSizeF(595.28, 841.89));
    // Even with exactly 35 rows the grand total does not squeeze onto the first page; it moves to
    // the next one.
    EXPECT_FALSE(pdf.textePage(1).contains(QStringLiteral("TOTAL GÉNÉRAL")));
    EXPECT_TRUE(pdf.textePage(c.pages).contains(QStringLiteral("TOTAL GÉNÉRAL")));
    // The amount is rebuilt with its thousands separator: 69 rows make 6900, split into 6 and 900.
    // The remainder is padded to three digits, so 70 rows give "7 000" and not "7 0".
    const int total = c.lignes * 100;
    EXPECT_TRUE(net(pdf.textePage(c.pages))
                    .contains(QStringLiteral("%1 %2").arg(total / 1000).arg(total % 1000, 3, 10, QLatin1Char('0'))));
    // Each label contains "Cat " once, so counting it counts rows. The first page is full in all
    // three cases.
    EXPECT_EQ(pdf.textePage(1).count(QStringLiteral("Cat ")), 35);
    if (c.lignesPage2 >= 0) {
        EXPECT_EQ(pdf.textePage(2).count(QStringLiteral("Cat ")), c.lignesPage2);
    }
    // A single `arg` call replaces both `%1` markers, giving "Page 3 / 3" for three pages. This
    // layout puts spaces around the slash; the plain one does not.
    EXPECT_TRUE(pdf.textePage(c.pages).contains(QStringLiteral("Page %1 / %1").arg(c.pages)));
}

// The cases sit on the page limits. 35 rows fill page one and leave the total alone on page two.
// 69 rows put 34 on page two, with the total beneath them. 70 rows put 35 there, and the one place
// left out of 36 is not enough for the total, which takes a third page.
INSTANTIATE_TEST_SUITE_P(Cas, PagesGroupees,
                         ::testing::Values(CasPages{"TrenteCinqLeTotalSeul", 35, 2, 0},
                                           CasPages{"SoixanteNeufDeuxPages", 69, 2, 34},
                                           CasPages{"SoixanteDixTroisPages", 70, 3, 35}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST(ListeDepensesGroupee, CapacitesParFormat) {
    struct {
        // Page height in points, followed by the rows that fit on the first page and on each later
        // one.
        double h;
        int r1, r2;
    } const cas[] = {{841.89, 35, 36}, {595.28, 22, 24}, {419.53, 14, 15}};
    for (const auto& c : cas) {
        // Zero rows still make one page. The heights are A4 portrait, then 595.28, which A4
        // landscape and A5 portrait share, then A5 landscape; a later page holds more rows than
        // the first in each of them.
        const PaginationGroupe p = paginer(c.h, 0);
        EXPECT_EQ(p.premiere, c.r1) << c.h;
        EXPECT_EQ(p.suivantes, c.r2) << c.h;
        EXPECT_EQ(p.pages(), 1);
    }
}

TEST(ListeDepensesGroupee, GroupeSurDeuxPagesSuiteEtRappel) {
    // Forty rows in one category overflow the 35 of the first page, so five are carried over. The
    // extra accounting expense shares page two with them and brings the grand total to 4 000 + 5
    // 000 = 9 000.
    QList<Depense> l = serie(40, QStringLiteral("Personnel"));
    l << depense(41, "comptable", 5000, QStringLiteral("Divers"));
    const testpdf::LecturePdf pdf(
        groupe(liste(l, {QStringLiteral("beneficiaire"), QStringLiteral("operateur")}, {.categorie = true})));
    ASSERT_EQ(pdf.pages(), 2);
    const QString p1 = net(pdf.textePage(1)), p2 = net(pdf.textePage(2));
    EXPECT_TRUE(p1.contains(QStringLiteral("Personnel")));
    // The continuation mark belongs to the page that resumes the group, not to the one where it
    // starts; there the repeated subtotal is marked as a reminder, so that it is not read as a
    // second amount.
    EXPECT_FALSE(p1.contains(QStringLiteral("(Suite)")));
    EXPECT_TRUE(p2.contains(QStringLiteral("(Suite)")));
    EXPECT_TRUE(p2.contains(QStringLiteral("(rappel)")));
    // The whole group's total on both pages.
    EXPECT_TRUE(p1.contains(QStringLiteral("4 000")));
    EXPECT_TRUE(p2.contains(QStringLiteral("4 000")));
    EXPECT_TRUE(p2.contains(QStringLiteral("9 000")));
    // The print time comes from the listing and is repeated on both pages.
    EXPECT_TRUE(p1.contains(QStringLiteral("Édité le : 31/03/2026 18:05")));
    EXPECT_TRUE(p2.contains(QStringLiteral("Édité le : 31/03/2026 18:05")));
}

// The paper, hidden columns and grouping of one listing, with the page size, and so the
// orientation, that they must lead to.
struct CasFormat {
    const char* nom;
    bool a4;
    QSet<QString> masquees;
    Regroupement r;
    QSizeF page;
};
void PrintTo(const CasFormat& c, std::ostream* os) { *os << c.nom; }

class FormatGroupe : public ::testing::TestWithParam<CasFormat> {};

// Seven columns exist, and grouping by date or by category adds a subtotal column for each; hidden
// ones are taken off. A4 stays portrait up to seven and turns at eight, A5 stays portrait at five
// and turns at six. Category grouping on A5 with beneficiary and operator hidden gives 7 + 1 - 2 =
// 6, hence landscape.
TEST_P(FormatGroupe, OrientationSelonLeNombreDeColonnes) {
    const CasFormat& c = GetParam();
    const testpdf::LecturePdf pdf(groupe(liste(serie(3), c.masquees, c.r), c.a4));
    EXPECT_EQ(pdf.taillePage(), c.page);
}

// Date + category and no column hidden: nine columns.
INSTANTIATE_TEST_SUITE_P(
    Cas, FormatGroupe,
    ::testing::Values(
        CasFormat{"A4SeptPortrait",
                  true,
                  {"beneficiaire", "operateur"},
                  {.date = true, .categorie = true},
                  QSizeF(595.28, 841.89)},
        CasFormat{"A4HuitPaysage", true, {"operateur"}, {.date = true, .categorie = true}, QSizeF(841.89, 595.28)},
        CasFormat{"A4NeufPaysage", true, {}, {.date = true, .categorie = true}, QSizeF(841.89, 595.28)},
        CasFormat{"A5CinqPortrait",
                  false,
                  {"beneficiaire", "operateur", "type"},
                  {.categorie = true},
                  QSizeF(419.53, 595.28)},
        CasFormat{"A5SixPaysage", false, {"beneficiaire", "operateur"}, {.categorie = true}, QSizeF(595.28, 419.53)}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(ListeDepensesGroupee, DescriptionSeuleFusionneLesLignes) {
    // Two "Glace" rows of different types merge into 1 000 + 500 = 1 500, and the two empty
    // descriptions into one "Sans description" row. With Gaz's 50 the total is 2 050.
    QList<Depense> l{depense(1, "caisse", 1000, "Divers", "Glace"), depense(2, "comptable", 500, "Divers", "Glace"),
                     depense(3, "caisse", 300, "Divers", ""), depense(4, "caisse", 200, "Divers", ""),
                     depense(5, "caisse", 50, "Divers", "Gaz")};
    const testpdf::LecturePdf pdf(groupe(liste(l, {}, {.description = true})));
    const QString t = net(pdf.texte());
    EXPECT_EQ(t.count(QStringLiteral("Glace")), 1);
    EXPECT_TRUE(t.contains(QStringLiteral("1 500")));
    EXPECT_EQ(t.count(QStringLiteral("Sans description")), 1);
    // The merged lines keep no beneficiary or operator: only Gaz's row names them.
    EXPECT_EQ(t.count(QStringLiteral("Awa Diallo")), 1);
    // Grouping by description alone merges the rows themselves, so no separate subtotal column is
    // needed beside the amount.
    EXPECT_FALSE(t.contains(QStringLiteral("Montant Total")));
    EXPECT_TRUE(t.contains(QStringLiteral("2 050")));
}

TEST(ListeDepensesGroupee, JoursDansLOrdreDuCalendrier) {
    // The three days are given latest first, and sorting them as dd/MM/yyyy text would keep that
    // same order: 01/03/2026, 05/02/2026, 10/01/2025. Only a sort on the dates themselves turns it
    // round and passes.
    QList<Depense> l{depense(1, "caisse", 100, "Divers", "A", QDate(2026, 3, 1)),
                     depense(2, "caisse", 100, "Divers", "B", QDate(2026, 2, 5)),
                     depense(3, "caisse", 100, "Divers", "C", QDate(2025, 1, 10))};
    const testpdf::LecturePdf pdf(groupe(liste(l, {}, {.date = true})));
    // After the banner, which names the period's first day too.
    const QString t = pdf.texte().section(QStringLiteral("Opérateur"), 1);
    const qsizetype a = t.indexOf(QStringLiteral("10/01/2025")), b = t.indexOf(QStringLiteral("05/02/2026")),
                    c = t.indexOf(QStringLiteral("01/03/2026"));
    // `indexOf` gives -1 for a missing day. Checking `a` is enough: once it is at least 0, a
    // missing `b` or `c` makes one of the two comparisons below fail.
    ASSERT_GE(a, 0);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
}

TEST(ListeDepensesGroupee, MontantMasqueGardeLesSousTotaux) {
    // With the amount column hidden the category's subtotal column remains, and three expenses of
    // 100 give the 300 looked for.
    const testpdf::LecturePdf pdf(groupe(liste(serie(3), {QStringLiteral("montant")}, {.categorie = true})));
    const QString t = net(pdf.texte());
    EXPECT_TRUE(t.contains(QStringLiteral("TOTAL GÉNÉRAL")));
    EXPECT_TRUE(t.contains(QStringLiteral("300")));  // the category's subtotal only
}

TEST(ListeDepensesGroupee, TexteSurUneLigne) {
    // A line break, whether "\r\n" or "\n", becomes one space and the ends are trimmed, so that a
    // description typed on several lines stays within one row.
    EXPECT_EQ(_pdfSafeDepense(QStringLiteral("  Achat\r\nde\rglace\nfraîche ")),
              QStringLiteral("Achat de glace fraîche"));
}

// ---------------------------------------------------------------- deposits

VersementBancaire versement(int i, const QString& banque, const QString& compte, const QString& mode, int montant,
                            std::optional<QString> agent) {
    VersementBancaire v;
    v.id = i;
    // The number is also the day in March 2026, so it must stay between 1 and 31: deposit 2 prints
    // 02/03/2026.
    v.date = QDateTime(QDate(2026, 3, i), QTime(0, 0));
    v.banqueNom = banque;
    v.compteNumero = compte;
    v.mode = mode;
    v.montant = Montant::unites(montant);
    // No agent and an agent with an empty name are distinct values here; the deposits test passes
    // one of each.
    v.agentNom = std::move(agent);
    return v;
}

TEST(ListeVersements, PaysageTiretsEtLigneDeTotal) {
    for (const bool a4 : {true, false}) {
        // Three deposits of 150 000, 25 000 and 1 000 make the 176 000 of the total row. Their
        // modes cover both kinds of label: "especes" and "mobile" are printed under a readable
        // name, "virement" as it is stored.
        const QList<VersementBancaire> l{versement(2, "SGBCI", "CI-001", "especes", 150000, QStringLiteral("Ali Koné")),
                                         versement(3, "Ecobank", "", "virement", 25000, std::nullopt),
                                         versement(4, "Coris", "", "mobile", 1000, QString(""))};
        // The same landscape listing is built for both papers, so the texts checked below must
        // also come out whole at A5 width.
        const testpdf::LecturePdf pdf(versementspdf::_construireListePdf(
            boutique(), loadPdfFont({.bold = true}), loadPdfFont(),
            impressionliste::formatListe(a4, pdf::Orientation::Paysage, 20), a4, l, QDate(2026, 3, 1),
            QDate(2026, 3, 31), QDateTime(QDate(2026, 3, 31), QTime(9, 15))));
        EXPECT_EQ(pdf.taillePage(), a4 ? QSizeF(841.89, 595.28) : QSizeF(595.28, 419.53));
        const QString t = net(pdf.texte());
        for (const char* attendu : {"VERSEMENTS BANCAIRES", "Du 01/03/2026 au 31/03/2026",
                                    "Imprimé le 31/03/2026 09:15", "Espèces", "Mobile Money", "virement", "Référence",
                                    "02/03/2026", "150 000", "TOTAL", "3 versement(s)", "176 000", "Page 1/1"})
            EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << "\n" << t.toStdString();
        // Ecobank's row: no account, no reference, no agent.
        const QString ligne = t.section(QStringLiteral("Ecobank"), 1).section(QLatin1Char('\n'), 0, 0);
        // Each missing value prints a dash. What follows the bank's name is cut at the line's end
        // so that dashes from other rows do not count, and dates do not interfere since they are
        // written with slashes.
        EXPECT_EQ(ligne.count(QLatin1Char('-')), 3) << ligne.toStdString();
    }
}

// Dates and subtotal headings whole, whatever the grouping and the format: the date column and the
// subtotal columns get the room their texts need.
struct CasTextesEntiers {
    const char* nom;
    bool a4;
    Regroupement r;
    QSet<QString> masquees;
};
void PrintTo(const CasTextesEntiers& c, std::ostream* os) { *os << c.nom; }

class TextesEntiersGroupe : public ::testing::TestWithParam<CasTextesEntiers> {};

TEST_P(TextesEntiersGroupe, DatesEtEntetesNonCoupees) {
    const CasTextesEntiers& c = GetParam();
    // The amount of 1 250 000 makes for a wide amount column and subtotals, which puts pressure on
    // the room left for dates and headings. Two expenses share 28 March and two share a category,
    // so both groupings have rows to merge.
    QList<Depense> l{depense(1, "caisse", 1250000, "Boissons", "Glace", QDate(2026, 3, 28)),
                     depense(2, "comptable", 500, "Divers", "Gaz", QDate(2026, 3, 28)),
                     depense(3, "caisse", 300, "Boissons", "Sacs", QDate(2026, 3, 9))};
    const testpdf::LecturePdf pdf(groupe(liste(l, c.masquees, c.r), c.a4));
    const QString brut = net(pdf.lignesBrutes().join(u'\n'));
    // A date cut or wrapped inside its cell would not be found as one piece. Ungrouped by day,
    // expense 1 must read "28/03/2026 08:01" in full.
    for (const Depense& d : l) {
        // Grouped by day, the day heads its group; otherwise each row carries its time.
        const QString attendu = c.r.date ? d.date.toString(QStringLiteral("dd/MM/yyyy"))
                                         : d.createdAt.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        EXPECT_TRUE(brut.contains(attendu)) << attendu.toStdString() << "\n" << brut.toStdString();
    }
    // Each subtotal heading whole, on one line or on two (its first word, then the rest beneath).
    const QList<testpdf::Mot> mots = pdf.mots();
    // Only the groupings in use have a subtotal column, so only their headings are expected.
    QStringList entetes;
    if (c.r.date) entetes << QStringLiteral("Total/Date");
    if (c.r.categorie) entetes << QStringLiteral("Total/Cat.");
    for (const QString& e : entetes) {
        bool entier = false;
        for (const testpdf::Mot& m : mots) {
            if (m.texte == e) entier = true;
            // For a heading on two lines the first word keeps its slash: "Total/Cat." is looked
            // for as "Total/" with "Cat." under it.
            if (m.texte != e.section(u'/', 0, 0) + u'/') continue;
            // The second half must lie lower and overlap the first half's width. Without the
            // overlap, a "Date" heading of another column could pass for the end of "Total/Date".
            for (const testpdf::Mot& n : mots)
                if (n.texte == e.section(u'/', 1) && n.boite.top() > m.boite.top() &&
                    n.boite.left() < m.boite.right() && n.boite.right() > m.boite.left())
                    entier = true;
        }
        EXPECT_TRUE(entier) << e.toStdString() << "\n" << brut.toStdString();
    }
}

// Each grouping is tried on both papers, A5 being the tighter. The last case hides two columns of
// the eight that category grouping gives, leaving six.
INSTANTIATE_TEST_SUITE_P(
    Cas, TextesEntiersGroupe,
    ::testing::Values(CasTextesEntiers{"A4ParJour", true, {.date = true}, {}},
                      CasTextesEntiers{"A5ParJour", false, {.date = true}, {}},
                      CasTextesEntiers{"A4ParJourEtCategorie", true, {.date = true, .categorie = true}, {}},
                      CasTextesEntiers{"A5ParJourEtCategorie", false, {.date = true, .categorie = true}, {}},
                      CasTextesEntiers{"A4ParCategorie", true, {.categorie = true}, {}},
                      CasTextesEntiers{"A5ParCategorie", false, {.categorie = true}, {}},
                      CasTextesEntiers{"A5ParCategorieSixColonnes", false, {.categorie = true}, {"operateur", "type"}}),
    [](const auto& info) { return std::string(info.param.nom); });

// ---------------------------------------------------------------- the listing flow's names and paper

TEST(FluxListe, NomsEtPapier) {
    // The prefix is followed by the first and last day with dashes, because a slash would be read
    // as a folder separator in a file name.
    EXPECT_EQ(impressionliste::nomListe(QStringLiteral("Depenses_"), QDate(2026, 3, 1), QDate(2026, 3, 31)),
              QStringLiteral("Depenses_01-03-2026_31-03-2026"));
    ConfigCave c;
    // Only the exact text "A5" selects A5. Lower case "a5", an empty setting and "A4" all give A4.
    for (const auto& [format, a4] : {std::pair{"A5", false}, {"a5", true}, {"", true}, {"A4", true}}) {
        c.formatFacture = QString::fromLatin1(format);
        EXPECT_EQ(impressionliste::listeEnA4(c), a4) << format;
    }
    // A5 landscape is 595.28 by 419.53 points, and `toSize` rounds to the nearest whole number,
    // hence 595 by 420.
    EXPECT_EQ(impressionliste::formatListe(false, pdf::Orientation::Paysage, 20).taille().toSize(), QSize(595, 420));
}

}  // namespace
