// A point SELECT through DatabaseService::query against the same statement through the raw
// Connector/C calls, on the same server (the test server: eval "$(scripts/db env --dir …)").

#include "support/banc_db.h"
#include "support/connexion_brute.h"

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <cstdio>

namespace {

void ParService(benchmark::State& etat) {
    DatabaseService& db = bench::poste();
    // Leaves before the loop when there is no connection, so no failed query is timed.
    if (!bench::posteConnecte(etat, db)) return;
    qint64 somme = 0;
    for (auto _ : etat) {
        // The statement text and the bound value are built in every pass, so their cost counts as
        // part of the service's; Brut sends the same 87 as a literal.
        const DbResultat r = db.query(QStringLiteral("SELECT version FROM db_version WHERE version = :v"), {{"v", 87}});
        somme += r.lignes.value(0).entier("version");
    }
    benchmark::DoNotOptimize(somme);
}

void Brut(benchmark::State& etat) {
    const bench::ConnexionBrute c;
    if (!c.ouverte()) {
        etat.SkipWithError(c.erreur().c_str());
        return;
    }
    MYSQL* m = c.get();
    // As an array, sizeof includes the terminating NUL, hence the minus one in the length passed
    // to mysql_real_query.
    static const char requete[] = "SELECT version FROM db_version WHERE version = 87";
    long long somme = 0;
    for (auto _ : etat) {
        if (mysql_real_query(m, requete, sizeof requete - 1) != 0) {
            etat.SkipWithError(mysql_error(m));
            break;
        }
        // Brings the whole result to the client; it is freed in each pass, before the next query.
        MYSQL_RES* res = mysql_store_result(m);
        while (MYSQL_ROW row = mysql_fetch_row(res)) somme += row[0] ? std::atoll(row[0]) : 0;
        mysql_free_result(res);
    }
    // Using the sum keeps the compiler from dropping the conversion of the rows.
    benchmark::DoNotOptimize(somme);
}

}  // namespace

BENCHMARK(Brut)->MinTime(2.0);
BENCHMARK(ParService)->MinTime(2.0);

int main(int argc, char** argv) {
    bench::Environnement env(argc, argv);
    return env.lancer();
}
