/*
 * Follows a pending sale through a real test database, from its creation to its cancellation or
 * its cashing in. VenteEnAttenteService stores the sale as an order folio in state en_attente and
 * takes the stock at once; cancelling gives the delivered stock back. CaisseEncaissementService
 * locks, lists and cashes these sales, closing them under one payment folio without touching the
 * stock again. The tests act through the services under sessions with chosen rights, then read the
 * tables with SQL. Refusals are checked twice, by their exception or message and by the absence of
 * new rows.
 */
#include "services/encaissement/caisse_encaissement_service.h"
#include "services/caisse/caisse_service.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"
#include "services/commandes/vente_en_attente_service.h"
#include "session_de_test.h"
#include "support/db/base_de_test.h"

#include <atomic>
#include <barrier>
#include <memory>
#include <thread>
#include <vector>

using testsupport::BaseDeDonneesTest;

namespace essais_attente {

Montant francs(int64_t u) { return Montant::unites(u); }

// A signed-in user whose role the test chooses (the shared test session is never an administrator).
class SessionRole : public SessionDeTest {
public:
    SessionRole(qint64 id, QSet<int> droits, bool admin, std::optional<qint64> caisse = std::nullopt)
        : SessionDeTest(id, std::move(droits), caisse), admin_(admin) {}
    // Both role questions follow the same flag, so a session built with admin false is not a
    // manager either.
    bool estAdmin() const override { return admin_; }
    bool estGerantOuAdmin() const override { return admin_; }

private:
    bool admin_;
};

// Fixture with registers, users, products and ready-made sessions. Its helpers create sales
// through the service and read the results straight from the tables.
class VentesEnAttente : public BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        // A skip raised in the base SetUp only leaves that function, so this one has to stop by
        // itself before it sends any SQL.
        if (IsSkipped()) return;
        // These ids are the ones the sessions below refer to: register 2 for user 1, register 3
        // for user 2.
        sql("INSERT INTO caisses (id, nom) VALUES (2, 'Caisse 1'), (3, 'Caisse bar')");
        sql("INSERT INTO utilisateurs (id, nom, login, role) VALUES (2, 'Kofi', 'kofi', 'caissier'), "
            "(3, 'Moussa', 'moussa', 'serveur')");
        // Flag has a single unit, which makes it the product that runs short.
        sql("INSERT INTO tarifs (id, nom, pv_standard, stock_actuel) VALUES (1, 'Castel', 1000, 10), "
            "(2, 'Flag', 1500, 1)");
        // Eau may be sold with nothing in stock. Tests that need many orders use it, since the 10
        // units of Castel would run out.
        sql("INSERT INTO tarifs (id, nom, pv_standard, stock_actuel, vente_a_decouvert) VALUES (3, 'Eau', 500, 0, 1)");
    }

    // Reads the product as it is stored at the moment of the call. The id must exist, because
    // first() needs a row. The price is free and may differ from the product's own.
    LigneVente ligne(qint64 produitId, int64_t quantite, int64_t prix) {
        LigneVente l;
        l.produit =
            StockProduit::fromJson(sql("SELECT * FROM tarifs WHERE id = :id", {{"id", produitId}}).lignes.first());
        l.quantite = Quantite::entiere(quantite);
        l.prixUnitaire = francs(prix);
        return l;
    }
    // Leaves the origin, the waiter and the target register at their defaults; a test sets them on
    // the returned value when it needs them.
    NouvelleVenteEnAttente commande(QList<LigneVente> lignes) {
        NouvelleVenteEnAttente v;
        v.clientNom = "Client de passage";
        v.lignes = std::move(lignes);
        return v;
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A sale that
    // was not created gives id 0, and the exceptions of the service pass through to the test.
    qint64 creer(const SessionUtilisateur& s, NouvelleVenteEnAttente v) {
        const auto id = VenteEnAttenteService(db(), s).creerVenteEnAttente(v);
        EXPECT_TRUE(id.has_value());
        return id.value_or(0);
    }
    // A pending sale of `total` francs (one line of Castel at that price), created by user 1.
    qint64 venteDe(int64_t total) { return creer(caissier, commande({ligne(1, 1, total)})); }
    QString stock(qint64 id) { return valeur("SELECT stock_actuel FROM tarifs WHERE id = :id", {{"id", id}}); }
    QString statut(qint64 folio) { return valeur("SELECT statut FROM folios WHERE id = :id", {{"id", folio}}); }
    // Total rows of the four tables a sale writes to. The same total before and after shows that
    // no row was added, but not that none was updated, so tests also check the status, the stock
    // or the balance.
    qint64 ecritures() {
        return compter("folios") + compter("folio_lignes") + compter("paiements") + compter("mouvements_stock");
    }
    // The balance is positive when the client owes money and negative when the client has credit.
    // The highest id is the row just inserted, as the test adds its clients one at a time.
    qint64 client(int64_t solde) {
        sql("INSERT INTO clients (nom, type_client, solde) VALUES ('Maquis Soleil', 'standard', :s)", {{"s", solde}});
        return valeur("SELECT MAX(id) FROM clients").toLongLong();
    }
    // Pairs of payment mode and amount as text, such as especes and 8000.00, in the order they
    // were inserted.
    QList<std::pair<QString, QString>> paiements(qint64 folio) {
        QList<std::pair<QString, QString>> p;
        for (const DbLigne& l :
             sql("SELECT mode_reglement, montant_paye FROM paiements WHERE folio_id = :f ORDER BY id", {{"f", folio}})
                 .lignes)
            p.append({l.texte("mode_reglement"), l.texte("montant_paye")});
        return p;
    }

    // Right 101 is enough to create a sale, while cancelling and cashing in are refused to a
    // session holding 101 alone, hence 1106. The waiter has only right 14 and no register.
    SessionRole caissier{1, {101, 1106}, false, 2};
    SessionRole collegue{2, {101, 1106}, false, 3};
    SessionRole serveur{3, {14}, false};
    SessionRole admin{1, {101, 1106}, true, 2};
};

// ---- Creating and cancelling ----

TEST_F(VentesEnAttente, UneCommandePrendSonStockEtEcritSesLignes) {
    // 3 × 1000 + 2 × 500 = 4000, the total expected on the folio.
    auto v = commande({ligne(1, 3, 1000), ligne(3, 2, 500)});
    // An empty phone number must end up as NULL in the table, not as an empty text.
    v.clientTelCache = "";
    v.serveurId = 3;
    v.serveurNom = "Moussa";
    v.caisseCibleId = 2;
    const qint64 id = creer(caissier, v);

    const DbLigne f = sql("SELECT * FROM folios WHERE id = :id", {{"id", id}}).lignes.first();
    EXPECT_EQ(f.texte("statut"), "en_attente");
    EXPECT_EQ(f.texte("type_folio"), "commande");
    EXPECT_EQ(f.texte("statut_livraison"), "livre");
    EXPECT_EQ(f.texte("origine_commande"), "caissier");
    EXPECT_EQ(f.montant("montant_total"), francs(4000));
    EXPECT_EQ(f.texte("caisse_cible_id"), "2");
    // Creation records only the target register; caisse_id stays empty while the sale is unpaid.
    EXPECT_TRUE(f.estNull("caisse_id"));
    EXPECT_TRUE(f.estNull("client_id"));
    EXPECT_TRUE(f.estNull("client_tel_cache"));
    EXPECT_EQ(f.texte("serveur_nom_cache"), "Moussa");
    EXPECT_EQ(stock(1).toDouble(), 7);
    EXPECT_EQ(stock(3).toDouble(), -2);  // sold without stock: below 0, with its movement
    // Both lines count as delivered from the start, which matters later because a cancellation
    // gives back the delivered quantity.
    EXPECT_EQ(compter("folio_lignes", "folio_id = :f AND qte_livree = quantite", {{"f", id}}), 2);
    EXPECT_EQ(compter("mouvements_stock",
                      "type_mouvement = 'sortie' AND motif = 'Vente en attente (bon de commande)' "
                      "AND reference = :r",
                      {{"r", QStringLiteral("F#%1").arg(id)}}),
              2);
    EXPECT_EQ(compter("paiements"), 0);
}

TEST_F(VentesEnAttente, UneLigneCourteNommeSonProduitEtNEcritRien) {
    VenteEnAttenteService service(db(), caissier);
    // An order without lines gives an empty result instead of an exception.
    EXPECT_FALSE(service.creerVenteEnAttente(commande({})).has_value());
    try {
        // The Castel line alone could be served, but Flag has 1 unit for the 5 asked. The whole
        // order must be undone, so Castel is back at 10 below.
        service.creerVenteEnAttente(commande({ligne(1, 2, 1000), ligne(2, 5, 1500)}));
        FAIL() << "le stock de Flag ne couvre pas la ligne";
    } catch (const StockInsuffisantException& e) {
        EXPECT_EQ(e.message(),
                  "Stock insuffisant pour \"Flag\" — quelqu'un vient peut-être de vendre le reste. "
                  "Veuillez réessayer.");
    }
    EXPECT_EQ(ecritures(), 0);
    EXPECT_EQ(stock(1).toDouble(), 10);
}

TEST_F(VentesEnAttente, LaCommandeSeFaitAuNomDeLUtilisateurConnecteEtAvecUnDroit) {
    // The session's id and full name, not the account's stored name.
    SessionRole kofi{2, {101}, false};
    kofi.nom = "Kofi A. Mensah";
    const qint64 id = creer(kofi, commande({ligne(1, 1, 1000)}));
    const DbLigne f = sql("SELECT cree_par, agent_nom_cache FROM folios WHERE id = :id", {{"id", id}}).lignes.first();
    EXPECT_EQ(f.texte("cree_par"), "2");
    EXPECT_EQ(f.texte("agent_nom_cache"), "Kofi A. Mensah");
    // With no right at all the order is refused before it adds a folio, as the final count shows.
    const SessionRole sansDroit{1, {}, false};
    EXPECT_THROW(VenteEnAttenteService(db(), sansDroit).creerVenteEnAttente(commande({ligne(1, 1, 1000)})),
                 DroitRefuseException);
    // The caller names user 1 as waiter, but the stored order carries the id and full name of the
    // signed-in waiter, user 3.
    auto v = commande({ligne(1, 1, 1000)});
    v.origineCommande = "serveur";
    v.serveurId = 1;  // a waiter's order is theirs, whoever the caller names
    v.serveurNom = "Awa";
    serveur.nom = "Moussa Diallo";
    const qint64 commandeServeur = creer(serveur, v);  // a waiter holds the ordering module, not the sale right
    const DbLigne s = sql("SELECT serveur_id, serveur_nom_cache FROM folios WHERE id = :id", {{"id", commandeServeur}})
                          .lignes.first();
    EXPECT_EQ(s.texte("serveur_id"), "3");
    EXPECT_EQ(s.texte("serveur_nom_cache"), "Moussa Diallo");
    // A quantity of 0 is refused with an exception, unlike an empty list of lines.
    EXPECT_THROW(VenteEnAttenteService(db(), caissier).creerVenteEnAttente(commande({ligne(1, 0, 1000)})),
                 VenteRefuseeException);
    // Only the two accepted orders are there; the two refused ones left no folio.
    EXPECT_EQ(compter("folios"), 2);
}

TEST_F(VentesEnAttente, AnnulerRendLeStockUneSeuleFois) {
    const qint64 id = creer(caissier, commande({ligne(1, 4, 1000), ligne(2, 1, 1500)}));
    // Marks the Flag line as undelivered, to tell the delivered quantity from the ordered one when
    // the stock is given back.
    sql("UPDATE folio_lignes SET qte_livree = 0 WHERE folio_id = :f AND boisson_id = 2", {{"f", id}});
    VenteEnAttenteService service(db(), caissier);
    const ResultatAnnulation r = service.annulerVenteEnAttente(id, false);
    EXPECT_TRUE(r.succes);
    EXPECT_FALSE(r.message.has_value());
    EXPECT_EQ(statut(id), "annule");
    // Castel went from 10 to 6 and gets its 4 back. Flag stays at 0, so a single entry movement is
    // expected.
    EXPECT_EQ(stock(1).toDouble(), 10);
    EXPECT_EQ(stock(2).toDouble(), 0);  // a line delivered 0 gets nothing back
    EXPECT_EQ(compter("mouvements_stock",
                      "type_mouvement = 'entree' AND motif = 'Annulation vente en attente' "
                      "AND reference = :r",
                      {{"r", QStringLiteral("ANNUL-F#%1").arg(id)}}),
              1);

    // A second cancellation must fail without giving the stock back again, which would bring
    // Castel to 14.
    const ResultatAnnulation encore = service.annulerVenteEnAttente(id, false);
    EXPECT_FALSE(encore.succes);
    EXPECT_EQ(encore.message, "Erreur lors de l'annulation.");
    EXPECT_EQ(stock(1).toDouble(), 10);
}

// One cancellation attempt: where the sale comes from, which register it targets, who asks, and
// whether it must be allowed.
struct CasAnnulation {
    const char* nom;
    const char* origine;
    std::optional<qint64> cible;
    int demandeur;  // 1 the creator, 2 a colleague of register 3
    bool force;
    bool admin;
    bool permis;
};

class AnnulationPermise : public VentesEnAttente, public ::testing::WithParamInterface<CasAnnulation> {};

TEST_P(AnnulationPermise, SelonLeCreateurLOrigineEtLaCaisse) {
    const CasAnnulation& c = GetParam();
    const qint64 id = venteDe(1000);
    // The origin and target are written directly, so each case starts from the same sale created
    // by user 1.
    sql("UPDATE folios SET origine_commande = :o, caisse_cible_id = :c WHERE id = :id",
        {{"o", c.origine}, {"c", c.cible}, {"id", id}});
    // The creator works at register 2 and the colleague at register 3, which is what the cible
    // values are compared with.
    const SessionRole demandeur{c.demandeur, {101, 1106}, c.admin, c.demandeur == 1 ? 2 : 3};
    const ResultatAnnulation r = VenteEnAttenteService(db(), demandeur).annulerVenteEnAttente(id, c.force, true);
    EXPECT_EQ(r.succes, c.permis);
    if (!c.permis) {
        EXPECT_EQ(r.message, "Vous ne pouvez annuler que vos propres opérations.");
    }
    EXPECT_EQ(statut(id), c.permis ? "annule" : "en_attente");
}

// The creator may cancel. A colleague may cancel a waiter's order if it targets no register or
// their own: target 3 passes from register 3, target 2 does not. A cashier's sale stays closed to
// the colleague even when it targets register 3. Forcing works for an administrator and changes
// nothing for others. The first field names the test, so it must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cas, AnnulationPermise,
    ::testing::Values(CasAnnulation{"createur", "caissier", std::nullopt, 1, false, false, true},
                      CasAnnulation{"collegue_vente_de_caisse", "caissier", 3, 2, false, false, false},
                      CasAnnulation{"commande_serveur_sans_cible", "serveur", std::nullopt, 2, false, false, true},
                      CasAnnulation{"commande_serveur_de_sa_caisse", "serveur", 3, 2, false, false, true},
                      CasAnnulation{"commande_serveur_autre_caisse", "serveur", 2, 2, false, false, false},
                      CasAnnulation{"force_sans_etre_admin", "caissier", std::nullopt, 2, true, false, false},
                      CasAnnulation{"force_par_un_admin", "caissier", std::nullopt, 2, true, true, true}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(VentesEnAttente, AnnulerUneVenteInconnueOuAuNomDUnAutre) {
    VenteEnAttenteService service(db(), caissier);
    // An unknown id comes back as a message in the result, whereas a missing right throws.
    EXPECT_EQ(service.annulerVenteEnAttente(999, false).message, "Vente introuvable.");
    const qint64 id = venteDe(1000);
    // Without the cashing-in's or the journal's right, or nobody signed in: refused, nothing changed.
    const SessionRole vendeur{1, {101}, true};
    EXPECT_THROW(VenteEnAttenteService(db(), vendeur).annulerVenteEnAttente(id, true), DroitRefuseException);
    // The rights are there but no user id, and that is refused too.
    const SessionDeTest personne(std::nullopt, {101, 1106});
    EXPECT_THROW(VenteEnAttenteService(db(), personne).annulerVenteEnAttente(id, false), DroitRefuseException);
    EXPECT_EQ(statut(id), "en_attente");
}

// ---- The waiter screens' reads ----

TEST_F(VentesEnAttente, LesCommandesDesServeursSelonLeurImpression) {
    // The same product twice stays two lines, which nbLignes counts below.
    auto v = commande({ligne(1, 1, 1000), ligne(1, 1, 1000)});
    v.origineCommande = "serveur";
    v.serveurId = 3;
    serveur.nom.clear();  // a session without a full name: the account's is read back
    const qint64 a = creer(serveur, v);
    const qint64 b = creer(serveur, v);
    const qint64 caisse = venteDe(500);
    // Orders created back to back could share the same time, so the first is made clearly older to
    // give the sort a definite answer.
    sql("UPDATE folios SET created_at = created_at - INTERVAL 5 MINUTE WHERE id = :id", {{"id", a}});
    VenteEnAttenteService service(db(), serveur);

    const auto aImprimer = service.getCommandesServeurAImprimer();
    ASSERT_EQ(aImprimer.size(), 2);
    EXPECT_EQ(aImprimer[0].id, a);  // oldest first
    EXPECT_EQ(aImprimer[0].nbLignes, 2);
    EXPECT_EQ(aImprimer[0].creeParNom, "Moussa");  // no cached agent: the creator's name
    EXPECT_EQ(aImprimer[0].serveurLogin, "moussa");
    EXPECT_EQ(aImprimer[0].clientNom, "Client de passage");

    // Marking moves the order from the list to print to the printed list and sets its print time.
    service.marquerCommandeImprimeeAuto(a);
    EXPECT_EQ(service.getCommandesServeurAImprimer().size(), 1);
    const auto imprimees = service.getCommandesServeurImprimees();
    ASSERT_EQ(imprimees.size(), 1);
    EXPECT_TRUE(imprimees[0].commandeImprimeeAutoAt.has_value());

    const auto miennes = service.getMesCommandesServeur(3);
    ASSERT_EQ(miennes.size(), 2);
    EXPECT_EQ(miennes[0].id, b);  // newest first
    // User 1 finds the till sale they created, although it names no waiter, so this list does not
    // depend on a waiter being set.
    EXPECT_EQ(service.getMesCommandesServeur(1).size(), 1);
    EXPECT_EQ(service.getMesCommandesServeur(1)[0].id, caisse);

    // A deleted waiter account: the order still lists, with an empty login.
    sql("DELETE FROM utilisateurs WHERE id = 3");
    // The first order is already printed, so only the second remains to be listed.
    const auto apres = service.getCommandesServeurAImprimer();
    ASSERT_EQ(apres.size(), 1);
    EXPECT_EQ(apres[0].serveurLogin, "");
    EXPECT_EQ(apres[0].creeParNom, "");
}

TEST_F(VentesEnAttente, AuPlusCinquanteCommandesImprimeesLesDernieresDAbord) {
    auto v = commande({ligne(3, 1, 500)});
    v.origineCommande = "serveur";
    for (int i = 0; i < 55; ++i) creer(serveur, v);
    // Puts each print time id minutes in the past, so the lowest id is the latest printed. Sorting
    // by id instead of print time would put the wrong order first. Of the 55 orders, the five with
    // the highest ids fall off the list.
    sql("UPDATE folios SET commande_imprimee_auto_at = NOW() - INTERVAL id MINUTE");
    const auto imprimees = VenteEnAttenteService(db(), serveur).getCommandesServeurImprimees();
    ASSERT_EQ(imprimees.size(), 50);
    EXPECT_EQ(imprimees.first().id, valeur("SELECT MIN(id) FROM folios").toLongLong());
}

TEST_F(VentesEnAttente, LesLignesDUneVenteAvecLeurProduit) {
    // 900 differs from the product's price of 1000, which shows that the line returns the price
    // agreed at the sale.
    const qint64 id = creer(caissier, commande({ligne(1, 2, 900), ligne(2, 1, 1500)}));
    sql("DELETE FROM tarifs WHERE id = 2");  // a product removed since: its line is left out
    const auto lignes = VenteEnAttenteService(db(), caissier).getLignesVente(id);
    ASSERT_EQ(lignes.size(), 1);
    EXPECT_EQ(lignes[0].produit.nom, "Castel");
    EXPECT_EQ(lignes[0].quantite, Quantite::entiere(2));
    EXPECT_EQ(lignes[0].prixUnitaire, francs(900));
}

// ---- Cashing in ----

struct CasRoutage {
    const char* nom;
    const char* routage;
    std::optional<qint64> caisse;
    QList<int> vues;  // indexes of the sales routed to none, to register 2, to register 3
};

class Routage : public VentesEnAttente, public ::testing::WithParamInterface<CasRoutage> {};

TEST_P(Routage, UneCaisseVoitSesVentesEtCellesSansCaisse) {
    const CasRoutage& c = GetParam();
    QList<qint64> ids;
    // The creation order must match the indexes in vues: 0 has no register, 1 targets register 2,
    // 2 targets register 3.
    for (std::optional<qint64> cible : {std::optional<qint64>(), std::optional<qint64>(2), std::optional<qint64>(3)}) {
        auto v = commande({ligne(3, 1, 500)});
        v.caisseCibleId = cible;
        ids << creer(caissier, v);
    }
    QList<qint64> attendues;
    for (int i : c.vues) attendues << ids[i];
    QList<qint64> vues;
    for (const VenteAEncaisser& v : CaisseEncaissementService(db(), caissier).getVentesEnAttente(c.caisse, c.routage))
        vues << v.id;
    // Compared as lists, so the sales must also come in the order they were created.
    EXPECT_EQ(vues, attendues);
}

// With toutes the register does not filter anything. With choisie, register 2 sees its own sale
// and the one without a register, and a caller without a register sees only the latter.
INSTANTIATE_TEST_SUITE_P(Cas, Routage,
                         ::testing::Values(CasRoutage{"toutes", "toutes", 2, {0, 1, 2}},
                                           CasRoutage{"choisie_caisse_2", "choisie", 2, {0, 1}},
                                           CasRoutage{"choisie_sans_caisse", "choisie", std::nullopt, {0}}),
                         [](const auto& info) { return std::string(info.param.nom); });

// The lock is kept in the folio row, in verrouillee_par and verrouillee_depuis, so a post on
// another connection sees it.
TEST_F(VentesEnAttente, LeVerrouDUneVenteEntreDeuxPostes) {
    const qint64 id = venteDe(1000);
    auto poste2 = std::make_unique<DatabaseService>();
    poste2->init(testsupport::identifiantsTest().utilisateur);
    CaisseEncaissementService ici(db(), caissier), laBas(*poste2, collegue);

    EXPECT_TRUE(ici.selectionner(id).success);
    const ResultatSelection prise = laBas.selectionner(id);
    EXPECT_FALSE(prise.success);
    EXPECT_EQ(prise.message, "Cette vente est en cours de traitement par Administrateur.");
    // A locked sale stays in the other post's list, with the id and name of its holder.
    const auto liste = laBas.getVentesEnAttente(3, "toutes");
    ASSERT_EQ(liste.size(), 1);
    EXPECT_EQ(liste[0].verrouilleePar, 1);
    EXPECT_EQ(liste[0].verrouilleeParNom, "Administrateur");
    EXPECT_TRUE(ici.selectionner(id).success);  // the holder renews it

    laBas.deselectionner(id);  // not the holder's: nothing changes
    EXPECT_FALSE(laBas.selectionner(id).success);

    // Older than 10 minutes by the server's clock: free for anyone, and shown free.
    sql("UPDATE folios SET verrouillee_depuis = NOW() - INTERVAL 11 MINUTE WHERE id = :id", {{"id", id}});
    EXPECT_FALSE(laBas.getVentesEnAttente(3, "toutes")[0].verrouilleePar.has_value());
    // The expired lock passes to user 2 without being released by user 1 first.
    EXPECT_TRUE(laBas.selectionner(id).success);
    EXPECT_EQ(valeur("SELECT verrouillee_par FROM folios WHERE id = :id", {{"id", id}}), "2");
    // This time the caller holds the lock, so it is cleared to NULL.
    laBas.deselectionner(id);
    EXPECT_TRUE(
        sql("SELECT verrouillee_par FROM folios WHERE id = :id", {{"id", id}}).lignes[0].estNull("verrouillee_par"));

    // A sale that never existed and one that has been dealt with give different messages.
    EXPECT_EQ(ici.selectionner(999).message, "Cette vente n'existe plus.");
    VenteEnAttenteService(db(), caissier).annulerVenteEnAttente(id, false);
    EXPECT_EQ(ici.selectionner(id).message, "Cette vente vient d'être traitée (encaissée ou annulée).");
}

// The two sales make 10000, less 500 of discount, so 9500 is due. The credit of 1500 leaves 8000
// to pay in cash. The client hands over 10000, and the 2000 left over goes to the account.
TEST_F(VentesEnAttente, LExempleDUnEncaissementGroupe) {
    const qint64 a = venteDe(6000), b = venteDe(4000);
    const qint64 cl = client(-1500);
    EncaissementGroupe g;
    g.clientId = cl;
    // The spaces around the name must be gone in the stored copy.
    g.clientNom = "  Maquis Soleil ";
    g.venteIds = {a, b, a};  // the repeated id counts once
    g.remise = francs(500);
    g.soldeUtilise = francs(1500);
    g.montantPaye = g.montantEspeces = francs(10000);
    g.versCompte = francs(2000);
    const auto enc = CaisseEncaissementService(db(), caissier).encaisserGroupe(g);
    ASSERT_TRUE(enc.has_value());

    const DbLigne f = sql("SELECT * FROM folios WHERE id = :id", {{"id", *enc}}).lignes.first();
    EXPECT_EQ(f.texte("type_folio"), "encaissement");
    EXPECT_EQ(f.montant("montant_total"), francs(9500));
    EXPECT_EQ(f.montant("montant_paye"), francs(10000));
    EXPECT_EQ(f.texte("mode_paiement"), "especes");
    EXPECT_EQ(f.montant("vers_compte"), francs(2000));
    EXPECT_EQ(f.montant("solde_utilise"), francs(1500));
    EXPECT_EQ(f.texte("client_nom_cache"), "Maquis Soleil");
    EXPECT_EQ(compter("folios", "statut = 'ferme' AND encaissement_id = :e", {{"e", *enc}}), 2);
    // montant_paye holds the 8000 of cash that settles the sales, without the 2000 kept on
    // account. The montant column next to it holds the 9500 due after the discount.
    EXPECT_EQ(paiements(*enc), (QList<std::pair<QString, QString>>{{"especes", "8000.00"}}));
    EXPECT_EQ(valeur("SELECT montant FROM paiements WHERE folio_id = :f", {{"f", *enc}}), "9500.00");
    EXPECT_EQ(valeur("SELECT solde FROM clients WHERE id = :c", {{"c", cl}}), "-2000.00");  // −1500 + 1500 − 2000
}

// One payment of a single sale: what is received and how it is split, then the mode, payment rows,
// folio total and client balance expected.
struct CasEncaissement {
    const char* nom;
    int64_t total;  // one pending sale of this amount
    bool avecClient;
    const char* mode;
    int64_t recu, especes, mobile, carte, remise;
    const char* modeStocke;
    QList<std::pair<QString, QString>> paiements;
    int64_t montantFolio;
    int64_t soldeApres;  // the client's balance, from 0
};

class Encaissement : public VentesEnAttente, public ::testing::WithParamInterface<CasEncaissement> {};

TEST_P(Encaissement, MontantsModesEtSolde) {
    const CasEncaissement& c = GetParam();
    const qint64 id = venteDe(c.total);
    // The client exists even when the case does not attach it, so the check on the balance also
    // shows that an anonymous payment leaves it at 0.
    const qint64 cl = client(0);
    EncaissementGroupe g;
    if (c.avecClient) g.clientId = cl;
    g.venteIds = {id};
    g.modePaiement = c.mode;
    g.montantPaye = francs(c.recu);
    g.montantEspeces = francs(c.especes);
    g.montantMobile = francs(c.mobile);
    g.montantCarte = francs(c.carte);
    g.remise = francs(c.remise);
    const auto enc = CaisseEncaissementService(db(), caissier).encaisserGroupe(g);
    ASSERT_TRUE(enc.has_value());
    const DbLigne f = sql("SELECT * FROM folios WHERE id = :id", {{"id", *enc}}).lignes.first();
    EXPECT_EQ(f.texte("mode_paiement"), c.modeStocke);
    EXPECT_EQ(f.montant("montant_total"), francs(c.montantFolio));
    EXPECT_EQ(paiements(*enc), c.paiements);
    EXPECT_EQ(valeur("SELECT solde FROM clients WHERE id = :c", {{"c", cl}}).toDouble(), double(c.soldeApres));
    // Without a client there is no account to move, so all three account amounts must be zero.
    if (!c.avecClient) {
        EXPECT_EQ(f.montant("vers_compte"), Montant());
        EXPECT_EQ(f.montant("solde_utilise"), Montant());
        EXPECT_EQ(f.montant("dette_reglee"), Montant());
    }
}

using P = QList<std::pair<QString, QString>>;
// Mixed: 7000 cash and 3000 mobile for 9000 due; the 1000 of change comes off the cash, leaving
// 6000 and 3000. No split: 5000 received for 4000 counts as cash, and 4000 is recorded. Discount
// of 5000 on 3000: the total stops at 0 and no payment row is written. Credit with nothing
// received: no payment row, and the client owes 7000. Card: 2500 under its own mode.
INSTANTIATE_TEST_SUITE_P(Cas, Encaissement,
                         ::testing::Values(CasEncaissement{"especes_et_mobile", 9000, false, "cash", 10000, 7000, 3000,
                                                           0, 0, "mixte",
                                                           P{{"especes", "6000.00"}, {"mobile", "3000.00"}}, 9000, 0},
                                           CasEncaissement{"sans_part_tout_en_especes", 4000, false, "cash", 5000, 0, 0,
                                                           0, 0, "especes", P{{"especes", "4000.00"}}, 4000, 0},
                                           CasEncaissement{"remise_au_dela_du_total", 3000, false, "cash", 0, 0, 0, 0,
                                                           5000, "especes", P{}, 0, 0},
                                           CasEncaissement{"credit_sans_rien_recu", 7000, true, "credit", 0, 0, 0, 0, 0,
                                                           "credit", P{}, 7000, 7000},
                                           CasEncaissement{"carte_seule", 2500, true, "cash", 2500, 0, 0, 2500, 0,
                                                           "carte", P{{"carte", "2500.00"}}, 2500, 0}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(VentesEnAttente, UnGroupeDontUneVenteEstDejaTraiteeNEcritRien) {
    const qint64 a = venteDe(1000), b = venteDe(2000), c = venteDe(3000);
    CaisseEncaissementService service(db(), caissier);
    EncaissementGroupe seule;
    seule.venteIds = {b};
    seule.montantPaye = francs(2000);
    ASSERT_TRUE(service.encaisserGroupe(seule).has_value());  // a colleague cashed b a moment earlier
    // Counted after b is cashed, so the rows of that payment are not taken for a trace of the
    // refused group.
    const qint64 avant = ecritures();

    EncaissementGroupe groupe = seule;
    // The amount fits all three sales, 1000 + 2000 + 3000, so only b, already closed, can make the
    // group fail. One such sale blocks the whole group.
    groupe.venteIds = {a, b, c};
    groupe.montantPaye = francs(6000);
    EXPECT_THROW(service.encaisserGroupe(groupe), VentesDejaTraiteesException);
    EXPECT_EQ(ecritures(), avant);
    EXPECT_EQ(statut(a), "en_attente");
    EXPECT_EQ(statut(c), "en_attente");
    // Only b is tied to a payment.
    EXPECT_EQ(compter("folios", "encaissement_id IS NOT NULL"), 1);

    // Cancelled meanwhile: nothing is cashed either.
    VenteEnAttenteService(db(), caissier).annulerVenteEnAttente(a, false);
    groupe.venteIds = {a};
    EXPECT_THROW(service.encaisserGroupe(groupe), VentesDejaTraiteesException);
    // A group with no sale gives an empty result rather than an exception.
    EXPECT_TRUE(service.encaisserGroupe(EncaissementGroupe{}) == std::nullopt);
}

TEST_F(VentesEnAttente, LesEncaissementsRefusesNEcriventRien) {
    const qint64 id = venteDe(5000);
    const qint64 cl = client(0);
    CaisseEncaissementService service(db(), caissier);
    EncaissementGroupe g;
    g.venteIds = {id};
    const qint64 avant = ecritures();

    // A debt that no account would carry.
    g.modePaiement = "credit";
    // 1000 received for 5000 leaves 4000 owed, and the group has no client to owe it.
    g.montantPaye = francs(1000);
    EXPECT_THROW(service.encaisserGroupe(g), EncaissementException);
    // More kept on account than was handed over beyond the amount due.
    g.modePaiement = "cash";
    g.clientId = cl;
    g.montantPaye = francs(6000);
    // 6000 received for 5000 leaves 1000, less than the 1500 to be kept on account.
    g.versCompte = francs(1500);
    EXPECT_THROW(service.encaisserGroupe(g), EncaissementException);
    // Makes the payment valid again, so the next two refusals can only come from the locked
    // register and the missing right.
    g.versCompte = Montant();
    // A register being closed refuses before anything is written.
    sql("UPDATE caisses SET verrouillee_par = 2, verrouillee_depuis = NOW() WHERE id = 2");
    EXPECT_THROW(service.encaisserGroupe(g), CaisseVerrouilleeException);
    sql("UPDATE caisses SET verrouillee_par = NULL, verrouillee_depuis = NULL WHERE id = 2");
    // Without the right.
    const SessionRole sansDroit{1, {101}, false, 2};
    EXPECT_THROW(CaisseEncaissementService(db(), sansDroit).encaisserGroupe(g), DroitRefuseException);

    EXPECT_EQ(ecritures(), avant);
    EXPECT_EQ(statut(id), "en_attente");
    EXPECT_EQ(valeur("SELECT solde FROM clients WHERE id = :c", {{"c", cl}}).toDouble(), 0);
}

// Four posts cash the same twenty pending sales at once: each is cashed exactly once.
TEST_F(VentesEnAttente, QuatrePostesEncaissentLesMemesVentes) {
    constexpr int kPostes = 4;
    constexpr int kVentes = 20;
    QList<qint64> ids;
    // Each sale is worth 1000 and takes one Eau, a product that can go below 0, so twenty of them
    // can be created.
    for (int i = 0; i < kVentes; ++i) ids << creer(caissier, commande({ligne(3, 1, 1000)}));
    const QString stockAvant = stock(3);
    const qint64 mouvementsAvant = compter("mouvements_stock");

    std::vector<std::unique_ptr<DatabaseService>> postes;
    for (int i = 0; i < kPostes; ++i) {
        postes.push_back(std::make_unique<DatabaseService>());
        postes.back()->init(testsupport::identifiantsTest().utilisateur);
        ASSERT_TRUE(postes.back()->estConnecte());
    }
    std::atomic<int> erreurs{0};
    std::barrier depart(kPostes);
    std::vector<std::thread> fils;
    for (int p = 0; p < kPostes; ++p) {
        fils.emplace_back([&, p] {
            CaisseEncaissementService service(*postes[p], caissier);
            depart.arrive_and_wait();
            // Each post walks the sales in its own order, singly and in pairs.
            for (int k = 0; k < kVentes; ++k) {
                // Post p starts at index p and moves on by p + 1: post 0 takes 0, 1, 2, post 1
                // takes 1, 3, 5, post 3 takes 3, 7, 11. Each sale is paired with the next one, and
                // index 19 wraps round to 0, so the pairs of different posts overlap.
                const int i = (k * (p + 1) + p) % kVentes;
                EncaissementGroupe g;
                g.venteIds = {ids[i], ids[(i + 1) % kVentes]};
                // Exactly the price of two sales at 1000, so no change is due.
                g.montantPaye = francs(2000);
                try {
                    service.encaisserGroupe(g);
                } catch (const VentesDejaTraiteesException&) {
                    // Another post cashed one of the two first: nothing written.
                } catch (...) {
                    // A sale already dealt with is the only refusal expected here. Anything else,
                    // a database error included, makes the test fail after the join.
                    ++erreurs;
                }
            }
        });
    }
    for (auto& f : fils) f.join();

    EXPECT_EQ(erreurs.load(), 0);
    // Whatever cashed what, no sale belongs to two payments and every payment row has its sale.
    EXPECT_EQ(compter("folios", "type_folio = 'commande' AND statut = 'ferme' AND encaissement_id IS NULL"), 0);
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM folios f WHERE f.type_folio = 'encaissement' AND NOT EXISTS "
                     "(SELECT 1 FROM folios v WHERE v.encaissement_id = f.id)"),
              "0");
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM paiements p JOIN folios f ON f.id = p.folio_id "
                     "WHERE f.type_folio <> 'encaissement'"),
              "0");
    // Each payment is settled in one mode, so there must be as many payment rows as payment
    // folios.
    const qint64 encaissements = compter("folios", "type_folio = 'encaissement'");
    EXPECT_EQ(compter("paiements"), encaissements);
    // The payments must add up to 1000 for each closed sale: ten pairs would give 20000 for 20
    // sales. A sale cashed twice would push the sum above that.
    EXPECT_EQ(
        valeur("SELECT COALESCE(SUM(f.montant_total), 0) FROM folios f WHERE f.type_folio = 'encaissement'").toDouble(),
        1000.0 * compter("folios", "type_folio = 'commande' AND statut = 'ferme'"));
    EXPECT_EQ(stock(3), stockAvant);  // cashing moves no stock
    EXPECT_EQ(compter("mouvements_stock"), mouvementsAvant);
}

}  // namespace essais_attente
