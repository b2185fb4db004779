// The statistics at a shop's yearly scale: 50 000 sales (a cashing with its payment and its order of
// four lines: 200 000 sale lines, one order in fifty cancelled), deposits, expenses, returns and
// credit notes over 2025; the four reads of the key-figures screen over the whole year, together,
// against the test server (eval "$(scripts/db env --dir …)" first), and beside them the three big
// statements of one pass over the year, plain, one after another on one connection. The program
// empties and refills the tables it reads. Each run is timed alone; the median is reported.

#include "support/banc_db.h"

#include "platform/executeur.h"
#include "services/statistiques/statistiques_service.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kVentes = 50000;
const QDate kDebut(2025, 1, 1), kFin(2025, 12, 31);

void remplir(MysqlConnexion& c) {
    bench::vider(c, {"tarifs", "folios", "folio_lignes", "paiements", "versements_client", "depenses", "retour_produit",
                     "avoirs", "avoirs_paiements"});
    c.executer(
        QStringLiteral("INSERT INTO tarifs (nom, categorie, prix_achat, pv_standard) SELECT CONCAT('Produit ', "
                       "seq), CONCAT('Catégorie ', seq MOD 12), 400, 600 FROM seq_1_to_500"));
    // Cashings on odd ids, their orders on even ones, about every 10 minutes of the year.
    c.executer(QStringLiteral("INSERT INTO folios (id, type_folio, statut, montant_total, montant_paye, "
                              "mode_paiement, vers_compte, caisse_id, created_at) SELECT 2 * seq - 1, 'encaissement', "
                              "IF(seq MOD 50 = 0, 'annule', 'ferme'), 4200, IF(seq MOD 20 = 0, 2000, 4200), "
                              "IF(seq MOD 20 = 0, 'credit', ELT(1 + seq MOD 3, 'especes', 'mobile', 'carte')), "
                              "IF(seq MOD 30 = 0, 100, 0), 1, '2025-01-01' + INTERVAL (seq * 630) SECOND FROM "
                              "seq_1_to_%1")
                   .arg(kVentes));
    c.executer(QStringLiteral("INSERT INTO folios (id, type_folio, statut, montant_total, caisse_id, created_at) "
                              "SELECT 2 * seq, 'commande', IF(seq MOD 50 = 0, 'annule', 'ferme'), 4200, 1, "
                              "'2025-01-01' + INTERVAL (seq * 630) SECOND FROM seq_1_to_%1")
                   .arg(kVentes));
    c.executer(
        QStringLiteral("INSERT INTO paiements (folio_id, montant, montant_paye, mode_reglement) SELECT id, "
                       "montant_paye, montant_paye, IF(mode_paiement = 'credit', 'especes', mode_paiement) "
                       "FROM folios WHERE type_folio = 'encaissement'"));
    c.executer(
        QStringLiteral("INSERT INTO folio_lignes (folio_id, boisson_id, quantite, prix_unitaire, montant) "
                       "SELECT f.id, 1 + (f.id * 4 + k.seq) MOD 500, 1 + k.seq MOD 2, 700, 700 * (1 + k.seq "
                       "MOD 2) FROM folios f JOIN seq_0_to_3 k WHERE f.type_folio = 'commande'"));
    c.executer(
        QStringLiteral("INSERT INTO versements_client (client_id, montant, mode_paiement, created_at) SELECT "
                       "1 + seq MOD 200, 5000, IF(seq MOD 4 = 0, 'mobile_money', 'especes'), '2025-01-01' + "
                       "INTERVAL (seq * 10500) SECOND FROM seq_1_to_3000"));
    c.executer(
        QStringLiteral("INSERT INTO depenses (date, type, montant, created_at) SELECT DATE('2025-01-01' + "
                       "INTERVAL (seq * 15700) SECOND), IF(seq MOD 3 = 0, 'comptable', 'caisse'), 2500, "
                       "'2025-01-01' + INTERVAL (seq * 15700) SECOND FROM seq_1_to_2000"));
    c.executer(
        QStringLiteral("INSERT INTO retour_produit (montant, created_at) SELECT 1200, '2025-01-01' + INTERVAL "
                       "(seq * 31000) SECOND FROM seq_1_to_1000"));
    c.executer(
        QStringLiteral("INSERT INTO avoirs (montant, created_at) SELECT 1500, '2025-01-01' + INTERVAL (seq * "
                       "31000) SECOND FROM seq_1_to_1000"));
    c.executer(
        QStringLiteral("INSERT INTO avoirs_paiements (avoir_id, montant, created_at) SELECT id, 1000, "
                       "created_at + INTERVAL 1 DAY FROM avoirs WHERE id MOD 2 = 0"));
    c.executer(
        QStringLiteral("ANALYZE TABLE tarifs, folios, folio_lignes, paiements, versements_client, depenses, "
                       "retour_produit, avoirs, avoirs_paiements"));
}

// `avant` runs untimed before each timed run.
template <class F, class A = void (*)()>
void chronometrer(
    benchmark::State& state, F lecture, A avant = [] {}) {
    std::vector<double> durees;
    for (auto _ : state) {
        avant();
        const auto debut = std::chrono::steady_clock::now();
        lecture();
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - debut;
        state.SetIterationTime(d.count());
        durees.push_back(d.count() * 1e3);
    }
    state.counters["mediane_ms"] = bench::mediane(durees);
}

constexpr unsigned kQuatre =
    StatistiquesService::Jours | StatistiquesService::Kpis | StatistiquesService::Modes | StatistiquesService::Produits;

void verifier(benchmark::State& state, const StatistiquesService::Lecture& l) {
    if (l.jours.size() != 365 || l.kpis.nbVentes != kVentes - kVentes / 50 || l.produits.size() != 10 ||
        l.modes.size() != 4)
        state.SkipWithError("figures incomplètes");
}

// The key-figures screen's load: the four figures over the year in one read, each table read once,
// as the screen asks for them again and again (its own connections already open).
void BM_Stats_quatreLecturesAnnee(benchmark::State& state) {
    DatabaseService& db = bench::poste();
    if (!bench::posteConnecte(state, db)) return;
    StatistiquesService s(db);
    s.lire(kDebut, kFin, StatistiquesService::Produits);
    chronometrer(state, [&] {
        const auto l = s.lire(kDebut, kFin, kQuatre);
        verifier(state, l);
        benchmark::DoNotOptimize(l);
    });
}
BENCHMARK(BM_Stats_quatreLecturesAnnee)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The screen's first load as a user who signs in and then opens it waits for it: each run a post just
// connected, whose main page opened the read connections ahead once painted (waited for here, untimed:
// they take tens of milliseconds, a hand takes far longer to reach the statistics), then the screen's
// service new and its first read, timed.
void BM_Stats_premiereLectureAnnee(benchmark::State& state) {
    std::unique_ptr<DatabaseService> post;
    std::vector<double> ouvertures;
    chronometrer(
        state,
        [&] {
            StatistiquesService s(*post);
            const auto l = s.lire(kDebut, kFin, kQuatre);
            verifier(state, l);
            benchmark::DoNotOptimize(l);
        },
        [&] {
            post = bench::nouveauPoste();
            const auto debut = std::chrono::steady_clock::now();
            StatistiquesService(*post).preparer();
            executeur::attendreFin();
            const std::chrono::duration<double, std::milli> d = std::chrono::steady_clock::now() - debut;
            ouvertures.push_back(d.count());
        });
    if (post && !post->estConnecte()) state.SkipWithError("base injoignable (scripts/db env)");
    // What the sign-in's openings ahead took, for the reader to set beside a hand's way to the page.
    state.counters["ouverture_avance_ms"] = bench::mediane(ouvertures);
}
BENCHMARK(BM_Stats_premiereLectureAnnee)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The same load on a post that has not opened them yet (the page opened at once after the sign-in):
// the read opens the connections it uses.
void BM_Stats_premiereLectureAnneeSansConnexionsOuvertes(benchmark::State& state) {
    std::unique_ptr<DatabaseService> post;
    chronometrer(
        state,
        [&] {
            StatistiquesService s(*post);
            const auto l = s.lire(kDebut, kFin, kQuatre);
            verifier(state, l);
            benchmark::DoNotOptimize(l);
        },
        [&] { post = bench::nouveauPoste(); });
    if (post && !post->estConnecte()) state.SkipWithError("base injoignable (scripts/db env)");
}
BENCHMARK(BM_Stats_premiereLectureAnneeSansConnexionsOuvertes)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

// The reference: one plain pass over the year of the documents, their payments and their lines, one
// statement after another on one connection of the bench's own.
void BM_Stats_requetesBrutesAnnee(benchmark::State& state) {
    auto c = bench::connexion(QStringLiteral("tolvane_user"), bench::env("TOLVANE_TEST_DB_USER_PWD"));
    const SqlParams p = {{QStringLiteral("precedent"), QStringLiteral("2024-01-01")},
                         {QStringLiteral("debut"), QStringLiteral("2025-01-01")},
                         {QStringLiteral("fin"), QStringLiteral("2026-01-01")}};
    const QString periode = QStringLiteral("f.statut <> 'annule' AND f.created_at >= :debut AND f.created_at < :fin");
    const QStringList requetes = {
        QStringLiteral("SELECT IF(f.created_at < :debut, NULL, DATE(f.created_at)) AS jour, SUM(f.type_folio = "
                       "'commande') AS nb, SUM(CASE WHEN f.type_folio = 'commande' THEN f.montant_total END) AS ca, "
                       "SUM(f.vers_compte) AS vc, SUM(f.mode_paiement = 'credit' AND f.montant_total > "
                       "COALESCE(f.montant_paye, 0)) AS nb_credit, SUM(CASE WHEN f.mode_paiement = 'credit' AND "
                       "f.montant_total > COALESCE(f.montant_paye, 0) THEN f.montant_total - COALESCE(f.montant_paye, "
                       "0) END) AS credit FROM folios f WHERE f.statut <> 'annule' AND f.created_at >= :precedent AND "
                       "f.created_at < :fin GROUP BY 1"),
        QStringLiteral(
            "SELECT p.mode_reglement AS mode, DATE(f.created_at) AS jour, COUNT(DISTINCT p.folio_id) AS "
            "nb, SUM(p.montant_paye) AS montant FROM paiements p JOIN folios f ON f.id = p.folio_id WHERE ") +
            periode + QStringLiteral(" GROUP BY p.mode_reglement, DATE(f.created_at) WITH ROLLUP"),
        QStringLiteral("SELECT t.id, MIN(t.nom) AS nom, SUM(s.qte) AS qte, SUM(s.ca) AS ca, ROUND(SUM(s.ca - s.qte * "
                       "t.prix_achat), 2) AS benefice FROM (SELECT l.boisson_id, SUM(l.quantite) AS qte, "
                       "SUM(l.montant) AS ca FROM folio_lignes l JOIN folios f ON f.id = l.folio_id WHERE "
                       "f.type_folio = 'commande' AND ") +
            periode +
            QStringLiteral(" GROUP BY l.boisson_id) s JOIN tarifs t ON t.id = s.boisson_id GROUP BY t.id "
                           "WITH ROLLUP"),
    };
    chronometrer(state, [&] {
        for (const QString& r : requetes) benchmark::DoNotOptimize(c->executer(r, p));
    });
}
BENCHMARK(BM_Stats_requetesBrutesAnnee)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The same four reads one after another, each on its own.
void BM_Stats_quatreLecturesSepareesAnnee(benchmark::State& state) {
    DatabaseService& db = bench::poste();
    if (!bench::posteConnecte(state, db)) return;
    StatistiquesService s(db);
    s.lire(kDebut, kFin, StatistiquesService::Produits);
    chronometrer(state, [&] {
        const auto jours = s.getVentesParJour(kDebut, kFin);
        const StatKpis k = s.getKpis(kDebut, kFin);
        const auto modes = s.getModesPaiement(kDebut, kFin);
        const auto top = s.getTopProduits(kDebut, kFin);
        if (jours.size() != 365 || k.nbVentes != kVentes - kVentes / 50 || top.size() != 10 || modes.size() != 4)
            state.SkipWithError("figures incomplètes");
        benchmark::DoNotOptimize(k);
    });
}
BENCHMARK(BM_Stats_quatreLecturesSepareesAnnee)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_Stats_lecture(benchmark::State& state) {
    DatabaseService& db = bench::poste();
    if (!bench::posteConnecte(state, db)) return;
    StatistiquesService s(db);
    s.lire(kDebut, kFin, StatistiquesService::Produits);
    chronometrer(state, [&] {
        switch (state.range(0)) {
            case 0:
                benchmark::DoNotOptimize(s.getVentesParJour(kDebut, kFin));
                break;
            case 1:
                benchmark::DoNotOptimize(s.getKpis(kDebut, kFin));
                break;
            case 2:
                benchmark::DoNotOptimize(s.getModesPaiement(kDebut, kFin));
                break;
            default:
                benchmark::DoNotOptimize(s.getTopProduits(kDebut, kFin));
        }
    });
}
// 0 getVentesParJour, 1 getKpis, 2 getModesPaiement, 3 getTopProduits.
BENCHMARK(BM_Stats_lecture)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    bench::Environnement env(argc, argv);
    if (bench::env("TOLVANE_TEST_DB_ROOT_PWD").isEmpty()) {
        std::fprintf(stderr, "statistiques_bench : pas de base de test (eval \"$(scripts/db env --dir …)\")\n");
        return 2;
    }
    {
        auto root = bench::connexionRoot();
        root->executer(QStringLiteral("USE tolvane"));
        remplir(*root);
    }
    return env.lancer();
}
