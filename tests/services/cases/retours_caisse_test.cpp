// The money of returns, credit notes and exchanges in the running session of a register.

#include "services/retours/avoirs_service.h"
#include "core/utils/horloge.h"
#include "services/caisse/caisse_service.h"
#include "services/commun/database_service.h"
#include "services/retours/echanges_produits_service.h"
#include "services/retours/retour_produit_service.h"
#include "session_de_test.h"
#include "support/db/base_de_test.h"

using testsupport::BaseDeDonneesTest;

namespace {

// Seeds one register and two products, with a session that can record and cancel returns, handle
// credit notes and make exchanges, so that one test can mix all three and then read the register's
// totals.
class SessionDesRetours : public BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        if (IsSkipped()) return;
        sql("INSERT INTO caisses (id, nom) VALUES (2, 'Caisse 1')");
        sql("INSERT INTO tarifs (id, nom, pv_standard, stock_actuel) VALUES (1, 'Castel', 500, 10), "
            "(2, 'Whisky', 1500, 10)");
        // The last closing is a day old, so everything the test records falls after it and belongs
        // to the running session.
        sql("INSERT INTO caisses_arrets (caisse_id, created_at) VALUES (2, DATE_SUB(NOW(), INTERVAL 1 DAY))");
    }
    static LigneRetour ligne(qint64 produit, qint64 q, qint64 prix) {
        StockProduit p;
        p.id = produit;
        return {p, Quantite::entiere(q), Montant::unites(prix)};
    }
    // Takes the quantity before the price, while the struct is filled with the price first; keep
    // the swap in mind when changing either order.
    static LigneEchangeProduit l(qint64 id, qint64 q, qint64 prix) {
        return {id, Montant::unites(prix), Quantite::entiere(q)};
    }
    SessionDeTest caissier{1, {101, 104, 111, 117}, 2};
};

TEST_F(SessionDesRetours, RemboursementPaiementDAvoirEtDifferencesDEchange) {
    RetourProduitService retours(db(), caissier, Horloge::systeme());
    // Refunds 2 × 500 = 1000 in cash, the only return that should reach the cash total. The next
    // one goes to an account and the third, worth 1500, is cancelled.
    const auto especes =
        retours.saveRetour(std::nullopt, QDate::currentDate(), {ligne(1, 2, 500)}, "especes", "", {}, "");
    ASSERT_TRUE(especes);
    ASSERT_TRUE(retours.saveRetour(std::nullopt, QDate::currentDate(), {ligne(1, 1, 500)}, "compte", "", {}, ""));
    const auto annule =
        retours.saveRetour(std::nullopt, QDate::currentDate(), {ligne(1, 3, 500)}, "especes", "", {}, "");
    ASSERT_TRUE(annule);
    ASSERT_TRUE(retours.annulerRetour(*annule).succes);

    AvoirsService avoirs(db(), caissier, Horloge::systeme());
    const auto avoir = avoirs.creerAvoir("Moussa", Montant::unites(3000), "");
    ASSERT_TRUE(avoir);
    // Pays a 3000 credit note in two parts, 1200 in cash and 300 by mobile, so each payment must
    // land in its own total.
    ASSERT_TRUE(avoirs.payerAvoir(avoir->id, Montant::unites(1200), "especes", ""));
    ASSERT_TRUE(avoirs.payerAvoir(avoir->id, Montant::unites(300), "mobile", ""));

    EchangesProduitsService echanges(db(), caissier);
    // The first list is what comes back and the second what goes out: 1500 against 500 gives 1000
    // back in cash. The next exchange is the reverse, and the customer adds 1000 by mobile.
    ASSERT_TRUE(
        echanges.echangerProduits("", {l(2, 1, 1500)}, {l(1, 1, 500)}, {{"especes", Montant::unites(1000)}}, false));
    ASSERT_TRUE(
        echanges.echangerProduits("", {l(1, 1, 500)}, {l(2, 1, 1500)}, {{"mobile", Montant::unites(1000)}}, false));
    ASSERT_TRUE(echanges.echangerProduits("", {l(2, 2, 1500)}, {l(1, 1, 500)}, {}, true));  // a 2 500 credit note

    const auto d = CaisseLecture(db()).getCaisseArret(2);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->retoursProduitsEspeces, Montant::unites(1000));  // neither the account refund nor the cancelled one
    EXPECT_EQ(d->avoirsCrees, Montant::unites(3000));             // the exchange's credit note is not new cash
    EXPECT_EQ(d->avoirsPayesEspeces, Montant::unites(1200));
    EXPECT_EQ(d->avoirsPayesMobile, Montant::unites(300));
    EXPECT_EQ(d->echangeRetourEspeces, Montant::unites(1000));
    EXPECT_EQ(d->echangeAjoutMobile, Montant::unites(1000));
    // Comes to −200: the net may go below zero when more cash leaves than the credit note brought
    // in.
    EXPECT_EQ(d->netEspeces(), Montant::unites(3000 - 1200 - 1000 - 1000));
    EXPECT_EQ(d->netMobile(), Montant::unites(1000 - 300));
}

}  // namespace
