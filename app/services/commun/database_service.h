#pragma once
// The application's only door to the shop's database: one connection per process, every statement and
// transaction in arrival order behind one first-come, first-served lock, 10-second statements,
// reconnection every 10 seconds while the server is unreachable, and a search of the local network for
// the server post every third attempt.
//
// Synchronous and callable from any thread; screens call it from a worker, never from the UI thread.
// The lock is not reentrant: work that holds it (a transaction's unit) must use the executor it is
// handed; calling the service again from there throws AppelReentrant at once.
//
// The server must prove who it is before the password leaves the post: the installation's CA when
// one is configured (unreadable, it refuses every server), else the certificate fingerprint pinned at
// the first successful login (kept beside the stored passwords). Another certificate makes the server
// unreachable.

#include "platform/bloc_sql.h"
#include "platform/db_types.h"
#include "platform/mysql_connexion.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

class ReseauLocal;

// A fault of the code, not of the data: the service was called again by work that holds its lock.
class AppelReentrant : public ErreurMetier {
public:
    AppelReentrant()
        : ErreurMetier(
              QStringLiteral("Erreur interne : la base de données a été appelée depuis sa propre transaction.")) {}
};

enum class DbEchecType { aucun, identifiantsRefuses, serveurInjoignable };
// "DbEchecType.aucun" …
QString texte(DbEchecType t);

// Where the pinned certificate fingerprint of the shop's server is kept.
class MagasinEmpreinte {
public:
    virtual ~MagasinEmpreinte() = default;
    virtual std::optional<QString> lire() = 0;
    virtual bool ecrire(const QString& empreinte) = 0;  // false: could not be kept
    virtual void oublier() = 0;
};

// A periodic timer; destroying it stops it.
class Minuterie {
public:
    virtual ~Minuterie() = default;
    virtual void demarrer(int intervalleMs, std::function<void()> tic) = 0;
};

class DatabaseService : public QObject {
    Q_OBJECT
public:
    static constexpr unsigned kPort = 3308;
    static constexpr int kDelaiConnexionMs = 5000;
    static constexpr int kDelaiRequeteMs = 10000;
    static constexpr int kIntervalleReconnexionMs = 10000;
    static constexpr int kTailleLotSonde = 64;
    static constexpr int kDelaiSondeMs = 500;
    static constexpr int kPrefixesMax = 4;

    // What the service reaches outside itself. Every member left empty takes the post's own.
    struct Dependances {
        std::shared_ptr<MagasinEmpreinte> empreinte;  // default: beside the stored passwords
        std::shared_ptr<ReseauLocal> reseau;          // default: the post's interfaces, real probes
        std::function<std::unique_ptr<MysqlConnexion>(const ParametresConnexion&)> ouvrir;
        // Created and fired on the service's thread; default: a QTimer.
        std::function<std::unique_ptr<Minuterie>()> creerMinuterie;
        // Runs the timer's attempts away from the service's thread; default: the global thread pool.
        std::function<void(std::function<void()>)> lancer;
        std::function<QString()> fichierCA;  // default: the installation's CA file
        std::function<QByteArray()> caPem;   // default: the installation's CA text (wins over the file)
    };

    static DatabaseService& instance();
    // A service of its own (tests, tools); the application uses instance().
    explicit DatabaseService(QObject* parent = nullptr);
    explicit DatabaseService(Dependances dependances, QObject* parent = nullptr);
    ~DatabaseService() override;

    // Observable state.
    bool estConnecte() const { return estConnecte_; }
    // Callers that took their place in the lock's queue so far, served or waiting: the order of
    // concurrent callers can be set from it without sleeping.
    quint64 placesDonnees() {
        std::lock_guard l(fileMutex_);
        return prochainTicket_;
    }
    bool identifiantsManquants() const { return identifiantsManquants_; }
    // The post's secret store has not answered yet (a keyring to create or unlock): the password is
    // not known, nor known to be missing. init() ends that state.
    bool coffreEnAttente() const { return coffreEnAttente_; }
    void signalerCoffreEnAttente();
    // The start-up shows its first screen before it reads the secret store and connects: from this
    // call until init() (or signalerCoffreEnAttente()), the connection is on its way, and statements
    // wait for it (at most kDelaiRequeteMs) rather than try without a password.
    void annoncerConnexion();
    bool connexionAnnoncee() const { return connexionAnnoncee_; }
    DbEchecType typeEchec() const { return typeEchec_; }
    QString hoteServeur() const;
    bool reconnexionEnCours() const { return reconnexionEnCours_; }
    bool rechercheEnCours() const { return rechercheEnCours_; }
    // The last attempt met a server whose certificate differs from the one pinned on this post (a
    // reinstalled server, or a stranger): only a new admission, which forgets the pin, lets it in.
    bool certificatChange() const { return certificatChange_; }

    // Start-up, and after the post receives a password. A non-empty password replaces the known one.
    void init(const std::optional<QString>& motDePasse);
    // One statement under the lock, 10-second deadline.
    DbResultat query(const QString& sql, const SqlParams& params = {});
    // The unit between START TRANSACTION and COMMIT (ROLLBACK on any failure), under the lock; the
    // unit runs its statements on the executor it is handed. Run once more, whole, when the server
    // answers a deadlock (1213) or a lock wait time-out (1205): nothing was kept then, and nothing was
    // handed back to the caller, so the unit must leave no trace outside itself before it returns.
    template <class F>
    auto transaction(F&& travail) -> std::invoke_result_t<F, SqlExecuteur&>;
    // A block that needs no answer between its writes, as one transaction in one round trip: started,
    // committed and, on any failure inside it, rolled back by the server itself; its read comes back.
    // Under the lock; sent once more only after a deadlock or a lock wait time-out (the server rolled
    // it back). Throws RefusBloc when a guard stopped it.
    DbResultat transactionBloc(const BlocSql& bloc);
    bool reessayer(bool rechercher = true);
    void configurerHote(const QString& hote);
    // Nothing when a login to that host succeeds, else the error's text.
    std::optional<QString> testerConnexion(const QString& hote);
    QStringList adressesAvecPortOuvert();
    // A second connection with the same settings, outside the lock, for one long transaction.
    std::unique_ptr<MysqlConnexion> nouvelleConnexionDediee();
    // Connections beside the shared one for the long reads that run side by side (the statistics),
    // kept by the post from one read to the next, at most kConnexionsLecture out at once. A kept one
    // still open, else a new one (failing as nouvelleConnexionDediee); none when kConnexionsLecture
    // are out or while the shared connection is down.
    static constexpr int kConnexionsLecture = 5;
    std::unique_ptr<MysqlConnexion> prendreConnexionLecture();
    // Kept for the next read when still open and taken since the shared connection last changed.
    void rendreConnexionLecture(std::unique_ptr<MysqlConnexion> c);
    // Opens the kept ones ahead on the executor, so that the first long read does not wait for them.
    void preparerConnexionsLecture();
    void dispose();
    // After the post is admitted again: forgets the pinned server certificate, here and in the store,
    // so that the next login pins the server that admitted it.
    void oublierCertificatServeur();

    // The executor view of query(), for helpers that run inside or outside a transaction.
    SqlExecuteur& executeur() { return executeur_; }

Q_SIGNALS:
    void changed();

private:
    class Executeur final : public SqlExecuteur {
    public:
        explicit Executeur(DatabaseService& s) : s_(s) {}
        DbResultat executer(const QString& sql, const SqlParams& params) override { return s_.query(sql, params); }

    private:
        DatabaseService& s_;
    };

    class Verrou;
    struct ReserveLecture;
    void viderReserveLecture();
    void transactionBrute(const std::function<void(SqlExecuteur&)>& travail);
    void transactionUneFois(const std::function<void(SqlExecuteur&)>& travail);
    MysqlConnexion& connexionActive();
    void connecter();
    void fermerConnexion();
    void planifierReconnexion();
    void arreterReconnexion();
    void rechercherServeur();
    std::optional<QString> tester(const QString& hote, bool accepterInconnu);
    ParametresConnexion parametres(const QString& hote, bool accepterInconnu) const;
    std::optional<QString> motDePasse() const;
    void notifier();
    void attendreConnexionAnnoncee();
    bool finirAnnonce();

    Dependances dep_;

    // FIFO lock
    std::mutex fileMutex_;
    std::condition_variable fileCond_;
    quint64 prochainTicket_ = 0;
    quint64 servi_ = 0;

    mutable std::mutex etatMutex_;
    std::unique_ptr<MysqlConnexion> connexion_;
    std::optional<QString> motDePasse_;
    QString hote_ = QStringLiteral("127.0.0.1");
    std::atomic<bool> fermetureDemandee_{false};  // dispose while busy: the holder closes on release
    std::atomic<bool> estConnecte_{false};
    std::atomic<bool> identifiantsManquants_{false};
    std::atomic<DbEchecType> typeEchec_{DbEchecType::aucun};
    std::atomic<bool> reconnexionEnCours_{false};
    std::atomic<bool> rechercheEnCours_{false};
    std::atomic<bool> certificatChange_{false};
    std::atomic<bool> coffreEnAttente_{false};
    std::atomic<bool> connexionAnnoncee_{false};
    std::mutex annonceMutex_;
    std::condition_variable annonceCond_;
    // Service thread only.
    std::unique_ptr<Minuterie> minuterie_;
    int tentatives_ = 0;
    Executeur executeur_{*this};
    // Shared with the openings ahead, which may end after the service.
    std::shared_ptr<ReserveLecture> reserve_;
};

template <class F>
auto DatabaseService::transaction(F&& travail) -> std::invoke_result_t<F, SqlExecuteur&> {
    using R = std::invoke_result_t<F, SqlExecuteur&>;
    if constexpr (std::is_void_v<R>) {
        transactionBrute([&](SqlExecuteur& c) { travail(c); });
    } else {
        std::optional<R> resultat;
        transactionBrute([&](SqlExecuteur& c) { resultat.emplace(travail(c)); });
        return std::move(*resultat);
    }
}
