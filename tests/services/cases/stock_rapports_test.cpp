// Stock reports: the movement journal and its filters, the product flows and the inventory
// corrections of a period.

#include "stock_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace stocktest;

class Rapports : public StockTest {
protected:
    // Writes the journal row directly, which lets a test choose its date and motif; the product's
    // stock does not move.
    void mouvement(qint64 produit, const char* type, const QString& quantite, const QString& motif,
                   const QString& quand) {
        sql("INSERT INTO mouvements_stock (boisson_id, type_mouvement, quantite, motif, created_at) "
            "VALUES (:p, :t, :q, :m, :d)",
            {{"p", produit}, {"t", type}, {"q", quantite}, {"m", motif}, {"d", quand}});
    }
    // Creates an order with a single line, delivered in full. The database computes the amount, so
    // 2 at 700 is stored as 1400.
    qint64 vente(qint64 produit, const QString& quantite, const QString& prix, const QString& quand,
                 const char* statut = "ferme", const char* type = "commande") {
        const qint64 folio = qint64(sql("INSERT INTO folios (type_folio, statut, created_at) VALUES (:t, :s, :d)",
                                        {{"t", type}, {"s", statut}, {"d", quand}})
                                        .dernierId);
        sql("INSERT INTO folio_lignes (folio_id, boisson_id, quantite, qte_livree, prix_unitaire, montant) "
            "VALUES (:f, :p, :q, :q, :prix, :q * :prix)",
            {{"f", folio}, {"p", produit}, {"q", quantite}, {"prix", prix}});
        return folio;
    }
    // Adds up the product's sale lines over June, whatever their price. The three flags ask for
    // defective goods, receptions and sales, in that order. A product missing from the report
    // gives zero, which is what the cancelled cases expect.
    Quantite vendu(qint64 produit) {
        const auto flux = service.getProduitsSortis(QDate(2024, 6, 1), QDate(2024, 6, 30), false, false, true);
        Quantite q;
        for (const auto& c : flux)
            for (const auto& p : c.produits)
                if (p.id == produit)
                    for (const auto& l : p.lignesVente) q += l.qte;
        return q;
    }
};

TEST_F(Rapports, JournalFiltresEtProduitSupprime) {
    const qint64 a = creerProduit({.nom = "A"});
    const qint64 b = creerProduit({.nom = "B"});
    // One second before the day that is filtered below, and the next row falls exactly on its
    // midnight: together they pin the lower bound.
    mouvement(a, "sortie", "1", "Vente", "2024-06-01 23:59:59");
    mouvement(a, "defectueux", "2", "Cassé", "2024-06-02 00:00:00");
    mouvement(b, "defectueux", "3", "Périmé", "2024-06-02 18:00:00");
    mouvement(b, "entree", "4", "Retour client", "2024-06-03 08:00:00");
    // The movements of B outlive their product, so the journal must still return all four rows.
    sql("DELETE FROM tarifs WHERE id = :id", {{"id", b}});

    const auto tout = service.getMouvements();
    ASSERT_EQ(tout.size(), 4);
    // The newest movement comes first. Its product is gone, so the name is empty and the unit
    // falls back to "unité".
    const StockMouvement recent = StockMouvement::fromJson(tout.first());
    EXPECT_EQ(recent.quantite, qte(4));
    EXPECT_EQ(recent.produitNom, "");
    EXPECT_EQ(recent.produitUnite, "unité");

    EXPECT_EQ(service.getMouvements(QStringLiteral("defectueux")).size(), 2);
    const QDate jour(2024, 6, 2);
    EXPECT_EQ(service.getMouvements(std::nullopt, jour, jour).size(), 2);  // the whole day, both ends
    EXPECT_EQ(service.getMouvements(QStringLiteral("defectueux"), jour, jour, a).size(), 1);
    // With a start and no end, the period stays open: the movement of 3 June is the one that
    // remains.
    EXPECT_EQ(service.getMouvements(std::nullopt, QDate(2024, 6, 3)).size(), 1);
    // The type is compared as a plain value. Quotes included, this text equals no type, so the
    // result is zero rows and not four.
    EXPECT_EQ(service.getMouvements(QStringLiteral("x' OR '1'='1")).size(), 0);
}

TEST_F(Rapports, JournalGardeLesMilleDerniers) {
    const qint64 a = creerProduit({});
    // seq_1_to_1005 is a virtual table of MariaDB's Sequence engine. The quantity doubles as the
    // rank in time, since row n is dated n minutes after midnight.
    sql("INSERT INTO mouvements_stock (boisson_id, type_mouvement, quantite, created_at) "
        "SELECT :p, 'sortie', seq, '2024-01-01' + INTERVAL seq MINUTE FROM seq_1_to_1005",
        {{"p", a}});
    const auto lignes = service.getMouvements();
    ASSERT_EQ(lignes.size(), 1000);
    // Newest first, the thousand rows run from 1005 down to 6; the five oldest are left out.
    EXPECT_EQ(lignes.first().quantite("quantite"), qte(1005));
    EXPECT_EQ(lignes.last().quantite("quantite"), qte(6));
}

TEST_F(Rapports, FluxDesProduits) {
    EXPECT_TRUE(service.getProduitsSortis(QDate(2024, 6, 1), QDate(2024, 6, 30), false, false, false).isEmpty());
    // Twelve units per case matter for the reception below, which is entered in cases and reported
    // in units.
    const qint64 castel = creerProduit(
        {.nom = "castel", .categorie = QStringLiteral("bières"), .casier = "12", .prixAchat = "500", .pv = "700"});
    const qint64 beaufort = creerProduit({.nom = "Beaufort", .categorie = QStringLiteral("bières"), .pv = "600"});
    const qint64 eau = creerProduit({.nom = "Eau", .categorie = std::nullopt, .pv = "300"});
    const qint64 parti = creerProduit({.nom = "Parti", .categorie = QStringLiteral("Vins")});

    vente(castel, "2", "700", "2024-06-05 12:00:00");
    // Late on the last day still belongs to the period, while the sale at midnight on 1 July does
    // not.
    vente(castel, "1", "650", "2024-06-30 23:00:00");
    vente(castel, "3", "700", "2024-06-06 12:00:00", "annule");  // a cancelled order sold nothing
    vente(castel, "3", "700", "2024-06-07 12:00:00", "en_attente");
    vente(castel, "9", "700", "2024-07-01 00:00:00");  // after the period
    vente(parti, "1", "100", "2024-06-05 12:00:00");
    mouvement(eau, "defectueux", "4", "Périmé", "2024-06-10 10:00:00");
    mouvement(eau, "defectueux", "1", "Cassé", "2024-06-11 10:00:00");
    // Three cases of castel at 6000 each. The two updates then mark the order as received by SQL,
    // which lets the test set the delivery date; they need no WHERE because this is the test's one
    // supply order.
    const qint64 appro = service.saveAppro(std::nullopt, {{castel, qte(3), fcfa(6000)}}, QString());
    sql("UPDATE approvisionnements SET statut = 'recu', date_livraison = '2024-06-15 09:00:00'");
    sql("UPDATE lignes_approvisionnement SET qte_recue = 3, montant = 18000");
    ASSERT_GT(appro, 0);
    // Its sale stays in the tables, but a deleted product is not reported, so "Vins" does not
    // appear among the categories.
    sql("DELETE FROM tarifs WHERE id = :id", {{"id", parti}});

    const auto flux = service.getProduitsSortis(QDate(2024, 6, 1), QDate(2024, 6, 30), true, true, true);
    ASSERT_EQ(flux.size(), 2);
    EXPECT_EQ(flux.at(0).categorie, "Sans catégorie");  // upper case sorts before lower case
    EXPECT_EQ(flux.at(1).categorie, "bières");

    const ProduitSortiCategorie& bieres = flux.at(1);
    ASSERT_EQ(bieres.produits.size(), 1);  // Beaufort moved nothing
    const ProduitSortiProduit& c = bieres.produits.first();
    EXPECT_EQ(c.id, castel);
    // Sales are grouped by unit price, cheapest first: 1 at 650, then 2 closed and 3 pending at
    // 700, which makes 5 for 3500.
    ASSERT_EQ(c.lignesVente.size(), 2);
    EXPECT_EQ(c.lignesVente.at(0).prix, fcfa(650));
    EXPECT_EQ(c.lignesVente.at(1).qte, qte(5));  // closed and pending orders, not the cancelled one
    EXPECT_EQ(c.lignesVente.at(1).montant, fcfa(3500));
    ASSERT_EQ(c.lignesReception.size(), 1);
    // The price remains that of a case, while the quantity is in units: 3 x 12 = 36. The amount is
    // 3 x 6000 = 18000, so price times quantity does not hold on this line.
    EXPECT_EQ(c.lignesReception.first().prix, fcfa(6000));
    EXPECT_EQ(c.lignesReception.first().qte, qte(36));
    EXPECT_EQ(c.lignesReception.first().montant, fcfa(18000));
    EXPECT_EQ(bieres.totalVentes, fcfa(650 + 3500));
    EXPECT_EQ(bieres.totalReceptions, fcfa(18000));

    const ProduitSortiProduit& e = flux.at(0).produits.first();
    EXPECT_EQ(e.qteDefectueux, qte(5));
    ASSERT_EQ(e.lignesVente.size(), 1);  // one line of zeros without sales
    EXPECT_EQ(e.lignesVente.first().qte, Quantite());
    EXPECT_TRUE(e.lignesReception.isEmpty());
    // Defective goods are valued at the selling price: (4 + 1) x 300 = 1500.
    EXPECT_EQ(flux.at(0).valeurDefectueux, fcfa(1500));

    // The same date at both ends covers the whole day, so the 09:00 delivery is found. Sales were
    // not asked for, yet the product still carries its one line of zeros.
    const auto receptionsSeules = service.getProduitsSortis(QDate(2024, 6, 15), QDate(2024, 6, 15), false, true, false);
    ASSERT_EQ(receptionsSeules.size(), 1);
    ASSERT_EQ(receptionsSeules.first().produits.first().lignesVente.size(), 1);
    EXPECT_EQ(receptionsSeules.first().produits.first().lignesVente.first().montant, Montant());
    (void)beaufort;
}

// Each sale line counts once, on its order: not again through the payment that settled it (however
// many payment modes it split into), nor through a copy on a payment document; a cancelled order
// counts nothing, a pending or a closed one counts whole.
struct CasVente {
    // Serves as the test's name, hence no spaces or accents.
    const char* nom;
    const char* statut;
    const char* type;
    int paiements;  // payment rows of the settling payment document
    int attendu;
};

// Derives from Rapports to reuse vente and vendu, so these cases read the same report as the tests
// above.
class VentesComptees : public Rapports, public ::testing::WithParamInterface<CasVente> {};

TEST_P(VentesComptees, UneFoisEtJamaisAnnulee) {
    const CasVente& cas = GetParam();
    const qint64 p = creerProduit({.nom = "Castel", .pv = "700"});
    const qint64 folio = vente(p, "4", "700", "2024-06-10 12:00:00", cas.statut, cas.type);
    if (cas.paiements > 0) {
        // The payment is a document of its own in folios, with the same date as the order, so the
        // period alone cannot keep it out of the sales.
        const qint64 enc = qint64(sql("INSERT INTO folios (type_folio, statut, created_at) "
                                      "VALUES ('encaissement', 'ferme', '2024-06-10 12:00:00')")
                                      .dernierId);
        sql("UPDATE folios SET encaissement_id = :e WHERE id = :f", {{"e", enc}, {"f", folio}});
        // The 2800 due is 4 x 700, here in rows of 1400. With two rows, a report that joined the
        // payments to the sale lines would find 8 sold instead of 4.
        for (int i = 0; i < cas.paiements; ++i)
            sql("INSERT INTO paiements (folio_id, montant, montant_paye, mode_reglement) VALUES (:f, 2800, 1400, :m)",
                {{"f", enc}, {"m", i == 0 ? "especes" : "mobile"}});
    }
    EXPECT_EQ(vendu(p), qte(cas.attendu));
}

// The last case puts the sale line on the payment document itself: closed and within the period,
// it still counts zero because of its type.
INSTANTIATE_TEST_SUITE_P(Rapports, VentesComptees,
                         ::testing::Values(CasVente{"commandeFermee", "ferme", "commande", 0, 4},
                                           CasVente{"commandeEnAttente", "en_attente", "commande", 0, 4},
                                           CasVente{"commandeAnnulee", "annule", "commande", 0, 0},
                                           CasVente{"payeeEnDeuxModes", "ferme", "commande", 2, 4},
                                           CasVente{"annuleeApresPaiement", "annule", "commande", 1, 0},
                                           CasVente{"copieSurUnPaiement", "ferme", "encaissement", 0, 0}),
                         [](const auto& i) { return std::string(i.param.nom); });

// Quantities in the journal have no sign, so surplus or shortage has to come from the motif,
// whether an inventory or an import wrote it.
TEST_F(Rapports, CorrectionsDInventaire) {
    const qint64 a = creerProduit({.nom = "Castel", .categorie = QStringLiteral("Bières"), .pv = "500"});
    const qint64 b = creerProduit({.nom = "Alpha", .categorie = QStringLiteral("Bières"), .pv = "100"});
    mouvement(a, "inventaire", "4", "Inventaire — manquant", "2024-06-02 10:00:00");
    mouvement(a, "inventaire", "1", "Inventaire — excédent", "2024-06-03 10:00:00");
    mouvement(b, "inventaire", "2", "Correction stock — Ajout (excédent) (import TOLVANE) — Moussa",
              "2024-06-03 11:00:00");
    mouvement(b, "inventaire", "1", "Correction stock — Retrait (manquant) (import TOLVANE)", "2024-06-03 12:00:00");
    // Same product and same period, but another movement type: were it included, the shortage
    // would be 11 instead of 4.
    mouvement(a, "correction_stock", "7", "Correction du stock — manquant", "2024-06-03 10:00:00");
    // Midnight after the last day falls outside the period, although the end date itself counts in
    // full.
    mouvement(a, "inventaire", "9", "Inventaire — manquant", "2024-06-04 00:00:00");

    const auto corrections = service.getCorrectionsInventaire(QDate(2024, 6, 1), QDate(2024, 6, 3));
    ASSERT_EQ(corrections.size(), 1);
    const CorrectionCategorie& cat = corrections.first();
    ASSERT_EQ(cat.produits.size(), 2);
    // Products are sorted by name: Alpha comes first although Castel was created before it.
    EXPECT_EQ(cat.produits.at(0).nom, "Alpha");
    EXPECT_EQ(cat.produits.at(0).qteExcedent, qte(2));
    EXPECT_EQ(cat.produits.at(0).qteManquant, qte(1));
    const CorrectionProduit& castel = cat.produits.at(1);
    EXPECT_EQ(castel.qteManquant, qte(4));
    EXPECT_EQ(castel.valeurManquant, fcfa(2000));
    EXPECT_EQ(castel.valeurExcedent, fcfa(500));
    // A surplus adds and a shortage subtracts, at the selling price: Castel gives 500 - 2000 =
    // -1500, Alpha gives 200 - 100 = 100, so the category nets -1400.
    EXPECT_EQ(cat.valeurNette, fcfa(-1500 + 100));
}

}  // namespace
