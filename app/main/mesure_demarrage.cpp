#include "main/mesure_demarrage.h"

#include "core/widgets/tache.h"
#include "main/tolvane_app.h"
#include "platform/journal.h"
#include "screens/shared/services_application.h"
#include "screens/shared/session_shell.h"
#include "services/database_service.h"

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

// Calls `fait` once the widget has been painted for the first time.
class PremiereImage : public QObject {
public:
    PremiereImage(QWidget* w, std::function<void()> fait) : QObject(w), fait_(std::move(fait)) {
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && fait_) {
            auto f = std::move(fait_);
            fait_ = nullptr;
            // After the paint event has completed.
            QTimer::singleShot(0, this, [f] { f(); });
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> fait_;
};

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
            new PremiereImage(r->ecranCourant(), [] {
                rapporter("demarrage_vers_premiere_page", msDepuisLancement());
                finir();
            });
            return;
        }
        new PremiereImage(r->ecranCourant(), [r, services] {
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
                QObject::connect(r.data(), &TolvaneApp::ecranAffiche, r.data(), [r, debut](TolvaneApp::Ecran e) {
                    if (e != TolvaneApp::Ecran::tableauDeBord || !r->ecranCourant()) return;
                    if (r->ecranCourant()->property("mesure").toBool()) return;
                    r->ecranCourant()->setProperty("mesure", true);
                    new PremiereImage(r->ecranCourant(), [debut] {
                        rapporter("connexion_vers_page_principale", double(horlogeNs() - debut->load()) / 1e6);
                        finir();
                    });
                });
                tache::lancer(
                    r.data(), [s, login, mdp] { return s->connecter(login, mdp); },
                    [r, s](tache::Issue<ResultatSession> res) {
                        if (!r) return;
                        if (!res.ok() || !res->ok) {
                            journal::ecrire(QStringLiteral("[BENCH] connexion refusée : ") +
                                            (res.ok() ? res->message : res.erreur));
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
    QTimer::singleShot(0, racine, [surEcran] { (*surEcran)(); });
}

}  // namespace mesure
