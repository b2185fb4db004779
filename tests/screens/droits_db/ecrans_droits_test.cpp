// The permitted road of the writing screens, each built by the router as the main page builds it
// (the signed-in session handed down): a user holding the screen's right and the write's gets the
// write stored in their name.

#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "faux_session.h"
#include "models/file_impression.h"
#include "screens/caisse/correction_stock_screen.h"
#include "screens/caisse/dialog_arret.h"
#include "screens/caisse/en_cours_screen.h"
#include "screens/caisse/dialog_correction_stock.h"
#include "screens/clients/clients_model.h"
#include "screens/clients/clients_screen.h"
#include "screens/clients/dialog_fiche_client.h"
#include "screens/dashboard/module_routes.h"
#include "screens/depenses/depenses_caisse_screen.h"
#include "screens/depenses/dialog_depense.h"
#include "screens/depenses/versement_bancaire_screen.h"
#include "screens/encaissement/caisse_encaissement_screen.h"
#include "screens/fournisseurs/compte_fournisseur_screen.h"
#include "screens/fournisseurs/dialogues_fournisseur.h"
#include "screens/impression/file_impression_screen.h"
#include "screens/parametres/composants_parametres.h"
#include "screens/parametres/parametres_stock_screen.h"
#include "screens/personnel/avances_salaire_screen.h"
#include "screens/personnel/sanctions_screen.h"
#include "screens/retours/avoirs_screen.h"
#include "screens/retours/retour_produit_screen.h"
#include "screens/shared/services_application.h"
#include "screens/shared/widgets/dialog_versement.h"
#include "screens/stock/defectueux_screen.h"
#include "screens/stock/retrait_defectueux_screen.h"
#include "screens/stock/stock_actuel_screen.h"
#include "screens/stock/stock_actuel_tab.h"
#include "screens/stock/transfert_magasin_screen.h"
#include "screens/vente/vente_etat.h"
#include "screens/vente/vente_screen.h"
#include "services/commun/database_service.h"
#include "services/impression/imprimante_ticket.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/db/base_de_test.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace ecrans_droits_test {

// Drives application screens from a signed-in session down to the rows they store, with one table
// entry per screen and a single test body that runs them all. For an entry, the test signs in with
// its rights, arranges rows, has the router build the screen, triggers the write, then polls the
// database until the expected row shows up. The fixture carries what the steps share: the id of
// the arranged row, the session with its optional register, and the window that owns the screen.
// Rows and register must be in place before the screen opens, because screens load their data from
// then on. The forward declaration lets the entries' functions take the fixture by reference
// before it is defined.
class EcransDroits;

// The signed-in user, attached to a register when the case needs one.
class SessionEcran : public FauxSession {
public:
    // Empty by default, so the session has no register unless a case sets one. Cases that set 3
    // also insert the caisses row with id 3, and their checks look for caisse_id = 3.
    std::optional<qint64> caisse;
    std::optional<qint64> caisseId() const override { return caisse; }
    // The fixed name matches the row inserted by the cases that attach register 3; without a
    // register the name is null.
    QString caisseNom() const override { return caisse ? QStringLiteral("Caisse bar") : QString(); }
};

// One row of the table. module and onglet are resolved together into a route, and droits must
// cover that route as well as the write, otherwise the screen is not even built.
struct CasEcran {
    const char* nom;
    int module;
    int onglet;
    QList<int> droits;  // the session's permission list
    // Arranges the rows, drives the screen's write and tells whether it is stored.
    std::function<void(EcransDroits&)> preparer;
    // An ASSERT that fails in here leaves only this function: the test body goes on and still
    // polls ecrit until its timeout, so a broken step shows up as two failures.
    std::function<void(EcransDroits&, QWidget*)> ecrire;
    // Called repeatedly while the test waits, so it must only read. It tests for an exact count,
    // which means a write stored twice does not pass.
    std::function<bool(EcransDroits&)> ecrit;
};
// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
// failure would show the raw bytes of the struct instead of the case's name.
void PrintTo(const CasEcran& c, std::ostream* os) { *os << c.nom; }

// GoogleTest builds a new fixture for each case, so id, session and window never leak from one to
// the next. compter and sql are re-exported as public because the table's lambdas are not members
// of the class.
class EcransDroits : public testsupport::BaseDeDonneesTest, public ::testing::WithParamInterface<CasEcran> {
public:
    using BaseDeDonneesTest::compter;
    using BaseDeDonneesTest::sql;
    // Set by preparer from the inserted row's dernierId, then read by ecrire and ecrit. It stays 0
    // in the cases that have no row to find again.
    qint64 id = 0;  // the row the case writes on

protected:
    // The base goes first since sql() and db() need its database. When the base skips the test,
    // the early return keeps the insert from running.
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        if (IsSkipped()) return;
        // The signed-in user of the session (FauxSession signs in as 7).
        sql("INSERT INTO utilisateurs (id, nom, prenom, login, role) VALUES (7, 'Diop', 'Awa', 'awa', 'caissier')");
        // The services get their database and session here and not at construction, because db()
        // is asked for only once the base is set up. Both must be set before ouvrir() hands sv to
        // a screen factory.
        sv.db = &db();
        sv.session = &session;
    }
    // The order matters: dialogs are closed while their window still exists, the window is
    // destroyed, the background tasks are waited for, and only then does the base take the
    // database down. The null check covers a skipped test or a route refused before the window was
    // created.
    void TearDown() override {
        if (fenetre)
            for (auto* d : DialogueSuperpose::ouverts(fenetre.get())) d->fermer(0);
        fenetre.reset();
        tache::attendreFin();
        BaseDeDonneesTest::TearDown();
    }

public:
    // The route's screen, as the router's factory builds it, shown in a window.
    QWidget* ouvrir() {
        // Returns null when the route is not a screen, has no factory or is not allowed to the
        // session; the test body turns that into a failure. The genre is tested first, so p.route
        // is dereferenced only for a screen route.
        const PageRoute p = resoudreRoute(GetParam().module, GetParam().onglet, 0);
        if (p.genre != PageRoute::Genre::ecran || !p.route->fabrique) return nullptr;
        if (!routeAutorisee(*p.route, session)) return nullptr;
        fenetre = std::make_unique<QWidget>();
        fenetre->resize(1280, 800);
        auto* v = new QVBoxLayout(fenetre.get());
        v->setContentsMargins(0, 0, 0, 0);
        // The layout reparents the screen to fenetre, which then owns it. Callers must not delete
        // the returned pointer, and it dangles once fenetre is reset.
        QWidget* ecran = p.route->fabrique(sv, p.cle);
        v->addWidget(ecran);
        // A child widget is visible only when its window is shown, and several cases choose or
        // check buttons with isVisible().
        fenetre->show();
        return ecran;
    }

    // The overlay dialog the screen opened over its window, the last one first.
    DialogueSuperpose* dialogue() const {
        // Gives null while nothing is open, so cases can poll it until the expected dialog
        // appears.
        const auto d = DialogueSuperpose::ouverts(fenetre.get());
        return d.isEmpty() ? nullptr : d.last();
    }

    SessionEcran session;
    // The post's printer over the settings each case stores.
    ImprimantePoste imprimante;
    // Built from imprimante, which therefore has to be declared above it.
    ServicesApplication sv{imprimante};
    // Declared last so that it is destroyed first: even without TearDown, the screens would go
    // before the session, printer and services they were built with.
    std::unique_ptr<QWidget> fenetre;
};

// Signing in comes before ouvrir() because the route is checked against the session's rights.
// preparer also comes before it, as it may attach a register and inserts the rows the screen will
// load. The write can finish after ecrire has returned, hence the polling for up to 10 seconds
// rather than a single check.
TEST_P(EcransDroits, AvecLeDroitLEcranEcrit) {
    const CasEcran& c = GetParam();
    session.connecterComme(QStringLiteral("caissier"), c.droits);
    c.preparer(*this);
    QWidget* ecran = ouvrir();
    ASSERT_TRUE(ecran);
    c.ecrire(*this, ecran);
    EXPECT_TRUE(testsupport::attendre([&] { return c.ecrit(*this); }, 10000));
}

// The outer lambdas capture nothing: whatever passes from one step to the next goes through the
// fixture. The name comes first because it becomes the end of the test's name, so it has to be
// unique and made of letters, digits or underscores.
const CasEcran kCas[] = {
    // The till marks a waiter present in the cashier's name, and then offers him.
    {"caissePresenceServeur",
     1,
     0,
     {1, 101, 113},
     [](EcransDroits& t) {
         t.id = qint64(t.sql("INSERT INTO utilisateurs (nom, prenom, login, role, actif) "
                             "VALUES ('Koffi', 'Yao', 'yao', 'serveur', 1)")
                           .dernierId);
     },
     [](EcransDroits& t, QWidget* w) {
         auto* ecran = qobject_cast<VenteScreen*>(w);
         ASSERT_TRUE(ecran);
         // The presence is sent only after a first load has ended, so that the screen's state is
         // ready to take it.
         ASSERT_TRUE(testsupport::attendre([&] { return ecran->etat()->chargementsTermines() > 0; }, 20000));
         ecran->etat()->enregistrerPresences({t.id});
     },
     [](EcransDroits& t) {
         // The cached name is first name then surname: the row from SetUp has nom 'Diop' and
         // prenom 'Awa', which gives 'Awa Diop'. It shows that the write used the signed-in user 7
         // and not the waiter.
         return t.compter("serveurs_presence",
                          "serveur_id = :s AND present = 1 AND marque_par = 7 "
                          "AND marque_par_nom_cache = 'Awa Diop'",
                          {{"s", t.id}}) == 1;
     }},
    // The print queue removes a job.
    {"fileImpressionRetirer",
     1,
     19,
     {1, 119},
     [](EcransDroits& t) {
         // The only job in the queue, so the check can simply expect an empty table.
         t.id = qint64(
             t.sql("INSERT INTO file_impression (type_document, folio_id) VALUES ('ticket_vente', 1)").dernierId);
     },
     [](EcransDroits& t, QWidget* w) {
         auto* ecran = qobject_cast<FileImpressionScreen*>(w);
         ASSERT_TRUE(ecran);
         // Only the id is filled in; the other fields keep their defaults, so the removal has to
         // work from the id alone.
         FileImpressionJob job;
         job.id = t.id;
         ecran->_supprimer(job);
     },
     [](EcransDroits& t) { return t.compter("file_impression") == 0; }},
    // The cashing-in takes a pending sale in the cashier's name.
    {"encaissementPrendreUneVente",
     1,
     15,
     {1, 1106},
     [](EcransDroits& t) {
         t.id = qint64(t.sql("INSERT INTO folios (type_folio, statut, montant_total, client_nom_cache) "
                             "VALUES ('commande', 'en_attente', 1500, 'Table 3')")
                           .dernierId);
         // A second pending sale, so that the case has to pick the right one from a list and not
         // just take whatever is there.
         t.sql(
             "INSERT INTO folios (type_folio, statut, montant_total, client_nom_cache) "
             "VALUES ('commande', 'en_attente', 900, 'Table 5')");
     },
     [](EcransDroits& t, QWidget* w) {
         auto* ecran = qobject_cast<CaisseEncaissementScreen*>(w);
         ASSERT_TRUE(ecran);
         EncaissementEtat& e = ecran->etat();
         // Both sales must be listed before the loop runs. Otherwise the wanted one could be
         // missing, nothing would be selected, and the failure would appear only in the final
         // check.
         ASSERT_TRUE(testsupport::attendre([&] { return e.chargementsTermines() > 0 && e.ventes().size() == 2; }));
         for (const VenteAEncaisser& v : e.ventes())
             if (v.id == t.id) e.basculerSelection(v);
     },
     [](EcransDroits& t) {
         // Selecting the sale is the write itself: the lock carries the cashier's id without any
         // further button.
         return t.compter("folios", "id = :id AND verrouillee_par = 7", {{"id", t.id}}) == 1;
     }},
    // The expenses screen records a register expense in the cashier's name.
    {"depenseCaisse",
     1,
     7,
     {1, 106},
     [](EcransDroits& t) {
         t.sql("INSERT INTO caisses (id, nom) VALUES (3, 'Caisse bar')");
         // The expense must land on this register: the check wants caisse_id = 3, which the case
         // never types into the dialog.
         t.session.caisse = 3;
     },
     [](EcransDroits& t, QWidget* w) {
         auto* ecran = qobject_cast<DepensesCaisseScreen*>(w);
         ASSERT_TRUE(ecran);
         ASSERT_TRUE(testsupport::attendre([&] { return ecran->chargementsTermines() > 0; }, 20000));
         ecran->_ouvrirDialog();
         DialogDepense* d = nullptr;
         // The assignment inside the condition is intended: the cast stays null until the top
         // overlay is a DialogDepense, and d keeps the dialog once it is.
         ASSERT_TRUE(testsupport::attendre([&] { return (d = qobject_cast<DialogDepense*>(t.dialogue())); }));
         d->champDescription()->setText(QStringLiteral("Glace"));
         // QLineEdit::setText emits textChanged but not textEdited, which Qt reserves for the
         // user's typing. The signal is raised by hand so that anything listening for typing sees
         // the description.
         QMetaObject::invokeMethod(d->champDescription(), "textEdited", Q_ARG(QString, QStringLiteral("Glace")));
         d->champMontant()->setText(QStringLiteral("700"));
         d->boutonEnregistrer()->click();
     },
     [](EcransDroits& t) {
         return t.compter("depenses",
                          "description = 'Glace' AND montant = 700 AND type = 'caisse' AND caisse_id = 3 "
                          "AND cree_par = 7 AND agent_nom_cache = 'Awa Diop'") == 1;
     }},
    // The bank deposits screen records a deposit in the user's name.
    {"versementBancaire",
     11,
     1,
     {11, 1104},
     [](EcransDroits& t) { t.sql("INSERT INTO banques (id, nom) VALUES (1, 'SGBCI')"); },
     [](EcransDroits&, QWidget* w) {
         auto* ecran = qobject_cast<VersementBancaireScreen*>(w);
         ASSERT_TRUE(ecran);
         // The banks must be loaded before the form is filled: findData(1) gives -1 for a bank not
         // in the list, and setCurrentIndex(-1) would leave no bank chosen.
         ASSERT_TRUE(testsupport::attendre(
             [&] { return ecran->chargementsTermines() > 0 && !ecran->banques().isEmpty(); }, 20000));
         FormVersement* f = ecran->_ouvrirFormulaire();
         ASSERT_TRUE(f);
         f->choixBanque()->setCurrentIndex(f->choixBanque()->findData(1));
         f->champMontant()->setText(QStringLiteral("50000"));
         f->_sauvegarder();
     },
     [](EcransDroits& t) {
         // The amount typed as text comes back as the number 50000, under the id and cached name
         // of user 7.
         return t.compter("versements_bancaires",
                          "banque_id = 1 AND montant = 50000 AND cree_par = 7 AND agent_nom_cache = 'Awa Diop'") == 1;
     }},
    // The clients' accounts record a payment of a register's cashier from the client's card.
    {"versementClient",
     1,
     2,
     {1, 110},
     [](EcransDroits& t) {
         t.sql("INSERT INTO caisses (id, nom) VALUES (3, 'Caisse bar')");
         t.session.caisse = 3;
         t.id =
             qint64(t.sql("INSERT INTO clients (nom, type_client, solde) VALUES ('Bar Le Palmier', 'standard', 10000)")
                        .dernierId);
     },
     [](EcransDroits& t, QWidget* w) {
         auto* ecran = qobject_cast<ClientsScreen*>(w);
         ASSERT_TRUE(ecran);
         // Waiting for exactly one client makes first() below safe to call and certain to be the
         // client just inserted.
         ASSERT_TRUE(testsupport::attendre(
             [&] { return ecran->chargementsTermines() > 0 && ecran->modele()->clients().size() == 1; }, 20000));
         ecran->_ouvrirFiche(ecran->modele()->clients().first());
         DialogFicheClient* f = nullptr;
         // The card must have finished its own loading, not merely exist, before a payment is
         // opened from it.
         ASSERT_TRUE(testsupport::attendre(
             [&] { return (f = t.fenetre->findChild<DialogFicheClient*>()) != nullptr && !f->chargement(); }, 10000));
         f->_ouvrirVersement();
         DialogVersement* v = nullptr;
         ASSERT_TRUE(
             testsupport::attendre([&] { return (v = t.fenetre->findChild<DialogVersement*>()) != nullptr; }, 10000));
         v->champMontant()->setText(QStringLiteral("4000"));
         v->_sauvegarder();
     },
     [](EcransDroits& t) {
         // Two effects are checked: the payment row, and the balance brought down from 10000 to
         // 10000 - 4000 = 6000. A payment stored without its balance update fails.
         return t.compter("versements_client", "client_id = :c AND montant = 4000 AND cree_par = 7 AND caisse_id = 3",
                          {{"c", t.id}}) == 1 &&
                t.compter("clients", "id = :c AND solde = 6000", {{"c", t.id}}) == 1;
     }},
    // The supplier account records a payment to the chosen supplier.
    {"paiementFournisseur",
     2,
     0,
     {2, 201},
     [](EcransDroits& t) {
         t.id = qint64(
             t.sql("INSERT INTO fournisseurs (nom, solde_credit, telephone) VALUES ('SOBEBRA', 15000, '90 11 22 33')")
                 .dernierId);
     },
     [](EcransDroits& t, QWidget* w) {
         auto* ecran = qobject_cast<CompteFournisseurScreen*>(w);
         ASSERT_TRUE(ecran);
         ASSERT_TRUE(testsupport::attendre([&] { return ecran->chargementsTermines() > 0; }, 20000));
         // The supplier is selected before the payment dialog is opened, since the dialog is never
         // told which supplier to pay. The check on fournisseur_id confirms that the selection was
         // followed.
         ecran->selectionner(t.id);
         ecran->_ouvrirPaiement();
         DialogPaiementFournisseur* d = nullptr;
         ASSERT_TRUE(testsupport::attendre(
             [&] { return (d = t.fenetre->findChild<DialogPaiementFournisseur*>()) != nullptr; }, 10000));
         d->champMontant()->setText(QStringLiteral("4000"));
         d->_submit();
     },
     [](EcransDroits& t) {
         return t.compter("fournisseur_transactions",
                          "fournisseur_id = :f AND type = 'paiement' AND montant = 4000 AND cree_par = 7",
                          {{"f", t.id}}) == 1;
     }},
    // The defective goods screen withdraws a broken bottle from the shop's stock.
    {"retraitDefectueux",
     10,
     1,
     {10, 1002},
     [](EcransDroits& t) {
         // A stock of 4 leaves 3 after one bottle is withdrawn, the figure the check expects.
         t.id = qint64(t.sql("INSERT INTO tarifs (nom, categorie, stock_actuel, prix_achat, pv_standard) "
                             "VALUES ('Castel 65cl', 'Bières', 4, 450, 600)")
                           .dernierId);
     },
     [](EcransDroits& t, QWidget* w) {
         auto* ecran = qobject_cast<DefectueuxScreen*>(w);
         ASSERT_TRUE(ecran);
         ASSERT_TRUE(testsupport::attendre([&] { return !ecran->chargement() && ecran->tab(); }, 20000));
         ecran->tab()->findChild<QPushButton*>(QStringLiteral("nouveauRetrait"))->click();
         RetraitDefectueuxScreen* r = nullptr;
         // The withdrawal screen is looked for under the window, then given time to read its
         // settings before a product is chosen.
         ASSERT_TRUE(testsupport::attendre(
             [&] { return (r = t.fenetre->findChild<RetraitDefectueuxScreen*>()) != nullptr && r->reglagesLus(); },
             10000));
         r->_selectionnerProduit(t.id);
         r->champQuantite()->setText(QStringLiteral("1"));
         r->definirMotif(QStringLiteral("Cassé / Abîmé"));
         r->boutonAjouter()->click();
         // Stops here if the line was not added, so that a refused quantity or reason is not
         // mistaken for a failed save.
         ASSERT_EQ(r->etat().panier().size(), 1);
         r->_valider();
     },
     [](EcransDroits& t) {
         // annule_at IS NULL makes sure the withdrawal stands as made and not cancelled, and the
         // stock shows that it was really taken out.
         return t.compter("retraits_defectueux", "created_by = 7 AND annule_at IS NULL") == 1 &&
                t.compter("tarifs", "id = :id AND stock_actuel = 3", {{"id", t.id}}) == 1;
     }},
    // The stock verification of a cashier who verifies alone records the count and the gap.
    {"correctionStock",
     11,
     4,
     {11, 1107},
     [](EcransDroits& t) {
         t.sql("INSERT INTO caisses (id, nom) VALUES (1, 'Bar')");
         // The system stock is 24 and the case counts 22: the gap is 2 bottles, and the check
         // wants the stock set to the counted 22.
         t.id = qint64(t.sql("INSERT INTO tarifs (nom, categorie, stock_actuel, prix_achat, pv_standard) "
                             "VALUES ('Flag 65cl', 'Bières', 24, 450, 600)")
                           .dernierId);
     },
     [](EcransDroits& t, QWidget* w) {
         auto* ecran = qobject_cast<CorrectionStockScreen*>(w);
         ASSERT_TRUE(ecran);
         ASSERT_TRUE(
             testsupport::attendre([&] { return !ecran->chargement() && ecran->rafraichissements() > 0; }, 20000));
         // The box can be absent, so it is checked for null before use. It is ticked before the
         // new verification is started, and the check expects the stored launch type 'admin_seul'.
         ASSERT_TRUE(ecran->caseSeul());
         ecran->caseSeul()->setChecked(true);
         ecran->boutonNouvelle()->click();
         DialogCorrectionStock* d = nullptr;
         ASSERT_TRUE(testsupport::attendre(
             [&] {
                 // Here the correction dialog is a child of the overlay, so it is searched for
                 // inside it instead of casting the overlay itself.
                 DialogueSuperpose* o = t.dialogue();
                 return o && (d = o->findChild<DialogCorrectionStock*>()) != nullptr;
             },
             10000));
         // The count field is looked up by product id and is null when the dialog does not list
         // that product.
         ASSERT_TRUE(d->champCompte(t.id));
         d->champCompte(t.id)->setText(QStringLiteral("22"));
         // The date is put one minute back, so it is already past when the dialog is validated.
         d->definirDateArret(QDateTime::currentDateTime().addSecs(-60));
         d->_valider();
     },
     [](EcransDroits& t) {
         return t.compter("corrections_stock", "cree_par = 7 AND type_lancement = 'admin_seul'") == 1 &&
                t.compter("tarifs", "id = :id AND stock_actuel = 22", {{"id", t.id}}) == 1;
     }},
    // The stock screen's "Transfert" moves bottles from the warehouse to the shop.
    {"transfertMagasin",
     10,
     0,
     {10, 1001, 1011},
     [](EcransDroits& t) {
         // Turns the warehouse on for shop 1, whose row already comes with the test database; an
         // UPDATE that matched no row would change nothing and raise no error.
         t.sql("UPDATE boutiques SET magasin_actif = 1 WHERE id = 1");
         // The shop starts with 0 and the warehouse with 24. Moving 10 leaves 14 in the warehouse
         // and 10 in the shop, still 24 in total.
         t.id = qint64(t.sql("INSERT INTO tarifs (nom, categorie, stock_actuel, stock_magasin, prix_achat, "
                             "pv_standard) VALUES ('Flag 33cl', 'Bières', 0, 24, 300, 450)")
                           .dernierId);
     },
     [](EcransDroits& t, QWidget* w) {
         auto* ecran = qobject_cast<StockActuelScreen*>(w);
         ASSERT_TRUE(ecran);
         ASSERT_TRUE(testsupport::attendre([&] { return !ecran->chargement() && ecran->tab(); }, 20000));
         // Lets the screen settle before the button's pointer is taken and its visibility is
         // tested.
         testsupport::attendreRepos();
         QPushButton* bouton = ecran->tab()->bouton(QStringLiteral("transfert"));
         ASSERT_TRUE(bouton && bouton->isVisible());
         bouton->click();
         TransfertMagasinScreen* tr = nullptr;
         ASSERT_TRUE(testsupport::attendre(
             [&] { return (tr = t.fenetre->findChild<TransfertMagasinScreen*>()) != nullptr && tr->reglagesLus(); },
             10000));
         tr->_selectionnerProduit(t.id);
         tr->champQuantite()->setText(QStringLiteral("10"));
         tr->boutonAjouter()->click();
         // One line in the cart proves that the quantity was accepted before the transfer is
         // validated.
         ASSERT_EQ(tr->etat().panier().size(), 1);
         tr->_valider();
     },
     [](EcransDroits& t) {
         return t.compter("transferts", "cree_par = 7") == 1 &&
                t.compter("tarifs", "id = :id AND stock_magasin = 14 AND stock_actuel = 10", {{"id", t.id}}) == 1;
     }},
    // "Nouvel avoir" of the credit notes screen, by a register's cashier.
    {"nouvelAvoir",
     1,
     12,
     {1, 111},
     [](EcransDroits& t) {
         t.sql("INSERT INTO caisses (id, nom) VALUES (3, 'Caisse bar')");
         t.session.caisse = 3;
     },
     [](EcransDroits& t, QWidget* w) {
         auto* ecran = qobject_cast<AvoirsScreen*>(w);
         ASSERT_TRUE(ecran);
         ASSERT_TRUE(testsupport::attendre([&] { return ecran->chargementsTermines() > 0; }, 20000));
         ecran->_nouvelAvoir();
         DialogueSuperpose* d = nullptr;
         // This dialog is recognised by its object name, not by a class of its own, and its fields
         // are found the same way. Renaming one of them in the screen breaks this case.
         ASSERT_TRUE(testsupport::attendre([&] {
             d = t.dialogue();
             return d && d->objectName() == u"dialogNouvelAvoir";
         }));
         d->findChild<QLineEdit*>(QStringLiteral("avoirClient"))->setText(QStringLiteral("Aya"));
         d->findChild<QLineEdit*>(QStringLiteral("avoirMontant"))->setText(QStringLiteral("2500"));
         d->findChild<QPushButton*>(QStringLiteral("creerAvoir"))->click();
     },
     [](EcransDroits& t) {
         return t.compter("avoirs",
                          "client_nom = 'Aya' AND montant = 2500 AND caisse_id = 3 AND cree_par = 7 "
                          "AND agent_nom_cache = 'Awa Diop'") == 1;
     }},
    // A salary advance paid from the register.
    {"avanceSalaire",
     15,
     1,
     {15, 1302, 1310},
     [](EcransDroits& t) {
         t.sql("INSERT INTO caisses (id, nom) VALUES (3, 'Caisse bar')");
         t.session.caisse = 3;
         // The only employee in the table. The case picks nobody in the dialog, yet the check
         // wants this id, so the dialog has to offer him by default.
         t.id = qint64(t.sql("INSERT INTO employes (nom, prenom, poste, salaire_base, actif) "
                             "VALUES ('SOW', 'Fatou', 'Serveur', 100000, 1)")
                           .dernierId);
     },
     [](EcransDroits& t, QWidget* w) {
         auto* ecran = qobject_cast<AvancesSalaireScreen*>(w);
         ASSERT_TRUE(ecran);
         ASSERT_TRUE(testsupport::attendre([&] { return ecran->chargementsTermines() > 0; }, 20000));
         ecran->_ouvrirDialog();
         DialogAvance* d = nullptr;
         ASSERT_TRUE(testsupport::attendre([&] { return (d = qobject_cast<DialogAvance*>(t.dialogue())); }));
         // The type is checked and not set: with a register attached, the dialog must already
         // propose 'caisse'.
         ASSERT_EQ(d->type(), "caisse");
         d->champMontant()->setText(QStringLiteral("4000"));
         d->champMois()->setText(QStringLiteral("03-2025"));
         d->boutonEnregistrer()->click();
     },
     [](EcransDroits& t) {
         return t.compter("avances_salaire",
                          "employe_id = :e AND montant = 4000 AND type = 'caisse' AND caisse_id = 3 AND cree_par = 7",
                          {{"e", t.id}}) == 1;
     }},
    // A sanction given to an employee.
    {"sanction",
     15,
     3,
     {15, 1305, 1315},
     [](EcransDroits& t) {
         // The default amount of 2500 is the one the check looks for; the case types no amount, so
         // it can only come from applying this type.
         t.sql("INSERT INTO types_sanctions (id, nom, montant_defaut, criteres) VALUES (1, 'Retard', 2500, '')");
         t.id = qint64(t.sql("INSERT INTO employes (nom, prenom, poste, salaire_base, actif) "
                             "VALUES ('SOW', 'Fatou', 'Serveur', 100000, 1)")
                           .dernierId);
     },
     [](EcransDroits& t, QWidget* w) {
         auto* ecran = qobject_cast<SanctionsScreen*>(w);
         ASSERT_TRUE(ecran);
         ASSERT_TRUE(testsupport::attendre([&] { return ecran->chargementsTermines() > 0; }, 20000));
         ecran->_ouvrirDialog();
         DialogSanction* d = nullptr;
         ASSERT_TRUE(testsupport::attendre([&] { return (d = qobject_cast<DialogSanction*>(t.dialogue())); }));
         // Takes the id of the sanction type inserted above, not a position in a list.
         d->_appliquerType(1);
         d->boutonEnregistrer()->click();
     },
     [](EcransDroits& t) {
         return t.compter("sanctions_employes",
                          "employe_id = :e AND type_sanction_id = 1 AND montant = 2500 AND cree_par = 7",
                          {{"e", t.id}}) == 1;
     }},
    // A shop option: the stock settings page stores the default alert threshold.
    {"parametreStock",
     9,
     3,
     {9, 908},
     [](EcransDroits&) {},
     [](EcransDroits&, QWidget* w) {
         auto* ecran = qobject_cast<ParametresStockScreen*>(w);
         ASSERT_TRUE(ecran);
         // The threshold is typed only when the page has loaded and no background task is left
         // running.
         ASSERT_TRUE(testsupport::attendre([&] { return !ecran->enChargement() && tache::enCours() == 0; }, 20000));
         // Typed with a decimal comma, as in French; the database must hold the number 7.5.
         ecran->onglet()->seuil()->setText(QStringLiteral("7,5"));
         ecran->onglet()->boutonSave()->click();
     },
     [](EcransDroits& t) { return t.compter("boutiques", "id = 1 AND seuil_stock_minimum_defaut = 7.5") == 1; }},
    // The product return takes bottles back into the shop's stock at the cashier's register.
    {"retourProduit",
     1,
     1,
     {1, 104},
     [](EcransDroits& t) {
         t.sql("INSERT INTO caisses (id, nom) VALUES (3, 'Caisse bar')");
         t.session.caisse = 3;
         // Three bottles returned bring the stock from 10 to 13. With 12 to a crate, a quantity
         // taken as crates would give 10 + 36 = 46 and fail the check.
         t.id = qint64(t.sql("INSERT INTO tarifs (nom, pv_standard, stock_actuel, qte_par_casier) "
                             "VALUES ('Castel', 500, 10, 12)")
                           .dernierId);
         // The receipt is offered on screen, not sent to a printer.
         TicketPrinterConfig c;
         c.reporterTicketsSurPc = true;
         c.sauvegarder();
         // Must follow sauvegarder(): the printer object is told to drop its settings, so that it
         // works from those just saved and not from earlier ones.
         t.imprimante.invaliderConfig();
     },
     [](EcransDroits&, QWidget* w) {
         auto* ecran = qobject_cast<RetourProduitScreen*>(w);
         ASSERT_TRUE(ecran);
         ASSERT_TRUE(testsupport::attendre([&] { return ecran->chargementsTermines() == 1; }, 20000));
         // The argument is not the product's id, unlike in the withdrawal and transfer cases; the
         // check on t.id confirms that the single product was the one chosen.
         ecran->_selectionnerProduit(0);
         // The field is emptied first because keyClicks adds to the text already there: typing 3
         // after a preset 1 would give 13. Real key events also emit textEdited, which setText
         // does not.
         ecran->champQte()->clear();
         QTest::keyClicks(ecran->champQte(), QStringLiteral("3"));
         ecran->boutonAjouter()->click();
         ASSERT_EQ(ecran->etat().panier.size(), 1);
         ecran->_valider();
     },
     [](EcransDroits& t) {
         return t.compter("retour_produit", "caisse_id = 3 AND cree_par = 7") == 1 &&
                t.compter("tarifs", "id = :id AND stock_actuel = 13", {{"id", t.id}}) == 1;
     }},
    // The register closing: the cashier locks his register, counts the cash and stores the closing.
    {"arretCaisse",
     11,
     0,
     {11, 1101, 1102},
     [](EcransDroits& t) {
         t.sql("INSERT INTO caisses (id, nom) VALUES (3, 'Caisse bar')");
         t.session.caisse = 3;
         // A cash sale to close, and the stock verification a closing waits for.
         const qint64 folio = qint64(t.sql("INSERT INTO folios (type_folio, statut, caisse_id, created_at) VALUES "
                                           "('commande', 'paye', 3, NOW() - INTERVAL 1 HOUR)")
                                         .dernierId);
         t.sql(
             "INSERT INTO paiements (folio_id, montant, montant_paye, mode_reglement) "
             "VALUES (:f, 12000, 12000, 'especes')",
             {{"f", folio}});
         // The verification belongs to the same register 3 and carries no financial gap.
         t.sql("INSERT INTO corrections_stock (caisse_id, ecart_financier, created_at) VALUES (3, 0, NOW())");
     },
     [](EcransDroits& t, QWidget* w) {
         auto* ecran = qobject_cast<EnCoursScreen*>(w);
         ASSERT_TRUE(ecran);
         // The content is rebuilt on each change: the button shown counts.
         auto bouton = [ecran](const char* nom) -> QPushButton* {
             for (QPushButton* b : ecran->findChildren<QPushButton*>(QString::fromLatin1(nom)))
                 if (b->isVisible()) return b;
             return nullptr;
         };
         ASSERT_TRUE(
             testsupport::attendre([&] { return ecran->chargementsTermines() > 0 && bouton("bloquer"); }, 20000));
         // The button is looked up again at the click instead of keeping the pointer from the
         // wait, since a rebuild would leave that pointer dangling.
         bouton("bloquer")->click();
         // Locking is a step of its own: the closing button is used only once the screen reports
         // the register locked and has finished reloading.
         ASSERT_TRUE(testsupport::attendre(
             [&] { return ecran->verrouille() && !ecran->chargement() && bouton("faireArret"); }, 10000));
         bouton("faireArret")->click();
         DialogArret* d = nullptr;
         ASSERT_TRUE(testsupport::attendre([&] {
             // More than one such dialog may exist under the window, so the visible one is kept.
             for (DialogArret* x : t.fenetre->findChildren<DialogArret*>())
                 if (x->isVisible()) d = x;
             return d != nullptr;
         }));
         // Equals the single cash payment of 12000, so the counted cash matches the sales.
         d->champEspeces()->setText(QStringLiteral("12000"));
         d->boutonEnregistrer()->click();
     },
     [](EcransDroits& t) {
         // The register was locked earlier in the case, so a null verrouillee_par shows that
         // storing the closing also released it.
         return t.compter("caisses_arrets", "caisse_id = 3 AND cree_par = 7 AND cnt_especes = 12000") == 1 &&
                t.compter("caisses", "id = 3 AND verrouillee_par IS NULL") == 1;
     }},
};

// Names the tests after the cases, for example
// Ecrans/EcransDroits.AvecLeDroitLEcranEcrit/sanction, so that one screen can be run alone with a
// filter. Without the generator they would be numbered by position and shift whenever an entry is
// inserted.
INSTANTIATE_TEST_SUITE_P(Ecrans, EcransDroits, ::testing::ValuesIn(kCas),
                         [](const auto& i) { return std::string(i.param.nom); });

}  // namespace ecrans_droits_test
