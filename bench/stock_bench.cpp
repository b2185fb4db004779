// The catalogue read of the stock screens over 5 000 products, and the movement report over
// 200 000 journal rows, against the test server (eval "$(scripts/db env --dir …)" first). The
// program empties and refills the catalogue and journal tables of that server, then prints the
// query plans of the reads it measures.

#include "support/banc_db.h"

#include "services/stock/stock_service.h"
#include "services/stock/stock_service_interne.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// The fill size and the row count that BM_Catalogue_getData checks, so both move together. It is
// also the modulus that keeps every movement's product id within 1 to 5 000.
constexpr int kProduits = 5000;
// One movement every 157 s from 2024-01-01: 200 000 × 157 s is about 363 days, so the journal ends
// late in December 2024. A much smaller count would leave March, which the filtered read asks for,
// without rows.
constexpr int kMouvements = 200000;

// Rows are computed from the sequence number, so every run measures the same data. Movement 10,
// for instance, goes to product 11, takes the fifth type (10 MOD 6 = 4, plus 1), 'defectueux', and
// is dated 00:26:10 on the first day.
void remplir(MysqlConnexion& c) {
    // An existing table keeps its rows: this one is not in the list emptied below.
    c.executer(
        QStringLiteral("CREATE TABLE IF NOT EXISTS utilisateurs (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, "
                       "nom VARCHAR(255) NOT NULL DEFAULT '', prenom VARCHAR(255) NOT NULL DEFAULT '') "
                       "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci"));
    // TRUNCATE also restarts the automatic ids, which lets the movements refer to products 1 to 5
    // 000 by arithmetic alone.
    bench::vider(c, {"tarifs", "mouvements_stock", "approvisionnements", "lignes_approvisionnement", "inventaires",
                     "lignes_inventaire", "retraits_defectueux"});
    // 5 000 products in 40 categories; one in ten carries a picture of about 15 kB, as resized ones are.
    c.executer(
        QStringLiteral(
            "INSERT INTO tarifs (nom, code_barre, categorie, qte_par_casier, prix_achat, pv_standard, "
            "stock_actuel, stock_magasin, stock_minimum, image_data) "
            "SELECT CONCAT('Produit ', seq), CONCAT('600', seq), CONCAT('Catégorie ', seq MOD 40), 24, 400, 600, "
            "seq MOD 97, seq MOD 53, 5, IF(seq MOD 10 = 0, REPEAT('QUJD', 3800), NULL) FROM seq_1_to_%1")
            .arg(kProduits));
    // 200 000 movements over a year, of every type, by 20 agents.
    c.executer(
        QStringLiteral(
            "INSERT INTO mouvements_stock (boisson_id, type_mouvement, quantite, stock_avant, stock_apres, motif, "
            "reference, created_by, agent_nom_cache, created_at) "
            "SELECT 1 + seq MOD %1, ELT(1 + seq MOD 6, 'sortie', 'sortie', 'sortie', 'entree', 'defectueux', "
            "'transfert_magasin'), 1 + seq MOD 5, 10, 9, 'Vente', CONCAT('F#', seq), 1 + seq MOD 20, "
            "CONCAT('Agent ', seq MOD 20), '2024-01-01' + INTERVAL (seq * 157) SECOND FROM seq_1_to_%2")
            .arg(kProduits)
            .arg(kMouvements));
    // Refreshes the optimizer's statistics after the bulk load, so the plans and the timed reads
    // are chosen for the filled tables.
    c.executer(QStringLiteral("ANALYZE TABLE tarifs, mouvements_stock"));
}

// The statement is sent without parameters, so its values must be written in as literals. EXPLAIN
// does not return the statement's own rows; a table read without an index shows NULL as its key.
void expliquer(MysqlConnexion& c, const char* titre, const QString& requete) {
    std::printf("\n-- %s\n", titre);
    const DbResultat r = c.executer(QStringLiteral("EXPLAIN ") + requete);
    for (const DbLigne& l : r.lignes)
        std::printf("   table=%s type=%s key=%s rows=%s extra=%s\n", qPrintable(l.texte("table")),
                    qPrintable(l.texte("type")), qPrintable(l.texte("key", QStringLiteral("NULL"))),
                    qPrintable(l.texte("rows")), qPrintable(l.texte("Extra")));
}

void plans(MysqlConnexion& c) {
    // The service's own journal read.
    const QString journal = stockinterne::requeteMouvements();
    // Written out here, unlike the journal reads: a change to the service's catalogue query does
    // not reach this plan by itself.
    expliquer(c, "catalogue", QStringLiteral("SELECT * FROM tarifs WHERE actif = 1 ORDER BY categorie, nom"));
    expliquer(c, "journal sans filtre", journal + QStringLiteral("ORDER BY m.created_at DESC, m.id DESC LIMIT 1000"));
    // The upper bound is exclusive, so all of 31 March counts. The month holds about 17 000
    // movements, one in six of this type, so some 2 800 rows match and the limit cuts them.
    expliquer(c, "journal d'un mois, type defectueux",
              journal + QStringLiteral("WHERE m.created_at >= '2024-03-01' AND m.created_at < '2024-04-01' "
                                       "AND m.type_mouvement = 'defectueux' ORDER BY m.created_at DESC, m.id DESC "
                                       "LIMIT 1000"));
    // Product 42 gets the movements where seq MOD 5000 = 41, that is 40 rows, far below the limit.
    expliquer(c, "journal d'un produit",
              journal + QStringLiteral("WHERE m.boisson_id = 42 ORDER BY m.created_at DESC, m.id DESC LIMIT 1000"));
    std::printf("\n");
    // Pushes the plans out before the timings, even when the output is redirected.
    std::fflush(stdout);
}

void BM_Catalogue_getData(benchmark::State& state) {
    // The shared post connects at its first use, here before the loop, so connecting is not timed.
    StockService s(bench::poste(), nullptr);  // reads only
    for (auto _ : state) {
        const auto d = s.getData();
        // The null test comes first, since the size is read through the pointer.
        if (!d || d->produits.size() != kProduits) state.SkipWithError("catalogue incomplet");
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_Catalogue_getData)->Unit(benchmark::kMillisecond);

void BM_Mouvements_sansFiltre(benchmark::State& state) {
    StockService s(bench::poste(), nullptr);  // reads only
    for (auto _ : state) {
        const auto l = s.getMouvements();
        // With no filter the 200 000 rows far exceed the cap, so a full answer is exactly 1000
        // rows.
        if (l.size() != 1000) state.SkipWithError("journal incomplet");
        benchmark::DoNotOptimize(l);
    }
}
BENCHMARK(BM_Mouvements_sansFiltre)->Unit(benchmark::kMillisecond);

void BM_Mouvements_moisDefectueux(benchmark::State& state) {
    StockService s(bench::poste(), nullptr);  // reads only
    for (auto _ : state) {
        const auto l = s.getMouvements(QStringLiteral("defectueux"), QDate(2024, 3, 1), QDate(2024, 3, 31));
        benchmark::DoNotOptimize(l);
    }
}
BENCHMARK(BM_Mouvements_moisDefectueux)->Unit(benchmark::kMillisecond);

void BM_Mouvements_unProduit(benchmark::State& state) {
    StockService s(bench::poste(), nullptr);  // reads only
    for (auto _ : state) {
        // The three empty options leave type and dates unfiltered; only the product narrows the
        // read.
        const auto l = s.getMouvements(std::nullopt, std::nullopt, std::nullopt, 42);
        benchmark::DoNotOptimize(l);
    }
}
BENCHMARK(BM_Mouvements_unProduit)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    bench::Environnement env(argc, argv);
    // Stops before any table is touched when the root password is not set.
    if (bench::env("TOLVANE_TEST_DB_ROOT_PWD").isEmpty()) {
        std::fprintf(stderr, "stock_bench : pas de base de test (eval \"$(scripts/db env --dir …)\")\n");
        return 2;
    }
    {
        // The block ends the root connection before the measures, which go through the post's own.
        auto root = bench::connexionRoot();
        root->executer(QStringLiteral("USE tolvane"));
        remplir(*root);
        plans(*root);
    }
    return env.lancer();
}
