#include "platform/mysql_connexion.h"

#include "platform/certificat_serveur.h"
#include "platform/journal.h"
#include "platform/sql_parametres.h"

#include <QFile>

#include <mysql.h>
#include <errmsg.h>
#include <mysqld_error.h>

#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <cerrno>
#include <csignal>
#include <functional>
#include <optional>

namespace {

using Horloge = std::chrono::steady_clock;
using Echeance = std::optional<Horloge::time_point>;

struct InitBibliotheque {
    InitBibliotheque() {
        mysql_library_init(0, nullptr, nullptr);
        // A write on a link the server has just reset must fail with an error, not end the process.
        std::signal(SIGPIPE, SIG_IGN);
    }
};

void initialiserBibliotheque() { static InitBibliotheque init; }

// The non-blocking calls run in a context of their own; TLS needs more than the default.
constexpr size_t kPileAsynchrone = 256 * 1024;

Echeance echeanceDans(int delaiMs) {
    if (delaiMs <= 0) return std::nullopt;
    return Horloge::now() + std::chrono::milliseconds(delaiMs);
}

DbErreur erreurMysql(MYSQL* m, DbErreur::Genre genre) {
    const unsigned code = mysql_errno(m);
    const QString etat = QString::fromLatin1(mysql_sqlstate(m));
    return DbErreur(genre, texteErreurMysql(code, etat, QString::fromUtf8(mysql_error(m))), code, etat);
}

bool erreurClient(unsigned code) { return code >= CR_MIN_ERROR && code <= CR_MAX_ERROR; }

// Cuts sockets whose deadline passed. Over TLS the library's non-blocking calls still block inside
// their reads, so a watch of our own makes the deadline whole: shutting the socket down ends any read
// or write at once. A socket is only ever cut while its call is armed, so a closed and reused
// descriptor is never touched.
class ChienDeGarde {
public:
    static ChienDeGarde& instance() {
        static ChienDeGarde* c = new ChienDeGarde();  // its thread lives as long as the process
        return *c;
    }
    quint64 armer(int fd, Horloge::time_point echeance) {
        std::lock_guard l(m_);
        const quint64 id = ++prochain_;
        gardes_[id] = Garde{fd, echeance, false};
        // The watch need only wake up early for a deadline before the one it sleeps towards.
        if (!reveil_ || echeance < *reveil_) cv_.notify_all();
        return id;
    }
    // True when the deadline passed and the socket was cut.
    bool desarmer(quint64 id) {
        std::lock_guard l(m_);
        const auto it = gardes_.find(id);
        if (it == gardes_.end()) return false;
        const bool coupe = it->second.coupe;
        gardes_.erase(it);
        return coupe;
    }

private:
    struct Garde {
        int fd;
        Horloge::time_point echeance;
        bool coupe;
    };
    ChienDeGarde() {
        std::thread([this] { veiller(); }).detach();
    }
    void veiller() {
        std::unique_lock l(m_);
        for (;;) {
            std::optional<Horloge::time_point> prochaine;
            const auto maintenant = Horloge::now();
            for (auto& [id, g] : gardes_) {
                if (g.coupe) continue;
                if (g.echeance <= maintenant) {
                    ::shutdown(g.fd, SHUT_RDWR);
                    g.coupe = true;
                } else if (!prochaine || g.echeance < *prochaine) {
                    prochaine = g.echeance;
                }
            }
            reveil_ = prochaine;
            if (prochaine)
                cv_.wait_until(l, *prochaine);
            else
                cv_.wait(l);
            reveil_.reset();
        }
    }
    std::mutex m_;
    std::condition_variable cv_;
    std::map<quint64, Garde> gardes_;
    std::optional<Horloge::time_point> reveil_;
    quint64 prochain_ = 0;
};

// Arms the watch on the connection's socket once it exists, and disarms it on every path.
class GardeAppel {
public:
    GardeAppel(MYSQL* m, const Echeance& echeance) : m_(m), echeance_(echeance) { armer(); }
    ~GardeAppel() { terminer(); }
    void armer() {
        if (id_ || !echeance_) return;
        const int fd = int(mysql_get_socket(m_));
        if (fd >= 0) id_ = ChienDeGarde::instance().armer(fd, *echeance_);
    }
    // True when the watch cut the socket.
    bool terminer() {
        if (id_) {
            coupe_ = ChienDeGarde::instance().desarmer(id_) || coupe_;
            id_ = 0;
        }
        return coupe_;
    }

private:
    MYSQL* m_;
    Echeance echeance_;
    quint64 id_ = 0;
    bool coupe_ = false;
};

// Drives a non-blocking call to its end, waiting on the socket with what is left of the deadline;
// the call is always finished before returning. False: the deadline passed (the link is cut).
bool mener(MYSQL* m, const std::function<int()>& debut, const std::function<int(int)>& suite,
           const Echeance& echeance) {
    GardeAppel garde(m, echeance);
    int statut = debut();
    bool coupe = false;
    int tours = 0;
    while (statut != 0) {
        garde.armer();
        if (coupe) {
            // The socket is cut: every wait ends at once. Bounded, in case the library insists.
            if (++tours > 1000) break;
            statut = suite(MYSQL_WAIT_READ | MYSQL_WAIT_WRITE | (statut & MYSQL_WAIT_TIMEOUT));
            continue;
        }
        pollfd p{mysql_get_socket(m), 0, 0};
        if (statut & MYSQL_WAIT_READ) p.events |= POLLIN;
        if (statut & MYSQL_WAIT_WRITE) p.events |= POLLOUT;
        if (statut & MYSQL_WAIT_EXCEPT) p.events |= POLLPRI;
        int delai = -1;
        if (statut & MYSQL_WAIT_TIMEOUT) delai = int(mysql_get_timeout_value_ms(m));
        bool limiteParEcheance = false;
        if (echeance) {
            const auto reste =
                std::chrono::duration_cast<std::chrono::milliseconds>(*echeance - Horloge::now()).count();
            if (reste <= 0) {
                coupe = true;
                if (p.fd >= 0) ::shutdown(p.fd, SHUT_RDWR);
                continue;
            }
            if (delai < 0 || reste < delai) {
                delai = int(reste);
                limiteParEcheance = true;
            }
        }
        const int r = p.fd >= 0 ? ::poll(&p, 1, delai) : 0;
        if (r < 0 && errno == EINTR) continue;
        int evenements = 0;
        if (r == 0) {
            if (limiteParEcheance) continue;  // the deadline check above cuts the link
            evenements = MYSQL_WAIT_TIMEOUT;
        } else if (r > 0) {
            if (p.revents & (POLLIN | POLLHUP | POLLERR)) evenements |= MYSQL_WAIT_READ;
            if (p.revents & (POLLOUT | POLLHUP | POLLERR)) evenements |= MYSQL_WAIT_WRITE;
            if (p.revents & POLLPRI) evenements |= MYSQL_WAIT_EXCEPT;
        } else {
            evenements = statut & (MYSQL_WAIT_READ | MYSQL_WAIT_WRITE);
        }
        statut = suite(evenements);
    }
    return !garde.terminer() && !coupe;
}

// Frees the handle without waiting more than a moment for the goodbye to go out.
void fermerHandle(MYSQL* m) {
    if (!m) return;
    mener(
        m, [m] { return mysql_close_start(m); }, [m](int ev) { return mysql_close_cont(m, ev); }, echeanceDans(500));
}

}  // namespace

QString texteErreurMysql(unsigned code, const QString& sqlstate, const QString& message) {
    return QStringLiteral("MySQL %1 (%2): %3").arg(code).arg(sqlstate, message);
}

namespace {
QString& nomBaseParDefaut() {
    static QString nom = QStringLiteral("tolvane");
    return nom;
}
}  // namespace

QString baseParDefaut() { return nomBaseParDefaut(); }
void definirBaseParDefaut(const QString& nom) { nomBaseParDefaut() = nom; }

std::unique_ptr<MysqlConnexion> MysqlConnexion::ouvrir(const ParametresConnexion& p) {
    initialiserBibliotheque();
    const Echeance echeance = echeanceDans(p.delaiConnexionMs);
    const QString hote = p.hote.trimmed();
    std::unique_ptr<MysqlConnexion> c(new MysqlConnexion());

    // A configured CA that cannot be read refuses: trusting the first server met instead would hand
    // the password to whoever answers.
    std::optional<QByteArray> ca;
    if (!p.caPem.isEmpty()) {
        ca = p.caPem;
    } else if (!p.fichierCA.isEmpty()) {
        QFile f(p.fichierCA);
        ca = f.open(QIODevice::ReadOnly) ? f.read(1 << 20) : QByteArray();
    }
    if (ca && certificat::certificatsCA(*ca) == 0) {
        journal::ecrire(
            QStringLiteral("[DB] Certificat de l'autorité de l'installation illisible%1 : connexion refusée")
                .arg(p.caPem.isEmpty() ? QStringLiteral(" (%1)").arg(p.fichierCA) : QString()));
        throw DbErreur(DbErreur::Genre::certificatRefuse,
                       QStringLiteral("Certificat de l'autorité de l'installation illisible : connexion au serveur %1 "
                                      "refusée. Vérifiez le fichier installation.json de ce poste.")
                           .arg(hote));
    }
    if (!ca && p.empreinteAttendue.isEmpty() && !p.accepterServeurInconnu)
        throw DbErreur(DbErreur::Genre::certificatRefuse,
                       QStringLiteral("Serveur %1 non vérifiable : aucun certificat connu pour ce poste").arg(hote));
    // Seen before the login, so that a stranger never receives the password.
    const QByteArray der =
        certificat::lireCertificatServeur(hote, p.port, echeance.value_or(Horloge::now() + std::chrono::seconds(30)));
    if (ca) {
        if (const auto refus = certificat::verifierParCA(der, *ca)) {
            journal::ecrire(QStringLiteral("[DB] Serveur %1 refusé : %2").arg(hote, *refus));
            throw DbErreur(DbErreur::Genre::certificatRefuse,
                           QStringLiteral("Serveur %1 refusé : %2").arg(hote, *refus));
        }
    } else {
        const QString sha256 = certificat::empreinteSha256(der);
        if (!p.empreinteAttendue.isEmpty() &&
            sha256.compare(p.empreinteAttendue.trimmed().remove(u':'), Qt::CaseInsensitive) != 0)
            throw DbErreur(
                DbErreur::Genre::certificatRefuse,
                QStringLiteral("Certificat du serveur %1 inconnu (empreinte %2, attendue %3)")
                    .arg(hote, certificat::empreinteCourte(sha256), certificat::empreinteCourte(p.empreinteAttendue)));
        c->empreinte_ = sha256;
        c->empreinteApprise_ = p.empreinteAttendue.isEmpty();
    }
    // The library checks that the login runs over this very certificate.
    const QString empreinteSha1 = certificat::empreinteSha1(der);

    MYSQL* m = mysql_init(nullptr);
    if (!m) throw DbErreur(DbErreur::Genre::connexion, QStringLiteral("Mémoire insuffisante pour la connexion"));
    c->mysql_ = m;
    const size_t pile = kPileAsynchrone;
    mysql_optionsv(m, MYSQL_OPT_NONBLOCK, &pile);
    const unsigned protocole = MYSQL_PROTOCOL_TCP;
    mysql_optionsv(m, MYSQL_OPT_PROTOCOL, &protocole);
    if (p.delaiConnexionMs > 0) {
        const unsigned secondes = unsigned((p.delaiConnexionMs + 999) / 1000);
        mysql_optionsv(m, MYSQL_OPT_CONNECT_TIMEOUT, &secondes);
    }
    const my_bool oui = 1;
    mysql_optionsv(m, MYSQL_OPT_SSL_ENFORCE, &oui);
    const QByteArray fp = empreinteSha1.toLatin1();
    mysql_optionsv(m, MARIADB_OPT_TLS_PEER_FP, fp.constData());
    mysql_optionsv(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    mysql_optionsv(m, MYSQL_INIT_COMMAND, "SET NAMES utf8mb4 COLLATE utf8mb4_general_ci");
    const QByteArray h = hote.toUtf8();
    const QByteArray utilisateur = p.utilisateur.toUtf8();
    const QByteArray mdp = p.motDePasse.toUtf8();
    const QByteArray base = p.base.toUtf8();
    MYSQL* ret = nullptr;
    const auto debut = [&] {
        return mysql_real_connect_start(&ret, m, h.constData(), utilisateur.constData(), mdp.constData(),
                                        base.isEmpty() ? nullptr : base.constData(), p.port, nullptr,
                                        CLIENT_FOUND_ROWS | CLIENT_MULTI_RESULTS);
    };
    const bool atemps = mener(
        m, debut, [&](int ev) { return mysql_real_connect_cont(&ret, m, ev); }, echeance);
    if (!atemps)
        throw DbErreur(
            DbErreur::Genre::connexion,
            QStringLiteral("Délai de connexion dépassé (%1 s) vers %2").arg(p.delaiConnexionMs / 1000).arg(hote));
    if (!ret) {
        DbErreur e = erreurMysql(m, DbErreur::Genre::connexion);
        if (e.code() == CR_SSL_CONNECTION_ERROR && e.message().contains(QStringLiteral("ingerprint")))
            throw DbErreur(DbErreur::Genre::certificatRefuse,
                           QStringLiteral("Certificat du serveur %1 changé pendant la connexion").arg(hote), e.code());
        throw e;
    }
    return c;
}

MysqlConnexion::~MysqlConnexion() { fermer(); }

void MysqlConnexion::fermer() {
    if (mysql_) {
        fermerHandle(mysql_);
        mysql_ = nullptr;
    }
}

unsigned long MysqlConnexion::threadId() const { return mysql_ ? mysql_thread_id(mysql_) : 0; }

QByteArray MysqlConnexion::echapper(const QByteArray& texte) {
    QByteArray out(texte.size() * 2 + 1, '\0');
    const unsigned long n =
        mysql_real_escape_string(mysql_, out.data(), texte.constData(), static_cast<unsigned long>(texte.size()));
    out.resize(qsizetype(n));
    return out;
}

bool MysqlConnexion::lienFerme() {
    if (!mysql_ || rompue_) return true;
    // Between two statements nothing is due from the server: a readable socket means that it closed
    // the link (end of stream) or sent an error before closing it.
    pollfd p{int(mysql_get_socket(mysql_)), POLLIN | POLLPRI, 0};
    if (p.fd < 0) return true;
    int r;
    do {
        r = ::poll(&p, 1, 0);
    } while (r < 0 && errno == EINTR);
    if (r != 0) {
        rompue_ = true;
        return true;
    }
    return false;
}

DbResultat MysqlConnexion::executer(const QString& sql, const SqlParams& params) { return executer(sql, params, 0); }

DbResultat MysqlConnexion::executer(const QString& requete, const SqlParams& params, int delaiMs) {
    if (!mysql_ || rompue_) throw DbErreur(DbErreur::Genre::lienFerme, QStringLiteral("Connexion fermée"));
    const QString texte = params.isEmpty() && !requete.contains(u':')
                              ? requete
                              : sql::substituer(requete, params, [this](const QByteArray& b) { return echapper(b); });
    if (lienFerme()) {
        fermer();
        throw DbErreur(DbErreur::Genre::lienFerme, QStringLiteral("Connexion fermée par le serveur"));
    }
    const Echeance echeance = echeanceDans(delaiMs);
    MYSQL* m = mysql_;
    const auto delaiDepasse = [&] {
        rompue_ = true;
        fermer();
        return DbErreur(DbErreur::Genre::delaiDepasse,
                        QStringLiteral("Délai dépassé : le serveur n'a pas répondu en %1 s").arg(delaiMs / 1000));
    };
    // Once the statement is on its way, a broken link means it may have taken effect.
    const auto lienRompu = [&] {
        rompue_ = true;
        DbErreur e = erreurMysql(m, DbErreur::Genre::lienRompu);
        fermer();
        return e;
    };

    const QByteArray utf8 = texte.toUtf8();
    int ret = 0;
    if (!mener(
            m,
            [&] { return mysql_real_query_start(&ret, m, utf8.constData(), static_cast<unsigned long>(utf8.size())); },
            [&](int ev) { return mysql_real_query_cont(&ret, m, ev); }, echeance))
        throw delaiDepasse();
    if (ret != 0) {
        const unsigned code = mysql_errno(m);
        if (erreurClient(code)) throw lienRompu();
        if (code == ER_CONNECTION_KILLED) throw lienRompu();
        if (code == ER_QUERY_INTERRUPTED || code == ER_STATEMENT_TIMEOUT)
            throw erreurMysql(m, DbErreur::Genre::interrompue);
        throw erreurMysql(m, DbErreur::Genre::refusee);
    }

    DbResultat r;
    MYSQL_RES* res = nullptr;
    if (!mener(
            m, [&] { return mysql_store_result_start(&res, m); },
            [&](int ev) { return mysql_store_result_cont(&res, m, ev); }, echeance))
        throw delaiDepasse();
    if (res) {
        const unsigned nb = mysql_num_fields(res);
        MYSQL_FIELD* champs = mysql_fetch_fields(res);
        auto colonnes = QSharedPointer<QHash<QString, int>>::create();
        colonnes->reserve(nb);
        for (unsigned i = 0; i < nb; ++i) colonnes->insert(QString::fromUtf8(champs[i].name), int(i));
        r.lignes.reserve(qsizetype(mysql_num_rows(res)));
        // Rows are all in memory once stored: fetching them never waits.
        while (MYSQL_ROW row = mysql_fetch_row(res)) {
            const unsigned long* longueurs = mysql_fetch_lengths(res);
            QList<std::optional<QString>> valeurs;
            valeurs.reserve(nb);
            for (unsigned i = 0; i < nb; ++i) {
                if (row[i])
                    valeurs.append(QString::fromUtf8(row[i], qsizetype(longueurs[i])));
                else
                    valeurs.append(std::nullopt);
            }
            r.lignes.append(DbLigne(colonnes, std::move(valeurs)));
        }
        mysql_free_result(res);
    } else if (mysql_field_count(m) != 0) {
        if (erreurClient(mysql_errno(m))) throw lienRompu();
        throw erreurMysql(m, DbErreur::Genre::interrompue);
    }
    r.lignesAffectees = quint64(mysql_affected_rows(m));
    if (r.lignesAffectees == quint64(-1)) r.lignesAffectees = 0;
    r.dernierId = quint64(mysql_insert_id(m));

    // A procedure call answers several results: read them all so that the link is ready again.
    while (mysql_more_results(m)) {
        int suivant = 0;
        if (!mener(
                m, [&] { return mysql_next_result_start(&suivant, m); },
                [&](int ev) { return mysql_next_result_cont(&suivant, m, ev); }, echeance))
            throw delaiDepasse();
        if (suivant > 0) {
            if (erreurClient(mysql_errno(m))) throw lienRompu();
            throw erreurMysql(m, DbErreur::Genre::interrompue);
        }
        MYSQL_RES* autre = nullptr;
        if (!mener(
                m, [&] { return mysql_store_result_start(&autre, m); },
                [&](int ev) { return mysql_store_result_cont(&autre, m, ev); }, echeance))
            throw delaiDepasse();
        if (autre) mysql_free_result(autre);
        if (suivant < 0) break;
    }
    return r;
}
