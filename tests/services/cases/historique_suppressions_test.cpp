// The deletion undo history: its bound, its order, and the way a restore finds its entry again.

#include "services/stock/historique_suppressions.h"

#include <gtest/gtest.h>

namespace historiquesuppressionstest {
namespace {

QList<StockProduit> produits(std::initializer_list<qint64> ids) {
    QList<StockProduit> r;
    for (qint64 id : ids) {
        r.append(StockProduit{});
        r.last().id = id;
    }
    return r;
}

QList<qint64> premiers(const HistoriqueSuppressions& h) {
    QList<qint64> r;
    for (const SuppressionEntry& e : h.entrees()) r << e.produits.value(0).id;
    return r;
}

TEST(HistoriqueSuppressions, GardeLesCinqPlusRecentesEnTete) {
    HistoriqueSuppressions h;
    for (qint64 id = 1; id <= 7; ++id) h.ajouter(produits({id}));
    EXPECT_EQ(h.taille(), HistoriqueSuppressions::kMaxSuppressions);
    EXPECT_EQ(premiers(h), (QList<qint64>{7, 6, 5, 4, 3}));
}

TEST(HistoriqueSuppressions, UneRestaurationRetrouveSonEntreeDeplacee) {
    HistoriqueSuppressions h;
    h.ajouter(produits({1, 2}));
    h.ajouter(produits({3}));
    h.ajouter(produits({2, 1}));  // same products, another order: another entry
    // Read at index 2, then two newer deletions moved it down.
    h.ajouter(produits({4}));
    h.ajouter(produits({5}));
    EXPECT_TRUE(h.retirer({1, 2}));
    EXPECT_EQ(premiers(h), (QList<qint64>{5, 4, 2, 3}));
    EXPECT_FALSE(h.retirer({1, 2}));
    EXPECT_FALSE(h.retirer({3, 9}));
    EXPECT_EQ(h.taille(), 4);
}

TEST(HistoriqueSuppressions, MasquerPuisToutMontrer) {
    HistoriqueSuppressions h;
    h.ajouter(produits({1}));
    h.ajouter(produits({2}));
    EXPECT_TRUE(h.masquer(1));
    EXPECT_FALSE(h.masquer(2));
    EXPECT_FALSE(h.masquer(-1));
    EXPECT_FALSE(h.entrees().at(0).masquee);
    EXPECT_TRUE(h.entrees().at(1).masquee);
    h.ajouter(produits({3}));  // a new entry is shown, the others keep their state
    EXPECT_FALSE(h.entrees().at(0).masquee);
    EXPECT_TRUE(h.entrees().at(2).masquee);
    h.toutMontrer();
    for (const SuppressionEntry& e : h.entrees()) EXPECT_FALSE(e.masquee);
}

}  // namespace
}  // namespace historiquesuppressionstest
