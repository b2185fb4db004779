/*
 * Runs the sale service against a MySQL test database and checks what each call leaves in the
 * tables. A test builds a cart from stored products, passes it to saveVente, then reads folios,
 * lines, payments, stock movements, stock and balances back with plain SQL. An accepted sale
 * writes two linked folios: the encaissement carries the money, the commande carries the goods.
 * Refusals and failures must leave those tables, the stock and the balances as they were. The last
 * tests cover the product list and the day's products.
 */
#include "services/vente/vente_service.h"

#include "platform/journal.h"
#include "services/caisse/caisse_service.h"
#include "services/clients/clients_service.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"
#include "session_de_test.h"
#include "support/db/base_de_test.h"

#include <QScopeGuard>

#include <ostream>

using testsupport::BaseDeDonneesTest;

namespace {

Montant francs(int64_t u) { return Montant::unites(u); }

// Seeds one till and three products for each test, then offers helpers that build a sale and read
// the result back. Stocks and balances are returned as the text MySQL gives, so an expected value
// must include its decimals, such as "8.000" or "0.00".
class VenteServiceBase : public BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        // A skip in the base set-up only returns from that function, so this one has to stop by
        // itself before it sends any SQL.
        if (IsSkipped()) return;
        sql("INSERT INTO caisses (id, nom) VALUES (2, 'Caisse 1')");
        // The stocks are chosen for the tests: product 1 has room for the usual sale of 2, while
        // product 2 holds a single unit, so selling 2 of it must fail.
        sql("INSERT INTO tarifs (id, nom, pv_standard, stock_actuel, qte_par_casier) VALUES "
            "(1, 'Castel', 3500, 10, 12), (2, 'Flag', 1000, 1, 24)");
        // Product 3 has no stock at all but carries the flag that lets it be sold below zero.
        sql("INSERT INTO tarifs (id, nom, pv_standard, stock_actuel, vente_a_decouvert) VALUES (3, 'Eau', 500, 0, 1)");
    }

    // The product is read from the table at the time of the call, so the line is a snapshot: a
    // later UPDATE does not reach it. The product must exist, since first() needs a row. The price
    // is free and need not match pv_standard.
    LigneVente ligne(qint64 produitId, int64_t quantite, int64_t prix, bool lot = false) {
        LigneVente l;
        const DbResultat r = sql("SELECT * FROM tarifs WHERE id = :id", {{"id", produitId}});
        l.produit = StockProduit::fromJson(r.lignes.first());
        l.quantite = Quantite::entiere(quantite);
        l.prixUnitaire = francs(prix);
        l.venteEnLot = lot;
        return l;
    }
    // The cash part and the total paid are set to the same amount. A test that splits the payment
    // must overwrite montantEspeces itself and keep montantPaye equal to the sum of the parts.
    VenteDirecte venteEspeces(QList<LigneVente> lignes, int64_t paye) {
        VenteDirecte v;
        v.lignes = std::move(lignes);
        v.montantEspeces = francs(paye);
        v.montantPaye = francs(paye);
        return v;
    }
    // The balance is positive when the client owes money and negative when the client holds
    // credit. The highest id is the new row, because a test creates one client at most.
    qint64 client(const QString& soldeInitial) {
        sql("INSERT INTO clients (nom, type_client, solde) VALUES ('Maquis Soleil', 'standard', :s)",
            {{"s", soldeInitial}});
        return valeur("SELECT MAX(id) FROM clients").toLongLong();
    }
    QString stock(qint64 id) { return valeur("SELECT stock_actuel FROM tarifs WHERE id = :id", {{"id", id}}); }
    QString solde(qint64 id) { return valeur("SELECT solde FROM clients WHERE id = :id", {{"id", id}}); }
    // Every document and movement a sale writes.
    qint64 ecritures() {
        // Counts cannot be negative, so a sum of zero proves all four tables empty. Stock and
        // client balance are not rows of their own here and need separate checks.
        return compter("folios") + compter("folio_lignes") + compter("paiements") + compter("mouvements_stock");
    }
    QList<std::pair<QString, QString>> paiements() {
        QList<std::pair<QString, QString>> p;
        for (const DbLigne& l : sql("SELECT mode_reglement, montant_paye FROM paiements ORDER BY id").lignes)
            p.append({l.texte("mode_reglement"), l.texte("montant_paye")});
        return p;
    }
    // The next id the folios table would give: a sale refused before its transaction consumes none.
    qint64 prochainFolio() {
        // MySQL may answer AUTO_INCREMENT from cached table statistics. Without this refresh, the
        // values read before and after a sale could be equal even though an id had been used.
        sql("ANALYZE TABLE folios");
        return valeur(
                   "SELECT AUTO_INCREMENT FROM information_schema.tables "
                   "WHERE table_schema = DATABASE() AND table_name = 'folios'")
            .toLongLong();
    }

    // Built before the service, whose constructor takes it; members are initialised in the order
    // they are declared. The user is 1 and the till is 2, the one inserted in SetUp. Code 101 is
    // the one a sale requires.
    SessionDeTest session{1, {101, 110}, 2};
    VenteService service{db(), session};
};

// Two units at 3500 make 7000; the customer hands over 10000 and gets 3000 back. The encaissement
// keeps the 10000 received, while the payment row keeps only the 7000 that stays in the till.
TEST_F(VenteServiceBase, VenteEnEspecesAvecRendu) {
    const auto ids = service.saveVente(venteEspeces({ligne(1, 2, 3500)}, 10000));
    ASSERT_TRUE(ids);

    const DbLigne enc = sql("SELECT * FROM folios WHERE id = :id", {{"id", ids->encaissementId}}).lignes.value(0);
    EXPECT_EQ(enc.texte("type_folio"), "encaissement");
    EXPECT_EQ(enc.texte("statut"), "ferme");
    // With no client, the client columns must be NULL, not empty text or 0.
    EXPECT_TRUE(enc.estNull("client_id"));
    EXPECT_TRUE(enc.estNull("client_nom_cache"));
    EXPECT_TRUE(enc.estNull("client_tel_cache"));
    EXPECT_TRUE(enc.estNull("client_affinite_id"));
    EXPECT_EQ(enc.entier("cree_par"), 1);
    EXPECT_EQ(enc.texte("agent_nom_cache"), "Awa Diallo");
    EXPECT_EQ(enc.entier("caisse_id"), 2);
    EXPECT_EQ(enc.texte("montant_total"), "7000.00");
    EXPECT_EQ(enc.texte("remise"), "0.00");
    EXPECT_EQ(enc.texte("montant_paye"), "10000.00");
    EXPECT_EQ(enc.texte("mode_paiement"), "especes");
    EXPECT_EQ(enc.texte("vers_compte"), "0.00");
    EXPECT_EQ(enc.texte("solde_utilise"), "0.00");
    EXPECT_FALSE(enc.estNull("date_fermeture"));
    EXPECT_FALSE(enc.estNull("date_encaissement"));

    // A direct sale is closed and delivered at once, so the commande is born "ferme" and "livre".
    // It points to its encaissement through encaissement_id and leaves its own payment columns
    // NULL.
    const DbLigne cmd = sql("SELECT * FROM folios WHERE id = :id", {{"id", ids->commandeId}}).lignes.value(0);
    EXPECT_EQ(cmd.texte("type_folio"), "commande");
    EXPECT_EQ(cmd.texte("statut"), "ferme");
    EXPECT_EQ(cmd.entier("encaissement_id"), ids->encaissementId);
    EXPECT_EQ(cmd.texte("statut_livraison"), "livre");
    EXPECT_EQ(cmd.texte("montant_total"), "7000.00");
    EXPECT_EQ(cmd.entier("caisse_id"), 2);
    EXPECT_TRUE(cmd.estNull("montant_paye"));
    EXPECT_TRUE(cmd.estNull("serveur_id"));
    EXPECT_TRUE(cmd.estNull("serveur_nom_cache"));
    EXPECT_TRUE(cmd.estNull("date_encaissement"));
    EXPECT_EQ(compter("folios"), 2);

    const auto lignes = sql("SELECT * FROM folio_lignes").lignes;
    ASSERT_EQ(lignes.size(), 1);
    // Lines belong to the commande and payments to the encaissement. Swapping the two ids would
    // still give the right row counts, so both links are checked.
    EXPECT_EQ(lignes[0].entier("folio_id"), ids->commandeId);
    EXPECT_EQ(lignes[0].entier("boisson_id"), 1);
    EXPECT_EQ(lignes[0].texte("type"), "boisson");
    EXPECT_EQ(lignes[0].texte("description"), "Castel");
    EXPECT_EQ(lignes[0].texte("quantite"), "2.000");
    EXPECT_EQ(lignes[0].texte("qte_livree"), "2.000");
    EXPECT_EQ(lignes[0].texte("prix_unitaire"), "3500.00");
    EXPECT_EQ(lignes[0].texte("montant"), "7000.00");
    EXPECT_EQ(lignes[0].texte("vente_en_lot"), "0");

    EXPECT_EQ(stock(1), "8.000");
    const auto mvt = sql("SELECT * FROM mouvements_stock").lignes;
    ASSERT_EQ(mvt.size(), 1);
    EXPECT_EQ(mvt[0].entier("boisson_id"), 1);
    EXPECT_EQ(mvt[0].texte("type_mouvement"), "sortie");
    EXPECT_EQ(mvt[0].texte("quantite"), "2.000");
    EXPECT_EQ(mvt[0].texte("motif"), "Vente");
    // The stock movement is traced back to the commande, not to the encaissement, through this
    // text reference.
    EXPECT_EQ(mvt[0].texte("reference"), QStringLiteral("F#%1").arg(ids->commandeId));

    const auto pay = sql("SELECT * FROM paiements").lignes;
    ASSERT_EQ(pay.size(), 1);
    EXPECT_EQ(pay[0].entier("folio_id"), ids->encaissementId);
    // The payment row excludes the change: 10000 received minus 3000 returned.
    EXPECT_EQ(pay[0].texte("montant"), "7000.00");
    EXPECT_EQ(pay[0].texte("montant_paye"), "7000.00");
    EXPECT_EQ(pay[0].texte("mode_reglement"), "especes");
}

// The lines add up to 2 x 3500 + 3000 = 10000, against 6000 in cash and 5000 by mobile. The 1000
// of change comes out of the cash part, which leaves 5000 for each mode.
TEST_F(VenteServiceBase, PaiementMixteEtServeur) {
    VenteDirecte v = venteEspeces({ligne(1, 2, 3500), ligne(2, 1, 3000, true)}, 11000);
    v.montantEspeces = francs(6000);
    v.montantMobile = francs(5000);
    v.serveurId = 1;
    v.serveurNom = "Paul Kra";
    const auto ids = service.saveVente(v);
    ASSERT_TRUE(ids);
    EXPECT_EQ(valeur("SELECT mode_paiement FROM folios WHERE id = :id", {{"id", ids->encaissementId}}), "mixte");
    EXPECT_EQ(valeur("SELECT serveur_nom_cache FROM folios WHERE id = :id", {{"id", ids->commandeId}}), "Paul Kra");
    EXPECT_EQ(paiements(), (QList<std::pair<QString, QString>>{{"especes", "5000.00"}, {"mobile", "5000.00"}}));
    EXPECT_EQ(valeur("SELECT vente_en_lot FROM folio_lignes WHERE boisson_id = 2"), "1");
    EXPECT_EQ(compter("mouvements_stock", "reference = :r", {{"r", QStringLiteral("F#%1").arg(ids->commandeId)}}), 2);
    // The lot flag is stored with the line but does not multiply the quantity: the stock drops by
    // 1, not by the 24 of qte_par_casier.
    EXPECT_EQ(stock(2), "0.000");
}

// Sales on a client account: the balance moves by the unpaid rest, the credit used and the amount
// kept on account, and the payment rows never carry what went to the account.
struct CasCompte {
    // Used as the suffix of the generated test name, so it must be unique within the suite and
    // hold only letters and digits.
    const char* nom;
    const char* soldeAvant;
    const char* mode;
    // Whole francs. The cash part equals the total paid in each case below, as no other means of
    // payment is used.
    int64_t paye, especes, soldeUtilise, versCompte;
    const char* soldeApres;
    // The mode sent and the mode stored differ for cash: "cash" goes in and "especes" is written,
    // while "credit" is kept as it is.
    const char* modeStocke;
    QList<std::pair<QString, QString>> paiements;
};
// GoogleTest finds this overload by argument type and prints the case name in failure reports
// instead of the raw bytes of the struct.
void PrintTo(const CasCompte& c, std::ostream* os) { *os << c.nom; }

class VenteSurCompte : public VenteServiceBase, public ::testing::WithParamInterface<CasCompte> {};

// The sale is worth 10000 in each case. The expected balance is the old one, plus what stays
// unpaid, plus the credit used, minus the amount kept on account.
TEST_P(VenteSurCompte, SoldeEtPaiements) {
    const CasCompte& c = GetParam();
    const qint64 id = client(c.soldeAvant);
    VenteDirecte v = venteEspeces({ligne(1, 2, 5000)}, c.paye);  // 10 000
    v.clientId = id;
    v.modePaiement = c.mode;
    v.montantEspeces = francs(c.especes);
    v.soldeUtilise = francs(c.soldeUtilise);
    v.versCompte = francs(c.versCompte);
    const auto ids = service.saveVente(v);
    ASSERT_TRUE(ids);
    EXPECT_EQ(solde(id), c.soldeApres);
    const DbLigne enc = sql("SELECT * FROM folios WHERE id = :id", {{"id", ids->encaissementId}}).lignes.value(0);
    EXPECT_EQ(enc.texte("mode_paiement"), c.modeStocke);
    EXPECT_EQ(enc.entier("client_id"), id);
    // The client is linked by id alone; the cached name stays NULL even though the client has one.
    EXPECT_TRUE(enc.estNull("client_nom_cache"));
    EXPECT_EQ(enc.montant("vers_compte"), francs(c.versCompte));
    EXPECT_EQ(enc.montant("solde_utilise"), francs(c.soldeUtilise));
    EXPECT_EQ(valeur("SELECT client_id FROM folios WHERE id = :id", {{"id", ids->commandeId}}).toLongLong(), id);
    EXPECT_EQ(paiements(), c.paiements);
}

// CreditSansRien: 1500 + 10000 = 11500, with no payment row since nothing was paid. CreditUtilise:
// 3000 of credit leaves 7000 to pay and brings -3000 to 0. TropPercuSurLeCompte: of 13000
// received, 3000 goes to the account and 10000 to the payment. CreditUtiliseEtGarde: -3000 + 3000
// - 3000 stays at -3000, and the payment is 10000 - 3000 = 7000.
INSTANTIATE_TEST_SUITE_P(
    Cas, VenteSurCompte,
    ::testing::Values(
        CasCompte{"CreditAvecAvance", "0", "credit", 4000, 4000, 0, 0, "6000.00", "credit", {{"especes", "4000.00"}}},
        CasCompte{"CreditSansRien", "1500", "credit", 0, 0, 0, 0, "11500.00", "credit", {}},
        CasCompte{"CreditUtilise", "-3000", "cash", 7000, 7000, 3000, 0, "0.00", "especes", {{"especes", "7000.00"}}},
        CasCompte{"TropPercuSurLeCompte",
                  "0",
                  "cash",
                  13000,
                  13000,
                  0,
                  3000,
                  "-3000.00",
                  "especes",
                  {{"especes", "10000.00"}}},
        CasCompte{"CreditUtiliseEtGarde",
                  "-3000",
                  "cash",
                  10000,
                  10000,
                  3000,
                  3000,
                  "-3000.00",
                  "especes",
                  {{"especes", "7000.00"}}}),
    [](const auto& info) { return std::string(info.param.nom); });

// Without a client there is no balance to move, so both account amounts are stored as zero. The
// payment is 7000 - 1000 = 6000; the 3000 meant for the account does not add to it.
TEST_F(VenteServiceBase, MontantsSurCompteSansClientIgnores) {
    VenteDirecte v = venteEspeces({ligne(1, 2, 3500)}, 10000);
    v.versCompte = francs(3000);
    v.soldeUtilise = francs(1000);
    const auto ids = service.saveVente(v);
    ASSERT_TRUE(ids);
    EXPECT_EQ(valeur("SELECT vers_compte FROM folios WHERE id = :id", {{"id", ids->encaissementId}}), "0.00");
    EXPECT_EQ(valeur("SELECT solde_utilise FROM folios WHERE id = :id", {{"id", ids->encaissementId}}), "0.00");
    // The credit used still lowers the amount due, so the change is larger.
    EXPECT_EQ(paiements(), (QList<std::pair<QString, QString>>{{"especes", "6000.00"}}));
}

// 3500 - 5000 is clamped to 0 instead of going negative. Both folios still record the full
// discount of 5000, and an amount of zero produces no payment row.
TEST_F(VenteServiceBase, RemiseSuperieureAuBrutDonneZero) {
    VenteDirecte v = venteEspeces({ligne(1, 1, 3500)}, 0);
    v.montantRemise = francs(5000);
    const auto ids = service.saveVente(v);
    ASSERT_TRUE(ids);
    for (qint64 id : {ids->encaissementId, ids->commandeId}) {
        EXPECT_EQ(valeur("SELECT montant_total FROM folios WHERE id = :id", {{"id", id}}), "0.00");
        EXPECT_EQ(valeur("SELECT remise FROM folios WHERE id = :id", {{"id", id}}), "5000.00");
    }
    EXPECT_EQ(compter("paiements"), 0);
}

// The first line could be served (2 out of 10) and only the second fails (2 out of 1). Selling on
// credit to a client brings the balance into the check that the whole sale is undone.
TEST_F(VenteServiceBase, StockManquantSurLaDeuxiemeLigneAnnuleTout) {
    const qint64 id = client("0");
    VenteDirecte v = venteEspeces({ligne(1, 2, 3500), ligne(2, 2, 1000)}, 0);
    v.clientId = id;
    v.modePaiement = "credit";
    // A try block is used instead of EXPECT_THROW because the message matters too. An exception of
    // another type escapes the catch and fails the test.
    try {
        service.saveVente(v);
        FAIL() << "vente acceptée sans stock";
    } catch (const StockInsuffisantException& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("Stock insuffisant pour \"Flag\" — un autre utilisateur vient "
                                                 "peut-être de vendre le reste. Veuillez rafraîchir et réessayer."));
    }
    EXPECT_EQ(ecritures(), 0);
    EXPECT_EQ(stock(1), "10.000");
    EXPECT_EQ(stock(2), "1.000");
    EXPECT_EQ(solde(id), "0.00");
}

// Selling 4 from a stock of 0 must store -4, not stop at 0.
TEST_F(VenteServiceBase, VenteADecouvertPasseSousZero) {
    ASSERT_TRUE(service.saveVente(venteEspeces({ligne(3, 4, 500)}, 2000)));
    EXPECT_EQ(stock(3), "-4.000");
}

// The line has to be built before the UPDATE: its copy of the product still allows the sale while
// the row no longer does, and the row must win.
TEST_F(VenteServiceBase, LeDrapeauDeLaBaseDecideDuControle) {
    // The till still believes the product may be sold without stock.
    LigneVente l = ligne(3, 1, 500);
    sql("UPDATE tarifs SET vente_a_decouvert = 0 WHERE id = 3");
    EXPECT_THROW(service.saveVente(venteEspeces({l}, 500)), StockInsuffisantException);
    EXPECT_EQ(stock(3), "0.000");
}

// A lock taken 10 minutes ago blocks the sale, whereas one of 31 minutes no longer counts. The
// lock belongs to user 1, who is also the seller, so holding it gives no exemption.
TEST_F(VenteServiceBase, CaisseEnClotureRefuseAvantLaTransaction) {
    sql("UPDATE caisses SET verrouillee_par = 1, verrouillee_depuis = NOW() - INTERVAL 10 MINUTE WHERE id = 2");
    // MySQL does not hand back an auto-increment id when a transaction rolls back. An unchanged
    // counter therefore proves more than empty tables: no folio was inserted and then undone.
    const qint64 avant = prochainFolio();
    try {
        service.saveVente(venteEspeces({ligne(1, 1, 3500)}, 3500));
        FAIL() << "vente acceptée sur une caisse en clôture";
    } catch (const CaisseVerrouilleeException& e) {
        EXPECT_EQ(e.message(), "Cette caisse est en cours de clôture par Administrateur, veuillez patienter.");
    }
    EXPECT_EQ(ecritures(), 0);
    EXPECT_EQ(prochainFolio(), avant);  // no insert was even attempted
    EXPECT_EQ(stock(1), "10.000");

    // Only the age of the lock changes; verrouillee_par stays set. The same sale now passes and
    // takes the stock from 10 to 9.
    sql("UPDATE caisses SET verrouillee_depuis = NOW() - INTERVAL 31 MINUTE WHERE id = 2");
    EXPECT_TRUE(service.saveVente(venteEspeces({ligne(1, 1, 3500)}, 3500)));
    EXPECT_EQ(stock(1), "9.000");
}

struct CasRefus {
    const char* nom;
    int64_t quantite;
    // An absent id and an id of 0 are different cases: the first means no client was attached, the
    // second that the client's account could not be found or created. Each has its own message.
    std::optional<qint64> clientId;
    const char* mode;
    const char* message;
};
void PrintTo(const CasRefus& c, std::ostream* os) { *os << c.nom; }

class VenteRefusee : public VenteServiceBase, public ::testing::WithParamInterface<CasRefus> {};

// The first line is valid in each case and the quantity under test sits on the second. A check
// that stopped at the first line, or ran while lines were being written, would be caught here.
TEST_P(VenteRefusee, RienNestEcrit) {
    const CasRefus& c = GetParam();
    VenteDirecte v = venteEspeces({ligne(1, 1, 3500), ligne(2, c.quantite, 1000)}, 0);
    v.clientId = c.clientId;
    v.modePaiement = c.mode;
    const qint64 avant = prochainFolio();
    try {
        service.saveVente(v);
        FAIL() << "vente acceptée";
    } catch (const VenteRefuseeException& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
    }
    EXPECT_EQ(ecritures(), 0);
    EXPECT_EQ(prochainFolio(), avant);
    EXPECT_EQ(stock(1), "10.000");
}

// The two quantity cases are cash sales, so they do not depend on the client rules. The two credit
// cases use a valid quantity of 1, so only the missing account can cause the refusal.
INSTANTIATE_TEST_SUITE_P(
    Cas, VenteRefusee,
    ::testing::Values(
        CasRefus{"QuantiteNulle", 0, std::nullopt, "cash",
                 "Quantité invalide pour \"Flag\" : elle doit être supérieure à 0."},
        CasRefus{"QuantiteNegative", -3, std::nullopt, "cash",
                 "Quantité invalide pour \"Flag\" : elle doit être supérieure à 0."},
        CasRefus{"ClientNonEnregistre", 1, 0, "credit",
                 "Le compte du client n'a pas pu être trouvé ni créé : la vente n'a pas été enregistrée. "
                 "Veuillez réessayer."},
        CasRefus{"CreditSansClient", 1, std::nullopt, "credit",
                 "Une vente à crédit doit être rattachée à un compte client : la vente n'a pas été enregistrée."}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(VenteServiceBase, CreditDePassageQuandLeClientNaPuEtreCree) {
    // The walk-in road: the client service fails and stores no client; an id 0 is no account.
    SessionDeTest caissier{1, {101}};
    ClientsService clients(db(), caissier);
    sql("RENAME TABLE clients TO clients_de_cote");
    {
        // The inner block puts the table back before the sale is attempted. Otherwise the sale
        // could fail on the missing table instead of on the client id of 0.
        const auto remettre = qScopeGuard([this] { sql("RENAME TABLE clients_de_cote TO clients"); });
        EXPECT_THROW(clients.trouverOuCreerClient("Moussa", ""), DbErreur);
    }
    VenteDirecte v = venteEspeces({ligne(1, 2, 3500)}, 0);
    v.clientId = 0;
    v.modePaiement = "credit";
    EXPECT_THROW(service.saveVente(v), VenteRefuseeException);
    EXPECT_EQ(ecritures(), 0);
}

// The id is set and is not 0, but no client row has it, as when another post deletes the account
// during the sale. The credit would have no balance to go to, so the whole sale is refused.
TEST_F(VenteServiceBase, CompteSupprimeEntreTempsAnnuleLaVente) {
    VenteDirecte v = venteEspeces({ligne(1, 2, 3500)}, 0);
    v.clientId = 777;
    v.modePaiement = "credit";
    EXPECT_THROW(service.saveVente(v), VenteRefuseeException);
    EXPECT_EQ(ecritures(), 0);
    EXPECT_EQ(stock(1), "10.000");
}

// This session has code 110 but lacks 101. The cart, the stock and the payment are all valid,
// which leaves the missing right as the cause.
TEST_F(VenteServiceBase, DroitDeVenteExige) {
    SessionDeTest sansDroit{1, {110}};
    EXPECT_THROW(VenteService(db(), sansDroit).saveVente(venteEspeces({ligne(1, 1, 3500)}, 3500)),
                 DroitRefuseException);
    EXPECT_EQ(ecritures(), 0);
}

// An empty cart gives an empty result rather than an exception, even when an amount was paid.
TEST_F(VenteServiceBase, PanierVideNeFaitRien) {
    EXPECT_FALSE(service.saveVente(venteEspeces({}, 1000)));
    EXPECT_EQ(ecritures(), 0);
}

TEST_F(VenteServiceBase, EchecEnCoursDeTransactionNeLaisseRien) {
    sql("RENAME TABLE paiements TO paiements_de_cote");
    // RENAME TABLE commits on its own and no rollback undoes it, so the guard restores the name
    // however the test ends.
    const auto remettre = qScopeGuard([this] { sql("RENAME TABLE paiements_de_cote TO paiements"); });
    journal::Capture capture;
    // The database's failure comes out as such, for the till to say the sale is not recorded.
    EXPECT_THROW(service.saveVente(venteEspeces({ligne(1, 2, 3500)}, 7000)), DbErreur);
    EXPECT_TRUE(capture.contient("saveVente error: MySQL 1146"));
    // The payments table is renamed at this point, so ecritures() would itself fail; the other
    // three tables are counted directly.
    EXPECT_EQ(compter("folios") + compter("folio_lignes") + compter("mouvements_stock"), 0);
    EXPECT_EQ(stock(1), "10.000");
}

TEST_F(VenteServiceBase, ProduitsActifsParNom) {
    // The inactive product must not be listed. The order expected below is by name, which gives
    // ids 1, 3, 2 and so cannot be mistaken for id order.
    sql("INSERT INTO tarifs (id, nom, actif, image_data) VALUES (4, 'Ancien', 0, NULL)");
    sql("UPDATE tarifs SET image_data = 'aW1n' WHERE id = 1");
    const auto sans = service.getProduits();
    QStringList noms;
    for (const auto& p : sans) noms << p.nom;
    EXPECT_EQ(noms, QStringList({"Castel", "Eau", "Flag"}));
    // The row does hold an image, but it is left out unless the caller asks for it by passing
    // true.
    EXPECT_FALSE(sans.first().imageData.has_value());
    EXPECT_EQ(sans.first().stockActuel, Quantite::entiere(10));
    EXPECT_TRUE(sans.at(1).venteADecouvert);
    EXPECT_EQ(service.getProduits(true).first().imageData, QStringLiteral("aW1n"));
}

TEST_F(VenteServiceBase, ProduitsDuJour) {
    // The inactive product starts with its flag at 1, which shows that neither call below touches
    // it.
    sql("INSERT INTO tarifs (id, nom, actif, disponible_jour) VALUES (4, 'Ancien', 0, 1)");
    const auto jour = [this](qint64 id) {
        return valeur("SELECT disponible_jour FROM tarifs WHERE id = :id", {{"id", id}});
    };
    // The list replaces the earlier choice: active products named in it get 1 and the other active
    // ones get 0. An empty list therefore clears all the active ones.
    ASSERT_NO_THROW(service.definirProduitsDuJour({1, 3}));
    EXPECT_EQ(jour(1), "1");
    EXPECT_EQ(jour(2), "0");
    EXPECT_EQ(jour(3), "1");
    EXPECT_EQ(jour(4), "1");
    ASSERT_NO_THROW(service.definirProduitsDuJour({}));
    EXPECT_EQ(jour(1), "0");
    EXPECT_EQ(jour(3), "0");
    EXPECT_EQ(jour(4), "1");  // inactive products keep theirs
}

// A failed update must reach the caller as an exception as well as the log; a silent return would
// look like a saved choice.
TEST_F(VenteServiceBase, ProduitsDuJourEnEchecLeDit) {
    sql("RENAME TABLE tarifs TO tarifs_de_cote");
    const auto remettre = qScopeGuard([this] { sql("RENAME TABLE tarifs_de_cote TO tarifs"); });
    journal::Capture capture;
    EXPECT_THROW(service.definirProduitsDuJour({1}), DbErreur);
    EXPECT_TRUE(capture.contient("VenteService.definirProduitsDuJour error: MySQL 1146"));
}

}  // namespace
