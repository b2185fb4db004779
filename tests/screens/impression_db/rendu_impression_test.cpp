// The print queue page and the waiter-order monitor as a cashier reaches them through the main page,
// at 1280 × 800 and 900 × 600, in both themes; the pictures go to $TOLVANE_CAPTURES when it is set.

#include "fixture_impression.h"
#include "core/theme/app_theme.h"
#include "main/tolvane_app.h"
#include "screens/commandes/commandes_serveurs_screen.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/impression/file_impression_screen.h"
#include "support/attente_ecrans.h"
#include "support/rendu.h"

#include <QDir>
#include <QLabel>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace impressionecran {
namespace {

using testsupport::CasRendu;

// The automatic printer is not started: nothing prints by itself while the pictures are taken.
class RenduImpression : public testsupport::RenduDe<ImpressionDb> {};

// The rows are written straight into the tables before the page opens, so its first read already
// finds the queue in its final state. The window then goes through three pictures: the ticket
// list, one ticket's detail, and the print dialog over the documents tab.
TEST_P(RenduImpression, FileDImpression) {
    const CasRendu c = GetParam();
    const QStringList clients{QStringLiteral("Maquis Le Baobab"), QStringLiteral("Client de passage"),
                              QStringLiteral("Awa Diop"), QStringLiteral("Bar Chez Tantie")};
    QList<qint64> jobs;
    // Positions in `jobs` matter below: 0 to 3 are these tickets, 4 the order slip, 5 the return,
    // 6 and 7 the invoices.
    for (int i = 0; i < 4; ++i) jobs << enfiler(QStringLiteral("ticket_vente"), vente(clients[i]), clients[i]);
    // The empty post leaves both `poste_origine` and `cree_par` NULL, so the list also holds a job
    // of unknown origin.
    jobs << enfiler(QStringLiteral("bon_commande"), commandeServeur(QStringLiteral("Table 5"), 3),
                    QStringLiteral("Table 5"), QString());
    // No folio is inserted for this return: the queue row carries its own client name and amount.
    jobs << enfiler(QStringLiteral("retour"), 14, QStringLiteral("Awa Diop"));
    jobs << enfiler(QStringLiteral("facture_a4a5"), vente(), QStringLiteral("Société Soleil"));
    jobs << enfiler(QStringLiteral("facture_a4a5"), vente(), QStringLiteral("Hôtel du Lac"));
    // Jobs 0, 1 and 7 become printed. Tickets 2 to 5 stay pending, hence the "Tickets (4)"
    // expected below, and job 6 is the one document left.
    sql("UPDATE file_impression SET imprime_at = NOW() - INTERVAL 3 HOUR WHERE id IN (:a, :b, :c)",
        {{"a", jobs[0]}, {"b", jobs[1]}, {"c", jobs[7]}});
    // A failed job keeps `imprime_at` NULL, so it still counts among the four pending tickets.
    sql("UPDATE file_impression SET erreur = 'Imprimante injoignable (127.0.0.1:9100)' WHERE id = :id",
        {{"id", jobs[3]}});

    // Declared before `d` so that the page is destroyed first and leaves its parent. In the other
    // order the window would delete its child and the pointer would delete it again.
    QWidget f;
    f.resize(c.taille);
    auto d = std::make_unique<DashboardScreen>(
        sv, c.sombre, [] {}, &f);
    d->resize(c.taille);
    f.show();
    d->naviguerVers(1, 19);
    ASSERT_EQ(d->nomEcranCourant(), QStringLiteral("FileImpressionScreen"));
    auto* e = qobject_cast<FileImpressionScreen*>(d->pageCourante());
    ASSERT_TRUE(e);
    // The page loads in the background; until a load has ended its lists may be empty, and the
    // `at()` calls below need filled ones.
    ASSERT_TRUE(testsupport::attendre([&] { return e->chargementsTermines() > 0; }, 20000));
    EXPECT_EQ(e->onglets()->tabText(0), u"Tickets (4)");
    testsupport::attendreRepos();
    testsupport::dansLaFenetre(f, e);
    capturer(f, QStringLiteral("file_tickets"));

    e->_voirDetail(e->ticketsEnAttente().at(1));
    testsupport::attendreRepos();
    capturer(f, QStringLiteral("file_detail"));
    // An overlay left open would show in the next picture.
    for (auto* dl : DialogueSuperpose::ouverts(f.window())) dl->fermer(0);
    testsupport::attendreRepos();

    e->onglets()->setCurrentIndex(1);
    e->_dialogueImpression(e->documentsEnAttente().at(0));
    testsupport::attendreRepos();
    capturer(f, QStringLiteral("file_documents"));
    for (auto* dl : DialogueSuperpose::ouverts(f.window())) dl->fermer(0);
    d.reset();
}

TEST_P(RenduImpression, CommandesServeurs) {
    const CasRendu c = GetParam();
    // Totals are 2000, 1000 and 3000. The second order has no known creator, and is the only one
    // left unstamped, so `aImprimer()` must hold exactly one.
    const qint64 a = commandeServeur(QStringLiteral("Table 2"), 4);
    commandeServeur(QStringLiteral("Terrasse — Famille Kouassi"), 2, QString());
    const qint64 b = commandeServeur(QStringLiteral("Table 9"), 6, QStringLiteral("Zoé Bamba"));
    // One statement gives both orders the same time, so the stamp alone does not rank them.
    sql("UPDATE folios SET commande_imprimee_auto_at = NOW() WHERE id IN (:a, :b)", {{"a", a}, {"b", b}});

    QWidget f;
    f.resize(c.taille);
    auto d = std::make_unique<DashboardScreen>(
        sv, c.sombre, [] {}, &f);
    d->resize(c.taille);
    f.show();
    d->naviguerVers(1, 18);
    ASSERT_EQ(d->nomEcranCourant(), QStringLiteral("CommandesServeursScreen"));
    auto* e = qobject_cast<CommandesServeursScreen*>(d->pageCourante());
    ASSERT_TRUE(e);
    ASSERT_TRUE(testsupport::attendre([&] { return e->chargementsTermines() > 0; }, 20000));
    EXPECT_EQ(e->aImprimer().size(), 1);
    // The list must respect its width cap in each window size tested.
    EXPECT_LE(e->liste()->width(), CommandesServeursScreen::kLargeurMax);
    testsupport::attendreRepos();
    testsupport::dansLaFenetre(f, e);
    capturer(f, QStringLiteral("commandes_serveurs"));
    e->_voirDetail(e->imprimees().at(0));
    testsupport::attendreRepos();
    capturer(f, QStringLiteral("commandes_serveurs_detail"));
    for (auto* dl : DialogueSuperpose::ouverts(f.window())) dl->fermer(0);
    d.reset();
}

// A theme change restyles the page already shown, as if it were built in the new theme: the section
// titles, the empty texts and the cards take the new colours without being rebuilt.
TEST_F(ImpressionDb, UnChangementDeThemeRestyleLaFileDejaAffichee) {
    // A single pending job gives one card to measure and leaves the printed section empty, so its
    // empty text exists.
    enfiler(QStringLiteral("ticket_vente"), vente(QStringLiteral("Awa Diop")), QStringLiteral("Awa Diop"));
    // The theme belongs to the whole application, so the starting one is set explicitly.
    TolvaneApp::appliquerTheme(false);
    QWidget f;
    f.resize(1280, 800);
    auto d = std::make_unique<DashboardScreen>(
        sv, false, [] {}, &f);
    d->resize(f.size());
    f.show();
    d->naviguerVers(1, 19);
    auto* e = qobject_cast<FileImpressionScreen*>(d->pageCourante());
    ASSERT_TRUE(e);
    ASSERT_TRUE(testsupport::attendre([&] { return e->chargementsTermines() > 0; }, 20000));
    // These pointers are read again after the switch, so the widgets must outlive it.
    auto* titre = e->findChild<QLabel*>(QStringLiteral("titreSection"));
    auto* vide = e->findChild<QLabel*>(QStringLiteral("videImprimees"));
    auto* carte = e->findChild<QFrame*>(QStringLiteral("carteImpression"));
    ASSERT_TRUE(titre && vide && carte);
    auto texte = [](QWidget* w) { return w->palette().color(QPalette::WindowText); };
    // The card's own background, just inside its top border.
    auto fond = [](QWidget* w) { return w->grab().toImage().pixelColor(w->width() / 2, 2); };
    const QColor titreClair = texte(titre), videClair = texte(vide), carteClaire = fond(carte);
    EXPECT_EQ(titreClair, AppTheme::light().primaire);
    EXPECT_EQ(videClair, AppTheme::light().texteSecondaire);
    EXPECT_EQ(carteClaire, AppTheme::light().fondCarte);

    TolvaneApp::appliquerTheme(true);
    // Lets the events posted by the theme change run before the colours are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(texte(titre), QColor(0x7F, 0xB3, 0xE6));
    EXPECT_EQ(texte(vide), AppTheme::dark().texteSecondaire);
    EXPECT_EQ(fond(carte), AppTheme::dark().fondCarte);
    d.reset();
    // Puts the light theme back for the tests that follow in this process.
    TolvaneApp::appliquerTheme(false);
}

// Each case from `casRendu()` runs both TEST_P bodies; the theme change test above is a TEST_F and
// runs once.
INSTANTIATE_TEST_SUITE_P(Themes, RenduImpression, ::testing::ValuesIn(testsupport::casRendu()),
                         testsupport::nomCasRendu);

}  // namespace
}  // namespace impressionecran
