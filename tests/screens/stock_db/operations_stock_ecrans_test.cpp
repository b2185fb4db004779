// The transfer and defective-goods screens against the real database, opened through the main
// page's router as a user opens them: the stock moved by a transfer and its partial case, a refused
// withdrawal that keeps its lines, the cancellations judged on the signed-in session of the moment,
// and each screen rendered in both themes at the posts' two sizes.

#include "catalogue_stock.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/stock/defectueux_screen.h"
#include "screens/stock/historique_transferts_screen.h"
#include "screens/stock/retrait_defectueux_screen.h"
#include "screens/stock/stock_actuel_screen.h"
#include "screens/stock/stock_actuel_tab.h"
#include "screens/stock/transfert_magasin_screen.h"
#include "services/stock/stock_service.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/rendu.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace stockecrantest {
namespace {

using testsupport::CasRendu;

// The main page over the fixture's services, with the stock module's screens reached by the router.
class OperationsStock : public CatalogueStock {
protected:
    // Gives each product a distinct stock case: Castel holds 4 in the shop and 3 in the warehouse,
    // Flag 0 and 24, Gin -1 and 6.5. The tests compute their expected results from these figures,
    // so changing one changes the sums below.
    void SetUp() override {
        CatalogueStock::SetUp();
        // The base set-up may have skipped the test, and its return does not end this function;
        // without the check the products would be created with no database behind them.
        if (IsSkipped()) return;
        configurerBoutique(QStringLiteral("Cave du Plateau"), true);
        castel = creer({.nom = QStringLiteral("Castel 65cl"),
                        .stock = 4,
                        .magasin = 3,
                        .pa = 450,
                        .pv = 600,
                        .codeBarre = QStringLiteral("6001")});
        flag = creer({.nom = QStringLiteral("Flag 33cl"), .stock = 0, .magasin = 24, .pa = 300, .pv = 450});
        gin = creer({.nom = QStringLiteral("Gin Gordon's 70cl"),
                     .categorie = QStringLiteral("Spiritueux"),
                     .stock = -1,
                     .magasin = 6.5,
                     .pa = 7500,
                     .pv = 9500});
        // No warehouse stock is given and the id is not kept: this product is there to be left out
        // of the transfer list, which must show 3 rows out of 4 products.
        creer({.nom = QStringLiteral("Eau Kirène 1,5L"),
               .categorie = QStringLiteral("Eaux"),
               .stock = 30,
               .pa = 250,
               .pv = 400});
    }

    // Builds a new main page in the shared window and goes to one tab of a module. A test may call
    // it several times: the assignment deletes the previous page once the new one is built. Sizes
    // are set before showing, so the screens are laid out at the requested width from the start.
    void ouvrir(QSize taille, int module, int onglet) {
        fenetre.resize(taille);
        page = std::make_unique<DashboardScreen>(
            sv, false, [] {}, &fenetre);
        page->resize(taille);
        fenetre.show();
        page->show();
        page->naviguerVers(module, onglet);
        testsupport::attendreRepos();
    }
    // Gives the router's current page as the expected type, or null when another screen is shown,
    // which the callers check.
    template <class Ecran>
    Ecran* ecran() {
        return qobject_cast<Ecran*>(page->pageCourante());
    }
    // The transfer screen as "Transfert →" of the stock screen opens it.
    TransfertMagasinScreen* ouvrirTransfert(QSize taille = {1400, 900}) {
        ouvrir(taille, 10, 0);
        auto* stock = ecran<StockActuelScreen>();
        // An ASSERT cannot be used in a function that returns a value, so failures are recorded
        // with EXPECT and null is returned; the tests then stop on their own ASSERT_TRUE.
        EXPECT_TRUE(stock);
        if (!stock) return nullptr;
        // The tab and its button are reached once the screen has finished loading, so both
        // conditions are awaited before the click.
        EXPECT_TRUE(testsupport::attendre([&] { return !stock->chargement() && stock->tab(); }, 20000));
        testsupport::attendreRepos();
        QPushButton* bouton = stock->tab()->bouton(QStringLiteral("transfert"));
        EXPECT_TRUE(bouton && bouton->isVisible());
        if (!bouton) return nullptr;
        bouton->click();
        testsupport::attendreRepos();
        // Searched under the whole window because the transfer opens over the stock screen, which
        // stays the router's current page.
        auto* t = fenetre.findChild<TransfertMagasinScreen*>();
        EXPECT_TRUE(t);
        if (t) {
            // Waiting for the settings here lets the tests use the form at once, without racing
            // that read.
            EXPECT_TRUE(testsupport::attendre([&] { return t->reglagesLus(); }));
        }
        return t;
    }
    // Follows the same path as the transfer, from tab 1: the history must be loaded, its button
    // opens the withdrawal over it, and the settings must be read before the screen is handed to
    // the test. The history remains the current page underneath.
    RetraitDefectueuxScreen* ouvrirRetrait(QSize taille = {1400, 900}) {
        ouvrir(taille, 10, 1);
        auto* h = ecran<DefectueuxScreen>();
        EXPECT_TRUE(h);
        if (!h) return nullptr;
        EXPECT_TRUE(testsupport::attendre([&] { return !h->chargement() && h->tab(); }, 20000));
        h->tab()->findChild<QPushButton*>(QStringLiteral("nouveauRetrait"))->click();
        testsupport::attendreRepos();
        auto* r = fenetre.findChild<RetraitDefectueuxScreen*>();
        EXPECT_TRUE(r);
        if (r) {
            EXPECT_TRUE(testsupport::attendre([&] { return r->reglagesLus(); }));
        }
        return r;
    }
    // Looks among all the open overlays by object name, since a warning can lie over the screen
    // that raised it. Null when none has that name, so it can be polled while waiting.
    DialogueSuperpose* dialogueNomme(const QString& nom) {
        for (DialogueSuperpose* d : DialogueSuperpose::ouverts(&fenetre))
            if (d->objectName() == nom) return d;
        return nullptr;
    }
    // Joins the non-empty labels of the current dialog with "|", so a test can look for a phrase
    // without knowing which label holds it. With no dialog it gives an empty string, which lets a
    // wait call it repeatedly.
    QString texteAvertissement() {
        DialogueSuperpose* d = dialogue();
        if (!d) return {};
        QStringList t;
        for (QLabel* l : d->findChildren<QLabel*>())
            if (!l->text().isEmpty()) t << l->text();
        return t.join(QLatin1Char('|'));
    }
    // Reads one stock column of a product straight from the database, past any value a screen may
    // hold. A column name cannot be a bound parameter, so it is placed in the text from the tests'
    // own literals; the id is bound.
    Quantite colonne(const char* c, qint64 id) {
        return Quantite::lireOuZero(
            valeur(QStringLiteral("SELECT %1 FROM tarifs WHERE id = :id").arg(QLatin1String(c)), {{"id", id}}));
    }
    // A test stopped by a failed ASSERT can leave overlays open. They are closed first, their
    // pending events run, then the page is deleted, all before the base fixture goes, since the
    // page works over the fixture's services.
    void TearDown() override {
        for (DialogueSuperpose* d : DialogueSuperpose::ouverts(&fenetre)) d->fermer(0);
        testsupport::attendreRepos();
        page.reset();
        CatalogueStock::TearDown();
    }

    qint64 castel = 0, flag = 0, gin = 0;
    std::unique_ptr<DashboardScreen> page;
};

TEST_F(OperationsStock, LeTransfertDeplaceLeStockEtLaListeDuStockSeRecharge) {
    TransfertMagasinScreen* t = ouvrirTransfert();
    ASSERT_TRUE(t);
    // Products without warehouse stock are not listed.
    EXPECT_EQ(t->listeProduits()->model()->rowCount(), 3);
    // Castel is found by its barcode, then Flag by its id: the two lines take different ways into
    // the same basket.
    t->champCodeBarre()->setText(QStringLiteral("6001"));
    t->_rechercherParCodeBarre();
    ASSERT_TRUE(t->etat().produitSelectionne());
    // Typed with a decimal comma; the footer's total below is written with a point, 2.5 + 10 =
    // 12.5.
    t->champQuantite()->setText(QStringLiteral("2,5"));
    t->_ajouterLigne();
    t->_selectionnerProduit(flag);
    t->champQuantite()->setText(QStringLiteral("10"));
    t->boutonAjouter()->click();
    ASSERT_EQ(t->etat().panier().size(), 2);
    EXPECT_EQ(t->piedCompte()->text(), QStringLiteral("2 articles à transférer"));
    EXPECT_EQ(t->piedTotal()->text(), QStringLiteral("12.5 unités au total"));
    t->boutonValider()->click();
    // The dialog closes with its answer once the transfer is recorded.
    ASSERT_TRUE(testsupport::attendre([&] { return !fenetre.findChild<TransfertMagasinScreen*>(); }, 10000));
    // Castel goes from 3 to 0.5 in the warehouse and from 4 to 6.5 in the shop; Flag keeps 24 - 10
    // = 14 in the warehouse.
    EXPECT_EQ(colonne("stock_magasin", castel), Quantite::depuisDouble(0.5));
    EXPECT_EQ(colonne("stock_actuel", castel), Quantite::depuisDouble(6.5));
    EXPECT_EQ(colonne("stock_magasin", flag), Quantite::entiere(14));
    // One transfer is recorded for the whole basket, then one stock movement for each of its two
    // lines.
    EXPECT_EQ(compter("transferts", "cree_par = 7 AND created_at = CURDATE()"), 1);
    EXPECT_EQ(compter("mouvements_stock", "type_mouvement = 'transfert_magasin' AND agent_nom_cache = 'Awa Diop'"), 2);
}

TEST_F(OperationsStock, UnTransfertPartielLeDitPuisFerme) {
    TransfertMagasinScreen* t = ouvrirTransfert();
    ASSERT_TRUE(t);
    t->_selectionnerProduit(gin);
    // 6 fits within the 6.5 held at this moment, so the line enters the basket; the shortage has
    // to be met at validation.
    t->champQuantite()->setText(QStringLiteral("6"));
    t->_ajouterLigne();
    // Another post empties the warehouse meanwhile.
    sql(QStringLiteral("UPDATE tarifs SET stock_magasin = 2 WHERE id = :id"), {{"id", gin}});
    t->_valider();
    ASSERT_TRUE(testsupport::attendre([&] { return dialogueNomme(QStringLiteral("transfertPartiel")); }, 10000));
    EXPECT_TRUE(texteAvertissement().contains(QStringLiteral("• Gin Gordon's 70cl : 6 demandé, seulement 2 encore")));
    // The transfer screen must stay open behind the warning until the user acknowledges it.
    EXPECT_TRUE(fenetre.findChild<TransfertMagasinScreen*>());
    dialogueNomme(QStringLiteral("transfertPartiel"))
        ->findChild<QPushButton*>(QStringLiteral("comprisTransfert"))
        ->click();
    testsupport::attendreRepos();
    EXPECT_FALSE(fenetre.findChild<TransfertMagasinScreen*>());
    // Asking for 6 with 2 left moves nothing, not even the 2. The transfer's own row exists all
    // the same, without lines.
    EXPECT_EQ(colonne("stock_magasin", gin), Quantite::entiere(2));
    EXPECT_EQ(compter("transferts"), 1);
    EXPECT_EQ(compter("transferts_lignes"), 0);
}

TEST_F(OperationsStock, UnRetraitRefuseGardeSesLignes) {
    RetraitDefectueuxScreen* r = ouvrirRetrait();
    ASSERT_TRUE(r);
    r->_selectionnerProduit(castel);
    r->champQuantite()->setText(QStringLiteral("9"));  // the shop holds 4
    r->boutonAjouter()->click();
    r->_selectionnerProduit(flag);
    // No quantity is typed for this line: it counts for 1, as the warehouse going from 24 to 23
    // shows further down.
    r->definirDepuisMagasin(true);
    r->definirMotif(QStringLiteral("Cassé / Abîmé"));
    r->boutonAjouter()->click();
    ASSERT_EQ(r->etat().panier().size(), 2);
    r->boutonValider()->click();
    // The wait is on the warning's text, because the withdrawal screen is itself an overlay and
    // the presence of a dialog would prove nothing.
    ASSERT_TRUE(testsupport::attendre(
        [&] { return texteAvertissement().contains(QStringLiteral("Erreur lors du retrait")); }, 10000));
    EXPECT_EQ(r->etat().panier().size(), 2);
    EXPECT_TRUE(r->boutonValider()->isEnabled());
    // The withdrawal is all or nothing: Flag's line was valid by itself, yet its warehouse stock
    // stays at 24 because Castel's line was refused.
    EXPECT_EQ(compter("retraits_defectueux"), 0);
    EXPECT_EQ(colonne("stock_magasin", flag), Quantite::entiere(24));
    dialogue()->fermer(0);
    testsupport::attendreRepos();
    // Brought within the stock, the same basket is recorded and the history lists it.
    r->etat().supprimer(0);
    // The first line, Castel's 9, has been removed, so Flag's single unit is all that is recorded.
    r->_valider();
    ASSERT_TRUE(testsupport::attendre([&] { return !fenetre.findChild<RetraitDefectueuxScreen*>(); }, 10000));
    EXPECT_EQ(colonne("stock_magasin", flag), Quantite::entiere(23));
    auto* h = ecran<DefectueuxScreen>();
    // The history under the closed screen must load again by itself to show the new operation.
    ASSERT_TRUE(testsupport::attendre([&] { return h->tab() && h->tab()->_operations().size() == 1; }, 10000));
    EXPECT_EQ(h->tab()->_operations().first().motifLabel(), QStringLiteral("Cassé / Abîmé"));
}

// The cancel button and the service both judge the session signed in at the moment of the tap.
TEST_F(OperationsStock, LAnnulationSuitLaSessionDuMoment) {
    session.connecterComme(QStringLiteral("caissier"), {10, 1002, 1007, 1011});
    // The service holds a pointer to the same session object as the screens, so it follows the
    // changes made to that session.
    StockService service(db(), &session);
    // Takes Flag's warehouse stock from 24 to 20; the cancellation at the end has to bring it
    // back.
    const auto fait =
        service.transfererVersBoutique(QDate::currentDate().toString(Qt::ISODate), {{flag, Quantite::entiere(4)}});
    ASSERT_TRUE(fait.success);
    ouvrir({1280, 800}, 10, 6);
    auto* h = ecran<HistoriqueTransfertsScreen>();
    ASSERT_TRUE(h);
    // A finished load is required as well as an idle state, since a screen that has not begun
    // loading is idle too.
    ASSERT_TRUE(testsupport::attendre([&] { return h->chargementsTermines() >= 1 && !h->chargement(); }, 10000));
    ASSERT_EQ(h->transferts().size(), 1);
    h->_chargerDetail(h->transferts().first());
    ASSERT_TRUE(testsupport::attendre([&] { return !h->chargementDetail(); }));
    EXPECT_TRUE(h->boutonAnnuler()->isVisibleTo(h));  // its creator
    // Another cashier signs in on this post: no button, and the service refuses the same call.
    session.id = 8;
    // The detail is loaded again after the change of user, and the button is judged once that load
    // is over.
    h->_chargerDetail(h->transferts().first());
    ASSERT_TRUE(testsupport::attendre([&] { return !h->chargementDetail(); }));
    EXPECT_FALSE(h->boutonAnnuler()->isVisibleTo(h));
    // The button is hidden, so the confirmation is called directly: this checks that the refusal
    // does not rest on the button alone.
    h->_confirmerAnnulation(h->transferts().first());
    confirmer(true);
    ASSERT_TRUE(testsupport::attendre([&] { return BarreMessage::courante(&fenetre); }, 10000));
    EXPECT_EQ(barre(), QStringLiteral("Vous ne pouvez annuler que vos propres opérations."));
    EXPECT_EQ(compter("transferts", "annule_at IS NULL"), 1);
    // A right taken away meanwhile: the service's refusal is what the bar says.
    session.permissions.removeAll(1011);
    h->_confirmerAnnulation(h->transferts().first());
    confirmer(true);
    // Waits for the new wording and not for a bar, because the previous refusal's message may
    // still be displayed.
    ASSERT_TRUE(testsupport::attendre(
        [&] { return barre() == QStringLiteral("Vous n'avez pas le droit de faire cette opération."); }, 10000))
        << barre().toStdString();
    EXPECT_EQ(compter("transferts", "annule_at IS NULL"), 1);
    // Given back before the role changes, so the right is no obstacle. The session still has id 8,
    // which did not create the transfer: the role is what lets the cancellation through.
    session.permissions.append(1011);
    // A manager may.
    session.role_ = QStringLiteral("gerant");
    // Read before the action, so the wait below sees the reload that follows a successful
    // cancellation and not an earlier one.
    const int avant = h->chargementsTermines();
    h->_confirmerAnnulation(h->transferts().first());
    confirmer(true);
    ASSERT_TRUE(testsupport::attendre([&] { return h->chargementsTermines() > avant; }, 10000));
    EXPECT_EQ(barre(), QStringLiteral("Transfert annulé, stock restitué."));
    // The 4 units are back, 20 + 4 = 24, and the cancelled transfer is no longer selected.
    EXPECT_EQ(colonne("stock_magasin", flag), Quantite::entiere(24));
    EXPECT_FALSE(h->choisi());
}

TEST_F(OperationsStock, LaRechercheAttendQuatreCentsMillisecondesEtLaFermetureLAnnule) {
    ouvrir({1280, 800}, 10, 6);
    auto* h = ecran<HistoriqueTransfertsScreen>();
    ASSERT_TRUE(h);
    ASSERT_TRUE(testsupport::attendre([&] { return h->chargementsTermines() >= 1 && !h->chargement(); }, 10000));
    // The period starts on the first day of the current month by default.
    EXPECT_EQ(h->debut(), QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
    EXPECT_EQ(h->textePage()->text(), QStringLiteral("Page 1 / 1"));
    EXPECT_FALSE(h->boutonSuivante()->isEnabled());
    // Two edits in a row stand for fast typing: the second must replace the first search, not add
    // to it.
    h->champRecherche()->setText(QStringLiteral("Cas"));
    h->champRecherche()->setText(QStringLiteral("Castel"));
    EXPECT_TRUE(h->minuterie()->isActive());
    EXPECT_EQ(h->minuterie()->interval(), 400);
    // No event loop runs between the edits and this line, so the timer cannot have fired yet and
    // the count is still the one before the search.
    const int avant = h->chargementsTermines();
    ASSERT_TRUE(testsupport::attendre([&] { return h->chargementsTermines() == avant + 1; }, 5000));
    h->champRecherche()->setText(QStringLiteral("Flag"));
    // A QPointer becomes null when its object is destroyed, so it can be tested after the screen
    // that held the timer is gone.
    QPointer<QTimer> minuterie(h->minuterie());
    page->naviguerVers(10, 0);  // the history closes
    testsupport::attendreRepos();
    // With the timer destroyed, the search left pending for "Flag" can no longer fire on a closed
    // screen.
    EXPECT_FALSE(minuterie);
}

// --- Rendering

class RenduOperationsStock : public testsupport::RenduDe<OperationsStock> {};

// Puts a transfer, a withdrawal and a movement in the database through the service, then opens the
// screens in turn at the case's size and captures each. Each opening replaces the page, so a
// screen starts from what the database holds and not from the previous step.
TEST_P(RenduOperationsStock, LesQuatreEcransTiennentDansLaFenetre) {
    const CasRendu c = cas();
    session.connecterComme(QStringLiteral("admin"));
    StockService service(db(), &session);
    const QString jour = QDate::currentDate().toString(Qt::ISODate);
    ASSERT_TRUE(service.transfererVersBoutique(jour, {{flag, Quantite::entiere(6)}, {gin, Quantite::depuisDouble(1.5)}})
                    .success);
    // The leading flag chooses the source: false takes Castel from the shop, which holds 4, and
    // true takes Flag from the warehouse.
    ASSERT_NO_THROW(
        service.validerRetraitDefectueux(jour, {{false, QStringLiteral("Périmé"), castel, Quantite::entiere(2)},
                                                {true, QStringLiteral("Cassé / Abîmé"), flag, Quantite::entiere(1)}}));
    ASSERT_NO_THROW(service.saveMouvement(QStringLiteral("Volé"), castel, Quantite::entiere(1)));

    // Below 700 each screen takes its narrow layout.
    const bool etroit = c.taille.width() < 700;
    TransfertMagasinScreen* t = ouvrirTransfert(c.taille);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->etroit(), etroit);
    t->_selectionnerProduit(flag);
    t->champQuantite()->setText(QStringLiteral("4"));
    t->_ajouterLigne();
    t->_selectionnerProduit(gin);
    t->champQuantite()->setText(QStringLiteral("2,5"));
    t->_ajouterLigne();
    // Selected without being added, so the picture shows both a filled basket and a product being
    // entered.
    t->_selectionnerProduit(castel);
    testsupport::attendreRepos();
    testsupport::dansLaFenetre(fenetre, t);
    capturer(fenetre, QStringLiteral("transfert"));
    // The transfer is closed without validation: its two basket lines are for the picture and
    // leave the stock as it was.
    dialogue()->fermer(0);
    testsupport::attendreRepos();

    ouvrir(c.taille, 10, 6);
    auto* h = ecran<HistoriqueTransfertsScreen>();
    ASSERT_TRUE(h);
    ASSERT_TRUE(testsupport::attendre([&] { return h->chargementsTermines() >= 1 && !h->chargement(); }, 10000));
    ASSERT_EQ(h->transferts().size(), 1);
    EXPECT_EQ(h->etroit(), etroit);
    h->_chargerDetail(h->transferts().first());
    ASSERT_TRUE(testsupport::attendre([&] { return !h->chargementDetail(); }));
    testsupport::attendreRepos();
    capturer(fenetre, QStringLiteral("historique_transferts"));

    RetraitDefectueuxScreen* r = ouvrirRetrait(c.taille);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->etroit(), etroit);
    auto* historique = ecran<DefectueuxScreen>();
    ASSERT_EQ(historique->tab()->_operations().size(), 2);
    // Chosen in the history behind the withdrawal, to be visible in the last capture once that
    // screen is closed.
    historique->tab()->choisir(historique->tab()->_operations().last());
    r->_selectionnerProduit(castel);
    r->champQuantite()->setText(QStringLiteral("2"));
    r->boutonAjouter()->click();
    // The free reason is written into the state before Gin is added, so it is already set when
    // that line joins the basket.
    r->definirMotif(RetraitEtat::kAutre);
    r->etat().motifAutre = QStringLiteral("Rongé");
    r->_ajouterDirectPanier(gin);
    r->_selectionnerProduit(flag);
    testsupport::attendreRepos();
    testsupport::dansLaFenetre(fenetre, r);
    capturer(fenetre, QStringLiteral("retrait_defectueux"));
    dialogue()->fermer(0);
    testsupport::attendreRepos();
    capturer(fenetre, QStringLiteral("historique_defectueux"));
}

// 600 pixels wide falls below the 700 limit and gives the narrow layout; 1366 gives the wide one.
INSTANTIATE_TEST_SUITE_P(Themes, RenduOperationsStock,
                         ::testing::ValuesIn(testsupport::casRendu({testsupport::kPoste, testsupport::kPetitPoste,
                                                                    QSize(1366, 768), QSize(600, 800)})),
                         testsupport::nomCasRendu);

}  // namespace
}  // namespace stockecrantest
