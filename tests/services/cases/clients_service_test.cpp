/*
 * Runs the client-account service against a real test database: listing, saving, deleting, finding
 * or creating clients, and recording their payments. The fixture inserts rows with plain SQL,
 * binds the service to one session, and the cases then check returned values, exceptions and the
 * rows left in the tables. Cases about a missing right, user or register build a second session
 * with its own service on the same connection. A refusal is checked twice, by its exception and by
 * tables that did not change. Cases that take a table away to force a server error put it back
 * through a scope guard.
 */
#include "services/clients/clients_service.h"

#include "platform/journal.h"
#include "services/caisse/caisse_service.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"
#include "session_de_test.h"
#include "support/db/base_de_test.h"

#include <QScopeGuard>

#include <ostream>

using testsupport::BaseDeDonneesTest;

namespace {

class ClientsServiceBase : public BaseDeDonneesTest {
protected:
    // A skip raised in the base SetUp only leaves that function, so the skip is tested again here;
    // otherwise the insert would run without a usable database.
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        if (IsSkipped()) return;
        // Id 2 is the register given to the session below. The closing case later locks this same
        // row, so payments and lock must agree on the id.
        sql("INSERT INTO caisses (id, nom) VALUES (2, 'Caisse 1')");
    }
    // Inserts directly instead of calling saveClient, so a case can start from an inactive client,
    // a first name or any balance. The balance travels as text to keep cents exact, as in
    // 10000.01. MAX(id) is the new row as long as ids grow and nothing else inserts at the same
    // time.
    qint64 client(const QString& nom, const QString& type, const QString& solde, int actif = 1,
                  const QString& prenom = {}) {
        sql("INSERT INTO clients (nom, prenom, telephone, adresse, type_client, solde, actif) "
            "VALUES (:nom, :prenom, '', '', :type, :solde, :actif)",
            {{"nom", nom}, {"prenom", prenom}, {"type", type}, {"solde", solde}, {"actif", actif}});
        return valeur("SELECT MAX(id) FROM clients").toLongLong();
    }
    // Returns the column as the server prints it, so the comparisons also fix the two decimals:
    // "0.00", not "0".
    QString solde(qint64 id) { return valeur("SELECT solde FROM clients WHERE id = :id", {{"id", id}}); }
    // Goes through the fixture's session, with an empty note. A positive amount lowers the balance
    // and a negative one, a refund, raises it.
    bool verser(qint64 id, Montant montant, const QString& mode = "especes") {
        return service.saveVersement(id, montant, mode, "");
    }

    // Declared before the service because members are initialised in order and the service's
    // initialiser uses it. User 1 holds rights 101 and 110 on register 2; 110 is the one account
    // writes ask for.
    SessionDeTest session{1, {101, 110}, 2};
    ClientsService service{db(), session};
};

// Sorting goes by last name and then first name, although the full name is shown first name first:
// "Ali Bamba" precedes "Yao Bamba", and both precede "Zongo". Passing true adds the inactive
// client, which sorts among the others rather than after them.
TEST_F(ClientsServiceBase, ListeActifsParNomPuisPrenom) {
    client("Zongo", "standard", "0");
    client("Bamba", "standard", "0", 1, "Yao");
    client("Bamba", "standard", "0", 1, "Ali");
    client("Ancien", "standard", "0", 0);
    QStringList noms;
    for (const Client& c : service.getClients()) noms << c.nomComplet();
    EXPECT_EQ(noms, QStringList({"Ali Bamba", "Yao Bamba", "Zongo"}));
    noms.clear();
    for (const Client& c : service.getClients(true)) noms << c.nomComplet();
    EXPECT_EQ(noms, QStringList({"Ancien", "Ali Bamba", "Yao Bamba", "Zongo"}));
}

// Without an id the save creates a row, with outer spaces trimmed from name, phone and address.
// With an id it replaces the stored balance instead of adding to it.
TEST_F(ClientsServiceBase, EnregistrerCreePuisMetAJourEnAbsolu) {
    const auto cree = service.saveClient("  Maquis Soleil ", " 07 08 09 ", " Cocody ", "standard",
                                         Montant::unites(1500), std::nullopt);
    ASSERT_TRUE(cree);
    ASSERT_GT(cree->id, 0);
    EXPECT_EQ(cree->nom, "Maquis Soleil");
    auto r = sql("SELECT nom, prenom, telephone, adresse, type_client, solde, actif FROM clients WHERE id = :id",
                 {{"id", cree->id}});
    ASSERT_EQ(r.lignes.size(), 1);
    EXPECT_EQ(r.lignes[0].texte("nom"), "Maquis Soleil");
    EXPECT_EQ(r.lignes[0].texte("prenom"), "");
    EXPECT_EQ(r.lignes[0].texte("telephone"), "07 08 09");
    EXPECT_EQ(r.lignes[0].texte("adresse"), "Cocody");
    EXPECT_EQ(r.lignes[0].texte("solde"), "1500.00");
    EXPECT_EQ(r.lignes[0].texte("actif"), "1");

    // No previously read balance is passed here, so the typed one is written as it stands: 1500
    // followed by -200 gives -200.00, not 1300.00.
    const auto maj = service.saveClient("Maquis Lune", "01", "", "ordinaire", Montant::unites(-200), cree->id);
    ASSERT_TRUE(maj);
    EXPECT_EQ(solde(cree->id), "-200.00");
    EXPECT_EQ(valeur("SELECT type_client FROM clients WHERE id = :id", {{"id", cree->id}}), "ordinaire");
    EXPECT_FALSE(valeur("SELECT updated_at FROM clients WHERE id = :id", {{"id", cree->id}}).isEmpty());
}

// A form opened before a payment must not write its balance back over the payment.
TEST_F(ClientsServiceBase, UnSoldeQuiABougeDepuisLeFormulaireEstRefuseSansRienEcrire) {
    const qint64 id = client("Koffi", "standard", "10000");
    const Montant lu = service.getClient(id)->solde;
    // Plays the payment made while the form is open: 10000 - 4000 leaves 6000 in the row, while lu
    // still holds 10000.
    ASSERT_TRUE(verser(id, Montant::unites(4000)));
    // The balance is passed twice: first as the value to write, last as the value the form had
    // read. The last one is compared with the row, 10000 against 6000, and the whole save is
    // refused, address included.
    EXPECT_THROW(service.saveClient("Koffi", "", "Rue 4", "standard", lu, id, lu), SoldeClientModifieException);
    EXPECT_EQ(solde(id), "6000.00");
    EXPECT_EQ(valeur("SELECT adresse FROM clients WHERE id = :id", {{"id", id}}), "");

    // Read again, the same save goes through and keeps the payment.
    const auto relu = service.getClient(id);
    ASSERT_TRUE(relu);
    EXPECT_EQ(relu->solde, Montant::unites(6000));
    ASSERT_TRUE(service.saveClient("Koffi", "", "Rue 4", "standard", relu->solde, id, relu->solde));
    EXPECT_EQ(solde(id), "6000.00");
    EXPECT_EQ(valeur("SELECT adresse FROM clients WHERE id = :id", {{"id", id}}), "Rue 4");
    // A balance changed on purpose is still written as typed.
    ASSERT_TRUE(service.saveClient("Koffi", "", "Rue 4", "standard", Montant::unites(-500), id, relu->solde));
    // The value read, 6000, still matched the row, so -500 went in. The comparison bears on what
    // the form had read, not on what it wants to write.
    EXPECT_EQ(solde(id), "-500.00");
    EXPECT_FALSE(service.getClient(id + 1));
}

// Updating an id that has no row neither fails nor creates one: the client comes back with id 999
// and the table stays empty. A returned client is therefore no proof that the row exists.
TEST_F(ClientsServiceBase, EnregistrerUnClientSupprimeRendQuandMemeUnClient) {
    const auto c = service.saveClient("Fantôme", "", "", "standard", Montant(), 999);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->id, 999);
    EXPECT_EQ(compter("clients"), 0);
}

// True means that the client is absent afterwards, not that a row was removed, so deleting an
// unknown or already deleted id succeeds too.
TEST_F(ClientsServiceBase, SupprimerMemeSansLigne) {
    const qint64 id = client("Koffi", "standard", "0");
    EXPECT_TRUE(service.supprimerClient(id));
    EXPECT_TRUE(service.supprimerClient(12345));
    EXPECT_EQ(compter("clients"), 0);
}

TEST_F(ClientsServiceBase, EcrituresDeComptesExigentLeDroit) {
    const qint64 id = client("Koffi", "standard", "1000");
    // Holds 101 but not 110: creating, deleting and paying are each refused.
    SessionDeTest sansDroit(1, {101});
    ClientsService refuse(db(), sansDroit);
    EXPECT_THROW(refuse.saveClient("X", "", "", "standard", Montant(), std::nullopt), DroitRefuseException);
    EXPECT_THROW(refuse.supprimerClient(id), DroitRefuseException);
    EXPECT_THROW(refuse.saveVersement(id, Montant::unites(500), "especes", ""), DroitRefuseException);
    // The reverse case: the right is there but nobody is signed in. The right alone does not allow
    // a write, since a payment also records its author.
    SessionDeTest personne(std::nullopt, {110});
    EXPECT_THROW(ClientsService(db(), personne).supprimerClient(id), DroitRefuseException);
    EXPECT_THROW(ClientsService(db(), personne).saveVersement(id, Montant::unites(500), "especes", ""),
                 DroitRefuseException);
    EXPECT_EQ(compter("clients"), 1);
    EXPECT_EQ(solde(id), "1000.00");
    EXPECT_EQ(compter("versements_client"), 0);
}

// A name holding printer commands (ESC p opens the drawer, GS V cuts) would act on every ticket that
// carries it: refused with its sentence, nothing written, the stored name kept.
TEST_F(ClientsServiceBase, UnNomAvecUnCaractereDeControleEstRefuseSansRienEcrire) {
    const qint64 id = client("Koffi", "standard", "1000");
    // The second name ends with a NUL character, which stays in the string because QString keeps
    // its own length. It holds two control characters, and the message is expected to name the
    // first, U+001D.
    for (const QString& nom : {QStringLiteral("Maquis") + QChar(0x1b) + QStringLiteral("p"),
                               QStringLiteral("Bar ") + QChar(0x1d) + QStringLiteral("V") + QChar(0)}) {
        const QString code = nom.contains(QChar(0x1b)) ? QStringLiteral("U+001B") : QStringLiteral("U+001D");
        // An empty id takes the creation path and a filled one the update path; the name check has
        // to stand before both.
        for (const std::optional<qint64> cible : {std::optional<qint64>(), std::optional<qint64>(id)}) {
            // Written as try and catch because the exact sentence is checked. ADD_FAILURE records
            // an accepted name without leaving the loop, so the remaining combinations still run.
            try {
                service.saveClient(nom, "", "", "standard", Montant(), cible);
                ADD_FAILURE() << "accepté";
            } catch (const ErreurMetier& e) {
                EXPECT_EQ(e.message(), QStringLiteral("Nom : caractère de contrôle interdit (%1).").arg(code));
            }
        }
        // Finding or creating is a separate way in for a name, with its own label in the message.
        try {
            service.trouverOuCreerClient(nom, "");
            ADD_FAILURE() << "accepté";
        } catch (const ErreurMetier& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Nom du client : caractère de contrôle interdit (%1).").arg(code));
        }
    }
    // Only the client inserted at the start remains after six attempts: two names, each tried as a
    // creation, an update and a find-or-create.
    EXPECT_EQ(compter("clients"), 1);
    EXPECT_EQ(valeur("SELECT nom FROM clients WHERE id = :id", {{"id", id}}), "Koffi");
    // Accents and the no-break space are letters, not commands.
    EXPECT_TRUE(service.saveClient(QStringLiteral("Cave Étoile\u00a0N°2"), "", "", "standard", Montant(), id));
}

// The search compares the trimmed name and also finds inactive clients, so a disabled account is
// reused rather than doubled.
TEST_F(ClientsServiceBase, TrouverOuCreerParNomExact) {
    const qint64 inactif = client("Bar Étoile", "standard", "250", 0);
    const Client trouve = service.trouverOuCreerClient("  Bar Étoile  ", "0102");
    EXPECT_EQ(trouve.id, inactif);
    EXPECT_EQ(trouve.typeClient, "standard");
    // The phone given with the call serves only a creation; an existing client keeps its own, here
    // empty.
    EXPECT_EQ(valeur("SELECT telephone FROM clients WHERE id = :id", {{"id", inactif}}), "");

    // A name not found creates a client of type "ordinaire" with a zero balance, the type whose
    // row goes away once a payment settles it.
    const Client nouveau = service.trouverOuCreerClient(" Moussa ", " 07 07 ");
    ASSERT_GT(nouveau.id, 0);
    auto r = sql("SELECT nom, prenom, telephone, adresse, type_client, solde FROM clients WHERE id = :id",
                 {{"id", nouveau.id}});
    ASSERT_EQ(r.lignes.size(), 1);
    EXPECT_EQ(r.lignes[0].texte("nom"), "Moussa");
    EXPECT_EQ(r.lignes[0].texte("telephone"), "07 07");
    EXPECT_EQ(r.lignes[0].texte("adresse"), "");
    EXPECT_EQ(r.lignes[0].texte("type_client"), "ordinaire");
    EXPECT_EQ(r.lignes[0].texte("solde"), "0.00");
    // The second call finds the row the first one made, which leaves two clients in all: the
    // inactive one and this one.
    EXPECT_EQ(service.trouverOuCreerClient("Moussa", "").id, nouveau.id);
    EXPECT_EQ(compter("clients"), 2);
}

TEST_F(ClientsServiceBase, TrouverOuCreerEnEchecLeSignaleEtNeRendAucunClient) {
    sql("RENAME TABLE clients TO clients_de_cote");
    // MySQL commits a table rename at once, so no rollback would undo it. The guard restores the
    // name even when a check leaves the test early; without it the following cases would find no
    // clients table.
    const auto remettre = qScopeGuard([this] { sql("RENAME TABLE clients_de_cote TO clients"); });
    journal::Capture capture;
    EXPECT_THROW(service.trouverOuCreerClient(" Moussa ", "01"), DbErreur);
    EXPECT_TRUE(capture.contient("trouverOuCreerClient error: "));
}

// A failed read is not an account gone: the screens say the one or the other.
TEST_F(ClientsServiceBase, LireUnClientEnEchecNEstPasUnClientAbsent) {
    const qint64 id = client("Koffi", "standard", "0");
    // With the table present, an unknown id gives an empty result. Once it is renamed, even the id
    // that exists raises DbErreur, so callers can tell the two apart.
    EXPECT_FALSE(service.getClient(id + 1));
    sql("RENAME TABLE clients TO clients_de_cote");
    const auto remettre = qScopeGuard([this] { sql("RENAME TABLE clients_de_cote TO clients"); });
    journal::Capture capture;
    EXPECT_THROW(service.getClient(id), DbErreur);
    EXPECT_TRUE(capture.contient("getClient error: "));
}

// Folio i is i days old and is worth 100 + i. The newest, i = 0, is worth 100; the thirtieth, i =
// 29, is worth 129; the remaining 15 are cut off.
TEST_F(ClientsServiceBase, TrenteDerniersFoliosFermes) {
    const qint64 id = client("Koffi", "standard", "0");
    for (int i = 0; i < 45; ++i)
        sql("INSERT INTO folios (client_id, statut, montant_total, created_at) "
            "VALUES (:c, 'ferme', :m, NOW() - INTERVAL :i DAY)",
            {{"c", id}, {"m", 100 + i}, {"i", i}});
    // Neither an open nor a cancelled folio may appear. Their amount of 1 would show up in the
    // check of the first folio if one were listed as the newest.
    sql("INSERT INTO folios (client_id, statut, montant_total) VALUES (:c, 'en_attente', 1), (:c, 'annule', 1)",
        {{"c", id}});
    const auto folios = service.getFoliosClient(id);
    ASSERT_EQ(folios.size(), 30);
    EXPECT_EQ(folios.first().montantTotal, Montant::unites(100));
    EXPECT_EQ(folios.last().montantTotal, Montant::unites(129));
    EXPECT_TRUE(service.getFoliosClient(id + 1).isEmpty());
}

// The older payment is inserted first, so insertion order would fail the check. A NULL payment
// mode is read back as "especes", and the refund keeps its negative sign.
TEST_F(ClientsServiceBase, VersementsDuPlusRecent) {
    const qint64 id = client("Koffi", "standard", "0");
    sql("INSERT INTO versements_client (client_id, montant, mode_paiement, notes, created_at) VALUES "
        "(:c, 500, 'especes', '', NOW() - INTERVAL 2 DAY), (:c, -300, NULL, 'rendu', NOW())",
        {{"c", id}});
    const auto v = service.getVersementsClient(id);
    ASSERT_EQ(v.size(), 2);
    EXPECT_EQ(v[0].montant, Montant::unites(-300));
    EXPECT_EQ(v[0].modePaiement, "especes");
    EXPECT_EQ(v[0].notes, "rendu");
    EXPECT_EQ(v[1].montant, Montant::unites(500));
}

// One payment and the balance it leaves, written as text so the comparison is exact to the cent.
struct CasVersement {
    const char* nom;
    const char* type;
    const char* soldeAvant;
    Montant montant;
    const char* soldeApres;  // nullptr: the client row is gone
};
// GoogleTest finds this function through the namespace of its argument, so it has to stay beside
// the struct. Failures then print the case name instead of raw bytes.
void PrintTo(const CasVersement& c, std::ostream* os) { *os << c.nom; }

class VersementClientSolde : public ClientsServiceBase, public ::testing::WithParamInterface<CasVersement> {};

// A client of type "ordinaire" is deleted when a payment brings the balance to exactly zero; a
// "standard" one stays with 0.00. The payment row has to survive in both cases.
TEST_P(VersementClientSolde, SoldeEtSuppressionDuClientDePassage) {
    const CasVersement& cas = GetParam();
    const qint64 id = client("Client", cas.type, cas.soldeAvant);
    ASSERT_TRUE(verser(id, cas.montant, "mobile_money"));
    if (cas.soldeApres)
        EXPECT_EQ(solde(id), cas.soldeApres);
    else
        EXPECT_EQ(compter("clients", "id = :id", {{"id", id}}), 0);
    auto r =
        sql("SELECT client_id, montant, mode_paiement, notes, cree_par, agent_nom_cache, caisse_id, caisse_texte "
            "FROM versements_client");
    ASSERT_EQ(r.lignes.size(), 1);
    // The payment keeps the id of its client even when that client has just been deleted.
    EXPECT_EQ(r.lignes[0].entier("client_id"), id);
    EXPECT_EQ(r.lignes[0].montant("montant"), cas.montant);
    EXPECT_EQ(r.lignes[0].texte("mode_paiement"), "mobile_money");
    EXPECT_EQ(r.lignes[0].texte("notes"), "");
    // The call names neither agent nor register: user 1 and register 2 come from the session.
    EXPECT_EQ(r.lignes[0].entier("cree_par"), 1);
    EXPECT_EQ(r.lignes[0].texte("agent_nom_cache"), "Awa Diallo");
    EXPECT_EQ(r.lignes[0].entier("caisse_id"), 2);
    EXPECT_EQ(r.lignes[0].texte("caisse_texte"), "Caisse 1");
}

// The new balance is the old one minus the payment: 10000.01 - 10000 leaves 0.01 and keeps the
// client, 1000 - 3000 gives -2000, and -5000 - (-2000) gives -3000. A refund can settle an account
// too: -2000 - (-2000) is zero, so the row goes.
INSTANTIATE_TEST_SUITE_P(
    Cas, VersementClientSolde,
    ::testing::Values(CasVersement{"OrdinaireSolde", "ordinaire", "10000", Montant::unites(10000), nullptr},
                      CasVersement{"StandardSolde", "standard", "10000", Montant::unites(10000), "0.00"},
                      CasVersement{"OrdinaireResteUnCentime", "ordinaire", "10000.01", Montant::unites(10000), "0.01"},
                      CasVersement{"OrdinaireEnAvoir", "ordinaire", "1000", Montant::unites(3000), "-2000.00"},
                      CasVersement{"Remboursement", "standard", "-5000", Montant::unites(-2000), "-3000.00"},
                      CasVersement{"RemboursementSolde", "ordinaire", "-2000", Montant::unites(-2000), nullptr}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(ClientsServiceBase, VersementSansCaisseNiNom) {
    const qint64 id = client("Koffi", "standard", "1000");
    // A user without a name nor a register.
    SessionDeTest sansCaisse(1, {110});
    // The test session comes with a name, which is cleared here. Missing agent and register
    // details are then stored as NULL, not as empty text, while the two-space note is kept
    // untrimmed.
    sansCaisse.nom.clear();
    ASSERT_TRUE(ClientsService(db(), sansCaisse).saveVersement(id, Montant::unites(400), "carte", "  "));
    auto r = sql("SELECT notes, agent_nom_cache, caisse_id, caisse_texte FROM versements_client");
    ASSERT_EQ(r.lignes.size(), 1);
    EXPECT_EQ(r.lignes[0].texte("notes"), "  ");
    EXPECT_TRUE(r.lignes[0].estNull("agent_nom_cache"));
    EXPECT_TRUE(r.lignes[0].estNull("caisse_id"));
    EXPECT_TRUE(r.lignes[0].estNull("caisse_texte"));
    EXPECT_EQ(solde(id), "600.00");
}

TEST_F(ClientsServiceBase, CaisseEnClotureRefuseAvantToutEcriture) {
    const qint64 id = client("Koffi", "standard", "1000");
    // The lock is five minutes old and still holds. It is checked before any write, so neither a
    // payment row nor a new balance may remain.
    sql("UPDATE caisses SET verrouillee_par = 1, verrouillee_depuis = NOW() - INTERVAL 5 MINUTE WHERE id = 2");
    try {
        verser(id, Montant::unites(500));
        FAIL() << "versement accepté sur une caisse en clôture";
    } catch (const CaisseVerrouilleeException& e) {
        EXPECT_EQ(e.message(), "Cette caisse est en cours de clôture par Administrateur, veuillez patienter.");
    }
    EXPECT_EQ(compter("versements_client"), 0);
    EXPECT_EQ(solde(id), "1000.00");

    // The register is still marked as locked and only the age has changed: at 31 minutes the lock
    // no longer stops a payment, and 1000 - 500 leaves 500.
    sql("UPDATE caisses SET verrouillee_depuis = NOW() - INTERVAL 31 MINUTE WHERE id = 2");
    EXPECT_TRUE(verser(id, Montant::unites(500)));
    EXPECT_EQ(solde(id), "500.00");
}

// A payment for a client that does not exist is refused and journalled. Its row must not stay
// behind, since no balance would match it.
TEST_F(ClientsServiceBase, ClientDisparuNeRecoitPasDeVersement) {
    journal::Capture capture;
    EXPECT_THROW(verser(4242, Montant::unites(500)), ErreurMetier);
    EXPECT_EQ(compter("versements_client"), 0);
    EXPECT_TRUE(capture.contient("saveVersement error: "));
}

// Zero is refused although negative amounts pass as refunds. The mode has to be a known one:
// "cheque" is turned down, while "especes", "mobile_money" and "carte" are used with success
// above.
TEST_F(ClientsServiceBase, MontantNulOuModeInconnuRefuses) {
    const qint64 id = client("Koffi", "standard", "1000");
    EXPECT_THROW(verser(id, Montant()), ErreurMetier);
    EXPECT_THROW(verser(id, Montant::unites(100), "cheque"), ErreurMetier);
    EXPECT_EQ(compter("versements_client"), 0);
    EXPECT_EQ(solde(id), "1000.00");
}

}  // namespace
