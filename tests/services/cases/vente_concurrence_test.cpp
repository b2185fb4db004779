/*
 * Runs several database connections against the same rows at once and checks that stock and client
 * credit are spent only once. Each thread builds its own VenteService on its own DatabaseService,
 * waits at a barrier, then calls saveVente, and the outcome goes into shared atomic counters. The
 * main thread joins the threads before it reads the counters or the tables, so its checks see
 * finished sales. The last test uses one connection and follows the order in which credit and debt
 * reach a client's balance.
 */
#include "services/commun/database_service.h"
#include "services/vente/vente_service.h"
#include "session_de_test.h"
#include "support/db/base_de_test.h"

#include <atomic>
#include <barrier>
#include <memory>
#include <thread>
#include <vector>

using testsupport::BaseDeDonneesTest;

namespace {

// Eight posts, each with a connection of its own, sell the same product at the same moment.
class VenteConcurrente : public BaseDeDonneesTest {};

// With 5 units in stock and 8 posts asking for 1 each, a round must end with 5 sales, 3 stock
// refusals and a stock of 0. The race is replayed 10 times because one round may not interleave
// the threads badly enough.
TEST_F(VenteConcurrente, HuitPostesPourCinqUnites) {
    constexpr int kPostes = 8;
    constexpr int kTours = 10;
    constexpr int kStock = 5;
    sql("INSERT INTO caisses (id, nom) VALUES (2, 'Caisse 1')");
    sql("INSERT INTO tarifs (id, nom, pv_standard, stock_actuel) VALUES (1, 'Castel', 1000, 0)");

    std::vector<std::unique_ptr<DatabaseService>> postes;
    for (int i = 0; i < kPostes; ++i) {
        postes.push_back(std::make_unique<DatabaseService>());
        postes.back()->init(testsupport::identifiantsTest().utilisateur);
        ASSERT_TRUE(postes.back()->estConnecte());
    }
    const SessionDeTest session{1, {101}, 2};
    // The row is read while stock_actuel is still 0, so the sales below can succeed only if the
    // stock is checked in the table and not on this copy.
    const LigneVente ligne{StockProduit::fromJson(sql("SELECT * FROM tarifs WHERE id = 1").lignes.first()),
                           Quantite::entiere(1), Montant::unites(1000)};
    VenteDirecte vente;
    vente.lignes = {ligne};
    vente.montantEspeces = vente.montantPaye = Montant::unites(1000);

    for (int tour = 0; tour < kTours; ++tour) {
        // The refill writes no movement, so mouvements_stock still counts sales alone at the end.
        sql("UPDATE tarifs SET stock_actuel = :s WHERE id = 1", {{"s", kStock}});
        std::atomic<int> reussies{0}, refusees{0}, autres{0};
        // The count must equal the number of threads started, otherwise arrive_and_wait would
        // never let them go.
        std::barrier depart(kPostes);
        std::vector<std::thread> fils;
        for (int i = 0; i < kPostes; ++i) {
            // The index is copied because the loop changes it while the threads run. The rest is
            // captured by reference and outlives the threads, which are joined within the same
            // round.
            fils.emplace_back([&, i] {
                VenteService service(*postes[i], session);
                depart.arrive_and_wait();
                try {
                    if (service.saveVente(vente))
                        ++reussies;
                    else
                        ++autres;
                } catch (const StockInsuffisantException&) {
                    ++refusees;
                } catch (...) {
                    // An exception leaving a std::thread would end the whole process, so an
                    // unexpected one is counted here and reported by the main thread.
                    ++autres;
                }
            });
        }
        for (auto& f : fils) f.join();
        ASSERT_EQ(reussies, kStock) << "tour " << tour;
        ASSERT_EQ(refusees, kPostes - kStock) << "tour " << tour;
        ASSERT_EQ(autres, 0) << "tour " << tour;
        ASSERT_EQ(valeur("SELECT stock_actuel FROM tarifs WHERE id = 1"), "0.000") << "tour " << tour;
    }

    // 10 rounds of 5 sales make 50. Nothing is deleted between rounds, so each table holds the
    // rows of all of them, and a refused sale that left a row behind would push a count above 50.
    const qint64 ventes = kTours * kStock;
    EXPECT_EQ(compter("folios", "type_folio = 'encaissement'"), ventes);
    EXPECT_EQ(compter("folios", "type_folio = 'commande'"), ventes);
    EXPECT_EQ(compter("folio_lignes"), ventes);
    EXPECT_EQ(compter("mouvements_stock"), ventes);
    EXPECT_EQ(compter("paiements"), ventes);
    // Every movement and line belongs to a committed order, every payment to its payment folio.
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM mouvements_stock m JOIN folios f ON m.reference = CONCAT('F#', f.id) "
                     "AND f.type_folio = 'commande'")
                  .toLongLong(),
              ventes);
    // A missing link would lower this count and a second line or payment on the same sale would
    // raise it.
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM folios c JOIN folios e ON c.encaissement_id = e.id "
                     "JOIN paiements p ON p.folio_id = e.id JOIN folio_lignes l ON l.folio_id = c.id")
                  .toLongLong(),
              ventes);
}

// A client holding 5 000 of credit buys 5 000 at two posts at once, each till showing "Total à régler
// 0": one sale uses the credit, the other is refused and leaves nothing behind.
TEST_F(VenteConcurrente, UnCreditClientNeSertQuUneFois) {
    constexpr int kTours = 10;
    sql("INSERT INTO caisses (id, nom) VALUES (2, 'Caisse 1')");
    sql("INSERT INTO tarifs (id, nom, pv_standard, stock_actuel) VALUES (1, 'Casier Flag', 5000, 100)");
    sql("INSERT INTO clients (id, nom, type_client, solde) VALUES (5, 'Awa', 'standard', 0)");
    DatabaseService autre;
    autre.init(testsupport::identifiantsTest().utilisateur);
    ASSERT_TRUE(autre.estConnecte());
    // One post is the fixture's own connection, the other is opened here, so the two sales run in
    // separate database sessions.
    DatabaseService* postes[2] = {&db(), &autre};
    const SessionDeTest session{1, {101}, 2};
    VenteDirecte vente;
    vente.clientId = 5;
    vente.lignes = {{StockProduit::fromJson(sql("SELECT * FROM tarifs WHERE id = 1").lignes.first()),
                     Quantite::entiere(1), Montant::unites(5000)}};
    // The credit covers the whole price, so no money amount is set on the sale.
    vente.soldeUtilise = Montant::unites(5000);

    for (int tour = 0; tour < kTours; ++tour) {
        // A negative balance is credit in the client's favour. It is restored each round, while
        // the stock of 100 easily covers the ten sales, so only the credit can run out.
        sql("UPDATE clients SET solde = -5000 WHERE id = 5");
        const qint64 stockAvant = valeur("SELECT stock_actuel FROM tarifs WHERE id = 1").toDouble();
        const qint64 foliosAvant = compter("folios");
        std::atomic<int> reussies{0}, refusees{0}, autres{0};
        std::barrier depart(2);
        std::vector<std::thread> fils;
        for (DatabaseService* poste : postes) {
            fils.emplace_back([&, poste] {
                VenteService service(*poste, session);
                depart.arrive_and_wait();
                try {
                    if (service.saveVente(vente))
                        ++reussies;
                    else
                        ++autres;
                } catch (const VenteRefuseeException& e) {
                    // VenteRefuseeException also serves for other refusals, so the text is
                    // compared to be sure that the spent credit is the cause.
                    if (QString::fromUtf8(e.what()) == vente::messageCreditClientUtilise())
                        ++refusees;
                    else
                        ++autres;
                } catch (...) {
                    ++autres;
                }
            });
        }
        for (auto& f : fils) f.join();
        ASSERT_EQ(reussies, 1) << "tour " << tour;
        ASSERT_EQ(refusees, 1) << "tour " << tour;
        ASSERT_EQ(autres, 0) << "tour " << tour;
        ASSERT_EQ(valeur("SELECT solde FROM clients WHERE id = 5"), "0.00") << "tour " << tour;
        ASSERT_EQ(valeur("SELECT stock_actuel FROM tarifs WHERE id = 1").toDouble(), stockAvant - 1) << "tour " << tour;
        // One sale writes two folios, the order and its payment, so a third would come from the
        // refused sale.
        ASSERT_EQ(compter("folios"), foliosAvant + 2) << "tour " << tour;
    }
}

// The credit goes first: a sale that uses all of it and leaves a debt is not refused by its own debt.
TEST_F(VenteConcurrente, UnCreditUtiliseAvecUneDetteDeLaMemeVente) {
    sql("INSERT INTO caisses (id, nom) VALUES (2, 'Caisse 1')");
    sql("INSERT INTO tarifs (id, nom, pv_standard, stock_actuel) VALUES (1, 'Casier Flag', 8000, 10)");
    sql("INSERT INTO clients (id, nom, type_client, solde) VALUES (5, 'Awa', 'standard', -5000)");
    const SessionDeTest session{1, {101}, 2};
    VenteDirecte vente;
    vente.clientId = 5;
    vente.modePaiement = "credit";
    vente.lignes = {{StockProduit::fromJson(sql("SELECT * FROM tarifs WHERE id = 1").lignes.first()),
                     Quantite::entiere(1), Montant::unites(8000)}};
    vente.soldeUtilise = Montant::unites(5000);
    vente.montantEspeces = vente.montantPaye = Montant::unites(1000);
    ASSERT_TRUE(VenteService(db(), session).saveVente(vente));
    // The balance goes from -5000 to 0 with the credit, then up by the unpaid part: 8000 - 5000 -
    // 1000 = 2000 owed.
    EXPECT_EQ(valeur("SELECT solde FROM clients WHERE id = 5"), "2000.00");
    // A credit larger than the one stored is refused with nothing written.
    vente.modePaiement = "cash";
    // The client now owes 2000 and has no credit left, so even 1 is too much. With 7999 in cash
    // the price is fully covered, which leaves the credit as the only ground for refusal.
    vente.soldeUtilise = Montant::unites(1);
    vente.montantEspeces = vente.montantPaye = Montant::unites(7999);
    EXPECT_THROW(VenteService(db(), session).saveVente(vente), VenteRefuseeException);
    EXPECT_EQ(valeur("SELECT solde FROM clients WHERE id = 5"), "2000.00");
    // Both folios come from the first sale.
    EXPECT_EQ(compter("folios"), 2);
}

}  // namespace
