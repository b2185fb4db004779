// The printed return journal read back with pdfinfo and pdftotext: the exact A4 or A5 paper, the
// title with its filters, the period and search line, cancelled returns listed and counted in the
// period total, "—" for a return without waiter, and "Page x/N" on every page of a long list; then
// the journal's own rules: the pager, the default period and the column scale.

#include "core/utils/police_pdf.h"
#include "core/widgets/impression_liste.h"
#include "pdf/outils/lecture_pdf.h"
#include "screens/retours/journal_retour_etat.h"
#include "screens/retours/journal_retours_pdf.h"
#include "support/nom_de_cas.h"

#include <gtest/gtest.h>

using namespace journalretourspdf;

namespace {

// Turns the narrow no-break space and the no-break space into plain ones, so that an amount can be
// compared with "2 200 FCFA" typed normally. The text is taken by value because replace changes it
// in place.
QString net(QString t) { return t.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' '); }

// The values are picked to be found again in the header: the name comes out in capitals, street
// and town are joined by a dash, and so are the two telephone numbers. The format is left as
// given, null by default.
ConfigCave cave(const QString& format = {}) {
    ConfigCave c;
    c.nom = QStringLiteral("Cave du Plateau");
    c.enteteFacture = QStringLiteral("Boissons en gros et détail");
    c.adresse = QStringLiteral("Rue 12");
    c.ville = QStringLiteral("Abidjan");
    c.telephone = QStringLiteral("0102030405");
    c.mobile1 = QStringLiteral("0707070707");
    c.formatFacture = format;
    return c;
}

// The parity of the id picks the client: odd gives "Client de passage", even gives "Koffi Yao".
// The page test relies on it to tell row 11 from row 12. Without a serveur argument the return has
// no waiter.
LigneHistoriqueRetour retour(qint64 id, int montant, const char* statut = "valide", const char* mode = "especes",
                             std::optional<QString> serveur = std::nullopt) {
    LigneHistoriqueRetour r;
    r.id = id;
    r.createdAt = QDateTime(QDate(2026, 3, 10), QTime(9, 15));
    r.heure = QStringLiteral("09:15");
    r.clientNom = id % 2 ? QStringLiteral("Client de passage") : QStringLiteral("Koffi Yao");
    r.montantTotal = Montant::unites(montant);
    r.statut = QString::fromLatin1(statut);
    r.modeRemboursement = QString::fromLatin1(mode);
    r.serveurNom = serveur;
    return r;
}

// The paper is not an argument: contexte works it out from the configuration, along with the
// fonts, and the result is handed on unchanged. A case therefore chooses its paper through
// formatFacture alone.
QByteArray construire(const ListeRetours& l, const ConfigCave& c) {
    const impressionliste::ContexteListe x = impressionliste::contexte(c, pdf::Orientation::Portrait, 24);
    return construireListePdf(x.config, x.gras, x.regulier, x.format, x.a4, l);
}

// The total is the caller's figure and is not added up from the lines, so it must be kept in step
// with them: 1500 + 700 gives 2200, and 130 returns of 100 give 13000.
ListeRetours mars(QList<LigneHistoriqueRetour> lignes, Montant total) {
    return {.lignes = std::move(lignes), .totalPeriode = total, .du = QDate(2026, 3, 1), .au = QDate(2026, 3, 31)};
}

// The expected size is in PDF points, 72 to the inch: 148 mm of A5 width is 148 / 25.4 x 72 =
// 419.53.
struct CasPapier {
    const char* nom;
    const char* format;
    QSizeF taille;
};

class PapierJournal : public ::testing::TestWithParam<CasPapier> {};

TEST_P(PapierJournal, FormatExactEtContenu) {
    ListeRetours l = mars({retour(12, 1500, "valide", "compte", QStringLiteral("Issa")), retour(11, 700, "annule")},
                          Montant::unites(2200));
    // The spaces around the search are there to be trimmed: the period line must show "koffi" with
    // its quotes tight against the word.
    l.recherche = QStringLiteral("  koffi ");
    const testpdf::LecturePdf pdf(construire(l, cave(QString::fromLatin1(GetParam().format))));
    EXPECT_EQ(pdf.taillePage(), GetParam().taille);
    EXPECT_EQ(pdf.pages(), 1);
    const QString t = net(pdf.texte());
    EXPECT_TRUE(t.contains(QStringLiteral("CAVE DU PLATEAU")));
    EXPECT_TRUE(t.contains(QStringLiteral("Rue 12 - Abidjan")));
    EXPECT_TRUE(t.contains(QStringLiteral("0102030405 - 0707070707")));
    EXPECT_TRUE(t.contains(QStringLiteral("JOURNAL DES RETOURS")));
    // The period line puts two spaces on each side of the bar; simplified brings every run of
    // blanks down to one, so the comparison does not depend on how the extracted text is spaced.
    EXPECT_TRUE(t.simplified().contains(QStringLiteral("Du 01/03/2026 au 31/03/2026 | \"koffi\""))) << t.toStdString();
    // The date keeps its digits on one line; a long mode wraps in its column.
    EXPECT_TRUE(t.contains(QStringLiteral("10/03/2026")));
    EXPECT_TRUE(t.contains(QStringLiteral("Crédit")));
    EXPECT_TRUE(t.contains(QStringLiteral("Annulé")));
    EXPECT_TRUE(t.contains(QStringLiteral("Client de passage")));
    EXPECT_TRUE(t.contains(QStringLiteral("2 retour(s)")));
    // The cancelled return counts in the period total.
    EXPECT_TRUE(t.contains(QStringLiteral("Total période : 2 200 FCFA")));
    EXPECT_TRUE(t.contains(QStringLiteral("Page 1/1")));
    const QStringList lignes = pdf.lignes();
    // The dash has to be on the right row, since finding one anywhere on the page would prove
    // little. The row is recognised by its number and by the client, which return 12 does not
    // share. The flag starts false, so a row that is never found fails the test as well.
    bool sansServeur = false;
    for (const QString& x : lignes)
        if (x.contains(QStringLiteral("11")) && x.contains(QStringLiteral("Client de passage")))
            sansServeur = x.contains(u'—');
    EXPECT_TRUE(sansServeur);
}

// Only the exact text "A5" gives A5. An empty format and a lower-case "a5" both end on A4.
INSTANTIATE_TEST_SUITE_P(Cas, PapierJournal,
                         ::testing::Values(CasPapier{"A5", "A5", QSizeF(419.53, 595.28)},
                                           CasPapier{"A4", "A4", QSizeF(595.28, 841.89)},
                                           CasPapier{"Vide", "", QSizeF(595.28, 841.89)},
                                           CasPapier{"Autre", "a5", QSizeF(595.28, 841.89)}),
                         [](const auto& i) { return std::string(i.param.nom); });

// The ids run from 130 down to 1, enough rows to spread over several pages.
TEST(ListeJournalRetours, UneLongueListeNumeroteChaquePageSansRepeterLEntete) {
    QList<LigneHistoriqueRetour> l;
    for (int i = 130; i >= 1; --i) l << retour(i, 100);
    const testpdf::LecturePdf pdf(construire(mars(l, Montant::unites(13000)), cave()));
    const int n = pdf.pages();
    // Three pages at least guarantee one that is neither first nor last. With fewer, the checks on
    // middle pages would pass without testing anything.
    ASSERT_GE(n, 3);
    for (int p = 1; p <= n; ++p) {
        const QString t = pdf.textePage(p);
        EXPECT_TRUE(t.contains(QStringLiteral("Page %1/%2").arg(p).arg(n))) << p;
        // "Statut" stands for the column headings: it must be found on page 1 and be absent from
        // each later page.
        EXPECT_EQ(t.contains(QStringLiteral("Statut")), p == 1) << p;
    }
    // The count and the total close the list, so they are looked for on the last page.
    EXPECT_TRUE(net(pdf.textePage(n)).contains(QStringLiteral("130 retour(s)")));
    EXPECT_TRUE(net(pdf.textePage(n)).contains(QStringLiteral("Total période : 13 000 FCFA")));
}

struct CasTitre {
    const char* nom;
    const char* statut;
    const char* mode;
    const char* titre;
};

class TitreJournal : public ::testing::TestWithParam<CasTitre> {};

// A filter left at "tous" adds nothing to the title; otherwise the status comes first, then the
// mode. The filters are plain ASCII keys, but the expected title has accents and a long dash and
// must be read as UTF-8.
TEST_P(TitreJournal, SelonLesFiltres) {
    EXPECT_EQ(titre(QString::fromLatin1(GetParam().statut), QString::fromLatin1(GetParam().mode)),
              QString::fromUtf8(GetParam().titre));
}

INSTANTIATE_TEST_SUITE_P(Cas, TitreJournal,
                         ::testing::Values(CasTitre{"Tous", "tous", "tous", "JOURNAL DES RETOURS"},
                                           CasTitre{"AnnuleCompte", "annule", "compte",
                                                    "JOURNAL DES RETOURS — ANNULÉ — CRÉDIT COMPTE"},
                                           CasTitre{"ValideSeul", "valide", "tous", "JOURNAL DES RETOURS — VALIDE"},
                                           CasTitre{"EspecesSeul", "tous", "especes", "JOURNAL DES RETOURS — ESPÈCES"}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST(ListeJournalRetours, NomDuTravailEtLigneDePeriode) {
    EXPECT_EQ(impressionliste::nomListe(QStringLiteral("JournalRetours_"), QDate(2026, 3, 1), QDate(2026, 3, 31)),
              "JournalRetours_01-03-2026_31-03-2026");
    // A search made only of spaces leaves no trace, not even the separator. In the next check the
    // spaces around the name go but its capital stays.
    EXPECT_EQ(lignePeriode(QDate(2026, 3, 1), QDate(2026, 3, 31), QStringLiteral("   ")),
              "Du 01/03/2026 au 31/03/2026");
    EXPECT_EQ(lignePeriode(QDate(2026, 3, 1), QDate(2026, 3, 31), QStringLiteral(" Koffi ")),
              "Du 01/03/2026 au 31/03/2026  |  \"Koffi\"");
}

// ---------------------------------------------------------------- the journal's rules

struct CasPages {
    const char* nom;
    qint64 total;
    qint64 pages;
};

class PagesJournal : public ::testing::TestWithParam<CasPages> {};

// The row count is set by hand and nothing is loaded. The cases fix the page size at 100: 100 rows
// fit on one page, 101 need two and 201 need three, while an empty journal still shows "Page 1 /
// 1".
TEST_P(PagesJournal, PagesEtFleches) {
    JournalRetourEtat e(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
    e.total = GetParam().total;
    EXPECT_EQ(e._totalPages(), GetParam().pages);
    EXPECT_FALSE(e.precedenteActive());
    EXPECT_EQ(e.suivanteActive(), GetParam().pages > 1);
    EXPECT_EQ(e.textePage(), QStringLiteral("Page 1 / %1").arg(GetParam().pages));
    if (GetParam().pages > 1) {
        // pageSuivante answers whether it moved. From page 1 of 2 it reaches the end and the next
        // arrow goes off; from page 1 of 3 the arrow stays on.
        EXPECT_TRUE(e.pageSuivante());
        EXPECT_EQ(e.page, 2);
        EXPECT_TRUE(e.precedenteActive());
        EXPECT_EQ(e.suivanteActive(), GetParam().pages > 2);
    } else {
        // On the last page the call is refused and the page number does not move, so it cannot run
        // past the total.
        EXPECT_FALSE(e.pageSuivante());
        EXPECT_EQ(e.page, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cas, PagesJournal,
                         ::testing::Values(CasPages{"Aucun", 0, 1}, CasPages{"Cent", 100, 1},
                                           CasPages{"CentUn", 101, 2}, CasPages{"DeuxCentUn", 201, 3}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST(EtatJournalRetours, PeriodeParDefautEtEchelle) {
    const JournalRetourEtat e(QDateTime(QDate(2026, 3, 1), QTime(8, 30)));
    // The period opens on the current day alone: the start drops the 08:30 and goes back to
    // midnight, while the end is a date without a time.
    EXPECT_EQ(e.debut, QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    EXPECT_EQ(e.fin, QDate(2026, 3, 1));
    EXPECT_EQ(e.textePeriode(), "Période : 01/03/2026 → 01/03/2026");
    EXPECT_DOUBLE_EQ(JournalRetourEtat::echelle(1200), 1.0);
    EXPECT_DOUBLE_EQ(JournalRetourEtat::echelle(1500), 1.1);
    EXPECT_DOUBLE_EQ(JournalRetourEtat::echelle(900), 0.9);
    // The scale moves in steps and not in proportion to the width: 1020 and 1380 still give 1.0
    // like 1200, while 900 gives 0.9 and 1500 gives 1.1.
    EXPECT_DOUBLE_EQ(JournalRetourEtat::echelle(1020), 1.0);
    EXPECT_DOUBLE_EQ(JournalRetourEtat::echelle(1380), 1.0);
    JournalRetourEtat f(QDateTime(QDate(2026, 3, 10), QTime(8, 30)));
    // A null choice falls back to "tous", so the filters never hold an empty text here.
    f.choisirStatut(QString());
    f.choisirMode(QString());
    EXPECT_EQ(f.statut, "tous");
    EXPECT_EQ(f.mode, "tous");
}

}  // namespace
