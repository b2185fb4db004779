// The cashing-in screen and its payment dialog as a cashier sees them, in both themes at the two
// window sizes of the shop's posts: nothing spills out, and the pictures are kept for a look.

#include "fixture_encaissement.h"
#include "screens/dashboard/dashboard_screen.h"
#include "support/attente_ecrans.h"
#include "support/rendu.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace encaissementecran {
namespace {

using testsupport::CasRendu;

class RenduEncaissement : public testsupport::RenduDe<EncaissementDb> {};

TEST_P(RenduEncaissement, LEcranEtLeDialogueTiennentDansLaFenetre) {
    const CasRendu c = GetParam();
    sql("UPDATE boutiques SET remise_activee = 1, carte_actif = 1");
    sql("INSERT INTO clients (nom, prenom, type_client, solde) VALUES ('Soleil', 'Maquis', 'standard', 4500)");
    // The two sales share Castel at 500, but Flag is at 1000 in one and 950 in the other, and one
    // Castel line is sold as a lot. The combined list thus has lines to merge and lines of one
    // drink at different prices.
    const qint64 v1 = attente({ligne(castel, 6, 500), ligne(castel, 24, 500, true), ligne(flag, 2, 1000)},
                              QStringLiteral("Alice"), QStringLiteral("Table 4"));
    const qint64 v2 = attente({ligne(castel, 6, 500), ligne(flag, 1, 950)});
    const qint64 pris = attente({ligne(flag, 3, 1000)}, QStringLiteral("Alice"));
    for (int i = 0; i < 6; ++i) attente({ligne(castel, 1 + i, 500)});
    // Id 8 is Kofi, so Awa's list also holds a row locked by a colleague, among the six small
    // sales that lengthen it.
    sql("UPDATE folios SET verrouillee_par = 8, verrouillee_depuis = NOW() WHERE id = :id", {{"id", pris}});
    // Through the main page's router, in the module's frame, as the cashier opens it.
    awa.boutique = QStringLiteral("Cave Akwaba");
    // ouvrir() isn't used because the page's router creates the screen here. The window still
    // belongs to the fixture's Poste, so TearDown() destroys it as usual.
    a.fenetre = std::make_unique<QWidget>();
    a.fenetre->resize(c.taille);
    auto* page = new DashboardScreen(
        sv, c.sombre, [] {}, a.fenetre.get());
    page->resize(c.taille);
    a.fenetre->show();
    page->naviguerVers(1, 15);
    ASSERT_EQ(page->nomEcranCourant(), QStringLiteral("CaisseEncaissementScreen"));
    a.ecran = qobject_cast<CaisseEncaissementScreen*>(page->pageCourante());
    ASSERT_TRUE(a.ecran);
    ASSERT_TRUE(testsupport::attendre([&] { return a.ecran->etat().chargementsTermines() > 0; }, 20000));
    choisir(a, v1);
    choisir(a, v2);
    // Repeats the row inserted above; only the id is read back, since the database chose it.
    Client client;
    client.id = valeur("SELECT id FROM clients WHERE nom = 'Soleil'").toLongLong();
    client.nom = QStringLiteral("Soleil");
    client.prenom = QStringLiteral("Maquis");
    client.solde = Montant::unites(4500);
    a.ecran->etat().choisirClient(client);
    a.ecran->caseArdoise()->setChecked(true);
    a.ecran->champRemisePct()->setText(QStringLiteral("5"));
    Q_EMIT a.ecran->champRemisePct()->textEdited(QStringLiteral("5"));
    testsupport::attendreRepos();

    // Edges are converted to window coordinates before they are compared: in a window 1280 wide,
    // the screen's right edge may be at 1280 at most. The button's bottom edge is held to the
    // height in the same way.
    EXPECT_LE(a.ecran->mapTo(a.w(), QPoint(a.ecran->width(), 0)).x(), c.taille.width());
    EXPECT_LE(a.ecran->boutonEncaisser()->mapTo(a.w(), QPoint(0, a.ecran->boutonEncaisser()->height())).y(),
              c.taille.height());
    EXPECT_TRUE(a.ecran->boutonEncaisser()->isVisible());
    capturer(*a.w(), QStringLiteral("encaissement"));

    DialogPaiementEncaissement* d = a.ecran->_ouvrirPaiementPuisEncaisser();
    ASSERT_TRUE(d);
    // Two notes of 10000 and 2000 in the mobile field, so the picture shows a payment split over
    // two means.
    a.cliquer(d, QStringLiteral("billet_10000"));
    a.cliquer(d, QStringLiteral("billet_10000"));
    d->champMobile()->setText(QStringLiteral("2 000"));
    Q_EMIT d->champMobile()->textEdited(d->champMobile()->text());
    testsupport::attendreRepos();
    EXPECT_TRUE(d->boutonConfirmer()->isVisible());
    EXPECT_LE(d->boutonAnnuler()->mapTo(a.w(), QPoint(0, d->boutonAnnuler()->height())).y(), c.taille.height());
    capturer(*a.w(), QStringLiteral("paiement"));
    // Closes the dialog without cashing the chosen sales.
    d->annuler();
}

// One run for each case of casRendu(), with the case in the test's name so that a failure tells
// which theme and size broke.
INSTANTIATE_TEST_SUITE_P(Themes, RenduEncaissement, ::testing::ValuesIn(testsupport::casRendu()),
                         testsupport::nomCasRendu);

}  // namespace
}  // namespace encaissementecran
