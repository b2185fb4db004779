// Supplier orders, stock side: reception, direct order, cancellation and rewrite of received orders,
// with the supplier's balance, ledger and crate counters moving in the same transaction.

#include "platform/journal.h"
#include "stock_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace stocktest;

const QString kDate = QStringLiteral("2024-06-03 10:30:00");

// Fixture behind the tests here: one supplier, 10 empty crates in the warehouse and a beer with 6
// units in the shop, 24 to a crate, bought at 350. Most expected figures follow from this: a crate
// received at 9600 adds 24 units and sets the purchase price to 9600 / 24 = 400.
class Appros : public StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        // Returning from the base SetUp does not stop this one, so a skip or a fatal failure there
        // must be tested before rows are created.
        if (IsSkipped() || HasFatalFailure()) return;
        casier = creerEmballage(QStringLiteral("Casier 24"), QStringLiteral("10"));
        fournisseur = creerFournisseur(QStringLiteral("Brasseries du Cameroun"));
        // The link to the crate type is what lets a reception of this beer move the crate counters
        // as well.
        biere = creerProduit({.nom = "Castel", .stock = "6", .casier = "24", .prixAchat = "350", .emballage = casier});
    }
    // A pending order of `caisses` crates of the beer at `prix`; gives the order and its line.
    std::pair<qint64, qint64> commander(Quantite caisses, Montant prix, std::optional<qint64> f = {}) {
        // An empty f falls back to the fixture's supplier, so an order without a supplier has to
        // be made by calling saveAppro directly.
        const qint64 id = service.saveAppro(f ? f : std::optional<qint64>(fournisseur), {{biere, caisses, prix}},
                                            QStringLiteral("urgent"));
        // ASSERT_GT cannot be used here, because it needs a function that returns void.
        EXPECT_GT(id, 0);
        // The order was saved with a single line, so this lookup can match one row only.
        const qint64 ligne =
            valeur("SELECT id FROM lignes_approvisionnement WHERE appro_id = :a", {{"a", id}}).toLongLong();
        return {id, ligne};
    }
    // The column name goes into the SQL text because a placeholder can stand for a value but not
    // for an identifier. Callers pass fixed literals.
    Quantite emballagesFournisseur(const char* colonne) {
        return q(QStringLiteral("SELECT %1 FROM fournisseur_emballages WHERE fournisseur_id = :f AND emballage_id = :e")
                     .arg(QString::fromLatin1(colonne)),
                 {{"f", fournisseur}, {"e", casier}});
    }
    // Crates recorded against one order, as opposed to the running totals kept for the supplier. A
    // cancellation needs them to know how many to put back.
    Quantite emballagesAppro(qint64 appro, const char* colonne) {
        return q(QStringLiteral("SELECT %1 FROM appro_emballages WHERE appro_id = :a AND emballage_id = :e")
                     .arg(QString::fromLatin1(colonne)),
                 {{"a", appro}, {"e", casier}});
    }
    Quantite emballagesMagasin() {
        return q("SELECT qte_magasin FROM stock_emballages WHERE emballage_id = :e", {{"e", casier}});
    }
    // Joins stocks, prices, balances, row counts, supplier crates and order statuses into one
    // string, so that a refused call can be shown to have changed none of them by comparing before
    // and after. CONCAT_WS skips NULL, so an empty table simply adds nothing. Crates per order and
    // warehouse crates are not part of it; tests that need them check them apart.
    QString etat() {
        return valeur(
            "SELECT CONCAT_WS('|', (SELECT GROUP_CONCAT(CONCAT(stock_actuel, '/', stock_magasin, '/', prix_achat)) "
            "FROM tarifs), (SELECT GROUP_CONCAT(solde_credit) FROM fournisseurs), "
            "(SELECT COUNT(*) FROM mouvements_stock), (SELECT COUNT(*) FROM fournisseur_transactions), "
            "(SELECT GROUP_CONCAT(CONCAT(qte_envoyees, '/', qte_retournees)) FROM fournisseur_emballages), "
            "(SELECT GROUP_CONCAT(statut) FROM approvisionnements))");
    }

    qint64 casier = 0;
    qint64 fournisseur = 0;
    qint64 biere = 0;
};

TEST_F(Appros, BonDeCommandeEnAttente) {
    // The line without a price adds nothing to the total: 3 × 9600 = 28800.
    const qint64 id = service.saveAppro(fournisseur, {{biere, qte(3), fcfa(9600)}, {biere, qte(1), std::nullopt}},
                                        QStringLiteral("Livraison lundi"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(valeur("SELECT CONCAT_WS('|', statut, notes, montant_total) FROM approvisionnements"),
              "en_attente|Livraison lundi|28800.00");
    // qte_recue stays NULL until the reception, which keeps "not yet received" apart from
    // "received 0".
    EXPECT_EQ(compter("lignes_approvisionnement", "qte_recue IS NULL"), 2);
    EXPECT_EQ(compter("mouvements_stock"), 0);
    EXPECT_EQ(stock(biere), qte(6));
    // A negative quantity is refused without leaving an order header behind, hence the count still
    // at 1.
    EXPECT_THROW(service.saveAppro(fournisseur, {{biere, qte(-1), fcfa(10)}}, QString()), ErreurMetier);
    EXPECT_EQ(compter("approvisionnements"), 1);
}

TEST_F(Appros, ReceptionDeDeuxCaissesDeVingtQuatre) {
    // Ordered at 9000 but received at 9600: the price given at reception wins, so the total is 2 ×
    // 9600 = 19200 and not 18000.
    const auto [appro, ligne] = commander(qte(2), fcfa(9000));
    ASSERT_NO_THROW(par(7).recevoirAppro(appro, kDate, {}, {{ligne, qte(2), fcfa(9600)}}));
    // 2 crates × 24 = 48 units, on top of the 6 already there.
    EXPECT_EQ(stock(biere), qte(54));
    EXPECT_EQ(prixAchat(biere), fcfa(400));
    EXPECT_EQ(valeur("SELECT CONCAT_WS('|', statut, date_livraison, montant_total) FROM approvisionnements"),
              "recu|2024-06-03 10:30:00|19200.00");
    EXPECT_EQ(valeur("SELECT CONCAT_WS('|', qte_recue, prix_unitaire, montant) FROM lignes_approvisionnement"),
              "2.000|9600.00|19200.00");

    const DbResultat m = sql("SELECT * FROM mouvements_stock");
    // Fatal on purpose: first() on an empty list would crash the run instead of reporting a
    // failure.
    ASSERT_EQ(m.lignes.size(), 1);
    const DbLigne& l = m.lignes.first();
    EXPECT_EQ(l.texte("type_mouvement"), "entree");
    EXPECT_EQ(l.quantite("quantite"), qte(48));
    EXPECT_EQ(l.quantite("stock_avant"), qte(6));
    EXPECT_EQ(l.quantite("stock_apres"), qte(54));
    EXPECT_EQ(l.texte("motif"), "Réception approvisionnement");
    EXPECT_EQ(l.texte("reference"), QStringLiteral("APPRO-%1").arg(appro));
    // The movement carries the user who received the goods, 7 here, where the default service of
    // the other tests writes 1.
    EXPECT_EQ(l.entier("created_by"), 7);
    EXPECT_EQ(l.texte("agent_nom_cache"), "Awa Diop");

    // The balance rises with what is owed to the supplier, and the ledger row below must carry the
    // same amount.
    EXPECT_EQ(solde(fournisseur), fcfa(19200));
    EXPECT_EQ(valeur("SELECT CONCAT_WS('|', type, montant, motif, ref_source, cree_par) FROM fournisseur_transactions"),
              QStringLiteral("debit|19200.00|Réception commande stock|APPRO-%1|7").arg(appro));
    // The full crates delivered are counted from the received lines; the list of returned crates
    // was empty.
    EXPECT_EQ(emballagesFournisseur("qte_envoyees"), qte(2));
    EXPECT_EQ(emballagesAppro(appro, "qte_envoyees"), qte(2));

    // A second reception, from this post or another, finds no pending order.
    const QString avant = etat();
    EXPECT_THROW(par(7).recevoirAppro(appro, kDate, {}, {{ligne, qte(2), fcfa(9600)}}), ErreurMetier);
    EXPECT_EQ(etat(), avant);
}

TEST_F(Appros, CaisseSansTailleEtLignesEtrangeres) {
    // A crate size of -3 is treated as one unit per crate: 3 crates add 3 units, the price of 1500
    // is kept undivided, and 3 × 1500 = 4500 is owed.
    const qint64 vrac = creerProduit({.nom = "Sucre", .casier = "-3", .prixAchat = "100"});
    const qint64 appro = service.saveAppro(fournisseur, {{vrac, qte(3), fcfa(1500)}}, QString());
    const auto autre = commander(qte(1), fcfa(9600));
    const qint64 ligne =
        valeur("SELECT id FROM lignes_approvisionnement WHERE appro_id = :a", {{"a", appro}}).toLongLong();
    // The other order's line is neither stocked nor billed.
    ASSERT_NO_THROW(
        service.recevoirAppro(appro, kDate, {}, {{ligne, qte(3), fcfa(1500)}, {autre.second, qte(1), fcfa(9600)}}));
    EXPECT_EQ(stock(vrac), qte(3));
    EXPECT_EQ(prixAchat(vrac), fcfa(1500));
    EXPECT_EQ(stock(biere), qte(6));
    // Just the line belonging to the received order is marked; the one slipped in from the other
    // order keeps its NULL and that order stays pending.
    EXPECT_EQ(compter("lignes_approvisionnement", "qte_recue IS NOT NULL"), 1);
    EXPECT_EQ(compter("mouvements_stock", "agent_nom_cache = 'Awa Diop' AND created_by = 1"), 1);
    EXPECT_EQ(solde(fournisseur), fcfa(4500));
    EXPECT_EQ(m("SELECT montant_total FROM approvisionnements WHERE id = :a", {{"a", appro}}), fcfa(4500));
    EXPECT_EQ(valeur("SELECT GROUP_CONCAT(montant) FROM fournisseur_transactions"), "4500.00");
    EXPECT_EQ(valeur("SELECT statut FROM approvisionnements WHERE id = :a", {{"a", autre.first}}), "en_attente");
}

TEST_F(Appros, UneLigneSansPrixNEffacePasLePrixDAchat) {
    const auto [appro, ligne] = commander(qte(2), fcfa(9600));
    // A price of zero means no price is known: the 48 units come in, but the former 350 must
    // survive, or later margins would rest on a cost of 0.
    ASSERT_NO_THROW(service.recevoirAppro(appro, kDate, {}, {{ligne, qte(2), Montant()}}));
    EXPECT_EQ(stock(biere), qte(54));
    EXPECT_EQ(prixAchat(biere), fcfa(350));
    EXPECT_EQ(compter("fournisseur_transactions"), 0);  // nothing owed for a total of 0
}

TEST_F(Appros, QuantiteNegativeRefusee) {
    const auto [appro, ligne] = commander(qte(2), fcfa(9600));
    EXPECT_THROW(service.recevoirAppro(appro, kDate, {}, {{ligne, qte(-2), fcfa(9600)}}), ErreurMetier);
    // The order must remain pending after the refusal, so that it can still be received with a
    // correct quantity.
    EXPECT_EQ(valeur("SELECT statut FROM approvisionnements"), "en_attente");
    EXPECT_EQ(stock(biere), qte(6));
}

TEST_F(Appros, EmballagesRendusEtCommandeSansFournisseur) {
    // With no supplier there is no balance, ledger or supplier crate counter to move, but the
    // goods and the crates of the order itself are still recorded.
    const qint64 sans = service.saveAppro(std::nullopt, {{biere, qte(1), fcfa(9600)}}, QString());
    const qint64 ligne = valeur("SELECT id FROM lignes_approvisionnement").toLongLong();
    ASSERT_NO_THROW(
        service.recevoirAppro(sans, kDate, {{casier, qte(15)}, {casier, qte(-4)}}, {{ligne, qte(1), fcfa(9600)}}));
    EXPECT_EQ(emballagesMagasin(), qte(0));  // never below 0
    EXPECT_EQ(emballagesAppro(sans, "qte_envoyees"), qte(1));
    // The entry of -4 is ignored rather than netted: 15 is recorded, not 11. The order keeps the
    // full 15 even though the warehouse had only 10 to give.
    EXPECT_EQ(emballagesAppro(sans, "qte_retournees"), qte(15));
    EXPECT_EQ(compter("fournisseur_emballages"), 0);
    EXPECT_EQ(compter("fournisseur_transactions"), 0);
    EXPECT_EQ(stock(biere), qte(30));
}

TEST_F(Appros, CommandeDirectePayeeTropRevientEnArriere) {
    // The capture has to exist before the call, since it is the log line written during the
    // failure that is checked.
    journal::Capture capture;
    // 20000 paid against 2 × 9600 = 19200. A payment above the total would leave the supplier in
    // debt to the shop, so the whole order is refused.
    EXPECT_THROW(
        service.enregistrerCommandeDirecte(kDate, {{casier, qte(2)}}, fournisseur, {{biere, qte(2), fcfa(9600)}},
                                           QStringLiteral("cash"), fcfa(20000), false),
        ErreurMetier);
    EXPECT_TRUE(capture.contient(
        QStringLiteral("✗ enregistrerCommandeDirecte: Le montant payé dépasse le montant de la commande.")));
    // No table may keep a trace of the refused order, and the 2 crates listed as returned must
    // still be in the warehouse, hence 10.
    EXPECT_EQ(compter("approvisionnements"), 0);
    EXPECT_EQ(compter("lignes_approvisionnement"), 0);
    EXPECT_EQ(compter("mouvements_stock"), 0);
    EXPECT_EQ(compter("fournisseur_transactions"), 0);
    EXPECT_EQ(compter("fournisseur_emballages"), 0);
    EXPECT_EQ(stock(biere), qte(6));
    EXPECT_EQ(prixAchat(biere), fcfa(350));
    EXPECT_EQ(solde(fournisseur), Montant());
    EXPECT_EQ(emballagesMagasin(), qte(10));
}

TEST_F(Appros, CommandeDirecteAuMagasinPayeeExactement) {
    // The last argument sends the goods to the warehouse: its stock takes the 48 units while the
    // shop stays at 6.
    const qint64 id = service.enregistrerCommandeDirecte(kDate, {}, fournisseur, {{biere, qte(2), fcfa(9600)}},
                                                         QStringLiteral("credit"), fcfa(19200), true);
    ASSERT_GT(id, 0);
    EXPECT_EQ(magasin(biere), qte(48));
    EXPECT_EQ(stock(biere), qte(6));
    // A direct order is received as it is created, so both quantities are filled at once.
    // pa_precedent keeps the price of 350 that a later cancellation puts back.
    EXPECT_EQ(valeur("SELECT CONCAT_WS('|', quantite, qte_recue, pa_precedent) FROM lignes_approvisionnement"),
              "2.000|2.000|350.00");
    // The stocks before and after are those of the warehouse, 0 then 48, not the shop's 6.
    EXPECT_EQ(
        valeur(
            "SELECT CONCAT_WS('|', type_mouvement, quantite, stock_avant, stock_apres, motif) FROM mouvements_stock"),
        "entree_magasin|48.000|0.000|48.000|Réception magasin (commande directe)");
    // An order paid at once still writes its debit first and then the payment, two rows that
    // cancel out, so the ledger shows the purchase and not just a zero balance.
    EXPECT_EQ(
        valeur("SELECT GROUP_CONCAT(CONCAT(type, ':', montant, ':', motif) ORDER BY id) FROM fournisseur_transactions"),
        "debit:19200.00:Commande directe (marchandise reçue),paiement:19200.00:Paiement commande directe (crédit)");
    EXPECT_EQ(solde(fournisseur), Montant());
    // Paying for the goods does not settle the crates: 2 are still held from the supplier.
    EXPECT_EQ(emballagesFournisseur("qte_envoyees"), qte(2));
}

TEST_F(Appros, CommandeDirecteDeTotalNulNePeutPasEtrePayee) {
    // With a total of 0, even a payment of 1 is more than what is due.
    EXPECT_THROW(service.enregistrerCommandeDirecte(kDate, {}, fournisseur, {{biere, qte(2), Montant()}},
                                                    QStringLiteral("cash"), fcfa(1), false),
                 ErreurMetier);
    EXPECT_EQ(compter("approvisionnements"), 0);
    // The same order with nothing paid is accepted and writes no ledger row, neither debit nor
    // payment.
    const qint64 id = service.enregistrerCommandeDirecte(kDate, {}, fournisseur, {{biere, qte(2), Montant()}},
                                                         QStringLiteral("cash"), Montant(), false);
    ASSERT_GT(id, 0);
    EXPECT_EQ(compter("fournisseur_transactions"), 0);
    // Text that is not a date is refused.
    EXPECT_THROW(
        service.enregistrerCommandeDirecte(QStringLiteral("hier"), {}, fournisseur, {{biere, qte(1), fcfa(10)}},
                                           QStringLiteral("cash"), Montant(), false),
        ErreurMetier);
    // The fixture made one supplier, so an id 50 higher matches no row.
    EXPECT_THROW(service.enregistrerCommandeDirecte(kDate, {}, fournisseur + 50, {{biere, qte(1), fcfa(10)}},
                                                    QStringLiteral("cash"), Montant(), false),
                 ErreurMetier);
    // The single order left is the accepted one; the three refused calls added none.
    EXPECT_EQ(compter("approvisionnements"), 1);
}

TEST_F(Appros, AnnulerEtReprendreUneCommandeEnAttente) {
    // Follows the status through pending, cancelled, pending again and received, trying at each
    // stop the calls that do not belong there. annulerAppro and reprendreAppro act on orders whose
    // goods have not come in; annulerCommandeRecue is for received ones.
    const auto [appro, ligne] = commander(qte(1), fcfa(9600));
    EXPECT_NO_THROW(service.annulerAppro(appro));
    EXPECT_EQ(valeur("SELECT statut FROM approvisionnements"), "annule");
    EXPECT_THROW(service.annulerCommandeRecue(appro), ErreurMetier);
    EXPECT_THROW(service.modifierCommandeRecue(appro, {}), ErreurMetier);
    EXPECT_NO_THROW(service.reprendreAppro(appro));
    EXPECT_EQ(valeur("SELECT statut FROM approvisionnements"), "en_attente");
    // Back to pending, there is still no reception to undo.
    EXPECT_THROW(service.annulerCommandeRecue(appro), ErreurMetier);
    ASSERT_NO_THROW(service.recevoirAppro(appro, kDate, {}, {{ligne, qte(1), fcfa(9600)}}));
    EXPECT_THROW(service.annulerAppro(appro), ErreurMetier);  // received: left unchanged, and said so
    EXPECT_THROW(service.reprendreAppro(appro), ErreurMetier);
    EXPECT_EQ(valeur("SELECT statut FROM approvisionnements"), "recu");
}

TEST_F(Appros, AnnulerUneReceptionDeBonDeCommande) {
    const auto [appro, ligne] = commander(qte(2), fcfa(9600));
    // Five crates go back to the supplier with this reception, so the cancellation has crates to
    // reverse in both directions.
    ASSERT_NO_THROW(service.recevoirAppro(appro, kDate, {{casier, qte(5)}}, {{ligne, qte(2), fcfa(9600)}}));
    ASSERT_NO_THROW(service.annulerCommandeRecue(appro));
    EXPECT_EQ(stock(biere), qte(6));
    EXPECT_EQ(prixAchat(biere), fcfa(400));  // a reception records no former price
    // The prefix ANNUL- picks out the movement written by the cancellation: 48 units leave, from
    // 54 to 6.
    EXPECT_EQ(valeur("SELECT CONCAT_WS('|', type_mouvement, quantite, stock_avant, stock_apres, motif, reference) "
                     "FROM mouvements_stock WHERE reference LIKE 'ANNUL%'"),
              QStringLiteral("sortie|48.000|54.000|6.000|Annulation commande #%1|ANNUL-APPRO-%1").arg(appro));
    EXPECT_EQ(emballagesMagasin(), qte(10));  // 10 − 5 handed back, + 5 back again
    // Both supplier counters return to where they stood, and the order's own crate rows are
    // removed so that they cannot be reversed a second time.
    EXPECT_EQ(emballagesFournisseur("qte_envoyees"), qte(0));
    EXPECT_EQ(emballagesFournisseur("qte_retournees"), qte(0));
    EXPECT_EQ(compter("appro_emballages"), 0);
    EXPECT_EQ(solde(fournisseur), Montant());
    // The debt is taken back by a ledger row of its own type, for the full 19200 since nothing had
    // been paid.
    EXPECT_EQ(valeur("SELECT CONCAT_WS('|', montant, motif, ref_source) FROM fournisseur_transactions "
                     "WHERE type = 'annulation'"),
              QStringLiteral("19200.00|Annulation commande|ANNUL-APPRO-%1").arg(appro));
    EXPECT_EQ(valeur("SELECT statut FROM approvisionnements"), "annule");
    // A second cancellation must not take the 48 units out again.
    EXPECT_THROW(service.annulerCommandeRecue(appro), ErreurMetier);
    EXPECT_EQ(stock(biere), qte(6));
}

// One payment made on a direct order of 100000, with the amount its cancellation should write in
// the ledger: the total less what was paid.
struct CasPaiement {
    qint64 paye;
    qint64 annulation;  // 0: no row
};

// GoogleTest finds this by its name and argument type, and prints the amount in failure messages
// instead of raw bytes.
void PrintTo(const CasPaiement& c, std::ostream* os) { *os << "payé " << c.paye; }

class AnnulationCommandeDirecte : public Appros, public ::testing::WithParamInterface<CasPaiement> {};

// Payments stay in the ledger, so cancelling reverses just the rest of the debt. For 40000 paid:
// 100000 − 40000 − 60000 = 0. Reversing the full 100000 would leave a balance of −40000.
TEST_P(AnnulationCommandeDirecte, NeReprendQueLaPartNonPayee) {
    // One unit per crate keeps the sums plain: 10 crates at 10000 make 10 units and a total of
    // 100000.
    sql("UPDATE tarifs SET qte_par_casier = 1 WHERE id = :id", {{"id", biere}});
    const qint64 id = service.enregistrerCommandeDirecte(kDate, {}, fournisseur, {{biere, qte(10), fcfa(10000)}},
                                                         QStringLiteral("cash"), fcfa(GetParam().paye), true);
    ASSERT_GT(id, 0);
    ASSERT_NO_THROW(service.annulerCommandeRecue(id));
    EXPECT_EQ(magasin(biere), qte(0));
    EXPECT_EQ(stock(biere), qte(6));
    EXPECT_EQ(prixAchat(biere), fcfa(350));  // the price before the direct order
    // Goods received in the warehouse must leave from there, which is why the shop keeps its 6
    // units.
    EXPECT_EQ(valeur("SELECT origine_stock FROM mouvements_stock WHERE type_mouvement = 'sortie'"), "magasin");
    EXPECT_EQ(solde(fournisseur), Montant());
    // When all was paid there is no row to read, and the lookup is expected to give 0. The count
    // below tells that apart from a row written with an amount of 0.
    EXPECT_EQ(m("SELECT montant FROM fournisseur_transactions WHERE type = 'annulation'"), fcfa(GetParam().annulation));
    EXPECT_EQ(compter("fournisseur_transactions", "type = 'annulation'"), GetParam().annulation ? 1 : 0);
}

// The names are built from the amount, as in paye_40000, because GoogleTest allows only letters,
// digits and underscores in them.
INSTANTIATE_TEST_SUITE_P(Paiements, AnnulationCommandeDirecte,
                         ::testing::Values(CasPaiement{100000, 0}, CasPaiement{40000, 60000}, CasPaiement{0, 100000}),
                         [](const auto& info) { return "paye_" + std::to_string(info.param.paye); });

TEST_F(Appros, ReouverteEtRecueAnnuleeNeReprendQueCeQuiResteEnStock) {
    const qint64 soda = creerProduit({.nom = "Soda", .stock = "0", .casier = "12", .prixAchat = "200"});
    // Into the warehouse go 48 beers and 12 sodas, for 2 × 9600 + 3000 = 22200, all of it owed.
    const qint64 id = service.enregistrerCommandeDirecte(kDate, {}, fournisseur,
                                                         {{biere, qte(2), fcfa(9600)}, {soda, qte(1), fcfa(3000)}},
                                                         QStringLiteral("cash"), Montant(), true);
    ASSERT_GT(id, 0);
    ASSERT_NO_THROW(service.annulerCommandeRecue(id));
    EXPECT_EQ(magasin(biere), qte(0));
    EXPECT_EQ(solde(fournisseur), Montant());
    // Reopening keeps the lines of the order, so both are still there with the marks of the first
    // reception and cancellation behind them.
    ASSERT_NO_THROW(service.reprendreAppro(id));
    // Received again in the shop, the soda line left out this time.
    const qint64 ligneBiere =
        valeur("SELECT id FROM lignes_approvisionnement WHERE boisson_id = :p", {{"p", biere}}).toLongLong();
    ASSERT_NO_THROW(service.recevoirAppro(id, kDate, {}, {{ligneBiere, qte(1), fcfa(9600)}}));
    // One crate this time, 6 + 24 = 30, and a debt of 9600 for this reception alone.
    EXPECT_EQ(stock(biere), qte(30));
    EXPECT_EQ(solde(fournisseur), fcfa(9600));

    ASSERT_NO_THROW(service.annulerCommandeRecue(id));
    EXPECT_EQ(stock(biere), qte(6));    // out of the shop, where the last reception went
    EXPECT_EQ(magasin(biere), qte(0));  // the warehouse was emptied by the first cancellation
    EXPECT_EQ(magasin(soda), qte(0));   // already taken back once
    EXPECT_EQ(stock(soda), qte(0));
    EXPECT_EQ(solde(fournisseur), Montant());
    // Each cancellation reverses the debt of its own reception: 22200, then 9600. Starting again
    // from the first debit would count it twice.
    EXPECT_EQ(m("SELECT SUM(montant) FROM fournisseur_transactions WHERE type = 'annulation'"), fcfa(22200 + 9600));
}

TEST_F(Appros, ModifierAvecLesMemesLignesNeChangeRien) {
    const qint64 id = service.enregistrerCommandeDirecte(kDate, {}, fournisseur, {{biere, qte(2), fcfa(9600)}},
                                                         QStringLiteral("cash"), Montant(), false);
    ASSERT_GT(id, 0);
    // Kept to show further down that the movement was replaced and not left in place.
    const qint64 ancienMouvement = valeur("SELECT id FROM mouvements_stock").toLongLong();
    ASSERT_NO_THROW(service.modifierCommandeRecue(id, {{biere, qte(2), fcfa(9600)}}));
    // The old 48 units are taken out before the new 48 come in; adding without removing would give
    // 102.
    EXPECT_EQ(stock(biere), qte(54));
    EXPECT_EQ(prixAchat(biere), fcfa(400));
    EXPECT_EQ(solde(fournisseur), fcfa(19200));
    EXPECT_EQ(emballagesFournisseur("qte_envoyees"), qte(2));
    // Still the price from before the order. Had the rewrite recorded the current 400, a later
    // cancellation would put back 400 instead of 350.
    EXPECT_EQ(valeur("SELECT pa_precedent FROM lignes_approvisionnement"), "350.00");
    const DbResultat mv = sql("SELECT * FROM mouvements_stock");
    ASSERT_EQ(mv.lignes.size(), 1);
    // One movement remains, with a higher id: the former one was deleted and a new one written.
    EXPECT_GT(mv.lignes.first().entier("id"), ancienMouvement);
    EXPECT_EQ(mv.lignes.first().texte("motif"), "Réception commande modifiée");
    EXPECT_EQ(mv.lignes.first().entier("created_by"), 1);
    EXPECT_EQ(mv.lignes.first().texte("agent_nom_cache"), "Awa Diop");
    EXPECT_EQ(mv.lignes.first().quantite("quantite"), qte(48));
    // The debit stays a single row at the new total, with no second debit or correction beside it.
    EXPECT_EQ(valeur("SELECT GROUP_CONCAT(CONCAT(type, ':', montant)) FROM fournisseur_transactions"),
              "debit:19200.00");
}

TEST_F(Appros, ModifierSansDebitEcritLeDebit) {
    // Ordered and received at no price, so the order reaches its modification with no debit row
    // that could be updated.
    const auto [appro, ligne] = commander(qte(2), Montant());
    ASSERT_NO_THROW(service.recevoirAppro(appro, kDate, {}, {{ligne, qte(2), Montant()}}));
    EXPECT_EQ(compter("fournisseur_transactions"), 0);
    // Stock goes back to 6 and then takes 3 × 24 = 72 units, making 78. The line at 0 crates must
    // not count: its 4800 / 24 = 200 would otherwise replace 400 as the purchase price.
    ASSERT_NO_THROW(service.modifierCommandeRecue(appro, {{biere, qte(3), fcfa(9600)}, {biere, qte(0), fcfa(4800)}}));
    EXPECT_EQ(stock(biere), qte(78));
    EXPECT_EQ(prixAchat(biere), fcfa(400));  // a line received at 0 leaves the price alone
    EXPECT_EQ(solde(fournisseur), fcfa(28800));
    EXPECT_EQ(valeur("SELECT CONCAT_WS('|', type, montant, motif) FROM fournisseur_transactions"),
              "debit|28800.00|Commande directe (marchandise reçue)");
    // A line received at 0 still leaves a movement, so each line of the order has its trace.
    EXPECT_EQ(compter("mouvements_stock", "quantite = 0"), 1);
    EXPECT_EQ(valeur("SELECT statut FROM approvisionnements"), "recu");
    // A refused rewrite must not stop halfway, with the old lines already taken out of stock: 78
    // has to remain.
    EXPECT_THROW(service.modifierCommandeRecue(appro, {{biere, qte(-1), fcfa(1)}}), ErreurMetier);
    EXPECT_EQ(stock(biere), qte(78));
}

}  // namespace

namespace {

// The purchase price follows only a line that brought goods in at a price.
struct CasPrixRecu {
    // Becomes the end of the test's name, so letters, digits and underscores only.
    const char* nom;
    double caisses;
    qint64 prix;
    qint64 prixAchat;  // after the reception; 350 before
};

class PrixDeReception : public Appros, public ::testing::WithParamInterface<CasPrixRecu> {};

TEST_P(PrixDeReception, SeuleUneLigneRecueAvecUnPrixLeChange) {
    // The order is the same in each case; what varies is the quantity and price given at
    // reception.
    const auto [appro, ligne] = commander(qte(2), fcfa(9600));
    ASSERT_NO_THROW(service.recevoirAppro(appro, kDate, {}, {{ligne, qte(GetParam().caisses), fcfa(GetParam().prix)}}));
    EXPECT_EQ(prixAchat(biere), fcfa(GetParam().prixAchat));
}

// 9600 / 24 = 400 when both are present. With no crates or no price, the former 350 stays.
INSTANTIATE_TEST_SUITE_P(Lignes, PrixDeReception,
                         ::testing::Values(CasPrixRecu{"recueAvecPrix", 2, 9600, 400},
                                           CasPrixRecu{"recueAZero", 0, 9600, 350}, CasPrixRecu{"sansPrix", 2, 0, 350}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Appros, AnnulerRecevoirAnnulerNeReprendLaDetteQuUneFoisParReception) {
    const auto [appro, ligne] = commander(qte(2), fcfa(9600));
    // The second round reuses the same order and line, so rows left by the first round are present
    // when the debt is taken back again.
    for (int tour = 0; tour < 2; ++tour) {
        ASSERT_NO_THROW(service.recevoirAppro(appro, kDate, {}, {{ligne, qte(2), fcfa(9600)}}));
        EXPECT_EQ(solde(fournisseur), fcfa(19200)) << "tour " << tour;
        ASSERT_NO_THROW(service.annulerCommandeRecue(appro));
        EXPECT_EQ(solde(fournisseur), Montant()) << "tour " << tour;
        EXPECT_EQ(stock(biere), qte(6)) << "tour " << tour;
        EXPECT_THROW(service.annulerCommandeRecue(appro), ErreurMetier);
        EXPECT_THROW(service.annulerAppro(appro), ErreurMetier);  // already cancelled: nothing changed
        // Reopening makes the order pending again, without which the next round could not receive
        // it. Doing it twice is refused, as the order is no longer cancelled.
        ASSERT_NO_THROW(service.reprendreAppro(appro));
        EXPECT_THROW(service.reprendreAppro(appro), ErreurMetier);
    }
    // Two receptions, two reversals of 19200, 38400 in all.
    EXPECT_EQ(m("SELECT SUM(montant) FROM fournisseur_transactions WHERE type = 'annulation'"), fcfa(2 * 19200));
}

}  // namespace

namespace {

// Crates travel whole on every road that moves them; a part of one is refused before anything moves.
struct Commande {
    qint64 casier;
    qint64 fournisseur;
    qint64 appro;  // pending, of one line
    qint64 ligne;
};

struct CasCaissesPartielles {
    const char* nom;
    // Makes one call that hands back a part of a crate, by the route under test.
    std::function<void(StockService&, const Commande&)> agir;
};

const CasCaissesPartielles kCaissesPartielles[] = {
    {"reception",
     [](StockService& s, const Commande& c) {
         // The goods line is valid, so the 2.5 crates are the sole reason to refuse.
         s.recevoirAppro(c.appro, kDate, {{c.casier, qte(2.5)}}, {{c.ligne, qte(1), fcfa(9600)}});
     }},
    {"commande_directe",
     [](StockService& s, const Commande& c) {
         // A whole entry comes first and the half after it, so the refusal must also hold back the
         // 3 crates that were acceptable.
         s.enregistrerCommandeDirecte(kDate, {{c.casier, qte(3)}, {c.casier, qte(0.5)}}, c.fournisseur, {},
                                      QStringLiteral("cash"), Montant(), false);
     }},
};

class CaissesPartielles : public Appros, public ::testing::WithParamInterface<CasCaissesPartielles> {};

TEST_P(CaissesPartielles, RefuseesEnNommantLEmballage) {
    const auto [appro, ligne] = commander(qte(1), fcfa(9600));
    const QString avant = etat();
    // EXPECT_THROW would not give access to the message, which has to name the crate type for the
    // cashier to find the wrong entry.
    try {
        GetParam().agir(service, {casier, fournisseur, appro, ligne});
        ADD_FAILURE() << "accepté";
    } catch (const ErreurMetier& e) {
        // The text stops at the bracket because the quantity printed after it differs from one
        // case to the other.
        EXPECT_TRUE(e.message().startsWith(
            QStringLiteral("Casier 24 : le nombre d'emballages rendus doit être un nombre entier (")))
            << e.message().toStdString();
    }
    EXPECT_EQ(etat(), avant);
    // These three are not covered by etat(), apart from the order's status: no new order, no
    // crates tied to an order, and the warehouse still at 10.
    EXPECT_EQ(compter("approvisionnements"), 1);
    EXPECT_EQ(compter("appro_emballages"), 0);
    EXPECT_EQ(emballagesMagasin(), qte(10));
}

INSTANTIATE_TEST_SUITE_P(Chemins, CaissesPartielles, ::testing::ValuesIn(kCaissesPartielles),
                         [](const auto& i) { return std::string(i.param.nom); });

// A part of a crate stored before counts were kept whole cannot be taken off the supplier's whole count:
// the cancellation says so and leaves the order, its stock and its debt as they are.
TEST_F(Appros, AnnulationDeCaissesPartiellesStockeesRefusee) {
    const auto [appro, ligne] = commander(qte(2), fcfa(9600));
    ASSERT_NO_THROW(service.recevoirAppro(appro, kDate, {{casier, qte(3)}}, {{ligne, qte(2), fcfa(9600)}}));
    // Written straight into the table, since the service refuses a half crate on entry.
    sql("UPDATE appro_emballages SET qte_retournees = 2.5 WHERE appro_id = :a", {{"a", appro}});
    const QString avant = etat();
    try {
        service.annulerCommandeRecue(appro);
        ADD_FAILURE() << "accepté";
    } catch (const ErreurMetier& e) {
        // The quantity is shown with a decimal comma, 2,5, as it is written in French.
        EXPECT_EQ(e.message(), QStringLiteral("Casier 24 : le nombre d'emballages rendus doit être un nombre entier "
                                              "(2,5)."));
    }
    EXPECT_EQ(etat(), avant);
    EXPECT_EQ(valeur("SELECT statut FROM approvisionnements"), "recu");
    // Whole again, the same order is cancelled with its crates put back.
    sql("UPDATE appro_emballages SET qte_retournees = 3 WHERE appro_id = :a", {{"a", appro}});
    ASSERT_NO_THROW(service.annulerCommandeRecue(appro));
    // 10 − 3 handed back + 3 returned = 10, so the refused attempt before it had moved no crates.
    EXPECT_EQ(emballagesMagasin(), qte(10));
    EXPECT_EQ(emballagesFournisseur("qte_retournees"), qte(0));
}

}  // namespace
