#include "main/demarrage.h"

#include "core/utils/image_locale.h"
#include "core/widgets/icones.h"
#include "core/widgets/premiere_peinture.h"
#include "core/widgets/style_application.h"
#include "core/widgets/tache.h"
#include "main/mesure_demarrage.h"
#include "main/tolvane_app.h"
#include "main/traductions_qt.h"
#include "platform/executeur.h"
#include "platform/journal.h"
#include "platform/plugins.h"
#include "platform/preferences.h"
#include "platform/racine.h"
#include "screens/shared/demandes_acces_veilleur.h"
#include "screens/auth/dialog_demande_acces.h"
#include "screens/shared/services_application.h"
#include "screens/shared/session_auth.h"
#include "services/auth/auth_service.h"
#include "services/commun/credentials_service.h"
#include "services/commun/database_service.h"
#include "services/donnees/google_drive_backup_service.h"
#include "services/impression/impression_auto_service.h"
#include "services/parametres/parametres_service.h"
#include "services/donnees/sauvegarde_service.h"
#include "services/impression/peripheriques_vente.h"
#include "tolvane/plugin.h"
#include "tolvane/secure_storage.h"
#include "tolvane/url_launcher.h"
#include "tolvane/window_manager.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <QScopeGuard>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// What the secret store answered, shared between the start-up worker and the thread that reads it.
struct LectureCoffre {
    std::mutex m;
    std::condition_variable cv;
    bool lu = false;
    bool abandonnee = false;  // the start-up went on without it
    std::optional<QString> motDePasse;
};

// The secret store, then the connection. The store's calls may block on its own prompt: they run on a
// thread of their own, waited for at most `delaiCoffreMs`, and a late answer starts the connection
// itself.
void lireCoffreEtConnecter(EtapesDemarrage* p, int delaiCoffreMs) {
    auto lecture = std::make_shared<LectureCoffre>();
    std::thread([p, lecture] {
        std::optional<QString> mdp;
        try {
            p->importerIdentifiants();
            mdp = p->motDePasseUtilisateur();
            p->lireMotDePasseRoot();
        } catch (const std::exception& ex) {
            journal::ecrire(QStringLiteral("[DB] Lecture des identifiants impossible : ") + texteErreur(ex));
        }
        std::unique_lock l(lecture->m);
        lecture->lu = true;
        lecture->motDePasse = mdp;
        if (!lecture->abandonnee) {
            lecture->cv.notify_all();
            return;
        }
        l.unlock();
        journal::ecrire(QStringLiteral("[DB] Trousseau de clés du poste ouvert : connexion"));
        p->connecterBase(mdp);
    }).detach();
    bool aTemps = false;
    std::optional<QString> mdp;
    {
        std::unique_lock l(lecture->m);
        aTemps = lecture->cv.wait_for(l, std::chrono::milliseconds(delaiCoffreMs), [&] { return lecture->lu; });
        if (aTemps)
            mdp = lecture->motDePasse;
        else
            lecture->abandonnee = true;
    }
    if (aTemps) {
        p->connecterBase(mdp);
    } else {
        journal::ecrire(QStringLiteral("[DB] Trousseau de clés du poste non prêt : en attente de son ouverture"));
        p->coffreNonPret();
    }
}

// Once the first screen is up: the store and the connection on a thread of their own rather than on
// the pool, where the first screen's reads wait for that very connection; then, on the UI thread, the
// server post's backups and `fini`. Counted until then, so that quitting waits for it.
void connecterApresInterface(EtapesDemarrage* p, std::function<void()> fini, int delaiCoffreMs) {
    executeur::compter(+1);
    std::thread([p, fini = std::move(fini), delaiCoffreMs]() mutable {
        QString erreur;
        try {
            lireCoffreEtConnecter(p, delaiCoffreMs);
        } catch (const std::exception& ex) {
            erreur = texteErreur(ex);
        }
        executeur::surFilUi([p, fini = std::move(fini), erreur] {
            const auto compte = qScopeGuard([] { executeur::compter(-1); });
            if (!erreur.isEmpty())
                journal::erreur("Demarrage.connexion", QStringLiteral("Erreur à la connexion : ") + erreur);
            if (p->sauvegardeDisponibleLocalement()) {
                p->initSauvegarde();
                p->initGoogleDrive();
            }
            if (fini) fini();
        });
    }).detach();
}

}  // namespace

void executerDemarrage(EtapesDemarrage& e, std::function<void()> fini, int delaiCoffreMs) {
    e.preparerFenetre();
    e.creerServices();
    EtapesDemarrage* p = &e;
    struct Lu {
        bool sombre = false;
    };
    tache::lancer(
        QCoreApplication::instance(),
        [p] {
            p->chargerSession();
            p->ouvrirPreferences();
            return Lu{p->lireThemeSombre()};
        },
        [p, fini = std::move(fini), delaiCoffreMs](tache::Issue<Lu> r) mutable {
            if (!r.ok()) journal::ecrire("Demarrage", QStringLiteral("Erreur au démarrage : ") + r.erreur);
            const bool sombre = r.ok() && r->sombre;
            p->appliquerStyleSysteme(sombre);
            // Nobody signs in before the store and the server have answered: the screen knows it is
            // waiting from its first frame.
            p->annoncerConnexion();
            p->demarrerInterface(sombre);
            p->apresPremiereImage([p, fini = std::move(fini), delaiCoffreMs]() mutable {
                connecterApresInterface(p, std::move(fini), delaiCoffreMs);
            });
        });
}

namespace {

// The application's steps over the engine.
class EtapesApplication final : public EtapesDemarrage {
public:
    explicit EtapesApplication(tolvane::AppEngine* engine) : engine_(engine) {}

    void preparerFenetre() override {
        wm_ = engine_->plugin<tolvane::WindowManagerPlugin>();
        if (!wm_) return;
        wm_->ensureInitialized();
        tolvane::WindowOptions o;
        o.size = QSize(480, 600);
        o.center = true;
        o.minimumSize = QSize(340, 500);
        o.title = QStringLiteral("TOLVANE");
        auto* wm = wm_;
        wm_->waitUntilReadyToShow(o, [wm] {
            wm->setResizable(false);
            wm->setMinimizable(false);
            wm->setMaximizable(false);
            wm->show();
            wm->focus();
        });
        // Until the root exists, the window shows the logo rather than nothing.
        attente_ = new QLabel(engine_->view());
        attente_->setAlignment(Qt::AlignCenter);
        const QPixmap logo = QPixmap::fromImage(imagelocale::lireRessource(QString::fromUtf8(engine_->assetsPath()) +
                                                                           QStringLiteral("/images/TOLVANE.png")));
        if (!logo.isNull()) attente_->setPixmap(logo.scaledToWidth(200, Qt::SmoothTransformation));
        attente_->setGeometry(engine_->view()->rect());
        attente_->show();
    }

    void creerServices() override {
        DatabaseService& db = DatabaseService::instance();
        auth_ = new AuthService(db, qApp);
        session_ = new SessionAuth(*auth_, qApp);
        CredentialsService::definirStockage(engine_->plugin<tolvane::SecureStoragePlugin>());
        credentials_ = std::make_unique<CredentialsService>();
        ServicesApplication& sv = services_;
        sv.session = session_;
        sv.db = &db;
        sv.fenetre = wm_;
        sv.estServeurSauvegarde = [] { return sauvegardeLocale(); };
        SessionAuth* session = session_;
        sv.envelopperVeilleurDemandes = [&db, session](QWidget* contenu) -> QWidget* {
            ContexteDecision c;
            c.db = &db;
            c.session = session;
            return new DemandesAccesVeilleur(contenu, c);
        };
        sv.ouvrirDemandeAcces = [&db, h = sv.horloge](QWidget* contexte) {
            ouvrirDemandeAcces(contexte, db, OutilsAdmission{.horloge = *h});
        };
        sv.fermerPortsAfficheur = [] { PeripheriquesPoste::fermerPortsAfficheur(); };
        // The automatic printer runs from each sign-in to the sign-out.
        auto* impression = new ImpressionAutoService(*auth_, db, imprimante_, *sv.horloge, qApp);
        sv.impressionAuto = impression;
        sv.demarrerImpressionAuto = [impression] { impression->init(); };
        sv.arreterImpressionAuto = [impression] { impression->arreter(); };
        // On quit the automatic printer stops and its pass ends before the session and the database it
        // reads go with the application; then every background work still counted is waited for.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, impression, [impression] {
            impression->dispose();
            if (!executeur::attendreFin())
                journal::erreur("Demarrage.fermeture", QStringLiteral("des travaux tournent encore"));
        });
        motsDePasse_ = std::make_unique<MotsDePasseStockes>(*credentials_);
        sauvegarde_ = new SauvegardeService(*auth_, *motsDePasse_, *sv.horloge, ConfigSauvegarde::installation(), qApp);
        sv.sauvegarde = sauvegarde_;
        SauvegardeService* sauvegarde = sauvegarde_;
        sv.sauvegarderAuto = [sauvegarde] { return sauvegarde->sauvegarderAuto(); };
        parametres_ = std::make_unique<ParametresService>(db, *auth_);
        drive_ = new GoogleDriveBackupService(*auth_, *sauvegarde_, parametres_.get(),
                                              engine_->plugin<tolvane::SecureStoragePlugin>(), *sv.horloge,
                                              ConfigDrive::installation(), qApp);
        if (auto* url = engine_->plugin<tolvane::UrlLauncherPlugin>())
            drive_->definirNavigateur(
                [url](const QUrl& u) { (void)url->launch(u.toString(QUrl::FullyEncoded), nullptr); });
        sv.googleDrive = drive_;
        GoogleDriveBackupService* drive = drive_;
        sv.apresArretCaisse = [drive] {
            executeur::lancer("GoogleDriveBackupService.notifierArretCaisse",
                              [drive] { drive->notifierArretCaisse(); });
        };
    }

    void chargerSession() override { auth_->chargerSession(); }
    void importerIdentifiants() override { credentials_->init(); }
    std::optional<QString> motDePasseUtilisateur() override { return credentials_->userPwd(); }
    void lireMotDePasseRoot() override { (void)credentials_->rootPwd(); }
    void connecterBase(const std::optional<QString>& mdp) override { DatabaseService::instance().init(mdp); }
    void coffreNonPret() override { DatabaseService::instance().signalerCoffreEnAttente(); }
    void annoncerConnexion() override { DatabaseService::instance().annoncerConnexion(); }
    void ouvrirPreferences() override { (void)preferences::fichier(); }
    bool lireThemeSombre() override { return preferences::booleen(QStringLiteral("theme_mode"), false); }
    void appliquerStyleSysteme(bool sombre) override { TolvaneApp::_applySystemUiStyle(sombre); }
    bool sauvegardeDisponibleLocalement() override { return sauvegardeLocale(); }
    // The local and cloud backup services start here on the server post, each with its 60-second check.
    void initSauvegarde() override { sauvegarde_->init(); }
    void initGoogleDrive() override { drive_->init(); }

    void demarrerInterface(bool sombre) override {
        // The restored session is checked against its account whenever the database answers.
        auth_->surveillerConnexion();
        QWidget* vue = engine_->view();
        auto* racineUi = new TolvaneApp(services_, sombre, vue);
        auto* cadre = new QVBoxLayout(vue);
        cadre->setContentsMargins(0, 0, 0, 0);
        cadre->addWidget(racineUi);
        racineUi->show();
        if (attente_) attente_->deleteLater();
        mesure::suivre(racineUi, services_);
        racine_ = racineUi;
    }

    // After the first paint of the root's screen; at the latest after a second, should the window
    // stay hidden.
    void apresPremiereImage(std::function<void()> suite) override {
        auto une = std::make_shared<std::function<void()>>(std::move(suite));
        auto lancer = [une] {
            if (!*une) return;
            auto f = std::move(*une);
            *une = nullptr;
            f();
        };
        QWidget* cible = racine_ && racine_->ecranCourant() ? racine_->ecranCourant() : racine_.data();
        if (!cible) return lancer();
        premierepeinture::apres(cible, qApp, lancer);
        QTimer::singleShot(1000, qApp, lancer);
    }

    static bool sauvegardeLocale() { return QFileInfo::exists(racine::mysqlBin() + QStringLiteral("/mysqldump")); }

private:
    tolvane::AppEngine* engine_;
    tolvane::WindowManagerPlugin* wm_ = nullptr;
    AuthService* auth_ = nullptr;
    SessionAuth* session_ = nullptr;
    std::unique_ptr<CredentialsService> credentials_;
    std::unique_ptr<MotsDePasseStockes> motsDePasse_;
    SauvegardeService* sauvegarde_ = nullptr;
    std::unique_ptr<ParametresService> parametres_;
    GoogleDriveBackupService* drive_ = nullptr;
    ImprimantePoste imprimante_;
    // Lives as long as the program: the steps are never destroyed. Carries the printer above.
    ServicesApplication services_{imprimante_};
    QPointer<QLabel> attente_;
    QPointer<TolvaneApp> racine_;
};

}  // namespace

int demarrer(tolvane::AppEngine* engine) {
    if (!engine || !engine->view()) return 1;
    journal::installer();
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    StyleApplication::installer();
    installerTraductionsQt();
    icones::preparerPolice();
    racine::creerDossiers();
    plugins::installer(engine);
    static EtapesApplication* etapes = new EtapesApplication(engine);
    executerDemarrage(*etapes);
    return 0;
}
