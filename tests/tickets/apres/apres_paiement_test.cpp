// What follows a payment, against the test server and a loopback ticket printer: the drawer pulse,
// the change credit note printed here or relayed to the shared print queue, and the road of each
// document kind.

// The cases name only the fields they change.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "../../services/cases/session_de_test.h"
#include "pdf/impression/spouleur_cups.h"
#include "platform/escpos/generateur_escpos.h"
#include "services/impression/apres_paiement_service.h"
#include "services/commun/database_service.h"
#include "services/impression/ticket_printer_service.h"
#include "support/attente.h"
#include "support/db/base_de_test.h"
#include "support/decodeur_escpos.h"
#include "support/imprimante_guettee.h"

#include <gtest/gtest.h>

#include <ostream>

using testimpression::EcouteurImprimante;
using Origine = ApresPaiementService::Origine;

namespace {

// Each test builds an ApresPaiementService from the fixture's database, a session and a printer
// set up by poste(), makes one call, then compares what came out on three sides: the error text
// returned, the jobs the loopback listener received, and the rows left in file_impression. The two
// parameterised suites walk tables of cases, one for payments with or without a credit note, one
// for the route of a document kind. The single tests cover a printer switched off, nobody
// connected, and settings that throw.
class ApresPaiement : public testsupport::BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        if (IsSkipped()) return;
        // The setting is static, so it outlives the test; TearDown puts 500 back for whatever runs
        // next in the process. It is changed only once the base has set up without skipping.
        TicketPrinterService::_definirGraceFermetureWifi(20);
    }
    void TearDown() override {
        TicketPrinterService::_definirGraceFermetureWifi(500);
        BaseDeDonneesTest::TearDown();
    }
    // The post's settings: a drawer on the loopback printer, tickets printed here unless told.
    TicketPrinterConfig poste(bool relaisTickets = false, bool relaisFactures = false) const {
        TicketPrinterConfig c;
        c.wifiIp = QStringLiteral("127.0.0.1");
        // The port is whatever the listener got, so the listener has to exist before a
        // configuration is built; as a fixture member it does before any test body runs.
        c.wifiPort = ecouteur.port();
        c.tiroirActif = true;
        c.reporterTicketsSurPc = relaisTickets;
        c.reporterFacturesSurPc = relaisFactures;
        return c;
    }
    // The id, client and amount come back in the expectations: a relayed note is queued as
    // "avoir/41/Awa/2000", a printed one reads "Montant avoir : 2 000".
    static Avoir avoir() {
        Avoir a;
        a.id = 41;
        a.clientNom = QStringLiteral("Awa");
        a.montant = Montant::unites(2000);
        a.motif = QStringLiteral("Trop perçu — vente N°12");
        a.createdAt = QDateTime(QDate(2026, 3, 14), QTime(10, 30));
        a.agentNom = QStringLiteral("Awa Diallo");
        return a;
    }
    // The printer's jobs once `n` have come (and no more).
    QList<QByteArray> travaux(qsizetype n) {
        // The wait accepts n jobs or more, and a timeout is only a non-fatal failure. Callers
        // therefore assert the exact size before they touch first() or last().
        EXPECT_TRUE(testsupport::attendre([&] { return ecouteur.travaux().size() >= n; }));
        return ecouteur.travaux();
    }
    QString queue() {
        // One "type/id/client/amount" entry per row, in id order, separated by spaces. The inner
        // COALESCE keeps a row without a client, since CONCAT with a NULL gives NULL and
        // GROUP_CONCAT skips it; the outer one turns an empty table into an empty string.
        return valeur(QStringLiteral(
            "SELECT COALESCE(GROUP_CONCAT(CONCAT(type_document, '/', folio_id, '/', COALESCE(client_nom_cache, ''), "
            "'/', CAST(montant_cache AS SIGNED)) ORDER BY id SEPARATOR ' '), '') FROM file_impression"));
    }

    EcouteurImprimante ecouteur;
    SessionDeTest session{7, {}};
};

// Paid total and cash part are separate columns because the drawer rule reads them differently by
// origin, as the table below shows.
struct CasApres {
    const char* nom;
    Origine origine;
    qint64 paye, especes;
    bool avecAvoir, relais;
    bool tiroir;       // the pulse reaches the printer
    bool ticketAvoir;  // the credit note prints here
    const char* file;  // what the queue then holds
};

// GoogleTest picks this up by overload and shows the case's name in failures instead of the raw
// bytes of the struct.
void PrintTo(const CasApres& c, std::ostream* os) { *os << c.nom; }

class ApresPaiementCas : public ApresPaiement, public ::testing::WithParamInterface<CasApres> {};

TEST_P(ApresPaiementCas, OuvreLeTiroirEtImprimeOuRelaieLAvoir) {
    const CasApres& k = GetParam();
    // Only the tickets switch is set: a credit note follows that one, and the documents switch
    // stays off.
    ImprimantePoste imprimante(poste(k.relais));
    ApresPaiementService::Paiement p{.origine = k.origine,
                                     .paye = Montant::unites(k.paye),
                                     .especes = Montant::unites(k.especes),
                                     .boutique = ConfigCave{}};
    // Without this the optional note stays unset, and nothing may be printed or queued for it.
    if (k.avecAvoir) p.avoir = avoir();
    // A relayed note counts as success too: no text comes back whether it went to the printer or
    // to the queue.
    EXPECT_EQ(ApresPaiementService(db(), session, imprimante).apresPaiement(p), std::nullopt);
    // The pulse and the note are separate jobs. AvoirImprimeIci expects 1 + 1 = 2, AvoirRelaye 1 +
    // 0 = 1, VenteACredit 0.
    const QList<QByteArray> jobs = travaux(int(k.tiroir) + int(k.ticketAvoir));
    ASSERT_EQ(jobs.size(), int(k.tiroir) + int(k.ticketAvoir));
    if (k.tiroir) {
        // The pulse goes out before the note, so it is the first job when both are sent.
        EXPECT_EQ(jobs.first(), escpos::octets::tiroir);
    }
    if (k.ticketAvoir) {
        const testescpos::Ticket t = testescpos::decoder(jobs.last());
        EXPECT_TRUE(t.contient(QStringLiteral("Montant avoir : 2 000"))) << t.textes().join(u'|').toStdString();
        // The drawer has already had its own job; a pulse inside the note would open it a second
        // time.
        EXPECT_EQ(t.impulsionsTiroir, 0);
    }
    EXPECT_EQ(queue(), QString::fromUtf8(k.file));
}

// A sale opens the drawer as soon as something is paid, even by card (5000 paid, 0 cash); on
// credit (0 paid) it stays shut. A collection opens it only for cash: 3000 in cash does, 3000 by
// mobile does not. The last case shows the note being relayed even when the drawer stays shut.
INSTANTIATE_TEST_SUITE_P(
    Cas, ApresPaiementCas,
    ::testing::Values(CasApres{"VentePayee", Origine::vente, 5000, 5000, false, false, true, false, ""},
                      CasApres{"VentePayeeParCarte", Origine::vente, 5000, 0, false, false, true, false, ""},
                      CasApres{"VenteACredit", Origine::vente, 0, 0, false, false, false, false, ""},
                      CasApres{"EncaissementEnEspeces", Origine::encaissement, 3000, 3000, false, false, true, false,
                               ""},
                      CasApres{"EncaissementMobile", Origine::encaissement, 3000, 0, false, false, false, false, ""},
                      CasApres{"AvoirImprimeIci", Origine::vente, 7000, 7000, true, false, true, true, ""},
                      CasApres{"AvoirRelaye", Origine::vente, 7000, 7000, true, true, true, false, "avoir/41/Awa/2000"},
                      CasApres{"AvoirDEncaissementParCarteRelaye", Origine::encaissement, 7000, 0, true, true, false,
                               false, "avoir/41/Awa/2000"}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST_F(ApresPaiement, UnAvoirQuiNePeutSImprimerDitPourquoiSansRetenirLeTiroir) {
    TicketPrinterConfig c = poste();
    c.actif = false;
    ImprimantePoste imprimante(c);
    const auto r = ApresPaiementService(db(), session, imprimante)
                       .apresPaiement({.paye = Montant::unites(500), .avoir = avoir(), .boutique = ConfigCave{}});
    EXPECT_EQ(r, QStringLiteral("Impression ticket désactivée"));
    // The drawer does not follow the printer's switch.
    ASSERT_EQ(travaux(1).size(), 1);
    EXPECT_EQ(ecouteur.travaux().first(), escpos::octets::tiroir);
}

// Relaying is on but the session has no user, so the note gets an error text and no row. The zero
// payment keeps the drawer out of the picture.
TEST_F(ApresPaiement, SansPersonneConnecteLAvoirNEstPasRelaye) {
    SessionDeTest personne{std::nullopt, {}};
    ImprimantePoste imprimante(poste(true));
    const auto r = ApresPaiementService(db(), personne, imprimante)
                       .apresPaiement({.paye = Montant(), .avoir = avoir(), .boutique = ConfigCave{}});
    EXPECT_TRUE(r.has_value());
    EXPECT_EQ(queue(), QString());
}

struct CasRoute {
    const char* nom;
    const char* type;
    bool relaisTickets, relaisFactures;
    bool relaye;
};

void PrintTo(const CasRoute& c, std::ostream* os) { *os << c.nom; }

class ApresPaiementRoute : public ApresPaiement, public ::testing::WithParamInterface<CasRoute> {};

// Each kind follows its own switch: the A4/A5 documents the documents one, the rest the tickets one.
TEST_P(ApresPaiementRoute, ChaqueGenreSuitSonInterrupteur) {
    const CasRoute& k = GetParam();
    // Supplies the settings that decide the route; the wrapper below replaces only the printing,
    // so no paper job is needed to count it.
    ImprimantePoste reelle(poste(k.relaisTickets, k.relaisFactures));
    // The real printer's settings; the print itself counted and answered.
    struct Comptee : testsupport::ImprimanteDeleguee {
        using ImprimanteDeleguee::ImprimanteDeleguee;
        int imprimes = 0;
        ResultatImpression imprimer(const DocumentTicket&) override {
            ++imprimes;
            // A recognisable failure, to check that the printer's own text reaches the caller
            // unchanged.
            return QStringLiteral("papier épuisé");
        }
    } imprimante(reelle);
    const DocumentRelais doc{QString::fromUtf8(k.type), 12, QStringLiteral("Kofi"), Montant::unites(2300)};
    const ApresPaiementService::Issue issue =
        ApresPaiementService(db(), session, imprimante).imprimerOuRelayer(doc, RecuVenteData{});
    const int imprimes = imprimante.imprimes;
    EXPECT_EQ(issue.relaye, k.relaye);
    EXPECT_EQ(imprimes, k.relaye ? 0 : 1);
    EXPECT_EQ(issue.erreur, k.relaye ? std::nullopt : ResultatImpression(QStringLiteral("papier épuisé")));
    // A relayed sale ticket leaves "ticket_vente/12/Kofi/2300"; a document printed here leaves no
    // row, even though its printing failed.
    EXPECT_EQ(queue(), k.relaye ? QString::fromUtf8(k.type) + QStringLiteral("/12/Kofi/2300") : QString());
}

// Each case turns on exactly one of the two switches, so a kind that read the wrong one would take
// the opposite route and fail.
INSTANTIATE_TEST_SUITE_P(Genres, ApresPaiementRoute,
                         ::testing::Values(CasRoute{"TicketRelaye", "ticket_vente", true, false, true},
                                           CasRoute{"TicketIciMalgreLesFactures", "ticket_vente", false, true, false},
                                           CasRoute{"BonDeCommandeRelaye", "bon_commande", true, false, true},
                                           CasRoute{"FactureIciMalgreLesTickets", "facture_a4a5", true, false, false},
                                           CasRoute{"FactureRelayee", "facture_a4a5", false, true, true},
                                           CasRoute{"ArretPdfRelaye", "arret_caisse_pdf", false, true, true},
                                           CasRoute{"ArretTicketIci", "arret_caisse_ticket", false, true, false}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST_F(ApresPaiement, DesReglagesIllisiblesSeDisentSansRienEnvoyer) {
    // A printer whose settings cannot be read: the text, nothing queued, nothing printed.
    class Illisible : public ImprimanteTicket {
    public:
        // The exception must not escape the service: it comes back as the issue's error, its text
        // behind "Erreur impression : ".
        TicketPrinterConfig config() override { throw ErreurMetier(QStringLiteral("préférences illisibles")); }
        void invaliderConfig() override {}
        ResultatImpression ouvrirTiroir() override { return std::nullopt; }
        ResultatImpression testerFactureSecondaire(const QString&, const QDateTime&) override { return std::nullopt; }
        ResultatImpression imprimer(const DocumentTicket&) override {
            ADD_FAILURE() << "imprimé sans réglages";
            return std::nullopt;
        }
    } illisible;
    const auto issue = ApresPaiementService(db(), session, illisible)
                           .imprimerOuRelayer({QStringLiteral("ticket_vente"), 3}, RecuVenteData{});
    EXPECT_EQ(issue.erreur, QStringLiteral("Erreur impression : préférences illisibles"));
    EXPECT_EQ(queue(), QString());
}

}  // namespace
