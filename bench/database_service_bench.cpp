// A point SELECT through DatabaseService::query against the same statement through the raw
// Connector/C calls, on the same server (the test server: eval "$(scripts/db env --dir …)").

#include "support/bench_env.h"

#include "platform/mysql_connexion.h"
#include "services/database_service.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <cstdio>
#include <memory>

namespace {

// A pin store that keeps nothing: the benchmark must not touch the post's stored passwords.
class SansMemoire final : public MagasinEmpreinte {
public:
    std::optional<QString> lire() override { return std::nullopt; }
    bool ecrire(const QString&) override { return true; }
    void oublier() override {}
};

DatabaseService& service() {
    static DatabaseService* s = [] {
        DatabaseService::Dependances d;
        d.empreinte = std::make_shared<SansMemoire>();
        d.fichierCA = [] { return bench::env("TOLVANE_TEST_DB_CA"); };
        auto* db = new DatabaseService(d);
        db->init(bench::env("TOLVANE_TEST_DB_USER_PWD"));
        return db;
    }();
    return *s;
}

void ParService(benchmark::State& etat) {
    DatabaseService& db = service();
    if (!db.estConnecte()) {
        etat.SkipWithError("pas de base de test");
        return;
    }
    qint64 somme = 0;
    for (auto _ : etat) {
        const DbResultat r = db.query(QStringLiteral("SELECT version FROM db_version WHERE version = :v"), {{"v", 87}});
        somme += r.lignes.value(0).entier("version");
    }
    benchmark::DoNotOptimize(somme);
}

void Brut(benchmark::State& etat) {
    MYSQL* m = mysql_init(nullptr);
    const unsigned protocole = MYSQL_PROTOCOL_TCP;
    mysql_optionsv(m, MYSQL_OPT_PROTOCOL, &protocole);
    const my_bool oui = 1;
    mysql_optionsv(m, MYSQL_OPT_SSL_ENFORCE, &oui);
    const QByteArray ca = bench::env("TOLVANE_TEST_DB_CA").toUtf8();
    mysql_optionsv(m, MYSQL_OPT_SSL_CA, ca.constData());
    mysql_optionsv(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const QByteArray mdp = bench::env("TOLVANE_TEST_DB_USER_PWD").toUtf8();
    if (!mysql_real_connect(m, "127.0.0.1", "tolvane_user", mdp.constData(), "tolvane", 3308, nullptr,
                            CLIENT_FOUND_ROWS)) {
        etat.SkipWithError(mysql_error(m));
        mysql_close(m);
        return;
    }
    static const char requete[] = "SELECT version FROM db_version WHERE version = 87";
    long long somme = 0;
    for (auto _ : etat) {
        if (mysql_real_query(m, requete, sizeof requete - 1) != 0) {
            etat.SkipWithError(mysql_error(m));
            break;
        }
        MYSQL_RES* res = mysql_store_result(m);
        while (MYSQL_ROW row = mysql_fetch_row(res)) somme += row[0] ? std::atoll(row[0]) : 0;
        mysql_free_result(res);
    }
    benchmark::DoNotOptimize(somme);
    mysql_close(m);
}

}  // namespace

BENCHMARK(Brut)->MinTime(2.0);
BENCHMARK(ParService)->MinTime(2.0);

int main(int argc, char** argv) {
    bench::Environnement env(argc, argv);
    return env.lancer();
}
