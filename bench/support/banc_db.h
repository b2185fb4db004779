#pragma once
// What the benchmarks against the test server share: its accounts and CA from the environment of
// `eval "$(scripts/db env …)"`, connections of their own, a post's service, a signed-in user, the
// register and the five products the sale benches sell, and the median of timed runs.

#include "support/bench_env.h"
#include "support/session_banc.h"

#include "platform/mysql_connexion.h"
#include "services/commun/database_service.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace bench {

inline bool serveurDeTest() { return !env("TOLVANE_TEST_DB_USER_PWD").isEmpty(); }

// A connection outside any service: the set-up as root, or the bench's own statements.
inline std::unique_ptr<MysqlConnexion> connexion(const QString& utilisateur, const QString& motDePasse) {
    ParametresConnexion p;
    p.utilisateur = utilisateur;
    p.motDePasse = motDePasse;
    p.fichierCA = env("TOLVANE_TEST_DB_CA");
    return MysqlConnexion::ouvrir(p);
}
inline std::unique_ptr<MysqlConnexion> connexionRoot() {
    return connexion(QStringLiteral("root"), env("TOLVANE_TEST_DB_ROOT_PWD"));
}

// A pin store that keeps nothing: a bench must not touch the post's stored passwords.
class SansEmpreinte final : public MagasinEmpreinte {
public:
    std::optional<QString> lire() override { return std::nullopt; }
    bool ecrire(const QString&) override { return true; }
    void oublier() override {}
};

// A post's service on the test server, its certificate checked against the server's CA.
inline std::unique_ptr<DatabaseService> nouveauPoste() {
    DatabaseService::Dependances d;
    d.empreinte = std::make_shared<SansEmpreinte>();
    d.fichierCA = [] { return env("TOLVANE_TEST_DB_CA"); };
    auto db = std::make_unique<DatabaseService>(d);
    db->init(env("TOLVANE_TEST_DB_USER_PWD"));
    return db;
}
// The program's one post, connected at its first use and kept to the end.
inline DatabaseService& poste() {
    static DatabaseService* p = nouveauPoste().release();
    return *p;
}
// False (and the benchmark marked skipped) when the post did not reach the server.
inline bool posteConnecte(benchmark::State& etat, DatabaseService& db) {
    if (db.estConnecte()) return true;
    etat.SkipWithError("base injoignable (scripts/db env)");
    return false;
}

inline void vider(MysqlConnexion& c, std::initializer_list<const char*> tables) {
    for (const char* t : tables) c.executer(QStringLiteral("TRUNCATE TABLE %1").arg(QString::fromLatin1(t)));
}

// The sale benches' shop: empty sale tables, five products 9001…9005 ("Produit banc 1…5", 500 × i)
// with stock for every run, and register 2 free.
inline void preparerVentes() {
    auto root = connexionRoot();
    vider(*root, {"folios", "folio_lignes", "paiements", "mouvements_stock"});
    root->executer(QStringLiteral("DELETE FROM tarifs WHERE id BETWEEN 9001 AND 9005"));
    for (int i = 1; i <= 5; ++i)
        root->executer(QStringLiteral("INSERT INTO tarifs (id, nom, pv_standard, stock_actuel) VALUES (:id, :nom, "
                                      ":prix, 100000000)"),
                       {{"id", 9000 + i}, {"nom", QStringLiteral("Produit banc %1").arg(i)}, {"prix", 500 * i}});
    root->executer(QStringLiteral("INSERT IGNORE INTO caisses (id, nom) VALUES (2, 'Caisse 1')"));
    root->executer(QStringLiteral("UPDATE caisses SET verrouillee_par = NULL, verrouillee_depuis = NULL WHERE id = 2"));
}

inline double mediane(std::vector<double> d) {
    if (d.empty()) return 0;
    std::nth_element(d.begin(), d.begin() + std::ptrdiff_t(d.size() / 2), d.end());
    return d[d.size() / 2];
}

}  // namespace bench
