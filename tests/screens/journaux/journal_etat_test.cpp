// The journals' rules without a window or a server: the pager, the reload rules, what the detail pane
// writes for a line and for the totals, the badges; and the printed list read back.

#include "pdf/outils/lecture_pdf.h"
#include "platform/pdf/police.h"
#include "screens/journaux/journal_etat.h"
#include "screens/journaux/journal_liste_pdf.h"
#include "core/utils/formatters.h"
#include "core/widgets/impression_liste.h"

#include <gtest/gtest.h>

namespace {

using journalpdf::Journal;

// Grouped amounts come out with no-break spaces (U+202F or U+00A0); turning them into plain ones
// lets the expected strings be typed as "12 000". The parameter is taken by value, so the caller's
// string is left as it was.
QString sansFines(QString t) { return t.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' '); }

// Builds a journal row with the fields most tests need; the defaults give a closed cash sale. What
// isn't set here (client id, discount, amount paid, amount owed, server name) keeps its default
// value, and a test that depends on it has to fill it in. The fixed date, 10 December 2026, is the
// one the printed list test looks for as 10/12/2026.
LigneHistorique folio(qint64 id, int64_t total, const char* mode = "especes", const char* statut = "ferme") {
    LigneHistorique h;
    h.id = id;
    h.createdAt = QDateTime(QDate(2026, 12, 10), QTime(9, 5));
    h.heure = QStringLiteral("09:05");
    h.clientNom = QStringLiteral("Client de passage");
    h.montantTotal = Montant::unites(total);
    h.modePaiement = QString::fromUtf8(mode);
    h.statut = QString::fromUtf8(statut);
    return h;
}

// Number of folios found and the page count that must follow from it, at 100 rows a page. An empty
// journal still has one page.
struct CasPager {
    qint64 total;
    int pages;
};
class PagerJournal : public ::testing::TestWithParam<CasPager> {};

TEST_P(PagerJournal, PagesEtFleches) {
    const HorlogeFixe h(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
    JournalEtat e(Journal::encaissement, h);
    // The rows are left empty on purpose: the page count comes from the count in the second
    // argument, not from the rows received. That argument holds the sum of the amounts first, then
    // the number of folios.
    e.appliquerPage({}, {Montant(), GetParam().total});
    EXPECT_EQ(e.pages(), GetParam().pages);
    EXPECT_FALSE(e.precedenteActive());
    EXPECT_EQ(e.suivanteActive(), GetParam().pages > 1);
    // Starts at 1 because page 1 is already open before the first move. With 250 folios
    // pageSuivante() succeeds twice and then returns false, which gives 3; the loop relies on that
    // refusal at the last page to end.
    int vues = 1;
    while (e.pageSuivante()) ++vues;
    EXPECT_EQ(vues, GetParam().pages);
    EXPECT_FALSE(e.suivanteActive());
    EXPECT_EQ(e.precedenteActive(), GetParam().pages > 1);
    // Going back to the start must also make the previous arrow refuse, whichever page the loop
    // above ended on.
    e.recommencer();
    EXPECT_EQ(e.page(), 1);
    EXPECT_FALSE(e.pagePrecedente());
}

// The cases sit on both sides of the page limit: 100 folios fill one page, 101 open a second. Each
// total also serves as the test's name, so two cases may not share one.
INSTANTIATE_TEST_SUITE_P(Cas, PagerJournal,
                         ::testing::Values(CasPager{0, 1}, CasPager{1, 1}, CasPager{100, 1}, CasPager{101, 2},
                                           CasPager{250, 3}),
                         [](const auto& i) { return std::to_string(i.param.total); });

TEST(JournalEtat, PeriodeFiltresEtSelection) {
    // The clock is fixed on the first of the month so that both ends of the opening period fall on
    // the same date.
    const HorlogeFixe h(QDateTime(QDate(2026, 12, 1), QTime(10, 0)));
    JournalEtat e(Journal::commande, h);
    // Opened on the first of a month, the period is that day alone.
    EXPECT_EQ(e.du, QDate(2026, 12, 1));
    EXPECT_EQ(e.au, QDate(2026, 12, 1));
    // Both a server and a payment mode are set on the order journal, to show that its filter
    // passes on the first and drops the second.
    e.serveurId = 7;
    e.mode = QStringLiteral("mobile");
    FiltreVentes f = e.filtre();
    EXPECT_EQ(f.typeFolio, "commande");
    EXPECT_EQ(f.debut, QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
    EXPECT_EQ(f.serveurId, 7);
    EXPECT_FALSE(f.modePaiement);  // the order journal never filters on a mode

    // The mirror case: the cashing journal drops the server and passes a mode, which is "tous"
    // while nobody has chosen one.
    JournalEtat c(Journal::encaissement, h);
    c.serveurId = 7;
    f = c.filtre();
    EXPECT_EQ(f.modePaiement, "tous");
    EXPECT_FALSE(f.serveurId);

    // One closed and one cancelled cashing, ids 3 and 4, so that the same state can be asked about
    // a row that allows actions and one that refuses them.
    c.appliquerPage({folio(3, 1000), folio(4, 2000, "especes", "annule")}, {Montant::unites(3000), 2});
    EXPECT_TRUE(c.imprimable());
    c.selectionner(c.lignes()[0]);
    // Selecting a row puts the state in waiting for its detail; the wait ends when an answer
    // bearing that row's id arrives.
    EXPECT_TRUE(c.chargementDetail());
    // For a closed cashing the answer follows the flag passed in. The order rows further down are
    // asked with false, and a waiting one can still be cancelled.
    EXPECT_TRUE(c.annulable(true));
    EXPECT_FALSE(c.annulable(false));
    EXPECT_TRUE(c.reimprimable());
    c.appliquerDetail(99, {LigneDetail{}}, {});  // an answer for another row
    EXPECT_TRUE(c.chargementDetail());
    // Id 3 is the selected row's, so this answer is accepted: it ends the wait and its single line
    // becomes the detail. Without the match on the id, a slow answer could fill the pane with
    // another folio's lines.
    c.appliquerDetail(3, {LigneDetail{}}, {});
    EXPECT_FALSE(c.chargementDetail());
    EXPECT_EQ(c.detail().size(), 1);
    // On the cancelled row even the flag set to true isn't enough, and the reprint is refused as
    // well.
    c.selectionner(c.lignes()[1]);
    EXPECT_FALSE(c.annulable(true));
    EXPECT_FALSE(c.reimprimable());
    // A reload clears the selection and keeps the rows until replaced.
    c.debutChargement();
    EXPECT_FALSE(c.selection());
    EXPECT_EQ(c.lignes().size(), 2);

    // One order per status: waiting, closed, cancelled. The order of the rows matters, since the
    // table below is read with the same index.
    e.appliquerPage({folio(1, 1000, "", "en_attente"), folio(2, 1000, "", "ferme"), folio(5, 1, "", "annule")},
                    {Montant(), 3});
    const bool attendu[][2] = {{true, true}, {false, true}, {false, false}};  // cancel, print
    // A waiting order can be cancelled and printed, a closed one can be printed but not cancelled,
    // a cancelled one allows neither. The index is added to the message to tell which status
    // failed.
    for (int i = 0; i < 3; ++i) {
        e.selectionner(e.lignes()[i]);
        EXPECT_EQ(e.annulable(false), attendu[i][0]) << i;
        EXPECT_EQ(e.reimprimable(), attendu[i][1]) << i;
    }
}

TEST(JournalEtat, LigneEnLotEtALUnite) {
    // A sale by the crate: 48 bottles at 500 make 24 000, and the last figure says that a crate
    // holds 24.
    LigneDetail lot{QStringLiteral("Castel"), Quantite::entiere(48), Montant::unites(500), Montant::unites(24000), true,
                    Quantite::entiere(24)};
    // The stored line counts bottles while the pane shows crates: 48 / 24 gives a quantity of 2,
    // and the price shown is that of one crate, 24 x 500 = 12 000.
    const auto a = journauxecran::afficher(lot);
    EXPECT_EQ(a.conditionnement, "Lot 24");
    EXPECT_EQ(a.quantite, "2");
    EXPECT_EQ(sansFines(a.prixUnitaire), "12 000");
    // A crate size of zero can't be divided by; the quantity must then read "0" instead of
    // failing.
    lot.qteParCasier = Quantite();
    EXPECT_EQ(journauxecran::afficher(lot).quantite, "0");
    // Sold by the unit, the product still has a crate size of 12, which must have no effect on the
    // quantity shown. 1.5 is read with a point and displayed with a comma.
    const LigneDetail unite{
        QStringLiteral("Eau"), Quantite::lire("1.5").value(), Montant::unites(300), Montant::unites(450), false,
        Quantite::entiere(12)};
    const auto u = journauxecran::afficher(unite);
    EXPECT_EQ(u.conditionnement, QString::fromUtf8("Unité"));
    EXPECT_EQ(u.quantite, "1,5");
    EXPECT_EQ(texteQuantite(Quantite::entiere(1250)), QString::fromUtf8("1\u202f250"));
}

// One folio's figures in whole units and the lines its totals block must give, in order. The
// values are filled by position, so the four amounts have to stay in the order total, discount,
// paid, put on account.
struct CasTotaux {
    const char* nom;
    const char* mode;
    int64_t total, remise, paye, vers;
    bool client;
    QStringList attendu;  // "libellé=valeur"
};
class TotauxDetail : public ::testing::TestWithParam<CasTotaux> {};

TEST_P(TotauxDetail, BlocDesTotaux) {
    const CasTotaux& c = GetParam();
    LigneHistorique h = folio(1, c.total, c.mode);
    h.remise = Montant::unites(c.remise);
    h.montantPaye = Montant::unites(c.paye);
    h.versCompte = Montant::unites(c.vers);
    // The client id alone separates two of the cases below: the same 1 000 is "Vers compte" for a
    // known client and "Avoir" for a passing one.
    if (c.client) h.clientId = 5;
    QStringList lu;
    // The first figure of PaiementDetail comes out as "Espèces", even in the case whose mode is
    // credit; the two left empty add nothing to the text. The "Réglé par" line carries everything
    // in its label and has no value, hence the expected strings that end with "=".
    for (const auto& t : journauxecran::totaux(h, PaiementDetail{Montant::unites(c.paye), {}, {}}))
        lu << sansFines(t.libelle + QLatin1Char('=') + t.valeur);
    EXPECT_EQ(lu, c.attendu);
}

// The stored total is net of the discount: 9 000 + 1 000 gives 10 000 of products, so the rate is
// 10%, and 1 000 on 8 000 gives 12.5%. Change is what was paid less the total and less what was
// put on account: 10 000 - 8 500 - 1 000 = 500. On credit the paid amount becomes an advance, and
// 8 500 - 3 000 leaves 5 500. Lines for a zero discount, change or account amount are left out.
INSTANTIATE_TEST_SUITE_P(Cas, TotauxDetail,
                         ::testing::Values(CasTotaux{"remise_ronde",
                                                     "especes",
                                                     9000,
                                                     1000,
                                                     9000,
                                                     0,
                                                     false,
                                                     {"Total produits=10 000", "Remise (10%)=-1 000", "Total=9 000",
                                                      "Mt Payé=9 000", "Réglé par : Espèces 9 000="}},
                                           CasTotaux{"remise_decimale",
                                                     "especes",
                                                     7000,
                                                     1000,
                                                     7000,
                                                     0,
                                                     false,
                                                     {"Total produits=8 000", "Remise (12.5%)=-1 000", "Total=7 000",
                                                      "Mt Payé=7 000", "Réglé par : Espèces 7 000="}},
                                           CasTotaux{"rendu_et_vers_compte",
                                                     "especes",
                                                     8500,
                                                     0,
                                                     10000,
                                                     1000,
                                                     true,
                                                     {"Total=8 500", "Mt Payé=10 000", "Mt Rendu=500",
                                                      "Vers compte=1 000", "Réglé par : Espèces 10 000="}},
                                           CasTotaux{"avoir_de_passage",
                                                     "especes",
                                                     8500,
                                                     0,
                                                     10000,
                                                     1000,
                                                     false,
                                                     {"Total=8 500", "Mt Payé=10 000", "Mt Rendu=500", "Avoir=1 000",
                                                      "Réglé par : Espèces 10 000="}},
                                           CasTotaux{"credit",
                                                     "credit",
                                                     8500,
                                                     0,
                                                     3000,
                                                     0,
                                                     true,
                                                     {"Total=8 500", "Mt Avance=3 000", "Reste à Payer=5 500",
                                                      "Réglé par : Espèces 3 000="}}),
                         [](const auto& i) { return std::string(i.param.nom); });

// The payment detail is passed empty so that no "Réglé par" line follows and last() is the amount
// left to pay.
TEST(JournalEtat, ResteAPayerEnRougeOuEnVert) {
    LigneHistorique h = folio(1, 8500, "credit");
    // 8 500 - 3 000 leaves 5 500 owed, which calls for the error tone.
    h.montantPaye = Montant::unites(3000);
    EXPECT_EQ(journauxecran::totaux(h, PaiementDetail{}).last().ton, journauxecran::TonTotal::erreur);
    // Paid in full, nothing is left, and the same line must turn to the success tone.
    h.montantPaye = Montant::unites(8500);
    EXPECT_EQ(journauxecran::totaux(h, PaiementDetail{}).last().ton, journauxecran::TonTotal::succes);
    // An order shows its totals only.
    EXPECT_EQ(journauxecran::totaux(h, std::nullopt).size(), 1);
    // 1 000 on 9 000 is 11.111...%, cut to one decimal. Rates keep a point as decimal sign, unlike
    // quantities, which use a comma.
    EXPECT_EQ(journauxecran::texteTaux(1000.0 / 9000 * 100), "11.1");
}

// The stored status is accepted with or without its accent, and the same "ferme" reads "Réglé" for
// a cashing and "Encaissée" for an order. An unknown order status falls back to "En attente",
// while an unknown payment mode is shown as stored, in grey.
TEST(JournalEtat, BadgesEtEchelle) {
    EXPECT_EQ(journauxecran::badgeStatut(Journal::encaissement, "annule").texte, QString::fromUtf8("Annulé"));
    EXPECT_EQ(journauxecran::badgeStatut(Journal::encaissement, QString::fromUtf8("fermé")).texte,
              QString::fromUtf8("Réglé"));
    EXPECT_EQ(journauxecran::badgeStatut(Journal::encaissement, "en_attente").texte, QString::fromUtf8("Crédit"));
    EXPECT_EQ(journauxecran::badgeStatut(Journal::commande, "ferme").texte, QString::fromUtf8("Encaissée"));
    EXPECT_EQ(journauxecran::badgeStatut(Journal::commande, "x").texte, "En attente");
    EXPECT_EQ(journauxecran::badgeMode("cash").texte, QString::fromUtf8("Espèces"));
    EXPECT_EQ(journauxecran::badgeMode("cheque").texte, "cheque");
    EXPECT_EQ(journauxecran::badgeMode("cheque").teinte, "gris");
    // The scale is 1 at a width of 1280 and stays within bounds: 1800 / 1280 would give about 1.41
    // and is held to 1.35, 900 / 1280 about 0.70 and is raised to 0.9.
    EXPECT_DOUBLE_EQ(journauxecran::echelleLargeur(1280), 1.0);
    EXPECT_DOUBLE_EQ(journauxecran::echelleLargeur(1800), 1.35);
    EXPECT_DOUBLE_EQ(journauxecran::echelleLargeur(900), 0.9);
}

// A cashing on credit is stored closed: its badge and its printed status say "Crédit" while the
// journal's read finds an amount still owed on it (what the stored figures and the client's account
// make of it is the service's, tested against the server), "Réglé" once nothing is.
struct CasBadge {
    const char* nom;
    Journal journal;
    const char* mode;
    const char* statut;
    int64_t du;  // owed today, as the journal's read gives it
    const char* texte;
    const char* teinte;
};
// Lets the test library print a case by its name in its messages instead of dumping the bytes of
// the structure.
std::ostream& operator<<(std::ostream& o, const CasBadge& c) { return o << c.nom; }
class BadgeCredit : public ::testing::TestWithParam<CasBadge> {};

TEST_P(BadgeCredit, CreditTantQuUnMontantResteDu) {
    const CasBadge& c = GetParam();
    LigneHistorique h = folio(1, 8500, c.mode, c.statut);
    // The amount paid is left unset on purpose: the badge has to follow the amount owed as the row
    // gives it, not a subtraction made again from the total.
    h.resteDu = Montant::unites(c.du);
    // This form takes the whole row, since the status alone can't tell a credit still owed from a
    // settled sale: both are stored "ferme".
    const journauxecran::Badge b = journauxecran::badgeStatut(c.journal, h);
    EXPECT_EQ(b.texte, QString::fromUtf8(c.texte));
    EXPECT_EQ(b.teinte, QString::fromUtf8(c.teinte));
    // The printed status has its own function; holding it to the same text keeps screen and paper
    // from drifting apart.
    EXPECT_EQ(journalpdf::libelleStatut(c.journal, h), QString::fromUtf8(c.texte));
}

// The first two cases differ by the amount owed alone. The others fix the precedence: a cancelled
// credit reads "Annulé", and an order reads "Encaissée" even with a credit mode.
INSTANTIATE_TEST_SUITE_P(
    Cas, BadgeCredit,
    ::testing::Values(CasBadge{"encore_du", Journal::encaissement, "credit", "ferme", 5500, "Crédit", "orange"},
                      CasBadge{"plus_rien_de_du", Journal::encaissement, "credit", "ferme", 0, "Réglé", "vert"},
                      CasBadge{"credit_annule", Journal::encaissement, "credit", "annule", 0, "Annulé", "rouge"},
                      CasBadge{"comptant", Journal::encaissement, "especes", "ferme", 0, "Réglé", "vert"},
                      CasBadge{"commande_encaissee", Journal::commande, "credit", "ferme", 0, "Encaissée", "vert"}),
    [](const auto& i) { return std::string(i.param.nom); });

// ---------------------------------------------------------------- printed list

struct CasTitre {
    Journal journal;
    const char* statut;
    const char* mode;
    const char* titre;
};
// The title starts from the journal's name, then adds the status and the mode, in that order, each
// after a dash; "tous" adds nothing.
class TitreListe : public ::testing::TestWithParam<CasTitre> {};

TEST_P(TitreListe, TitreSelonLesFiltres) {
    journalpdf::ListeJournal l;
    l.journal = GetParam().journal;
    l.statut = GetParam().statut;
    l.mode = GetParam().mode;
    EXPECT_EQ(journalpdf::titre(l), QString::fromUtf8(GetParam().titre));
}

// The tests are named by their index because titles hold spaces, dashes and accents, which test
// names can't carry. The status is worded to suit the journal: "ferme" gives "RÉGLÉS" for cashings
// and "ENCAISSÉES" for orders.
INSTANTIATE_TEST_SUITE_P(
    Cas, TitreListe,
    ::testing::Values(CasTitre{Journal::encaissement, "tous", "tous", "JOURNAL D'ENCAISSEMENT"},
                      CasTitre{Journal::encaissement, "annule", "credit", "JOURNAL D'ENCAISSEMENT — ANNULÉS — CRÉDIT"},
                      CasTitre{Journal::encaissement, "ferme", "especes", "JOURNAL D'ENCAISSEMENT — RÉGLÉS — ESPÈCES"},
                      CasTitre{Journal::commande, "tous", "tous", "JOURNAL DE COMMANDE CLIENT"},
                      CasTitre{Journal::commande, "en_attente", "tous", "JOURNAL DE COMMANDE CLIENT — EN ATTENTE"},
                      CasTitre{Journal::commande, "ferme", "tous", "JOURNAL DE COMMANDE CLIENT — ENCAISSÉES"}),
    [](const auto& i) { return std::to_string(i.index); });

}  // namespace

namespace {

// A paper format as the shop's settings name it, the page size expected in points, and the room
// allowed for the number column at the left of the table.
struct CasPapier {
    const char* format;
    QSizeF page;
    double largeurNumero;
};
class ListeJournalPdf : public ::testing::TestWithParam<CasPapier> {};

// 250 cashings over several numbered pages on the shop's paper; every row, the count and the total.
TEST_P(ListeJournalPdf, ToutesLesLignesSurLePapierDeLaBoutique) {
    ConfigCave config;
    config.nom = QStringLiteral("Maquis Soleil");
    config.adresse = QStringLiteral("Rue 12");
    config.ville = QStringLiteral("Abidjan");
    config.telephone = QStringLiteral("27 22 00 00");
    config.formatFacture = QString::fromLatin1(GetParam().format);
    const bool a4 = impressionliste::listeEnA4(config);
    // The context supplies the fonts and page format for the builder. The 24 given here is used
    // again in the last check of the test, as the left offset of the table; change both together.
    const auto c = impressionliste::contexte(config, pdf::Orientation::Portrait, 24);
    journalpdf::ListeJournal l;
    // Odd rows are paid by "cash" and even ones by "mobile", and two rows stand out: 7 has a
    // status unknown to the journal, 9 is on credit. Row 11 stays an ordinary cash sale and serves
    // for comparison below.
    for (int i = 250; i >= 1; --i) {
        LigneHistorique h = folio(i, 1000, i % 2 ? "cash" : "mobile", i == 7 ? "autre" : "ferme");
        h.clientNom = QStringLiteral("Client %1").arg(i);
        if (i == 9) {  // on credit, 400 of 1 000 paid
            h.modePaiement = QStringLiteral("credit");
            h.montantPaye = Montant::unites(400);
            h.resteDu = Montant::unites(600);
        }
        l.lignes << h;
    }
    // The total is handed over with the list and must agree with the rows: 250 x 1 000.
    l.total = Montant::unites(250000);
    l.du = QDate(2026, 12, 1);
    l.au = QDate(2026, 12, 15);
    // The blanks around the search text must not reach the paper: the period line quotes "Awa"
    // alone.
    l.recherche = QStringLiteral("  Awa ");
    const QByteArray octets = journalpdf::_construireListePdf(config, l, c.gras, c.regulier, c.format, a4);
    const testpdf::LecturePdf pdf(octets);
    EXPECT_EQ(pdf.taillePage(), GetParam().page);
    // Stops the test here if the list is too short, since the page numbering below means little
    // without several pages.
    ASSERT_GT(pdf.pages(), 2);
    const QString texte = sansFines(pdf.texte());
    EXPECT_TRUE(texte.contains(QStringLiteral("MAQUIS SOLEIL")));
    EXPECT_TRUE(texte.contains(QStringLiteral("Rue 12 - Abidjan")));
    EXPECT_TRUE(texte.contains(QStringLiteral("JOURNAL D'ENCAISSEMENT")));
    EXPECT_EQ(journalpdf::periode(l), QStringLiteral("Du 01/12/2026 au 15/12/2026  |  \"Awa\""));
    // The period line has two spaces on each side of the bar, and text read back from a PDF may
    // not keep them; simplified() reduces each run of blanks to one.
    EXPECT_TRUE(texte.simplified().contains(QStringLiteral("Du 01/12/2026 au 15/12/2026 | \"Awa\"")));
    // Dates are never cut.
    EXPECT_TRUE(texte.contains(QStringLiteral("10/12/2026")));
    EXPECT_TRUE(texte.contains(QStringLiteral("250 encaissement(s)")));
    EXPECT_TRUE(texte.contains(QStringLiteral("Total période : 250 000 FCFA")));
    // The name must be followed by a space or a line end, otherwise "Client 10" or "Client 100"
    // would satisfy the search for the first client.
    EXPECT_TRUE(texte.contains(QStringLiteral("Client 1\n")) || texte.contains(QStringLiteral("Client 1 ")));
    EXPECT_TRUE(texte.contains(QStringLiteral("Client 250")));
    EXPECT_TRUE(texte.contains(QString::fromUtf8("Espèces")));
    EXPECT_TRUE(texte.contains(QStringLiteral("autre")));  // a status of its own stays as stored
    // The trailing space keeps clients 90 to 99 out, so exactly one row must remain. Its last two
    // columns are the mode and the status, which both read "Crédit" here.
    const QStringList credit = pdf.lignesBrutes().filter(QStringLiteral("Client 9 "));
    ASSERT_EQ(credit.size(), 1);
    EXPECT_TRUE(credit.first().endsWith(QString::fromUtf8("Crédit Crédit"))) << credit.first().toStdString();
    // value(0) gives an empty string when no row matches, so a missing row fails the check rather
    // than reading past the end of the list.
    EXPECT_TRUE(pdf.lignesBrutes().filter(QStringLiteral("Client 11 ")).value(0).endsWith(QString::fromUtf8("Réglé")));
    for (int p = 1; p <= pdf.pages(); ++p)
        EXPECT_TRUE(pdf.textePage(p).contains(QStringLiteral("Page %1/%2").arg(p).arg(pdf.pages()))) << p;
    // The first "N°" on the paper heads the number column; its left edge must fall inside that
    // column, whose allowed width depends on the format.
    const auto n = pdf.mots(QStringLiteral("N°"));
    ASSERT_FALSE(n.isEmpty());
    EXPECT_LT(n.first().boite.left(), 24 + GetParam().largeurNumero);
}

// "Lettre" is expected on the same page size as A4: a format name other than A5 is still printed,
// on A4.
INSTANTIATE_TEST_SUITE_P(Papier, ListeJournalPdf,
                         ::testing::Values(CasPapier{"A4", QSizeF(595.28, 841.89), 50},
                                           CasPapier{"A5", QSizeF(419.53, 595.28), 40},
                                           CasPapier{"Lettre", QSizeF(595.28, 841.89), 50}),
                         [](const auto& i) { return std::string(i.param.format); });

TEST(ListeJournalPdf, ListeVideEtJournalDeCommande) {
    ConfigCave config;
    config.nom = QStringLiteral("Bar");
    const auto c = impressionliste::contexte(config, pdf::Orientation::Portrait, 24);
    // No rows, no total and no search text: an empty list must still produce a readable document,
    // with its count and its total at zero.
    journalpdf::ListeJournal l;
    l.journal = Journal::commande;
    l.du = l.au = QDate(2026, 12, 1);
    {
        const QString t = sansFines(
            testpdf::LecturePdf(journalpdf::_construireListePdf(config, l, c.gras, c.regulier, c.format, true))
                .texte());
        EXPECT_TRUE(t.contains(QStringLiteral("0 commande(s)")));
        EXPECT_TRUE(t.contains(QStringLiteral("Total période : 0 FCFA")));
        EXPECT_TRUE(t.contains(QStringLiteral("Serveur")));
        // The bar separates the dates from the search text, so it must be absent when nothing was
        // searched.
        EXPECT_FALSE(t.contains(QStringLiteral("|")));
    }
    // One waiting order has a server; the cancelled one is left without a name, and a dash is
    // looked for in the text. The status agrees with "commande", hence "Annulée" here and "Annulé"
    // for a cashing.
    LigneHistorique a = folio(8, 9000, "", "en_attente");
    a.serveurNom = QStringLiteral("Kofi");
    l.lignes = {a, folio(9, 1000, "", "annule")};
    l.total = Montant::unites(10000);
    const QString t = sansFines(
        testpdf::LecturePdf(journalpdf::_construireListePdf(config, l, c.gras, c.regulier, c.format, true)).texte());
    EXPECT_TRUE(t.contains(QStringLiteral("Kofi")));
    EXPECT_TRUE(t.contains(QStringLiteral("—")));
    EXPECT_TRUE(t.contains(QStringLiteral("En attente")));
    EXPECT_TRUE(t.contains(QString::fromUtf8("Annulée")));
    EXPECT_TRUE(t.contains(QStringLiteral("2 commande(s)")));
}

}  // namespace
