#include "main/mesure_demarrage.h"

#include "core/widgets/premiere_peinture.h"
#include "core/widgets/tache.h"
#include "main/tolvane_app.h"
#include "platform/journal.h"
#include "screens/shared/services_application.h"
#include "screens/shared/session_shell.h"
#include "services/commun/database_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <ctime>
#include <unistd.h>

namespace mesure {

namespace {

// Calls `fait` with the next screen the root creates (its child), once.
class GuetEcran final : public QObject {
public:
    GuetEcran(QWidget* racine, std::function<void(QWidget*)> fait) : QObject(racine), fait_(std::move(fait)) {
        racine->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::ChildAdded && fait_) {
            QObject* enfant = static_cast<QChildEvent*>(e)->child();
            if (enfant->isWidgetType()) {
                auto f = std::move(fait_);
                fait_ = nullptr;
                o->removeEventFilter(this);
                deleteLater();
                f(static_cast<QWidget*>(enfant));
            }
        }
        return false;
    }

private:
    std::function<void(QWidget*)> fait_;
};

void nouvelEcran(QWidget* racine, std::function<void(QWidget*)> fait) { new GuetEcran(racine, std::move(fait)); }

// Calls `fait` on the turn after the first paint of a widget named `nom`, wherever it shows, or of
// `cible` itself, once. The application's filter sees a paint before the widget's own watchers: the
// figure is taken ahead of the work they start after that frame.
class GuetPeinture final : public QObject {
public:
    GuetPeinture(QString nom, QWidget* cible, std::function<void()> fait)
        : QObject(qApp), nom_(std::move(nom)), cible_(cible), parCible_(cible != nullptr), fait_(std::move(fait)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && fait_ && (parCible_ ? o == cible_.data() : o->objectName() == nom_)) {
            QTimer::singleShot(0, qApp, std::move(fait_));
            fait_ = nullptr;
            qApp->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QString nom_;
    QPointer<QWidget> cible_;
    bool parCible_;
    std::function<void()> fait_;
};

void premierePeintureDe(const QString& nom, std::function<void()> fait) {
    new GuetPeinture(nom, nullptr, std::move(fait));
}

void premierePeinture(QWidget* w, std::function<void()> fait) { new GuetPeinture(QString(), w, std::move(fait)); }

void rapporter(const char* nom, double ms) {
    journal::ecrire(QStringLiteral("[BENCH] %1 %2 ms").arg(QString::fromLatin1(nom)).arg(ms, 0, 'f', 1));
}

qint64 horlogeNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void finir() {
    if (qgetenv("TOLVANE_BENCH") == "quitter") QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

}  // namespace

bool actif() { return !qEnvironmentVariableIsEmpty("TOLVANE_BENCH"); }

double msDepuisLancement() {
    QFile f(QStringLiteral("/proc/self/stat"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray s = f.readAll();
    // Field 22 (start time in clock ticks since boot) follows the command name in parentheses.
    const QList<QByteArray> champs = s.mid(s.lastIndexOf(')') + 2).split(' ');
    if (champs.size() < 20) return -1;
    const double debut = champs[19].toDouble() / double(sysconf(_SC_CLK_TCK));
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return (double(ts.tv_sec) + ts.tv_nsec / 1e9 - debut) * 1000.0;
}

void suivre(TolvaneApp* racine, const ServicesApplication& sv) {
    if (!actif() || !racine) return;
    QPointer<TolvaneApp> r(racine);
    auto surEcran = std::make_shared<std::function<void()>>();
    const ServicesApplication* services = &sv;
    *surEcran = [r, services] {
        if (!r || !r->ecranCourant()) return;
        if (r->ecran() != TolvaneApp::Ecran::connexion) {
            premierePeinture(r->ecranCourant(), [] {
                rapporter("demarrage_vers_premiere_page", msDepuisLancement());
                finir();
            });
            return;
        }
        premierePeinture(r->ecranCourant(), [r, services] {
            rapporter("demarrage_vers_ecran_connexion", msDepuisLancement());
            const QString login = qEnvironmentVariable("TOLVANE_BENCH_LOGIN");
            const QString mdp = qEnvironmentVariable("TOLVANE_BENCH_MDP");
            SessionShell* s = services->session;
            DatabaseService* db = services->db;
            if (login.isEmpty() || !s || !r) return finir();
            // Waits for the database before signing in, as a cashier would.
            auto essai = std::make_shared<std::function<void()>>();
            *essai = [r, s, db, login, mdp, essai] {
                if (!db || !db->estConnecte()) {
                    QTimer::singleShot(100, r.data(), [essai] { (*essai)(); });
                    return;
                }
                // The time runs from the session's change (on the thread that signs in, before the root
                // builds the main page on its own turn); the main page may show before the sign-in's
                // result reaches this thread, so both are watched from the start.
                auto debut = std::make_shared<std::atomic<qint64>>(-1);
                QObject::connect(
                    s, &SessionShell::changed, r.data(),
                    [s, debut] {
                        qint64 attendu = -1;
                        if (s->userId()) debut->compare_exchange_strong(attendu, horlogeNs());
                    },
                    Qt::DirectConnection);
                // The page is watched from its creation: its first frame may come before the root's
                // turn that reports the screen shown. With TOLVANE_BENCH_CIBLE=caisse the run goes on
                // to the till's first frame (a cashier's account).
                const bool caisse = qgetenv("TOLVANE_BENCH_CIBLE") == "caisse";
                nouvelEcran(r.data(), [debut, caisse](QWidget* page) {
                    premierepeinture::apres(page, page, [debut, caisse] {
                        rapporter("connexion_vers_page_principale", double(horlogeNs() - debut->load()) / 1e6);
                        if (!caisse) finir();
                    });
                });
                if (caisse)
                    premierePeintureDe(QStringLiteral("caisseVente"), [debut] {
                        rapporter("connexion_vers_caisse", double(horlogeNs() - debut->load()) / 1e6);
                        finir();
                    });
                tache::lancer(
                    r.data(), [s, login, mdp] { return s->connecter(login, mdp); },
                    [r, s](tache::Issue<ResultatSession> res) {
                        if (!r) return;
                        if (const auto echec = tache::echecResultat(res, res.erreur)) {
                            journal::ecrire(QStringLiteral("[BENCH] connexion refusée : ") + *echec);
                            return finir();
                        }
                        if (s->doitChangerMotDePasse()) {
                            journal::ecrire(QStringLiteral("[BENCH] ce compte doit d'abord changer son mot de passe"));
                            return finir();
                        }
                    });
            };
            (*essai)();
        });
    };
    // Watched from here, before the loop turns: the screen's first paint comes on the loop's next turns,
    // and a watch set up after it would report a later frame, or none.
    (*surEcran)();
}

}  // namespace mesure
