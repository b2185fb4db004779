/*
 * Runs the product return service against a real test database, from recording a return through
 * cancelling it to listing and reprinting it. The shared fixture seeds a register, products and a
 * client, then hands the service a fake session and a fixed clock, so rights and times are known
 * in advance. Tests mostly call the service first and then read the tables back with plain SQL,
 * which checks the rows written and not just the returned value. Stock, client balance and stock
 * movements must change together, so they are checked side by side.
 */
#include "services/retours/retour_produit_service.h"

#include "services/caisse/caisse_service.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"
#include "session_de_test.h"
#include "support/db/base_de_test.h"

#include <atomic>
#include <barrier>
#include <memory>
#include <ostream>
#include <thread>
#include <vector>

using testsupport::BaseDeDonneesTest;

namespace {

// Overrides the administrator flag alone. The list of rights still comes from the constructor, so
// tests must pass the needed rights for an administrator too.
class SessionAdministrateur : public SessionDeTest {
public:
    using SessionDeTest::SessionDeTest;
    bool estAdmin() const override { return true; }
};

// Register 2, three products with 10 in the shop, a client owing 5 000.
class RetourBase : public BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this check
        // the inserts below would still run.
        if (IsSkipped()) return;
        sql("INSERT INTO caisses (id, nom) VALUES (2, 'Caisse 1')");
        sql("INSERT INTO tarifs (id, nom, pv_standard, stock_actuel, qte_par_casier) VALUES "
            "(1, 'Castel', 500, 10, 12), (2, 'Flag', 700, 10, 12), (3, 'Eau', 300, 10, 6)");
        sql("INSERT INTO clients (id, nom, telephone, solde) VALUES (7, 'Koffi', '0712345678', 5000)");
    }
    // The name is built as P1, P2 and so on, unlike the names in the tarifs table, so a test that
    // reads back "Castel" proves the name came from the table. The price is the caller's and is
    // not looked up.
    static LigneRetour ligne(qint64 produit, double quantite, qint64 prix) {
        StockProduit p;
        p.id = produit;
        p.nom = QStringLiteral("P%1").arg(produit);
        return {p, Quantite::depuisDouble(quantite), Montant::unites(prix)};
    }
    // Records with fixed defaults: a day before the clock's own day, a note padded with spaces to
    // show trimming, no waiter id and an empty waiter name.
    std::optional<qint64> retour(RetourProduitService& s, QList<LigneRetour> lignes, const QString& mode = "especes",
                                 std::optional<qint64> client = std::nullopt) {
        return s.saveRetour(client, QDate(2026, 3, 9), lignes, mode, "  casse  ", std::nullopt, "");
    }
    // Returns the column as text, so expected values carry three decimals, such as "12.000".
    QString stock(qint64 id) { return valeur("SELECT stock_actuel FROM tarifs WHERE id = :id", {{"id", id}}); }

    // The clock stands on 10 March while returns are recorded for 9 March, so a stored time shows
    // which part came from the argument and which from the clock.
    HorlogeFixe horloge{QDateTime(QDate(2026, 3, 10), QTime(14, 30, 15))};
    // User 1 on register 2. The tests below show that a session holding only 117 can cancel, while
    // one holding only 104 cannot.
    SessionDeTest caissier{1, {104, 117}, 2};
    // Must stay declared after the session and the clock: members are built in declaration order,
    // and this one takes both in its constructor.
    RetourProduitService service{db(), caissier, horloge};
};

// The total is 2 × 500 + 1.5 × 700 + 1 × 300 = 2350, taken off the client's balance once for the
// whole group, while stock and movements are handled line by line.
TEST_F(RetourBase, TroisLignesUnGroupeLeStockEtLeSolde) {
    const auto g = retour(service, {ligne(1, 2, 500), ligne(2, 1.5, 700), ligne(3, 1, 300)}, "compte", 7);
    ASSERT_TRUE(g);
    const DbResultat rows = sql("SELECT * FROM retour_produit ORDER BY id");
    ASSERT_EQ(rows.lignes.size(), 3);
    // The group takes the id of its first row; later tests rely on this to pick out the other
    // rows.
    EXPECT_EQ(rows.lignes[0].entier("id"), *g);
    for (const DbLigne& l : rows.lignes) {
        EXPECT_EQ(l.entier("groupe_id"), *g);
        EXPECT_EQ(l.texte("statut"), "valide");
        EXPECT_EQ(l.texte("mode_remboursement"), "compte");
        EXPECT_EQ(l.texte("notes"), "casse");
        EXPECT_EQ(l.entier("caisse_id"), 2);
        EXPECT_EQ(l.entier("cree_par"), 1);
        EXPECT_TRUE(l.estNull("serveur_nom_cache"));
        // The day picked, the time of validation.
        EXPECT_EQ(l.texte("created_at"), "2026-03-09 14:30:15");
    }
    EXPECT_EQ(rows.lignes[1].texte("montant"), "1050.00");
    EXPECT_EQ(stock(1), "12.000");
    EXPECT_EQ(stock(2), "11.500");
    EXPECT_EQ(stock(3), "11.000");
    EXPECT_EQ(valeur("SELECT solde FROM clients WHERE id = 7"), "2650.00");  // 5 000 − 2 350
    const DbResultat m = sql("SELECT * FROM mouvements_stock ORDER BY id");
    ASSERT_EQ(m.lignes.size(), 3);
    // Each movement refers to the id of its own return row, not to the group id.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m.lignes[i].texte("type_mouvement"), "entree");
        EXPECT_EQ(m.lignes[i].texte("motif"), "Retour client");
        EXPECT_EQ(m.lignes[i].texte("reference"), QStringLiteral("RET-%1").arg(rows.lignes[i].entier("id")));
    }
}

struct CasSoldeRetour {
    const char* nom;
    const char* mode;
    std::optional<qint64> client;
    qint64 prix;
    const char* solde;
};
// GoogleTest finds this by argument lookup and prints the case name in failures instead of the raw
// bytes of the struct.
void PrintTo(const CasSoldeRetour& c, std::ostream* os) { *os << c.nom; }

class SoldeApresRetour : public RetourBase, public ::testing::WithParamInterface<CasSoldeRetour> {};

// Each case returns two units of product 1, so at a price of 500 the refund is 1000.
TEST_P(SoldeApresRetour, SeulLeCompteDUnClientBouge) {
    const CasSoldeRetour& c = GetParam();
    ASSERT_TRUE(retour(service, {ligne(1, 2, c.prix)}, c.mode, c.client));
    EXPECT_EQ(valeur("SELECT solde FROM clients WHERE id = 7"), c.solde);
    EXPECT_EQ(valeur("SELECT mode_remboursement FROM retour_produit"), c.mode);
}

// Only the first case moves the balance, 5000 − 1000 = 4000. Account mode without a client is
// accepted and leaves Koffi alone, and a price of zero is accepted too, unlike the negative price
// refused in the next test.
INSTANTIATE_TEST_SUITE_P(Cas, SoldeApresRetour,
                         ::testing::Values(CasSoldeRetour{"CompteClient", "compte", 7, 500, "4000.00"},
                                           CasSoldeRetour{"CompteSansClient", "compte", std::nullopt, 500, "5000.00"},
                                           CasSoldeRetour{"TotalNul", "compte", 7, 0, "5000.00"},
                                           CasSoldeRetour{"Especes", "especes", 7, 500, "5000.00"}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(RetourBase, RefusSansRienEcrire) {
    // An empty list is the one refusal here that gives an empty result instead of an exception.
    EXPECT_FALSE(retour(service, {}));
    // The first line is valid and the second has no quantity. The whole return is refused, and the
    // row count at the end proves the valid line was not kept.
    EXPECT_THROW(retour(service, {ligne(1, 1, 500), ligne(2, 0, 700)}), RetourRefuseException);
    EXPECT_THROW(retour(service, {ligne(1, 1, -500)}), RetourRefuseException);
    EXPECT_THROW(retour(service, {ligne(1, 1, 500)}, "cheque"), RetourRefuseException);
    SessionDeTest sansDroit{1, {101}, 2};
    RetourProduitService refuse(db(), sansDroit, horloge);
    EXPECT_THROW(retour(refuse, {ligne(1, 1, 500)}), DroitRefuseException);
    // The lock belongs to user 1, the same user as the session, so even the holder of the lock
    // cannot record a return.
    sql("UPDATE caisses SET verrouillee_par = 1, verrouillee_depuis = NOW() WHERE id = 2");
    EXPECT_THROW(retour(service, {ligne(1, 1, 500)}), CaisseVerrouilleeException);
    // Checked once after all the refusals: a single row or unit of stock left behind by one of
    // them fails here.
    EXPECT_EQ(compter("retour_produit"), 0);
    EXPECT_EQ(stock(1), "10.000");
}

TEST_F(RetourBase, NomDeServeurEtNotesVides) {
    // Waiter 5 is not inserted by this test, yet the id is stored as given. A name made of spaces
    // becomes NULL, and blank notes read back as empty text.
    ASSERT_TRUE(service.saveRetour(std::nullopt, QDate(2026, 3, 9), {ligne(1, 1, 500)}, "especes", "   ", 5, "  "));
    const DbLigne l = sql("SELECT * FROM retour_produit").lignes.value(0);
    EXPECT_EQ(l.texte("notes"), "");
    EXPECT_TRUE(l.estNull("serveur_nom_cache"));
    EXPECT_EQ(l.entier("serveur_id"), 5);
}

// --- Cancellation

struct CasAnnulationRetour {
    const char* nom;
    bool admin;
    qint64 auteur;          // cree_par of the return
    const char* arretDate;  // latest closing of register 2, or nullptr
    bool succes;
    const char* message;  // nullptr: none
};
void PrintTo(const CasAnnulationRetour& c, std::ostream* os) { *os << c.nom; }

class AnnulationRetour : public RetourBase, public ::testing::WithParamInterface<CasAnnulationRetour> {};

// The return is worth 2 × 500 + 700 = 1700, so the balance is 3300 before cancelling. Success must
// bring back 5000 and the first stock, and a refusal must leave 3300 and 12 units.
TEST_P(AnnulationRetour, Resultat) {
    const CasAnnulationRetour& c = GetParam();
    const auto g = retour(service, {ligne(1, 2, 500), ligne(2, 1, 700)}, "compte", 7);
    ASSERT_TRUE(g);
    // Rewrites the author on every row of the group, since the session that recorded it is always
    // user 1.
    sql("UPDATE retour_produit SET cree_par = :a", {{"a", c.auteur}});
    if (c.arretDate)
        sql("INSERT INTO caisses_arrets (caisse_id, created_at) VALUES (2, :d)", {{"d", QString(c.arretDate)}});
    SessionAdministrateur admin{1, {117}, 2};
    SessionDeTest simple{1, {117}, 2};
    // The condition yields a reference to the common base, so no session is copied here and the
    // administrator override is kept.
    RetourProduitService s(db(), c.admin ? static_cast<SessionUtilisateur&>(admin) : simple, horloge);
    const ResultatAnnulationRetour r = s.annulerRetour(*g);
    EXPECT_EQ(r.succes, c.succes);
    EXPECT_EQ(r.message, c.message ? std::optional(QString::fromUtf8(c.message)) : std::nullopt);
    // The group has two rows, and they are cancelled together or not at all.
    EXPECT_EQ(compter("retour_produit", "statut = 'annule'"), c.succes ? 2 : 0);
    EXPECT_EQ(stock(1), c.succes ? "10.000" : "12.000");
    EXPECT_EQ(valeur("SELECT solde FROM clients WHERE id = 7"), c.succes ? "5000.00" : "3300.00");
    if (c.succes) {
        const DbResultat m = sql("SELECT * FROM mouvements_stock WHERE type_mouvement = 'sortie'");
        ASSERT_EQ(m.lignes.size(), 2);
        EXPECT_EQ(m.lignes[0].texte("reference"), QStringLiteral("ANNUL-RET-%1").arg(*g));
        EXPECT_EQ(m.lignes[0].texte("motif"), "Annulation retour");
    }
}

// The return is stamped 14:30:15 on 9 March. A closing at that very second blocks the
// cancellation, even for an administrator, while one a second earlier does not. An administrator
// may cancel another user's return, a simple user may not.
INSTANTIATE_TEST_SUITE_P(
    Cas, AnnulationRetour,
    ::testing::Values(CasAnnulationRetour{"SonPropreRetour", false, 1, nullptr, true, nullptr},
                      CasAnnulationRetour{"RetourDUnAutre", false, 9, nullptr, false,
                                          "Vous ne pouvez annuler que vos propres opérations."},
                      CasAnnulationRetour{"AdministrateurPourUnAutre", true, 9, nullptr, true, nullptr},
                      CasAnnulationRetour{
                          "ArretAuMomentDuRetour", true, 1, "2026-03-09 14:30:15", false,
                          "Ce retour a déjà été pris en compte par un arrêt de caisse, il ne peut plus être annulé."},
                      CasAnnulationRetour{"ArretAvantLeRetour", false, 1, "2026-03-09 14:30:14", true, nullptr}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(RetourBase, AnnulerDeuxFoisOuUnGroupeInconnu) {
    const auto g = retour(service, {ligne(1, 2, 500)});
    ASSERT_TRUE(g);
    EXPECT_TRUE(service.annulerRetour(*g).succes);
    // The second attempt must not take the stock out again: it stays at 10 and does not fall to 8.
    const ResultatAnnulationRetour r = service.annulerRetour(*g);
    EXPECT_FALSE(r.succes);
    EXPECT_EQ(r.message, QStringLiteral("Ce retour est déjà annulé."));
    EXPECT_EQ(stock(1), "10.000");
    // An id that matches no group fails without a message, unlike a group already cancelled.
    const ResultatAnnulationRetour inconnu = service.annulerRetour(*g + 50);
    EXPECT_FALSE(inconnu.succes);
    EXPECT_FALSE(inconnu.message);
    // A missing right throws instead of returning a failed result. The group is already cancelled
    // by now, so the exception also shows that rights are checked before the state.
    SessionDeTest sansDroit{1, {104}, 2};
    EXPECT_THROW(RetourProduitService(db(), sansDroit, horloge).annulerRetour(*g), DroitRefuseException);
}

TEST_F(RetourBase, LigneSansProduitNiQuantiteMarqueeSansStock) {
    const auto g = retour(service, {ligne(1, 2, 500), ligne(2, 1, 700)});
    ASSERT_TRUE(g);
    // The first row's id equals the group id, so this clears the product of the second row only.
    sql("UPDATE retour_produit SET boisson_id = NULL WHERE id <> groupe_id");
    EXPECT_TRUE(service.annulerRetour(*g).succes);
    EXPECT_EQ(compter("retour_produit", "statut = 'annule'"), 2);
    EXPECT_EQ(stock(2), "11.000");  // its line lost its product: its stock stays
    EXPECT_EQ(compter("mouvements_stock", "type_mouvement = 'sortie'"), 1);
}

// Two connections cancel one return at the same time, and exactly one may win. If both did, stock
// would drop to 8 and the balance would rise to 6000.
TEST_F(RetourBase, DeuxPostesAnnulentLeMemeRetour) {
    std::vector<std::unique_ptr<DatabaseService>> postes;
    for (int i = 0; i < 2; ++i) {
        postes.push_back(std::make_unique<DatabaseService>());
        postes.back()->init(testsupport::identifiantsTest().utilisateur);
        ASSERT_TRUE(postes.back()->estConnecte());
    }
    // Repeated because a single round could pass by lucky timing. Each round ends with the
    // starting stock and balance, so the next can expect the same figures.
    for (int tour = 0; tour < 5; ++tour) {
        const auto g = retour(service, {ligne(1, 2, 500)}, "compte", 7);
        ASSERT_TRUE(g);
        std::atomic<int> reussies{0}, refusees{0};
        // Holds both threads until each has built its service, so the two cancellations start as
        // close together as possible.
        std::barrier depart(2);
        std::vector<std::thread> fils;
        // The index is captured by value because the loop changes it; the other captures are
        // references to locals that outlive the join below.
        for (int i = 0; i < 2; ++i)
            fils.emplace_back([&, i] {
                RetourProduitService s(*postes[i], caissier, horloge);
                depart.arrive_and_wait();
                (s.annulerRetour(*g).succes ? reussies : refusees)++;
            });
        // Both threads must finish before the counters are read and before the locals they refer
        // to are destroyed.
        for (auto& f : fils) f.join();
        ASSERT_EQ(reussies, 1) << "tour " << tour;
        ASSERT_EQ(refusees, 1) << "tour " << tour;
        ASSERT_EQ(stock(1), "10.000") << "tour " << tour;
        ASSERT_EQ(valeur("SELECT solde FROM clients WHERE id = 7"), "5000.00") << "tour " << tour;
    }
}

// --- Look-ups and journal

TEST_F(RetourBase, ServeursNommesSurLesRetours) {
    sql("INSERT INTO utilisateurs (id, login, nom, role) VALUES (5, 'ibra', 'Ibrahim', 'serveur')");
    ASSERT_TRUE(service.saveRetour(std::nullopt, QDate(2026, 3, 9), {ligne(1, 1, 500)}, "especes", "", 5, ""));
    ASSERT_TRUE(service.saveRetour(std::nullopt, QDate(2026, 3, 9), {ligne(1, 1, 500)}, "especes", "", 6, ""));
    ASSERT_TRUE(service.saveRetour(std::nullopt, QDate(2026, 3, 9), {ligne(1, 1, 500)}, "especes", "", 5, "Ibra"));
    const QList<ServeurRetour> s = service.getServeursAyantRetour();
    // Waiter 5 appears twice, once under the cached name "Ibra" and once under the user's name
    // "Ibrahim", so entries are told apart by id and name together. Waiter 6 has neither and gets
    // a label made from the id.
    ASSERT_EQ(s.size(), 3);
    // By name, a waiter without any first (as the database orders a missing name).
    EXPECT_EQ(s[0].nom, "Serveur #6");
    EXPECT_EQ(s[0].id, 6);
    EXPECT_EQ(s[1].nom, "Ibra");
    EXPECT_EQ(s[2].nom, "Ibrahim");
    EXPECT_EQ(s[2].id, 5);
    EXPECT_EQ(service.getClients().size(), 1);
    EXPECT_EQ(service.getProduits().size(), 3);
}

class JournalRetours : public RetourBase {
protected:
    // Group n recorded on day n of March at 10:00, group 12's client found by the phone too.
    QList<LigneHistoriqueRetour> page(const QString& recherche, int taille = 100, qint64 numero = 1,
                                      const QString& mode = "tous", const QString& statut = "tous") {
        return service.getRetours(recherche, QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QDate(2026, 3, 31), mode,
                                  taille, std::nullopt, statut, numero);
    }
};

TEST_F(JournalRetours, RechercheBornesEtResume) {
    const auto passage = retour(service, {ligne(1, 1, 500), ligne(2, 1, 700)});
    const auto koffi = retour(service, {ligne(1, 2, 500)}, "compte", 7);
    ASSERT_TRUE(passage && koffi);
    // The last second of the end day must be inside the period, and the midnight that follows, set
    // on the third return below, outside it.
    sql("UPDATE retour_produit SET created_at = '2026-03-31 23:59:59' WHERE groupe_id = :g", {{"g", *passage}});
    const auto tard = retour(service, {ligne(3, 1, 300)});
    sql("UPDATE retour_produit SET created_at = '2026-04-01 00:00:00' WHERE groupe_id = :g", {{"g", *tard}});

    QList<LigneHistoriqueRetour> l = page("");
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].id, *passage);  // newest first
    EXPECT_EQ(l[0].clientNom, "Client de passage");
    EXPECT_EQ(l[0].montantTotal, Montant::unites(1200));
    EXPECT_EQ(l[0].heure, "23:59");
    EXPECT_EQ(l[1].clientNom, "Koffi");
    EXPECT_EQ(l[1].clientTel, "0712345678");
    EXPECT_EQ(l[1].modeRemboursement, "compte");
    // The search ignores case and outer spaces, and also matches the label shown for a return
    // without a client. A search made only of spaces filters nothing.
    EXPECT_EQ(page("  PASSAGE ").size(), 1);
    EXPECT_EQ(page("   ").size(), 2);
    EXPECT_EQ(page("345").value(0).id, *koffi);
    // Only the first result is checked, because a short id may also match digits of Koffi's phone
    // number.
    EXPECT_EQ(page(QString::number(*passage)).value(0).id, *passage);
    EXPECT_EQ(page("", 100, 1, "compte").size(), 1);

    ASSERT_TRUE(service.annulerRetour(*koffi).succes);
    EXPECT_EQ(page("", 100, 1, "tous", "annule").value(0).id, *koffi);
    EXPECT_TRUE(page("", 100, 1, "tous", "annule").value(0).estAnnule());
    const ResumeRetours r = service.getRetoursResume("", QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QDate(2026, 3, 31),
                                                     "tous", std::nullopt, "tous");
    // Counts returns, not rows: the two groups hold three rows. The amount is 1200 + 1000 = 2200.
    EXPECT_EQ(r.total, 2);
    EXPECT_EQ(r.montant, Montant::unites(2200));  // cancelled returns count unless filtered out
    const ResumeRetours valides = service.getRetoursResume("", QDateTime(QDate(2026, 3, 1), QTime(0, 0)),
                                                           QDate(2026, 3, 31), "tous", std::nullopt, "valide");
    EXPECT_EQ(valides.total, 1);
}

// Rows are inserted directly to give each its own minute: id 1 falls at 08:01 and id 101 at 09:41.
// Newest first, page one therefore holds 101 down to 2, and id 1 is left alone on page two.
TEST_F(JournalRetours, PagesDeCent) {
    // 101 one-row groups, one a minute.
    for (int i = 0; i < 101; ++i)
        sql("INSERT INTO retour_produit (id, groupe_id, boisson_id, quantite, prix_unitaire, montant, created_at) "
            "VALUES (:id, :id, 1, 1, 100, 100, DATE_ADD('2026-03-02 08:00:00', INTERVAL :id MINUTE))",
            {{"id", i + 1}});
    EXPECT_EQ(page("", 100, 1).size(), 100);
    // Page numbers below 1 fall back to the first page.
    EXPECT_EQ(page("", 100, 0).value(0).id, 101);
    EXPECT_EQ(page("", 100, -3).size(), 100);
    const QList<LigneHistoriqueRetour> deux = page("", 100, 2);
    ASSERT_EQ(deux.size(), 1);
    EXPECT_EQ(deux[0].id, 1);
    EXPECT_EQ(deux[0].modeRemboursement, "especes");
    // A page size of zero means no limit, so all 101 returns come back.
    EXPECT_EQ(page("", 0).size(), 101);
    EXPECT_TRUE(page("", 100, 3).isEmpty());
    const ResumeRetours r = service.getRetoursResume("", QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QDate(2026, 3, 31),
                                                     "tous", std::nullopt, "tous");
    // The summary covers the whole period whatever the page size: 101 × 100 = 10100.
    EXPECT_EQ(r.total, 101);
    EXPECT_EQ(r.montant, Montant::unites(10100));
}

TEST_F(JournalRetours, DetailEtTicketDeReimpression) {
    sql("INSERT INTO utilisateurs (id, login, nom, role) VALUES (5, 'ibra', 'Ibrahim', 'serveur')");
    const auto g =
        service.saveRetour(7, QDate(2026, 3, 9), {ligne(1, 1.5, 500), ligne(2, 1, 700)}, "compte", " abîmé ", 5, "");
    ASSERT_TRUE(g);
    // Deletes a product already returned. Its line must stay in the detail under a placeholder
    // name, and its 700 must still count in the ticket total, 1.5 × 500 + 700 = 1450.
    sql("DELETE FROM tarifs WHERE id = 2");
    const QList<LigneRetour> d = service.getDetailRetour(*g);
    ASSERT_EQ(d.size(), 2);
    EXPECT_EQ(d[0].produit.nom, "Castel");
    EXPECT_EQ(d[0].produit.qteParCasier, Quantite::entiere(12));
    EXPECT_EQ(d[0].quantite, Quantite::milliemes(1500));
    EXPECT_EQ(d[1].produit.nom, QString::fromUtf8("Produit supprimé"));

    ConfigCave cfg;
    cfg.nom = "Cave";
    const auto t = service.getTicketPourReimpression(*g, cfg, "Awa Diallo");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->clientNom, "Koffi");
    EXPECT_EQ(t->caissier, "admin");
    EXPECT_EQ(t->serveurNom, QStringLiteral("ibra"));  // the waiter's login when no name was cached
    EXPECT_EQ(t->modeRemboursement, "compte");
    EXPECT_EQ(t->notes, QString::fromUtf8("abîmé"));
    EXPECT_EQ(t->montantTotal(), Montant::unites(1450));
    EXPECT_EQ(t->config.nom, "Cave");
    EXPECT_FALSE(service.getTicketPourReimpression(*g + 40, cfg, "x"));
    // With the client row gone, the ticket still prints, under the label used for a return without
    // a client.
    sql("DELETE FROM clients WHERE id = 7");
    EXPECT_EQ(service.getTicketPourReimpression(*g, cfg, "x")->clientNom, "Client de passage");
}

}  // namespace
