// A service call the database fails still answers its caller as before, and leaves its line in the log:
// no failure goes unseen in the diagnostics.

#include "platform/journal.h"
#include "services/caisse/correction_stock_service.h"
#include "services/clients/clients_service.h"
#include "services/journaux/historique_vente_service.h"
#include "services/retours/retour_produit_service.h"
#include "stock_fixture.h"

#include <QScopeGuard>

#include <functional>
#include <string>

namespace echecsjournalises {

struct CasEchec {
    // Becomes the suffix of the test name, so it must be unique in the suite and made of
    // characters GoogleTest accepts in a name.
    const char* nom;
    const char* table;  // hidden for the call, so the server refuses the statement
    std::function<bool(StockService&, DatabaseService&, const SessionUtilisateur&)>
        appel;  // true: the caller got the failure value
    // Start of the expected log line; what follows "error: " is the failure's own text and is not
    // pinned.
    const char* ligne;
};

class EchecJournalise : public stocktest::StockTest, public ::testing::WithParamInterface<CasEchec> {};

// Hides the table, makes the call, then checks two things separately: what the caller received and
// what the log kept.
TEST_P(EchecJournalise, EcritSaLigneEtRendLaValeurDEchec) {
    const CasEchec& c = GetParam();
    const QString table = QString::fromLatin1(c.table);
    // Renaming provokes a genuine server error while keeping the rows. Both %1 markers are
    // replaced, so tarifs becomes tarifs_de_cote.
    sql(QStringLiteral("RENAME TABLE %1 TO %1_de_cote").arg(table));
    // Restores the table however the test ends, even on an exception; otherwise whatever uses the
    // same database next would find it missing. It refers to the local table name, which is
    // declared earlier and so outlives it.
    const auto remettre = qScopeGuard([&] { sql(QStringLiteral("RENAME TABLE %1_de_cote TO %1").arg(table)); });

    // Must be open before the call, since the line is written during it.
    journal::Capture capture;
    EXPECT_TRUE(c.appel(service, db(), gestionnaire_));
    // On failure the captured lines are printed, which shows whether the line is absent or just
    // worded differently.
    EXPECT_TRUE(capture.contient(QString::fromLatin1(c.ligne))) << capture.lignes().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Services, EchecJournalise,
                         ::testing::Values(CasEchec{"suppression", "tarifs",
                                                    [](StockService& s, DatabaseService&, const SessionUtilisateur&) {
                                                        // Turns the exception into the bool the test
                                                        // expects. An exception of another type is not
                                                        // caught here and fails the test.
                                                        try {
                                                            s.supprimerProduit(1);
                                                            // Reached only if the deletion reports success while
                                                            // its table is hidden.
                                                            return false;
                                                        } catch (const DbErreur&) {
                                                            return true;
                                                        }
                                                    },
                                                    "StockService.supprimerProduit error: "}),
                         [](const ::testing::TestParamInfo<CasEchec>& i) { return std::string(i.param.nom); });

// The reads whose screen keeps what it shows, or opens nothing, when they fail: the failure reaches the
// caller, never an empty answer it would take for "none" (no product, no earlier verification).
struct CasLectureLevee {
    // Used as the test name suffix, under the same naming limits as in the suite above.
    const char* nom;
    const char* table;  // hidden for the call
    // Returns nothing because the result is irrelevant: the read has to throw before it can give
    // one.
    std::function<void(DatabaseService&, const SessionUtilisateur&)> lire;
    const char* ligne;
};

// Kept apart from EchecJournalise because here the exception itself is the contract, with no bool
// to interpret.
class LectureEnEchecLevee : public stocktest::StockTest, public ::testing::WithParamInterface<CasLectureLevee> {};

TEST_P(LectureEnEchecLevee, EcritSaLigneEtLeveLEchec) {
    const CasLectureLevee& c = GetParam();
    const QString table = QString::fromLatin1(c.table);
    sql(QStringLiteral("RENAME TABLE %1 TO %1_de_cote").arg(table));
    const auto remettre = qScopeGuard([&] { sql(QStringLiteral("RENAME TABLE %1_de_cote TO %1").arg(table)); });

    journal::Capture capture;
    // The exception has to leave the service after the line is written: a read that logged and
    // returned an empty list would fail here, and one that threw without logging would fail on the
    // next check.
    EXPECT_THROW(c.lire(db(), gestionnaire_), DbErreur);
    EXPECT_TRUE(capture.contient(QString::fromLatin1(c.ligne))) << capture.lignes().join(u'\n').toStdString();
}

// Each case names a table its read needs and the prefix that read logs. To cover another read, add
// a case whose hidden table is really queried by it; otherwise nothing fails and EXPECT_THROW
// reports it.
INSTANTIATE_TEST_SUITE_P(
    Services, LectureEnEchecLevee,
    ::testing::Values(
        CasLectureLevee{
            "produitsVerification", "tarifs",
            [](DatabaseService& db, const SessionUtilisateur&) { CorrectionStockLecture(db).getProduits(); },
            "CorrectionStockService.getProduits error: "},
        CasLectureLevee{"premiereVerification", "bilan_produits_correction",
                        [](DatabaseService& db, const SessionUtilisateur&) {
                            // Three cases hide this same table; their distinct prefixes prove that
                            // each method logs under its own name.
                            CorrectionStockLecture(db).estPremiereVerification();
                        },
                        "CorrectionStockService.estPremiereVerification error: "},
        CasLectureLevee{
            "dernierPointDArret", "bilan_produits_correction",
            [](DatabaseService& db, const SessionUtilisateur&) { CorrectionStockLecture(db).derniereDateArret(); },
            "CorrectionStockService.derniereDateArret error: "},
        CasLectureLevee{"pointDArretAvantModification", "bilan_produits_correction",
                        [](DatabaseService& db, const SessionUtilisateur&) {
                            CorrectionStockLecture(db).derniereDateArretAvantModification();
                        },
                        "CorrectionStockService.derniereDateArretAvantModification error: "},
        CasLectureLevee{"produitsRetour", "tarifs",
                        [](DatabaseService& db, const SessionUtilisateur& s) {
                            // The system clock is enough, as the outcome checked here does not
                            // depend on the time.
                            RetourProduitService(db, s, Horloge::systeme()).getProduits();
                        },
                        "RetourProduitService.getProduits error: "},
        CasLectureLevee{"clientsRetour", "clients",
                        [](DatabaseService& db, const SessionUtilisateur& s) {
                            RetourProduitService(db, s, Horloge::systeme()).getClients();
                        },
                        "RetourProduitService.getClients error: "},
        CasLectureLevee{"serveursRetour", "retour_produit",
                        [](DatabaseService& db, const SessionUtilisateur& s) {
                            // The hidden table follows the read, not the service: this one needs
                            // retour_produit, while its neighbours in the same service fail on
                            // tarifs and clients.
                            RetourProduitService(db, s, Horloge::systeme()).getServeursAyantRetour();
                        },
                        "RetourProduitService.getServeursAyantRetour error: "},
        CasLectureLevee{"clients", "clients",
                        [](DatabaseService& db, const SessionUtilisateur& s) { ClientsService(db, s).getClients(); },
                        "ClientsService.getClients error: "},
        CasLectureLevee{
            "categories", "categories",
            [](DatabaseService& db, const SessionUtilisateur&) { StockService(db, nullptr).getCategories(); },
            "StockService.getCategories error: "},
        CasLectureLevee{"catalogue", "tarifs",
                        [](DatabaseService& db, const SessionUtilisateur&) { StockService(db, nullptr).getData(); },
                        "StockService.getData error: "},
        CasLectureLevee{"serveursJournal", "folios",
                        [](DatabaseService& db, const SessionUtilisateur&) {
                            // The service is built inside the lambda, on the connection of the
                            // running test, because the case list exists before any fixture does.
                            HistoriqueVenteService(db, Horloge::systeme()).getServeursAyantCommande();
                        },
                        "HistoriqueVenteService.getServeursAyantCommande error: "}),
    [](const ::testing::TestParamInfo<CasLectureLevee>& i) { return std::string(i.param.nom); });

}  // namespace echecsjournalises
