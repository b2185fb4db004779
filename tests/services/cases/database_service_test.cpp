/*
 * Exercises the shared database service against a live server and against an address where nothing
 * listens: the order of concurrent calls, the second send of a failed statement, transactions,
 * reconnection, dedicated and read connections. Tests of normal work go through db(); tests of
 * connection outcomes build their own service with service(), whose time, opened hosts and network
 * are the fakes `horloge_`, `ouvreur_` and `reseau_`. sql(), valeur() and compter() prepare and
 * check rows from the side. Server connection ids, compared before and after a call, tell whether
 * the service kept its link or opened another.
 */
#include "services/commun/database_service.h"

#include "platform/journal.h"
#include "platform/preferences.h"
#include "support/attente.h"
#include "support/db/base_de_test.h"
#include "support/db/poste_de_test.h"
#include "support/db/services_factices.h"

#include <QElapsedTimer>

#include <atomic>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace {

// Nothing listens there: a stopped server.
const QString kHoteMort = QStringLiteral("127.0.0.3");

QString motDePasse() { return testsupport::identifiantsTest().utilisateur; }

}  // namespace

// Gives each test an empty essai_db table. Its primary key on id is what the duplicate-key tests
// lean on: inserting id 1 twice is their way to make the server refuse a statement.
class DatabaseServiceTest : public testsupport::PosteDeTest {
protected:
    void SetUp() override {
        PosteDeTest::SetUp();
        // A skip in the base set-up only returns from the base function, so without this check the
        // statements below would still run.
        if (IsSkipped()) return;
        sql("CREATE TABLE IF NOT EXISTS essai_db (id INT PRIMARY KEY, nom VARCHAR(40)) ENGINE=InnoDB");
        sql("TRUNCATE essai_db");
    }
    void TearDown() override {
        // A skipped test never made the table. The drop comes before the base tear-down because it
        // still needs sql().
        if (!IsSkipped()) sql("DROP TABLE IF EXISTS essai_db");
        PosteDeTest::TearDown();
    }

    // A service of the test's own on `hote`.
    std::unique_ptr<DatabaseService> service(const QString& hote, std::optional<QString> mdp = motDePasse()) {
        // Passing std::nullopt starts the service with no password at all, which
        // identifiantsManquants() then reports.
        return demarrerPoste(hote, std::move(mdp));
    }

    qint64 statutGlobal(const QString& nom) {
        return sql(QStringLiteral("SHOW GLOBAL STATUS LIKE :n"), {{"n", nom}}).lignes.value(0).entier("Value");
    }
    // The query goes through the service itself, so asking for the id also reopens a lost link.
    // Two equal ids mean the same server connection; different ids mean it was replaced in
    // between.
    static qint64 idConnexion(DatabaseService& s) {
        return s.query(QStringLiteral("SELECT CONNECTION_ID() AS id")).lignes.value(0).entier("id");
    }
    // The post's end of the server's connection `id`: among the process's sockets, the one that comes
    // from the client port the server lists for it and goes to the server's port.
    int socketDuPoste(qint64 id) {
        const QString hote = valeur("SELECT HOST FROM information_schema.PROCESSLIST WHERE ID = :id", {{"id", id}});
        const quint16 port = hote.section(u':', -1).toUShort();
        // Socket addresses hold ports in network byte order, hence ntohs. Other families give 0,
        // which can't match because the loop only runs for a non-zero port.
        auto portDe = [](const sockaddr_storage& a) -> quint16 {
            if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
            if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
            return 0;
        };
        // Tries descriptor numbers 0 to 4095 in turn. getsockname fails on a number that is closed
        // or not a socket, and getpeername on a socket without a peer, so those are passed over.
        for (int fd = 0; port != 0 && fd < 4096; ++fd) {
            sockaddr_storage local{}, distant{};
            socklen_t nl = sizeof local, nd = sizeof distant;
            if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &nl) != 0) continue;
            if (::getpeername(fd, reinterpret_cast<sockaddr*>(&distant), &nd) != 0) continue;
            if (portDe(local) == port && portDe(distant) == DatabaseService::kPort) return fd;
        }
        return -1;
    }
    // The end of the link has reached the post's socket: what its next call looks at before sending.
    static bool finDuLienArrivee(int fd) {
        // The zero timeout makes this a look without waiting. poll reports a hang-up or an error
        // even when not asked for, so a reset link counts as well as readable data.
        pollfd p{fd, POLLIN | POLLPRI, 0};
        return ::poll(&p, 1, 0) != 0;
    }
    // Kills the connection `id` on the server and waits until the server has let it go and the post's
    // socket holds the end of it.
    void tuer(qint64 id) {
        // The socket has to be found before the KILL, since the lookup reads the client port from
        // the process list, where the connection is about to vanish.
        const int fd = socketDuPoste(id);
        ASSERT_GE(fd, 0) << "socket du poste introuvable";
        sql("KILL :id", {{"id", id}});
        // The connection being killed must not be the one that sql() and valeur() use, or this
        // polling would have no link left to run on.
        ASSERT_TRUE(testsupport::attendre([&] {
            return valeur("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = :id", {{"id", id}}) == "0";
        }));
        // Gone from the server's list does not mean the close has arrived here. Without this
        // second wait, the next call could still find the link looking alive.
        ASSERT_TRUE(testsupport::attendre([&] { return finDuLienArrivee(fd); }));
    }
};

// ---- Lock and order -----------------------------------------------------------------------------

TEST_F(DatabaseServiceTest, LesAppelsPassentDansLOrdreDArriveeMemeApresUnEchec) {
    sql("INSERT INTO essai_db (id, nom) VALUES (1, 'déjà là')");
    // Each row keeps the server time at which its statement ran.
    sql("CREATE TABLE essai_ordre (n INT AUTO_INCREMENT PRIMARY KEY, nom VARCHAR(10), "
        "t DATETIME(6) NOT NULL DEFAULT NOW(6))");
    // Taken before the first thread starts, so the time measured for row B covers the whole of the
    // first call.
    const QString depart = valeur("SELECT NOW(6)");
    std::atomic<bool> premierRefuse{false};
    // Slow (a pause before the duplicate key, sent twice), then refused.
    const quint64 places = db().placesDonnees();
    std::thread premier([&] {
        try {
            db().query("INSERT INTO essai_db (id, nom) SELECT 1, SLEEP(0.3)");
        } catch (const DbErreur&) {
            premierRefuse = true;
        }
    });
    // Waiting until the first call has its place, then until the second has its own, fixes the
    // order of arrival; otherwise thread scheduling would decide it. These are EXPECT and not
    // ASSERT because leaving the function with a joinable thread would terminate the program.
    EXPECT_TRUE(testsupport::attendre([&] { return db().placesDonnees() == places + 1; }));
    std::thread deuxieme([&] { db().query("INSERT INTO essai_ordre (nom) VALUES ('B')"); });
    EXPECT_TRUE(testsupport::attendre([&] { return db().placesDonnees() == places + 2; }));
    db().query("INSERT INTO essai_ordre (nom) VALUES ('C')");
    premier.join();
    deuxieme.join();
    EXPECT_TRUE(premierRefuse);
    // The second call waited for the whole of the first one, pause included, then the third ran.
    EXPECT_GE(valeur("SELECT TIMESTAMPDIFF(MICROSECOND, :d, t) FROM essai_ordre WHERE nom = 'B'", {{"d", depart}})
                  .toLongLong(),
              300000);
    // n follows the order of insertion, so BC shows that the second call ran before the third.
    EXPECT_EQ(valeur("SELECT GROUP_CONCAT(nom ORDER BY n SEPARATOR '') FROM essai_ordre"), "BC");
    sql("DROP TABLE essai_ordre");
}

TEST_F(DatabaseServiceTest, HuitFilsNEntrentJamaisDansUneTransactionEnCours) {
    sql("CREATE TABLE essai_fils (n INT AUTO_INCREMENT PRIMARY KEY, fil INT, tx INT, etape INT)");
    std::vector<std::thread> fils;
    std::atomic<int> erreurs{0};
    for (int f = 0; f < 8; ++f) {
        fils.emplace_back([&, f] {
            try {
                for (int i = 0; i < 15; ++i) {
                    // Of the 15 rounds, i = 0, 3, 6, 9 and 12 insert a single row marked tx = -1;
                    // the other 10 run a transaction of three rows.
                    if (i % 3 == 0) {
                        db().query("INSERT INTO essai_fils (fil, tx, etape) VALUES (:f, -1, 0)", {{"f", f}});
                        continue;
                    }
                    db().transaction([&](SqlExecuteur& c) {
                        for (int etape = 1; etape <= 3; ++etape) {
                            c.executer("INSERT INTO essai_fils (fil, tx, etape) VALUES (:f, :t, :e)",
                                       {{"f", f}, {"t", i}, {"e", etape}});
                            const auto vu =
                                c.executer("SELECT COUNT(*) AS n FROM essai_fils WHERE fil = :f AND tx = :t",
                                           {{"f", f}, {"t", i}});
                            // Inside its transaction a thread must see its own rows so far: 1
                            // after the first step, 2 after the second, 3 after the third.
                            if (vu.lignes.value(0).entier("n") != etape) ++erreurs;
                        }
                    });
                }
            } catch (const std::exception&) {
                // An exception leaving a thread's function would terminate the program, so it is
                // counted here and checked after the joins.
                ++erreurs;
            }
        });
    }
    for (auto& t : fils) t.join();
    EXPECT_EQ(erreurs, 0);
    // Each thread writes 5 single rows and 10 times 3, so 35, and the eight together 280.
    EXPECT_EQ(compter("essai_fils"), 8 * (5 + 10 * 3));
    // The three rows of each transaction follow each other with nothing in between.
    const auto r = sql("SELECT fil, tx, MAX(n) - MIN(n) AS ecart FROM essai_fils WHERE tx >= 0 GROUP BY fil, tx");
    ASSERT_EQ(r.lignes.size(), 8 * 10);
    // Three consecutive values of n differ by 2 from first to last, such as 41, 42, 43. An insert
    // by another thread in between would take one of the numbers and push the gap to 3 or more.
    for (const DbLigne& l : r.lignes)
        EXPECT_EQ(l.entier("ecart"), 2) << "fil " << l.entier("fil") << " tx " << l.entier("tx");
    sql("DROP TABLE essai_fils");
}

TEST_F(DatabaseServiceTest, AppelerLeServiceDepuisUneTransactionEchoueAussitot) {
    // The callback runs while its own thread holds the service's lock, so waiting for that lock
    // could never end. The inner call throws instead, and the exception leaves the callback, which
    // rolls back row 7.
    EXPECT_THROW(db().transaction([&](SqlExecuteur& c) {
        c.executer("INSERT INTO essai_db (id, nom) VALUES (7, 'x')");
        db().query("SELECT 1");
    }),
                 AppelReentrant);
    EXPECT_EQ(compter("essai_db"), 0);
    // The lock was let go.
    EXPECT_EQ(db().query("SELECT 2 AS n").lignes.value(0).entier("n"), 2);
}

// ---- Re-send rule -------------------------------------------------------------------------------

TEST_F(DatabaseServiceTest, UnDoublonEstEnvoyeDeuxFoisSurDeuxConnexions) {
    sql("INSERT INTO essai_db (id, nom) VALUES (1, 'a')");
    // The sends are counted by a trigger into a table outside transactions (a failed insert keeps
    // its count); the server's global counters move with the tests running beside this one.
    sql("CREATE TABLE essai_envois (n INT NOT NULL) ENGINE=MyISAM");
    sql("INSERT INTO essai_envois VALUES (0)");
    // A BEFORE INSERT trigger fires before the key is checked, so a refused insert still counts as
    // one send.
    sql("CREATE TRIGGER essai_envoi BEFORE INSERT ON essai_db FOR EACH ROW UPDATE essai_envois SET n = n + 1");
    const qint64 avant = idConnexion(db());
    try {
        db().query("INSERT INTO essai_db (id, nom) VALUES (:id, :nom)", {{"id", 1}, {"nom", "b"}});
        FAIL() << "attendu : 1062";
    } catch (const DbErreur& e) {
        EXPECT_EQ(e.code(), 1062u);
        EXPECT_EQ(e.genre(), DbErreur::Genre::refusee);
        EXPECT_TRUE(e.message().startsWith("MySQL 1062 (23000): ")) << e.message().toStdString();
    }
    // Two sends for one call, the second on a new connection: that is why the id differs from
    // `avant` although the caller only saw one error.
    EXPECT_EQ(valeur("SELECT n FROM essai_envois"), "2");
    EXPECT_NE(idConnexion(db()), avant);
    EXPECT_EQ(valeur("SELECT nom FROM essai_db WHERE id = 1"), "a");
    sql("DROP TRIGGER essai_envoi");
    sql("DROP TABLE essai_envois");
}

TEST_F(DatabaseServiceTest, UneRequeteTropLongueEchoueADixSecondesSansSecondEnvoi) {
    const qint64 avant = idConnexion(db());
    QElapsedTimer chrono;
    chrono.start();
    try {
        db().query("SELECT SLEEP(11)");
        FAIL() << "attendu : délai dépassé";
    } catch (const DbErreur& e) {
        EXPECT_EQ(e.genre(), DbErreur::Genre::delaiDepasse);
        // The server may have carried out the statement even though no answer came in time, so
        // sending it again could apply it twice.
        EXPECT_TRUE(e.peutAvoirPrisEffet());
    }
    const qint64 duree = chrono.elapsed();
    // The lower bound leaves 100 ms of slack under the ten-second limit. The upper one stays below
    // the 11 seconds of the SLEEP, so the call must have ended by the limit and not by the query
    // finishing.
    EXPECT_GE(duree, 9900);
    EXPECT_LT(duree, 10900);  // a second sending would take ten seconds more
    // The timed-out link is dropped at once, and the next call, here the one asking for the id,
    // opens another.
    EXPECT_FALSE(db().estConnecte());
    EXPECT_NE(idConnexion(db()), avant);
    EXPECT_TRUE(db().estConnecte());
}

TEST_F(DatabaseServiceTest, UneConnexionTueePendantLInactiviteEstRejointeSansErreur) {
    const qint64 avant = idConnexion(db());
    ASSERT_NO_FATAL_FAILURE(tuer(avant));
    const qint64 apres = idConnexion(db());
    EXPECT_NE(apres, avant);

    // The same for a transaction: nothing was sent on the dead link, so it starts on a new one.
    ASSERT_NO_FATAL_FAILURE(tuer(apres));
    db().transaction([](SqlExecuteur& c) { c.executer("INSERT INTO essai_db (id, nom) VALUES (3, 'après')"); });
    EXPECT_EQ(compter("essai_db"), 1);
}

TEST_F(DatabaseServiceTest, UneErreurParametreNEnvoieRienEtGardeLaConnexion) {
    const qint64 avant = idConnexion(db());
    // `:absent` has no value bound to it, so the call fails before anything reaches the server.
    // The unchanged id sets this apart from a refusal by the server, such as the duplicate key
    // above, which moves the service to a new connection.
    EXPECT_THROW(db().query("SELECT :absent"), DbErreur);
    EXPECT_TRUE(db().estConnecte());
    EXPECT_EQ(idConnexion(db()), avant);
}

TEST_F(DatabaseServiceTest, LErreurDuServeurPorteSonNumero) {
    try {
        db().query("SELECT * FROM table_absente");
        FAIL();
    } catch (const DbErreur& e) {
        EXPECT_TRUE(e.message().startsWith("MySQL 1146 (42S02): ")) << e.message().toStdString();
    }
}

// ---- Transactions -------------------------------------------------------------------------------

TEST_F(DatabaseServiceTest, UneUniteQuiLanceNeLaisseRienEtSonErreurArrive) {
    try {
        db().transaction([](SqlExecuteur& c) {
            c.executer("INSERT INTO essai_db (id, nom) VALUES (1, 'a')");
            c.executer("UPDATE essai_db SET nom = 'b' WHERE id = 1");
            throw ErreurMetier("Stock insuffisant");
        });
        FAIL();
    } catch (const ErreurMetier& e) {
        EXPECT_EQ(e.message(), "Stock insuffisant");
    }
    EXPECT_EQ(compter("essai_db"), 0);
    // transaction() hands back what the callback returns, and works again right after one that was
    // rolled back.
    const int n = db().transaction([](SqlExecuteur& c) {
        c.executer("INSERT INTO essai_db (id, nom) VALUES (2, 'b')");
        return 42;
    });
    EXPECT_EQ(n, 42);
    EXPECT_EQ(compter("essai_db"), 1);
}

TEST_F(DatabaseServiceTest, UneTransactionNEstJamaisRejouee) {
    sql("INSERT INTO essai_db (id, nom) VALUES (1, 'a')");
    // A plain query with a duplicate key is sent twice, but a callback may have effects outside
    // the database, like this counter, so it runs once and the error goes straight to the caller.
    int passages = 0;
    EXPECT_THROW(db().transaction([&](SqlExecuteur& c) {
        ++passages;
        c.executer("INSERT INTO essai_db (id, nom) VALUES (1, 'b')");
    }),
                 DbErreur);
    EXPECT_EQ(passages, 1);
}

// ---- Connection outcomes and the timer ---------------------------------------------------------

TEST_F(DatabaseServiceTest, UnMauvaisMotDePasseDonneIdentifiantsRefusesSansMinuterie) {
    auto s = service("127.0.0.1", QStringLiteral("pas-le-bon"));
    EXPECT_FALSE(s->estConnecte());
    EXPECT_EQ(s->typeEchec(), DbEchecType::identifiantsRefuses);
    EXPECT_EQ(texte(s->typeEchec()), "DbEchecType.identifiantsRefuses");
    // A refused login creates no timer at all, whereas an unreachable server leaves one running,
    // as the next test shows.
    EXPECT_EQ(horloge_.creees(), 0);
    // Nothing is pinned from a refused login.
    EXPECT_EQ(empreinte_->ecritures(), 0);
}

TEST_F(DatabaseServiceTest, UnServeurArreteEstReessayeToutesLesDixSecondesEtChercheAuTroisieme) {
    ouvreur_.correspondances = {{"10.0.0.7", kHoteMort}};
    reseau_->interfaces = {"10.0.0.5"};
    journal::Capture journal;
    auto s = service("10.0.0.7");
    EXPECT_EQ(s->typeEchec(), DbEchecType::serveurInjoignable);
    ASSERT_EQ(horloge_.actives(), 1);
    EXPECT_EQ(horloge_.intervalle(), 10000);
    EXPECT_EQ(ouvreur_.ouvertures(), 1);

    horloge_.avancer(9999);
    EXPECT_EQ(ouvreur_.ouvertures(), 1);
    // The clock stands at 9999 on entry. Each round adds 1 to reach the next multiple of 10000,
    // checks, then adds 9999 to stop just short of the following one. tic / 3 gives 0, 0, 1, 1, 1,
    // 2, so the network is searched on tics 3 and 6.
    for (int tic = 1; tic <= 6; ++tic) {
        horloge_.avancer(1);
        EXPECT_EQ(ouvreur_.ouvertures(), 1 + tic) << "tic " << tic;
        EXPECT_EQ(reseau_->listages(), tic / 3) << "tic " << tic;
        horloge_.avancer(9999);
    }
    EXPECT_EQ(reseau_->lots().size(), 2 * 4);  // 254 hosts in batches of 64, twice

    // The server comes back: the next tick connects and the timer stops.
    ouvreur_.correspondances = {{"10.0.0.7", "127.0.0.1"}};
    // The clock goes from 69999 to 70000, the seventh tick.
    horloge_.avancer(1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(s->estConnecte());
    EXPECT_EQ(s->typeEchec(), DbEchecType::aucun);
    EXPECT_EQ(horloge_.actives(), 0);
    EXPECT_TRUE(journal.contient("[DB] Connecté à 10.0.0.7:3308/tolvane"));
}

TEST_F(DatabaseServiceTest, SansMotDePasseRienNEstTente) {
    auto s = service("127.0.0.1", std::nullopt);
    EXPECT_TRUE(s->identifiantsManquants());
    EXPECT_EQ(s->typeEchec(), DbEchecType::aucun);
    EXPECT_EQ(ouvreur_.ouvertures(), 0);
    EXPECT_EQ(horloge_.creees(), 0);
    // With no password, the ways in fail differently: query() throws DbErreur,
    // nouvelleConnexionDediee() throws ErreurMetier, testerConnexion() returns the text. The
    // opener's count stays at 0 throughout, so they give up before opening anything.
    EXPECT_THROW(s->query("SELECT 1"), DbErreur);
    try {
        s->nouvelleConnexionDediee();
        FAIL();
    } catch (const ErreurMetier& e) {
        EXPECT_EQ(e.message(), "Identifiants de connexion introuvables");
    }
    EXPECT_EQ(s->testerConnexion("127.0.0.1"), QStringLiteral("Identifiants de connexion introuvables"));
    EXPECT_EQ(ouvreur_.ouvertures(), 0);

    // An empty password leaves things as they are; a real one connects and clears the flag.
    s->init(QString());
    EXPECT_TRUE(s->identifiantsManquants());
    s->init(motDePasse());
    EXPECT_TRUE(s->estConnecte());
    EXPECT_FALSE(s->identifiantsManquants());
}

TEST_F(DatabaseServiceTest, ReessayerNotifieAuDebutEtALaFin) {
    auto s = service(kHoteMort);
    QList<bool> vus;
    // The listener reads the flag at the moment of the signal, so the list shows that it was
    // already true at the first notification and already false at the second.
    QObject::connect(s.get(), &DatabaseService::changed, [&] { vus << s->reconnexionEnCours(); });
    EXPECT_FALSE(s->reessayer(false));
    EXPECT_EQ(vus, QList<bool>({true, false}));
    EXPECT_FALSE(s->reconnexionEnCours());
}

TEST_F(DatabaseServiceTest, ConfigurerHoteGardeLHoteSansBlancs) {
    auto s = service(kHoteMort);
    int notifications = 0;
    QObject::connect(s.get(), &DatabaseService::changed, [&] { ++notifications; });
    s->configurerHote("  127.0.0.1 \t");
    EXPECT_EQ(s->hoteServeur(), "127.0.0.1");
    EXPECT_EQ(preferences::texte("server_host"), "127.0.0.1");
    EXPECT_TRUE(s->estConnecte());
    EXPECT_EQ(ouvreur_.hotesOuverts().last(), "127.0.0.1");
    // One notification covers both the new host and the connection made with it.
    EXPECT_EQ(notifications, 1);
}

TEST_F(DatabaseServiceTest, TesterConnexionNeChangeRienAuService) {
    auto s = service(kHoteMort);
    // std::nullopt means success and a text means failure. The try uses the host it is given,
    // blanks removed, while the service keeps its own host and stays disconnected.
    EXPECT_EQ(s->testerConnexion("  127.0.0.1  "), std::nullopt);
    EXPECT_EQ(ouvreur_.hotesOuverts().last(), "127.0.0.1");
    EXPECT_FALSE(s->estConnecte());
    EXPECT_EQ(s->hoteServeur(), kHoteMort);
    const auto erreur = s->testerConnexion(kHoteMort);
    ASSERT_TRUE(erreur.has_value());
    EXPECT_FALSE(erreur->isEmpty());
}

TEST_F(DatabaseServiceTest, UneConnexionDedieeEstIndependante) {
    auto dediee = db().nouvelleConnexionDediee();
    const qint64 id = dediee->executer("SELECT CONNECTION_ID() AS id").lignes.value(0).entier("id");
    EXPECT_NE(id, idConnexion(db()));
    // The row stays invisible to the shared connection until the COMMIT, so the count goes from 0
    // to 1. Both counts together prove two separate sessions.
    dediee->executer("START TRANSACTION");
    dediee->executer("INSERT INTO essai_db (id, nom) VALUES (5, 'dédiée')");
    // Outside the lock: the shared connection still answers.
    EXPECT_EQ(db().query("SELECT COUNT(*) AS n FROM essai_db").lignes.value(0).entier("n"), 0);
    dediee->executer("COMMIT");
    EXPECT_EQ(compter("essai_db"), 1);
}

// The post's read connections: kept from one read to the next, never more than kConnexionsLecture
// out, and one of an earlier login or one the server cut never handed out again.
TEST_F(DatabaseServiceTest, LesConnexionsDeLectureSontGardeesEtBornees) {
    auto s = service("127.0.0.1");
    ASSERT_TRUE(s->estConnecte());
    std::vector<std::unique_ptr<MysqlConnexion>> prises;
    for (int i = 0; i < DatabaseService::kConnexionsLecture; ++i) {
        prises.push_back(s->prendreConnexionLecture());
        ASSERT_NE(prises.back(), nullptr);
    }
    // With all the connections out, the next request gets a null pointer at once and does not wait
    // for one to come back.
    EXPECT_EQ(s->prendreConnexionLecture(), nullptr);
    // Kept only to compare addresses: getting the same object back shows that it was reused and
    // not reopened.
    const MysqlConnexion* premiere = prises.front().get();
    s->rendreConnexionLecture(std::move(prises.front()));
    auto reprise = s->prendreConnexionLecture();
    EXPECT_EQ(reprise.get(), premiere);

    // The id is read before the move empties the pointer. The front element is already moved out,
    // so kConnexionsLecture must be at least 2 for the back one to be another.
    const qint64 coupee = qint64(prises.back()->threadId());
    s->rendreConnexionLecture(std::move(prises.back()));
    // The connection is cut while it lies in the service's keeping, so it is the next take that
    // has to notice and supply a working one.
    sql("KILL :id", {{"id", coupee}});
    ASSERT_TRUE(testsupport::attendre([&] {
        return valeur("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = :id", {{"id", coupee}}) == "0";
    }));
    auto autre = s->prendreConnexionLecture();
    ASSERT_NE(autre, nullptr);
    EXPECT_NE(qint64(autre->threadId()), coupee);
    EXPECT_EQ(autre->executer("SELECT 1 AS un").lignes.value(0).entier("un"), 1);

    // A new login: what the earlier one handed out is not kept.
    s->init(motDePasse());
    ASSERT_TRUE(s->estConnecte());
    const qint64 ancienne = qint64(reprise->threadId());
    s->rendreConnexionLecture(std::move(reprise));
    auto apres = s->prendreConnexionLecture();
    ASSERT_NE(apres, nullptr);
    EXPECT_NE(qint64(apres->threadId()), ancienne);
}

TEST_F(DatabaseServiceTest, DisposeArreteLaMinuterieEtFerme) {
    auto s = service(kHoteMort);
    // The failed start has left one timer running; dispose() must stop it, or it would go on
    // trying to connect.
    ASSERT_EQ(horloge_.actives(), 1);
    s->dispose();
    EXPECT_EQ(horloge_.actives(), 0);
    EXPECT_FALSE(s->estConnecte());
}

TEST(DbEchecTypeTexte, NommeLaValeur) {
    EXPECT_EQ(texte(DbEchecType::aucun), "DbEchecType.aucun");
    EXPECT_EQ(texte(DbEchecType::identifiantsRefuses), "DbEchecType.identifiantsRefuses");
    EXPECT_EQ(texte(DbEchecType::serveurInjoignable), "DbEchecType.serveurInjoignable");
}
