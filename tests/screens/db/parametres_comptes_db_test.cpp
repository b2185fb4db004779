// The account pages and the packaging types against the real server: user and waiter editors, the
// default account password, the conversion of a waiter with its employee's job title, deletions, and
// packaging and pallet types.

#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/interrupteur.h"
#include "parametres_fixture.h"
#include "platform/bcrypt.h"
#include "screens/parametres/comptes_communs.h"
#include "screens/parametres/convertir_dialog.h"
#include "screens/parametres/emballages_screen.h"
#include "screens/parametres/serveurs_screen.h"
#include "screens/parametres/utilisateur_dialog.h"
#include "screens/parametres/utilisateurs_screen.h"
#include "screens/shared/session_auth.h"
#include "services/auth/auth_service.h"
#include "services/commun/database_service.h"
#include "support/installation_test.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

// Drives the account, waiter and packaging pages as a user would and checks what ends up in the
// database. The tests seed rows by SQL, open a page by its number, fill in and click its widgets,
// then read the columns back together with the totals and messages on screen. Saving runs in
// background tasks, so a test waits for the dialog to close and the tasks to end before it reads
// anything. They share the fixture's window, its session (an administrator with the full list of
// rights) and an installation file that sets the default password to 482913.
class ComptesDb : public PagesParametresDb {
protected:
    void SetUp() override {
        PagesParametresDb::SetUp();
        // A skip or a fatal failure in the base only returns from the base's own function, so it
        // has to be tested here; without this line the setup would go on with a fixture that is
        // not ready.
        if (IsSkipped() || HasFatalFailure()) return;
        // Written before a page opens: the editors show this password in a label and use it when
        // the password field is left empty.
        ASSERT_TRUE(testsupport::ecrireFichierInstallation(R"({"mot_de_passe_defaut": "482913"})"));
        session.connecterComme(QStringLiteral("admin"), permissions::listeComplete());
        // The seed's administrator edits: the accounts under test are other people's.
        session.id = 1;
    }
    void TearDown() override {
        // GoogleTest runs this after a skipped or failed setup too, so the file does not outlive
        // the test and change the default password of the next one.
        testsupport::effacerFichierInstallation();
        PagesParametresDb::TearDown();
    }
    // Reads the stored hash, not a password. bcrypt salts its hashes, so a test can prove that
    // nothing was rewritten by comparing this text before and after: hashing the same password
    // again would give another text.
    QString hash(const QString& login) {
        return valeur(QStringLiteral("SELECT mot_de_passe FROM utilisateurs WHERE login = :l"), {{"l", login}});
    }
    // Presses the confirm button of the first overlay dialog open over the window. A dialog must
    // already be open, since first() needs a non-empty list.
    void confirmer() {
        auto* b = DialogueSuperpose::ouverts(fenetre.get())
                      .first()
                      ->findChild<QPushButton*>(QStringLiteral("actionConfirmer"));
        ASSERT_TRUE(b);
        b->click();
    }
};

TEST_F(ComptesDb, NouvelUtilisateurAvecLeMotDePasseParDefaut) {
    // The register must exist before the page loads, so that choisirCaisse(3) has an entry to
    // select.
    sql(QStringLiteral("INSERT INTO caisses (id, nom, actif) VALUES (3, 'Bar', 1)"));
    UtilisateursTab* t = ouvrir<UtilisateursScreen>(5)->onglet();
    QPointer<UtilisateurDialog> d = t->ouvrirFormulaire();
    // The label quotes the value written to the installation file during setup, which proves the
    // page reads it from there.
    EXPECT_EQ(d->motDePasse()->findChild<QLabel*>(QStringLiteral("legende"))->text(),
              QStringLiteral("Mot de passe (vide = 482913)"));
    d->nom()->definirTexte(QStringLiteral("Awa Diop"));
    // Typed with spaces around it; the queries below look for the bare 'awa', so the editor has to
    // trim it.
    d->login()->definirTexte(QStringLiteral("  awa "));
    d->choisirCaisse(3);
    d->boutonValider()->click();
    // The dialog may be deleted once closed. The QPointer then turns null, so null is tested first
    // and counts as closed.
    ASSERT_TRUE(testsupport::attendre([&] { return !d || d->estFerme(); }));
    ASSERT_TRUE(attendreTaches());
    // No password was typed, so the stored hash must match the default one.
    EXPECT_TRUE(bcrypt::verifier(QStringLiteral("482913"), hash(QStringLiteral("awa"))));
    // CONCAT_WS skips NULL but keeps empty strings. The two slashes in a row therefore show that
    // prenom was stored as '' and not as NULL, the whole name having gone into nom.
    EXPECT_EQ(valeur(QStringLiteral(
                  "SELECT CONCAT_WS('/', nom, prenom, role, caisse_id, actif) FROM utilisateurs WHERE login = 'awa'")),
              QStringLiteral("Awa Diop//caissier/3/1"));
    // No role was chosen: the editor starts on caissier, and the account gets that role's default
    // rights.
    EXPECT_EQ(valeur(QStringLiteral("SELECT permissions FROM utilisateurs WHERE login = 'awa'")),
              Utilisateur::permissionsEnJson(permissions::permissionsDefautRole(RoleUtilisateur::caissier)));
    // The seed's administrator plus the new account.
    EXPECT_EQ(t->total()->texte(), QStringLiteral("2 utilisateurs"));
}

// The accounts out of reach: the page says the read failed, never "Aucun utilisateur trouvé", and
// reads again when the link returns.
TEST_F(ComptesDb, LectureEchoueeNEstPasUneListeVide) {
    // Hiding the table makes the query fail while the connection itself stays up.
    sql(QStringLiteral("RENAME TABLE utilisateurs TO utilisateurs_caches"));
    UtilisateursScreen* e = ouvrir<UtilisateursScreen>(5);
    // Put back before the first assertion, so that an ASSERT leaving the test early cannot leave
    // the table under its other name.
    sql(QStringLiteral("RENAME TABLE utilisateurs_caches TO utilisateurs"));
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->findChild<QLabel*>(QStringLiteral("aucunUtilisateur")));
    auto* notice = e->findChild<QLabel*>(QStringLiteral("lectureEchouee"));
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->text().startsWith(QStringLiteral("La liste des utilisateurs n'a pas pu être lue")));
    // Emitted by hand to play the return of the link; nothing is clicked, so the page has to start
    // the new read by itself.
    Q_EMIT db().changed();
    // The tab does not exist until a first read has succeeded, hence the null test before the
    // loading state is looked at.
    ASSERT_TRUE(testsupport::attendre([e] { return e->onglet() != nullptr && !e->enChargement(); }));
    attendreChargement(e);
    EXPECT_FALSE(e->comptes().isEmpty());
    EXPECT_FALSE(e->findChild<QLabel*>(QStringLiteral("lectureEchouee")));

    // A failed refresh keeps the list shown, with the notice above it.
    const qsizetype avant = e->comptes().size();
    sql(QStringLiteral("RENAME TABLE utilisateurs TO utilisateurs_caches"));
    // This time the read fails with a list already on screen, which takes another path than the
    // failed first read above.
    e->titreBar()->findChild<QAbstractButton*>(QStringLiteral("actualiser"))->click();
    attendreChargement(e);
    sql(QStringLiteral("RENAME TABLE utilisateurs_caches TO utilisateurs"));
    // The size is compared with the one noted before the failure: an emptied list would pass for a
    // shop without accounts.
    EXPECT_EQ(e->comptes().size(), avant);
    ASSERT_TRUE(e->onglet());
    EXPECT_TRUE(e->findChild<QLabel*>(QStringLiteral("lectureEchouee")));
}

TEST_F(ComptesDb, ModifierSansMotDePasseGardeLeHashEtRogneLeNouveau) {
    // The name is stored in two columns, as nom 'Diop' and prenom 'Awa', to follow how the editor
    // joins them.
    sql(QStringLiteral("INSERT INTO utilisateurs (id, nom, prenom, login, mot_de_passe, role, permissions, actif)"
                       " VALUES (7, 'Diop', 'Awa', 'awa', :h, 'comptable', '[]', 1)"),
        {{"h", *bcrypt::hacher(QStringLiteral("ancien1"))}});
    const QString avant = hash(QStringLiteral("awa"));
    UtilisateursScreen* e = ouvrir<UtilisateursScreen>(5);
    // Looks the account up in the page's list at the moment of the call, so the second opening
    // does not work on a copy taken before the first save. Gives an empty Utilisateur when id 7 is
    // not in the list.
    auto compte = [&] {
        for (const Utilisateur& u : e->comptes())
            if (u.id == 7) return u;
        return Utilisateur{};
    };
    QPointer<UtilisateurDialog> d = e->onglet()->ouvrirFormulaire(compte());
    EXPECT_EQ(d->nom()->texte(), QStringLiteral("Awa Diop"));
    // Nothing was touched, yet the save still writes: the joined name goes back into the table
    // below.
    d->boutonValider()->click();
    ASSERT_TRUE(testsupport::attendre([&] { return !d || d->estFerme(); }));
    ASSERT_TRUE(attendreTaches());
    EXPECT_EQ(hash(QStringLiteral("awa")), avant);
    // 'Diop' and 'Awa' come back as nom 'Awa Diop' with an empty prenom. CONCAT gives NULL as soon
    // as one part is NULL, so this also proves that prenom is an empty string.
    EXPECT_EQ(valeur(QStringLiteral("SELECT CONCAT(nom, '/', prenom) FROM utilisateurs WHERE id = 7")),
              QStringLiteral("Awa Diop/"));

    d = e->onglet()->ouvrirFormulaire(compte());
    // Both fields get the same spaces; the hash must match the bare 'secret', so trimming comes
    // before hashing.
    d->motDePasse()->definirTexte(QStringLiteral("  secret  "));
    d->confirmation()->definirTexte(QStringLiteral("  secret  "));
    d->boutonValider()->click();
    ASSERT_TRUE(testsupport::attendre([&] { return !d || d->estFerme(); }));
    ASSERT_TRUE(attendreTaches());
    EXPECT_TRUE(bcrypt::verifier(QStringLiteral("secret"), hash(QStringLiteral("awa"))));
}

// Signed in on this post as the account being edited: a new login or a new password closes the
// session (the saved session no longer matches the account), a new name alone keeps it.
struct CasSoiMeme {
    // Also becomes the end of the test's name, so it must be unique and made of letters and
    // digits.
    const char* nom;
    const char* login;       // nullptr: unchanged
    const char* motDePasse;  // nullptr: none typed
    // The result expected after the save: true when the session must be closed.
    bool deconnecte;
};
// GoogleTest finds this overload by argument lookup and prints the case's name; otherwise it would
// dump the bytes of the struct.
void PrintTo(const CasSoiMeme& c, std::ostream* os) { *os << c.nom; }
// ComptesDb is already a test class, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class ComptePropre : public ComptesDb, public ::testing::WithParamInterface<CasSoiMeme> {};

TEST_P(ComptePropre, UnNouvelIdentifiantOuMotDePasseFermeLaSession) {
    const CasSoiMeme& c = GetParam();
    // A real bcrypt hash is needed here, because the test signs in with this password through the
    // service.
    sql(QStringLiteral("INSERT INTO utilisateurs (id, nom, prenom, login, mot_de_passe, role, actif) VALUES "
                       "(40, 'Diop', 'Awa', 'awa', :h, 'admin', 1)"),
        {{"h", *bcrypt::hacher(QStringLiteral("secret1"))}});
    AuthService auth(db());
    ASSERT_TRUE(auth.connecter(QStringLiteral("awa"), QStringLiteral("secret1")).success);
    SessionAuth soi(auth);
    // The page now sees the real signed-in account instead of the fixture's session, so that
    // account 40 edits itself.
    sv.session = &soi;
    // Declared after auth and soi, so it runs before they are destroyed, also when an ASSERT
    // leaves early. Without it the fixture would keep a pointer to a session that no longer
    // exists.
    const auto remettre = qScopeGuard([&] {
        sv.session = &session;
        auth.deconnecter();
    });
    UtilisateursScreen* e = ouvrir<UtilisateursScreen>(5);
    ASSERT_TRUE(e);
    Utilisateur compte;
    for (const Utilisateur& u : e->comptes())
        if (u.id == 40) compte = u;
    // Stops here if the loop found nothing: an empty account would open the editor on something
    // other than account 40.
    ASSERT_EQ(compte.id, 40);
    QPointer<UtilisateurDialog> d = e->onglet()->ouvrirFormulaire(compte);
    // The name changes in every case, so the first one also has something to save and shows that a
    // save alone does not sign out.
    d->nom()->definirTexte(QStringLiteral("Awa Koné"));
    if (c.login) d->login()->definirTexte(QString::fromUtf8(c.login));
    if (c.motDePasse) {
        d->motDePasse()->definirTexte(QString::fromUtf8(c.motDePasse));
        d->confirmation()->definirTexte(QString::fromUtf8(c.motDePasse));
    }
    d->boutonValider()->click();
    ASSERT_TRUE(testsupport::attendre([&] { return !d || d->estFerme(); }));
    ASSERT_TRUE(attendreTaches());
    // The change is written even when it closes the session.
    EXPECT_EQ(valeur(QStringLiteral("SELECT nom FROM utilisateurs WHERE id = 40")), QStringLiteral("Awa Koné"));
    // The service and the session object built on it must agree: when signed out, there is no user
    // id left either.
    EXPECT_EQ(auth.estAuthentifie(), !c.deconnecte);
    EXPECT_EQ(soi.userId().has_value(), !c.deconnecte);
}

// One case per kind of change: name alone, login, password. The lambda turns each case's nom into
// the test's name.
INSTANTIATE_TEST_SUITE_P(Cas, ComptePropre,
                         ::testing::Values(CasSoiMeme{"nouveauNom", nullptr, nullptr, false},
                                           CasSoiMeme{"nouvelIdentifiant", "awa.diop", nullptr, true},
                                           CasSoiMeme{"nouveauMotDePasse", nullptr, "secret2", true}),
                         [](const auto& i) { return std::string(i.param.nom); });

// Without 914 the service refuses the new account: the editor stays open with what was typed.
TEST_F(ComptesDb, EnregistrementRefuseGardeLEditeurOuvert) {
    session.connecterComme(QStringLiteral("gerant"), {9, 903, 915});
    UtilisateursTab* t = ouvrir<UtilisateursScreen>(5)->onglet();
    // The page offers no button without the right. The form is therefore opened by a direct call,
    // which takes the save as far as the service's own refusal.
    EXPECT_EQ(t->boutonAjouter(), nullptr);
    QPointer<UtilisateurDialog> d = t->ouvrirFormulaire();
    d->nom()->definirTexte(QStringLiteral("Awa Diop"));
    d->login()->definirTexte(QStringLiteral("awa"));
    d->choisirRole(RoleUtilisateur::comptable);
    d->boutonValider()->click();
    // Only the tasks are waited for, not the closing of the dialog, since here it must stay open.
    ASSERT_TRUE(attendreTaches());
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->estFerme());
    // Enabled again once the refusal is back, so the user can correct the form and retry.
    EXPECT_TRUE(d->boutonValider()->isEnabled());
    EXPECT_EQ(d->login()->texte(), QStringLiteral("awa"));
    EXPECT_EQ(messageBarre(), QStringLiteral("Vous n'avez pas le droit de créer un compte."));
    EXPECT_EQ(compter(QStringLiteral("utilisateurs"), QStringLiteral("login = 'awa'")), 0);
}

// A manager may edit accounts but not set the password of one that holds a right he lacks: the editor
// says why and the stored password stays.
TEST_F(ComptesDb, LeMotDePasseDUnComptePlusFortEstRefuseAvecSaPhrase) {
    sql(QStringLiteral("INSERT INTO caisses (id, nom, actif) VALUES (3, 'Bar', 1)"));
    // The account holds rights 1, 101 and 116 while the manager below has 1 and 101 but not 116:
    // that single missing right is enough for the refusal.
    sql(QStringLiteral("INSERT INTO utilisateurs (id, nom, prenom, login, mot_de_passe, role, caisse_id, permissions, "
                       "actif) VALUES (8, 'Diop', 'Awa', 'awa', :h, 'caissier', 3, '[1,101,116]', 1)"),
        {{"h", *bcrypt::hacher(QStringLiteral("ancien1"))}});
    session.connecterComme(QStringLiteral("gerant"), {9, 903, 915, 1, 101});  // signed in as account 7
    // Kept to prove at the end that the hash is the same text, not just another hash.
    const QString avant = hash(QStringLiteral("awa"));
    UtilisateursScreen* e = ouvrir<UtilisateursScreen>(5);
    Utilisateur compte;
    for (const Utilisateur& u : e->comptes())
        if (u.id == 8) compte = u;
    ASSERT_EQ(compte.id, 8);
    QPointer<UtilisateurDialog> d = e->onglet()->ouvrirFormulaire(compte);
    // Both fields agree, so the form's own check has nothing to object to and the refusal comes
    // from the comparison of rights.
    d->motDePasse()->definirTexte(QStringLiteral("prise-1"));
    d->confirmation()->definirTexte(QStringLiteral("prise-1"));
    d->boutonValider()->click();
    ASSERT_TRUE(attendreTaches());
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->estFerme());
    EXPECT_EQ(messageBarre(), QStringLiteral("Vous ne pouvez pas changer le mot de passe ni l'identifiant d'un compte "
                                             "qui a des droits que vous n'avez pas."));
    EXPECT_EQ(hash(QStringLiteral("awa")), avant);
}

TEST_F(ComptesDb, SuppressionEtActivation) {
    sql(
        QStringLiteral("INSERT INTO utilisateurs (id, nom, login, mot_de_passe, role, permissions, actif) VALUES"
                       " (7, 'Yao', 'yao', 'x', 'gerant', '[]', 1)"));
    UtilisateursScreen* e = ouvrir<UtilisateursScreen>(5);
    UtilisateursTab* t = e->onglet();
    CarteCompte* carte = nullptr;
    for (auto* c : t->findChildren<CarteCompte*>())
        if (c->compteId() == 7) carte = c;
    ASSERT_TRUE(carte);
    // The switch on the card saves at once, with no dialog in between: actif goes from 1 to 0.
    carte->interrupteur()->click();
    ASSERT_TRUE(attendreTaches());
    EXPECT_EQ(valeur(QStringLiteral("SELECT actif FROM utilisateurs WHERE id = 7")), QStringLiteral("0"));
    // The seed's administrator is the one still active; account 7 stays in the list, switched off.
    EXPECT_EQ(t->actifs()->texte(), QStringLiteral("1 actif"));
    // The card is searched again because the save may have rebuilt the list, and the pointer found
    // earlier could then be dangling.
    for (auto* c : t->findChildren<CarteCompte*>())
        if (c->compteId() == 7) c->boutonSupprimer()->click();
    // The message is taken as the last label found in the dialog, so a label added after it would
    // break this check.
    const auto texte = DialogueSuperpose::ouverts(fenetre.get()).first()->findChildren<QLabel*>().last()->text();
    EXPECT_EQ(texte, QStringLiteral("Le compte de Yao sera définitivement supprimé."));
    confirmer();
    ASSERT_TRUE(attendreTaches());
    EXPECT_EQ(compter(QStringLiteral("utilisateurs"), QStringLiteral("id = 7")), 0);
    EXPECT_EQ(e->comptes().size(), 1);
    EXPECT_EQ(t->total()->texte(), QStringLiteral("1 utilisateur"));
}

TEST_F(ComptesDb, ConversionDUnServeurEtPosteDeLEmploye) {
    // Register 4 is inactive, to check that the sheet leaves it out.
    sql(QStringLiteral("INSERT INTO caisses (id, nom, actif) VALUES (3, 'Bar', 1), (4, 'Ancienne', 0)"));
    // The waiter is inactive as well: he is still offered for conversion, and the conversion does
    // not switch him on.
    sql(
        QStringLiteral("INSERT INTO utilisateurs (id, nom, login, mot_de_passe, role, permissions, actif) VALUES"
                       " (8, 'KONE Ibrahim', 'ibrahim', 'h', 'serveur', '[]', 0)"));
    // Linked by utilisateur_id, which is how the job title below is expected to follow the
    // account's new role.
    sql(QStringLiteral(
        "INSERT INTO employes (nom, prenom, poste, utilisateur_id) VALUES ('KONE', 'Ibrahim', 'Serveur', 8)"));
    UtilisateursScreen* e = ouvrir<UtilisateursScreen>(5);
    e->onglet()->ouvrirConvertir();
    // The sheet does not open within the call, so the test waits for it to appear over the window.
    ASSERT_TRUE(testsupport::attendre([&] { return !FeuilleBas::ouvertes(fenetre.get()).isEmpty(); }));
    QPointer<ConvertirDialog> d = qobject_cast<ConvertirDialog*>(FeuilleBas::ouvertes(fenetre.get()).first());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->listeServeurs()->liste()->currentText(), QStringLiteral("KONE Ibrahim (ibrahim)"));
    EXPECT_EQ(d->listeCaisses()->liste()->count(), 1);  // the inactive register is not offered
    // The role starts on caissier, which needs a register. With none chosen, the click shows the
    // error and no conversion starts.
    d->boutonConvertir()->click();
    EXPECT_EQ(d->listeCaisses()->erreur(), QStringLiteral("Caisse requise pour un caissier"));
    EXPECT_FALSE(d->conversion());
    d->choisirCaisse(3);
    d->choisirRole(RoleUtilisateur::admin);
    d->boutonConvertir()->click();
    ASSERT_TRUE(testsupport::attendre([&] { return !d || d->estFerme(); }));
    // The sheet closing is not enough: the page must also have reloaded and no task may still be
    // running.
    ASSERT_TRUE(testsupport::attendre([&] { return !e->enChargement() && tache::enCours() == 0; }));
    EXPECT_EQ(valeur(QStringLiteral("SELECT CONCAT_WS('/', role, COALESCE(caisse_id, '-'), actif, mot_de_passe) FROM "
                                    "utilisateurs WHERE id = 8")),
              QStringLiteral("admin/3/0/h"));  // an administrator sells too: the register chosen stays
    // The waiter's empty list of rights is replaced by the full one that goes with the
    // administrator role.
    EXPECT_EQ(valeur(QStringLiteral("SELECT permissions FROM utilisateurs WHERE id = 8")),
              Utilisateur::permissionsEnJson(permissions::listeComplete()));
    EXPECT_EQ(valeur(QStringLiteral("SELECT poste FROM employes WHERE utilisateur_id = 8")),
              QStringLiteral("Administrateur"));
    EXPECT_EQ(e->comptes().size(), 2);

    // No waiter left: the conversion says so instead of opening.
    e->onglet()->ouvrirConvertir();
    // Here the wait is for an overlay dialog, not for a sheet as above; its object name tells
    // which message it is.
    ASSERT_TRUE(testsupport::attendre([&] { return !DialogueSuperpose::ouverts(fenetre.get()).isEmpty(); }));
    EXPECT_EQ(DialogueSuperpose::ouverts(fenetre.get()).first()->objectName(), QStringLiteral("aucunServeur"));
}

TEST_F(ComptesDb, ServeurNouveauEtModifie) {
    ServeursScreen* e = ouvrir<ServeursScreen>(6);
    ServeursTab* t = e->onglet();
    EXPECT_EQ(t->total()->texte(), QStringLiteral("0 serveur"));
    QPointer<ServeurDialog> d = t->ouvrirFormulaire();
    EXPECT_EQ(d->titre(), QStringLiteral("Nouveau serveur"));
    // Traced through the form: the extra spaces go, the first word is put in capitals and the
    // others get a capital initial, giving 'MARTIN Paul Henri'. The last word becomes the proposed
    // login, 'Henri'.
    d->nom()->definirTexte(QStringLiteral("  martin   paul henri "));
    // The login is proposed when the name field loses the focus. The event is sent by hand so that
    // the test does not depend on the window really having the focus.
    QFocusEvent sortie(QEvent::FocusOut);
    QCoreApplication::sendEvent(d->nom()->edit(), &sortie);
    EXPECT_EQ(d->login()->texte(), QStringLiteral("Henri"));
    // Five characters, one below the minimum: the click shows the error and the form stays open.
    d->motDePasse()->definirTexte(QStringLiteral("abcde"));
    d->boutonValider()->click();
    EXPECT_EQ(d->motDePasse()->erreur(), QStringLiteral("6 caractères minimum"));
    // An empty password is accepted and means the default one; the confirmation is then not
    // compared, whatever it holds.
    d->motDePasse()->definirTexte(QString());
    d->confirmation()->definirTexte(QStringLiteral("ignorée"));
    d->boutonValider()->click();
    ASSERT_TRUE(testsupport::attendre([&] { return !d || d->estFerme(); }));
    ASSERT_TRUE(attendreTaches());
    EXPECT_TRUE(bcrypt::verifier(QStringLiteral("482913"), hash(QStringLiteral("Henri"))));
    EXPECT_EQ(valeur(QStringLiteral(
                  "SELECT CONCAT_WS('/', nom, prenom, role, permissions) FROM utilisateurs WHERE login = 'Henri'")),
              QStringLiteral("MARTIN Paul Henri//serveur/[]"));
    EXPECT_EQ(t->total()->texte(), QStringLiteral("1 serveur"));
    EXPECT_EQ(t->actifs()->texte(), QStringLiteral("1 actif"));

    // An existing waiter: the name is rewritten as one `nom`, the password trimmed.
    sql(
        QStringLiteral("UPDATE utilisateurs SET nom = 'MARTIN', prenom = 'Paul', caisse_id = 3, permissions = '[14]'"
                       " WHERE login = 'Henri'"));
    // The row was changed behind the page's back, so the page is opened again to load it.
    e = ouvrir<ServeursScreen>(6);
    d = e->onglet()->ouvrirFormulaire(e->serveurs().first());
    EXPECT_EQ(d->nom()->texte(), QStringLiteral("Paul MARTIN"));
    d->motDePasse()->definirTexte(QStringLiteral("  abcdef  "));
    d->confirmation()->definirTexte(QStringLiteral("  abcdef  "));
    d->boutonValider()->click();
    ASSERT_TRUE(testsupport::attendre([&] { return !d || d->estFerme(); }));
    ASSERT_TRUE(attendreTaches());
    EXPECT_TRUE(bcrypt::verifier(QStringLiteral("abcdef"), hash(QStringLiteral("Henri"))));
    // Register 3 and right 14 were set by SQL just above. Saving from the waiter form clears both,
    // leaving a NULL register, shown as '-', and an empty list.
    EXPECT_EQ(valeur(QStringLiteral(
                  "SELECT CONCAT_WS('/', nom, prenom, COALESCE(caisse_id, '-'), permissions) FROM utilisateurs"
                  " WHERE login = 'Henri'")),
              QStringLiteral("Paul MARTIN//-/[]"));
}

TEST_F(ComptesDb, ServeurSupprime) {
    sql(
        QStringLiteral("INSERT INTO utilisateurs (id, nom, login, mot_de_passe, role, permissions, actif) VALUES"
                       " (8, 'ALI', 'ali', 'h', 'serveur', '[]', 1), (9, 'AWA', 'awa', 'h', 'serveur', '[]', 1)"));
    ServeursScreen* e = ouvrir<ServeursScreen>(6);
    EXPECT_EQ(e->onglet()->total()->texte(), QStringLiteral("2 serveurs"));
    // Either of the two waiters may come first; the checks below count rows, so they do not depend
    // on the order.
    e->onglet()->confirmerSuppression(e->serveurs().first());
    confirmer();
    ASSERT_TRUE(attendreTaches());
    EXPECT_EQ(compter(QStringLiteral("utilisateurs"), QStringLiteral("role = 'serveur'")), 1);
    EXPECT_EQ(e->onglet()->total()->texte(), QStringLiteral("1 serveur"));
}

TEST_F(ComptesDb, EmballagesEtPalettes) {
    // The second type is 'Palette' with a capital, which is not the value the page compares with.
    sql(
        QStringLiteral("INSERT INTO emballages (id, nom, type, valeur, actif, livrable) VALUES"
                       " (1, 'Casier', 'emballage', 1500, 1, 1), (2, 'Fût', 'Palette', 0, 1, 1)"));
    EmballagesScreen* e = ouvrir<EmballagesScreen>(4);
    EmballagesTab* t = e->onglet();
    // A type other than exactly "palette" is listed with packaging; no pallet, no badge.
    EXPECT_EQ(t->onglets()->badge(0), 2);
    EXPECT_EQ(t->onglets()->badge(1), 0);
    EXPECT_EQ(t->liste(1)->findChild<QLabel*>(QStringLiteral("texteVide"))->text(),
              QStringLiteral("Aucune palette configurée"));

    t->ouvrirFormulaire(QStringLiteral("palette"));
    QPointer<DialogueSuperpose> d = DialogueSuperpose::ouverts(fenetre.get()).first();
    // isVisibleTo asks whether the switch is hidden within the dialog, whether or not the window
    // itself is on screen.
    EXPECT_FALSE(d->findChild<Interrupteur*>(QStringLiteral("livrable"))->isVisibleTo(d));
    auto* nom = d->findChild<ChampTexte*>(QStringLiteral("nom"));
    auto* valeurChamp = d->findChild<ChampTexte*>(QStringLiteral("valeur"));
    // Spaces alone count as an empty name.
    nom->definirTexte(QStringLiteral("   "));
    d->findChild<QPushButton*>(QStringLiteral("valider"))->click();
    EXPECT_EQ(nom->erreur(), QStringLiteral("Requis"));
    nom->definirTexte(QStringLiteral("  Palette bois "));
    // The field keeps the digits and drops the rest: '12 a,000' becomes '12000', so the comma does
    // not act as a decimal mark.
    valeurChamp->definirTexte(QStringLiteral("12 a,000"));
    EXPECT_EQ(valeurChamp->texte(), QStringLiteral("12000"));
    d->findChild<QPushButton*>(QStringLiteral("valider"))->click();
    ASSERT_TRUE(testsupport::attendre([&] { return !d || d->isHidden(); }));
    ASSERT_TRUE(attendreTaches());
    // livrable is stored as 1 although a pallet's form hides that switch.
    EXPECT_EQ(
        valeur(QStringLiteral(
            "SELECT CONCAT_WS('/', nom, type, valeur, actif, livrable) FROM emballages WHERE nom = 'Palette bois'")),
        QStringLiteral("Palette bois/palette/12000.00/1/1"));
    EXPECT_EQ(t->onglets()->badge(1), 1);

    // Editing the odd row from the packaging tab writes "emballage"; an empty value writes 0.
    Emballage fut;
    for (const Emballage& x : e->types())
        if (x.id == 2) fut = x;
    // The first argument decides the type that is written, not the one the row had: 'Palette'
    // becomes 'emballage'.
    t->ouvrirFormulaire(QStringLiteral("emballage"), fut);
    d = DialogueSuperpose::ouverts(fenetre.get()).first();
    d->findChild<ChampTexte*>(QStringLiteral("valeur"))->definirTexte(QString());
    d->findChild<Interrupteur*>(QStringLiteral("livrable"))->click();
    d->findChild<QPushButton*>(QStringLiteral("valider"))->click();
    ASSERT_TRUE(testsupport::attendre([&] { return !d || d->isHidden(); }));
    ASSERT_TRUE(attendreTaches());
    EXPECT_EQ(valeur(QStringLiteral("SELECT CONCAT_WS('/', type, valeur, livrable) FROM emballages WHERE id = 2")),
              QStringLiteral("emballage/0.00/0"));

    Emballage casier;
    for (const Emballage& x : e->types())
        if (x.id == 1) casier = x;
    // Works without a dialog and saves at once, turning livrable from 1 to 0.
    t->toggleLivrable(casier);
    ASSERT_TRUE(attendreTaches());
    EXPECT_EQ(valeur(QStringLiteral("SELECT livrable FROM emballages WHERE id = 1")), QStringLiteral("0"));
    // casier is the copy taken before the switch; its id and name, which the deletion and its
    // message rely on, have not changed.
    t->confirmerSuppression(casier);
    EXPECT_EQ(DialogueSuperpose::ouverts(fenetre.get()).first()->findChildren<QLabel*>().last()->text(),
              QStringLiteral("« Casier » sera définitivement supprimé."));
    confirmer();
    ASSERT_TRUE(attendreTaches());
    EXPECT_EQ(compter(QStringLiteral("emballages"), QStringLiteral("id = 1")), 0);
    // Down from 2 to 1: 'Fût' is the one left on the packaging tab.
    EXPECT_EQ(t->onglets()->badge(0), 1);
}

}  // namespace
