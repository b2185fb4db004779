// The reads of the client screens over a shop with 2 000 clients and 100 000 sale documents spread
// over two years (plus 20 000 payments and 5 000 return lines): the accounts screen's list
// (ClientsService::getClients), one client's statement over a year
// (HistoriqueMouvementsService::getMouvements) and the ranking over a year
// (PerformanceClientsService::getPerformances). Each read is timed alone; the median is reported.
//
// Runs against the server of scripts/db (eval "$(scripts/db env …)"): it empties the client and sale
// tables.

#include "support/banc_db.h"

#include "services/clients/clients_service.h"
#include "services/vente/historique_mouvements_service.h"
#include "services/vente/performance_clients_service.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>
#include <vector>

namespace {

const QDate kAujourdhui(2026, 6, 30);

void preparer() {
    static bool fait = false;
    if (fait) return;
    auto root = bench::connexionRoot();
    bench::vider(*root, {"clients", "folios", "versements_client", "retour_produit"});
    // The sequence engine of the server makes the rows in one statement each.
    root->executer(
        QStringLiteral("INSERT INTO clients (id, nom, telephone, adresse, type_client, solde, actif) "
                       "SELECT seq, CONCAT('Client ', LPAD(seq, 4, '0')), CONCAT('07', LPAD(seq, 8, '0')), "
                       "CONCAT('Quartier ', seq % 40), IF(seq % 5 = 0, 'ordinaire', 'standard'), (CAST(seq AS SIGNED) "
                       "% 17 - 8) * 1000, "
                       "IF(seq % 50 = 0, 0, 1) FROM seq_1_to_2000"));
    // Two years of documents, half payment folios and half order folios, a few without client,
    // pending or cancelled.
    root->executer(
        QStringLiteral(
            "INSERT INTO folios (client_id, type_folio, statut, montant_total, montant_paye, mode_paiement, "
            "created_at) "
            "SELECT IF(seq % 23 = 0, NULL, 1 + (seq * 7919) % 2000), IF(seq % 2 = 0, 'encaissement', 'commande'), "
            "ELT(1 + (seq % 20 = 0) + (seq % 33 = 0) * 2, 'ferme', 'en_attente', 'annule', 'annule'), "
            "1000 + (seq % 50) * 500, IF(seq % 2 = 0, 1000 + (seq % 50) * 500, NULL), IF(seq % 2 = 0, 'especes', "
            "NULL), "
            ":fin - INTERVAL (seq * 631) % (730 * 86400) SECOND FROM seq_1_to_100000"),
        {{"fin", kAujourdhui.startOfDay()}});
    root->executer(QStringLiteral("INSERT INTO versements_client (client_id, montant, mode_paiement, created_at) "
                                  "SELECT 1 + (seq * 31) % 2000, 2500, 'especes', :fin - INTERVAL (seq * 3163) % "
                                  "(730 * 86400) SECOND FROM seq_1_to_20000"),
                   {{"fin", kAujourdhui.startOfDay()}});
    root->executer(QStringLiteral("INSERT INTO retour_produit (client_id, montant, created_at) "
                                  "SELECT 1 + (seq * 13) % 2000, 700, :fin - INTERVAL (seq * 12553) % "
                                  "(730 * 86400) SECOND FROM seq_1_to_5000"),
                   {{"fin", kAujourdhui.startOfDay()}});
    for (const char* t : {"clients", "folios", "versements_client", "retour_produit"})
        root->executer(QStringLiteral("ANALYZE TABLE %1").arg(QString::fromLatin1(t)));
    fait = true;
}

template <class F>
void chronometrer(benchmark::State& state, F lecture) {
    std::vector<double> durees;
    std::size_t lignes = 0;
    for (auto _ : state) {
        const auto debut = std::chrono::steady_clock::now();
        lignes = lecture();
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - debut;
        state.SetIterationTime(d.count());
        durees.push_back(d.count() * 1e3);
    }
    state.counters["mediane_ms"] = bench::mediane(durees);
    state.counters["lignes"] = double(lignes);
}

void BM_ListeComptes(benchmark::State& state) {
    preparer();
    bench::SessionBanc session({.role = QStringLiteral("admin"), .admin = true});
    ClientsService service(bench::poste(), session);
    chronometrer(state, [&] { return std::size_t(service.getClients().size()); });
}

void BM_ReleveClientUnAn(benchmark::State& state) {
    preparer();
    HistoriqueMouvementsService service(bench::poste());
    chronometrer(state, [&] {
        const auto m = service.getMouvements(1234, kAujourdhui.addYears(-1), kAujourdhui, QStringLiteral("tous"));
        if (m.isEmpty()) throw std::runtime_error("relevé vide");
        return std::size_t(m.size());
    });
}

void BM_RechercheClients(benchmark::State& state) {
    preparer();
    HistoriqueMouvementsService service(bench::poste());
    chronometrer(state, [&] { return std::size_t(service.getClients(QStringLiteral("12")).size()); });
}

void BM_ClassementUnAn(benchmark::State& state) {
    preparer();
    PerformanceClientsService service(bench::poste());
    chronometrer(state, [&] {
        const auto r = service.getPerformances(kAujourdhui.addYears(-1), kAujourdhui);
        if (r.isEmpty()) throw std::runtime_error("classement vide");
        return std::size_t(r.size());
    });
}

}  // namespace

BENCHMARK(BM_ListeComptes)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReleveClientUnAn)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RechercheClients)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassementUnAn)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    bench::Environnement env(argc, argv);
    return env.lancer();
}
