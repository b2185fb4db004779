// The restore of a year of a busy shop: 300 sales a day over 2025 (109 500 sales, their 328 500 lines,
// their payments and 328 500 stock moves), backed up once by the dump tool, then restored as the server
// post restores it: the load into the restore account's staging database, the catch-up there, the swap
// into the shop's database and the installation's procedures written again. Against the test server
// (eval "$(scripts/db env --dir …)" first, the MariaDB tools on the PATH); the program replaces the
// tables of its database `tolvane`. Each run is timed alone; the median is reported.

#include "support/banc_db.h"

#include "core/utils/horloge.h"
#include "services/donnees/sauvegarde_service.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kVentes = 365 * 300;

void remplir(MysqlConnexion& c) {
    bench::vider(c, {"folios", "folio_lignes", "paiements", "mouvements_stock"});
    c.executer(QStringLiteral("INSERT INTO folios (id, type_folio, statut, montant_total, created_at) SELECT seq, "
                              "'vente', 'validee', 1500 + seq MOD 20000, '2025-01-01' + INTERVAL (seq DIV 300) DAY + "
                              "INTERVAL (seq MOD 300) * 2 MINUTE FROM seq_1_to_%1")
                   .arg(kVentes));
    c.executer(QStringLiteral("INSERT INTO folio_lignes (folio_id, boisson_id, description, quantite, prix_unitaire, "
                              "montant) SELECT f.seq, 1 + (f.seq * 7 + l.seq) MOD 120, CONCAT('Boisson ', (f.seq * 7 "
                              "+ l.seq) MOD 120), 1 + l.seq, 500, 500 * (1 + l.seq) FROM seq_1_to_%1 f JOIN "
                              "seq_1_to_3 l")
                   .arg(kVentes));
    c.executer(QStringLiteral("INSERT INTO paiements (folio_id, montant, montant_paye, mode_reglement) SELECT seq, "
                              "1500, 2000, 'especes' FROM seq_1_to_%1")
                   .arg(kVentes));
    c.executer(QStringLiteral("INSERT INTO mouvements_stock (boisson_id, type_mouvement, quantite, created_at) SELECT "
                              "1 + (f.seq * 7 + l.seq) MOD 120, 'vente', -(1 + l.seq), '2025-01-01' + INTERVAL "
                              "(f.seq DIV 300) DAY FROM seq_1_to_%1 f JOIN seq_1_to_3 l")
                   .arg(kVentes));
}

class MotsDePasseBanc final : public SourceMotsDePasse {
public:
    std::optional<QString> utilisateur() override { return bench::env("TOLVANE_TEST_DB_USER_PWD"); }
    std::optional<QString> root() override { return bench::env("TOLVANE_TEST_DB_ROOT_PWD"); }
};

ConfigSauvegarde config(const QTemporaryDir& d) {
    ConfigSauvegarde c;
    c.outilDump = QStandardPaths::findExecutable(QStringLiteral("mariadb-dump"));
    c.outilClient = QStandardPaths::findExecutable(QStringLiteral("mariadb"));
    c.dossier = d.filePath(QStringLiteral("backups"));
    c.fichierJournal = d.filePath(QStringLiteral("backup.log"));
    c.dossierMigrations = d.filePath(QStringLiteral("migrations"));
    c.dossierSchema = QStringLiteral(TOLVANE_SOURCE_DIR "/sql/schema");
    c.fichierCA = bench::env("TOLVANE_TEST_DB_CA");
    return c;
}

void BM_Restauration_uneAnnee(benchmark::State& state) {
    const QTemporaryDir dossier;
    bench::SessionBanc session;
    MotsDePasseBanc mdp;
    const HorlogeFixe horloge(QDateTime(QDate(2026, 1, 2), QTime(8, 0)));
    SauvegardeService s(session, mdp, horloge, config(dossier));
    const std::optional<QString> fichier = s.sauvegarderMaintenant();
    if (!fichier) {
        state.SkipWithError(s.derniereErreur().value_or(QStringLiteral("sauvegarde impossible")).toStdString().c_str());
        return;
    }
    std::vector<double> durees;
    for (auto _ : state) {
        const auto debut = std::chrono::steady_clock::now();
        const bool fait = s.restaurer(*fichier);
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - debut;
        if (!fait) {
            state.SkipWithError(
                s.derniereErreur().value_or(QStringLiteral("restauration échouée")).toStdString().c_str());
            return;
        }
        state.SetIterationTime(d.count());
        durees.push_back(d.count() * 1e3);
    }
    state.counters["mediane_ms"] = bench::mediane(durees);
    state.counters["fichier_Mo"] = double(QFileInfo(*fichier).size()) / 1e6;
}
BENCHMARK(BM_Restauration_uneAnnee)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    bench::Environnement env(argc, argv);
    if (bench::env("TOLVANE_TEST_DB_ROOT_PWD").isEmpty()) {
        std::fprintf(stderr, "restauration_bench : pas de base de test (eval \"$(scripts/db env --dir …)\")\n");
        return 2;
    }
    {
        auto root = bench::connexionRoot();
        root->executer(QStringLiteral("USE tolvane"));
        remplir(*root);
    }
    return env.lancer();
}
