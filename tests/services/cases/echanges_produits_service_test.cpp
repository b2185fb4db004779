/*
 * Drives product exchanges through the service and reads the tables back to see what each one
 * wrote. The fixture seeds one register and two products, then a test passes returned lines, taken
 * lines, a payment split and a credit-note flag to echangerProduits. The value taken less the
 * value given back decides the outcome: the customer pays, is refunded, or receives a credit note.
 * Other tests check that a refused exchange leaves no row behind, and that a stored exchange can
 * be reloaded for its ticket.
 */
#include "services/retours/echanges_produits_service.h"

#include "models/vente.h"
#include "services/caisse/caisse_service.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"
#include "session_de_test.h"
#include "support/db/base_de_test.h"

#include <ostream>

using testsupport::BaseDeDonneesTest;

namespace {

// Product 1 worth 500 given back, product 2 worth 1 500 taken; register 2.
class EchangeBase : public BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        // A skip in the base set-up only returns from that function, so without this check the
        // inserts below would still run.
        if (IsSkipped()) return;
        sql("INSERT INTO caisses (id, nom) VALUES (2, 'Caisse 1')");
        // Stocks of 4 and 3 are the starting point of the stock figures expected in the tests.
        sql("INSERT INTO tarifs (id, nom, pv_standard, stock_actuel) VALUES (1, 'Castel', 500, 4), "
            "(2, 'Whisky', 1500, 3)");
    }
    // Takes quantity before price, while the line itself is filled with price before quantity;
    // both are whole units.
    static LigneEchangeProduit l(qint64 id, qint64 q, qint64 prix) {
        return {id, Montant::unites(prix), Quantite::entiere(q)};
    }
    // Returns the column as text with its three decimals, hence expectations such as "6.000".
    QString stock(qint64 id) { return valeur("SELECT stock_actuel FROM tarifs WHERE id = :id", {{"id", id}}); }

    // User 1 holding right 101 on register 2. Declared before service, because members are
    // initialised in declaration order and service is built from it.
    SessionDeTest caissier{1, {101}, 2};
    EchangesProduitsService service{db(), caissier};
};

TEST_F(EchangeBase, DeuxContreUnLeClientPaieLaDifference) {
    // 300 + 200 is exactly what the customer owes: one unit at 1500 taken, less two at 500 given
    // back.
    const ReglementEchange split{
        {"especes", Montant::unites(300)}, {"mobile", Montant::unites(200)}, {"carte", Montant()}};
    // The blanks around the name are deliberate: the stored client_nom must come back trimmed.
    const auto r = service.echangerProduits("  Awa ", {l(1, 2, 500)}, {l(2, 1, 1500)}, split, false);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->valeurDonnee, Montant::unites(1000));
    EXPECT_EQ(r->valeurRecue, Montant::unites(1500));
    EXPECT_EQ(r->difference, Montant::unites(500));
    EXPECT_FALSE(r->avoirId);
    // The return adds to stock (4 + 2) and the taken product leaves it (3 - 1).
    EXPECT_EQ(stock(1), "6.000");
    EXPECT_EQ(stock(2), "2.000");
    const DbLigne e = sql("SELECT * FROM echanges_produits").lignes.value(0);
    EXPECT_EQ(e.entier("id"), r->id);
    EXPECT_EQ(e.texte("client_nom"), "Awa");
    EXPECT_EQ(e.texte("difference"), "500.00");
    EXPECT_EQ(e.texte("agent_nom_cache"), "Awa Diallo");
    EXPECT_EQ(e.entier("caisse_id"), 2);
    EXPECT_EQ(e.texte("caisse_texte"), "Caisse 1");
    EXPECT_TRUE(e.estNull("avoir_id"));
    EXPECT_EQ(compter("echanges_produits_lignes", "sens = 'donne' AND montant = 1000"), 1);
    EXPECT_EQ(compter("echanges_produits_lignes", "sens = 'recu' AND montant = 1500"), 1);
    EXPECT_EQ(compter("echanges_produits_reglements"), 2);  // the card's 0 is left out
    EXPECT_EQ(compter("echanges_produits_remboursements"), 0);
    // Stock movements refer to the exchange as ECHP# and the bare id, not by the zero-padded ECHP-
    // number printed on the ticket.
    const QString ref = QStringLiteral("ECHP#%1").arg(r->id);
    EXPECT_EQ(compter("mouvements_stock", "type_mouvement = 'entree' AND reference = :r AND motif = :m",
                      {{"r", ref}, {"m", QString::fromUtf8("Échange produit - retour")}}),
              1);
    EXPECT_EQ(compter("mouvements_stock", "type_mouvement = 'sortie' AND reference = :r AND motif = :m",
                      {{"r", ref}, {"m", QString::fromUtf8("Échange produit - repris")}}),
              1);
}

struct CasReglementEchange {
    const char* nom;
    qint64 donnes;  // units of product 1 (500) given back against one unit of product 2 (1 500)
    // Matters only when the customer is owed money: the balanced and pay-more cases set it too and
    // still get no credit note.
    bool avecAvoir;
    // Row counts expected in the payment, refund and credit-note tables.
    qint64 reglements, remboursements, avoirs;
};
// GoogleTest finds this by argument lookup and shows the case name instead of the raw bytes of the
// struct.
void PrintTo(const CasReglementEchange& c, std::ostream* os) { *os << c.nom; }

class ReglementDeLEchange : public EchangeBase, public ::testing::WithParamInterface<CasReglementEchange> {};

TEST_P(ReglementDeLEchange, SelonLeSigneDeLaDifference) {
    const CasReglementEchange& c = GetParam();
    // The split totals 1000, the amount due back when five units are returned (5 x 500 - 1500).
    const ReglementEchange split{{"especes", Montant::unites(700)}, {"carte", Montant::unites(300)}};
    const auto r = service.echangerProduits("", {l(1, c.donnes, 500)}, {l(2, 1, 1500)}, split, c.avecAvoir);
    ASSERT_TRUE(r);
    EXPECT_EQ(compter("echanges_produits_reglements"), c.reglements);
    EXPECT_EQ(compter("echanges_produits_remboursements"), c.remboursements);
    EXPECT_EQ(compter("avoirs"), c.avoirs);
    // An empty customer name is stored as "Ordinaire".
    EXPECT_EQ(valeur("SELECT client_nom FROM echanges_produits"), "Ordinaire");
    if (c.avoirs) {
        const DbLigne a = sql("SELECT * FROM avoirs").lignes.value(0);
        EXPECT_EQ(a.texte("montant"), "1000.00");
        EXPECT_EQ(a.texte("motif"), QString::fromUtf8("Échange produit"));
        EXPECT_TRUE(a.estNull("date_expiration"));
        // Stored like every other credit note: an empty note, never NULL.
        EXPECT_FALSE(a.estNull("notes"));
        EXPECT_EQ(a.texte("notes"), "");
        EXPECT_EQ(a.entier("caisse_id"), 2);
        ASSERT_TRUE(r->avoirId);
        EXPECT_EQ(*r->avoirId, a.entier("id"));
        // The number is the row id padded to six digits, so id 7 gives AV-000007.
        EXPECT_EQ(r->avoirNumero, QStringLiteral("AV-%1").arg(a.entier("id"), 6, 10, QLatin1Char('0')));
        EXPECT_EQ(valeur("SELECT avoir_id FROM echanges_produits").toLongLong(), *r->avoirId);
    } else {
        EXPECT_FALSE(r->avoirId);
        // A NULL avoir_id reads as an empty string through valeur.
        EXPECT_EQ(valeur("SELECT avoir_id FROM echanges_produits"), "");
    }
}

// Against 1500 taken, three units at 500 balance out and write no settlement; two leave 500 to
// pay; five leave 1000 owed to the customer, refunded in two rows without the flag or turned into
// one credit note with it.
INSTANTIATE_TEST_SUITE_P(Cas, ReglementDeLEchange,
                         ::testing::Values(CasReglementEchange{"Equilibre", 3, true, 0, 0, 0},
                                           CasReglementEchange{"ComplementPaye", 2, true, 2, 0, 0},
                                           CasReglementEchange{"Rembourse", 5, false, 0, 2, 0},
                                           CasReglementEchange{"EnAvoir", 5, true, 0, 0, 1}),
                         [](const auto& info) { return std::string(info.param.nom); });

// Four units are asked of a stock of 3. The returned line would be valid alone, so product 1 still
// at 4 shows that both sides stand or fall together.
TEST_F(EchangeBase, UneUniteManquanteAnnuleTout) {
    EXPECT_THROW(service.echangerProduits("Awa", {l(1, 2, 500)}, {l(2, 4, 1500)}, {}, false),
                 StockInsuffisantException);
    EXPECT_EQ(compter("echanges_produits"), 0);
    EXPECT_EQ(compter("echanges_produits_lignes"), 0);
    EXPECT_EQ(compter("mouvements_stock"), 0);
    EXPECT_EQ(stock(1), "4.000");
    EXPECT_EQ(stock(2), "3.000");
}

TEST_F(EchangeBase, LignesSansQuantiteLaisseesDeCote) {
    // Zero and negative quantities are dropped first; with no line left on either side the call
    // returns an empty result instead of throwing.
    EXPECT_FALSE(service.echangerProduits("Awa", {l(1, 0, 500)}, {l(2, -1, 1500)}, {}, false));
    EXPECT_EQ(compter("echanges_produits"), 0);
    const auto r = service.echangerProduits("Awa", {l(1, 0, 500), l(1, 2, 500)}, {l(2, -1, 1500)}, {}, false);
    ASSERT_TRUE(r);
    // Only the two returned units remain, so the difference is 0 - 2 x 500.
    EXPECT_EQ(r->difference, Montant::unites(-1000));
    EXPECT_EQ(compter("echanges_produits_lignes"), 1);
    EXPECT_EQ(stock(2), "3.000");
}

TEST_F(EchangeBase, RefusAvantToutEcrit) {
    // Holds another right in place of 101, so the refusal comes from the missing right and not
    // from an empty session.
    SessionDeTest sansDroit{1, {110}, 2};
    EXPECT_THROW(EchangesProduitsService(db(), sansDroit).echangerProduits("", {l(1, 1, 500)}, {}, {}, false),
                 DroitRefuseException);
    // The amount matches the 1500 due, which leaves the unknown payment mode as the reason for the
    // refusal.
    EXPECT_THROW(service.echangerProduits("", {}, {l(2, 1, 1500)}, {{"cheque", Montant::unites(1500)}}, false),
                 ErreurMetier);
    // The lock carries user 1, the cashier's own id, and the exchange is refused all the same.
    sql("UPDATE caisses SET verrouillee_par = 1, verrouillee_depuis = NOW() WHERE id = 2");
    EXPECT_THROW(service.echangerProduits("", {l(1, 1, 500)}, {}, {}, false), CaisseVerrouilleeException);
    EXPECT_EQ(compter("echanges_produits"), 0);
}

TEST_F(EchangeBase, RelectureDuTicket) {
    const auto r =
        service.echangerProduits("Awa", {l(1, 5, 500)}, {l(2, 1, 1500)},
                                 {{"especes", Montant::unites(600)}, {"mobile", Montant::unites(400)}}, false);
    ASSERT_TRUE(r);
    ConfigCave cfg;
    cfg.nom = "Cave";
    const auto t = service.getEchangePourTicket(r->id, cfg);
    ASSERT_TRUE(t);
    // Not the "Awa Diallo" that this session caches in agent_nom_cache: the ticket's agent and the
    // stored name are different values.
    EXPECT_EQ(t->agent, "admin");
    EXPECT_EQ(t->echange.numero(), QStringLiteral("ECHP-%1").arg(r->id, 6, 10, QLatin1Char('0')));
    EXPECT_EQ(t->echange.clientNom, "Awa");
    // Negative means owed to the customer: 1500 - 5 x 500, matched by the 600 + 400 split.
    EXPECT_EQ(t->echange.difference, Montant::unites(-1000));
    ASSERT_EQ(t->echange.lignesRendues.size(), 1);
    EXPECT_EQ(t->echange.lignesRendues[0].nom, "Castel");
    EXPECT_EQ(t->echange.lignesRendues[0].quantite, Quantite::entiere(5));
    ASSERT_EQ(t->echange.lignesReprises.size(), 1);
    EXPECT_EQ(t->echange.lignesReprises[0].montant(), Montant::unites(1500));
    ASSERT_EQ(t->echange.reglement.size(), 2);
    // The split keeps the order in which it was entered, cash first.
    EXPECT_EQ(t->echange.reglement[0].first, "especes");
    EXPECT_EQ(t->echange.reglement[1].second, Montant::unites(400));
    EXPECT_FALSE(t->echange.avoirNumero);
    // An unknown id gives an empty result, not an exception.
    EXPECT_FALSE(service.getEchangePourTicket(r->id + 9, cfg));
}

// Six digits is a minimum width: a longer id is printed whole, never cut.
TEST(NumeroEchange, SurSixChiffres) {
    EXPECT_EQ(echanges::numero(42), "ECHP-000042");
    EXPECT_EQ(echanges::numero(1234567), "ECHP-1234567");
}

}  // namespace
