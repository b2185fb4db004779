#include "support/db/base_de_test.h"

#include "services/commun/database_service.h"
#include "support/db/services_factices.h"
#include "support/environnement_test.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <optional>

namespace testsupport {

IdentifiantsTest identifiantsTest() {
    IdentifiantsTest i;
    i.root = qEnvironmentVariable("TOLVANE_TEST_DB_ROOT_PWD");
    i.utilisateur = qEnvironmentVariable("TOLVANE_TEST_DB_USER_PWD");
    i.pairing = qEnvironmentVariable("TOLVANE_TEST_DB_PAIRING_PWD");
    i.ca = qEnvironmentVariable("TOLVANE_TEST_DB_CA");
    return i;
}

// Each test process works in a database of its own, so database tests run side by side: it takes
// the first of tolvane_t1, tolvane_t2… whose server lock is free and holds that lock until it exits.
// Without a test server, the installation's own.
QString baseDeTest() {
    static const QString nom = [] {
        if (!identifiantsTest().disponibles()) return QStringLiteral("tolvane");
        // Left open on purpose: the lock goes with the process.
        static MysqlConnexion* verrou = connexionRoot().release();
        for (int i = 1; i <= 256; ++i) {
            const QString candidat = QStringLiteral("tolvane_t%1").arg(i);
            SqlParams p;
            p.insert(QStringLiteral("n"), candidat);
            const DbResultat r = verrou->executer(QStringLiteral("SELECT GET_LOCK(:n, 0) AS pris"), p);
            if (!r.lignes.isEmpty() && r.lignes.first().texte(QStringLiteral("pris")) == u"1") return candidat;
        }
        throw std::runtime_error("aucune base de test libre");
    }();
    definirBaseParDefaut(nom);
    return nom;
}

std::unique_ptr<MysqlConnexion> connexionRoot() {
    ParametresConnexion p;
    p.base = QStringLiteral("tolvane");  // always there; the fixture then switches to its own
    p.hote = QStringLiteral("127.0.0.1");
    p.utilisateur = QStringLiteral("root");
    p.motDePasse = identifiantsTest().root;
    p.fichierCA = identifiantsTest().ca;
    return MysqlConnexion::ouvrir(p);
}

void executerFichierSql(SqlExecuteur& c, const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error(("fichier illisible : " + chemin).toStdString());
    QString courant;
    const QStringList lignes = QString::fromUtf8(f.readAll()).split(u'\n');
    for (const QString& ligne : lignes) {
        const QString t = ligne.trimmed();
        if (t.startsWith(QStringLiteral("--")) && courant.trimmed().isEmpty()) continue;
        courant += ligne + u'\n';
        if (t.endsWith(u';')) {
            const QString instr = courant.trimmed();
            courant.clear();
            if (instr != u";") c.executer(instr.left(instr.size() - 1));
        }
    }
    if (!courant.trimmed().isEmpty()) c.executer(courant.trimmed());
}

namespace {

// The seed state of each test database, kept beside it.
QString tableEtatInitial() { return QStringLiteral("tolvane_essais.etat_%1").arg(baseDeTest()); }

// A worker's database is a copy of the installed one: tables (with their keys), procedures, events
// and the application accounts' rights on it. Made once per server run; the reset then keeps it.
void copierBase(SqlExecuteur& c, const QString& base) {
    const QString source = QStringLiteral("tolvane");
    const auto qualifiees = [&](QString ddl) {
        return ddl.replace(QStringLiteral("`%1`.").arg(source), QStringLiteral("`%1`.").arg(base));
    };
    c.executer(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci").arg(base));
    c.executer(QStringLiteral("USE `%1`").arg(base));
    c.executer(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
    const auto noms = [&](const QString& requete) {
        QStringList n;
        SqlParams p;
        p.insert(QStringLiteral("s"), source);
        for (const DbLigne& l : c.executer(requete, p).lignes) n << l.texte(l.colonnes().value(0));
        return n;
    };
    for (const QString& t : noms(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                                                "table_schema = :s AND table_type = 'BASE TABLE'"))) {
        const DbLigne l = c.executer(QStringLiteral("SHOW CREATE TABLE `%1`.`%2`").arg(source, t)).lignes.value(0);
        c.executer(qualifiees(l.texte(l.colonnes().value(1))));
    }
    for (const QString& r : noms(QStringLiteral("SELECT routine_name FROM information_schema.routines WHERE "
                                                "routine_schema = :s AND routine_type = 'PROCEDURE'"))) {
        const DbLigne l = c.executer(QStringLiteral("SHOW CREATE PROCEDURE `%1`.`%2`").arg(source, r)).lignes.value(0);
        c.executer(qualifiees(l.texte(QStringLiteral("Create Procedure"))));
        c.executer(QStringLiteral("GRANT EXECUTE ON PROCEDURE `%1`.`%2` TO 'tolvane_pairing'@'%'").arg(base, r));
    }
    for (const QString& e : noms(QStringLiteral("SELECT event_name FROM information_schema.events WHERE "
                                                "event_schema = :s"))) {
        const DbLigne l = c.executer(QStringLiteral("SHOW CREATE EVENT `%1`.`%2`").arg(source, e)).lignes.value(0);
        c.executer(qualifiees(l.texte(QStringLiteral("Create Event"))));
    }
    for (const QString& t : noms(QStringLiteral("SELECT trigger_name FROM information_schema.triggers WHERE "
                                                "trigger_schema = :s"))) {
        const DbLigne l = c.executer(QStringLiteral("SHOW CREATE TRIGGER `%1`.`%2`").arg(source, t)).lignes.value(0);
        c.executer(qualifiees(l.texte(QStringLiteral("SQL Original Statement"))));
    }
    c.executer(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE, CREATE TEMPORARY TABLES, LOCK TABLES, EXECUTE, "
                              "SHOW VIEW ON `%1`.* TO 'tolvane_user'@'%'")
                   .arg(base));
}

void chargerGraines(SqlExecuteur& c) {
    const QDir seeds(dossierSql() + QStringLiteral("/seed"));
    for (const QString& f : seeds.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        executerFichierSql(c, seeds.filePath(f));
}

// Table name -> its AUTO_INCREMENT ("" when it has none), as the server reports it now.
QMap<QString, QString> compteursActuels(SqlExecuteur& c) {
    QMap<QString, QString> m;
    const DbResultat r =
        c.executer(QStringLiteral("SELECT table_name AS t, auto_increment AS ai FROM information_schema.tables "
                                  "WHERE table_schema = DATABASE() AND table_type = 'BASE TABLE'"));
    for (const DbLigne& l : r.lignes) m.insert(l.texte(QStringLiteral("t")), l.texte(QStringLiteral("ai")));
    return m;
}

void viderTout(SqlExecuteur& c, const QMap<QString, QString>& tables) {
    for (auto it = tables.cbegin(); it != tables.cend(); ++it)
        c.executer(QStringLiteral("TRUNCATE TABLE `%1`").arg(it.key()));
    chargerGraines(c);
    // What the installation looks like right after the seed: the quick reset below returns to it.
    c.executer(QStringLiteral("DROP TABLE IF EXISTS %1").arg(tableEtatInitial()));
    c.executer(QStringLiteral("CREATE TABLE %1 (t VARCHAR(64) PRIMARY KEY, ai BIGINT NULL, graine TINYINT NOT NULL)")
                   .arg(tableEtatInitial()));
    const QMap<QString, QString> apres = compteursActuels(c);
    for (auto it = apres.cbegin(); it != apres.cend(); ++it) {
        const bool graine = c.executer(QStringLiteral("SELECT 1 FROM `%1` LIMIT 1").arg(it.key())).lignes.size() > 0;
        std::optional<qint64> ai;
        if (!it.value().isEmpty()) ai = it.value().toLongLong();
        SqlParams p;
        p.insert(QStringLiteral("t"), it.key());
        p.insert(QStringLiteral("ai"), ai);
        p.insert(QStringLiteral("g"), graine ? 1 : 0);
        c.executer(QStringLiteral("INSERT INTO %1 (t, ai, graine) VALUES (:t, :ai, :g)").arg(tableEtatInitial()), p);
    }
}

}  // namespace

// TRUNCATE recreates a table's file (tens of milliseconds each), so only the tables that must
// get their counter back are truncated: those holding seed rows, those whose AUTO_INCREMENT moved,
// and tables a test created. The others are emptied with DELETE, which costs nothing when empty.
void reinitialiserBase() {
    auto c = connexionRoot();
    const QString base = baseDeTest();
    SqlParams pb;
    pb.insert(QStringLiteral("b"), base);
    if (c->executer(QStringLiteral("SELECT 1 FROM information_schema.schemata WHERE schema_name = :b"), pb)
            .lignes.isEmpty())
        copierBase(*c, base);
    c->executer(QStringLiteral("USE `%1`").arg(base));
    c->executer(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
    c->executer(QStringLiteral("CREATE DATABASE IF NOT EXISTS tolvane_essais"));
    const QMap<QString, QString> tables = compteursActuels(*c);
    struct Initial {
        QString ai;
        bool graine = false;
    };
    QMap<QString, Initial> initial;
    const bool connu =
        !c->executer(QStringLiteral("SHOW TABLES FROM tolvane_essais LIKE 'etat_%1'").arg(base)).lignes.isEmpty();
    if (connu) {
        for (const DbLigne& l :
             c->executer(QStringLiteral("SELECT t, ai, graine FROM %1").arg(tableEtatInitial())).lignes)
            initial.insert(l.texte(QStringLiteral("t")),
                           {l.texte(QStringLiteral("ai")), l.entier(QStringLiteral("graine")) == 1});
    }
    if (initial.isEmpty()) {
        viderTout(*c, tables);
    } else {
        for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
            const auto i = initial.constFind(it.key());
            if (i == initial.cend() || i->graine || i->ai != it.value())
                c->executer(QStringLiteral("TRUNCATE TABLE `%1`").arg(it.key()));
            else
                c->executer(QStringLiteral("DELETE FROM `%1`").arg(it.key()));
        }
        chargerGraines(*c);
        // A seed whose counters end elsewhere than recorded means the schema changed under us.
        const QMap<QString, QString> apres = compteursActuels(*c);
        for (auto it = apres.cbegin(); it != apres.cend(); ++it) {
            const auto i = initial.constFind(it.key());
            if (i != initial.cend() && i->ai != it.value()) {
                viderTout(*c, apres);
                break;
            }
        }
    }
    c->executer(QStringLiteral("SET FOREIGN_KEY_CHECKS = 1"));
}

DatabaseService& BaseDeDonneesTest::db() {
    static DatabaseService* s = [] {
        baseDeTest();
        // The server is pinned on first use, as on a post without the installation's CA.
        auto* d = new DatabaseService(dependancesDeTest());
        d->init(identifiantsTest().utilisateur);
        return d;
    }();
    return *s;
}

void BaseDeDonneesTest::SetUp() {
    baseDeTest();
    if (!identifiantsTest().disponibles()) {
        if (qEnvironmentVariableIsSet("TOLVANE_TEST_DB_REQUIRED")) FAIL() << "base de test absente";
        GTEST_SKIP() << "pas de base de test (lancer scripts/test)";
    }
    reinitialiserBase();
    root_ = connexionRoot();
    root_->executer(QStringLiteral("USE `%1`").arg(baseDeTest()));
}

void BaseDeDonneesTest::TearDown() { root_.reset(); }

DbResultat BaseDeDonneesTest::sql(const QString& requete, const SqlParams& params) {
    return root_->executer(requete, params);
}

QString BaseDeDonneesTest::valeur(const QString& requete, const SqlParams& params) {
    const DbResultat r = sql(requete, params);
    if (r.lignes.isEmpty()) return {};
    return r.lignes.first().texte(r.lignes.first().colonnes().value(0));
}

qint64 BaseDeDonneesTest::compter(const QString& table, const QString& condition, const SqlParams& params) {
    return valeur(QStringLiteral("SELECT COUNT(*) FROM `%1` WHERE %2").arg(table, condition), params).toLongLong();
}

}  // namespace testsupport
