// The CSV export of 100 000 sales (folios with their clients) and the import of a file of 100 000
// product records into an empty catalogue, beside the floor of that import: the same rows sent as
// ready-made statements of 500 rows through the bare client. Each run is timed alone; the median is
// reported.
//
// Runs against the server of scripts/db (eval "$(scripts/db env …)"): it empties the client, sale and
// product tables.

#include "support/banc_db.h"
#include "support/connexion_brute.h"
#include "support/session_banc.h"

#include "core/utils/horloge.h"
#include "services/donnees/export_service.h"
#include "services/donnees/import_service.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>
#include <vector>

namespace {

// Seeds the database or a temporary CSV with computed rows, then times the export and import
// services on them, with the bare client as the import's lower bound. Each benchmark hands its
// work to chronometrer, which runs an optional untimed reset, times the work and gathers the
// median. Both imports fill tarifs, so each empties it before every run. kLignes sizes the product
// rows and the checks, but the folio SQL carries its own seq_1_to_100000, so the two must change
// together.
constexpr int kLignes = 100000;

// The static flag seeds once per process; a later call keeps the rows already there.
void preparerFolios() {
    static bool fait = false;
    if (fait) return;
    auto root = bench::connexionRoot();
    bench::vider(*root, {"clients", "folios"});
    root->executer(
        QStringLiteral("INSERT INTO clients (id, nom, telephone) SELECT seq, CONCAT('Client ', seq), "
                       "CONCAT('07', LPAD(seq, 8, '0')) FROM seq_1_to_2000"));
    // client_id must fall in the ids 1 to 2000 inserted above: seq 1999 gives client 2000, seq
    // 2000 gives client 1, and seq 46, a multiple of 23, gives NULL. Dates step back 300 seconds a
    // row, about 347 days in all, so every sale precedes the export's fixed clock.
    root->executer(QStringLiteral(
        "INSERT INTO folios (client_id, type_folio, statut, montant_total, montant_paye, mode_paiement, created_at) "
        "SELECT IF(seq % 23 = 0, NULL, 1 + seq % 2000), IF(seq % 2 = 0, 'paiement', 'commande'), "
        "IF(seq % 20 = 0, 'annule', 'ferme'), 1000 + (seq % 50) * 500, IF(seq % 2 = 0, 1000 + (seq % 50) * 500.5, "
        "NULL), IF(seq % 2 = 0, 'especes', NULL), '2026-06-30' - INTERVAL seq * 300 SECOND FROM seq_1_to_100000"));
    fait = true;
}

template <class F>
void chronometrer(benchmark::State& state, F travail, std::function<void()> avant = {}) {
    std::vector<double> durees;
    for (auto _ : state) {
        // Runs before the clock starts, so emptying a table does not count in the result.
        if (avant) avant();
        const auto debut = std::chrono::steady_clock::now();
        travail();
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - debut;
        // Expects seconds, and counts only because the benchmarks are registered with
        // UseManualTime; the median is kept in milliseconds.
        state.SetIterationTime(d.count());
        durees.push_back(d.count() * 1e3);
    }
    state.counters["mediane_ms"] = bench::mediane(durees);
}

void BM_ExportVentes100k(benchmark::State& state) {
    preparerFolios();
    QTemporaryDir dossier;
    bench::SessionBanc session({.role = QStringLiteral("admin"), .admin = true});
    HorlogeFixe horloge(QDateTime(QDate(2026, 6, 30), QTime(12, 0)));
    ExportService service(bench::poste(), session, horloge, dossier.path());
    chronometrer(state, [&] {
        const auto chemin = service.exporterVentes(std::nullopt, std::nullopt);
        // A missing path, or a file under 100 000 × 20 = 2 000 000 bytes, throws, so a short
        // export never passes for a fast one.
        if (!chemin || QFile(*chemin).size() < kLignes * 20) throw std::runtime_error("export incomplet");
    });
}

void BM_ImportProduits100k(benchmark::State& state) {
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("produits.csv"));
    {
        QByteArray csv =
            "\xEF\xBB\xBFID;Nom;Référence;Catégorie;Unité;Prix achat;Stock actuel;Stock minimum;"
            "PV standard;PV spécial 3;Actif\n";
        // Row 700 has the price 500.50 and a stock of 70. The quotes inside the name stand in an
        // unquoted field, so the parser has to cope with them too.
        for (int i = 1; i <= kLignes; ++i)
            csv += QByteArray::number(i) + ";Produit \"" + QByteArray::number(i) + "\";R" + QByteArray::number(i) +
                   ";Bières;bouteille;" + QByteArray::number(500 + i % 700) + ".50;" + QByteArray::number(i % 90) +
                   ";6;1500;1400;Oui\n";
        // Closed and flushed at the end of this block, before the service reads the path.
        QFile f(chemin);
        f.open(QIODevice::WriteOnly);
        f.write(csv);
    }
    bench::SessionBanc session({.role = QStringLiteral("admin"), .admin = true});
    ImportService service(bench::poste(), session);
    auto root = bench::connexionRoot();
    chronometrer(
        state,
        [&] {
            const ImportResult r = service.importerProduits(chemin);
            if (r.inseres != kLignes) throw std::runtime_error("import incomplet");
        },
        [&] { bench::vider(*root, {"tarifs"}); });
}

// The same 100 000 rows as the import writes them, in statements of 500 rows made beforehand: what the
// server and the link alone cost.
void BM_ImportProduits100kBrut(benchmark::State& state) {
    bench::ConnexionBrute brute;
    if (!brute.ouverte()) {
        state.SkipWithError(brute.erreur().c_str());
        return;
    }
    std::vector<std::string> lots;
    // Makes 200 statements, ids 1 to 500 in the first and 99501 to 100000 in the last, all before
    // the clock starts.
    for (int debut = 1; debut <= kLignes; debut += 500) {
        std::string sql =
            "INSERT INTO tarifs (id, nom, reference, categorie, unite, prix_achat, stock_actuel, stock_minimum, "
            "pv_standard, pv_special3, actif) VALUES ";
        for (int i = debut; i < debut + 500 && i <= kLignes; ++i) {
            if (i > debut) sql += ", ";
            const std::string n = std::to_string(i);
            // Same formulas as the CSV rows, with 1 for Oui; change both together or the
            // comparison no longer holds.
            sql += "(" + n + ", 'Produit \"" + n + "\"', 'R" + n + "', 'Bières', 'bouteille', '" +
                   std::to_string(500 + i % 700) + ".50', '" + std::to_string(i % 90) + "', '6', '1500', '1400', 1)";
        }
        lots.push_back(std::move(sql));
    }
    auto root = bench::connexionRoot();
    chronometrer(
        state,
        [&] {
            for (const std::string& sql : lots)
                if (mysql_real_query(brute.get(), sql.data(), sql.size()) != 0)
                    throw std::runtime_error(mysql_error(brute.get()));
        },
        [&] { bench::vider(*root, {"tarifs"}); });
}

}  // namespace

BENCHMARK(BM_ExportVentes100k)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportProduits100k)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportProduits100kBrut)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    bench::Environnement env(argc, argv);
    return env.lancer();
}
