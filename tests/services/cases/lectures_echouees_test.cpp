// A read that fails throws, as a write does: the server gone is never an empty list nor "no such
// row", which a screen would show as a shop that has none, the automatic printer as a document gone
// for good.

#include "services/auth/auth_service.h"
#include "services/avoirs_boissons/avoirs_boissons_service.h"
#include "services/caisse/caisse_service.h"
#include "services/clients/clients_service.h"
#include "services/commandes/vente_en_attente_service.h"
#include "services/commun/droits_session.h"
#include "services/donnees/export_service.h"
#include "services/impression/file_impression_service.h"
#include "services/journaux/historique_vente_service.h"
#include "services/parametres/parametres_service.h"
#include "services/retours/avoirs_service.h"
#include "services/retours/retour_produit_service.h"
#include "services/stock/stock_service.h"
#include "services/vente/vente_service.h"

#include "models/file_impression.h"
#include "platform/db_types.h"
#include "session_de_test.h"
#include "support/db/base_de_test.h"
#include "support/db/poste_coupable.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Runs one scenario over a table of service reads: the read must return with the link up, throw
// DbErreur once the link is cut, and return again once it is restored. Each entry pairs a label
// with a lambda that builds its service on the database it is handed, makes one call and drops the
// result, so what is judged is whether the call throws, not what it returns. The parameterised
// test receives one entry at a time and calls its lambda three times around the cut and the
// restore.
struct CasLecture {
    // Used as the suffix of the generated test name, so it must be unique in the table and hold
    // only ASCII letters, digits or underscores: no spaces, hyphens or accents.
    const char* nom;
    // Called three times per test, so it must be repeatable. Building the service inside the
    // lambda keeps an earlier call's service object from answering for a later one.
    std::function<void(DatabaseService&, const SessionUtilisateur&)> lire;
};

// WithParamInterface is added beside the database fixture, which is what gives the test GetParam()
// without changing that shared base.
class LectureEchouee : public testsupport::BaseDeDonneesTest, public ::testing::WithParamInterface<CasLecture> {};

TEST_P(LectureEchouee, LeServeurPerduLeveUneErreur) {
    testsupport::PosteCoupable poste;
    const SessionDeTest session{1, {101, 110}, 1};
    // Left outside any EXPECT: an exception here ends the test as failed before the cut, so a read
    // that throws for some other reason cannot pass for one that noticed the lost link.
    GetParam().lire(poste.db(), session);  // the link is sound: the read answers
    poste.couper();
    // Another exception type fails as surely as none at all. EXPECT rather than ASSERT lets the
    // test go on to restore the link and check the recovery even when this fails.
    EXPECT_THROW(GetParam().lire(poste.db(), session), DbErreur);
    poste.retablir();
    // Goes through the same poste and session as before, so the recovery is proved on the object
    // that lived through the cut, not on a fresh one.
    EXPECT_NO_THROW(GetParam().lire(poste.db(), session));  // the next read, no restart
}

// A new read is covered by adding an entry here; its label completes the name, as in
// Lectures/LectureEchouee.LeServeurPerduLeveUneErreur/clients.
INSTANTIATE_TEST_SUITE_P(
    Lectures, LectureEchouee,
    ::testing::Values(
        CasLecture{"clients",
                   [](DatabaseService& db, const SessionUtilisateur& s) { ClientsService(db, s).getClients(); }},
        CasLecture{"produitsDeLaCaisse",
                   [](DatabaseService& db, const SessionUtilisateur& s) { VenteService(db, s).getProduits(false); }},
        CasLecture{"journalDesVentes",
                   [](DatabaseService& db, const SessionUtilisateur&) {
                       HistoriqueVenteService(db, Horloge::systeme()).getVentes(FiltreVentes{}, 50, 1);
                   }},
        CasLecture{"avoirs",
                   [](DatabaseService& db, const SessionUtilisateur& s) {
                       AvoirsService(db, s, Horloge::systeme()).getAvoirsNonSoldes();
                   }},
        CasLecture{"consignations",
                   [](DatabaseService& db, const SessionUtilisateur& s) {
                       // A fixed date keeps this argument the same whatever day the test runs.
                       AvoirsBoissonsService(db, s, Horloge::systeme()).getConsignationsActives(QDate(2026, 1, 1));
                   }},
        CasLecture{"consignationParId",
                   [](DatabaseService& db, const SessionUtilisateur& s) {
                       // The returned value is not looked at, so with the link up the case asks
                       // only that looking up id 1 does not throw.
                       AvoirsBoissonsService(db, s, Horloge::systeme()).getConsignationById(1);
                   }},
        CasLecture{"arretParId", [](DatabaseService& db,
                                    const SessionUtilisateur&) { CaisseLecture(db).getArretHistoriqueParId(1); }},
        CasLecture{"categories",
                   [](DatabaseService& db, const SessionUtilisateur&) { StockService(db, nullptr).getCategories(); }},
        CasLecture{
            "lignesDUneCommande",
            [](DatabaseService& db, const SessionUtilisateur& s) { VenteEnAttenteService(db, s).getLignesVente(1); }},
        CasLecture{"detailDUnRetour",
                   [](DatabaseService& db, const SessionUtilisateur& s) {
                       RetourProduitService(db, s, Horloge::systeme()).getDetailRetour(1);
                   }},
        CasLecture{"fileDImpression",
                   [](DatabaseService& db, const SessionUtilisateur& s) {
                       FileImpressionService(db, s).getAImprimerAuto(FileImpressionJob::typesTickets());
                   }},
        CasLecture{"ticketDUneDeconsignation",
                   [](DatabaseService& db, const SessionUtilisateur& s) {
                       AvoirsBoissonsService(db, s, Horloge::systeme()).lireTicketDeconsignation(1);
                   }},
        CasLecture{"posteDesSauvegardesEnLigne",
                   [](DatabaseService& db, const SessionUtilisateur&) {
                       ParametresLecture(db).getPosteMaitreSauvegarde();
                   }},
        // The settings' lists, which the pages and drop-downs fill with.
        CasLecture{"caisses", [](DatabaseService& db,
                                 const SessionUtilisateur&) { ParametresLecture(db).getCaisses(true); }},
        CasLecture{"emballages",
                   [](DatabaseService& db, const SessionUtilisateur&) { ParametresLecture(db).getEmballages(); }},
        CasLecture{"banques",
                   [](DatabaseService& db, const SessionUtilisateur&) { ParametresLecture(db).getBanques(); }},
        CasLecture{"comptesBancaires",
                   [](DatabaseService& db, const SessionUtilisateur&) { ParametresLecture(db).getComptesBancaires(); }},
        CasLecture{"codesDePaiementMobile", [](DatabaseService& db,
                                               const SessionUtilisateur&) {
                       ParametresLecture(db).getCodesPaiementMobile();
                   }},
        CasLecture{"utilisateurs",
                   [](DatabaseService& db, const SessionUtilisateur&) { ParametresLecture(db).getUtilisateurs(); }},
        CasLecture{"serveurs",
                   [](DatabaseService& db, const SessionUtilisateur&) { ParametresLecture(db).getServeurs(); }},
        CasLecture{"serveursActifs",
                   [](DatabaseService& db, const SessionUtilisateur&) { ParametresLecture(db).getServeursActifs(); }},
        // A failed read is not a wrong password.
        CasLecture{"motDePasseDUnAutre",
                   [](DatabaseService& db, const SessionUtilisateur&) {
                       // The verdict on the password is dropped: accepted or refused, both count
                       // as an answer while the link is up, and only an exception satisfies the
                       // cut.
                       AuthService(db).verifierMotDePasseUtilisateur(1, QStringLiteral("secret-42"));
                   }},
        // A failed read is not a file that could not be written (an answer of nothing).
        CasLecture{"exportDesClients",
                   [](DatabaseService& db, const SessionUtilisateur&) {
                       // A new folder for each of the three calls. It is declared before the
                       // service so that it outlives the export, and its destructor removes it
                       // even when the export throws.
                       const QTemporaryDir dossier;
                       // This case ignores the shared session and builds its own, naming the
                       // export right it needs instead of relying on the codes 101 and 110.
                       const SessionDeTest exportateur{1, {codeDroit(Droit::exporter)}};
                       ExportService(db, exportateur, Horloge::systeme(), dossier.path()).exporterClients();
                   }}),
    [](const ::testing::TestParamInfo<CasLecture>& i) { return std::string(i.param.nom); });

}  // namespace
