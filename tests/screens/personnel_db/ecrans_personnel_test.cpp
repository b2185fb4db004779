// The personnel screens against the real server. In both themes at two window sizes: the employees
// list and the employee dialog, the salary settings tabs and the bonus type dialog, the payments
// screen with its new-payment and modification dialogs. Then the employee dialog's failures (a
// catalogue that cannot be read blocks the save; a line write that fails is a failed save, and a
// retry writes both), the settings round trip, the payment dialog recording its deductions, the
// payments screen's filters and cancellation, the employees screen's filters and activation, and the
// settings lists' rows switched off and on.

#include "core/widgets/barre_message.h"
#include "core/utils/formatters.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/interrupteur.h"
#include "core/widgets/tache.h"
#include "screens/shared/widgets/champ_date.h"
#include "screens/personnel/dialog_employe.h"
#include "screens/personnel/dialogs_paiement.h"
#include "screens/personnel/employes_screen.h"
#include "screens/personnel/parametres_salaires_screen.h"
#include "screens/personnel/salaires_screen.h"
#include "services/impression/imprimante_ticket.h"
#include "services/commun/database_service.h"
#include "services/commun/session_utilisateur.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/db/base_de_test.h"
#include "support/rendu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Amounts on screen are grouped with no-break spaces (U+202F or U+00A0), which never equal the
// ordinary space typed in an expected string. Both become plain spaces, so a cell can be compared
// with "80 000 FCFA". The text comes in by value because `replace` changes it in place.
QString sansFines(QString t) { return t.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' '); }

class SessionEcrans : public SessionUtilisateur {
public:
    // Must match a row of `utilisateurs` inserted by `preparer`: the seeded payments carry 20 as
    // `cree_par`, which makes them this user's own operations when a cancellation is tried.
    std::optional<qint64> id = 20;
    QSet<int> droits;
    bool admin = false;
    // Register 3 is the row seeded in `caisses`, and the one a test locks to make a payment fail.
    std::optional<qint64> caisse = 3;
    SessionEcrans() {
        // Grants the codes 1301 to 1320, both ends included. Tests start from full rights and
        // remove single codes to see a button vanish or an action refused.
        for (int c = 1301; c <= 1320; ++c) droits.insert(c);
    }
    std::optional<qint64> userId() const override { return id; }
    QString role() const override { return admin ? QStringLiteral("admin") : QStringLiteral("caissier"); }
    QString login() const override { return QStringLiteral("ali"); }
    QString userNomComplet() const override { return QStringLiteral("Ali Koné"); }
    std::optional<qint64> caisseId() const override { return caisse; }
    QString caisseNom() const override { return caisse ? QStringLiteral("Caisse bar") : QString(); }
    // Screen-level access is granted whatever the code, so restrictions in these tests come from
    // `hasSousAccess` and from the role.
    bool hasAccess(int) const override { return true; }
    bool hasSousAccess(int c) const override { return droits.contains(c); }
    bool estAdmin() const override { return admin; }
    // Follows `admin` alone: with the default false, the user is neither manager nor
    // administrator, and the rule on cancelling one's own operations applies to him.
    bool estGerantOuAdmin() const override { return admin; }
};

// Shared ground of the rendering tests and the action tests: seeded rows, a host window, and
// helpers that open a screen and wait for its asynchronous reads. It defines no `SetUp`; each
// derived fixture runs the database set-up, stops if that skipped the test, then calls `preparer`
// with its own window size.
class BaseEcransPersonnel : public testsupport::BaseDeDonneesTest {
protected:
    // Fills the tables and shows the host window. Advances, repayment, sanction and payments are
    // dated today and attached to the current month, because the screens open on the current
    // period; fixed dates would drop out of the default filters as time passes.
    void preparer(QSize taille) {
        const QDate j = QDate::currentDate();
        const QString mois = j.toString(QStringLiteral("yyyy-MM"));
        const QString jour = j.toString(QStringLiteral("yyyy-MM-dd"));
        // User 20 is the one logged in. User 22 is linked to employee 1 below and also plays
        // "someone else": he holds the lock on the register and owns a payment the cashier may not
        // cancel.
        sql("INSERT INTO utilisateurs (id, nom, prenom, login, role) VALUES (20, 'Koné', 'Ali', 'ali', 'caissier'), "
            "(22, 'Traoré', 'Moussa', 'moussa', 'serveur')");
        sql("INSERT INTO caisses (id, nom) VALUES (3, 'Caisse bar')");
        sql("INSERT INTO types_indemnites (id, nom, montant_defaut) VALUES (1, 'Transport', 10000), "
            "(2, 'Logement', 25000)");
        // One bonus type for each way of computing: a fixed amount, 2000 per year of seniority,
        // and tiers. The last two have a default amount of 0, since their value is worked out when
        // the salary is paid.
        sql("INSERT INTO types_primes (id, nom, montant_defaut, mode_calcul, taux_anciennete, unite_anciennete, "
            "criteres) VALUES (1, 'Assiduité', 5000, 'fixe', NULL, NULL, 'Aucune absence du mois'), "
            "(2, 'Ancienneté', 0, 'anciennete', 2000, 'annee', NULL), (3, 'Objectif ventes', 0, 'paliers', NULL, "
            "NULL, NULL)");
        // Tiers of type 3: a turnover from 50000 earns 2000, from 100000 earns 5000. A turnover of
        // 60000 therefore gives 2000.
        sql("INSERT INTO types_primes_paliers (type_prime_id, seuil_min, montant) VALUES (3, 50000, 2000), "
            "(3, 100000, 5000)");
        sql("INSERT INTO types_sanctions (id, nom, montant_defaut, criteres) VALUES (1, 'Retard', 1000, "
            "'Arrivée après 8 h')");
        sql("INSERT INTO postes (id, nom) VALUES (1, 'Serveur'), (2, 'Caissier'), (3, 'Gérant')");
        // The job title's amounts (12000 here, 6000 for the bonus) differ on purpose from the
        // catalogue defaults of 10000 and 5000, so a test can tell which of the two filled a line.
        sql("INSERT INTO poste_indemnites (poste_id, type_indemnite_id, montant) VALUES (1, 1, 12000)");
        sql("INSERT INTO poste_primes (poste_id, type_prime_id, montant) VALUES (1, 1, 6000)");
        // Employee 1 is complete, with an account and a hire date. Employee 2 has empty text
        // fields and NULLs, for the display of missing values. Employee 3 is inactive, so he
        // appears in the list just when inactive employees are asked for.
        sql("INSERT INTO employes (id, nom, prenom, telephone, adresse, poste, utilisateur_id, date_embauche, "
            "salaire_base, primes, indemnites, actif) VALUES "
            "(1, 'SOW', 'Fatou', '0707070707', 'Cocody', 'Serveur', 22, '2021-02-01', 100000, 5000, 10000, 1), "
            "(2, 'BA', 'Oumar', '', '', 'Caissier', NULL, NULL, 80000, 0, 0, 1), "
            "(3, 'DIALLO', 'Awa', '', 'Yopougon', 'Gérant', NULL, NULL, 150000, 0, 0, 0)");
        // These lines add up to the totals stored in `employes` for employee 1 (5000 and 10000).
        // `totauxEgauxAuxLignes` thus holds before a test touches anything.
        sql("INSERT INTO employe_primes (employe_id, type_prime_id, montant) VALUES (1, 1, 5000)");
        sql("INSERT INTO employe_indemnites (employe_id, type_indemnite_id, montant) VALUES (1, 1, 10000)");
        // Two advances planned for this month, 20000 + 15000 = 35000. With the repayment of 5000
        // below, the balance due is 30000, less than what is planned, so the proposed deduction
        // has to be capped.
        sql("INSERT INTO avances_salaire (employe_id, montant, type, date_avance, mois_prelevement, cree_par) "
            "VALUES (1, 20000, 'comptable', :j, :m, 20), (1, 15000, 'comptable', :j, :m, 20)",
            {{"j", jour}, {"m", mois}});
        sql("INSERT INTO remboursements_avance (employe_id, montant, type, date_remboursement, cree_par) VALUES "
            "(1, 5000, 'comptable', :j, 20)",
            {{"j", jour}});
        // Not yet tied to a payment, so the payment dialog offers it as a box to tick.
        sql("INSERT INTO sanctions_employes (id, employe_id, montant, date_sanction, motif, cree_par) VALUES "
            "(1, 1, 2000, :j, 'Retard du lundi', 20)",
            {{"j", jour}});
        // Both payments belong to employee 2 and differ by mode: 80000 in cash and 85000 by
        // mobile, a net total of 165000. Employee 1 has none, so counting his payments shows
        // whether a test has written one.
        sql("INSERT INTO salaires_paiements (employe_id, periode, salaire_base, primes, indemnites, montant_brut, "
            "deduction_avance, deduction_sanction, montant_net, mode_paiement, date_paiement, cree_par, "
            "agent_nom_cache, caisse_id) VALUES "
            "(2, :m, 80000, 0, 0, 80000, 0, 0, 80000, 'especes', :j, 20, 'Ali Koné', 3), "
            "(2, :m, 80000, 5000, 0, 85000, 0, 0, 85000, 'mobile', :j, 20, 'Ali Koné', 3)",
            {{"m", mois}, {"j", jour}});
        // The size is set before a screen opens, because the `ouvrir…` helpers copy it from this
        // window.
        fenetre.resize(taille);
        fenetre.show();
    }
    // The order matters: close the dialogs, delete the screens they serve, wait for the background
    // tasks to end, and let the base class tear down its database last. Tearing the database down
    // earlier would pull it from under a task still running.
    void TearDown() override {
        for (auto* d : DialogueSuperpose::ouverts(&fenetre)) d->fermer(0);
        // Deleting a null pointer does nothing, so screens that a test never opened, or has
        // deleted and reset, need no check.
        delete employes;
        delete salaires;
        delete parametres;
        tache::attendreFin();
        testsupport::BaseDeDonneesTest::TearDown();
    }
    // Opens the screen as a child of the host window, where its dialogs are looked up. Its first
    // read runs in the background: wait with `employesCharges(1)` before looking at the rows.
    EmployesScreen* ouvrirEmployes() {
        employes = new EmployesScreen(db(), session, Horloge::systeme(), &fenetre);
        employes->resize(fenetre.size());
        employes->show();
        return employes;
    }
    // Also hands over the printer object, which this screen takes in addition to the session and
    // the clock. Wait with `salairesCharges(1)` before using its state.
    SalairesScreen* ouvrirSalaires() {
        salaires = new SalairesScreen(db(), session, imprimante, Horloge::systeme(), &fenetre);
        salaires->resize(fenetre.size());
        salaires->show();
        return salaires;
    }
    ParametresSalairesScreen* ouvrirParametres() {
        parametres = new ParametresSalairesScreen(db(), session, &fenetre);
        parametres->resize(fenetre.size());
        parametres->show();
        return parametres;
    }
    // Waits until at least `n` loads have ended since the screen was opened and none is running.
    // The count is cumulative: pass 1 after opening, then one more for each reload an action
    // should cause. Returns false after 20 seconds, which the caller asserts on.
    bool employesCharges(int n) {
        return testsupport::attendre([&] { return employes->chargementsTermines() >= n && !employes->chargement(); },
                                     20000);
    }
    // Same cumulative count as `employesCharges`, for the payments screen: a test that has already
    // seen three loads waits for 4 after its next write.
    bool salairesCharges(int n) {
        return testsupport::attendre(
            [&] { return salaires->chargementsTermines() >= n && !salaires->etat().chargement; }, 20000);
    }
    // Finds an open dialog by its class among those laid over the host window. Null means none is
    // open, which tests use both to wait for a closing and to check that nothing was opened.
    template <class D>
    D* dialogue() {
        for (DialogueSuperpose* d : DialogueSuperpose::ouverts(&fenetre))
            if (auto* x = qobject_cast<D*>(d)) return x;
        return nullptr;
    }
    // Warnings are recognised by their object name, not by class, so they can be told apart from
    // the dialog lying beneath them.
    DialogueSuperpose* avertissement() {
        for (DialogueSuperpose* d : DialogueSuperpose::ouverts(&fenetre))
            if (d->objectName() == u"avertissementPersonnel") return d;
        return nullptr;
    }
    QString texteAvertissement() {
        DialogueSuperpose* a = avertissement();
        return a ? a->findChild<QLabel*>(QStringLiteral("texteAvertissement"))->text() : QString();
    }
    // Text of the message bar now on the window, or an empty string when there is none; comparing
    // with "" therefore checks that nothing was said.
    QString barre() {
        BarreMessage* b = BarreMessage::courante(&fenetre);
        return b ? b->texte() : QString();
    }
    // Opens the dialog on `e`, or on a new employee when it is empty, and returns once its reads
    // have ended, failed ones included. The check is an EXPECT because Google Test's ASSERT macros
    // need a function returning void. The employees screen must be open.
    DialogEmploye* dialogEmploye(const std::optional<Employe>& e) {
        DialogEmploye* d = employes->_ouvrirDialog(e);
        EXPECT_TRUE(testsupport::attendre([&] { return !d->chargement(); }, 20000));
        return d;
    }
    // Two waits are needed: the dialog appears some time after the request, then starts its own
    // reads for the employee it preselects. It can return null after a timeout, hence the test on
    // `d` inside the lambda and the callers' own check.
    DialogPaiementSalaire* dialogPaiement() {
        salaires->_ouvrirDialog();
        EXPECT_TRUE(testsupport::attendre([&] { return dialogue<DialogPaiementSalaire>() != nullptr; }, 20000));
        DialogPaiementSalaire* d = dialogue<DialogPaiementSalaire>();
        EXPECT_TRUE(testsupport::attendre([&] { return d && d->lecturesEnCours() == 0; }, 20000));
        return d;
    }
    // The employee's stored totals equal the sums of his stored lines.
    void totauxEgauxAuxLignes(qint64 id) {
        // COALESCE turns the NULL that SUM gives for an employee without lines into 0. The
        // subtraction is done by the server on decimal columns, so equality reads exactly "0.00".
        EXPECT_EQ(valeur("SELECT primes - COALESCE((SELECT SUM(montant) FROM employe_primes WHERE employe_id = :e), "
                         "0) FROM employes WHERE id = :e",
                         {{"e", id}}),
                  "0.00");
        EXPECT_EQ(valeur("SELECT indemnites - COALESCE((SELECT SUM(montant) FROM employe_indemnites WHERE "
                         "employe_id = :e), 0) FROM employes WHERE id = :e",
                         {{"e", id}}),
                  "0.00");
    }
    // Declared before the session and the printer, so destroyed after them. A screen left as its
    // child would outlive both, which is one more reason for `TearDown` to delete the screens
    // itself.
    QWidget fenetre;
    SessionEcrans session;
    // The post's printer, whose settings shape the staff tickets.
    ImprimantePoste imprimante;
    // Null until the matching `ouvrir…` is called. A test that deletes a screen early must set its
    // pointer back to null, or `TearDown` would delete it a second time.
    EmployesScreen* employes = nullptr;
    SalairesScreen* salaires = nullptr;
    ParametresSalairesScreen* parametres = nullptr;
};

// Runs the seeded screens once per rendering case and captures images of them. The case supplies
// the window size given to `preparer`.
class EcransPersonnel : public testsupport::RenduDe<BaseEcransPersonnel> {
protected:
    void SetUp() override {
        RenduDe::SetUp();
        // A skip in the base `SetUp` returns from that function alone; without this check the
        // inserts would run with no database behind them.
        if (IsSkipped()) return;
        preparer(GetParam().taille);
    }
    // Waits for the interface to settle before drawing, so that pending repaints or layouts do not
    // end up in the image.
    void capturer(const QString& nom) {
        testsupport::attendreRepos();
        RenduDe::capturer(fenetre, nom);
    }
};

// Walks through the three screens in one go, deleting each before opening the next so that a
// capture shows just one. The waits before the captures also make sure that an image shows loaded
// rows and not a screen still reading.
TEST_P(EcransPersonnel, SalariesParametresEtPaiements) {
    ouvrirEmployes();
    ASSERT_TRUE(employesCharges(1));
    EXPECT_EQ(employes->employes().size(), 2);
    // Asking for inactive employees reads the list again, hence load 2, and brings in employee 3.
    employes->definirInactifs(true);
    ASSERT_TRUE(employesCharges(2));
    EXPECT_EQ(employes->employes().size(), 3);
    capturer(QStringLiteral("employes_liste"));
    DialogEmploye* de = dialogEmploye(employes->employes().last());
    ASSERT_NE(de, nullptr);
    capturer(QStringLiteral("employes_dialogue"));
    de->fermer(0);
    delete employes;
    // Reset so that `TearDown` does not delete the screen again.
    employes = nullptr;

    ouvrirParametres();
    ASSERT_TRUE(testsupport::attendre([&] { return parametres->general()->chargementsTermines() >= 1; }));
    capturer(QStringLiteral("parametres_general"));
    parametres->onglets()->setCurrentWidget(parametres->postes());
    // Each settings tab counts its own loads, so the wait is on the tab just selected, not on the
    // screen.
    ASSERT_TRUE(testsupport::attendre([&] { return parametres->postes()->chargementsTermines() >= 1; }));
    EXPECT_EQ(parametres->postes()->postes().size(), 3);
    capturer(QStringLiteral("parametres_postes"));
    DialogPoste* dp = parametres->postes()->ouvrir(parametres->postes()->postes().last());
    ASSERT_TRUE(testsupport::attendre([&] { return !dp->chargement(); }, 20000));
    capturer(QStringLiteral("parametres_dialogue_poste"));
    dp->fermer(0);
    parametres->onglets()->setCurrentWidget(parametres->primes());
    ASSERT_TRUE(testsupport::attendre([&] { return parametres->primes()->chargementsTermines() >= 1; }));
    capturer(QStringLiteral("parametres_types_primes"));
    DialogTypePrime* dt = parametres->primes()->ouvrir(parametres->primes()->types().last());
    ASSERT_TRUE(testsupport::attendre([&] { return !dt->chargementPaliers(); }, 20000));
    // Type 3 is the one seeded with tiers; finding two proves that the last type of the list is
    // the one computed by tiers and that they have been read.
    EXPECT_EQ(dt->paliers().size(), 2);
    capturer(QStringLiteral("parametres_dialogue_prime"));
    dt->fermer(0);
    parametres->onglets()->setCurrentWidget(parametres->sanctions());
    ASSERT_TRUE(testsupport::attendre([&] { return parametres->sanctions()->chargementsTermines() >= 1; }));
    capturer(QStringLiteral("parametres_types_sanctions"));
    delete parametres;
    parametres = nullptr;

    ouvrirSalaires();
    ASSERT_TRUE(salairesCharges(1));
    EXPECT_EQ(salaires->etat().paiements.size(), 2);
    capturer(QStringLiteral("salaires_liste"));
    DialogPaiementSalaire* dpai = dialogPaiement();
    ASSERT_NE(dpai, nullptr);
    dpai->choisirEmploye(1);
    ASSERT_TRUE(testsupport::attendre([&] { return dpai->lecturesEnCours() == 0; }, 20000));
    // The box is named after the sanction's id, here the seeded sanction 1. It exists once the
    // reads for employee 1 have ended.
    QCheckBox* s = dpai->findChild<QCheckBox*>(QStringLiteral("sanction_1"));
    ASSERT_NE(s, nullptr);
    s->setChecked(true);
    capturer(QStringLiteral("salaires_nouveau_paiement"));
    dpai->fermer(0);
    // Waits until the first dialog has really gone before opening the next, so the capture does
    // not show both.
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue<DialogPaiementSalaire>() == nullptr; }));
    salaires->_ouvrirDialogModif(salaires->etat().paiements.first());
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue<DialogModifierPaiementSalaire>() != nullptr; }));
    capturer(QStringLiteral("salaires_modification"));
}

INSTANTIATE_TEST_SUITE_P(Themes, EcransPersonnel, ::testing::ValuesIn(testsupport::casRendu()),
                         testsupport::nomCasRendu);

// Fixture for the tests of behaviour: one window size and no theme parameter, since what counts is
// the rows written and the sentences shown. `BasculeCatalogue` builds on it.
class ActionsPersonnel : public BaseEcransPersonnel {
protected:
    // The sentence of a failed read shown in `w`; empty while none shows.
    static QString phraseEchec(QWidget* w) {
        // Several failure labels can exist at once, most often hidden, so the first visible one is
        // taken. `isVisibleTo(w)` asks whether the label would show if `w` did, which keeps the
        // answer independent of the state of the window above.
        for (auto* l : w->findChildren<QLabel*>(QStringLiteral("texteEchecLecture")))
            if (l->isVisibleTo(w)) return l->text();
        return QString();
    }
    // Its « Réessayer », when one shows.
    static QPushButton* boutonReessayer(QWidget* w) {
        QPushButton* trouve = nullptr;
        for (auto* b : w->findChildren<QPushButton*>(QStringLiteral("reessayerLecture")))
            if (b->isVisibleTo(w)) trouve = b;
        return trouve;
    }
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        // As in the rendering fixture, nothing may be inserted once the base class has skipped the
        // test.
        if (IsSkipped()) return;
        preparer({1280, 800});
    }
};

// If a catalogue that failed to load were taken for an empty one, saving would erase the
// employee's lines. The test makes the read of the allowance types fail, then checks that neither
// lines nor totals have changed.
TEST_F(ActionsPersonnel, UnCatalogueIlliseBloqueLEnregistrementEtNeSupprimeRien) {
    ouvrirEmployes();
    ASSERT_TRUE(employesCharges(1));
    // Renaming the table makes the server itself refuse the read. It has to be done before the
    // dialog opens, because that is when the catalogue is read.
    sql("RENAME TABLE types_indemnites TO types_indemnites_de_cote");
    // Puts the table back however the test ends, including through an ASSERT that returns early.
    auto remettre = qScopeGuard([this] { sql("RENAME TABLE types_indemnites_de_cote TO types_indemnites"); });
    DialogEmploye* d = dialogEmploye(employes->employes().last());
    EXPECT_FALSE(d->erreurLecture().isEmpty());
    EXPECT_FALSE(d->boutonEnregistrer()->isEnabled());
    // Calls the save directly, past the disabled button, to prove that the method refuses by
    // itself.
    d->_sauvegarder();
    // Lets a write that had been started by mistake finish; otherwise the counts below could be
    // read too early and pass.
    tache::attendreFin();
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM employe_indemnites WHERE employe_id = 1"), "1");
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM employe_primes WHERE employe_id = 1"), "1");
    EXPECT_EQ(valeur("SELECT indemnites FROM employes WHERE id = 1"), "10000.00");
}

// Breaks the write of the bonus lines alone, then saves again from the same dialog. A failed save
// must leave stored totals and lines in agreement, and the retry must write allowances as well as
// bonuses.
TEST_F(ActionsPersonnel, UneEcritureDeLignesEnEchecEstUnEchecEtLaRepriseEcritTout) {
    ouvrirEmployes();
    ASSERT_TRUE(employesCharges(1));
    DialogEmploye* d = dialogEmploye(employes->employes().last());  // SOW Fatou, by name
    ASSERT_EQ(d->champNom()->text(), "SOW");
    EXPECT_TRUE(d->indemnites().coche(1));
    // The first argument chooses the list: false for allowances, true for bonuses. The second is
    // the type's id.
    d->definirMontant(false, 1, QStringLiteral("15000"));
    // Ticking fills in the catalogue default, so the allowances should come to 15000 + 25000 =
    // 40000.
    d->cocher(false, 2, true);  // Logement 25 000
    d->definirMontant(true, 1, QStringLiteral("7000"));
    sql("RENAME TABLE employe_primes TO employe_primes_de_cote");
    {
        // The block limits how long the table is missing. The warning is awaited inside it, so the
        // write does meet the failure, and the table is back before the checks below read it.
        auto remettre = qScopeGuard([this] { sql("RENAME TABLE employe_primes_de_cote TO employe_primes"); });
        d->_sauvegarder();
        ASSERT_TRUE(testsupport::attendre([&] { return avertissement() != nullptr; }, 20000));
    }
    EXPECT_EQ(texteAvertissement(), "Erreur lors de l'enregistrement");
    EXPECT_EQ(dialogue<DialogEmploye>(), d) << "the dialog stays open";
    // Compares totals with lines and not with fixed amounts: what matters after a failure is that
    // the two agree.
    totauxEgauxAuxLignes(1);
    EXPECT_EQ(valeur("SELECT primes FROM employes WHERE id = 1"), "5000.00");
    avertissement()->fermer(0);
    ASSERT_TRUE(testsupport::attendre([&] { return avertissement() == nullptr; }));

    // Nothing is typed again: the dialog must still hold the changes made before the failure.
    d->_sauvegarder();
    // A save that succeeds closes the dialog and reads the list again, hence load 2.
    ASSERT_TRUE(employesCharges(2));
    EXPECT_EQ(dialogue<DialogEmploye>(), nullptr);
    totauxEgauxAuxLignes(1);
    EXPECT_EQ(valeur("SELECT indemnites FROM employes WHERE id = 1"), "40000.00");
    EXPECT_EQ(valeur("SELECT primes FROM employes WHERE id = 1"), "7000.00");
}

// Creating an employee writes his own row and then his lines. When the lines fail, the row already
// exists, and a retry that inserted again would make a duplicate. The test also covers the
// formatting of names and the defaults of a job title.
TEST_F(ActionsPersonnel, UnNouveauSalarieDontLesLignesEchouentNEstPasCreeDeuxFois) {
    ouvrirEmployes();
    ASSERT_TRUE(employesCharges(1));
    DialogEmploye* d = dialogEmploye(std::nullopt);
    d->champNom()->setText(QStringLiteral("  kouassi "));
    // Formatting happens when the field loses the focus, so it is given the focus first and then
    // loses it to the next one. Spaces at the ends are dropped and the family name is put in
    // capitals.
    d->champNom()->setFocus();
    d->champPrenom()->setFocus();  // leaving the family name formats it
    EXPECT_EQ(d->champNom()->text(), "KOUASSI");
    d->champPrenom()->setText(QStringLiteral(" jean   marc "));
    d->champSalaire()->setFocus();
    EXPECT_EQ(d->champPrenom()->text(), "Jean Marc");
    // The job title's defaults tick its lines.
    QMetaObject::invokeMethod(d->choixPoste(), "activated", Q_ARG(int, d->choixPoste()->findText("Serveur")));
    // `activated` is the signal a combo box sends for a choice made by the user, not for
    // `setCurrentIndex`, so it is raised by name. The lines are filled in afterwards, hence the
    // wait.
    ASSERT_TRUE(testsupport::attendre([&] { return d->indemnites().coche(1); }));
    // 12000 is the job title's own amount; the catalogue default of 10000 would mean that the
    // wrong source was used.
    EXPECT_EQ(d->indemnites().textes.value(1), "12000");
    EXPECT_TRUE(d->primes().coche(1));
    // The job title has no row for allowance 2, so that line stays unticked.
    EXPECT_FALSE(d->indemnites().coche(2));
    d->choisirCompte(22);
    // An employee is judged on one account's sales or on the total turnover, not both: choosing
    // the total clears the account just chosen.
    d->definirCaTotal(true);
    EXPECT_FALSE(d->compte().has_value());
    sql("RENAME TABLE employe_indemnites TO employe_indemnites_de_cote");
    {
        auto remettre = qScopeGuard([this] { sql("RENAME TABLE employe_indemnites_de_cote TO employe_indemnites"); });
        d->_sauvegarder();
        ASSERT_TRUE(testsupport::attendre([&] { return avertissement() != nullptr; }, 20000));
    }
    // The employee's row survived the failure of his lines, and there is exactly one. Its id is
    // kept to check the same row after the retry.
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM employes WHERE nom = 'KOUASSI'"), "1");
    const QString id = valeur("SELECT id FROM employes WHERE nom = 'KOUASSI'");
    totauxEgauxAuxLignes(id.toLongLong());
    avertissement()->fermer(0);
    d->_sauvegarder();
    ASSERT_TRUE(employesCharges(2));
    // Still one: the second save completed the existing row instead of inserting another.
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM employes WHERE nom = 'KOUASSI'"), "1");
    totauxEgauxAuxLignes(id.toLongLong());
    EXPECT_EQ(valeur("SELECT CONCAT(prenom, '|', poste, '|', evaluer_ca_total, '|', indemnites, '|', primes, '|', "
                     "cree_par) FROM employes WHERE nom = 'KOUASSI'"),
              "Jean Marc|Serveur|1|12000.00|6000.00|20");
}

TEST_F(ActionsPersonnel, FiltresEtActivationDesSalaries) {
    // Removed before the screen is built, because the button for a new employee is not created at
    // all without this right; the accessor then returns null.
    session.droits.remove(1307);
    ouvrirEmployes();
    ASSERT_TRUE(employesCharges(1));
    EXPECT_EQ(employes->boutonNouveau(), nullptr);
    // « Gérant » is missing although it exists in `postes`: the filter offers the job titles of
    // the employees loaded, and the one manager is inactive.
    EXPECT_EQ(employes->filtrePoste()->count(), 3);  // Tous les postes, Caissier, Serveur
    // The search ignores case: "fat" finds Fatou.
    employes->definirRecherche(QStringLiteral("fat"));
    EXPECT_EQ(employes->_employesFiltres().size(), 1);
    employes->definirRecherche(QString());
    employes->definirPoste(QStringLiteral("Caissier"));
    ASSERT_EQ(employes->modele()->rowCount(), 1);
    // An empty address and a NULL hire date are both shown as a dash.
    EXPECT_EQ(employes->modele()->index(0, EmployesModele::Adresse).data().toString(), "—");
    EXPECT_EQ(employes->modele()->index(0, EmployesModele::Embauche).data().toString(), "—");
    EXPECT_EQ(sansFines(employes->modele()->index(0, EmployesModele::Salaire).data().toString()), "80 000 FCFA");
    employes->definirPoste(std::nullopt);

    employes->_basculerActif(employes->employes().first());  // BA Oumar
    auto* c = DialogueSuperpose::ouverts(&fenetre).first();
    EXPECT_EQ(c->findChild<QPushButton*>(QStringLiteral("actionConfirmer"))->text(), "Désactiver");
    c->findChild<QPushButton*>(QStringLiteral("actionRefuser"))->click();
    // Waits for background work to end before checking the counter; without it, a reload started
    // by mistake might not have been counted yet.
    tache::attendreFin();
    EXPECT_EQ(employes->chargementsTermines(), 1) << "no reload on Annuler";
    employes->_basculerActif(employes->employes().first());
    DialogueSuperpose::ouverts(&fenetre).first()->findChild<QPushButton*>(QStringLiteral("actionConfirmer"))->click();
    ASSERT_TRUE(employesCharges(2));
    EXPECT_EQ(barre(), "Employé désactivé");
    EXPECT_EQ(valeur("SELECT actif FROM employes WHERE id = 2"), "0");
    // Inactive employees are hidden by default, so the one just switched off leaves the list and
    // SOW remains.
    EXPECT_EQ(employes->employes().size(), 1);

    // These rights are removed while the screen is open and with no reload. The icons must go at
    // once, which shows that the model asks the session each time a cell is read.
    session.droits.remove(1308);
    session.droits.remove(1309);
    employes->table()->viewport()->update();
    EXPECT_FALSE(employes->modele()->index(0, EmployesModele::Modifier).data(Qt::DecorationRole).isValid());
    EXPECT_FALSE(employes->modele()->index(0, EmployesModele::Activer).data(Qt::DecorationRole).isValid());
}

// `preparer` adds no settings row, so the first load shows the defaults of 50 percent and no pay
// day. Two saves follow, one with a value out of range and one with an empty field, each checked
// in the table.
TEST_F(ActionsPersonnel, ParametresGenerauxAllerRetour) {
    ouvrirParametres();
    OngletGeneral* g = parametres->general();
    ASSERT_TRUE(testsupport::attendre([&] { return g->chargementsTermines() >= 1; }));
    EXPECT_EQ(g->champPourcent()->text(), "50");
    EXPECT_FALSE(g->interrupteur()->isChecked());
    // Above the maximum on purpose: 1000 is brought down to 100 when saved, and the reload shows
    // "100".
    g->champPourcent()->setText(QStringLiteral("1000"));
    g->interrupteur()->setChecked(true);
    // Looks the day up by the value attached to the entry, so it depends neither on the position
    // in the list nor on the label.
    g->choixJour()->setCurrentIndex(g->choixJour()->findData(25));
    g->_sauvegarder();
    ASSERT_TRUE(testsupport::attendre([&] { return barre() == "Paramètres enregistrés"; }, 20000));
    EXPECT_EQ(valeur("SELECT CONCAT(plafond_avance_pct, '|', jour_paie_defaut, '|', jour_paie_actif) FROM "
                     "parametres_salaires"),
              "100.00|25|1");
    g->charger();
    ASSERT_TRUE(testsupport::attendre([&] { return g->chargementsTermines() >= 2; }));
    EXPECT_EQ(g->champPourcent()->text(), "100");
    EXPECT_EQ(g->choixJour()->currentData().toInt(), 25);
    g->interrupteur()->setChecked(false);
    // An empty percentage goes back to the default of 50, and with the switch off the pay day is
    // stored as NULL.
    g->champPourcent()->clear();
    g->_sauvegarder();
    // Polls the table and not the message bar, which may still show the same sentence from the
    // first save. COALESCE is needed because CONCAT gives NULL as soon as one part is NULL.
    ASSERT_TRUE(testsupport::attendre(
        [&] {
            return valeur(
                       "SELECT CONCAT(plafond_avance_pct, '|', COALESCE(jour_paie_defaut, '-'), '|', "
                       "jour_paie_actif) FROM parametres_salaires") == "50.00|-|0";
        },
        20000));
    // Both saves wrote the same row: the settings table holds one row, not a history.
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM parametres_salaires"), "1");
}

// Creates a job title and a bonus type with tiers, checks which of the typed lines are stored,
// then makes the tiers unreadable to see what may still be saved.
TEST_F(ActionsPersonnel, PosteEtTypeDePrimeAPaliersEnregistres) {
    ouvrirParametres();
    parametres->onglets()->setCurrentWidget(parametres->postes());
    ASSERT_TRUE(testsupport::attendre([&] { return parametres->postes()->chargementsTermines() >= 1; }));
    DialogPoste* dp = parametres->postes()->ouvrir();
    ASSERT_TRUE(testsupport::attendre([&] { return !dp->chargement(); }, 20000));
    // The spaces are trimmed, which gives the name of the seeded title 1. Duplicates are accepted,
    // and the new one must not touch the lines of the old.
    dp->champNom()->setText(QStringLiteral("  Serveur "));
    // Fills the selection directly by type id: `coches` says whether a line is ticked, `textes`
    // holds the amount as typed.
    dp->indemnites().coches.insert(2, true);
    dp->indemnites().textes.insert(2, QStringLiteral("30000"));
    dp->primes().coches.insert(1, true);
    // Ticked with an amount of 0: such a line is not stored, as the count of 0 below shows.
    dp->primes().textes.insert(1, QStringLiteral("0"));
    dp->_sauvegarder();
    ASSERT_TRUE(testsupport::attendre([&] { return parametres->postes()->chargementsTermines() >= 2; }, 20000));
    // Two titles now share the name; the highest id is the one just created.
    const QString id = valeur("SELECT MAX(id) FROM postes WHERE nom = 'Serveur'");
    EXPECT_NE(id, "1") << "a second title of the same name";
    EXPECT_EQ(valeur("SELECT GROUP_CONCAT(type_indemnite_id, ':', montant) FROM poste_indemnites WHERE poste_id = :p",
                     {{"p", id}}),
              "2:30000.00");
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM poste_primes WHERE poste_id = :p", {{"p", id}}), "0");
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM poste_indemnites WHERE poste_id = 1"), "1") << "the older one keeps its own";

    parametres->onglets()->setCurrentWidget(parametres->primes());
    ASSERT_TRUE(testsupport::attendre([&] { return parametres->primes()->chargementsTermines() >= 1; }));
    DialogTypePrime* dt = parametres->primes()->ouvrir();
    dt->champNom()->setText(QStringLiteral("Chiffre du mois"));
    dt->_basculerMode(QStringLiteral("paliers"));
    // Changing to tiers opens with one tier, which the next line fills with zeros.
    ASSERT_EQ(dt->paliers().size(), 1);
    // A tier with threshold 0 and amount 0 counts as blank and is left out of the save: three are
    // entered, two are stored.
    dt->definirPalier(0, QStringLiteral("0"), QStringLiteral("0"));
    // Typed with grouping spaces and the higher threshold first, as a user might: "100 000" must
    // be read as 100000.
    dt->ajouterPalier({QStringLiteral("100 000"), QStringLiteral("5 000")});
    dt->ajouterPalier({QStringLiteral("50 000"), QStringLiteral("2 000")});
    dt->_sauvegarder();
    ASSERT_TRUE(testsupport::attendre([&] { return parametres->primes()->chargementsTermines() >= 2; }, 20000));
    EXPECT_EQ(valeur("SELECT GROUP_CONCAT(CONCAT(p.seuil_min, '>', p.montant) ORDER BY p.seuil_min) FROM "
                     "types_primes_paliers p JOIN types_primes t ON t.id = p.type_prime_id WHERE t.nom = 'Chiffre "
                     "du mois'"),
              "50000.00>2000.00,100000.00>5000.00");

    // A tier read that fails: the tiers are not rewritten.
    sql("RENAME TABLE types_primes_paliers TO paliers_de_cote");
    auto remettre = qScopeGuard([this] { sql("RENAME TABLE paliers_de_cote TO types_primes_paliers"); });
    TypeMontant objectif;
    // Found by name, because the list now also contains the type created above.
    for (const TypeMontant& t : parametres->primes()->types())
        if (t.nom == u"Objectif ventes") objectif = t;
    DialogTypePrime* d2 = parametres->primes()->ouvrir(objectif);
    ASSERT_TRUE(testsupport::attendre([&] { return !d2->chargementPaliers(); }, 20000));
    EXPECT_FALSE(d2->erreurLecture().isEmpty());
    EXPECT_FALSE(d2->boutonEnregistrer()->isEnabled());
    // With the tiers unread, saving them would replace the stored ones with nothing, so the button
    // is off. In fixed mode they are not written, and saving becomes possible again.
    d2->_basculerMode(QStringLiteral("fixe"));
    EXPECT_TRUE(d2->boutonEnregistrer()->isEnabled()) << "a fixed type writes no tiers";
}

// Every list of the salary settings deactivates and reactivates its rows from the row's own button: the
// row is written, the list read again, and a refusal is said, with nothing written.
struct CasBascule {
    // Becomes the suffix of the test's name, so it must keep to letters and digits.
    const char* nom;
    // Finds the tab to test in the open screen. A plain function pointer is enough, since the
    // lambdas given below capture nothing.
    OngletCatalogue* (*onglet)(const ParametresSalairesScreen*);
    // Put into the query as text, because a bound value cannot stand for a table name.
    const char* table;
    const char* rang;  // the name of the row switched
};

// `WithParamInterface` adds a parameter to an existing fixture, so the cases keep the seeding and
// helpers of `ActionsPersonnel`.
class BasculeCatalogue : public ActionsPersonnel, public ::testing::WithParamInterface<CasBascule> {
protected:
    // The row's button that reads `texte`, on the row named `rang`.
    static QToolButton* bouton(const OngletCatalogue* o, const QString& rang, const QString& texte) {
        // Goes through the row widgets, matches the name label, then the button's tooltip. The
        // tooltip follows the row's state (« Désactiver », then « Réactiver »), so the button must
        // be looked up again after each load. Null when either is not found.
        for (QWidget* r : o->grille()->findChildren<QWidget*>(QStringLiteral("ligneCatalogue"))) {
            const auto* nom = r->findChild<QLabel*>(QStringLiteral("nomCatalogue"));
            if (!nom || nom->text() != rang) continue;
            for (QToolButton* b : r->findChildren<QToolButton*>())
                if (b->toolTip() == texte) return b;
        }
        return nullptr;
    }
};

// Switches a row off with the right to do so, then tries to switch it on without. Each attempt
// reads the list again, so the load count goes 1, 2, 3 even though the second one writes nothing.
TEST_P(BasculeCatalogue, LeRangSeDesactiveEtUnRefusLeDitSansRienEcrire) {
    const CasBascule& c = GetParam();
    ouvrirParametres();
    OngletCatalogue* o = c.onglet(parametres);
    parametres->onglets()->setCurrentWidget(o);
    ASSERT_TRUE(testsupport::attendre([&] { return o->chargementsTermines() >= 1; }, 20000));
    const QString actif = QStringLiteral("SELECT actif FROM %1 WHERE nom = :n").arg(QLatin1String(c.table));
    const QString rang = QString::fromUtf8(c.rang);
    QToolButton* b = bouton(o, rang, QStringLiteral("Désactiver"));
    ASSERT_NE(b, nullptr);
    b->click();
    ASSERT_TRUE(testsupport::attendre([&] { return o->chargementsTermines() >= 2; }, 20000));
    EXPECT_EQ(valeur(actif, {{"n", rang}}), "0");
    // Success is silent here: the new state of the row is the answer, and the bar is kept for
    // refusals.
    EXPECT_EQ(barre(), "");

    // The right goes while the screen is open, so the button is still there and the refusal comes
    // when it is clicked.
    session.droits.remove(1306);
    b = bouton(o, rang, QStringLiteral("Réactiver"));
    ASSERT_NE(b, nullptr);
    b->click();
    ASSERT_TRUE(testsupport::attendre([&] { return o->chargementsTermines() >= 3; }, 20000));
    EXPECT_EQ(barre(), "Vous n'avez pas le droit de modifier les paramètres de salaires.");
    EXPECT_EQ(valeur(actif, {{"n", rang}}), "0");
}

// The lambdas state their return type because each tab has its own class; without it they would
// not convert to the one pointer type of `CasBascule::onglet`.
INSTANTIATE_TEST_SUITE_P(
    Listes, BasculeCatalogue,
    ::testing::Values(
        CasBascule{"postes", [](const ParametresSalairesScreen* p) -> OngletCatalogue* { return p->postes(); },
                   "postes", "Serveur"},
        CasBascule{"indemnites", [](const ParametresSalairesScreen* p) -> OngletCatalogue* { return p->indemnites(); },
                   "types_indemnites", "Transport"},
        CasBascule{"primes", [](const ParametresSalairesScreen* p) -> OngletCatalogue* { return p->primes(); },
                   "types_primes", "Assiduité"},
        CasBascule{"sanctions", [](const ParametresSalairesScreen* p) -> OngletCatalogue* { return p->sanctions(); },
                   "types_sanctions", "Retard"}),
    [](const ::testing::TestParamInfo<CasBascule>& i) { return std::string(i.param.nom); });

// Follows a payment from the proposed amounts to the stored row, the repayment, the sanction and
// the totals of the list. For employee 1 the deductions are 30000 of advances and 2000 of
// sanction, 32000 in all.
TEST_F(ActionsPersonnel, LePaiementDeduitLesAvancesPrevuesEtLaSanctionCochee) {
    ouvrirSalaires();
    ASSERT_TRUE(salairesCharges(1));
    DialogPaiementSalaire* d = dialogPaiement();
    ASSERT_NE(d, nullptr);
    // BA Oumar comes first (by name): no balance.
    EXPECT_EQ(d->_employe()->nom, "BA");
    EXPECT_EQ(d->champDeduction()->text(), "0");
    d->choisirEmploye(1);
    ASSERT_TRUE(testsupport::attendre([&] { return d->lecturesEnCours() == 0; }, 20000));
    EXPECT_EQ(d->champSalaire()->text(), "100 000");
    EXPECT_EQ(d->champDeduction()->text(), "30 000") << "35 000 planned, capped at the balance of 30 000";
    EXPECT_TRUE(sansFines(d->texteAvances()->text()).endsWith(QStringLiteral(" (20 000, 15 000)")))
        << d->texteAvances()->text().toStdString();
    // The two computed types, by seniority and by tiers; the fixed one is not among them.
    ASSERT_EQ(d->primesVariables().size(), 2);
    EXPECT_EQ(d->sanctions().size(), 1);
    d->cocherSanction(1, true);
    const personnelecran::MontantsPaiement m = d->montants();
    EXPECT_EQ(m.sanctions, Montant::unites(2000));
    EXPECT_EQ(m.net(), m.brut() - Montant::unites(32000));
    // No advance is planned for that month, so nothing is proposed although 30000 is still due.
    // The dialog writes periods as month-year, while the table stores year-month.
    d->definirPeriode(QStringLiteral("01-2020"));
    ASSERT_TRUE(testsupport::attendre([&] { return d->lecturesEnCours() == 0; }, 20000));
    EXPECT_EQ(d->champDeduction()->text(), "0");
    EXPECT_EQ(d->texteAvances()->text(), "Aucune avance prévue pour 01-2020");
    d->definirPeriode(QDate::currentDate().toString(QStringLiteral("MM-yyyy")));
    ASSERT_TRUE(testsupport::attendre([&] { return d->lecturesEnCours() == 0; }, 20000));
    EXPECT_EQ(d->champDeduction()->text(), "30 000");
    // Taken from the dialog and not written as a number: the seniority bonus grows with the
    // current date, so the gross amount changes over time. It must be read before the click, which
    // closes the dialog.
    const Montant brut = d->montants().brut();
    d->boutonPayer()->click();
    ASSERT_TRUE(salairesCharges(2));
    EXPECT_EQ(dialogue<DialogPaiementSalaire>(), nullptr);
    EXPECT_EQ(valeur("SELECT CONCAT(montant_brut, '|', deduction_avance, '|', deduction_sanction, '|', montant_net) "
                     "FROM salaires_paiements WHERE employe_id = 1"),
              QStringLiteral("%1|30000.00|2000.00|%2").arg(brut.sql(), (brut - Montant::unites(32000)).sql()));
    // The deduction is also recorded as one repayment of type 'salaire', which is what lowers the
    // balance of the advances.
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM remboursements_avance WHERE type = 'salaire' AND employe_id = 1"), "1");
    // Tied to its payment, the sanction counts as deducted.
    EXPECT_EQ(valeur("SELECT salaire_paiement_id IS NOT NULL FROM sanctions_employes WHERE id = 1"), "1");
    EXPECT_EQ(salaires->etat().paiements.size(), 3);
    // The list adds up: the sanction is a deduction of its row and of the footer.
    SalairesModele* l = salaires->modele();
    // Searched by employee, because the position of the new row depends on the order of the list;
    // -1 makes the ASSERT below stop before an invalid row is read.
    int trouve = -1;
    for (int r = 0; r < l->rowCount(); ++r)
        if (l->paiement(r).employe_id == 1) trouve = r;
    ASSERT_GE(trouve, 0);
    EXPECT_EQ(sansFines(l->index(trouve, SalairesModele::Deduction).data().toString()), "-32 000");
    EXPECT_EQ(l->index(trouve, SalairesModele::Brut).data().toString(), texteMontant(brut, StyleMontant::document));
    EXPECT_EQ(l->index(trouve, SalairesModele::Net).data().toString(),
              texteMontant(brut - Montant::unites(32000), StyleMontant::document));
    // The two seeded payments have no deduction, so the footer shows the new one's alone.
    EXPECT_EQ(sansFines(salaires->texteDeductions()->text()), "32 000");
    // The footer adds the new net amount to the 165000 of the two seeded payments.
    EXPECT_EQ(sansFines(salaires->texteNet()->text()),
              sansFines(texteMontant(brut - Montant::unites(32000) + Montant::unites(165000), StyleMontant::document)));
}

// Advances that could not be read are no "nothing to deduct": the dialog says so and pays nothing
// until they are read; « Réessayer » reads them again.
TEST_F(ActionsPersonnel, DesAvancesIllisiblesBloquentLePaiement) {
    ouvrirSalaires();
    ASSERT_TRUE(salairesCharges(1));
    DialogPaiementSalaire* d = dialogPaiement();
    ASSERT_NE(d, nullptr);
    // Renamed after the dialog has opened, so its first reads succeed and the failure falls on the
    // reads started by the change of employee.
    sql("RENAME TABLE avances_salaire TO avances_salaire_de_cote");
    auto remettre = qScopeGuard([this] { sql("RENAME TABLE avances_salaire_de_cote TO avances_salaire"); });
    d->choisirEmploye(1);
    ASSERT_TRUE(testsupport::attendre([&] { return d->lecturesEnCours() == 0; }, 20000));
    auto phrase = [d] { return phraseEchec(d); };
    EXPECT_EQ(phrase(), QStringLiteral("Impossible de lire les avances : la base de données a refusé la lecture"));
    EXPECT_FALSE(d->boutonPayer()->isEnabled());
    // The button is off; the direct call checks that the save itself refuses, and the wait below
    // leaves time for a wrong write to show.
    d->_sauvegarder();
    testsupport::attendreRepos();
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM salaires_paiements WHERE employe_id = 1"), "0");

    // The guard is cancelled because the table is put back by hand here; running the rename again
    // at the end would fail, the set-aside name being gone.
    remettre.dismiss();
    sql("RENAME TABLE avances_salaire_de_cote TO avances_salaire");
    QPushButton* reessayer = boutonReessayer(d);
    ASSERT_NE(reessayer, nullptr);
    reessayer->click();
    // The sentence may vanish as soon as the new read starts, so the end of the reads is awaited
    // too before the amounts are checked.
    ASSERT_TRUE(testsupport::attendre([&] { return phrase().isEmpty() && d->lecturesEnCours() == 0; }, 20000));
    EXPECT_EQ(d->champDeduction()->text(), "30 000");
    EXPECT_TRUE(d->boutonPayer()->isEnabled());
}

// A turnover that cannot be read blocks the payment: the bonus on targets would be paid as 0.
TEST_F(ActionsPersonnel, UnChiffreDAffairesIllisibleBloqueLePaiement) {
    // One paid order of 60000 served by user 22, the account linked to employee 1. It passes the
    // 50000 tier but not the 100000 one, so the bonus on targets should be 2000.
    sql("INSERT INTO folios (type_folio, statut, montant_total, serveur_id, created_at) VALUES "
        "('commande', 'paye', 60000, 22, NOW())");
    ouvrirSalaires();
    ASSERT_TRUE(salairesCharges(1));
    DialogPaiementSalaire* d = dialogPaiement();
    ASSERT_NE(d, nullptr);
    sql("RENAME TABLE folios TO folios_de_cote");
    auto remettre = qScopeGuard([this] { sql("RENAME TABLE folios_de_cote TO folios"); });
    // This employee has a linked account, so his bonus on targets needs the turnover in `folios`,
    // which cannot be read now.
    d->choisirEmploye(1);
    ASSERT_TRUE(testsupport::attendre([&] { return d->lecturesEnCours() == 0; }, 20000));
    auto phrase = [d] { return phraseEchec(d); };
    EXPECT_EQ(phrase(),
              QStringLiteral("Impossible de lire les primes variables : la base de données a refusé la lecture"));
    EXPECT_FALSE(d->boutonPayer()->isEnabled());
    d->_sauvegarder();
    testsupport::attendreRepos();
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM salaires_paiements WHERE employe_id = 1"), "0");

    remettre.dismiss();
    sql("RENAME TABLE folios_de_cote TO folios");
    QPushButton* reessayer = boutonReessayer(d);
    ASSERT_NE(reessayer, nullptr);
    reessayer->click();
    ASSERT_TRUE(testsupport::attendre([&] { return phrase().isEmpty() && d->lecturesEnCours() == 0; }, 20000));
    // Stays at its initial value if type 3 is absent, so a bonus that has gone missing fails the
    // comparison below as well.
    Montant objectif;
    for (const auto& p : d->primesVariables())
        if (p.type.id == 3) objectif = p.montant;
    EXPECT_EQ(objectif, Montant::unites(2000));
    EXPECT_TRUE(d->boutonPayer()->isEnabled());
}

// A catalogue read again with the table gone keeps its rows under the frame's sentence, without the
// server's words; « Réessayer » reads it again.
TEST_F(ActionsPersonnel, UnCatalogueRelanceGardeSesRangsEtLeDit) {
    ouvrirParametres();
    parametres->onglets()->setCurrentWidget(parametres->postes());
    OngletPostes* p = parametres->postes();
    ASSERT_TRUE(testsupport::attendre([&] { return p->chargementsTermines() >= 1; }));
    ASSERT_EQ(p->postes().size(), 3);
    const QString premier = p->postes().first().nom;
    auto phrase = [p] { return phraseEchec(p); };
    // Looks for a label really on show with this exact text: the rows kept in memory are not
    // enough, the user must still see them.
    auto montre = [p](const QString& texte) {
        for (auto* l : p->findChildren<QLabel*>())
            if (l->isVisibleTo(p) && l->text() == texte) return true;
        return false;
    };
    EXPECT_TRUE(montre(premier));
    sql("RENAME TABLE postes TO postes_de_cote");
    auto remettre = qScopeGuard([this] { sql("RENAME TABLE postes_de_cote TO postes"); });
    p->charger();
    ASSERT_TRUE(testsupport::attendre([&] { return p->chargementsTermines() >= 2; }));
    EXPECT_EQ(phrase(), QStringLiteral("Impossible de lire les postes : la base de données a refusé la lecture"));
    // A failed read leaves the previous rows in place instead of emptying the list.
    EXPECT_EQ(p->postes().size(), 3);
    EXPECT_TRUE(montre(premier));
    remettre.dismiss();
    sql("RENAME TABLE postes_de_cote TO postes");
    // Without the button no third load takes place, and the wait below fails the test.
    if (QPushButton* b = boutonReessayer(p)) b->click();
    ASSERT_TRUE(testsupport::attendre([&] { return p->chargementsTermines() >= 3; }));
    EXPECT_TRUE(phrase().isEmpty());
    EXPECT_TRUE(montre(premier));
}

// Two refusals from the same dialog: a deduction above the balance, then a register locked by
// somebody else. Neither writes a payment, and the dialog can still be used once the cause is
// gone.
TEST_F(ActionsPersonnel, DeductionExcessiveEtCaisseVerrouillee) {
    // 35000 advanced, less 5000 and 29999.40 repaid, leaves 0.60.
    sql("INSERT INTO remboursements_avance (employe_id, montant, type, date_remboursement, cree_par) VALUES "
        "(1, 29999.40, 'comptable', CURDATE(), 20)");  // balance 0.60
    ouvrirSalaires();
    ASSERT_TRUE(salairesCharges(1));
    DialogPaiementSalaire* d = dialogPaiement();
    d->choisirEmploye(1);
    ASSERT_TRUE(testsupport::attendre([&] { return d->lecturesEnCours() == 0; }, 20000));
    EXPECT_EQ(d->champDeduction()->text(), "1") << "0.60 shown as a whole number";
    // The field shows 1 for a balance of 0.60, so paying what is displayed would take back more
    // than is due, and it is refused.
    d->boutonPayer()->click();
    ASSERT_TRUE(testsupport::attendre([&] { return avertissement() != nullptr; }));
    EXPECT_EQ(texteAvertissement(), "La déduction dépasse le solde dû par ce salarié.");
    avertissement()->fermer(0);
    ASSERT_TRUE(testsupport::attendre([&] { return avertissement() == nullptr; }));

    d->choisirEmploye(2);
    ASSERT_TRUE(testsupport::attendre([&] { return d->lecturesEnCours() == 0; }, 20000));
    // Locked by user 22, not by the session's user, after the dialog has finished reading: the
    // lock is therefore met when paying.
    sql("UPDATE caisses SET verrouillee_par = 22, verrouillee_depuis = NOW() WHERE id = 3");
    d->boutonPayer()->click();
    ASSERT_TRUE(testsupport::attendre([&] { return avertissement() != nullptr; }, 20000));
    EXPECT_EQ(avertissement()->findChild<QLabel*>()->text().isEmpty(), false);
    // Still the two seeded payments: the locked register let nothing through.
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM salaires_paiements"), "2");
    avertissement()->fermer(0);
    ASSERT_TRUE(testsupport::attendre([&] { return avertissement() == nullptr; }));
    sql("UPDATE caisses SET verrouillee_par = NULL, verrouillee_depuis = NULL WHERE id = 3");
    // Same dialog, same entries: once the lock is lifted the payment goes through.
    d->boutonPayer()->click();
    ASSERT_TRUE(salairesCharges(2));
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM salaires_paiements"), "3");
}

// Goes through the filters, then modifies one payment and tries to cancel two. Loads are counted
// from 1 to 6, so a step added in the middle shifts the numbers awaited after it.
TEST_F(ActionsPersonnel, FiltresTotauxModificationEtAnnulationDesPaiements) {
    ouvrirSalaires();
    ASSERT_TRUE(salairesCharges(1));
    EXPECT_EQ(salaires->texteNombre()->text(), "2 paiement(s)");
    EXPECT_EQ(sansFines(salaires->texteNet()->text()), "165 000");
    // The mode and employee filters act on the rows already loaded, footer included: the checks
    // follow at once, without a wait. The dates, by contrast, need `_charger`.
    salaires->choisirMode(QStringLiteral("mobile"));
    EXPECT_EQ(salaires->texteNombre()->text(), "1 paiement(s)");
    EXPECT_EQ(sansFines(salaires->texteNet()->text()), "85 000");
    salaires->choisirMode(std::nullopt);
    salaires->choisirEmploye(1);
    EXPECT_EQ(salaires->texteNombre()->text(), "0 paiement(s)");
    salaires->choisirEmploye(std::nullopt);
    // Tomorrow as first day is later than the last day of the period, which must give an empty
    // list and not an error.
    salaires->definirDu(QDate::currentDate().addDays(1));
    salaires->_charger();
    ASSERT_TRUE(salairesCharges(2));
    EXPECT_TRUE(salaires->etat().paiements.isEmpty()) << "a first day after the last gives nothing";
    salaires->definirDu(QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
    salaires->_charger();
    ASSERT_TRUE(salairesCharges(3));

    // The mobile payment: modify its base salary.
    SalairePaiement mobile;
    for (const SalairePaiement& p : salaires->etat().paiements)
        if (p.mode_paiement == u"mobile") mobile = p;
    salaires->_ouvrirDialogModif(mobile);
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue<DialogModifierPaiementSalaire>() != nullptr; }));
    auto* m = dialogue<DialogModifierPaiementSalaire>();
    EXPECT_EQ(m->choixMode()->currentData().toString(), "mobile") << "kept though the shop no longer offers it";
    // The net amount is worked out again from the new base: 90000 plus the 5000 of bonuses gives
    // the 95000 read below.
    m->champSalaire()->setText(QStringLiteral("90000"));
    m->boutonEnregistrer()->click();
    ASSERT_TRUE(salairesCharges(4));
    EXPECT_EQ(valeur("SELECT montant_net FROM salaires_paiements WHERE id = :i", {{"i", mobile.id}}), "95000.00");

    // Another user's payment: no cancel action for a cashier; the service refuses it too.
    sql("UPDATE salaires_paiements SET cree_par = 22 WHERE id = :i", {{"i", mobile.id}});
    salaires->_charger();
    ASSERT_TRUE(salairesCharges(5));
    for (const SalairePaiement& p : salaires->etat().paiements)
        if (p.id == mobile.id) {
            EXPECT_FALSE(SalairesEtat::annulable(p, session));
            // Called although the screen would not offer it, to check that the refusal does not
            // rest on a hidden button alone.
            salaires->_annuler(p);
        }
    DialogueSuperpose::ouverts(&fenetre).first()->findChild<QPushButton*>(QStringLiteral("actionConfirmer"))->click();
    // Waits on the sentence and not on a load count, since a refusal is what is expected here.
    ASSERT_TRUE(
        testsupport::attendre([&] { return barre() == "Vous ne pouvez annuler que vos propres opérations."; }, 20000));
    // The remaining payment still has the session's user as its author, so this cancellation is
    // accepted.
    for (const SalairePaiement& p : salaires->etat().paiements)
        if (p.id != mobile.id) salaires->_annuler(p);
    DialogueSuperpose::ouverts(&fenetre).first()->findChild<QPushButton*>(QStringLiteral("actionConfirmer"))->click();
    ASSERT_TRUE(salairesCharges(6));
    EXPECT_EQ(barre(), "Paiement annulé");
    // Cancelling removes the row from the table; the one left is the other user's payment.
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM salaires_paiements"), "1");
}

// With no active employee there is nobody to pay: the request ends with a message and opens no
// dialog.
TEST_F(ActionsPersonnel, SansSalarieActifLeNouveauPaiementEstRefuse) {
    sql("UPDATE employes SET actif = 0");
    // Without this right the button for a new payment is not built, so the accessor returns null
    // and the method has to be called directly.
    session.droits.remove(1318);
    ouvrirSalaires();
    ASSERT_TRUE(salairesCharges(1));
    EXPECT_EQ(salaires->boutonNouveau(), nullptr);
    salaires->_ouvrirDialog();
    EXPECT_EQ(barre(), "Créez d'abord un salarié.");
    EXPECT_EQ(dialogue<DialogPaiementSalaire>(), nullptr);
}

}  // namespace
