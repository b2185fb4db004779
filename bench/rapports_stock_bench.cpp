// The product-flow report at a shop's yearly scale: 5 000 products in 40 categories, a year of
// history of about 200 000 sale lines (two selling prices per product, one order in fifty cancelled),
// receptions and defective withdrawals; the read of the whole year with its three parts, and the
// document built from it (every column, A4 landscape), against the test server (eval "$(scripts/db
// env --dir …)" first). The program empties and refills the tables it reads.

#include "support/banc_db.h"

#include "core/utils/police_pdf.h"
#include "screens/stock/rapports_stock_pdf.h"
#include "services/stock/stock_service.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Fills the test database with a computed year of trade, then times the report's read and the
// building of its PDF apart. main must run remplir before the benchmarks, since they only read.
// The document benchmark takes its data from annee, which reads the database once and keeps the
// result, so no query enters its timing. The product count drives both the fill and the
// completeness check of the read.
constexpr int kProduits = 5000;
constexpr int kFolios = 50000;  // four lines each
// The generated dates are written into the SQL as 2025, so a change of period has to be made there
// too.
const QDate kDebut(2025, 1, 1), kFin(2025, 12, 31);

// The server makes the rows from its sequence tables. Lines, receptions and moves name products 1
// to 5000, so they count on tarifs being numbered from 1. retraits_defectueux is emptied and stays
// empty: withdrawals are stock moves here.
void remplir(MysqlConnexion& c) {
    bench::vider(c, {"tarifs", "mouvements_stock", "approvisionnements", "lignes_approvisionnement", "folios",
                     "folio_lignes", "retraits_defectueux"});
    c.executer(QStringLiteral("INSERT INTO tarifs (nom, categorie, qte_par_casier, prix_achat, pv_standard, "
                              "stock_actuel) SELECT CONCAT('Produit ', seq), CONCAT('Catégorie ', seq MOD 40), 24, "
                              "400, 600, 50 FROM seq_1_to_%1")
                   .arg(kProduits));
    // One folio every 630 seconds puts the 50 000th on 31 December at 14:00; more folios need a
    // shorter step to stay within the year.
    c.executer(QStringLiteral("INSERT INTO folios (type_folio, statut, created_at) SELECT 'commande', "
                              "IF(seq MOD 50 = 0, 'annule', 'ferme'), '2025-01-01' + INTERVAL (seq * 630) SECOND "
                              "FROM seq_1_to_%1")
                   .arg(kFolios));
    // Reads folios, so it must follow their insert. Folio 1 gets products 5 to 8 in quantities 1
    // to 4, for 600, 1300, 1800 and 2600.
    c.executer(QStringLiteral("INSERT INTO folio_lignes (folio_id, boisson_id, quantite, qte_livree, prix_unitaire, "
                              "montant) SELECT f.id, 1 + (f.id * 4 + k.seq) MOD %1, 1 + k.seq, 1 + k.seq, "
                              "IF(k.seq MOD 2 = 0, 600, 650), (1 + k.seq) * IF(k.seq MOD 2 = 0, 600, 650) "
                              "FROM folios f JOIN seq_0_to_3 k")
                   .arg(kProduits));
    c.executer(
        QStringLiteral("INSERT INTO approvisionnements (statut, date_livraison, created_at, montant_total) "
                       "SELECT 'recu', '2025-01-01' + INTERVAL seq DAY, '2025-01-01' + INTERVAL seq DAY, 0 "
                       "FROM seq_0_to_364"));
    // 365 receptions of 20 lines give 7300 consecutive numbers, enough to reach every product. The
    // price of 9600 is 24 times the 400 of prix_achat.
    c.executer(QStringLiteral("INSERT INTO lignes_approvisionnement (appro_id, boisson_id, quantite, qte_recue, "
                              "prix_unitaire, montant) SELECT a.id, 1 + (a.id * 20 + k.seq) MOD %1, 2, 2, "
                              "IF(k.seq MOD 3 = 0, 9000, 9600), 2 * IF(k.seq MOD 3 = 0, 9000, 9600) "
                              "FROM approvisionnements a JOIN seq_0_to_19 k")
                   .arg(kProduits));
    // 10 000 moves over 5000 products touch each one exactly twice: product 2 at seq 1 and 5001.
    c.executer(QStringLiteral("INSERT INTO mouvements_stock (boisson_id, type_mouvement, quantite, motif, created_at) "
                              "SELECT 1 + seq MOD %1, 'defectueux', 1, 'Cassé', '2025-01-01' + INTERVAL (seq * 3100) "
                              "SECOND FROM seq_1_to_10000")
                   .arg(kProduits));
    // Refreshes the optimiser's statistics after the bulk load, so that query plans don't rest on
    // those of the emptied tables.
    c.executer(
        QStringLiteral("ANALYZE TABLE tarifs, folios, folio_lignes, mouvements_stock, approvisionnements, "
                       "lignes_approvisionnement"));
}

// The first call fixes the data for the rest of the process; call it only after remplir.
QList<ProduitSortiCategorie>& annee() {
    static QList<ProduitSortiCategorie> l =
        StockService(bench::poste(), nullptr).getProduitsSortis(kDebut, kFin, true, true, true);
    return l;
}

void BM_Flux_lectureAnnee(benchmark::State& state) {
    StockService s(bench::poste(), nullptr);  // reads only
    for (auto _ : state) {
        const auto l = s.getProduitsSortis(kDebut, kFin, true, true, true);
        // Products are grouped by category, so the groups are summed before the comparison with
        // 5000.
        qsizetype n = 0;
        for (const auto& c : l) n += c.produits.size();
        if (n != kProduits) state.SkipWithError("flux incomplet");
        benchmark::DoNotOptimize(l);
    }
}
// Wall-clock time, because the client's CPU time leaves out the wait for the server.
BENCHMARK(BM_Flux_lectureAnnee)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Flux_documentAnnee(benchmark::State& state) {
    rapportsstock::FluxPdfArgs a;
    a.categories = annee();
    a.ventes = a.defectueux = a.entrees = true;
    a.debut = kDebut;
    a.fin = kFin;
    const auto regulier = loadPdfFont(), gras = loadPdfFont({.bold = true});
    for (auto _ : state) {
        const QByteArray pdf = rapportsstock::genererFluxPdfBytesV2(a, QDateTime::currentDateTime(), regulier, gras);
        if (!pdf.startsWith("%PDF")) state.SkipWithError("document vide");
        benchmark::DoNotOptimize(pdf);
    }
    // The layout is computed again after the loop, outside the timing, just for these counts.
    state.counters["rangs"] = double(rapportsstock::miseEnPageFlux(a).lignes.size());
    state.counters["pages"] = double(rapportsstock::miseEnPageFlux(a).pages.size());
}
BENCHMARK(BM_Flux_documentAnnee)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    bench::Environnement env(argc, argv);
    if (bench::env("TOLVANE_TEST_DB_ROOT_PWD").isEmpty()) {
        std::fprintf(stderr, "rapports_stock_bench : pas de base de test (eval \"$(scripts/db env --dir …)\")\n");
        return 2;
    }
    {
        // The scope drops the root connection before the benchmarks start. USE comes first because
        // remplir names its tables without a database.
        auto root = bench::connexionRoot();
        root->executer(QStringLiteral("USE tolvane"));
        remplir(*root);
    }
    return env.lancer();
}
