// The root's window states over the real window-management plug-in, the start-up order, the worker
// helper and the password change dialog.

#include "core/widgets/barre_message.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "core/widgets/largeur_dialogue.h"
#include "faux_session.h"
#include "main/demarrage.h"
#include "main/tolvane_app.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/shared/widgets/dialog_changer_mdp.h"
#include "models/vente.h"
#include "services/caisse/caisse_service.h"
#include "services/commun/database_service.h"
#include "services_de_test.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "platform/plugins.h"
#include "tolvane/screen_info.h"
#include "tolvane/window_manager.h"
#include "window_manager/window_manager_plugin.h"

#include <QCloseEvent>
#include <QApplication>
#include <QThread>
#include "core/theme/app_theme.h"
#include "platform/journal.h"
#include "platform/preferences.h"
#include "platform/erreurs.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <ostream>

namespace {

// The smallest host the window plug-in can register with: it hands over the test's window and
// keeps what the plug-in publishes.
class Registre final : public tolvane::PluginRegistrar {
public:
    explicit Registre(QWidget* w) : w_(w) {}
    const char* pluginName() const override { return "window_manager"; }
    QWidget* topLevelWindow() const override { return w_; }
    // Takes ownership; a second publication would destroy the first plug-in and leave Fenetre::wm
    // pointing at it.
    void publish(std::unique_ptr<tolvane::PluginInterface> i) override { iface = std::move(i); }
    std::unique_ptr<tolvane::PluginInterface> iface;

private:
    // Not owned; the window must outlive this registrar.
    QWidget* w_;
};

// The window and the services a root is given over it.
struct Fenetre {
    // Comes before the registrar, which takes its address. Members are destroyed in reverse order,
    // so the plug-in goes before the window it manages.
    QWidget fenetre;
    Registre registre{&fenetre};
    // Borrowed from registre.iface, which owns the object.
    tolvane::WindowManagerPlugin* wm = nullptr;
    Fenetre() {
        WindowManagerPluginRegister(&registre);
        // The registration above has to come first, as it is what fills iface. The cast then
        // reaches the concrete class, whose state queries the tests read.
        wm = dynamic_cast<tolvane::WindowManagerPlugin*>(registre.iface.get());
        // Sets up the sign-in state by hand, small and not resizable, before the window is first
        // shown; the sign-out checks expect the same 480 x 600 again.
        fenetre.resize(480, 600);
        wm->setResizable(false);
        fenetre.show();
        sv.fenetre = wm;
        sv.db = &DatabaseService::instance();
    }
    // Filled in the constructor's body, which runs once every member exists, so its place after
    // the constructor does no harm. Each test still has to set its session.
    ServicesDeTest sv;
};

// Walks one root through sign-in, forced password change, work window and sign-out, checking the
// window flags at each stop. Each stage starts from the state the previous one left, so the order
// matters.
TEST(Racine, EtatsDeLaFenetre) {
    Fenetre f;
    FauxSession s;
    f.sv.session = &s;
    TolvaneApp racine(f.sv, false, &f.fenetre);
    EXPECT_EQ(racine.ecran(), TolvaneApp::Ecran::connexion);
    testsupport::attendreRepos();
    EXPECT_FALSE(racine.fenetreConnectee());
    EXPECT_FALSE(f.wm->isResizable());

    // Must change the password: the small window stays, the printer already runs.
    bool imprime = false;
    // These callbacks are set after the root is built, so the wait on imprime succeeds only if the
    // root looks at the services when it needs them, not at a copy taken at construction.
    f.sv.demarrerImpressionAuto = [&] { imprime = true; };
    f.sv.arreterImpressionAuto = [&] { imprime = false; };
    // Set before signing in, so that the root already sees the flag when it reacts to the new
    // user.
    s.doitChanger = true;
    s.connecterComme(QStringLiteral("admin"));
    ASSERT_TRUE(testsupport::attendre([&] { return racine.ecran() == TolvaneApp::Ecran::changementMdp && imprime; }));
    EXPECT_FALSE(f.wm->isResizable());
    EXPECT_FALSE(f.wm->isPreventClose());

    // Signed in: the work window.
    s.doitChanger = false;
    // The flag is a plain field and changing it notifies nobody; the signal makes the root look at
    // the session again.
    Q_EMIT s.changed();
    ASSERT_TRUE(testsupport::attendre([&] { return racine.fenetreConnectee(); }));
    EXPECT_EQ(racine.ecran(), TolvaneApp::Ecran::tableauDeBord);
    EXPECT_TRUE(f.wm->isResizable());
    EXPECT_TRUE(f.wm->isMinimizable());
    EXPECT_TRUE(f.wm->isMaximizable());
    EXPECT_TRUE(f.wm->isPreventClose());
    EXPECT_EQ(f.wm->minimumSize(), QSize(900, 600));

    // A redraw that keeps the user keeps the page.
    QWidget* page = racine.ecranCourant();
    Q_EMIT s.changed();
    // Leaves time for a rebuild to happen; comparing the pointers at once could pass before the
    // root had reacted.
    testsupport::attendreRepos();
    EXPECT_EQ(racine.ecranCourant(), page);

    // The close button signs out and leaves the window open on the login screen.
    QCloseEvent fermer;
    // sendEvent delivers at once and does not take the event over, so a stack object works and its
    // accepted flag can be read afterwards.
    QApplication::sendEvent(&f.fenetre, &fermer);
    ASSERT_TRUE(testsupport::attendre(
        [&] { return racine.ecran() == TolvaneApp::Ecran::connexion && !racine.fenetreConnectee(); }));
    EXPECT_TRUE(s.appels.contains(QStringLiteral("deconnecter")));
    // An event starts out accepted, so this shows that the close was actively refused.
    EXPECT_FALSE(fermer.isAccepted());
    EXPECT_FALSE(f.wm->isResizable());
    EXPECT_FALSE(f.wm->isPreventClose());
    EXPECT_EQ(f.fenetre.size(), QSize(480, 600));
    // It was true since the password stage, so the stop callback must have run during sign-out.
    EXPECT_FALSE(imprime);
}

// A start on the sign-in screen reads only its part of the sheet; the whole sheet is in force after its
// first frame, and at once for a restored session or a sign-in that comes before that frame.
TEST(Racine, LaFeuilleEntiereSuitLaPremiereImageDeLaConnexion) {
    const QString entiere = AppTheme::light().feuilleDeStyle();
    const QString connexion = AppTheme::light().feuilleDeStyleConnexion();
    // Guards the test itself: if both sheets were equal, the comparisons below could not tell
    // which one is in force. The prefix check on the next line means that going to the whole sheet
    // only adds rules at the end.
    ASSERT_LT(connexion.size(), entiere.size() / 2);
    ASSERT_TRUE(entiere.startsWith(connexion));
    {
        Fenetre f;
        FauxSession s;
        f.sv.session = &s;
        TolvaneApp racine(f.sv, false, &f.fenetre);
        EXPECT_EQ(qApp->styleSheet(), connexion);
        // Showing the root leads to its first frame, after which the sheet is expected to grow
        // with nobody signed in.
        racine.show();
        ASSERT_TRUE(testsupport::attendre([&] { return qApp->styleSheet() == entiere; }));
        EXPECT_EQ(racine.ecran(), TolvaneApp::Ecran::connexion);
    }
    {
        Fenetre f;
        FauxSession s;
        f.sv.session = &s;
        TolvaneApp racine(f.sv, false, &f.fenetre);
        ASSERT_EQ(qApp->styleSheet(), connexion);
        // This block does not call racine.show(), so the whole sheet has to come from the sign-in
        // itself. It is checked as soon as the dashboard is reached, with no further wait.
        s.connecterComme(QStringLiteral("admin"));
        ASSERT_TRUE(testsupport::attendre([&] { return racine.ecran() == TolvaneApp::Ecran::tableauDeBord; }));
        EXPECT_EQ(qApp->styleSheet(), entiere);
    }
    {
        Fenetre f;
        FauxSession s;
        // Signing in before the root exists stands for a restored session; the whole sheet must be
        // there when the constructor returns, hence no wait.
        s.connecterComme(QStringLiteral("admin"));
        f.sv.session = &s;
        TolvaneApp racine(f.sv, false, &f.fenetre);
        EXPECT_EQ(qApp->styleSheet(), entiere);
    }
}

// A shown window changes its title-bar buttons in place: it is never hidden and shown again (an unmap
// and a map of the window system each time, on every sign-in and sign-out).
TEST(Racine, BoutonsChangesSansCacherLaFenetre) {
    Fenetre f;
    testsupport::attendreRepos();
    // Counts Hide events without disturbing them: the comparison adds 0 or 1, and returning false
    // lets the event continue to the window.
    struct Compteur final : QObject {
        int caches = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            caches += e->type() == QEvent::Hide;
            return false;
        }
    } compteur;
    // Installed once the window has settled, so that events from its opening are not counted.
    f.fenetre.installEventFilter(&compteur);
    const QRect avant = f.fenetre.geometry();
    // Each value reverses the one before, so both adding and removing the buttons are exercised
    // whatever the state at the start.
    for (bool on : {true, false, true}) {
        f.wm->setMinimizable(on);
        f.wm->setMaximizable(on);
        EXPECT_EQ(f.wm->isMinimizable(), on);
        EXPECT_EQ(f.wm->isMaximizable(), on);
        ASSERT_NE(f.fenetre.windowHandle(), nullptr);
        // Reads the flags of the native window, not just the plug-in's own answer, which could
        // change without the title bar following.
        EXPECT_EQ(bool(f.fenetre.windowHandle()->flags() & Qt::WindowMinimizeButtonHint), on);
        EXPECT_EQ(bool(f.fenetre.windowHandle()->flags() & Qt::WindowMaximizeButtonHint), on);
    }
    EXPECT_EQ(compteur.caches, 0);
    EXPECT_TRUE(f.fenetre.isVisible());
    EXPECT_EQ(f.fenetre.geometry(), avant);
    f.fenetre.removeEventFilter(&compteur);
}

// Where the window opens, in the free area of the screen holding it.
struct CasPlacement {
    const char* nom;
    QSize voulue;
    // A default QRect is invalid and stands for having no screen.
    QRect disponible;
    QRect attendu;
};

class PlacementFenetre : public ::testing::TestWithParam<CasPlacement> {};

// The exact rectangle is compared first; the containment check then states the general rule, and
// is skipped without a valid area because nothing could lie inside it.
TEST_P(PlacementFenetre, DansLaZoneLibreDeLEcran) {
    const CasPlacement& c = GetParam();
    const QRect r = fenetreapp::placer(c.voulue, c.disponible);
    EXPECT_EQ(r, c.attendu);
    if (c.disponible.isValid()) {
        EXPECT_TRUE(c.disponible.contains(r));
    }
}

// Each side is cut to the free area, then centred in it. For connexion1366, x is (1366 - 480) / 2
// = 443 and y is (728 - 600) / 2 = 64. For secondEcran the area's own origin is added: 1920 + 43 =
// 1963, and the height of 800 is cut to 768. With no screen, the wanted size is kept at 0, 0.
INSTANTIATE_TEST_SUITE_P(
    Cas, PlacementFenetre,
    ::testing::Values(
        // A 1366 x 768 screen less its 40-pixel panel: the work window shrinks to the free height, top at 0.
        CasPlacement{"travail1366", {1280, 800}, {0, 0, 1366, 728}, {43, 0, 1280, 728}},
        CasPlacement{"panneauEnHaut", {1280, 800}, {0, 32, 1366, 736}, {43, 32, 1280, 736}},
        CasPlacement{"grandEcran", {1280, 800}, {0, 0, 1920, 1040}, {320, 120, 1280, 800}},
        CasPlacement{"connexion1366", {480, 600}, {0, 0, 1366, 728}, {443, 64, 480, 600}},
        CasPlacement{"secondEcran", {1280, 800}, {1920, 0, 1366, 768}, {1963, 0, 1280, 768}},
        CasPlacement{"ecranEtroit", {1280, 800}, {0, 0, 1024, 600}, {0, 0, 1024, 600}},
        CasPlacement{"sansEcran", {480, 600}, {}, {0, 0, 480, 600}}),
    [](const auto& i) { return std::string(i.param.nom); });

// The screen plug-in's geometry is the one the window follows.
class EcranDeTest final : public tolvane::ScreenInfoPlugin {
public:
    // The origin is away from 0, 0, and the free area is 40 pixels shorter than the screen, so
    // using the wrong rectangle or forgetting the offset gives a different position.
    tolvane::ScreenDescription d{QStringLiteral("test"), {100, 50, 1366, 768}, {100, 50, 1366, 728}, 1.0, true};
    QList<tolvane::ScreenDescription> screens() const override { return {d}; }
    tolvane::ScreenDescription primaryScreen() const override { return d; }
    tolvane::ScreenDescription currentScreen() const override { return d; }
};

TEST(Racine, LaFenetreSuitLaZoneLibreDuPluginEcran) {
    EcranDeTest ecran;
    plugins::enregistrer(tolvane::ScreenInfoPlugin::kName, &ecran);
    Fenetre f;
    FauxSession s;
    f.sv.session = &s;
    {
        TolvaneApp racine(f.sv, false, &f.fenetre);
        s.connecterComme(QStringLiteral("admin"));
        ASSERT_TRUE(testsupport::attendre([&] { return racine.fenetreConnectee(); }));
        s.deconnecter();
        ASSERT_TRUE(testsupport::attendre([&] { return !racine.fenetreConnectee(); }));
        testsupport::attendreRepos();
        // The sign-in window centred in the free area: 50 + (728 - 600) / 2 = 114. The full height
        // of 768 would have given 50 + 84.
        EXPECT_EQ(f.fenetre.frameGeometry().topLeft(), QPoint(100 + 443, 50 + 64));
        EXPECT_EQ(f.fenetre.size(), QSize(480, 600));
    }
    // The registry holds the address of a local object; it must be cleared before that object
    // dies, or later tests would find a dangling plug-in.
    plugins::enregistrer(tolvane::ScreenInfoPlugin::kName, nullptr);
}

TEST(Racine, BasculeDuThemeGardeLaPageEtEnregistre) {
    Fenetre f;
    FauxSession s;
    s.connecterComme(QStringLiteral("admin"));
    f.sv.session = &s;
    TolvaneApp racine(f.sv, false, &f.fenetre);
    auto* d = qobject_cast<DashboardScreen*>(racine.ecranCourant());
    ASSERT_TRUE(d);
    // Leaves the opening page, so that a dashboard rebuilt by the theme switch would be noticed by
    // its key as well as by its address.
    d->naviguerVers(10, 2);
    racine._toggleTheme();
    EXPECT_TRUE(AppTheme::estSombre());
    EXPECT_EQ(racine.ecranCourant(), d);
    EXPECT_EQ(d->cleCourante(), QStringLiteral("nav_10_2_1"));
    // The preference is written by a background task, so it can be read back only once that task
    // has ended.
    ASSERT_TRUE(tache::attendreFin());
    EXPECT_TRUE(preferences::booleen(QStringLiteral("theme_mode")));
    racine._toggleTheme();
    ASSERT_TRUE(tache::attendreFin());
    // The fallback is true, so a false answer proves that the value was stored and not merely
    // absent. The second switch also puts the light theme back, which other tests share.
    EXPECT_FALSE(preferences::booleen(QStringLiteral("theme_mode"), true));
}

// The steps recorded in their order; the worker part runs off the UI thread, and a late secret store's
// thread notes its steps while the UI thread notes its own.
class FauxEtapes : public EtapesDemarrage {
public:
    // Answers whether this machine can make backups; when true, "sauvegarde" and "drive" are
    // expected in the order.
    bool dump = false;
    // Left empty, it means the store holds no password, and the connection is noted as
    // "base:aucun".
    std::optional<QString> mdp;
    bool themeSombre = false;
    // Returns a copy made under the lock, so a caller can compare it while another thread goes on
    // noting.
    QStringList ordre() const {
        std::lock_guard l(verrouOrdre_);
        return ordre_;
    }
    bool horsFilUi() const {
        std::lock_guard l(verrouOrdre_);
        return horsFilUi_;
    }
    void note(const QString& n) {
        std::lock_guard l(verrouOrdre_);
        ordre_ << n;
    }
    void note(const char* n) { note(QString::fromLatin1(n)); }
    // One call from the UI thread turns the flag false for good. It takes the same non-recursive
    // lock as note, so it must follow that call and not be nested in it.
    void surFil() {
        std::lock_guard l(verrouOrdre_);
        horsFilUi_ = horsFilUi_ && QThread::currentThread() != qApp->thread();
    }
    void preparerFenetre() override { note("fenetre"); }
    void creerServices() override { note("services"); }
    void chargerSession() override { note("session"), surFil(); }
    void importerIdentifiants() override { note("identifiants"); }
    // The comma notes the step first, then yields the password as the returned value.
    std::optional<QString> motDePasseUtilisateur() override { return note("userPwd"), mdp; }
    void lireMotDePasseRoot() override { note("rootPwd"); }
    void connecterBase(const std::optional<QString>& m) override {
        // Puts the received password into the note, so the order check also proves that the value
        // read from the store reached the connection.
        note(m ? QStringLiteral("base:") + *m : QStringLiteral("base:aucun"));
        surFil();
    }
    // Leaves no note, so its place in the sequence is not checked by these tests.
    void ouvrirPreferences() override {}
    bool lireThemeSombre() override { return note("theme"), themeSombre; }
    void appliquerStyleSysteme(bool) override { note("style"); }
    void annoncerConnexion() override { note("annonce"); }
    bool sauvegardeDisponibleLocalement() override { return dump; }
    void initSauvegarde() override { note("sauvegarde"); }
    void initGoogleDrive() override { note("drive"); }
    void demarrerInterface(bool sombre) override {
        note(sombre ? QStringLiteral("ui:sombre") : QStringLiteral("ui:clair"));
    }

private:
    mutable std::mutex verrouOrdre_;
    QStringList ordre_;
    // Starts true and can only fall: it says something only after chargerSession or connecterBase
    // has run.
    bool horsFilUi_ = true;
};

// The sign-in screen is up before the secret store is read and the server reached, and it is told
// first that the connection is on its way (it lets nobody sign in until then).
TEST(Demarrage, OrdreDesEtapes) {
    FauxEtapes e;
    e.mdp = QStringLiteral("x");
    bool fini = false;
    executerDemarrage(e, [&] { fini = true; });
    ASSERT_TRUE(testsupport::attendre([&] { return fini; }));
    EXPECT_EQ(e.ordre(), (QStringList{"fenetre", "services", "session", "theme", "style", "annonce", "ui:clair",
                                      "identifiants", "userPwd", "rootPwd", "base:x"}));
    // Covers the two steps that call surFil: loading the session and connecting to the database.
    EXPECT_TRUE(e.horsFilUi());
}

TEST(Demarrage, PosteServeurDemarreLesSauvegardesApresLaConnexion) {
    FauxEtapes e;
    e.dump = true;
    e.themeSombre = true;
    bool fini = false;
    executerDemarrage(e, [&] { fini = true; });
    ASSERT_TRUE(testsupport::attendre([&] { return fini; }));
    // mid(4) drops window, services, session and theme, which the previous test covers. With no
    // password the connection step still runs, and the backup steps come after it.
    EXPECT_EQ(e.ordre().mid(4), (QStringList{"style", "annonce", "ui:sombre", "identifiants", "userPwd", "rootPwd",
                                             "base:aucun", "sauvegarde", "drive"}));
}

// A secret store that waits on its own prompt (a keyring to create or unlock) never holds the
// start-up: it is declared not ready, and the connection follows once the store answers.
class EtapesCoffreLent : public FauxEtapes {
public:
    // Separate from the lock on the step list, so the test can go on reading the order while the
    // store's thread waits here.
    std::mutex m;
    std::condition_variable cv;
    bool ouvert = false;
    std::optional<QString> motDePasseUtilisateur() override {
        note("userPwd");
        std::unique_lock l(m);
        // The predicate covers spurious wake-ups and also a store opened before anyone waits: in
        // that case the wait returns at once.
        cv.wait(l, [this] { return ouvert; });
        return mdp;
    }
    void coffreNonPret() override { note("coffre"); }
    void ouvrir() {
        std::lock_guard l(m);
        ouvert = true;
        cv.notify_all();
    }
};

TEST(Demarrage, UnTrousseauQuiNeRepondPasNeRetientPasLeDemarrage) {
    EtapesCoffreLent e;
    e.mdp = QStringLiteral("x");
    e.dump = true;
    bool fini = false;
    // The last argument limits how long the start-up waits for the store. At 100 it runs out,
    // since the store stays closed until ouvrir; the next test gives 5000 to a store that is
    // already open.
    executerDemarrage(
        e, [&] { fini = true; }, 100);
    ASSERT_TRUE(testsupport::attendre([&] { return fini; }));
    // Twelve steps with neither "rootPwd" nor "base:x": the backups do not wait for the connection
    // here.
    EXPECT_EQ(e.ordre(), (QStringList{"fenetre", "services", "session", "theme", "style", "annonce", "ui:clair",
                                      "identifiants", "userPwd", "coffre", "sauvegarde", "drive"}));
    e.ouvrir();
    // Also keeps e, a local object, alive until the late thread has noted its connection.
    ASSERT_TRUE(testsupport::attendre([&] { return e.ordre().contains(QStringLiteral("base:x")); }));
    // Index 12 is the first entry after the twelve above, so this shows exactly what the late
    // answer added.
    EXPECT_EQ(e.ordre().mid(12), (QStringList{"rootPwd", "base:x"}));
}

TEST(Demarrage, UnTrousseauQuiRepondATempsNeChangeRien) {
    EtapesCoffreLent e;
    e.ouvrir();
    bool fini = false;
    executerDemarrage(
        e, [&] { fini = true; }, 5000);
    ASSERT_TRUE(testsupport::attendre([&] { return fini; }));
    EXPECT_FALSE(e.ordre().contains(QStringLiteral("coffre")));
    // With no "coffre" entry, the nine steps up to "userPwd" fill indexes 0 to 8, and the root
    // password follows directly at 9.
    EXPECT_EQ(e.ordre().mid(9, 2), (QStringList{"rootPwd", "base:aucun"}));
}

TEST(Demarrage, SansMotDePasseAucuneTentative) {
    // Must exist before init is called in order to catch its message.
    journal::Capture log;
    DatabaseService db;
    db.init(std::nullopt);
    EXPECT_TRUE(db.identifiantsManquants());
    EXPECT_FALSE(db.estConnecte());
    EXPECT_TRUE(log.contient(
        QStringLiteral("[DB] Identifiants introuvables (Credential Manager vide) — connexion non tentée.")));
    EXPECT_FALSE(log.contient(QStringLiteral("Connexion échouée")));
}

TEST(Tache, ResultatLivreSurLeFilUiOuAbandonne) {
    // Held by pointer so that the last part of the test can destroy the receiver while its task is
    // still running.
    auto garde = std::make_unique<QObject>();
    QThread* fil = nullptr;
    int recu = 0;
    tache::lancer(
        garde.get(), [] { return 41 + 1; },
        [&](tache::Issue<int> r) {
            fil = QThread::currentThread();
            recu = *r;
        });
    ASSERT_TRUE(tache::attendreFin());
    EXPECT_EQ(recu, 42);
    EXPECT_EQ(fil, qApp->thread());

    QString erreur;
    // The return type has to be written out: a body that only throws would be deduced as void, and
    // the task would no longer give an Issue<int>.
    tache::lancer(
        garde.get(), []() -> int { throw ErreurMetier(QStringLiteral("Stock insuffisant")); },
        [&](tache::Issue<int> r) { erreur = r.erreur; });
    ASSERT_TRUE(tache::attendreFin());
    EXPECT_EQ(erreur, QStringLiteral("Stock insuffisant"));

    // The screen goes while the work runs: the result is dropped.
    std::atomic<bool> lache{false};
    bool appele = false;
    tache::lancer(
        garde.get(),
        [&] {
            while (!lache) QThread::msleep(1);
        },
        [&](tache::Issue<std::monostate>) { appele = true; });
    // The order matters: the receiver goes first and the worker is released after, so the result
    // is certain to arrive with nobody left to take it.
    garde.reset();
    lache = true;
    ASSERT_TRUE(tache::attendreFin());
    EXPECT_FALSE(appele);
}

// What a screen shows when a call fails, in its text and in its red bar: the service's own sentence for a
// refusal, its fixed text for a database failure (whose technical text stays in the log) or for a plain
// "not done".
struct CasEchec {
    const char* nom;
    // Either throws, as a service does on a refusal or a database fault, or returns false for work
    // that was not done.
    std::function<bool()> travail;
    const char* attendu;
};
void PrintTo(const CasEchec& c, std::ostream* os) { *os << c.nom; }

class TexteEchec : public ::testing::TestWithParam<CasEchec> {};

// Runs the failing work through a task, as a screen would, then compares both the computed text
// and the bar with the expected sentence.
TEST_P(TexteEchec, LeRefusDuServiceOuLeTexteDeLEcran) {
    QWidget fenetre;
    fenetre.resize(600, 400);
    fenetre.show();
    QString vu;
    // With no receiver to watch, the result is still delivered. The callback writes to local
    // variables, so the wait below must finish before the test returns.
    tache::lancer(nullptr, GetParam().travail, [&](tache::Issue<bool> r) {
        vu = tache::texteEchec(r, QStringLiteral("Erreur lors de l'enregistrement"));
        BarreMessage::echec(&fenetre, r, QStringLiteral("Erreur lors de l'enregistrement"));
    });
    ASSERT_TRUE(tache::attendreFin());
    EXPECT_EQ(vu, QString::fromUtf8(GetParam().attendu));
    // The red bar says the same.
    BarreMessage* b = BarreMessage::courante(&fenetre);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->texte(), QString::fromUtf8(GetParam().attendu));
    EXPECT_EQ(b->genre(), BarreMessage::Genre::erreur);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, TexteEchec,
    ::testing::Values(
        CasEchec{"Refus",
                 []() -> bool { throw ErreurMetier(QStringLiteral("Vous n'avez pas le droit de modifier le stock.")); },
                 "Vous n'avez pas le droit de modifier le stock."},
        CasEchec{"StockInsuffisant",
                 []() -> bool { throw StockInsuffisantException(QStringLiteral("Stock insuffisant pour Flag")); },
                 "Stock insuffisant pour Flag"},
        CasEchec{
            "CaisseVerrouillee",
            []() -> bool { throw CaisseVerrouilleeException(QStringLiteral("Cette caisse est en cours de clôture.")); },
            "Cette caisse est en cours de clôture."},
        CasEchec{"Base",
                 []() -> bool {
                     // The technical message must not reach the user, so this row expects the
                     // screen's fixed sentence.
                     throw DbErreur(DbErreur::Genre::lienRompu, QStringLiteral("MySQL 2013 (HY000): Lost connection"));
                 },
                 "Erreur lors de l'enregistrement"},
        CasEchec{"NonFait", [] { return false; }, "Erreur lors de l'enregistrement"}),
    [](const auto& i) { return std::string(i.param.nom); });

// Opens the password dialog over a window with a signed-in fake session, and finds its parts by
// object name.
struct Dialogue {
    QWidget fenetre;
    FauxSession s;
    // Becomes dangling once the dialog is destroyed; tests that expect it to close follow it
    // through a QPointer instead.
    DialogueSuperpose* d;
    explicit Dialogue(VarianteMdp v, int largeur = 1000) {
        fenetre.resize(largeur, 700);
        fenetre.show();
        s.connecterComme(QStringLiteral("admin"));
        d = showDialogChangerMdp(&fenetre, s, v);
    }
    QLineEdit* champ(const char* n) { return d->findChild<QLineEdit*>(QString::fromLatin1(n)); }
    // Gives an empty string when the label is hidden, so a text left over from an earlier attempt
    // does not count as a current error.
    QString erreur(const char* n) {
        auto* l = d->findChild<QLabel*>(QString::fromLatin1(n) + QStringLiteral("_erreur"));
        return l->isVisibleTo(d) ? l->text() : QString();
    }
    void modifier() { d->findChild<QPushButton*>(QStringLiteral("modifier"))->click(); }
};

TEST(DialogueMotDePasse, Verifications) {
    Dialogue t(VarianteMdp::barreMenu);
    t.modifier();
    EXPECT_EQ(t.erreur("ancien"), QStringLiteral("Requis"));
    EXPECT_EQ(t.erreur("nouveau"), QStringLiteral("Requis"));
    EXPECT_EQ(t.erreur("confirmation"), QStringLiteral("Requis"));
    t.champ("ancien")->setText(QStringLiteral("vieux"));
    // Five characters, the same in both fields, so only the length rule can object; six are
    // accepted just below.
    t.champ("nouveau")->setText(QStringLiteral("12345"));
    t.champ("confirmation")->setText(QStringLiteral("12345"));
    t.modifier();
    EXPECT_EQ(t.erreur("nouveau"), QStringLiteral("Minimum 6 caractères"));
    t.champ("nouveau")->setText(QStringLiteral("123456"));
    // The trailing space makes the two differ, showing that the confirmation is compared without
    // trimming.
    t.champ("confirmation")->setText(QStringLiteral("123456 "));
    t.modifier();
    EXPECT_EQ(t.erreur("nouveau"), QString());
    EXPECT_EQ(t.erreur("confirmation"), QStringLiteral("Les mots de passe ne correspondent pas"));
    // The session records its calls, so an empty filter proves that none of the three rejected
    // attempts reached it.
    EXPECT_TRUE(t.s.appels.filter(QStringLiteral("changerMotDePasse")).isEmpty());
    // One eye shows both new fields; the current one stays masked.
    t.champ("nouveau")->actions().last()->trigger();
    EXPECT_EQ(t.champ("confirmation")->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(t.champ("ancien")->echoMode(), QLineEdit::Password);
}

// Success closes the dialog in both variants, but only barreMenu shows a message bar for it; a
// refusal keeps the dialog open.
TEST(DialogueMotDePasse, SuccesEtEchecSelonLaVariante) {
    {
        Dialogue t(VarianteMdp::barreMenu);
        QPointer<DialogueSuperpose> d(t.d);
        t.champ("ancien")->setText(QStringLiteral("vieux"));
        t.champ("nouveau")->setText(QStringLiteral("123456"));
        t.champ("confirmation")->setText(QStringLiteral("123456"));
        t.modifier();
        ASSERT_TRUE(testsupport::attendre([&] { return !d; }));
        // The record holds the old password, then the new one, which would reveal swapped
        // arguments.
        EXPECT_TRUE(t.s.appels.contains(QStringLiteral("changerMotDePasse:vieux:123456")));
        BarreMessage* b = BarreMessage::courante(&t.fenetre);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->texte(), QStringLiteral("Mot de passe modifié"));
        EXPECT_EQ(b->genre(), BarreMessage::Genre::succes);
    }
    {
        Dialogue t(VarianteMdp::entete);
        // Must be set before the click, as it is the answer the fake session gives to the change
        // request.
        t.s.reponseMdp = {false, QStringLiteral("Mot de passe actuel incorrect")};
        QPointer<DialogueSuperpose> d(t.d);
        t.champ("ancien")->setText(QStringLiteral("faux"));
        t.champ("nouveau")->setText(QStringLiteral("123456"));
        t.champ("confirmation")->setText(QStringLiteral("123456"));
        t.modifier();
        ASSERT_TRUE(testsupport::attendre([&] { return BarreMessage::courante(&t.fenetre) != nullptr; }));
        EXPECT_TRUE(d);
        EXPECT_EQ(BarreMessage::courante(&t.fenetre)->texte(), QStringLiteral("Mot de passe actuel incorrect"));
        EXPECT_EQ(BarreMessage::courante(&t.fenetre)->genre(), BarreMessage::Genre::erreur);
        // A refusal leaves the typed text in place, so the user can correct it.
        EXPECT_EQ(t.champ("ancien")->text(), QStringLiteral("faux"));
    }
    {
        Dialogue t(VarianteMdp::entete);
        QPointer<DialogueSuperpose> d(t.d);
        t.champ("ancien")->setText(QStringLiteral("vieux"));
        t.champ("nouveau")->setText(QStringLiteral("123456"));
        t.champ("confirmation")->setText(QStringLiteral("123456"));
        t.modifier();
        ASSERT_TRUE(testsupport::attendre([&] { return !d; }));
        EXPECT_FALSE(BarreMessage::courante(&t.fenetre));
    }
}

TEST(DialogueMotDePasse, LargeurDuVarianteEntete) {
    Dialogue etroit(VarianteMdp::entete, 300);
    // The wanted 380 does not fit in a 300-pixel window: the content gets 300 - 48 = 252, and the
    // card adds the 48 back to fill the window's width.
    EXPECT_EQ(responsiveDialogWidth(etroit.d, 380), 252);
    EXPECT_EQ(etroit.d->carte()->width(), 252 + 48);
    Dialogue barre(VarianteMdp::barreMenu, 300);
    EXPECT_EQ(barre.d->carte()->width(), 300);  // 380 wanted, clamped by the window only
}

}  // namespace
