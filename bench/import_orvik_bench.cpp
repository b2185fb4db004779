// The legacy import of a shop with 50 000 sale tickets of three lines each (150 000 lines), 200
// products and 500 clients, into an empty history: the whole run, one transaction, timed alone.
//
// Runs against the server of scripts/db (eval "$(scripts/db env …)"): it empties the product, client
// and sale tables.

#include "support/banc_db.h"
#include "support/session_banc.h"

#include "services/orvik/orvik_import_service.h"

#include <QJsonArray>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>

namespace {

// Builds a legacy shop export in memory as JSON, then times its import into emptied tables. The
// document holds four arrays: sales and their lines meet through IdOperation, while lines and
// clients are matched by name, so the names generated here must agree across arrays. Each sale has
// three lines of 500, which is why its TotalPaiement is 1500. Every fourth sale names a client and
// the others leave it empty. The benchmark builds the document once, outside the timed span.
QJsonObject document(int ventes) {
    QJsonArray tarifs, clients, operations, lignes;
    for (int p = 0; p < 200; ++p)
        tarifs.append(QJsonObject{{"Désignation", QStringLiteral("Produit %1").arg(p)},
                                  {"Prix_unitaire", QString::number(300 + p * 5)},
                                  {"Qté_Boutique", "100"}});
    for (int c = 0; c < 500; ++c) clients.append(QJsonObject{{"NomClient", QStringLiteral("Client %1").arg(c)}});
    for (int v = 1; v <= ventes; ++v) {
        const QString id = QString::number(v);
        // Days stop at 28 so that every month accepts them. Sale 30 falls on day 3 of month 2,
        // written month first as 2/3/2023, at 14:30:30.
        const int jour = 1 + v % 28, mois = 1 + (v / 28) % 12, minute = v % 60;
        operations.append(QJsonObject{
            {"IdOperation", id},
            {"DateOperation", QStringLiteral("%1/%2/2023 00:00:00").arg(mois).arg(jour)},
            {"HeureOperation", QStringLiteral("12/30/1899 %1:%2:%3").arg(8 + v % 12).arg(minute).arg(v % 59)},
            {"NomClient", v % 4 == 0 ? QStringLiteral("Client %1").arg(v % 500) : QString()},
            {"TotalPaiement", "1500"}});
        // The step of 7 gives a sale three different products, and the modulo keeps them among the
        // 200 above: sale 199 takes products 199, 6 and 13.
        for (int l = 0; l < 3; ++l)
            lignes.append(QJsonObject{{"IdOperation", id},
                                      {"Désignation", QStringLiteral("Produit %1").arg((v + l * 7) % 200)},
                                      {"Quantité", "1"},
                                      {"Prix_unitaire", "500"},
                                      {"Prix_total", "500"}});
    }
    return {{"tarifs", tarifs}, {"clients", clients}, {"operations", operations}, {"ventes", lignes}};
}

void BM_Import50000Ventes(benchmark::State& state) {
    const QJsonObject d = document(int(state.range(0)));
    bench::SessionBanc session({.role = QStringLiteral("admin"), .admin = true});
    OrvikImportOptions o = OrvikImportOptions::tous(false);
    o.produits = o.clients = o.historiqueVentes = true;
    for (auto _ : state) {
        // The reported time comes from SetIterationTime; pausing keeps the emptying out of the
        // library's own timers.
        state.PauseTiming();
        auto root = bench::connexionRoot();
        bench::vider(*root, {"paiements", "folio_lignes", "folios", "tarifs", "clients"});
        state.ResumeTiming();
        const auto debut = std::chrono::steady_clock::now();
        // Building the service is part of the timed span. The data comes from d, passed to
        // importer, and both paths name nothing on disk.
        OrvikImportService s(bench::poste(), session, QStringLiteral("/nonexistent"), QStringLiteral("/nonexistent"));
        const auto r = s.importer(d, o);
        const std::chrono::duration<double> duree = std::chrono::steady_clock::now() - debut;
        // Checked after the clock stops; a failed import throws instead of reporting a time.
        if (r.erreur) throw std::runtime_error(r.erreur->toStdString());
        state.SetIterationTime(duree.count());
        state.counters["secondes"] = duree.count();
        state.counters["inseres"] = r.totalInseres();
    }
}

}  // namespace

BENCHMARK(BM_Import50000Ventes)->Arg(50000)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    bench::Environnement env(argc, argv);
    return env.lancer();
}
