// The login screen against the real server: its faces, the identifier list and the sign-in.

#include "screens/auth/login_screen.h"
#include "screens/shared/session_auth.h"
#include "platform/installation.h"
#include "services/auth/auth_service.h"
#include "services/commun/database_service.h"
#include "services_de_test.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/db/base_de_test.h"
#include "support/installation_test.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class LoginDb : public testsupport::BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        ASSERT_TRUE(testsupport::ecrireFichierInstallation(R"({"mot_de_passe_initial": "admin"})"));
    }
    // The screen goes before the database it reads.
    void TearDown() override {
        ecran_.reset();
        fenetre_.reset();
        BaseDeDonneesTest::TearDown();
    }
    // Accounts given as rows of (nom, prenom, login, mot_de_passe, role, permissions, actif, tentatives_echouees).
    void comptes(const QString& lignes) {
        sql(QStringLiteral("INSERT INTO utilisateurs (nom, prenom, login, mot_de_passe, role, permissions, actif, "
                           "tentatives_echouees) VALUES ") +
            lignes);
    }
    // The sign-in screen over this test's database, shown in a 480 × 600 window.
    LoginScreen& ouvrir() {
        auth_ = std::make_unique<AuthService>(db());
        session_ = std::make_unique<SessionAuth>(*auth_);
        sv_.session = session_.get();
        sv_.db = &db();
        fenetre_ = std::make_unique<QWidget>();
        fenetre_->resize(480, 600);
        ecran_ = std::make_unique<LoginScreen>(sv_, fenetre_.get());
        ecran_->resize(480, 600);
        fenetre_->show();
        return *ecran_;
    }
    AuthService& auth() { return *auth_; }
    QWidget& fenetre() { return *fenetre_; }

private:
    std::unique_ptr<AuthService> auth_;
    std::unique_ptr<SessionAuth> session_;
    ServicesDeTest sv_;
    std::unique_ptr<QWidget> fenetre_;
    std::unique_ptr<LoginScreen> ecran_;
};

TEST_F(LoginDb, ListeDesIdentifiantsEtConnexion) {
    comptes(
        QStringLiteral("('Diop', 'Awa', 'awa', '$2y$10$placeholder', 'caissier', '[]', 1, 0),"
                       " ('', '', 'sans_nom', '$2y$10$placeholder', 'gerant', '[]', 1, 0),"
                       " ('Sow', 'Ali', 'ali', '$2y$10$placeholder', 'serveur', '[]', 1, 0),"
                       " ('Ba', 'Inès', 'ines', '$2y$10$placeholder', 'caissier', '[]', 0, 0)"));
    LoginScreen& ecran = ouvrir();
    ASSERT_EQ(ecran.face(), LoginScreen::Face::formulaire);
    ASSERT_TRUE(testsupport::attendre([&] { return !ecran.utilisateurs().isEmpty(); }));
    QStringList logins;
    for (const auto& u : ecran.utilisateurs()) logins << u.login + QLatin1Char('=') + u.nom;
    EXPECT_TRUE(logins.contains(QStringLiteral("awa=Awa Diop")));
    EXPECT_TRUE(logins.contains(QStringLiteral("sans_nom=sans_nom")));
    EXPECT_FALSE(logins.join(',').contains(QStringLiteral("ali=")));
    EXPECT_FALSE(logins.join(',').contains(QStringLiteral("ines=")));
    EXPECT_TRUE(ecran.listeIdentifiants()->isVisible());
    EXPECT_FALSE(ecran.champLogin()->isVisible());

    // Empty fields: "Requis" and nothing sent.
    ecran.connecter();
    EXPECT_FALSE(ecran.occupe());

    // "Autre identifiant…" gives the text field; a wrong password shows the service's text.
    ecran.listeIdentifiants()->setCurrentIndex(ecran.listeIdentifiants()->count() - 1);
    Q_EMIT ecran.listeIdentifiants()->activated(ecran.listeIdentifiants()->count() - 1);
    EXPECT_TRUE(ecran.champLogin()->isVisible());
    ecran.champLogin()->setText(QStringLiteral("  awa  "));
    ecran.champMotDePasse()->setText(QStringLiteral("faux"));
    ecran.connecter();
    EXPECT_TRUE(ecran.occupe());
    EXPECT_EQ(ecran.boutonConnexion()->text(), QStringLiteral("Connexion…"));
    ASSERT_TRUE(testsupport::attendre([&] { return !ecran.occupe(); }));
    EXPECT_EQ(ecran.messageErreur()->property("texte").toString(), QStringLiteral("Identifiants incorrects"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT tentatives_echouees FROM utilisateurs WHERE login = 'awa'")),
              QStringLiteral("1"));
    EXPECT_FALSE(auth().userId());

    // The trimmed login with the initial password signs in and asks for the forced change.
    ecran.champMotDePasse()->setText(installation::motDePasseInitial());
    ecran.connecter();
    ASSERT_TRUE(testsupport::attendre([&] { return !ecran.occupe(); }));
    EXPECT_TRUE(auth().userId());
    EXPECT_TRUE(auth().doitChangerMotDePasse());
    auth().deconnecter();
}

// An identifier typed before the accounts arrive stays a field (the list is one tap away), and the
// switch between field and list never moves the password field.
TEST_F(LoginDb, UnIdentifiantEnCoursDeSaisieResteUnChamp) {
    comptes(QStringLiteral("('Diop', 'Awa', 'awa', '$2y$10$placeholder', 'caissier', '[]', 1, 0)"));
    LoginScreen& ecran = ouvrir();
    // The accounts are read on a worker: their answer waits for the event loop.
    ASSERT_TRUE(ecran.utilisateurs().isEmpty());
    ecran.champLogin()->setFocus();
    ecran.champLogin()->insert(QStringLiteral("aw"));
    ASSERT_TRUE(testsupport::attendre([&] { return !ecran.utilisateurs().isEmpty(); }));
    testsupport::attendreRepos();
    EXPECT_TRUE(ecran.champLogin()->isVisible());
    EXPECT_FALSE(ecran.listeIdentifiants()->isVisible());
    EXPECT_EQ(ecran.champLogin()->text(), QStringLiteral("aw"));
    const int y = ecran.champMotDePasse()->mapTo(&fenetre(), QPoint()).y();
    auto* choisir = ecran.findChild<QPushButton*>(QStringLiteral("choisirListe"));
    ASSERT_TRUE(choisir && choisir->isVisible());
    choisir->click();
    testsupport::attendreRepos();
    EXPECT_TRUE(ecran.listeIdentifiants()->isVisible());
    EXPECT_EQ(ecran.champMotDePasse()->mapTo(&fenetre(), QPoint()).y(), y);
}

// Keys go where the user has put the focus, one after the other, as a typist sends them: a letter typed
// on the list searches it, Enter picks the account, and the very next letter is the password's first.
TEST_F(LoginDb, ChaqueToucheArriveOuElleEstTapee) {
    comptes(
        QStringLiteral("('Diop', 'Awa', 'awa', '$2y$10$placeholder', 'caissier', '[]', 1, 0),"
                       " ('Sow', 'Ali', 'ali', '$2y$10$placeholder', 'caissier', '[]', 1, 0)"));
    LoginScreen& ecran = ouvrir();
    QApplication::setActiveWindow(&fenetre());
    ASSERT_TRUE(testsupport::attendre([&] { return !ecran.utilisateurs().isEmpty(); }));
    testsupport::attendreRepos();
    ecran.listeIdentifiants()->setFocus();
    ASSERT_TRUE(testsupport::attendre([&] { return ecran.listeIdentifiants()->hasFocus(); }));
    // No turn of the event loop between two keys: what the focus change leaves for later is too late.
    // An open list takes the keys in its view; otherwise the window's focus has them.
    const auto touche = [&](auto k) {
        QAbstractItemView* vue = ecran.listeIdentifiants()->view();
        QWidget* cible = vue->isVisible() ? vue : fenetre().focusWidget();
        ASSERT_TRUE(cible);
        QTest::keyClick(cible, k);
    };
    for (const char c : QByteArray("Aw")) touche(c);
    EXPECT_TRUE(ecran.listeIdentifiants()->view()->isVisible());
    EXPECT_TRUE(ecran.champLogin()->text().isEmpty());
    touche(Qt::Key_Return);
    const QString mdp = installation::motDePasseInitial();
    for (const QChar c : mdp) touche(c.toLatin1());
    testsupport::attendreRepos();
    EXPECT_FALSE(ecran.listeIdentifiants()->view()->isVisible());
    EXPECT_EQ(ecran.champLogin()->text(), QStringLiteral("awa"));
    EXPECT_EQ(ecran.champMotDePasse()->text(), mdp);
    touche(Qt::Key_Return);
    ASSERT_TRUE(testsupport::attendre([&] { return !ecran.occupe(); }));
    EXPECT_TRUE(ecran.messageErreur()->property("texte").toString().isEmpty());
    EXPECT_TRUE(auth().userId());
    auth().deconnecter();
}

TEST_F(LoginDb, FacesDuPanneauServeur) {
    DatabaseService sansMdp;
    sansMdp.init(std::nullopt);
    AuthService auth(sansMdp);
    SessionAuth session(auth);
    {
        ServicesDeTest sv;
        sv.session = &session;
        sv.db = &sansMdp;
        LoginScreen ecran(sv);
        EXPECT_EQ(ecran.face(), LoginScreen::Face::identifiantsManquants);
        EXPECT_EQ(ecran.findChild<QLabel*>(QStringLiteral("titrePanneau"))->text(),
                  QStringLiteral("Identifiants introuvables"));
        EXPECT_EQ(ecran.findChild<QPushButton*>(QStringLiteral("jumeler"))->text(), QStringLiteral("Jumeler ce poste"));
    }
    DatabaseService refuse;
    refuse.init(QStringLiteral("pas-le-bon-mot-de-passe"));
    {
        ServicesDeTest sv;
        sv.session = &session;
        sv.db = &refuse;
        LoginScreen ecran(sv);
        EXPECT_EQ(ecran.face(), LoginScreen::Face::identifiantsRefuses);
        EXPECT_EQ(ecran.findChild<QPushButton*>(QStringLiteral("jumeler"))->text(),
                  QStringLiteral("Rejumeler ce poste"));
    }
}

}  // namespace
