// The A4/A5 document of a register closing read back with poppler: the page by invoice format, the
// amounts and signs of a stored closing and of a closing just made, the colours of the differences,
// the header without optional lines, and the page kept single with long notes.

#include "../cases/fixtures_tickets.h"
#include "core/utils/police_pdf.h"
#include "pdf/outils/lecture_pdf.h"
#include "services/caisse/arret_caisse_document.h"
#include "support/captures.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using testpdf::LecturePdf;

using namespace arret_caisse_document;

namespace {

// The tests fill in a register closing, render it to PDF in memory and read the page back through
// LecturePdf as lines, word boxes, page size or pixels. Text goes through this helper first:
// narrow and ordinary no-break spaces become plain ones and runs of spaces shrink to one, so
// expected lines can be typed normally. Stored closings are rendered by document(), while the
// closing just made goes through DonneesDocumentArret::depuisSession. Both use a fixed printing
// time, which keeps the footer predictable.
QString espacesArret(QString t) {
    t.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' ');
    static const QRegularExpression suite(QStringLiteral(" {2,}"));
    return t.replace(suite, QStringLiteral(" "));
}

// A label and its amount on the same printed row come back as one line, such as "Especes 9 500
// FCFA". A contains() on this list compares whole lines, not fragments.
QStringList lignesArret(const LecturePdf& pdf) {
    QStringList r;
    for (const QString& l : pdf.lignesBrutes()) r << espacesArret(l).trimmed();
    return r;
}

// 10 000 cash in, 500 spent: 9 500 expected and counted (+0); 5 000 by Mobile Money, none counted (-5 000).
ArretHistorique arretStocke() {
    ArretHistorique a;
    a.id = 42;
    a.createdAt = QDateTime(QDate(2026, 3, 2), QTime(18, 30));
    a.periodeDebut = QDateTime(QDate(2026, 3, 2), QTime(7, 0));
    // Copies createdAt, so it has to stay after that assignment; the period then ends at 18:30,
    // the closing's own time.
    a.periodeFin = a.createdAt;
    a.nbTransactions = 12;
    // Cash before expenses: the page shows 10 000 - 500 = 9 500. Entries total 10 000 + 5 000 = 15
    // 000, and less the 500 spent the net is 14 500.
    a.sysEspeces = Montant::unites(10000);
    a.depensesCaisse = Montant::unites(500);
    a.cntEspeces = Montant::unites(9500);
    a.sysMobile = Montant::unites(5000);
    // Listed among the entries but left out of their total, like the exchange top-ups below, which
    // are shown as one sum: 200 + 300 = 500.
    a.avoirsCrees = Montant::unites(1000);
    a.echangeAjoutEspeces = Montant::unites(200);
    a.echangeAjoutMobile = Montant::unites(300);
    a.agentNom = QStringLiteral("Ali Koné");
    a.notes = QStringLiteral("Billet de 5 000 douteux");
    return a;
}

// With TOLVANE_CAPTURES set, the documents are kept there to be looked at.
QByteArray garder(const QByteArray& pdf, const QString& nom) {
    // The bytes are returned untouched either way, so a call can wrap the rendering without
    // changing what the test reads.
    if (testsupport::capturesDemandees()) testsupport::garderDocument(QStringLiteral("arret_%1.pdf").arg(nom), pdf);
    return pdf;
}

// The moment the documents are printed.
const QDateTime kImprimeLe(QDate(2026, 3, 3), QTime(8, 40));

// The page size is worked out from the invoice format in the configuration, and the same answer
// names the kept file, so A4 and A5 copies do not overwrite each other.
QByteArray document(const ArretHistorique& a, const ConfigCave& c = testtickets::boutique()) {
    return garder(
        buildArretCaissePdf(a, c, loadPdfFont({.bold = true}), loadPdfFont(), arretDocumentEnA4(c), kImprimeLe),
        QStringLiteral("stocke_") + (arretDocumentEnA4(c) ? QStringLiteral("a4") : QStringLiteral("a5")));
}

// Sizes are in PDF points, 72 to the inch: A4 is 595.28 by 841.89, A5 is 419.53 by 595.28.
struct CasPageArret {
    const char* nom;
    QString format;
    QSizeF taille;
};

class PageArret : public ::testing::TestWithParam<CasPageArret> {};

// The comparison is case-sensitive: "a5" and an empty format both fall back to A4.
TEST_P(PageArret, SeulLeFormatA5ExactDonneA5) {
    ConfigCave c = testtickets::boutique();
    c.formatFacture = GetParam().format;
    const LecturePdf pdf(document(arretStocke(), c));
    EXPECT_EQ(pdf.pages(), 1);
    EXPECT_NEAR(pdf.taillePage().width(), GetParam().taille.width(), 0.01);
    EXPECT_NEAR(pdf.taillePage().height(), GetParam().taille.height(), 0.01);
    // The document carries no title in its metadata; the heading is only on the page.
    EXPECT_TRUE(pdf.info(QStringLiteral("Title")).isEmpty());
    EXPECT_TRUE(lignesArret(pdf).contains(QStringLiteral("ARRÊT DE CAISSE")));
}

INSTANTIATE_TEST_SUITE_P(Formats, PageArret,
                         ::testing::Values(CasPageArret{"A5", QStringLiteral("A5"), {419.53, 595.28}},
                                           CasPageArret{"a5Minuscule", QStringLiteral("a5"), {595.28, 841.89}},
                                           CasPageArret{"A4", QStringLiteral("A4"), {595.28, 841.89}},
                                           CasPageArret{"Vide", QString(), {595.28, 841.89}}),
                         [](const auto& i) { return std::string(i.param.nom); });

// Sales and payments over all means read "n/d" because a stored closing does not give them. The
// differences are counted less expected: mobile 0 - 5 000 = -5 000, and the total 9 500 - 14 500 =
// -5 000.
TEST(DocumentArret, ArretStockeMontantsSignesEtNonDisponibles) {
    const QStringList l = lignesArret(LecturePdf(document(arretStocke())));
    for (const char* attendu : {"CAVE DU PLATEAU",
                                "Rue des Écoles - Abidjan",
                                "27 20 30 40 - 07 01 02 03",
                                "Date : 02/03/2026 18:30 Agent : Ali Koné",
                                "Période : 02/03/2026 07:00 → 02/03/2026 18:30 (12 transaction(s))",
                                "RÉSUMÉ SYSTÈME",
                                "1. PAIEMENT",
                                "Especes 9 500 FCFA",
                                "Mobile 5 000 FCFA",
                                "Carte 0 FCFA",
                                "2. ENTRÉES",
                                "Ventes (tous moyens) n/d",
                                "Versements (tous moyens) n/d",
                                "Avoirs créés 1 000 FCFA",
                                "Ajout sur échange 500 FCFA",
                                "TOTAL ENTREE 15 000 FCFA",
                                "3. SORTIES",
                                "Avoirs payés (esp.) 0 FCFA",
                                "Dépenses caisse (esp.) - 500 FCFA",
                                "TOTAL SORTIE 500 FCFA",
                                "NET SYSTEME 14 500 FCFA",
                                "COMPTAGE PHYSIQUE",
                                "Espèces comptées 9 500 FCFA +0 FCFA",
                                "Mobile compté 0 FCFA -5 000 FCFA",
                                "Carte comptée 0 FCFA +0 FCFA",
                                "TOTAL (Esp+Mob+Carte) 9 500 FCFA -5 000 FCFA",
                                "NOTES",
                                "Billet de 5 000 douteux"})
        EXPECT_TRUE(l.contains(QString::fromUtf8(attendu))) << attendu << "\n" << l.join('\n').toStdString();
    // The plus sign belongs to zero or positive differences only; put before a negative amount it
    // would give "+-5 000".
    EXPECT_FALSE(l.join('\n').contains(QStringLiteral("+-")));
}

TEST(DocumentArret, EcartsVertsOuRougesSelonLeSigne) {
    const LecturePdf pdf(document(arretStocke()));
    const QImage page = pdf.image(1, 150);
    // Word boxes are in points and the image is drawn at 150 dots per inch, so a coordinate of 72
    // points falls on pixel 150.
    const double k = 150.0 / 72.0;
    // The darkest pixel of a word's box is its ink.
    auto encre = [&](const testpdf::Mot& m) {
        // Starting from white means a box without ink returns white, whose equal red and green
        // fail both colour checks below.
        QColor plus(Qt::white);
        const QRect r(QPoint(int(m.boite.left() * k), int(m.boite.top() * k)),
                      QPoint(int(m.boite.right() * k), int(m.boite.bottom() * k)));
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = page.pixelColor(x, y);
                // Smoothed edges of the letters are paler mixes with the paper; the darkest pixel
                // is the closest to the true text colour.
                if (c.lightness() < plus.lightness()) plus = c;
            }
        return plus;
    };
    const QList<testpdf::Mot> zeros = pdf.mots(QStringLiteral("+0"));
    // Cash and card are the two lines without a difference.
    ASSERT_EQ(zeros.size(), 2);
    for (const auto& m : zeros) {
        const QColor c = encre(m);
        EXPECT_GT(c.green(), c.red() + 40) << c.name().toStdString();
    }
    const QList<testpdf::Mot> negatifs = pdf.mots(QStringLiteral("-5"));
    // The mobile line and the total. The expense is printed "- 500", its sign apart, and does not
    // count here.
    ASSERT_EQ(negatifs.size(), 2);
    for (const auto& m : negatifs) {
        const QColor c = encre(m);
        EXPECT_GT(c.red(), c.green() + 80) << c.name().toStdString();
    }
}

// No invoice format is set, so the page is A4, which the height in the last check relies on.
TEST(DocumentArret, EnteteReduitAgentAbsentSansNotesPiedEnBas) {
    ConfigCave c;
    c.nom = QStringLiteral("Chez Tanti");
    c.ville = QStringLiteral("Bouaké");  // a town without an address is not printed
    ArretHistorique a = arretStocke();
    // A missing agent is printed as a dash rather than dropping the label.
    a.agentNom.reset();
    a.notes.clear();
    const LecturePdf pdf(document(a, c));
    const QStringList l = lignesArret(pdf);
    ASSERT_GE(l.size(), 3);
    EXPECT_EQ(l.at(0), QStringLiteral("CHEZ TANTI"));
    EXPECT_EQ(l.at(1), QStringLiteral("ARRÊT DE CAISSE"));
    EXPECT_TRUE(l.at(2).endsWith(QStringLiteral("Agent : -")));
    EXPECT_FALSE(l.join('\n').contains(QStringLiteral("Bouaké")));
    EXPECT_FALSE(l.contains(QStringLiteral("NOTES")));
    const QList<testpdf::Mot> imprime = pdf.mots(QStringLiteral("Imprimé"));
    ASSERT_EQ(imprime.size(), 1);
    // Vertical positions grow downwards: the footer's lower edge must be past 841.89 - 28 - 20 =
    // 793.89, within 48 points of the bottom, even when the page has little on it.
    EXPECT_GT(imprime.first().boite.bottom(), 841.89 - 28 - 20);
}

// Expected cash is 8 000 + 2 000 - 1 500 advanced = 8 500, expected mobile 4 000 - 1 000 = 3 000,
// and the net is their sum, 11 500. The counts passed in are the same amounts with no card, hence
// the total's "+0".
TEST(DocumentArret, ArretJusteFaitMontreLesTotauxTousMoyensSansPeriode) {
    CaisseArretData s;
    s.totalVentes = Montant::unites(12000);
    s.totalVersements = Montant::unites(3000);
    s.ventesEspeces = Montant::unites(8000);
    s.versementsEspeces = Montant::unites(2000);
    s.sysMobile = Montant::unites(4000);
    s.depensesCaisseMobile = Montant::unites(1000);
    s.avancesSalaireCaisse = Montant::unites(1500);
    // The three amounts are the counted cash, mobile and card. Both strings are empty, which gives
    // "Agent : -" in the header.
    const DonneesDocumentArret d =
        DonneesDocumentArret::depuisSession(s, Montant::unites(8500), Montant::unites(3000), Montant(), QString(),
                                            QString(), QDateTime(QDate(2026, 3, 2), QTime(19, 5)));
    ConfigCave c = testtickets::boutique();
    c.formatFacture = QStringLiteral("A5");
    // The page size is an argument of its own here: false asks for A5, which the width check
    // confirms.
    const LecturePdf pdf(
        garder(genererDocumentArret(d, c, false, loadPdfFont(), loadPdfFont({.bold = true}), kImprimeLe),
               QStringLiteral("session_a5")));
    EXPECT_NEAR(pdf.taillePage().width(), 419.53, 0.01);
    const QStringList l = lignesArret(pdf);
    for (const char* attendu :
         {"Date : 02/03/2026 19:05 Agent : -", "Ventes (tous moyens) 12 000 FCFA",
          "Versements (tous moyens) 3 000 FCFA", "Especes 8 500 FCFA", "Mobile 3 000 FCFA", "TOTAL ENTREE 14 000 FCFA",
          "Avance sur salaire (esp.) - 1 500 FCFA", "TOTAL SORTIE 1 500 FCFA", "NET SYSTEME 11 500 FCFA",
          "TOTAL (Esp+Mob+Carte) 11 500 FCFA +0 FCFA"})
        EXPECT_TRUE(l.contains(QString::fromUtf8(attendu))) << attendu << "\n" << l.join('\n').toStdString();
    EXPECT_FALSE(l.join('\n').contains(QStringLiteral("Période")));
}

TEST(DocumentArret, NotesTropLonguesCoupeesSurUnePage) {
    ArretHistorique a = arretStocke();
    QStringList notes;
    // Far more lines than either format can hold, so the notes have to be cut for the document to
    // stay on one page.
    for (int i = 1; i <= 120; ++i) notes << QStringLiteral("Ligne de note numéro %1").arg(i);
    a.notes = notes.join('\n');
    for (const char* format : {"A4", "A5"}) {
        ConfigCave c = testtickets::boutique();
        c.formatFacture = QString::fromLatin1(format);
        const LecturePdf pdf(document(a, c));
        EXPECT_EQ(pdf.pages(), 1) << format;
        const QString t = pdf.texte();
        EXPECT_TRUE(t.contains(QStringLiteral("Ligne de note numéro 1"))) << format;
        EXPECT_FALSE(t.contains(QStringLiteral("numéro 120"))) << format;
        // The cut must fall before the footer: the printing time is still on the page, below the
        // shortened notes.
        EXPECT_TRUE(t.contains(QStringLiteral("Imprimé le 03/03/2026 08:40"))) << format;
    }
}

}  // namespace
