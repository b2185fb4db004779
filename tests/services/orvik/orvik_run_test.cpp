// The import run against the real server: one transaction, the phases in their order, cancel with keep
// or discard, a failure rolling everything back, the right checked, and nothing left open.

#include "../cases/session_de_test.h"

#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"
#include "services/orvik/orvik_import_service.h"
#include "support/attente.h"
#include "support/db/base_de_test.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>

#include <latch>
#include <thread>

#include <gtest/gtest.h>

using testsupport::BaseDeDonneesTest;

namespace {

// If the text is not valid JSON, fromJson gives a null document and this returns an empty object.
// A typo in a fixture therefore shows up as missing rows in the assertions, not as a parse error.
QJsonObject document(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

// The counts asserted below come from this data. "Bières" appears twice to give one ignored row,
// the balance names "hôtel ivoire" in lower case to test the match with "Hôtel Ivoire", and "12,5"
// uses a decimal comma. Changing a row means updating the totals of several tests.
const char* kMaitre = R"({
 "familles":["Bières","Sucreries","Bières"],
 "fournisseurs":[{"NomF":"SOLIBRA","Adresse":"Zone 4","Contact":"0102"},{"NomF":"Brassivoire"}],
 "clients":[{"NomClient":"Hôtel Ivoire","Responsable":"Awa"},{"NomClient":"Bar Chez Tanti"},{"NomClient":"Maquis 2000"}],
 "tarifs":[{"CodeProduit":"001","Désignation":"Flag 65cl","Famille":"Bières","Prix_Achat":"450","Prix_unitaire":"600","Qté_Boutique":"12,5","Qté_Magasin":"48"}],
 "credits_clients":[{"NomClient":"hôtel ivoire","Reste":"2500"}]
})";

class OrvikRunTest : public BaseDeDonneesTest {
protected:
    // The users phase also needs the right to create accounts: with both, every phase runs.
    SessionDeTest session_{1, {codeDroit(Droit::importTolvane), codeDroit(Droit::nouvelUtilisateur)}};
    // Built from session_, so it must stay declared after it: members are initialised in
    // declaration order.
    OrvikImportService service_{db(), session_, QStringLiteral("/nonexistent"), QStringLiteral("/nonexistent")};

    // Keeps the order of parPhase, so a comparison checks both which phases left a result and in
    // what sequence.
    static QStringList libelles(const OrvikImportResult& r) {
        QStringList l;
        for (const auto& [libelle, res] : r.parPhase) l << libelle;
        return l;
    }
    // The pointer goes into r and is valid only as long as r lives; the reference binding in the
    // loop is what keeps it from pointing at a copy. A label without a result gives nullptr, and
    // the tests dereference it unchecked, so ask only for phases that must have run.
    const ImportResult* phase(const OrvikImportResult& r, const QString& libelle) {
        for (const auto& [l, res] : r.parPhase)
            if (l == libelle) return &res;
        return nullptr;
    }
    // Counts every connection of that account on the test database, the post's own included. The
    // number means something only against a baseline taken before the run.
    int connexionsImport() {
        // The dedicated connection is the application account's second one.
        return int(
            valeur(QStringLiteral(
                       "SELECT COUNT(*) FROM information_schema.processlist WHERE USER = 'tolvane_user' AND DB = :b"),
                   {{"b", testsupport::baseDeTest()}})
                .toInt());
    }
};

TEST_F(OrvikRunTest, SansOptionLaTransactionEstVide) {
    // With every option off no phase leaves a result, even though the document holds data for
    // several of them.
    const auto r = service_.importer(document(kMaitre), OrvikImportOptions::tous(false));
    EXPECT_FALSE(r.erreur.has_value());
    EXPECT_FALSE(r.annule);
    EXPECT_TRUE(r.parPhase.isEmpty());
    EXPECT_EQ(r.totalInseres(), 0);
    EXPECT_EQ(r.totalIgnores(), 0);
    EXPECT_FALSE(service_.connexionOuverte());
    EXPECT_EQ(compter(QStringLiteral("categories")), 0);
}

TEST_F(OrvikRunTest, LesPhasesCourentDansLeurOrdreEtToutEstValide) {
    QStringList vus;
    const auto r = service_.importer(document(kMaitre), {}, [&](const QString& l, int, int) {
        // The callback can come several times for one phase, so a label is kept only when it
        // differs from the last one. A phase that came back later would still appear twice and
        // fail the comparison.
        if (vus.isEmpty() || vus.last() != l) vus << l;
    });
    ASSERT_FALSE(r.erreur.has_value()) << r.erreur->toStdString();
    // Nine labels report progress while nineteen phases leave a result, so the callback cannot be
    // used to tell which phases ran.
    EXPECT_EQ(vus, (QStringList{"Catégories", "Fournisseurs", "Clients", "Produits", "Crédits clients", "Dépenses",
                                "Serveurs", "Personnel", "Utilisateurs"}));
    EXPECT_EQ(libelles(r).size(), 19);
    EXPECT_EQ(libelles(r).at(3), QStringLiteral("Produits"));
    EXPECT_EQ(phase(r, "Catégories")->inseres, 2);
    EXPECT_EQ(phase(r, "Catégories")->ignores, 1);
    EXPECT_EQ(phase(r, "Clients")->inseres, 3);
    // Two categories, two suppliers, three clients, one product and one client balance: 9. The
    // repeated "Bières" counts as ignored, not inserted.
    EXPECT_EQ(r.totalInseres(), 2 + 2 + 3 + 1 + 1);
    // The stock comes from Qté_Boutique, "12,5" read as 12.5, and not from the 48 of Qté_Magasin.
    EXPECT_EQ(valeur("SELECT stock_actuel FROM tarifs WHERE nom = 'Flag 65cl'"), QStringLiteral("12.500"));
    // The case of the name does not matter for a legacy balance.
    EXPECT_EQ(valeur("SELECT solde FROM clients WHERE nom = 'Hôtel Ivoire'"), QStringLiteral("2500.00"));
    EXPECT_FALSE(service_.connexionOuverte());
}

TEST_F(OrvikRunTest, UnSecondImportNAjouteRien) {
    ASSERT_FALSE(service_.importer(document(kMaitre), {}).erreur.has_value());
    const auto r = service_.importer(document(kMaitre), {});
    ASSERT_FALSE(r.erreur.has_value());
    EXPECT_EQ(r.totalInseres(), 0);
    // A balance is applied once only: a second application would give 5000.00 here.
    EXPECT_EQ(valeur("SELECT solde FROM clients WHERE nom = 'Hôtel Ivoire'"), QStringLiteral("2500.00"));
    EXPECT_EQ(compter(QStringLiteral("clients")), 3);
}

// The parameter is the answer given after the cancel: true keeps what was imported, false discards
// it.
class OrvikAnnulationTest : public OrvikRunTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OrvikAnnulationTest, EnPhaseTroisAttendGarderOuSupprimer) {
    const bool garder = GetParam();
    const auto r = service_.importer(document(kMaitre), {}, [&](const QString& l, int faits, int) {
        // The request comes from inside the run, once the first client is done. The phase stops
        // before the second one, which gives one client and a total of 2 + 2 + 1 = 5.
        if (l == u"Clients" && faits == 1) service_.demanderAnnulation();
    });
    // A cancel is not an error: erreur stays empty and only annule tells the two endings apart.
    ASSERT_FALSE(r.erreur.has_value());
    EXPECT_TRUE(r.annule);
    EXPECT_EQ(libelles(r), (QStringList{"Catégories", "Fournisseurs", "Clients"}));
    EXPECT_EQ(phase(r, "Clients")->inseres, 1);
    EXPECT_EQ(r.totalInseres(), 5);
    // Nothing is visible to another post while the answer is awaited.
    EXPECT_TRUE(service_.connexionOuverte());
    EXPECT_EQ(compter(QStringLiteral("clients")), 0);
    if (garder)
        service_.finaliserGarder();
    else
        service_.finaliserSupprimer();
    EXPECT_FALSE(service_.connexionOuverte());
    // Keeping commits the phase as far as it got, one client of three. Products stay at 0 in both
    // cases because that phase never started.
    EXPECT_EQ(compter(QStringLiteral("clients")), garder ? 1 : 0);
    EXPECT_EQ(compter(QStringLiteral("categories")), garder ? 2 : 0);
    EXPECT_EQ(compter(QStringLiteral("tarifs")), 0);
}

// The lambda names the two cases, so a failure reads "garder" or "supprimer" instead of an index.
INSTANTIATE_TEST_SUITE_P(Cas, OrvikAnnulationTest, ::testing::Values(true, false),
                         [](const auto& i) { return i.param ? std::string("garder") : std::string("supprimer"); });

TEST_F(OrvikRunTest, UneAnnulationAvantLeDebutEstOubliee) {
    // A request made while no run is active must not carry over, or the next import would stop at
    // once.
    service_.demanderAnnulation();
    const auto r = service_.importer(document(kMaitre), {});
    EXPECT_FALSE(r.annule);
    EXPECT_EQ(compter(QStringLiteral("clients")), 3);
}

TEST_F(OrvikRunTest, FinaliserSansConnexionNeFaitRien) {
    EXPECT_NO_THROW(service_.finaliserGarder());
    EXPECT_NO_THROW(service_.finaliserSupprimer());
}

TEST_F(OrvikRunTest, UnEchecHorsDesLignesAnnuleToutLImport) {
    // The switch query of "Avoirs clients" (phase 7) fails: its table is gone for the test.
    sql("RENAME TABLE avoirs TO avoirs_absente");
    // The guard puts the table back even when an ASSERT leaves the test early; otherwise later
    // tests would run without avoirs.
    const auto retour = qScopeGuard([this] { sql("RENAME TABLE avoirs_absente TO avoirs"); });
    QJsonObject d = document(kMaitre);
    // kMaitre has no avoirs, so one row is added to give the phase something to import.
    d.insert(QStringLiteral("avoirs"), QJsonArray{QJsonObject{{"NomClient", "A"}, {"MontantAvoir", "100"}}});
    const auto r = service_.importer(d, {});
    ASSERT_TRUE(r.erreur.has_value());
    // 1146 is the server's error number for a table that does not exist.
    EXPECT_TRUE(r.erreur->contains(QStringLiteral("1146")));
    EXPECT_FALSE(r.annule);
    EXPECT_EQ(libelles(r), (QStringList{"Catégories", "Fournisseurs", "Clients", "Produits", "Crédits clients",
                                        "Dettes fournisseurs"}));
    // The result still reports three clients although the rollback removed them. After an error,
    // these counts say what was done, not what is in the database.
    EXPECT_EQ(phase(r, "Clients")->inseres, 3);
    EXPECT_FALSE(service_.connexionOuverte());
    EXPECT_EQ(compter(QStringLiteral("clients")), 0);
    EXPECT_EQ(compter(QStringLiteral("categories")), 0);
}

TEST_F(OrvikRunTest, SansLeDroitRienNEstEcrit) {
    SessionDeTest sansDroit{1, {}};
    OrvikImportService s(db(), sansDroit, QStringLiteral("/nonexistent"), QStringLiteral("/nonexistent"));
    // A missing right is thrown, not returned in erreur, so callers have to handle both.
    EXPECT_THROW(s.importer(document(kMaitre), {}), DroitRefuseException);
    // Here the import right is present but the session has std::nullopt where the others have 1:
    // the right alone is not enough.
    SessionDeTest personne{std::nullopt, {codeDroit(Droit::importTolvane)}};
    OrvikImportService s2(db(), personne, QStringLiteral("/nonexistent"), QStringLiteral("/nonexistent"));
    EXPECT_THROW(s2.importer(document(kMaitre), {}), DroitRefuseException);
    EXPECT_EQ(compter(QStringLiteral("categories")), 0);
}

TEST_F(OrvikRunTest, AbandonnerPendantLImportAnnuleToutEtFermeLaConnexion) {
    db().query(QStringLiteral("SELECT 1"));  // the post's own connection, counted before the run
    const int avant = connexionsImport();
    const auto r = service_.importer(document(kMaitre), {}, [&](const QString& l, int faits, int) {
        // Abandoning from inside the callback ends the run without the waiting state of a cancel:
        // annule stays false and no answer is expected.
        if (l == u"Fournisseurs" && faits == 1) service_.abandonner();
    });
    EXPECT_FALSE(r.annule);
    EXPECT_FALSE(service_.connexionOuverte());
    EXPECT_EQ(compter(QStringLiteral("categories")), 0);
    EXPECT_EQ(compter(QStringLiteral("fournisseurs")), 0);
    // Polled, because the server may list a closed connection for a short while after the client
    // has dropped it.
    EXPECT_TRUE(testsupport::attendre([&] { return connexionsImport() <= avant; }));
}

TEST_F(OrvikRunTest, AbandonnerUnImportEnAttenteLeSupprime) {
    const auto r = service_.importer(document(kMaitre), {}, [&](const QString& l, int, int) {
        if (l == u"Fournisseurs") service_.demanderAnnulation();
    });
    ASSERT_TRUE(r.annule);
    // With a cancelled run still waiting for its answer, abandoning counts as discarding.
    service_.abandonner();
    EXPECT_FALSE(service_.connexionOuverte());
    EXPECT_EQ(compter(QStringLiteral("categories")), 0);
}

// Two posts import the same file at once. The first has read (its snapshot is taken) and written
// nothing when the second runs whole: without one run at a time, the first then applies every balance
// and closing a second time.
const char* kSoldes = R"({
 "credits_clients":[{"NomClient":"Déjà appliqué","Reste":"100"},{"NomClient":"Maquis 2000","Reste":"2500"},
                    {"NomClient":"Nouveau Bar","Reste":"1000"}],
 "credits_fournisseurs":[{"NomFournisseurs":"SOLIBRA","Reste":"15000"}],
 "arrets":[{"IdArret":"12","Date_Arret":"3/5/2021","Mt_VenteB":"100000","Mt_Caisse":"100000"}]
})";

TEST_F(OrvikRunTest, DeuxPostesNImportentPasLeMemeFichierEnMemeTemps) {
    // Already marked as applied and first in kSoldes, so the first progress call of the phase
    // comes before any balance has been written.
    sql("INSERT INTO clients (nom, solde, actif, credit_import_applique) VALUES ('Déjà appliqué', 0, 1, 1)");
    sql("INSERT INTO clients (nom, solde, actif) VALUES ('Maquis 2000', 10000, 1)");
    sql("INSERT INTO fournisseurs (nom, solde_credit, actif) VALUES ('SOLIBRA', 20000, 1)");
    OrvikImportOptions options = OrvikImportOptions::tous(false);
    options.creditsClients = options.creditsFournisseurs = options.arretsCaisse = true;
    const QJsonObject d = document(kSoldes);

    DatabaseService poste2;
    poste2.init(testsupport::identifiantsTest().utilisateur);
    ASSERT_TRUE(poste2.estConnecte());
    OrvikImportService service2(poste2, session_, QStringLiteral("/nonexistent"), QStringLiteral("/nonexistent"));

    // The two latches fix the order: premierLu holds the second import until the first is inside
    // its phase, and secondFini holds the first there until the second has returned. The waits
    // have no timeout, so the label and count tested in the callback must match a call that really
    // comes.
    std::latch premierLu(1), secondFini(1);
    OrvikImportResult r1;
    std::thread premier([&] {
        r1 = service_.importer(d, options, [&](const QString& l, int faits, int) {
            if (l == u"Crédits clients" && faits == 1) {
                premierLu.count_down();
                secondFini.wait();
            }
        });
    });
    premierLu.wait();
    const OrvikImportResult r2 = service2.importer(d, options);
    secondFini.count_down();
    // r1 may be read only after the join. The assertions also come after it, because an early
    // return with the thread still joinable would end the whole program.
    premier.join();

    ASSERT_FALSE(r1.erreur.has_value()) << r1.erreur->toStdString();
    ASSERT_TRUE(r2.erreur.has_value());
    EXPECT_EQ(*r2.erreur, QStringLiteral("Un import TOLVANE est déjà en cours sur un autre poste."));
    EXPECT_FALSE(service2.connexionOuverte());
    // 10000 + 2500 applied once; a second application would give 15000. Likewise the supplier goes
    // from 20000 to 35000, and the closing must sum to 100000, not 200000.
    EXPECT_EQ(valeur("SELECT solde FROM clients WHERE nom = 'Maquis 2000'"), QStringLiteral("12500.00"));
    EXPECT_EQ(compter(QStringLiteral("clients"), QStringLiteral("nom = 'Nouveau Bar'")), 1);
    EXPECT_EQ(valeur("SELECT solde_credit FROM fournisseurs WHERE nom = 'SOLIBRA'"), QStringLiteral("35000.00"));
    EXPECT_EQ(valeur("SELECT SUM(cnt_especes) FROM caisses_arrets"), QStringLiteral("100000.00"));

    // Once the first run has ended, the other post may import: it finds everything applied.
    const OrvikImportResult r3 = service2.importer(d, options);
    ASSERT_FALSE(r3.erreur.has_value()) << r3.erreur->toStdString();
    EXPECT_EQ(r3.totalInseres(), 0);
    EXPECT_EQ(valeur("SELECT solde FROM clients WHERE nom = 'Maquis 2000'"), QStringLiteral("12500.00"));
}

TEST_F(OrvikRunTest, UnImportAnnuleEnAttenteGardeLaMainJusquALaReponse) {
    const auto r = service_.importer(document(kMaitre), {}, [&](const QString& l, int, int) {
        if (l == u"Fournisseurs") service_.demanderAnnulation();
    });
    ASSERT_TRUE(r.annule);
    DatabaseService poste2;
    poste2.init(testsupport::identifiantsTest().utilisateur);
    OrvikImportService service2(poste2, session_, QStringLiteral("/nonexistent"), QStringLiteral("/nonexistent"));
    // The cancelled run still holds its transaction open, so another post is refused just as
    // during an active import.
    const auto refuse = service2.importer(document(kMaitre), {});
    ASSERT_TRUE(refuse.erreur.has_value());
    EXPECT_EQ(*refuse.erreur, QStringLiteral("Un import TOLVANE est déjà en cours sur un autre poste."));
    service_.finaliserSupprimer();
    EXPECT_FALSE(service2.importer(document(kMaitre), {}).erreur.has_value());
    // All three clients come from the second post, since the first run was discarded before it
    // started.
    EXPECT_EQ(compter(QStringLiteral("clients")), 3);
}

}  // namespace
