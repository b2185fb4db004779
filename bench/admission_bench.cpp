// The costs of admitting a post: the slow key of a pairing code (paid once on each side), the RSA
// key pair of an access request, the OAEP steps of an acceptance, and one follow-up check through the
// pairing account against the test server (eval "$(scripts/db env --dir …)").

#include "support/bench_env.h"

#include "platform/crypto.h"
#include "services/auth/connexion_jumelage.h"
#include "services/commun/database_service.h"
#include "services/auth/demande_acces_service.h"
#include "services/auth/pairing_service.h"

#include <benchmark/benchmark.h>

namespace {

void CleDUnCode(benchmark::State& etat) {
    const QByteArray sel = crypto::aleatoire(16);
    for (auto _ : etat) benchmark::DoNotOptimize(PairingService::_cleDepuisCode(QStringLiteral("ABCD2345"), sel));
}

void PaireRsa2048(benchmark::State& etat) {
    for (auto _ : etat) benchmark::DoNotOptimize(_genererClesRsa());
}

void AcceptationOaep(benchmark::State& etat) {
    DemandeEnCours d;
    d.clePrivee = _genererClesRsa();
    const QString cle = DemandeAccesService::_serialiserClePublique(d.clePrivee);
    for (auto _ : etat) {
        const QString chiffre = DemandeAccesService::chiffrerPour(cle, QStringLiteral("mot-de-passe-de-24-signes"));
        benchmark::DoNotOptimize(DemandeAccesService::dechiffrer(d, chiffre));
    }
}

void CodeDeVerification(benchmark::State& etat) {
    const QString cle = DemandeAccesService::_serialiserClePublique(_genererClesRsa());
    for (auto _ : etat) benchmark::DoNotOptimize(DemandeAccesService::codeVerification(cle));
}

// One poll of the new post: a TLS connection as the pairing account and the read of its request.
void VerificationDUneDemande(benchmark::State& etat) {
    if (bench::env("TOLVANE_TEST_DB_PAIRING_PWD").isEmpty()) {
        etat.SkipWithError("pas de base de test");
        return;
    }
    DemandeAccesService::Dependances d;
    AccesJumelage::Dependances a;
    a.fichierCA = [] { return bench::env("TOLVANE_TEST_DB_CA"); };
    a.motDePasse = [] { return bench::env("TOLVANE_TEST_DB_PAIRING_PWD"); };
    d.acces = AccesJumelage(a);
    DemandeAccesService service(d);
    DemandeEnCours demande = service.preparer(QStringLiteral("127.0.0.1"), QStringLiteral("Banc d'essai"));
    for (auto _ : etat) {
        const ResultatSuivi r = service.verifier(demande);
        if (r.etat == EtatDemande::injoignable) {
            etat.SkipWithError(r.message.toStdString().c_str());
            return;
        }
    }
}

}  // namespace

BENCHMARK(CleDUnCode)->Unit(benchmark::kMillisecond);
BENCHMARK(PaireRsa2048)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(AcceptationOaep)->Unit(benchmark::kMicrosecond);
BENCHMARK(CodeDeVerification)->Unit(benchmark::kMicrosecond);
BENCHMARK(VerificationDUneDemande)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    bench::Environnement env(argc, argv);
    return env.lancer();
}
