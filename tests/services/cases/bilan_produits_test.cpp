// The product balance against the real server: the running balance since the latest stored one over
// a small day of activity (sales of any status, returns, receptions in crates, defective withdrawals,
// exchanges of both kinds), a stored balance found by its days, and the latest reference.

#include "platform/db_types.h"
#include "services/caisse/caisse_service.h"

#include "services/commun/database_service.h"
#include "stock_fixture.h"

using namespace stocktest;

namespace {

// Writes sales, stored balances and products straight into the tables with chosen dates, then
// reads them back through CaisseLecture. Rows given the same created_at form one stored balance,
// and that moment is where the next running balance starts.
class BilanProduitsTest : public StockTest {
protected:
    // One stored row of a balance.
    void stocker(qint64 produit, const char* nom, const char* cree, const char* jourConcerne, double initial,
                 double final, double consigneFinal = 0) {
        // Each stored row gets 2 units sold for 1 000, whatever the product;
        // LignesStockeesParNomAvecLePrixDuJour relies on these two numbers.
        sql("INSERT INTO bilan_produits_correction (jour_concerne, boisson_id, nom_produit_cache, stock_initial, "
            "qte_vendue, montant_vendu, stock_final, stock_consigne_final, created_at) "
            "VALUES (:j, :p, :n, :i, 2, 1000, :f, :cf, :c)",
            {{"j", jourConcerne},
             {"p", produit},
             {"n", nom},
             {"i", qte(initial)},
             {"f", qte(final)},
             {"cf", qte(consigneFinal)},
             {"c", cree}});
    }
    // Returns the new folio's id for vendre. The type matters: sales are counted on "commande"
    // folios, and another type such as "encaissement" is left out.
    qint64 folio(const char* statut, const char* quand, const char* type = "commande") {
        return qint64(sql("INSERT INTO folios (type_folio, statut, created_at) VALUES (:t, :s, :d)",
                          {{"t", type}, {"s", statut}, {"d", quand}})
                          .dernierId);
    }
    // The amount is given by the caller and not derived from the product's price, so recorded
    // sales can disagree with the deduced ones.
    void vendre(qint64 f, qint64 p, const char* q, const char* montant) {
        sql("INSERT INTO folio_lignes (folio_id, boisson_id, quantite, montant) VALUES (:f, :p, :q, :m)",
            {{"f", f}, {"p", p}, {"q", q}, {"m", montant}});
    }
    // The pointer refers to an element of the list passed in, so that list has to outlive it;
    // callers keep it in a local variable. Null when no line has that name.
    static const RapportStockLigne* ligneDe(const QList<RapportStockLigne>& l, const QString& nom) {
        for (const RapportStockLigne& x : l)
            if (x.nom == nom) return &x;
        return nullptr;
    }

    CaisseLecture caisse{db()};
};

// The text has to match this format exactly, otherwise Qt returns an invalid date and the
// comparison or filter using it loses its meaning.
QDateTime dtBilan(const char* t) {
    return QDateTime::fromString(QString::fromLatin1(t), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

TEST(RapportStockLigneCalcul, ChiffresDeduits) {
    RapportStockLigne l;
    l.stockInitial = qte(50);
    l.qteEntree = qte(24);
    l.qteRetour = qte(1);
    l.qteEchangeEntree = qte(2);
    l.qteDefectueux = qte(3);
    l.qteEchangeSortie = qte(4);
    l.stockFinal = qte(40);
    l.qteVendue = qte(28);
    l.pvStandard = fcfa(500);
    l.montantVendu = fcfa(14000);
    // What came in minus what went out and what is left: 50 + 24 + 1 + 2 − 3 − 4 − 40 = 30 units,
    // worth 30 × 500 = 15 000. The gap is deduced minus recorded, so 30 − 28 = 2 units and 1 000
    // in money; a positive gap means more left the stock than was recorded as sold.
    EXPECT_EQ(l.qteVendueDeduite(), qte(30));
    EXPECT_EQ(l.montantVenduDeduit(), fcfa(15000));
    EXPECT_EQ(l.ecartQte(), qte(2));
    EXPECT_EQ(l.ecartMontant(), fcfa(1000));

    l.stockInitial.reset();  // no start value: no derived figure at all
    EXPECT_FALSE(l.qteVendueDeduite().has_value());
    EXPECT_FALSE(l.montantVenduDeduit().has_value());
    EXPECT_FALSE(l.ecartQte().has_value());
    EXPECT_FALSE(l.ecartMontant().has_value());
}

TEST_F(BilanProduitsTest, SansBilanStockeToutDepuis2000SansStockInitial) {
    const qint64 a =
        creerProduit({.nom = QStringLiteral("Flag"), .stock = QStringLiteral("7"), .pv = QStringLiteral("500")});
    creerProduit({.nom = QStringLiteral("Ancien"), .actif = 0});
    // An old sale still counts, because no stored balance gives the period a later start.
    vendre(folio("ferme", "2001-05-01 10:00:00"), a, "3", "1500");

    EXPECT_FALSE(caisse.getDerniereDateCorrection().has_value());
    const auto lignes = caisse.getBilanProduits(std::nullopt, std::nullopt);
    ASSERT_EQ(lignes.size(), 1);  // inactive products are left out
    EXPECT_EQ(lignes[0].nom, QStringLiteral("Flag"));
    // With no stored balance there is no start value. It stays empty rather than zero, which in
    // turn leaves the gaps empty, while sales and the current stock are still reported.
    EXPECT_FALSE(lignes[0].stockInitial.has_value());
    EXPECT_FALSE(lignes[0].stockConsigneInitial.has_value());
    EXPECT_EQ(lignes[0].qteVendue, qte(3));
    EXPECT_EQ(lignes[0].stockFinal, qte(7));
    EXPECT_FALSE(lignes[0].ecartMontant().has_value());
}

TEST_F(BilanProduitsTest, BilanEnCoursDepuisLeDernierBilanStocke) {
    const qint64 a =
        creerProduit({.nom = QStringLiteral("Flag"), .stock = QStringLiteral("40"), .pv = QStringLiteral("500")});
    const qint64 b = creerProduit({.nom = QStringLiteral("Coca"),
                                   .stock = QStringLiteral("5"),
                                   .casier = QStringLiteral("12"),
                                   .pv = QStringLiteral("1000")});
    // Has no row in the stored balances, and a crate size of 0: two separate edge cases checked at
    // the end of the test.
    const qint64 c =
        creerProduit({.nom = QStringLiteral("Nouveau"), .stock = QStringLiteral("1"), .casier = QStringLiteral("0")});
    const qint64 inactif = creerProduit({.nom = QStringLiteral("Retiré"), .stock = QStringLiteral("3")});
    // This reserve is what comes back as the final deposit stock of Flag, while the initial one
    // comes from the stored balance.
    sql("UPDATE tarifs SET stock_reserve = 4 WHERE id = :a", {{"a", a}});
    // An older balance and the latest one; the product made inactive since is gone from the lines.
    stocker(a, "Flag", "2024-03-01 20:00:00", "2024-03-01", 10, 99);
    // This row gives the start values, 50 in stock and 6 in deposit. The 99 of the older balance
    // has to be ignored.
    stocker(a, "Flag", "2024-03-05 20:00:00", "2024-03-05", 0, 50, 6);
    stocker(b, "Coca", "2024-03-05 20:00:00", "2024-03-05", 0, 8);
    stocker(inactif, "Retiré", "2024-03-05 20:00:00", "2024-03-05", 0, 3);
    // Done after the balance is stored, so the product has a row in the latest balance and still
    // has to disappear from the result.
    sql("UPDATE tarifs SET actif = 0 WHERE id = :i", {{"i", inactif}});

    // Sales of any status from the latest balance's point on, inclusive, with no upper bound.
    vendre(folio("ferme", "2024-03-05 20:00:00"), a, "20", "10000");
    vendre(folio("annule", "2024-03-06 09:00:00"), a, "8", "4000");
    vendre(folio("ferme", "2030-01-01 00:00:00"), a, "1", "500");
    vendre(folio("ferme", "2024-03-05 19:59:59"), a, "100", "50000");                  // before: not counted
    vendre(folio("ferme", "2024-03-06 09:00:00", "encaissement"), a, "100", "50000");  // not an order
    // Returns only while valid.
    sql("INSERT INTO retour_produit (boisson_id, quantite, montant, created_at, statut) VALUES "
        "(:a, 1, 500, '2024-03-06 10:00:00', 'valide'), (:a, 9, 4500, '2024-03-06 10:00:00', 'annule')",
        {{"a", a}});
    // Receptions: crates turned into units, only received or partial orders; the delivery date
    // decides, the creation date when there is none.
    auto appro = [&](const char* statut, const char* livraison, const char* cree, qint64 p, int recus) {
        // A null livraison is bound as SQL NULL, which makes the order fall back on its creation
        // date.
        const qint64 id = qint64(sql("INSERT INTO approvisionnements (statut, date_livraison, created_at) "
                                     "VALUES (:s, :l, :c)",
                                     {{"s", statut},
                                      {"l", livraison ? SqlValeur(QString::fromLatin1(livraison)) : SqlValeur()},
                                      {"c", cree}})
                                     .dernierId);
        sql("INSERT INTO lignes_approvisionnement (appro_id, boisson_id, quantite, qte_recue) VALUES (:ap, :p, :q, :q)",
            {{"ap", id}, {"p", p}, {"q", recus}});
    };
    appro("recu", "2024-03-06 08:00:00", "2024-02-01 08:00:00", b, 3);  // 36 units
    appro("partiel", nullptr, "2024-03-06 08:00:00", c, 3);             // no crate size: 3 units
    appro("en_attente", nullptr, "2024-03-06 08:00:00", a, 50);
    appro("recu", "2024-03-04 08:00:00", "2024-03-06 08:00:00", a, 50);  // delivered before
    // Defective withdrawals, from the shop or the warehouse.
    sql("INSERT INTO mouvements_stock (boisson_id, type_mouvement, quantite, created_at) VALUES "
        "(:a, 'defectueux', 2, '2024-03-06 11:00:00'), (:a, 'defectueux', 1, '2024-03-06 12:00:00'), "
        "(:a, 'vente', 5, '2024-03-06 12:00:00')",
        {{"a", a}});
    // Exchanges of both tables: handed back enters, taken leaves.
    const qint64 e1 =
        qint64(sql("INSERT INTO echanges_produits (created_at) VALUES ('2024-03-06 14:00:00')").dernierId);
    // The senses are seen from the customer: "donne" is handed back and adds to the stock, "recu"
    // is taken away and lowers it.
    sql("INSERT INTO echanges_produits_lignes (echange_id, sens, boisson_id, quantite, montant) VALUES "
        "(:e, 'donne', :a, 2, 1000), (:e, 'recu', :a, 4, 2000), (:e, 'recu', :b, 1, 1000)",
        {{"e", e1}, {"a", a}, {"b", b}});
    // The second kind of exchange lives in its own pair of tables, and its lines have to be added
    // to those of the first.
    const qint64 e2 =
        qint64(sql("INSERT INTO avoirs_boissons_echanges (created_at) VALUES ('2024-03-06 15:00:00')").dernierId);
    sql("INSERT INTO avoirs_boissons_echange_lignes (echange_id, sens, boisson_id, quantite, montant) VALUES "
        "(:e, 'donne', :a, 1, 500)",
        {{"e", e2}, {"a", a}});

    // Without either filter the balance is computed from the activity; giving at least one of them
    // looks up a stored balance instead.
    const auto lignes = caisse.getBilanProduits(std::nullopt, std::nullopt);
    // Flag, Coca and Nouveau; the inactive product is left out although the latest balance holds a
    // row for it.
    ASSERT_EQ(lignes.size(), 3);
    EXPECT_EQ(lignes[0].nom, QStringLiteral("Coca"));  // by name
    EXPECT_EQ(lignes[2].nom, QStringLiteral("Nouveau"));

    const RapportStockLigne* flag = ligneDe(lignes, QStringLiteral("Flag"));
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->stockInitial, qte(50));  // the latest balance's final stock
    EXPECT_EQ(flag->stockConsigneInitial, qte(6));
    // 20 at the very second of the balance, 8 on a cancelled folio and 1 dated 2030 make 29, for
    // 10 000 + 4 000 + 500 = 14 500. The two sales of 100 are left out, one for its date and the
    // other for its folio type.
    EXPECT_EQ(flag->qteVendue, qte(29));
    EXPECT_EQ(flag->montantVendu, fcfa(14500));
    // The cancelled return of 9 is ignored.
    EXPECT_EQ(flag->qteRetour, qte(1));
    // Neither order of 50 counts: one is still waiting, and the other was delivered before the
    // balance although it was created after it.
    EXPECT_EQ(flag->qteEntree, qte(0));
    // Two withdrawals, 2 + 1. The "vente" movement of 5 is not a defective one and must not be
    // added.
    EXPECT_EQ(flag->qteDefectueux, qte(3));
    // 2 from the first kind of exchange and 1 from the second. The amount below nets both
    // directions: 1 000 + 500 handed back minus 2 000 taken.
    EXPECT_EQ(flag->qteEchangeEntree, qte(3));
    EXPECT_EQ(flag->qteEchangeSortie, qte(4));
    EXPECT_EQ(flag->montantEchange, fcfa(1500 - 2000));
    EXPECT_EQ(flag->stockFinal, qte(40));  // the current stock
    EXPECT_EQ(flag->stockConsigneFinal, qte(4));
    // 50 + 0 + 1 + 3 − 3 − 4 − 40 = 7 deduced, against 29 recorded.
    EXPECT_EQ(flag->qteVendueDeduite(), qte(7));
    // 7 − 29 = −22: more was recorded as sold than the stock explains. In money it is 7 × 500 = 3
    // 500 against 14 500.
    EXPECT_EQ(flag->ecartQte(), qte(-22));
    EXPECT_EQ(flag->ecartMontant(), fcfa(3500 - 14500));

    const RapportStockLigne* coca = ligneDe(lignes, QStringLiteral("Coca"));
    ASSERT_NE(coca, nullptr);
    // 3 crates of 12 units.
    EXPECT_EQ(coca->qteEntree, qte(36));
    EXPECT_EQ(coca->qteEchangeSortie, qte(1));
    EXPECT_EQ(coca->pvStandard, fcfa(1000));

    const RapportStockLigne* nouveau = ligneDe(lignes, QStringLiteral("Nouveau"));
    ASSERT_NE(nouveau, nullptr);
    // A crate size of 0 counts as single units; multiplying by it would lose the reception.
    EXPECT_EQ(nouveau->qteEntree, qte(3));
    EXPECT_FALSE(nouveau->stockInitial.has_value());  // missing from the latest balance
    EXPECT_FALSE(nouveau->qteVendueDeduite().has_value());
}

TEST_F(BilanProduitsTest, DerniereReference) {
    const qint64 a = creerProduit({.nom = QStringLiteral("Flag")});
    stocker(a, "Flag", "2024-03-05 20:00:00", "2024-03-04", 0, 1);
    stocker(a, "Flag", "2024-03-06 07:30:00", "2024-03-05", 0, 1);
    // The reference is the row with the latest created_at, and its jourConcerne may be the day
    // before: this balance was closed on the 6th for the 5th.
    auto ref = caisse.getDerniereDateCorrection();
    ASSERT_TRUE(ref.has_value());
    EXPECT_EQ(ref->dateArret, dtBilan("2024-03-06 07:30:00"));
    EXPECT_EQ(ref->jourConcerne, QDate(2024, 3, 5));

    // A balance without a concerned day still serves as the reference; just its day comes back
    // empty.
    sql("UPDATE bilan_produits_correction SET jour_concerne = NULL");
    ref = caisse.getDerniereDateCorrection();
    ASSERT_TRUE(ref.has_value());
    EXPECT_FALSE(ref->jourConcerne.has_value());
}

// Which stored balance a filter finds.
struct CasFiltre {
    const char* nom;
    std::optional<QDateTime> dateArret;
    std::optional<QDate> jourConcerne;
    double stockFinalAttendu;  // marks the balance; -1: none
};

class BilanStockeFiltre : public BilanProduitsTest, public ::testing::WithParamInterface<CasFiltre> {};

TEST_P(BilanStockeFiltre, TrouveLeBilanAttendu) {
    const qint64 a = creerProduit({.nom = QStringLiteral("Flag"), .pv = QStringLiteral("500")});
    const qint64 b = creerProduit({.nom = QStringLiteral("Bock"), .pv = QStringLiteral("700")});
    // Three balances: two closed on the 6th (morning for the 5th, evening for the 6th), one on the 7th.
    stocker(a, "Flag", "2024-03-06 07:30:00", "2024-03-05", 0, 1);
    stocker(b, "Bock", "2024-03-06 07:30:00", "2024-03-05", 0, 1);
    stocker(a, "Flag", "2024-03-06 22:00:00", "2024-03-06", 0, 2);
    stocker(b, "Bock", "2024-03-06 22:00:00", "2024-03-06", 0, 2);
    // Closed on the 7th but also for the 5th, so that day now has two balances and a filter on it
    // alone has to choose.
    stocker(a, "Flag", "2024-03-07 21:00:00", "2024-03-05", 0, 3);

    const CasFiltre& cas = GetParam();
    const auto lignes = caisse.getBilanProduits(cas.dateArret, cas.jourConcerne);
    if (cas.stockFinalAttendu < 0) {
        // A filter that matches nothing gives an empty list and does not fall back on the running
        // balance.
        EXPECT_TRUE(lignes.isEmpty());
        return;
    }
    ASSERT_FALSE(lignes.isEmpty());
    // The final stock is the same on the rows of one balance, so a different value here would mean
    // that two balances were mixed.
    for (const RapportStockLigne& l : lignes) EXPECT_EQ(l.stockFinal, qte(cas.stockFinalAttendu));
}

// When several balances match, the latest is taken: day 5 alone gives the one closed on the 7th
// (3). For the closing date the day counts and not the hour, so 01:00 on the 6th finds the 22:00
// balance (2). With both filters, the 6th and day 5 leave just the morning one (1).
INSTANTIATE_TEST_SUITE_P(
    Filtres, BilanStockeFiltre,
    ::testing::Values(CasFiltre{"JourConcerneSeul", std::nullopt, QDate(2024, 3, 5), 3},
                      CasFiltre{"DateArretSeuleLePlusTardDuJour", dtBilan("2024-03-06 01:00:00"), std::nullopt, 2},
                      CasFiltre{"LesDeux", dtBilan("2024-03-06 23:59:00"), QDate(2024, 3, 5), 1},
                      CasFiltre{"AucunNeCorrespond", dtBilan("2024-03-06 12:00:00"), QDate(2024, 3, 7), -1},
                      CasFiltre{"JourSansBilan", std::nullopt, QDate(2024, 1, 1), -1}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(BilanProduitsTest, LignesStockeesParNomAvecLePrixDuJour) {
    const qint64 a = creerProduit({.nom = QStringLiteral("Flag"), .pv = QStringLiteral("650")});
    stocker(a, "Flag", "2024-03-06 07:30:00", "2024-03-05", 5, 1);
    stocker(404, "Disparu", "2024-03-06 07:30:00", "2024-03-05", 0, 1);  // product removed since
    // Same closing time as the two rows above, so it belongs to the same balance. It also shares
    // Flag's product id, yet stays a line of its own.
    sql("INSERT INTO bilan_produits_correction (boisson_id, created_at) VALUES (:a, '2024-03-06 07:30:00')",
        {{"a", a}});  // every stored number missing but the defaults

    const auto lignes = caisse.getBilanProduits(dtBilan("2024-03-06 07:30:00"), std::nullopt);
    ASSERT_EQ(lignes.size(), 3);
    // The row without a name comes back with an empty one and sorts first.
    EXPECT_EQ(lignes[0].nom, QString());
    EXPECT_EQ(lignes[0].stockInitial, qte(0));  // a stored line always has its initial stock
    EXPECT_EQ(lignes[1].nom, QStringLiteral("Disparu"));
    // The product is no longer in the price table, so its line is kept with a price of 0.
    EXPECT_EQ(lignes[1].pvStandard, fcfa(0));
    EXPECT_EQ(lignes[2].nom, QStringLiteral("Flag"));
    EXPECT_EQ(lignes[2].pvStandard, fcfa(650));  // today's price
    EXPECT_EQ(lignes[2].qteVendue, qte(2));
    EXPECT_EQ(lignes[2].montantVendu, fcfa(1000));
    // 5 at the start minus 1 at the end gives 4 deduced, against the 2 recorded. At today's price
    // the money gap is 4 × 650 − 1 000 = 1 600.
    EXPECT_EQ(lignes[2].qteVendueDeduite(), qte(4));
    EXPECT_EQ(lignes[2].ecartMontant(), fcfa(4 * 650 - 1000));
}

TEST_F(BilanProduitsTest, UneLectureQuiEchoueLeve) {
    creerProduit({.nom = QStringLiteral("Flag")});
    // Hiding a table that the running balance reads makes the query fail. The failure has to reach
    // the caller as a DbErreur, not as an empty or zero balance.
    sql("RENAME TABLE folio_lignes TO folio_lignes_cachee");
    bool leve = false;
    try {
        caisse.getBilanProduits(std::nullopt, std::nullopt);
    } catch (const DbErreur&) {
        leve = true;
    }
    // The table gets its name back before the result is asserted.
    sql("RENAME TABLE folio_lignes_cachee TO folio_lignes");
    EXPECT_TRUE(leve);
}

}  // namespace
