// The screens a user meets while the post is not connected, against the real server: the login
// screen's server panel, the server-address dialog and the server button.

#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "platform/erreurs.h"
#include "platform/preferences.h"
#include "screens/auth/config_serveur.h"
#include "screens/auth/login_screen.h"
#include "screens/shared/session_auth.h"
#include "services/auth/auth_service.h"
#include "services/commun/database_service.h"
#include "services_de_test.h"
#include "support/attente.h"
#include "support/db/base_de_test.h"
#include "support/db/services_factices.h"
#include "support/rendu.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace ecrans_connexion {

// A key pressed in a widget, as the keyboard sends it.
inline void appuyer(QWidget* w, int touche) {
    QKeyEvent appui(QEvent::KeyPress, touche, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &appui);
}

const QString kArrete = QStringLiteral("127.0.0.3");  // nothing listens there

// Connections of a post of the test's own: an address may be sent to the real server, and an attempt
// may be held until the test lets it go.
struct Ouvreur {
    std::mutex m;
    std::condition_variable cv;
    bool retenir = false;
    int retenues = 0;
    QHash<QString, QString> vers;  // address → real address

    void liberer() {
        std::lock_guard l(m);
        retenir = false;
        cv.notify_all();
    }
    std::unique_ptr<MysqlConnexion> ouvrir(const ParametresConnexion& p) {
        {
            std::unique_lock l(m);
            if (retenir) {
                ++retenues;
                cv.wait(l, [this] { return !retenir; });
            }
        }
        ParametresConnexion q = p;
        {
            std::lock_guard l(m);
            q.hote = vers.value(p.hote, p.hote);
        }
        return MysqlConnexion::ouvrir(q);
    }
    int attentes() {
        std::lock_guard l(m);
        return retenues;
    }
};

class EcransConnexion : public testsupport::BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        preferences::supprimer(QStringLiteral("server_host"));
        fenetre_.resize(480, 700);
        fenetre_.show();
    }
    void TearDown() override {
        ouvreur_->liberer();
        preferences::supprimer(QStringLiteral("server_host"));
        BaseDeDonneesTest::TearDown();
    }
    // The screens read the database on workers once connected: the post stays until they are done.
    struct FinDesTaches {
        void operator()(DatabaseService* s) const {
            tache::attendreFin();
            delete s;
        }
    };
    // A post on `hote` with the application password.
    std::unique_ptr<DatabaseService, FinDesTaches> poste(const QString& hote) {
        auto d = testsupport::dependancesDeTest(empreinte_);
        auto o = ouvreur_;
        d.ouvrir = [o](const ParametresConnexion& p) { return o->ouvrir(p); };
        d.creerMinuterie = horloge_.fabrique();
        preferences::ecrire(QStringLiteral("server_host"), hote);
        std::unique_ptr<DatabaseService, FinDesTaches> s(new DatabaseService(d));
        s->init(testsupport::identifiantsTest().utilisateur);
        QCoreApplication::processEvents();  // the timer is made on the service's thread
        return s;
    }
    template <class T>
    T* enfant(QWidget* w, const char* nom) {
        T* t = w->findChild<T*>(QString::fromLatin1(nom));
        EXPECT_TRUE(t) << nom;
        return t;
    }

    QWidget fenetre_;
    std::shared_ptr<Ouvreur> ouvreur_ = std::make_shared<Ouvreur>();
    std::shared_ptr<testsupport::EmpreinteEnMemoire> empreinte_ = std::make_shared<testsupport::EmpreinteEnMemoire>();
    testsupport::HorlogeFactice horloge_;
};

// ---------------------------------------------------------------- the login screen's server panel

TEST_F(EcransConnexion, LePanneauServeurNonConnecteSesLignesLaTentativeEtLeRetour) {
    auto db = poste(kArrete);
    ASSERT_FALSE(db->estConnecte());
    AuthService auth(*db);
    SessionAuth session(auth);
    ServicesDeTest sv;
    sv.session = &session;
    sv.db = db.get();
    LoginScreen ecran(sv, &fenetre_);
    ecran.resize(480, 700);
    ecran.show();
    ASSERT_EQ(ecran.face(), LoginScreen::Face::serveurInjoignable);
    EXPECT_EQ(enfant<QLabel>(&ecran, "titrePanneau")->text(), QStringLiteral("Serveur non connecté"));
    EXPECT_EQ(enfant<QLabel>(&ecran, "textePanneau")->text(),
              QStringLiteral("Le serveur (127.0.0.3) ne répond pas.\nVérifiez qu'il est allumé : ce poste se "
                             "reconnectera tout seul dès qu'il sera prêt."));
    EXPECT_EQ(enfant<QLabel>(&ecran, "statutPanneau")->text(),
              QStringLiteral("Nouvelle tentative automatique toutes les 10 secondes"));
    auto* reessayer = enfant<QPushButton>(&ecran, "reessayer");
    EXPECT_TRUE(reessayer->isVisible());
    EXPECT_TRUE(reessayer->isEnabled());
    EXPECT_TRUE(enfant<QPushButton>(&ecran, "configurer")->isVisible());
    EXPECT_FALSE(enfant<QPushButton>(&ecran, "jumeler")->isVisible());

    // During the attempt the button waits and the line says so.
    {
        std::lock_guard l(ouvreur_->m);
        ouvreur_->retenir = true;
        ouvreur_->vers.insert(kArrete, QStringLiteral("127.0.0.1"));  // the server is back
    }
    reessayer->click();
    EXPECT_FALSE(reessayer->isEnabled());
    ASSERT_TRUE(testsupport::attendre([&] { return ouvreur_->attentes() == 1; }));
    ASSERT_TRUE(testsupport::attendre(
        [&] { return enfant<QLabel>(&ecran, "statutPanneau")->text() == QStringLiteral("Connexion en cours…"); }));
    EXPECT_FALSE(reessayer->isEnabled());
    EXPECT_EQ(ecran.face(), LoginScreen::Face::serveurInjoignable);

    // Connected: back to the sign-in form.
    ouvreur_->liberer();
    ASSERT_TRUE(testsupport::attendre([&] { return ecran.face() == LoginScreen::Face::formulaire; }));
    ASSERT_TRUE(testsupport::attendre([&] { return ecran.findChild<QStackedWidget*>()->currentIndex() == 0; }));
    EXPECT_TRUE(ecran.champMotDePasse()->isVisible());
}

// A server whose certificate changed since this post pinned it: told so, and offered a new admission.
TEST_F(EcransConnexion, UnServeurReinstalleProposeDeRejumeler) {
    empreinte_->ecrire(QString(64, u'0'));
    auto db = poste(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(db->certificatChange());
    int demandes = 0;
    AuthService auth(*db);
    SessionAuth session(auth);
    ServicesDeTest sv;
    sv.session = &session;
    sv.db = db.get();
    sv.ouvrirDemandeAcces = [&demandes](QWidget*) { ++demandes; };
    LoginScreen ecran(sv, &fenetre_);
    ecran.show();
    ASSERT_EQ(ecran.face(), LoginScreen::Face::certificatChange);
    EXPECT_EQ(enfant<QLabel>(&ecran, "titrePanneau")->text(), QStringLiteral("Serveur non reconnu"));
    EXPECT_TRUE(enfant<QLabel>(&ecran, "textePanneau")->text().contains(QStringLiteral("jumelez ce poste à nouveau")));
    auto* jumeler = enfant<QPushButton>(&ecran, "jumeler");
    EXPECT_TRUE(jumeler->isVisible());
    EXPECT_TRUE(jumeler->isEnabled());
    EXPECT_EQ(jumeler->text(), QStringLiteral("Rejumeler ce poste"));
    EXPECT_TRUE(enfant<QPushButton>(&ecran, "configurer")->isVisible());
    jumeler->click();
    EXPECT_EQ(demandes, 1);
    // The admission forgets the pin: the next attempt meets the server again.
    db->oublierCertificatServeur();
    EXPECT_TRUE(db->reessayer(false));
    ASSERT_TRUE(testsupport::attendre([&] { return ecran.face() == LoginScreen::Face::formulaire; }));
}

// A fresh till whose keyring is not open yet: the screen says so in French and waits, then shows the
// form as soon as the store hands the password over.
TEST_F(EcransConnexion, UnTrousseauNonPretEstDitPuisLeFormulaireRevient) {
    DatabaseService db(testsupport::dependancesDeTest(empreinte_));
    db.signalerCoffreEnAttente();
    AuthService auth(db);
    SessionAuth session(auth);
    ServicesDeTest sv;
    sv.session = &session;
    sv.db = &db;
    // Declared before the screen: once it is gone, its workers finish before the post they read goes.
    struct FinDesTachesDuTest {
        ~FinDesTachesDuTest() { tache::attendreFin(); }
    } finDesTaches;
    LoginScreen ecran(sv, &fenetre_);
    ecran.show();
    ASSERT_EQ(ecran.face(), LoginScreen::Face::coffreNonPret);
    EXPECT_EQ(enfant<QLabel>(&ecran, "titrePanneau")->text(), QStringLiteral("Trousseau de clés non prêt"));
    EXPECT_TRUE(enfant<QLabel>(&ecran, "textePanneau")->text().contains(QStringLiteral("la connexion reprendra")));
    EXPECT_EQ(enfant<QLabel>(&ecran, "statutPanneau")->text(), QStringLiteral("En attente du trousseau de clés…"));
    EXPECT_FALSE(enfant<QPushButton>(&ecran, "jumeler")->isVisible());
    EXPECT_FALSE(enfant<QPushButton>(&ecran, "reessayer")->isVisible());
    EXPECT_TRUE(enfant<QPushButton>(&ecran, "configurer")->isVisible());

    db.init(testsupport::identifiantsTest().utilisateur);
    EXPECT_FALSE(db.coffreEnAttente());
    ASSERT_TRUE(testsupport::attendre([&] { return ecran.face() == LoginScreen::Face::formulaire; }));
    ASSERT_TRUE(testsupport::attendre([&] { return ecran.findChild<QStackedWidget*>()->currentIndex() == 0; }));
}

// The start-up shows the form before it reads the store and connects: the form says so quietly and
// signs nobody in meanwhile, a statement sent meanwhile waits for the connection rather than try
// without a password, and the connection's issue then decides the face.
struct CasAnnonce {
    const char* nom;
    bool joignable;
    LoginScreen::Face face;
};
void PrintTo(const CasAnnonce& c, std::ostream* os) { *os << c.nom; }

class ConnexionAnnoncee : public EcransConnexion, public ::testing::WithParamInterface<CasAnnonce> {};

TEST_P(ConnexionAnnoncee, LeFormulaireAttendLaConnexionPuisSuitSonIssue) {
    const CasAnnonce& c = GetParam();
    auto d = testsupport::dependancesDeTest(empreinte_);
    d.creerMinuterie = horloge_.fabrique();
    preferences::ecrire(QStringLiteral("server_host"), c.joignable ? QStringLiteral("127.0.0.1") : kArrete);
    DatabaseService db(d);
    db.annoncerConnexion();
    AuthService auth(db);
    SessionAuth session(auth);
    ServicesDeTest sv;
    sv.session = &session;
    sv.db = &db;
    struct FinDesTachesDuTest {
        ~FinDesTachesDuTest() { tache::attendreFin(); }
    } finDesTaches;
    LoginScreen ecran(sv, &fenetre_);
    ecran.resize(480, 700);
    ecran.show();
    ASSERT_EQ(ecran.face(), LoginScreen::Face::connexionEnCours);
    EXPECT_EQ(ecran.findChild<QStackedWidget*>()->currentIndex(), 0);
    auto* attente = enfant<QLabel>(&ecran, "attenteConnexion");
    EXPECT_TRUE(attente->isVisible());
    EXPECT_EQ(attente->text(), QStringLiteral("Connexion au serveur…"));
    EXPECT_FALSE(ecran.boutonConnexion()->isEnabled());
    testsupport::capturer(fenetre_, QStringLiteral("connexion_en_cours"));

    // Typed and sent before the connection: nothing is tried.
    ecran.champLogin()->setText(QStringLiteral("admin"));
    ecran.champMotDePasse()->setText(QStringLiteral("admin"));
    appuyer(ecran.champMotDePasse(), Qt::Key_Return);
    EXPECT_FALSE(ecran.occupe());
    EXPECT_FALSE(ecran.messageErreur()->isVisible());
    EXPECT_FALSE(session.userId());

    std::atomic<bool> envoyee{false};
    std::optional<QString> issue;
    std::thread lecteur([&] {
        envoyee = true;
        try {
            issue = db.query(QStringLiteral("SELECT 1")).vide() ? QStringLiteral("vide") : QStringLiteral("lue");
        } catch (const std::exception& e) {
            issue = texteErreur(e);
        }
    });
    ASSERT_TRUE(testsupport::attendre([&] { return envoyee.load(); }));
    db.init(testsupport::identifiantsTest().utilisateur);
    lecteur.join();
    EXPECT_FALSE(db.connexionAnnoncee());
    EXPECT_FALSE(db.identifiantsManquants());
    if (c.joignable) {
        EXPECT_EQ(issue, QStringLiteral("lue"));
    }
    ASSERT_TRUE(testsupport::attendre([&] { return ecran.face() == c.face && !attente->isVisible(); }));
    EXPECT_EQ(ecran.findChild<QStackedWidget*>()->currentIndex(), c.joignable ? 0 : 1);
    // The server panel exists only once it has had to show.
    EXPECT_EQ(ecran.findChild<QFrame*>(QStringLiteral("panneauServeur")) != nullptr, !c.joignable);
    if (c.joignable) {
        EXPECT_TRUE(ecran.boutonConnexion()->isEnabled());
    } else {
        EXPECT_EQ(enfant<QLabel>(&ecran, "titrePanneau")->text(), QStringLiteral("Serveur non connecté"));
    }
}

INSTANTIATE_TEST_SUITE_P(Issues, ConnexionAnnoncee,
                         ::testing::Values(CasAnnonce{"serveurJoignable", true, LoginScreen::Face::formulaire},
                                           CasAnnonce{"serveurArrete", false, LoginScreen::Face::serveurInjoignable}),
                         [](const auto& i) { return std::string(i.param.nom); });

// ---------------------------------------------------------------- the server-address dialog

class DialogueServeur : public EcransConnexion {
protected:
    DialogueSuperpose* ouvrir(DatabaseService& db) {
        DialogueSuperpose* d = ouvrirConfigServeur(&fenetre_, db);
        champ_ = enfant<QLineEdit>(d, "adresse");
        enregistrer_ = enfant<QPushButton>(d, "enregistrer");
        resultat_ = enfant<QLabel>(d, "resultatTest");
        return d;
    }
    QLineEdit* champ_ = nullptr;
    QPushButton* enregistrer_ = nullptr;
    QLabel* resultat_ = nullptr;
};

struct CasAdresse {
    const char* nom;
    const char* saisie;
    bool enregistrable;
};
void PrintTo(const CasAdresse& c, std::ostream* os) { *os << c.nom; }

class AdresseSaisie : public DialogueServeur, public ::testing::WithParamInterface<CasAdresse> {};

TEST_P(AdresseSaisie, UneAdresseBlancheNeSEnregistrePas) {
    auto db = poste(QStringLiteral("127.0.0.1"));
    QPointer<DialogueSuperpose> d = ouvrir(*db);
    EXPECT_EQ(champ_->text(), QStringLiteral("127.0.0.1"));  // the address in use
    champ_->setText(QString::fromUtf8(GetParam().saisie));
    EXPECT_EQ(enregistrer_->isEnabled(), GetParam().enregistrable);
    d->fermer(0);
}

INSTANTIATE_TEST_SUITE_P(Saisies, AdresseSaisie,
                         ::testing::Values(CasAdresse{"vide", "", false}, CasAdresse{"blanche", "   \t", false},
                                           CasAdresse{"entoureeDEspaces", "  127.0.0.1  ", true},
                                           CasAdresse{"autre", "192.168.1.100", true}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST_F(DialogueServeur, EntreeTesteLAdresseSansEspaces) {
    auto db = poste(QStringLiteral("127.0.0.1"));
    QPointer<DialogueSuperpose> d = ouvrir(*db);
    auto* bandeau = enfant<QLabel>(d, "bandeauEtat");
    EXPECT_TRUE(bandeau->property("connecte").toBool());
    EXPECT_TRUE(bandeau->text().endsWith(QStringLiteral("Connecté à 127.0.0.1")));

    champ_->setText(QStringLiteral("  127.0.0.1 "));
    appuyer(champ_, Qt::Key_Return);
    ASSERT_TRUE(testsupport::attendre([&] { return resultat_->property("succes").isValid(); }));
    EXPECT_TRUE(resultat_->property("succes").toBool());
    EXPECT_EQ(resultat_->property("texte").toString(), QStringLiteral("Connexion réussie"));

    // Editing hides the result; a silent address answers with the connection's error.
    champ_->setText(kArrete);
    EXPECT_FALSE(resultat_->isVisible());
    appuyer(champ_, Qt::Key_Enter);
    ASSERT_TRUE(testsupport::attendre([&] { return resultat_->property("succes").isValid(); }));
    EXPECT_FALSE(resultat_->property("succes").toBool());
    EXPECT_FALSE(resultat_->property("texte").toString().isEmpty());
    // A test changes nothing: same server, still connected.
    EXPECT_EQ(db->hoteServeur(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(db->estConnecte());
    d->fermer(0);
}

// "Enregistrer" keeps the trimmed address and closes once the reconnection was tried, whether the
// server answered or not.
TEST_F(DialogueServeur, EnregistrerFermeApresLaTentative) {
    auto db = poste(QStringLiteral("127.0.0.1"));
    for (const auto& [saisie, attendu, connecte] :
         {std::tuple{QStringLiteral(" 127.0.0.3 "), kArrete, false},
          std::tuple{QStringLiteral("\t127.0.0.1  "), QStringLiteral("127.0.0.1"), true}}) {
        QPointer<DialogueSuperpose> d = ouvrir(*db);
        int resultat = -1;
        QObject::connect(d, &DialogueSuperpose::ferme, [&resultat](int r) { resultat = r; });
        champ_->setText(saisie);
        enregistrer_->click();
        EXPECT_FALSE(enregistrer_->isEnabled());  // one save at a time
        ASSERT_TRUE(testsupport::attendre([&] { return d.isNull(); })) << saisie.toStdString();
        EXPECT_EQ(resultat, 1);
        EXPECT_EQ(preferences::texte(QStringLiteral("server_host")), attendu);
        EXPECT_EQ(db->hoteServeur(), attendu);
        EXPECT_EQ(db->estConnecte(), connecte);
    }
}

TEST_F(DialogueServeur, LeBoutonDitLEtatEtOuvreLeDialogue) {
    auto db = poste(kArrete);
    BoutonConfigServeur bouton(*db, &fenetre_);
    bouton.show();
    EXPECT_EQ(bouton.toolTip(), QStringLiteral("Configurer le serveur"));
    {
        std::lock_guard l(ouvreur_->m);
        ouvreur_->vers.insert(kArrete, QStringLiteral("127.0.0.1"));
    }
    ASSERT_TRUE(db->reessayer(false));
    ASSERT_TRUE(
        testsupport::attendre([&] { return bouton.toolTip() == QStringLiteral("Serveur connecté (127.0.0.3)"); }));
    EXPECT_TRUE(DialogueSuperpose::ouverts(&fenetre_).isEmpty());
    bouton.click();
    const auto ouverts = DialogueSuperpose::ouverts(&fenetre_);
    ASSERT_EQ(ouverts.size(), 1);
    EXPECT_EQ(ouverts.first()->objectName(), QStringLiteral("DialogConfigServeur"));
    ouverts.first()->fermer(0);
}

}  // namespace ecrans_connexion
