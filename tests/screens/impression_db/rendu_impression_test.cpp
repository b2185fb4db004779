// The print queue page and the waiter-order monitor as a cashier reaches them through the main page,
// at 1280 × 800 and 900 × 600, in both themes; the pictures go to $TOLVANE_CAPTURES when it is set.

#include "fixture_impression.h"
#include "main/tolvane_app.h"
#include "screens/commandes/commandes_serveurs_screen.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/impression/file_impression_screen.h"
#include "support/environnement_test.h"

#include <QDir>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <ostream>

namespace impressionecran {
namespace {

struct CasRendu {
    const char* nom;
    bool sombre;
    QSize taille;
};
void PrintTo(const CasRendu& c, std::ostream* os) { *os << c.nom; }

class RenduImpression : public ImpressionDb, public ::testing::WithParamInterface<CasRendu> {
protected:
    void SetUp() override {
        ImpressionDb::SetUp();
        if (IsSkipped()) return;
        // The automatic printer is not started: nothing prints by itself while the pictures are taken.
        TolvaneApp::appliquerTheme(GetParam().sombre);
    }
    void TearDown() override {
        TolvaneApp::appliquerTheme(false);
        ImpressionDb::TearDown();
    }
    void capturer(QWidget& f, const QString& ecran) {
        const QString dossier = qEnvironmentVariableIsSet("TOLVANE_CAPTURES") ? qEnvironmentVariable("TOLVANE_CAPTURES")
                                                                              : testsupport::dossierTemporaire();
        QDir().mkpath(dossier);
        f.grab().save(dossier + QStringLiteral("/%1_%2.png").arg(ecran, QString::fromLatin1(GetParam().nom)));
    }
    static void dansLaFenetre(QWidget& f, QWidget* page) {
        const QRect r(page->mapTo(&f, QPoint(0, 0)), page->size());
        EXPECT_TRUE(QRect(QPoint(0, 0), f.size()).contains(r))
            << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    }
    void laisserPeindre() {
        testsupport::attendre([] { return false; }, 300);
    }
};

TEST_P(RenduImpression, FileDImpression) {
    const CasRendu c = GetParam();
    const QStringList clients{QStringLiteral("Maquis Le Baobab"), QStringLiteral("Client de passage"),
                              QStringLiteral("Awa Diop"), QStringLiteral("Bar Chez Tantie")};
    QList<qint64> jobs;
    for (int i = 0; i < 4; ++i) jobs << enfiler(QStringLiteral("ticket_vente"), vente(clients[i]), clients[i]);
    jobs << enfiler(QStringLiteral("bon_commande"), commandeServeur(QStringLiteral("Table 5"), 3),
                    QStringLiteral("Table 5"), QString());
    jobs << enfiler(QStringLiteral("retour"), 14, QStringLiteral("Awa Diop"));
    jobs << enfiler(QStringLiteral("facture_a4a5"), vente(), QStringLiteral("Société Soleil"));
    jobs << enfiler(QStringLiteral("facture_a4a5"), vente(), QStringLiteral("Hôtel du Lac"));
    sql("UPDATE file_impression SET imprime_at = NOW() - INTERVAL 3 HOUR WHERE id IN (:a, :b, :c)",
        {{"a", jobs[0]}, {"b", jobs[1]}, {"c", jobs[7]}});
    sql("UPDATE file_impression SET erreur = 'Imprimante injoignable (127.0.0.1:9100)' WHERE id = :id",
        {{"id", jobs[3]}});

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
    ASSERT_TRUE(testsupport::attendre([&] { return e->chargementsTermines() > 0; }, 20000));
    EXPECT_EQ(e->onglets()->tabText(0), u"Tickets (4)");
    laisserPeindre();
    dansLaFenetre(f, e);
    capturer(f, QStringLiteral("file_tickets"));

    e->_voirDetail(e->ticketsEnAttente().at(1));
    laisserPeindre();
    capturer(f, QStringLiteral("file_detail"));
    for (auto* dl : DialogueSuperpose::ouverts(f.window())) dl->fermer(0);
    laisserPeindre();

    e->onglets()->setCurrentIndex(1);
    e->_dialogueImpression(e->documentsEnAttente().at(0));
    laisserPeindre();
    capturer(f, QStringLiteral("file_documents"));
    for (auto* dl : DialogueSuperpose::ouverts(f.window())) dl->fermer(0);
    d.reset();
}

TEST_P(RenduImpression, CommandesServeurs) {
    const CasRendu c = GetParam();
    const qint64 a = commandeServeur(QStringLiteral("Table 2"), 4);
    commandeServeur(QStringLiteral("Terrasse — Famille Kouassi"), 2, QString());
    const qint64 b = commandeServeur(QStringLiteral("Table 9"), 6, QStringLiteral("Zoé Bamba"));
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
    EXPECT_LE(e->liste()->width(), CommandesServeursScreen::kLargeurMax);
    laisserPeindre();
    dansLaFenetre(f, e);
    capturer(f, QStringLiteral("commandes_serveurs"));
    e->_voirDetail(e->imprimees().at(0));
    laisserPeindre();
    capturer(f, QStringLiteral("commandes_serveurs_detail"));
    for (auto* dl : DialogueSuperpose::ouverts(f.window())) dl->fermer(0);
    d.reset();
}

INSTANTIATE_TEST_SUITE_P(Themes, RenduImpression,
                         ::testing::Values(CasRendu{"clair_1280", false, {1280, 800}},
                                           CasRendu{"sombre_1280", true, {1280, 800}},
                                           CasRendu{"clair_900", false, {900, 600}},
                                           CasRendu{"sombre_900", true, {900, 600}}),
                         [](const auto& i) { return std::string(i.param.nom); });

}  // namespace
}  // namespace impressionecran
