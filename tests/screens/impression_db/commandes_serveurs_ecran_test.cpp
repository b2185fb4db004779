// The waiter-order monitor against the test server: a new order printed once by this post's
// automatic printer and never again (reload, second post), the switch, the manual print and
// reprint, the preview, and what a card and the detail show.

#include "core/widgets/apercu_pdf.h"
#include "core/utils/formatters.h"
#include "core/widgets/interrupteur.h"
#include "fixture_impression.h"
#include "screens/commandes/commandes_serveurs_screen.h"
#include "screens/shared/formats_vente.h"
#include "services/commandes/vente_en_attente_service.h"

#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace impressionecran {
namespace {

// Opens the real monitor screen on the test database, beside the automatic printer it is given and
// a test printer that keeps what it receives. The state at stake is
// folios.commande_imprimee_auto_at: while it is null the order is pending, and once set the order
// counts as printed, which decides its list on the screen. A test prepares orders and the screen,
// acts, then waits for a received print or a finished load before it reads the lists. The load
// counter must be read before the action whose reload is awaited.
class CommandesServeursEcran : public ImpressionDb {
protected:
    CommandesServeursScreen* ouvrirMoniteur() {
        return ouvrir(new CommandesServeursScreen(&db(), &caissier, automate.get()));
    }
    // Both conditions sit in one count, so the result is 1 only for an existing, stamped order; an
    // unknown id counts 0 and reads as not marked.
    bool marquee(qint64 f) {
        return compter("folios", "id = :id AND commande_imprimee_auto_at IS NOT NULL", {{"id", f}}) == 1;
    }
};

TEST_F(CommandesServeursEcran, UneNouvelleCommandeSImprimeUneFoisEtPlusApresRechargeNiSurUnAutrePoste) {
    CommandesServeursScreen* e = ouvrirMoniteur();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->barre()->compte()->text(), u"0 commande(s) en attente d'impression");
    EXPECT_TRUE(e->liste()->videAttente()->isVisible());
    EXPECT_EQ(e->liste()->videAttente()->text(), u"Aucune commande en attente");
    EXPECT_EQ(e->liste()->videImprimees()->text(), u"Aucune commande imprimée récemment");

    // The screen is already open and the test calls no _charger before the wait below, so the
    // order has to reach the printed list through the screen's own refresh.
    const qint64 f = commandeServeur(QStringLiteral("Table 4"), 2);
    automate->init();
    ASSERT_TRUE(recu(1));
    EXPECT_TRUE(testsupport::attendre([&] { return e->imprimees().size() == 1 && e->aImprimer().isEmpty(); }));
    EXPECT_EQ(e->imprimees().at(0).id, f);
    EXPECT_TRUE(imprimante.travaux().at(0).toUpper().contains("TABLE 4"));
    automate->arreter();

    // Read before _charger: taken afterwards, the count could already include the load, and the
    // wait would have nothing left to see.
    const int avant = e->chargementsTermines();
    e->_charger();
    ASSERT_TRUE(rechargee(e, avant));
    EXPECT_EQ(e->imprimees().size(), 1);

    // The second post has its own connection to the same data. The printer b is built on posteB
    // and declared after it, so it is destroyed first. Both passes meet an order already stamped,
    // and the running total of received prints must stay at 1.
    auto posteB = std::make_unique<DatabaseService>(testsupport::dependancesDeTest());
    posteB->init(testsupport::identifiantsTest().utilisateur);
    auto b = nouvelAutomate(*posteB);
    b->verifierMaintenant();
    automate->verifierMaintenant();
    EXPECT_TRUE(recu(1));
    b->dispose();
}

TEST_F(CommandesServeursEcran, LInterrupteurCoupeLaisseEnAttenteEtRallumeImprimeAussitot) {
    const qint64 f = commandeServeur(QStringLiteral("Table 1"), 1);
    CommandesServeursScreen* e = ouvrirMoniteur();
    ASSERT_TRUE(e);
    Interrupteur* s = e->barre()->interrupteur();
    ASSERT_TRUE(s->isChecked());
    s->click();
    EXPECT_FALSE(automate->autoCommandesServeurs());
    // The fallback given here is true, so a false result can only come from a stored preference,
    // not from a missing key.
    EXPECT_FALSE(preferences::booleen(ImpressionAutoService::kCleCommandesServeurs, true));
    automate->verifierMaintenant();
    const int avant = e->chargementsTermines();
    e->_charger();
    ASSERT_TRUE(rechargee(e, avant));
    ASSERT_EQ(e->aImprimer().size(), 1);
    EXPECT_EQ(e->barre()->compte()->text(), u"1 commande(s) en attente d'impression");
    EXPECT_FALSE(marquee(f));

    s->click();  // on again: a pass at once
    ASSERT_TRUE(recu(1));
    EXPECT_TRUE(testsupport::attendre([&] { return e->imprimees().size() == 1 && e->aImprimer().isEmpty(); }));
    EXPECT_TRUE(marquee(f));
}

TEST_F(CommandesServeursEcran, ReimprimerRenouvelleLHeureEtRemonteEnTeteUnEchecNeMarqueRien) {
    const qint64 vieille = commandeServeur(QStringLiteral("Table 7"), 3);
    const qint64 recente = commandeServeur(QStringLiteral("Table 8"), 1);
    // Two hours against one puts recente at index 0 and vieille at index 1, latest print first.
    // Reprinting vieille stamps it with the current time, which swaps them.
    sql("UPDATE folios SET commande_imprimee_auto_at = NOW() - INTERVAL 2 HOUR WHERE id = :id", {{"id", vieille}});
    sql("UPDATE folios SET commande_imprimee_auto_at = NOW() - INTERVAL 1 HOUR WHERE id = :id", {{"id", recente}});
    CommandesServeursScreen* e = ouvrirMoniteur();
    ASSERT_TRUE(e);
    ASSERT_EQ(e->imprimees().size(), 2);
    EXPECT_EQ(e->imprimees().at(0).id, recente);
    QWidget* carte = e->liste()->cartesImprimees().at(1);
    EXPECT_EQ(carte->findChild<QToolButton*>(QStringLiteral("imprimerCarte"))->toolTip(), u"Réimprimer");
    carte->findChild<QToolButton*>(QStringLiteral("imprimerCarte"))->click();
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue() != nullptr; }));
    EXPECT_TRUE(textesDe(dialogue()).contains(QStringLiteral("Bon de commande F%1").arg(vieille)));
    EXPECT_TRUE(textesDe(dialogue()).contains(u"Voulez-vous imprimer le bon de commande ?"));
    const int avant = e->chargementsTermines();
    dialogue()->findChild<QPushButton*>(QStringLiteral("confirmerImpression"))->click();
    ASSERT_TRUE(recu(1));
    ASSERT_TRUE(rechargee(e, avant));
    EXPECT_EQ(barre(), QStringLiteral("Commande F%1 imprimée").arg(vieille));
    EXPECT_EQ(e->imprimees().at(0).id, vieille);

    // Ticket printing off: the printer's refusal in red, the order's time untouched.
    brancherImprimante(false);
    const QString heure = valeur("SELECT commande_imprimee_auto_at FROM folios WHERE id = :id", {{"id", recente}});
    // After the swap index 1 is recente, the order whose time was just read. The direct call skips
    // the question, and the wait is for the exact text because the earlier success message may
    // still be showing.
    e->_imprimer(e->imprimees().at(1));
    ASSERT_TRUE(testsupport::attendre([&] { return barre() == u"Impression ticket désactivée"; }));
    EXPECT_EQ(BarreMessage::courante(fenetre.get())->genre(), BarreMessage::Genre::erreur);
    EXPECT_EQ(valeur("SELECT commande_imprimee_auto_at FROM folios WHERE id = :id", {{"id", recente}}), heure);
    EXPECT_TRUE(recu(1));
}

TEST_F(CommandesServeursEcran, LApercuNeMarquePasLaCommande) {
    const qint64 f = commandeServeur(QStringLiteral("Terrasse"), 2);
    // With the switch off and running tasks finished before the screen opens, no automatic print
    // can stamp the order, so a mark found at the end could only come from the preview.
    automate->setAutoCommandesServeurs(false);
    tache::attendreFin();
    CommandesServeursScreen* e = ouvrirMoniteur();
    ASSERT_TRUE(e);
    ASSERT_EQ(e->aImprimer().size(), 1);
    e->_dialogueImpression(e->aImprimer().at(0));
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue() != nullptr; }));
    dialogue()->findChild<QPushButton*>(QStringLiteral("apercuImpression"))->click();
    ASSERT_TRUE(testsupport::attendre([&] { return fenetre->findChild<ApercuPdf*>() != nullptr; }));
    EXPECT_TRUE(textesDe(fenetre->findChild<ApercuPdf*>()).contains(QStringLiteral("Bon de commande — F%1").arg(f)));
    EXPECT_FALSE(marquee(f));
    EXPECT_TRUE(imprimante.travaux().isEmpty());
}

// One creator case: an empty createur means that none is known. The subtitle must then end right
// after the product count, with no separator left hanging, and creePar says whether the detail has
// its "Créé par " line.
struct CasCarte {
    const char* nom;
    const char* createur;
    const char* sousTitreFin;
    bool creePar;
};
// GoogleTest finds this overload by argument lookup and prints the case name on a failure, in
// place of the raw bytes of the struct.
void PrintTo(const CasCarte& c, std::ostream* os) { *os << c.nom; }

class CarteCommande : public CommandesServeursEcran, public ::testing::WithParamInterface<CasCarte> {};

TEST_P(CarteCommande, LaCarteEtLeDetailNommentLeCreateurQuandIlEstConnu) {
    const CasCarte& c = GetParam();
    const qint64 f = commandeServeur(QStringLiteral("Table 3"), 4, QString::fromUtf8(c.createur));
    automate->setAutoCommandesServeurs(false);
    tache::attendreFin();
    CommandesServeursScreen* e = ouvrirMoniteur();
    ASSERT_TRUE(e);
    ASSERT_EQ(e->liste()->cartesAttente().size(), 1);
    QWidget* carte = e->liste()->cartesAttente().at(0);
    EXPECT_EQ(texteDe(carte, "titreCarte"), QStringLiteral("F%1 — Table 3").arg(f));
    // Only the end is compared, as the case says nothing of what comes before. The order is built
    // with 4 yet reads "1 produit(s)": product lines are counted, not units.
    EXPECT_TRUE(texteDe(carte, "sousTitreCarte").endsWith(QString::fromUtf8(c.sousTitreFin)))
        << texteDe(carte, "sousTitreCarte").toStdString();
    EXPECT_EQ(texteDe(carte, "montantCarte"), texteMontant(Montant::unites(2000), StyleMontant::ecran));
    EXPECT_EQ(carte->findChild<QToolButton*>(QStringLiteral("imprimerCarte"))->toolTip(), u"Imprimer maintenant");

    e->_voirDetail(e->aImprimer().at(0));
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue() != nullptr; }));
    const QString t = textesDe(dialogue());
    // Comparing two booleans covers both cases: the line must be there for a known creator and
    // absent for an unknown one.
    EXPECT_EQ(t.contains(u"Créé par "), c.creePar) << t.toStdString();
    EXPECT_TRUE(t.contains(u"En attente d'impression"));
    EXPECT_TRUE(t.contains(u"Castel 65cl"));
    EXPECT_TRUE(dialogue()->findChild<QPushButton*>(QStringLiteral("imprimerDetail")));
    EXPECT_EQ(dialogue()->findChild<QPushButton*>(QStringLiteral("imprimerDetail"))->text(), u"Imprimer");
}

// The last argument turns nom into the test's suffix, so each name must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Createurs, CarteCommande,
                         ::testing::Values(CasCarte{"Connu", "Moussa Koné", "1 produit(s) · Moussa Koné", true},
                                           CasCarte{"Inconnu", "", "1 produit(s)", false}),
                         [](const auto& i) { return std::string(i.param.nom); });

}  // namespace
}  // namespace impressionecran
