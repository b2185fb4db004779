// Costs of the sign-in layer: a permission check (asked for every control a screen draws), reading a
// stored permission list, and the bcrypt hash and check of a password at the shop's cost.

#include "models/parametres.h"
#include "platform/bcrypt.h"
#include "platform/preferences.h"
#include "services/auth/auth_service.h"
#include "services/commun/database_service.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include "support/bench_env.h"

#include <benchmark/benchmark.h>

namespace {

// The full catalogue list of an administrator who ticked everything (109 codes).
QString listeComplete() {
    QList<int> codes;
    // Built by ranges, both ends included: the loop from 1001 to 1014 adds fourteen codes, the
    // ones the personal-list benchmark asks for.
    for (int m : {1, 2, 8, 9, 10, 11, 12, 15}) codes << m;
    for (int c = 101; c <= 119; ++c) codes << c;
    for (int c = 201; c <= 214; ++c) codes << c;
    for (int c = 901; c <= 930; ++c) codes << c;
    for (int c = 1001; c <= 1014; ++c) codes << c;
    return Utilisateur::permissionsEnJson(codes);
}

// The session is written to the preferences before chargerSession, and both come before the loop,
// so only hasSousAccess is timed. No connection is opened here on db, which is just handed to
// AuthService.
void BM_HasSousAccessListePersonnelle(benchmark::State& st) {
    preferences::ecrire(QStringLiteral("user_id"), 7);
    preferences::ecrire(QStringLiteral("user_role"), QStringLiteral("gerant"));
    preferences::ecrire(QStringLiteral("permissions"), listeComplete());
    DatabaseService db;
    AuthService auth(db);
    auth.chargerSession();
    int code = 0;
    // The remainder cycles through 1001 to 1014: the fourteenth pass asks for 1014, the fifteenth
    // for 1001 again. Every one of them is in listeComplete.
    for (auto _ : st) benchmark::DoNotOptimize(auth.hasSousAccess(1001 + (code++ % 14)));
}
BENCHMARK(BM_HasSousAccessListePersonnelle);

void BM_HasSousAccessTableDuRole(benchmark::State& st) {
    preferences::ecrire(QStringLiteral("user_id"), 7);
    preferences::ecrire(QStringLiteral("user_role"), QStringLiteral("gerant"));
    // Replaces any list left under the same key by the benchmark above with an empty JSON array,
    // so no code asked below can come from a personal list.
    preferences::ecrire(QStringLiteral("permissions"), QStringLiteral("[]"));
    DatabaseService db;
    AuthService auth(db);
    auth.chargerSession();
    int code = 0;
    // Cycles through 1301 to 1320, a range that listeComplete does not contain either.
    for (auto _ : st) benchmark::DoNotOptimize(auth.hasSousAccess(1301 + (code++ % 20)));
}
BENCHMARK(BM_HasSousAccessTableDuRole);

void BM_LirePermissions(benchmark::State& st) {
    // Serialised once outside the loop, so each pass times the parsing alone.
    const QString json = listeComplete();
    for (auto _ : st) benchmark::DoNotOptimize(Utilisateur::_parsePermissions(json));
}
BENCHMARK(BM_LirePermissions);

void BM_BcryptVerifierCout10(benchmark::State& st) {
    // Hashed once, untimed. A bcrypt hash carries its own salt and cost, so each check repeats the
    // full key derivation at that cost.
    const QString hash = *bcrypt::hacher(QStringLiteral("Bouteille-2024"));
    for (auto _ : st) benchmark::DoNotOptimize(bcrypt::verifier(QStringLiteral("Bouteille-2024"), hash));
}
BENCHMARK(BM_BcryptVerifierCout10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    bench::Environnement env(argc, argv);
    return env.lancer();
}
