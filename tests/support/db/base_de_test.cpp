#include "support/db/base_de_test.h"

#include "services/database_service.h"
#include "support/db/services_factices.h"
#include "support/environnement_test.h"

#include <QDir>
#include <QFile>

namespace testsupport {

IdentifiantsTest identifiantsTest() {
    IdentifiantsTest i;
    i.root = qEnvironmentVariable("TOLVANE_TEST_DB_ROOT_PWD");
    i.utilisateur = qEnvironmentVariable("TOLVANE_TEST_DB_USER_PWD");
    i.pairing = qEnvironmentVariable("TOLVANE_TEST_DB_PAIRING_PWD");
    i.ca = qEnvironmentVariable("TOLVANE_TEST_DB_CA");
    return i;
}

std::unique_ptr<MysqlConnexion> connexionRoot() {
    ParametresConnexion p;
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

void reinitialiserBase() {
    auto c = connexionRoot();
    c->executer(QStringLiteral("USE tolvane"));
    c->executer(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
    const DbResultat tables = c->executer(QStringLiteral(
        "SELECT table_name AS t FROM information_schema.tables WHERE table_schema = 'tolvane' AND table_type = 'BASE TABLE'"));
    for (const DbLigne& l : tables.lignes) c->executer(QStringLiteral("TRUNCATE TABLE `%1`").arg(l.texte("t")));
    const QDir seeds(dossierSql() + QStringLiteral("/seed"));
    for (const QString& f : seeds.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        executerFichierSql(*c, seeds.filePath(f));
    c->executer(QStringLiteral("SET FOREIGN_KEY_CHECKS = 1"));
}

DatabaseService& BaseDeDonneesTest::db() {
    static DatabaseService* s = [] {
        // The server is pinned on first use, as on a post without the installation's CA.
        auto* d = new DatabaseService(dependancesDeTest());
        d->init(identifiantsTest().utilisateur);
        return d;
    }();
    return *s;
}

void BaseDeDonneesTest::SetUp() {
    if (!identifiantsTest().disponibles()) {
        if (qEnvironmentVariableIsSet("TOLVANE_TEST_DB_REQUIRED")) FAIL() << "base de test absente";
        GTEST_SKIP() << "pas de base de test (lancer scripts/test)";
    }
    reinitialiserBase();
    root_ = connexionRoot();
    root_->executer(QStringLiteral("USE tolvane"));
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
