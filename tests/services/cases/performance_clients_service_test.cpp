// The client performance ranking against the server: what one direct sale counts, the documents
// left out, the walk-in groups and the day window.

#include "services/vente/performance_clients_service.h"

#include "services/commun/database_service.h"
#include "platform/db_types.h"
#include "support/db/base_de_test.h"

#include <QScopeGuard>

namespace performancetest {

using testsupport::BaseDeDonneesTest;

// Fills clients and folios directly and ranks them through the service. Amounts and times are
// passed as text, so each test states exactly what the columns receive.
class PerformanceClients : public BaseDeDonneesTest {
protected:
    // Reads the new id back as the highest one, which holds as long as ids only grow and nothing
    // else inserts clients meanwhile.
    qint64 client(const QString& nom, const QString& tel, const QString& solde) {
        sql("INSERT INTO clients (nom, telephone, solde) VALUES (:n, :t, :s)", {{"n", nom}, {"t", tel}, {"s", solde}});
        return valeur("SELECT MAX(id) FROM clients").toLongLong();
    }
    // The client and the paid amount are SqlValeur so that a test can store NULL: a sale without a
    // client, or an order with no payment.
    void folio(const SqlValeur& cid, const QString& quand, const QString& statut, const QString& total,
               const SqlValeur& paye, const QString& type = "encaissement") {
        sql("INSERT INTO folios (client_id, created_at, type_folio, statut, montant_total, montant_paye) "
            "VALUES (:c, :q, :ty, :st, :t, :p)",
            {{"c", cid}, {"q", quand}, {"ty", type}, {"st", statut}, {"t", total}, {"p", paye}});
    }
    // A direct sale: the payment folio and its order folio, both closed.
    void venteDirecte(const SqlValeur& cid, const QString& quand, const QString& total, const QString& paye) {
        // Both folios carry the full total but only this one carries the payment, so a sale of
        // 10000 adds 2 documents, 20000 in total and 10000 paid.
        folio(cid, quand, "ferme", total, paye);
        folio(cid, quand, "ferme", total, SqlValeur(), "commande");
    }
    QList<PerformanceClient> classement(QDate du = QDate(2025, 6, 1), QDate au = QDate(2025, 6, 14)) {
        return service.getPerformances(du, au);
    }

    PerformanceClientsService service{db()};
};

TEST_F(PerformanceClients, UneVenteDirecteCompteSesDeuxDocuments) {
    const qint64 awa = client("Awa", "0701", "2500");
    venteDirecte(awa, "2025-06-03 10:00:00", "10000", "10000");
    folio(awa, "2025-06-04 10:00:00", "en_attente", "7000", SqlValeur(), "commande");
    folio(awa, "2025-06-05 10:00:00", "annule", "9000", "9000");
    const auto r = classement();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].rang, 1);
    EXPECT_EQ(r[0].nom, "Awa");
    EXPECT_EQ(r[0].telephone, "0701");
    EXPECT_EQ(r[0].nbVentes, 2);
    // Two closed folios of 10000 make 20000. With 10000 paid, 10000 remains, and the average
    // basket is 20000 / 2 = 10000.
    EXPECT_EQ(r[0].montantTotal, Montant::unites(20000));
    EXPECT_EQ(r[0].montantPaye, Montant::unites(10000));
    EXPECT_EQ(r[0].reste(), Montant::unites(10000));
    EXPECT_EQ(r[0].panierMoyen, Montant::unites(10000));
    EXPECT_EQ(r[0].solde, Montant::unites(2500));
}

TEST_F(PerformanceClients, ChaqueIdSansClientFormeSonGroupeDePassage) {
    const qint64 awa = client("Awa", "", "0");
    const qint64 supprime = client("Parti", "0909", "100");
    // Deleted before its sale is recorded, so the folios hold an id that no longer matches a
    // client.
    sql("DELETE FROM clients WHERE id = :id", {{"id", supprime}});
    venteDirecte(awa, "2025-06-02 09:00:00", "3000", "3000");
    venteDirecte(SqlValeur(), "2025-06-02 09:10:00", "8000", "8000");
    venteDirecte(supprime, "2025-06-02 09:20:00", "5000", "5000");
    venteDirecte(qint64(99999), "2025-06-02 09:30:00", "1000", "1000");
    const auto r = classement();
    // NULL, the deleted id and 99999 stay three separate groups under one label. With each sale
    // counted twice the order is 16000, 10000, 6000 for Awa and 2000, and ranks run through all
    // groups.
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[0].nom, "Client de passage");
    EXPECT_EQ(r[0].montantTotal, Montant::unites(16000));
    EXPECT_EQ(r[0].telephone, "");
    EXPECT_EQ(r[0].solde, Montant());
    EXPECT_EQ(r[1].nom, "Client de passage");
    EXPECT_EQ(r[1].montantTotal, Montant::unites(10000));
    EXPECT_EQ(r[2].nom, "Awa");
    EXPECT_EQ(r[3].nom, "Client de passage");
    EXPECT_EQ(r[3].rang, 4);
}

TEST_F(PerformanceClients, LaPeriodeVaDuPremierJourAMinuitAuLendemainDuDernierExclu) {
    const qint64 awa = client("Awa", "", "0");
    // Each amount is double the one before, so the sum tells which folios were counted: 300 can
    // only be 100 + 200, the first and last instants of the period.
    folio(awa, "2025-06-01 00:00:00", "ferme", "100", "100");
    folio(awa, "2025-06-14 23:59:59", "ferme", "200", "200");
    folio(awa, "2025-06-15 00:00:00", "ferme", "400", "400");
    folio(awa, "2025-05-31 23:59:59", "ferme", "800", "800");
    const auto r = classement();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].nbVentes, 2);
    EXPECT_EQ(r[0].montantTotal, Montant::unites(300));
    // A period whose end lies before its start gives an empty ranking, not an error.
    EXPECT_TRUE(classement(QDate(2025, 6, 14), QDate(2025, 6, 1)).isEmpty());
}

TEST_F(PerformanceClients, UneTableIlliseLeveUneErreur) {
    const qint64 awa = client("Awa", "", "0");
    folio(awa, "2025-06-03 10:00:00", "ferme", "100", "100");
    sql("RENAME TABLE folios TO folios_cache");
    const auto remettre = qScopeGuard([this] { sql("RENAME TABLE folios_cache TO folios"); });
    // The failure must reach the caller, because an empty ranking would look like a period without
    // sales.
    EXPECT_THROW(classement(), DbErreur);
}

}  // namespace performancetest
