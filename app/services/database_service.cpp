/*
 * Holds one shared MySQL connection and lets callers use it one at a time. query and
 * transactionBrute take the ticket lock, then ask connexionActive for a live connection, which
 * connects again if needed. When the server cannot be reached, connecter starts a timer that calls
 * reessayer from a pool thread until a connection succeeds and stops it. The host has its own
 * mutex, apart from the ticket lock.
 */
#include "services/database_service.h"

#include "platform/journal.h"
#include "platform/preferences.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <stdexcept>

namespace {
// The service whose lock the current thread holds, null when it holds none; Verrou uses it to
// recognise a nested call.
thread_local const DatabaseService* t_detenteur = nullptr;
}

QString texte(DbEchecType t) {
    switch (t) {
    case DbEchecType::aucun: return QStringLiteral("DbEchecType.aucun");
    case DbEchecType::identifiantsRefuses: return QStringLiteral("DbEchecType.identifiantsRefuses");
    case DbEchecType::serveurInjoignable: return QStringLiteral("DbEchecType.serveurInjoignable");
    }
    return {};
}

// Ticket lock: callers are served strictly in the order in which they arrived; the holder releases it
// on every path, so a failing caller never blocks the ones behind it.
class DatabaseService::Verrou {
public:
    explicit Verrou(DatabaseService& s) : s_(s) {
        // A nested call would wait for a ticket served only after its own thread lets go, so it
        // would hang forever. It throws instead, before taking a ticket, and the queue is left as
        // it was.
        if (t_detenteur == &s_) {
            journal::ecrire("DB", QStringLiteral("Appel réentrant du service de base de données (verrou déjà tenu)"));
            throw std::logic_error("DatabaseService: appel réentrant sous le verrou");
        }
        std::unique_lock l(s_.fileMutex_);
        // While ticket 7 is served, new callers take 8 and 9 and sleep; the release moves servi_
        // to 8 and only that caller goes on.
        const quint64 ticket = s_.prochainTicket_++;
        s_.fileCond_.wait(l, [&] { return s_.servi_ == ticket; });
        t_detenteur = &s_;
    }
    ~Verrou() {
        t_detenteur = nullptr;
        {
            std::lock_guard l(s_.fileMutex_);
            ++s_.servi_;
        }
        // Everyone is woken because each waiter expects a different ticket: waking a single one
        // could pick the wrong caller and leave the next in line asleep.
        s_.fileCond_.notify_all();
    }

private:
    DatabaseService& s_;
};

DatabaseService& DatabaseService::instance() {
    static DatabaseService* s = new DatabaseService();
    return *s;
}

DatabaseService::DatabaseService(QObject* parent) : QObject(parent) {}

DatabaseService::~DatabaseService() { dispose(); }

// The separate mutex lets the address be read without queueing behind a running query.
QString DatabaseService::hoteServeur() const {
    std::lock_guard l(etatMutex_);
    return hote_;
}

void DatabaseService::notifier() { Q_EMIT changed(); }

ParametresConnexion DatabaseService::parametres(const QString& hote) const {
    ParametresConnexion p;
    p.hote = hote;
    p.port = kPort;
    p.motDePasse = motDePasse_.value_or(QString());
    p.delaiConnexionMs = kDelaiConnexionMs;
    return p;
}

void DatabaseService::init(const std::optional<QString>& motDePasse) {
    // An absent or empty password leaves the one already held in place.
    if (motDePasse && !motDePasse->isEmpty()) motDePasse_ = motDePasse;
    {
        std::lock_guard l(etatMutex_);
        hote_ = preferences::texte(QStringLiteral("server_host"), QStringLiteral("127.0.0.1"));
    }
    connecter();
}

void DatabaseService::connecter() {
    // Without a password no attempt is made and no retry timer is started, since waiting would not
    // supply one.
    if (!motDePasse_ || motDePasse_->isEmpty()) {
        identifiantsManquants_ = true;
        estConnecte_ = false;
        journal::ecrire(QStringLiteral("[DB] Identifiants introuvables (Credential Manager vide) — connexion non tentée."));
        return;
    }
    if (connexion_) {
        connexion_.reset();
    }
    const QString hote = hoteServeur();
    try {
        connexion_ = MysqlConnexion::ouvrir(parametres(hote));
        estConnecte_ = true;
        identifiantsManquants_ = false;
        typeEchec_ = DbEchecType::aucun;
        arreterReconnexion();
        journal::ecrire(QStringLiteral("[DB] Connecté à %1:%2/tolvane").arg(hote).arg(kPort));
    } catch (const DbErreur& e) {
        connexion_.reset();
        estConnecte_ = false;
        // 1045 is MySQL's "access denied": the same password would be refused again, so only the
        // other failures start the retry timer.
        typeEchec_ = e.code() == 1045 ? DbEchecType::identifiantsRefuses : DbEchecType::serveurInjoignable;
        if (typeEchec_ == DbEchecType::serveurInjoignable) planifierReconnexion();
        journal::ecrire(QStringLiteral("[DB] Connexion échouée : %1").arg(e.message()));
    }
}

// Tries to connect once when the link is down, then throws. The reference is valid only until
// connexion_ is next reset, so query and transactionBrute hold the lock while they use it.
MysqlConnexion& DatabaseService::connexionActive() {
    if (connexion_ && estConnecte_) return *connexion_;
    connecter();
    if (connexion_ && estConnecte_) return *connexion_;
    throw DbErreur(DbErreur::Genre::inaccessible,
                   QStringLiteral("Base de données inaccessible (%1)").arg(hoteServeur()));
}

DbResultat DatabaseService::query(const QString& sql, const SqlParams& params) {
    Verrou v(*this);
    MysqlConnexion& c = connexionActive();
    try {
        return c.executer(sql, params, kDelaiRequeteMs);
    } catch (const DbErreur& e) {
        // A parameter error comes from the call and not from the link, so the connection stays
        // marked as good.
        if (e.genre() == DbErreur::Genre::parametres) throw;
        estConnecte_ = false;
        // A statement that may already have run is not sent again: a repeated INSERT could write
        // its row twice. Otherwise it gets one more try on a new connection, whose error goes to
        // the caller.
        if (e.peutAvoirPrisEffet()) throw;
    }
    MysqlConnexion& c2 = connexionActive();
    return c2.executer(sql, params, kDelaiRequeteMs);
}

// The work must use the executor it is given: calling query from inside would be a nested call and
// throw. Nothing is replayed here, unlike in query.
void DatabaseService::transactionBrute(const std::function<void(SqlExecuteur&)>& travail) {
    Verrou v(*this);
    MysqlConnexion& c = connexionActive();
    c.executer(QStringLiteral("START TRANSACTION"));
    try {
        travail(c);
        c.executer(QStringLiteral("COMMIT"));
    } catch (...) {
        c.executer(QStringLiteral("ROLLBACK"));
        throw;
    }
}

bool DatabaseService::reessayer(bool rechercher) {
    // One attempt at a time: a second caller gets the current state at once instead of queueing.
    if (reconnexionEnCours_.exchange(true)) return estConnecte_;
    notifier();
    // Declared before the lock, hence destroyed after it: the flag falls and changed() is emitted
    // once the lock is free, so a directly connected slot may query without being taken for a
    // nested call.
    struct Fin {
        DatabaseService* s;
        ~Fin() {
            s->reconnexionEnCours_ = false;
            s->notifier();
        }
    } fin{this};
    Verrou v(*this);
    // Tested again after the wait, as a caller ahead in the queue may have reconnected already.
    if (!estConnecte_) {
        connexion_.reset();
        connecter();
        if (!estConnecte_ && rechercher && typeEchec_ == DbEchecType::serveurInjoignable) rechercherServeur();
    }
    return estConnecte_;
}

void DatabaseService::configurerHote(const QString& hote) {
    const QString propre = hote.trimmed();
    preferences::ecrire(QStringLiteral("server_host"), propre);
    {
        std::lock_guard l(etatMutex_);
        // The new host must be in place before connecter, which reads it from there.
        hote_ = propre;
    }
    fermerConnexion();
    connecter();
    notifier();
}

void DatabaseService::fermerConnexion() {
    connexion_.reset();
    estConnecte_ = false;
}

// Uses a connection of its own, so the shared one and its state are untouched; no value means
// success, otherwise the text says why it failed.
std::optional<QString> DatabaseService::testerConnexion(const QString& hote) {
    if (!motDePasse_ || motDePasse_->isEmpty()) return QStringLiteral("Identifiants de connexion introuvables");
    try {
        auto c = MysqlConnexion::ouvrir(parametres(hote.trimmed()));
        c->executer(QStringLiteral("SELECT 1"));
        return std::nullopt;
    } catch (const DbErreur& e) {
        return e.message();
    }
}

QStringList DatabaseService::adressesAvecPortOuvert() { return {}; }

void DatabaseService::rechercherServeur() {}

std::unique_ptr<MysqlConnexion> DatabaseService::nouvelleConnexionDediee() {
    if (!motDePasse_ || motDePasse_->isEmpty())
        throw ErreurMetier(QStringLiteral("Identifiants de connexion introuvables"));
    ParametresConnexion p = parametres(hoteServeur());
    p.delaiConnexionMs = 0;
    return MysqlConnexion::ouvrir(p);
}

void DatabaseService::planifierReconnexion() {
    // Queued to this object's thread, because connecter may run on a pool thread and a QTimer must
    // be created and stopped in its own. Repeated failures find the timer there and add no second
    // one.
    QMetaObject::invokeMethod(this, [this] {
        if (minuterie_) return;
        minuterie_ = new QTimer(this);
        minuterie_->setInterval(kIntervalleReconnexionMs);
        connect(minuterie_, &QTimer::timeout, this, [this] {
            // Ticks that fall during an attempt are neither run nor counted.
            if (reconnexionEnCours_) return;
            ++tentatives_;
            const bool rechercher = tentatives_ % 3 == 0;
            // Connecting can block, so it leaves the timer's thread; exceptions end here because
            // no caller is there to receive them.
            QThreadPool::globalInstance()->start([this, rechercher] {
                try {
                    reessayer(rechercher);
                } catch (const std::exception& e) {
                    journal::ecrire("DB", QString::fromUtf8(e.what()));
                }
            });
        });
        minuterie_->start();
    }, Qt::QueuedConnection);
}

void DatabaseService::arreterReconnexion() {
    QMetaObject::invokeMethod(this, [this] {
        if (minuterie_) {
            minuterie_->stop();
            minuterie_->deleteLater();
            minuterie_ = nullptr;
        }
        tentatives_ = 0;
    }, Qt::QueuedConnection);
}

void DatabaseService::dispose() {
    // Deletes the timer directly, so it must run in the thread that owns it. Pointers are cleared,
    // which makes a second call harmless.
    if (minuterie_) {
        minuterie_->stop();
        delete minuterie_;
        minuterie_ = nullptr;
    }
    connexion_.reset();
    estConnecte_ = false;
}
