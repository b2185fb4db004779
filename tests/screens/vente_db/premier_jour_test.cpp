// A shop's first day through the screens, on a database as the installation leaves it: the owner signs in
// with the initial password, chooses his own, creates a register, gives it to himself on the users page
// and sells at the till in his own name.

#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "faux_peripheriques.h"
#include "platform/preferences.h"
#include "screens/auth/forcer_changement_mdp_screen.h"
#include "screens/auth/login_screen.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/parametres/caisse_vente_screen.h"
#include "screens/parametres/comptes_communs.h"
#include "screens/parametres/utilisateur_dialog.h"
#include "screens/parametres/utilisateurs_screen.h"
#include "screens/shared/session_auth.h"
#include "screens/shared/widgets/clavier_billets.h"
#include "screens/vente/dialog_paiement.h"
#include "screens/vente/vente_screen.h"
#include "services/auth/auth_service.h"
#include "services_de_test.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/db/base_de_test.h"
#include "support/installation_test.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixture that runs real screens against the test database, with an AuthService and SessionAuth of
// its own. One window is the parent of the screens and the dashboard, so dialogs can be found by
// searching from it. The signed-in state lives in auth_, and the scenario depends on it from the
// login to the final sale.
class PremierJour : public testsupport::BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        // A skip or fatal failure in the base SetUp does not stop this function by itself, so it
        // must return before using db(). TearDown still runs after such a return, with the
        // pointers below left null.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(testsupport::ecrireFichierInstallation(
            R"({"mot_de_passe_initial": "admin", "mot_de_passe_defaut": "482915"})"));
        // Session values left in the preferences by an earlier run would start this one with
        // somebody's account or register already set.
        for (const char* cle : {"user_id", "user_role", "permissions", "caisse_id", "caisse_nom",
                                "user_doit_changer_mdp", "session_sceau", "vente_mode_grille"})
            preferences::supprimer(QString::fromLatin1(cle));
        preferences::ecrire(QStringLiteral("vente_mode_grille"), false);
        auth_ = std::make_unique<AuthService>(db());
        // SessionAuth is built on *auth_, so auth_ must be created first and released last.
        // TearDown keeps that order.
        session_ = std::make_unique<SessionAuth>(*auth_);
        sv_.db = &db();
        sv_.session = session_.get();
        fenetre_ = std::make_unique<QWidget>();
        fenetre_->resize(1280, 800);
        fenetre_->show();
    }
    void TearDown() override {
        // The dashboard is a Qt child of the window and is also owned by a unique_ptr. It has to
        // go first: deleting the window first would delete the dashboard too, and this reset would
        // then delete it a second time.
        tableau_.reset();
        fenetre_.reset();
        // Background tasks are waited for while the session, the auth service and the database
        // still exist.
        tache::attendreFin();
        if (auth_) auth_->deconnecter();
        session_.reset();
        auth_.reset();
        preferences::supprimer(QStringLiteral("vente_mode_grille"));
        testsupport::effacerFichierInstallation();
        BaseDeDonneesTest::TearDown();
    }

    // The main page on a module and tab, once its page is at rest.
    QWidget* aller(int module, int tab) {
        // The dashboard is built on the first call, which the test makes after signing in and
        // changing the password. Later calls reuse it and just navigate.
        if (!tableau_) {
            tableau_ = std::make_unique<DashboardScreen>(
                sv_, false, [] {}, fenetre_.get());
            tableau_->resize(fenetre_->size());
            tableau_->show();
        }
        tableau_->naviguerVers(module, tab);
        testsupport::attendre([] { return tache::enCours() == 0; });
        testsupport::attendreRepos();
        return tableau_->pageCourante();
    }

    std::unique_ptr<AuthService> auth_;
    std::unique_ptr<SessionAuth> session_;
    // Holds plain pointers to the database and to session_, and owns neither.
    ServicesDeTest sv_;
    std::unique_ptr<QWidget> fenetre_;
    std::unique_ptr<DashboardScreen> tableau_;
};

TEST_F(PremierJour, LeProprietaireSeDonneUneCaisseEtVend) {
    // The price of 500 matters later: two units make the 1000 that is paid with a single note.
    sql(
        QStringLiteral("INSERT INTO tarifs (nom, categorie, stock_actuel, pv_standard) "
                       "VALUES ('Castel 65cl', 'Bières', 24, 500)"));

    // The installation's initial password, then a password of his own.
    {
        LoginScreen connexion(sv_, fenetre_.get());
        connexion.resize(fenetre_->size());
        connexion.show();
        ASSERT_TRUE(testsupport::attendre([&] { return !connexion.utilisateurs().isEmpty(); }));
        QComboBox* liste = connexion.listeIdentifiants();
        liste->setCurrentIndex(liste->count() - 1);
        // QComboBox emits activated for a user's choice, not for setCurrentIndex, so the signal is
        // sent by hand.
        Q_EMIT liste->activated(liste->count() - 1);
        connexion.champLogin()->setText(QStringLiteral("admin"));
        connexion.champMotDePasse()->setText(QStringLiteral("admin"));
        connexion.connecter();
        // The screen stops being busy whether the login succeeded or not. The assertions on auth_
        // after this block tell the two apart.
        ASSERT_TRUE(testsupport::attendre([&] { return !connexion.occupe(); }));
    }
    ASSERT_TRUE(auth_->estAuthentifie());
    ASSERT_TRUE(auth_->doitChangerMotDePasse());
    {
        ForcerChangementMdpScreen changement(*session_, fenetre_.get());
        changement.show();
        changement.champNouveau()->setText(QStringLiteral("cave-akwaba"));
        changement.champConfirmation()->setText(QStringLiteral("cave-akwaba"));
        changement.valider();
        // On success the page stays busy until the root replaces it.
        ASSERT_TRUE(testsupport::attendre([&] { return !auth_->doitChangerMotDePasse() || !changement.occupe(); }));
        ASSERT_TRUE(tache::attendreFin());
        ASSERT_FALSE(auth_->doitChangerMotDePasse()) << changement.messageErreur()->text().toStdString();
    }

    // A register, made on its settings page.
    auto* caisses = qobject_cast<CaisseVenteScreen*>(aller(9, 7));
    ASSERT_TRUE(caisses);
    ASSERT_TRUE(caisses->onglet());
    caisses->onglet()->boutonAjouter()->click();
    ASSERT_TRUE(testsupport::attendre([&] { return caisses->onglet()->caisses().size() == 1; }));
    // The click created the register without a name being typed, and the row is looked up by the
    // name it received. Text that is not a number converts to 0, which the next assertion rejects.
    const qint64 caisse = valeur(QStringLiteral("SELECT id FROM caisses WHERE nom = 'Caisse 1'")).toLongLong();
    ASSERT_GT(caisse, 0);

    // His own card on the users page: the register chosen, the account saved as the editor shows it.
    auto* utilisateurs = qobject_cast<UtilisateursScreen*>(aller(9, 5));
    ASSERT_TRUE(utilisateurs);
    ASSERT_TRUE(utilisateurs->onglet());
    CarteCompte* carte = nullptr;
    // Cards are matched by account id against the signed-in user, not by position or displayed
    // name.
    for (CarteCompte* c : utilisateurs->onglet()->findChildren<CarteCompte*>())
        if (c->compteId() == *auth_->userId()) carte = c;
    ASSERT_TRUE(carte);
    ASSERT_TRUE(carte->boutonModifier()->isEnabled());
    carte->boutonModifier()->click();
    UtilisateurDialog* d = nullptr;
    ASSERT_TRUE(testsupport::attendre([&] {
        d = fenetre_->findChild<UtilisateurDialog*>();
        return d != nullptr;
    }));
    // The dialog may be deleted once it closes. QPointer then becomes null, so the wait below
    // accepts either a closed or a destroyed dialog without touching freed memory.
    QPointer<UtilisateurDialog> garde(d);
    // isVisibleTo checks that the list is not hidden inside the dialog, even if the dialog itself
    // is not on screen yet.
    ASSERT_TRUE(d->listeCaisses()->isVisibleTo(d));
    QComboBox* choix = d->listeCaisses()->liste();
    const int i = choix->findText(QStringLiteral("Caisse 1"));
    ASSERT_GE(i, 0);
    choix->setCurrentIndex(i);
    Q_EMIT choix->activated(i);
    d->boutonValider()->click();
    ASSERT_TRUE(testsupport::attendre([&] { return !garde || garde->estFerme(); }));
    // A closed dialog does not prove that background work has ended, so the checks wait until no
    // task is running.
    ASSERT_TRUE(testsupport::attendre([] { return tache::enCours() == 0; }));
    EXPECT_EQ(valeur(QStringLiteral("SELECT caisse_id FROM utilisateurs WHERE login = 'admin'")),
              QString::number(caisse));
    // The running session must know the new register too, without a new login. The role is checked
    // because saving one's own account must not change it.
    EXPECT_EQ(auth_->caisseId(), caisse);
    EXPECT_EQ(auth_->role(), QStringLiteral("admin"));

    // The till opens on his register and sells in his name.
    auto* vente = qobject_cast<VenteScreen*>(aller(1, 0));
    ASSERT_TRUE(vente);
    // The till loads its data asynchronously; the page and product list are read after at least
    // one load has finished.
    ASSERT_TRUE(testsupport::attendre([&] { return vente->etat()->chargementsTermines() > 0; }, 20000));
    ASSERT_EQ(vente->page(), VenteScreen::Page::caisse);
    ASSERT_FALSE(vente->etat()->_donnees()._produits.isEmpty());
    // Adding the same product twice gives 2 x 500 = 1000.
    for (int n = 0; n < 2; ++n) vente->etat()->_ajouterProduitDirect(vente->etat()->_donnees()._produits.first());
    testsupport::attendreRepos();
    ASSERT_TRUE(vente->boutonSansFacture()->isEnabled());
    QTest::mouseClick(vente->boutonSansFacture(), Qt::LeftButton);
    // The payment dialog is looked up right after the click with no wait, so it has to open within
    // the click itself.
    DialogPaiement* paiement = DialogPaiement::ouvert(fenetre_.get());
    ASSERT_TRUE(paiement);
    // The note is found by its object name and equals the total exactly.
    auto* billet = paiement->clavier()->findChild<QAbstractButton*>(QStringLiteral("billet_1000"));
    ASSERT_TRUE(billet);
    QTest::mouseClick(billet, Qt::LeftButton);
    paiement->confirmer();
    const QString encaissements = QStringLiteral("FROM folios WHERE type_folio = 'encaissement'");
    ASSERT_TRUE(testsupport::attendre(
        [&] { return valeur(QStringLiteral("SELECT COUNT(*) ") + encaissements) == QStringLiteral("1"); }, 20000));
    // One string checks register, seller and amount together: register 3 and user 1 would give
    // 3/1/1000.00.
    EXPECT_EQ(valeur(QStringLiteral("SELECT CONCAT(caisse_id, '/', cree_par, '/', montant_total) ") + encaissements),
              QStringLiteral("%1/%2/1000.00").arg(caisse).arg(*auth_->userId()));
    // Dialogs still open after the sale are closed and remaining tasks finished before TearDown
    // destroys the screens.
    for (DialogueSuperpose* o : DialogueSuperpose::ouverts(fenetre_.get())) o->fermer(0);
    tache::attendreFin();
}

}  // namespace
