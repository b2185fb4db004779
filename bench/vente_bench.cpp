// The cost of recording one direct sale of a 5-line basket through VenteService::saveVente (one
// transaction in one block), against the same writes sent one statement at a time by hand
// through Connector/C on a connection of its own (lock read, then one transaction of 2 folios, 5 × line
// + guarded decrement + movement, 1 payment row). Each sale is
// timed alone; the median of 1 000 sales is reported with the sales per second, and the ratio of the
// two medians at the end.
//
// Runs against the server of scripts/db (eval "$(scripts/db env …)"): it empties the sale tables.

#include "support/banc_db.h"
#include "support/connexion_brute.h"

#include "services/vente/vente_service.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Sizes the sample vector and fixes the iteration count of both benches, so the two medians rest
// on the same number of sales.
constexpr int kVentes = 1000;
// Untimed sales made first, so that connection set-up and cold caches stay out of the sample. They
// do write to the database: product 9005, at 5 units a sale, loses 5 × 1 050 = 5 250 units in a
// run.
constexpr int kEchauffement = 50;
// Written by chronometrer() under the name each bench passes, and read by main() once the benches
// have run.
std::map<std::string, double> g_medianes;  // microseconds

// Line i holds i units at 500 × i. At quantity times unit price that makes 500 + 2 000 + 4 500 + 8
// 000 + 12 500 = 27 500, so 28 500 is handed over.
VenteDirecte panier() {
    VenteDirecte v;
    Montant total;
    for (int i = 1; i <= 5; ++i) {
        LigneVente l;
        // Ids 9001 to 9005 must exist in the database: in the hand-written sale, an absent one
        // makes the stock update match no row and the sale fail.
        l.produit.id = 9000 + i;
        l.produit.nom = QStringLiteral("Produit banc %1").arg(i);
        l.quantite = Quantite::entiere(i);
        l.prixUnitaire = Montant::unites(500 * i);
        total += l.montant();
        v.lignes.append(l);
    }
    v.montantEspeces = v.montantPaye = total + Montant::unites(1000);  // with change
    return v;
}

// Runs the warm-up, then times each call of `vente` on its own, because a median needs the
// individual durations and not just their sum. The callable has to throw on failure: nothing here
// looks at a result.
template <class F>
void chronometrer(benchmark::State& state, const char* nom, F&& vente) {
    for (int i = 0; i < kEchauffement; ++i) vente();
    std::vector<double> durees;
    durees.reserve(kVentes);
    for (auto _ : state) {
        const auto debut = std::chrono::steady_clock::now();
        vente();
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - debut;
        // The library expects seconds here, while the sample is kept in microseconds: 0.002 s is
        // stored as 2 000.
        state.SetIterationTime(d.count());
        durees.push_back(d.count() * 1e6);
    }
    const double m = bench::mediane(durees);
    g_medianes[nom] = m;
    state.counters["mediane_us"] = m;
    // Derived from the median and not from the total time, so a few slow sales barely move it: 2
    // 000 µs gives 500 sales per second.
    state.counters["ventes_par_s"] = 1e6 / m;
}

void BM_SaveVente(benchmark::State& state) {
    bench::preparerVentes();
    DatabaseService& db = bench::poste();
    // Leaving here records no median, and main() then prints no ratio.
    if (!bench::posteConnecte(state, db)) return;
    bench::SessionBanc session;
    VenteService service(db, session);
    const VenteDirecte v = panier();
    chronometrer(state, "saveVente", [&] {
        // Throwing keeps a refused sale from being counted as a fast one.
        if (!service.saveVente(v)) throw std::runtime_error("vente non enregistrée");
    });
}

// The same statements by hand: literal values, escaped names, one transaction.
class Brut {
public:
    // With CLIENT_FOUND_ROWS, an UPDATE reports the rows it matched, not just those whose values
    // changed. If the connection failed, the throw still closes the handle, since c_ is already
    // constructed.
    Brut() : c_(CLIENT_FOUND_ROWS | CLIENT_MULTI_RESULTS), m_(c_.get()) {
        if (!c_.ouverte()) throw std::runtime_error(c_.erreur());
    }

    // Sends one statement and waits for its answer. A result set has to be fetched and freed
    // before the next statement, or the client refuses it as out of sync; for an INSERT or UPDATE
    // there is none and the pointer is null.
    void executer(const std::string& q) {
        if (mysql_real_query(m_, q.data(), q.size()) != 0) throw std::runtime_error(mysql_error(m_));
        if (MYSQL_RES* r = mysql_store_result(m_)) mysql_free_result(r);
    }
    // Refers to the last statement sent, so it must be read straight after the INSERT concerned.
    unsigned long long id() { return mysql_insert_id(m_); }
    unsigned long long affectees() { return mysql_affected_rows(m_); }
    std::string echapper(const QString& t) {
        const QByteArray u = t.toUtf8();
        // Worst case, each byte is escaped into two, plus a final NUL: 10 bytes need 21. The
        // resize then cuts the string to the length really written.
        std::string out(size_t(u.size()) * 2 + 1, '\0');
        out.resize(mysql_real_escape_string(m_, out.data(), u.constData(), static_cast<unsigned long>(u.size())));
        return out;
    }

    // Writes one sale in the order its keys require: the payment folio, the order folio that
    // points to it, the lines with their stock, then the payment. An error after START TRANSACTION
    // undoes all of it and reaches the caller.
    void vente(const VenteDirecte& v) {
        executer(
            "SELECT u.nom AS nom FROM caisses c LEFT JOIN utilisateurs u ON u.id = c.verrouillee_par "
            "WHERE c.id = 2 AND c.verrouillee_par IS NOT NULL "
            "AND c.verrouillee_depuis >= NOW() - INTERVAL 30 MINUTE LIMIT 1");
        // Name lookup before :: ignores functions, so vente:: means the namespace even inside a
        // method called vente.
        const vente::Montants m = vente::calculerMontants(v.lignes, v.montantRemise, v.soldeUtilise);
        const std::string net = m.net.sql().toStdString();
        const std::string agent = echapper(bench::SessionBanc().userNomComplet());
        executer("START TRANSACTION");
        try {
            executer(
                "INSERT INTO folios (client_id, client_affinite_id, client_nom_cache, client_tel_cache, cree_par, "
                "agent_nom_cache, caisse_id, statut, type_folio, montant_total, remise, montant_paye, "
                "mode_paiement, vers_compte, solde_utilise, date_fermeture, date_encaissement) VALUES (NULL, "
                "NULL, NULL, NULL, 1, '" +
                agent + "', 2, 'ferme', 'encaissement', " + net + ", 0.00, " + v.montantPaye.sql().toStdString() +
                ", 'especes', 0.00, 0.00, NOW(), NOW())");
            // Saved now because the next INSERT replaces it; both the second folio and the payment
            // row refer to it.
            const std::string enc = std::to_string(id());
            executer(
                "INSERT INTO folios (client_id, client_affinite_id, client_nom_cache, client_tel_cache, cree_par, "
                "agent_nom_cache, serveur_id, serveur_nom_cache, caisse_id, statut, type_folio, encaissement_id, "
                "montant_total, remise, statut_livraison, date_fermeture) VALUES (NULL, NULL, NULL, NULL, 1, '" +
                agent + "', NULL, NULL, 2, 'ferme', 'commande', " + enc + ", " + net + ", 0.00, 'livre', NOW())");
            const std::string cmd = std::to_string(id());
            for (const LigneVente& l : v.lignes) {
                const std::string produit = std::to_string(l.produit.id);
                const std::string q = l.quantite.sql().toStdString();
                executer(
                    "INSERT INTO folio_lignes (folio_id, boisson_id, type, description, quantite, qte_livree, "
                    "prix_unitaire, montant, vente_en_lot) VALUES (" +
                    cmd + ", " + produit + ", 'boisson', '" + echapper(l.produit.nom) + "', " + q + ", " + q + ", " +
                    l.prixUnitaire.sql().toStdString() + ", " + l.montant().sql().toStdString() + ", 0)");
                // Check and decrement are a single statement, so no other sale can slip between
                // them. With 3 in stock, a quantity of 5 and vente_a_decouvert at 0, the WHERE
                // matches nothing and the stock stays as it was.
                executer("UPDATE tarifs SET stock_actuel = stock_actuel - " + q + " WHERE id = " + produit +
                         " AND (vente_a_decouvert = 1 OR stock_actuel >= " + q + ")");
                // Zero matched rows means too little stock or an unknown product; the throw leads
                // to the ROLLBACK below, which also removes the folios and the lines already
                // written.
                if (affectees() == 0) throw std::runtime_error("stock insuffisant");
                executer(
                    "INSERT INTO mouvements_stock (boisson_id, type_mouvement, quantite, motif, reference) VALUES (" +
                    produit + ", 'sortie', " + q + ", 'Vente', 'F#" + cmd + "')");
            }
            // Both amounts here are the net; the cash handed over, change included, is in the
            // first folio.
            executer("INSERT INTO paiements (folio_id, montant, montant_paye, mode_reglement) VALUES (" + enc + ", " +
                     net + ", " + net + ", 'especes')");
            executer("COMMIT");
        } catch (...) {
            executer("ROLLBACK");
            throw;
        }
    }

private:
    // Owns the connection and must stay declared before m_, which is initialised from it and only
    // borrows the handle.
    bench::ConnexionBrute c_;
    MYSQL* m_;
};

// Prepares the tables again, so this bench does not start from the rows and stock left by the
// other one.
void BM_ConnectorCBrut(benchmark::State& state) {
    bench::preparerVentes();
    Brut brut;
    const VenteDirecte v = panier();
    chronometrer(state, "brut", [&] { brut.vente(v); });
}

// UseManualTime makes the library report the durations given to SetIterationTime() in place of its
// own clock.
BENCHMARK(BM_SaveVente)->Iterations(kVentes)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConnectorCBrut)->Iterations(kVentes)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    bench::Environnement env(argc, argv);
    env.lancer();
    // A command-line filter may have left one bench out; count() also avoids operator[] creating a
    // zero median.
    if (g_medianes.count("saveVente") && g_medianes.count("brut"))
        std::printf("saveVente / Connector/C brut (médianes) : %.2f×\n", g_medianes["saveVente"] / g_medianes["brut"]);
    return 0;
}
