/*
 * Runs the shop's SQL over one shared MySQL connection and keeps that connection alive. query,
 * transactionBrute and transactionBloc wait for an announced start-up login, take their turn
 * through Verrou, then ask connexionActive for a link, which logs in through connecter when there
 * is none. connecter must run under Verrou; it records its outcome in the atomic state flags
 * instead of throwing, and starts or stops the timer whose ticks lead back to it through
 * reessayer. Password and host have their own mutex, because the read reserve, the dedicated
 * connections and tester use them without Verrou.
 */
#include "services/commun/database_service.h"

#include "platform/certificat_serveur.h"
#include "platform/executeur.h"
#include "platform/installation.h"
#include "platform/journal.h"
#include "platform/preferences.h"
#include "platform/reseau_local.h"
#include "services/commun/credentials_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <stdexcept>
#include <unordered_set>
#include <vector>

namespace {

// The service whose lock the current thread holds, or null. Being per thread, it needs no
// synchronisation, and Verrou can tell a nested call from a call made by another thread.
thread_local const DatabaseService* t_detenteur = nullptr;

// The QTimer lives on the thread that creates this object and ticks there, so it must be created,
// started and destroyed on the service's thread, which needs a running event loop.
class MinuterieQt final : public Minuterie {
public:
    void demarrer(int intervalleMs, std::function<void()> tic) override {
        QObject::connect(&timer_, &QTimer::timeout, std::move(tic));
        timer_.start(intervalleMs);
    }

private:
    QTimer timer_;
};

bool estHoteLocal(const QString& h) { return h == u"127.0.0.1" || h == u"localhost" || h == u"::1"; }

// "a.b.c.d" with four integer parts; the parts, else nothing.
std::optional<QList<int>> partiesIPv4(const QString& adresse) {
    // A returned list has exactly four entries, which lets estPrivee index it without checking. An
    // IPv6 address such as fe80::1 has no dots, splits into one part and yields nothing.
    const QStringList parties = adresse.split(u'.');
    if (parties.size() != 4) return std::nullopt;
    QList<int> nombres;
    for (const QString& p : parties) {
        bool ok = false;
        const int n = p.toInt(&ok);
        if (!ok) return std::nullopt;
        nombres << n;
    }
    return nombres;
}

// Keeps the network search on private ranges: 172.16.x.x to 172.31.x.x pass, 172.32.x.x does not.
bool estPrivee(const QList<int>& p) {
    return p[0] == 10 || (p[0] == 192 && p[1] == 168) || (p[0] == 172 && p[1] >= 16 && p[1] <= 31);
}

}  // namespace

QString texte(DbEchecType t) {
    switch (t) {
        case DbEchecType::aucun:
            return QStringLiteral("DbEchecType.aucun");
        case DbEchecType::identifiantsRefuses:
            return QStringLiteral("DbEchecType.identifiantsRefuses");
        case DbEchecType::serveurInjoignable:
            return QStringLiteral("DbEchecType.serveurInjoignable");
    }
    // Reached only for a value outside the enum; leaving out a default case lets the compiler warn
    // when a new enumerator has no text.
    return {};
}

// Ticket lock: callers are served strictly in the order in which they arrived; the holder releases it
// on every path, so a failing caller never blocks the ones behind it.
class DatabaseService::Verrou {
public:
    explicit Verrou(DatabaseService& s) : s_(s) {
        // Checked before a ticket is drawn: a thread that already holds the lock would otherwise
        // wait for a turn that only its own release can bring.
        if (t_detenteur == &s_) {
            journal::ecrire("DB", QStringLiteral("Appel réentrant du service de base de données (verrou déjà tenu)"));
            throw AppelReentrant();
        }
        std::unique_lock l(s_.fileMutex_);
        // The number is drawn under the mutex, so arrival order is ticket order. With servi_ and
        // prochainTicket_ both at 4, the first caller draws 4 and enters at once; the next draws 5
        // and sleeps until the release raises servi_ to 5.
        const quint64 ticket = s_.prochainTicket_++;
        s_.fileCond_.wait(l, [&] { return s_.servi_ == ticket; });
        // The thread may already hold the lock of another DatabaseService, so the former holder is
        // kept and put back on release rather than reset to null.
        precedent_ = t_detenteur;
        t_detenteur = &s_;
    }
    ~Verrou() {
        // A dispose that found the lock busy left its closing to the holder. It is done before
        // servi_ moves on, so the next caller cannot pick up the connection while it is being
        // destroyed; exchange makes one request close once.
        if (s_.fermetureDemandee_.exchange(false)) {
            s_.connexion_.reset();
            s_.estConnecte_ = false;
        }
        t_detenteur = precedent_;
        {
            std::lock_guard l(s_.fileMutex_);
            ++s_.servi_;
        }
        // Each waiter waits for its own number, so all must be woken; waking a single one could
        // pick a thread whose turn has not come and leave the right one asleep.
        s_.fileCond_.notify_all();
    }
    Verrou(const Verrou&) = delete;
    Verrou& operator=(const Verrou&) = delete;

private:
    DatabaseService& s_;
    const DatabaseService* precedent_ = nullptr;
};

DatabaseService& DatabaseService::instance() {
    // Allocated and never deleted, so its destructor does not run at process exit; closing this
    // instance takes an explicit call to dispose.
    static DatabaseService* s = new DatabaseService();
    return *s;
}

DatabaseService::DatabaseService(QObject* parent) : DatabaseService(Dependances{}, parent) {}

// The post's read connections: the idle ones, the ones handed out since the last emptying (only those
// come back), and the ones being opened, counted against the cap.
struct DatabaseService::ReserveLecture {
    std::mutex mutex;
    std::vector<std::unique_ptr<MysqlConnexion>> libres;
    // The pointers serve only as identities to recognise a returning connection and are not
    // dereferenced; the borrower owns the object.
    std::unordered_set<const MysqlConnexion*> dehors;
    int ouvertures = 0;
    // Raised by each emptying, so that an opening started ahead can tell on completion that its
    // host or password may be outdated.
    quint64 generation = 0;

    // Call with mutex held. Two idle, one out and two being opened make 5, which reaches
    // kConnexionsLecture.
    int comptees() const { return int(libres.size() + dehors.size()) + ouvertures; }
};

DatabaseService::DatabaseService(Dependances d, QObject* parent)
    : QObject(parent), dep_(std::move(d)), reserve_(std::make_shared<ReserveLecture>()) {
    // Fills each empty dependency once, so the rest of the class calls them without null checks.
    if (!dep_.empreinte) dep_.empreinte = std::make_shared<EmpreinteServeurStockee>();
    if (!dep_.reseau) dep_.reseau = std::make_shared<ReseauSysteme>();
    if (!dep_.ouvrir) dep_.ouvrir = [](const ParametresConnexion& p) { return MysqlConnexion::ouvrir(p); };
    if (!dep_.creerMinuterie) dep_.creerMinuterie = [] { return std::make_unique<MinuterieQt>(); };
    if (!dep_.lancer)
        dep_.lancer = [](std::function<void()> f) { executeur::lancer("DatabaseService.reconnexion", std::move(f)); };
    if (!dep_.fichierCA) dep_.fichierCA = [] { return installation::fichierCA(); };
    if (!dep_.caPem) dep_.caPem = [] { return installation::caPem(); };
}

DatabaseService::~DatabaseService() { dispose(); }

QString DatabaseService::hoteServeur() const {
    std::lock_guard l(etatMutex_);
    return hote_;
}

std::optional<QString> DatabaseService::motDePasse() const {
    std::lock_guard l(etatMutex_);
    return motDePasse_;
}

void DatabaseService::notifier() { Q_EMIT changed(); }

ParametresConnexion DatabaseService::parametres(const QString& hote, bool accepterInconnu) const {
    ParametresConnexion p;
    p.hote = hote;
    p.port = kPort;
    // A missing password or pin becomes an empty string here. Pin and CA are read again at each
    // call, so a pin written by one login already counts for the next.
    p.motDePasse = motDePasse().value_or(QString());
    p.delaiConnexionMs = kDelaiConnexionMs;
    p.caPem = dep_.caPem();
    p.fichierCA = dep_.fichierCA();
    p.empreinteAttendue = dep_.empreinte->lire().value_or(QString());
    p.accepterServeurInconnu = accepterInconnu;
    return p;
}

void DatabaseService::signalerCoffreEnAttente() {
    // Ending the announcement as well frees the statements waiting in attendreConnexionAnnoncee,
    // which would otherwise sit out their full delay while the store stays silent.
    coffreEnAttente_ = true;
    (void)finirAnnonce();
    notifier();
}

void DatabaseService::annoncerConnexion() {
    {
        std::lock_guard l(annonceMutex_);
        connexionAnnoncee_ = true;
    }
    notifier();
}

bool DatabaseService::finirAnnonce() {
    bool etait = false;
    {
        // The flag is atomic for its unlocked readers, yet it changes under the mutex: otherwise a
        // waiter could test it, miss the notification and sleep on until its time-out. The old
        // value tells init whether anyone was promised a connection.
        std::lock_guard l(annonceMutex_);
        etait = connexionAnnoncee_.exchange(false);
    }
    annonceCond_.notify_all();
    return etait;
}

// Must be called before Verrou is taken: init needs that lock to connect, and a waiter holding it
// would block the very login it waits for. After a time-out the caller simply goes on, and
// connexionActive makes its own attempt.
void DatabaseService::attendreConnexionAnnoncee() {
    if (!connexionAnnoncee_) return;
    std::unique_lock l(annonceMutex_);
    annonceCond_.wait_for(l, std::chrono::milliseconds(kDelaiRequeteMs), [this] { return !connexionAnnoncee_; });
}

void DatabaseService::init(const std::optional<QString>& motDePasse) {
    const bool attendait = coffreEnAttente_.exchange(false);
    {
        std::lock_guard l(etatMutex_);
        // An empty or absent password leaves the known one in place, so init can be called again
        // just to reconnect.
        if (motDePasse && !motDePasse->isEmpty()) motDePasse_ = motDePasse;
        hote_ = preferences::texte(QStringLiteral("server_host"), QStringLiteral("127.0.0.1"));
    }
    {
        Verrou v(*this);
        connecter();
    }
    // Comes after the login attempt, so that released statements find its outcome instead of
    // racing it.
    const bool annoncee = finirAnnonce();
    // Screens already shown learn that the store answered and how the connection went.
    if (attendait || annoncee) notifier();
}

// Replaces the shared connection; the caller holds Verrou and reads estConnecte_ for the outcome.
// Without a password it returns early: no login is tried, no timer is started, and an existing
// connexion_ object is left where it is.
void DatabaseService::connecter() {
    const auto mdp = motDePasse();
    if (!mdp || mdp->isEmpty()) {
        identifiantsManquants_ = true;
        estConnecte_ = false;
        journal::ecrire(
            QStringLiteral("[DB] Identifiants introuvables (Credential Manager vide) — connexion non tentée."));
        return;
    }
    // The old link and the idle read connections go first, since they may belong to a former host
    // or password.
    connexion_.reset();
    viderReserveLecture();
    estConnecte_ = false;
    const QString hote = hoteServeur();
    const ParametresConnexion p = parametres(hote, true);
    try {
        std::unique_ptr<MysqlConnexion> c = dep_.ouvrir(p);
        // Set when this login accepted a certificate that was not pinned before. If the store
        // cannot keep the pin the login still stands, and only the journal says so.
        if (c->empreinteApprise() && !c->empreinteServeur().isEmpty()) {
            const bool garde = dep_.empreinte->ecrire(c->empreinteServeur());
            journal::ecrire(
                QStringLiteral("[DB] Certificat du serveur %1 %2 (empreinte %3)")
                    .arg(hote,
                         garde ? QStringLiteral("mémorisé pour ce poste") : QStringLiteral("accepté mais non mémorisé"),
                         certificat::empreinteCourte(c->empreinteServeur())));
        }
        connexion_ = std::move(c);
        estConnecte_ = true;
        identifiantsManquants_ = false;
        certificatChange_ = false;
        typeEchec_ = DbEchecType::aucun;
        arreterReconnexion();
        journal::ecrire(QStringLiteral("[DB] Connecté à %1:%2/tolvane").arg(hote).arg(kPort));
    } catch (const std::exception& e) {
        connexion_.reset();
        estConnecte_ = false;
        const auto* db = dynamic_cast<const DbErreur*>(&e);
        // 1045 is MySQL's access-denied code. Any other failure, a refused certificate and
        // exceptions that are not DbErreur included, counts as an unreachable server.
        typeEchec_ = db && db->code() == 1045 ? DbEchecType::identifiantsRefuses : DbEchecType::serveurInjoignable;
        const bool refuse = db && db->genre() == DbErreur::Genre::certificatRefuse;
        if (refuse)
            journal::ecrire(
                QStringLiteral("[DB] Serveur refusé, ce n'est pas celui de la boutique : %1").arg(db->message()));
        // Only a pin can be outgrown by a reinstalled server; a CA refusal is not the post's to undo.
        certificatChange_ = refuse && !p.empreinteAttendue.isEmpty() && p.caPem.isEmpty() && p.fichierCA.isEmpty();
        // Refused credentials start no timer, since repeating the same password would change
        // nothing.
        if (typeEchec_ == DbEchecType::serveurInjoignable) planifierReconnexion();
        journal::ecrire(QStringLiteral("[DB] Connexion échouée : %1").arg(texteErreur(e)));
    }
}

// Call under Verrou. A connexion_ that exists while estConnecte_ is false is a broken link to be
// replaced. One login is tried, and the returned reference is good only until the next connecter
// or fermerConnexion.
MysqlConnexion& DatabaseService::connexionActive() {
    if (connexion_ && estConnecte_) return *connexion_;
    connecter();
    if (connexion_ && estConnecte_) return *connexion_;
    throw DbErreur(DbErreur::Genre::inaccessible,
                   QStringLiteral("Base de données inaccessible (%1)").arg(hoteServeur()));
}

// Sends the statement at most twice. If the server dropped the idle link and the error says
// nothing can have taken effect, estConnecte_ goes false, connexionActive logs in again and the
// statement is resent. If it may have run, as with an INSERT whose answer was lost, the error goes
// to the caller, because a second send could write the row twice.
DbResultat DatabaseService::query(const QString& sql, const SqlParams& params) {
    attendreConnexionAnnoncee();
    Verrou v(*this);
    MysqlConnexion& c = connexionActive();
    try {
        return c.executer(sql, params, kDelaiRequeteMs);
    } catch (const DbErreur& e) {
        if (e.genre() == DbErreur::Genre::parametres) throw;  // nothing was sent, the link is sound
        estConnecte_ = false;
        // Sent once only when it may already have taken effect.
        if (e.peutAvoirPrisEffet()) throw;
    }
    MysqlConnexion& c2 = connexionActive();
    try {
        return c2.executer(sql, params, kDelaiRequeteMs);
    } catch (const DbErreur& e) {
        // A refusal is an answer from the server, so the link still works; other failures make the
        // next caller log in again.
        if (e.genre() != DbErreur::Genre::refusee && e.genre() != DbErreur::Genre::parametres) estConnecte_ = false;
        throw;
    }
}

namespace {

// The server chose this transaction as a deadlock's victim, or a lock wait ran out: it took nothing
// and may be run again as a whole (the server's own advice).
bool aRejouer(const DbErreur& e) {
    constexpr unsigned kInterblocage = 1213, kAttenteVerrou = 1205;
    // The code counts only when the server itself reported it; the same number on another genre of
    // error does not cause a replay.
    const bool serveur = e.genre() == DbErreur::Genre::refusee || e.genre() == DbErreur::Genre::interrompue;
    return serveur && (e.code() == kInterblocage || e.code() == kAttenteVerrou);
}

}  // namespace

void DatabaseService::transactionBrute(const std::function<void(SqlExecuteur&)>& travail) {
    attendreConnexionAnnoncee();
    // Held across both runs, so no other caller's statement slips between the failed attempt and
    // its replay.
    Verrou v(*this);
    try {
        transactionUneFois(travail);
    } catch (const DbErreur& e) {
        if (!aRejouer(e)) throw;
        journal::ecrire(QStringLiteral("[DB] Transaction rejouée après : %1").arg(e.message()));
        // transactionUneFois has already rolled back, so this run starts from a clean transaction.
        // If it fails too, even from a deadlock, its error goes to the caller.
        transactionUneFois(travail);
    }
}

void DatabaseService::transactionUneFois(const std::function<void(SqlExecuteur&)>& travail) {
    MysqlConnexion* c = &connexionActive();
    try {
        c->executer(QStringLiteral("START TRANSACTION"));
    } catch (const DbErreur& e) {
        // Joining again is possible only here, before the unit has run; once it has started, a
        // lost link fails the whole transaction.
        if (e.genre() != DbErreur::Genre::lienFerme) throw;
        // The server dropped the idle link and nothing was sent: join it again before starting.
        estConnecte_ = false;
        c = &connexionActive();
        c->executer(QStringLiteral("START TRANSACTION"));
    }
    try {
        // The unit gets the connection itself rather than the service, whose query would run into
        // the reentrancy check of Verrou.
        travail(*c);
        c->executer(QStringLiteral("COMMIT"));
    } catch (...) {
        // COMMIT failures pass through here too. A ROLLBACK that fails for any reason but a closed
        // link replaces the original error; otherwise the final throw passes the original on.
        try {
            c->executer(QStringLiteral("ROLLBACK"));
        } catch (const DbErreur& r) {
            // A link already gone took the transaction with it: the work's error says more.
            if (r.genre() != DbErreur::Genre::lienFerme) throw;
        }
        throw;
    }
}

DbResultat DatabaseService::transactionBloc(const BlocSql& bloc) {
    // An empty block takes no ticket and opens no connection.
    if (bloc.vide()) return {};
    attendreConnexionAnnoncee();
    Verrou v(*this);
    const QString texte = bloc.texteTransaction();
    MysqlConnexion* c = &connexionActive();
    // The inner try decides whether a second send is allowed; the outer one sees the errors of
    // both sends and of the new login, so link state and error translation are handled in one
    // place.
    try {
        try {
            return c->executer(texte, bloc.parametres(), kDelaiRequeteMs);
        } catch (const DbErreur& e) {
            if (e.genre() == DbErreur::Genre::lienFerme) {
                // The server dropped the idle link and nothing was sent: join it again and send it once.
                estConnecte_ = false;
                c = &connexionActive();
            } else if (aRejouer(e)) {
                // Rolled back by the server before it answered: the block is sent once more, whole.
                journal::ecrire(QStringLiteral("[DB] Transaction rejouée après : %1").arg(e.message()));
            } else {
                throw;
            }
            return c->executer(texte, bloc.parametres(), kDelaiRequeteMs);
        }
    } catch (const DbErreur& e) {
        if (e.genre() != DbErreur::Genre::refusee && e.genre() != DbErreur::Genre::parametres) estConnecte_ = false;
        BlocSql::relancer(e);
    }
}

bool DatabaseService::reessayer(bool rechercher) {
    // The exchange admits a single attempt at a time; a second caller gets the present state at
    // once instead of queueing behind a slow login.
    if (reconnexionEnCours_.exchange(true)) return estConnecte_;
    notifier();
    // Declared before the lock, so destroyed after it: the flag falls and listeners are told once
    // Verrou is released, also when an exception leaves the method.
    struct Fin {
        DatabaseService* s;
        ~Fin() {
            s->reconnexionEnCours_ = false;
            s->notifier();
        }
    } fin{this};
    Verrou v(*this);
    // Tested again under the lock, because a statement ahead in the queue may have restored the
    // connection meanwhile.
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
        hote_ = propre;
    }
    {
        Verrou v(*this);
        // Closed explicitly because connecter returns early when there is no password and would
        // leave the link to the former host open.
        fermerConnexion();
        connecter();
    }
    notifier();
}

void DatabaseService::fermerConnexion() {
    viderReserveLecture();
    connexion_.reset();
    estConnecte_ = false;
}

std::optional<QString> DatabaseService::testerConnexion(const QString& hote) { return tester(hote, true); }

// Returns nothing on success and the error's text on failure, so a true result means the host was
// not accepted. It uses a connection of its own and changes neither the shared one nor the stored
// pin.
std::optional<QString> DatabaseService::tester(const QString& hote, bool accepterInconnu) {
    const auto mdp = motDePasse();
    if (!mdp || mdp->isEmpty()) return QStringLiteral("Identifiants de connexion introuvables");
    QElapsedTimer chrono;
    chrono.start();
    try {
        auto c = dep_.ouvrir(parametres(hote.trimmed(), accepterInconnu));
        // Login and probe share one budget: after 1200 ms of login, SELECT 1 has 3800 ms left. The
        // lower bound keeps the delay positive when the login used it all.
        const int reste = std::max<int>(1, kDelaiConnexionMs - int(chrono.elapsed()));
        c->executer(QStringLiteral("SELECT 1"), {}, reste);
        return std::nullopt;
    } catch (const std::exception& e) {
        journal::erreur("DatabaseService.tester", e);
        return texteErreur(e);
    }
}

QStringList DatabaseService::adressesAvecPortOuvert() {
    QStringList prefixes;
    for (const QString& adresse : dep_.reseau->adressesInterfaces()) {
        const auto p = partiesIPv4(adresse);
        if (!p || !estPrivee(*p)) continue;
        const QString prefixe = QStringLiteral("%1.%2.%3").arg((*p)[0]).arg((*p)[1]).arg((*p)[2]);
        if (!prefixes.contains(prefixe)) prefixes << prefixe;
    }
    const QStringList hote = hoteServeur().split(u'.');
    if (hote.size() == 4) {
        const QString courant = QStringList(hote.mid(0, 3)).join(u'.');
        // Puts the configured server's network first, so it survives the cut to kPrefixesMax and
        // its addresses are tried first. It is moved only if this post has an interface there.
        if (prefixes.removeOne(courant)) prefixes.prepend(courant);
    }
    QStringList candidats;
    for (const QString& prefixe : prefixes.mid(0, kPrefixesMax))
        for (int h = 1; h <= 254; ++h) candidats << QStringLiteral("%1.%2").arg(prefixe).arg(h);
    QStringList trouves;
    for (qsizetype debut = 0; debut < candidats.size(); debut += kTailleLotSonde) {
        const QStringList lot = candidats.mid(debut, kTailleLotSonde);
        const QList<bool> ouverts = dep_.reseau->sonder(lot, kPort, kDelaiSondeMs);
        // Both bounds are tested so that a probe answering with fewer results than addresses is
        // not read past its end.
        for (qsizetype i = 0; i < lot.size() && i < ouverts.size(); ++i)
            if (ouverts[i]) trouves << lot[i];
    }
    return trouves;
}

// Runs under the lock taken by reessayer. It moves the post to an address only after tester has
// logged in there, and goes on to the next one if connecter then fails.
void DatabaseService::rechercherServeur() {
    const QString ancien = hoteServeur();
    // A loopback host means the server is expected on this very machine, so there is nothing to
    // look for on the network.
    if (estHoteLocal(ancien)) return;
    rechercheEnCours_ = true;
    notifier();
    try {
        for (const QString& adresse : adressesAvecPortOuvert()) {
            if (adresse == ancien) continue;
            // Only a server that proves it is the shop's own receives the password.
            if (tester(adresse, false)) continue;
            journal::ecrire(QStringLiteral("[DB] Serveur retrouvé : %1 -> %2").arg(ancien, adresse));
            preferences::ecrire(QStringLiteral("server_host"), adresse);
            {
                std::lock_guard l(etatMutex_);
                hote_ = adresse;
            }
            connecter();
            if (estConnecte_) break;
        }
    } catch (const std::exception& e) {
        journal::erreur("DatabaseService.rechercherServeur", e);
    }
    // No notification here: the one sent when reessayer ends covers this change as well.
    rechercheEnCours_ = false;
}

std::unique_ptr<MysqlConnexion> DatabaseService::prendreConnexionLecture() {
    if (!estConnecte_) return nullptr;
    std::vector<std::unique_ptr<MysqlConnexion>> fermees;  // closed outside the lock
    {
        std::lock_guard l(reserve_->mutex);
        while (!reserve_->libres.empty()) {
            // The most recently returned connection is taken first; links already cut are set
            // aside until an open one turns up or the list is empty.
            std::unique_ptr<MysqlConnexion> c = std::move(reserve_->libres.back());
            reserve_->libres.pop_back();
            if (c->lienFerme()) {
                fermees.push_back(std::move(c));
                continue;
            }
            reserve_->dehors.insert(c.get());
            return c;
        }
        if (reserve_->comptees() >= kConnexionsLecture) return nullptr;
        // Reserves the place before the mutex is released for the slow login. With four counted,
        // one thread raises the count to 5 and a second, arriving meanwhile, gets null instead of
        // exceeding the cap.
        ++reserve_->ouvertures;
    }
    std::unique_ptr<MysqlConnexion> c;
    try {
        c = dep_.ouvrir(parametres(hoteServeur(), true));
    } catch (...) {
        std::lock_guard l(reserve_->mutex);
        // The reserved place must be given back on failure, or each failed login would lower the
        // cap for good.
        --reserve_->ouvertures;
        throw;
    }
    std::lock_guard l(reserve_->mutex);
    --reserve_->ouvertures;
    reserve_->dehors.insert(c.get());
    return c;
}

void DatabaseService::rendreConnexionLecture(std::unique_ptr<MysqlConnexion> c) {
    if (!c) return;
    std::lock_guard l(reserve_->mutex);
    if (reserve_->dehors.erase(c.get()) && !c->lienFerme()) reserve_->libres.push_back(std::move(c));
    // Otherwise it closes here: a connection of an earlier login or host, or one the server cut.
}

void DatabaseService::preparerConnexionsLecture() {
    if (!estConnecte_) return;
    const auto mdp = motDePasse();
    if (!mdp || mdp->isEmpty()) return;
    const ParametresConnexion p = parametres(hoteServeur(), true);
    quint64 generation = 0;
    int n = 0;
    {
        std::lock_guard l(reserve_->mutex);
        n = kConnexionsLecture - reserve_->comptees();
        // All missing places are reserved in one step: with one idle and one out, three openings
        // are started. The maximum guards against a negative count.
        reserve_->ouvertures += std::max(n, 0);
        generation = reserve_->generation;
    }
    for (int i = 0; i < n; ++i)
        executeur::lancer("DatabaseService.preparerConnexionsLecture",
                          [r = reserve_, ouvrir = dep_.ouvrir, p, generation] {
                              std::unique_ptr<MysqlConnexion> c;
                              try {
                                  c = ouvrir(p);
                              } catch (const std::exception& e) {
                                  journal::erreur("DatabaseService.preparerConnexionsLecture", e);
                              }
                              std::lock_guard l(r->mutex);
                              --r->ouvertures;
                              // If the reserve was emptied since the start, the generation differs
                              // and the new connection is closed instead of kept.
                              if (c && r->generation == generation) r->libres.push_back(std::move(c));
                          });
}

void DatabaseService::viderReserveLecture() {
    // Declared before the lock guard, so the idle connections are destroyed after the mutex is
    // released and closing them does not hold up other threads.
    std::vector<std::unique_ptr<MysqlConnexion>> fermees;
    std::lock_guard l(reserve_->mutex);
    fermees.swap(reserve_->libres);
    // Borrowed connections stay usable by their holders, but rendreConnexionLecture no longer
    // recognises them and lets them close.
    reserve_->dehors.clear();
    ++reserve_->generation;
}

// Takes no Verrou, so a long transaction on it does not hold up the shared queue. The caller owns
// the connection and closes it by letting it go.
std::unique_ptr<MysqlConnexion> DatabaseService::nouvelleConnexionDediee() {
    attendreConnexionAnnoncee();
    const auto mdp = motDePasse();
    if (!mdp || mdp->isEmpty()) throw ErreurMetier(QStringLiteral("Identifiants de connexion introuvables"));
    ParametresConnexion p = parametres(hoteServeur(), true);
    p.delaiConnexionMs = 0;
    return dep_.ouvrir(p);
}

void DatabaseService::oublierCertificatServeur() {
    dep_.empreinte->oublier();
    certificatChange_ = false;
}

// Posted to the service's thread, the only one that may touch minuterie_ and tentatives_, because
// connecter can run on any thread. Repeated failures keep the timer already running.
void DatabaseService::planifierReconnexion() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (minuterie_) return;
            minuterie_ = dep_.creerMinuterie();
            minuterie_->demarrer(kIntervalleReconnexionMs, [this] {
                // A tick during a running attempt is dropped and not counted. Attempts 3, 6, 9 and
                // so on search the network, so the first search comes about 30 seconds after the
                // timer starts.
                if (reconnexionEnCours_) return;
                ++tentatives_;
                const bool rechercher = tentatives_ % 3 == 0;
                dep_.lancer([this, rechercher] {
                    try {
                        reessayer(rechercher);
                    } catch (const std::exception& e) {
                        journal::erreur("DatabaseService.reessayer", e);
                    }
                });
            });
        },
        Qt::QueuedConnection);
}

// Queued like the start, so both run in the order in which they were posted and the latest outcome
// wins. Clearing the count makes the next outage begin again at attempt 1.
void DatabaseService::arreterReconnexion() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            minuterie_.reset();
            tentatives_ = 0;
        },
        Qt::QueuedConnection);
}

void DatabaseService::dispose() {
    if (QThread::currentThread() == thread()) {
        minuterie_.reset();
        tentatives_ = 0;
    } else {
        arreterReconnexion();
    }
    viderReserveLecture();
    bool libre = false;
    {
        std::lock_guard l(fileMutex_);
        // Equal counters mean that nobody holds the lock or waits for it. Taking a ticket here
        // claims the turn without blocking: with both at 7, this call holds 7 and a newcomer draws
        // 8 and waits until servi_ is raised below.
        if (servi_ == prochainTicket_ && t_detenteur != this) {
            ++prochainTicket_;
            libre = true;
        }
    }
    if (libre) {
        connexion_.reset();
        estConnecte_ = false;
        {
            std::lock_guard l(fileMutex_);
            ++servi_;
        }
        fileCond_.notify_all();
    } else {
        // Busy: the holder closes the connection when it lets go, without anyone waiting for it here.
        fermetureDemandee_ = true;
        estConnecte_ = false;
    }
    disconnect(this, &DatabaseService::changed, nullptr, nullptr);
}
