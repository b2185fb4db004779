// The automatic printer against the test server: posts as separate DatabaseService instances, the
// ticket printer a loopback listener, the document printer a recording print system.

// The cases name only the settings they change.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "../../services/cases/session_de_test.h"
#include "core/utils/horloge.h"
#include "models/file_impression.h"
#include "platform/executeur.h"
#include "pdf/impression/spouleur_cups.h"
#include "pdf/outils/lecture_pdf.h"
#include "platform/preferences.h"
#include "services/commun/database_service.h"
#include "services/impression/file_impression_service.h"
#include "services/impression/impression_auto_service.h"
#include "services/impression/imprimante_ticket.h"
#include "services/impression/ticket_printer_service.h"
#include "services/commandes/vente_en_attente_service.h"
#include "support/attente.h"
#include "support/db/base_de_test.h"
#include "support/db/services_factices.h"
#include "support/plugin_impression.h"
#include "platform/plugins.h"
#include "support/decodeur_escpos.h"
#include "support/imprimante_guettee.h"
#include "tolvane/pdf_printing.h"

#include <QMutex>
#include <QSemaphore>
#include <QSettings>
#include <QtConcurrent/QtConcurrent>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <ostream>
#include <thread>

using testimpression::EcouteurImprimante;
using testimpression::SpouleurCups;

namespace {

// A print system with two printers that keeps every PDF handed to it.
class SystemeImpressionEnregistreur : public tolvane::PdfPrintingPlugin {
public:
    // Two printers exist here, and "Bureau", the one flagged true, is also the name
    // defaultPrinter() gives. The cases rely on this list being closed: a post set to a document
    // printer outside it, such as "Comptoir", must get an error on its job.
    QList<tolvane::PrinterInfo> printers(QString*) override {
        return {{QStringLiteral("Ticket"), false}, {QStringLiteral("Bureau"), true}};
    }
    QString defaultPrinter() override { return QStringLiteral("Bureau"); }
    // Records the job and reports success, so the service marks the document as printed. The lock
    // is needed because a pass may run on a worker thread while the test thread reads the list.
    bool printPdf(const QString& printer, const QByteArray& pdf, const QString&, QString*) override {
        QMutexLocker v(&m_);
        travaux_ << std::make_pair(printer, pdf);
        return true;
    }
    // The other roads refuse and record nothing, so a document sent through one of them would show
    // up neither as a success nor in travaux().
    bool printRaw(const QString&, const QByteArray&, const QString&, QString*) override { return false; }
    bool printWithDialog(QWidget*, const QByteArray&, const QString&, QString*) override { return false; }
    bool savePdf(QWidget*, const QByteArray&, const QString&, QString*) override { return false; }
    // Returns a copy taken under the lock, so the caller can index it freely even if a pass adds
    // another PDF meanwhile.
    QList<std::pair<QString, QByteArray>> travaux() {
        QMutexLocker v(&m_);
        return travaux_;
    }

private:
    QMutex m_;
    QList<std::pair<QString, QByteArray>> travaux_;
};

// The post's printer, for which a ticket naming "Impossible" cannot be built: the failure that a
// ticket of its own makes, told apart from a printer that does not answer.
class ImprimanteSansLeTicket final : public testsupport::ImprimanteDeleguee {
public:
    using ImprimanteDeleguee::ImprimanteDeleguee;
    // Builds the ticket's bytes once just to look for the name, then either refuses it or lets the
    // base class print it as usual. Matching on the bytes means that sale receipts and waiter
    // orders are caught alike, through the product on their lines.
    ResultatImpression imprimer(const DocumentTicket& ticket) override {
        if (ticket.escpos(config()).contains("Impossible")) {
            // Raised before the return because the returned text alone is an ordinary printing
            // error. This signal is what puts the fault on the ticket rather than on the printer.
            ObservateurTicket::signalerTicketEnCause();
            return QStringLiteral("Erreur impression : ticket impossible à construire");
        }
        return ImprimanteDeleguee::imprimer(ticket);
    }
};

// Each call gives a service of its own, already initialised with the test user, and the caller
// owns it. Two of them stand for two posts sharing one database.
std::unique_ptr<DatabaseService> nouveauPoste() {
    auto d = std::make_unique<DatabaseService>(testsupport::dependancesDeTest());
    d->init(testsupport::identifiantsTest().utilisateur);
    return d;
}

class ImpressionAuto : public testsupport::BaseDeDonneesTest {
protected:
    // The base class goes first since the rest needs its database, and a skipped case must not go
    // on to the inserts. The settings are emptied before the loopback address is saved, so a
    // switch left by an earlier case cannot turn off an automatic print here.
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        if (IsSkipped()) return;
        QSettings s(preferences::fichier(), QSettings::IniFormat);
        s.clear();
        // Writes the clearing out now instead of leaving it to the event loop or the destructor.
        s.sync();
        TicketPrinterConfig c{.wifiIp = QStringLiteral("127.0.0.1"), .wifiPort = imprimante_.port()};
        c.sauvegarder();
        posteA_ = nouveauPoste();
        posteB_ = nouveauPoste();
        // The default product behind vente() and commandeServeur(). Its price of 500 is the unit
        // price those two write on their lines, so the amounts stay consistent.
        produit_ =
            sql(QStringLiteral("INSERT INTO tarifs (nom, pv_standard, qte_par_casier) VALUES ('Bière Flag', 500, 12)"))
                .dernierId;
    }
    // Empties the settings again so that neither the listener's port nor a switch turned off by a
    // case reaches the next test, then lets the base class finish.
    void TearDown() override {
        QSettings s(preferences::fichier(), QSettings::IniFormat);
        s.clear();
        s.sync();
        BaseDeDonneesTest::TearDown();
    }

    // A further product at the same price of 500, for cases where the name itself matters: one
    // that sansLeTicket_ refuses, or one the printer cannot write whole.
    qint64 produit(const QString& nom) {
        return sql(QStringLiteral("INSERT INTO tarifs (nom, pv_standard, qte_par_casier) VALUES (:n, 500, 12)"),
                   {{QStringLiteral("n"), nom}})
            .dernierId;
    }
    // A paid sale of 3 × 500 and its order; returns the payment folio.
    qint64 vente(qint64 article = 0) {
        // The customer owes 1500 and hands over 2000. An article of 0 means the default product.
        // This folio has no lines of its own: they hang from the order inserted next, which points
        // back here through encaissement_id.
        const qint64 enc =
            sql(QStringLiteral("INSERT INTO folios (type_folio, statut, client_nom_cache, montant_total, montant_paye, "
                               "mode_paiement) VALUES ('encaissement', 'ferme', 'Awa', 1500, 2000, 'especes')"))
                .dernierId;
        // Comes after the payment folio because it stores that folio's id, and before the line
        // because the line stores this one's.
        const qint64 cmd = sql(QStringLiteral("INSERT INTO folios (type_folio, statut, encaissement_id, montant_total) "
                                              "VALUES ('commande', 'ferme', :enc, 1500)"),
                               {{QStringLiteral("enc"), enc}})
                               .dernierId;
        sql(QStringLiteral("INSERT INTO folio_lignes (folio_id, boisson_id, quantite, prix_unitaire, montant) "
                           "VALUES (:f, :p, 3, 500, 1500)"),
            {{QStringLiteral("f"), cmd}, {QStringLiteral("p"), article ? article : produit_}});
        sql(QStringLiteral("INSERT INTO paiements (folio_id, montant, montant_paye, mode_reglement) "
                           "VALUES (:f, 1500, 2000, 'especes')"),
            {{QStringLiteral("f"), enc}});
        // Jobs of type ticket_vente and facture_a4a5 are queued with this id, not with the
        // order's.
        return enc;
    }
    // A waiter's open order, not printed yet.
    qint64 commandeServeur(qint64 article = 0) {
        // Two drinks at 500 make the 1000 of the total. commande_imprimee_auto_at is left out of
        // the insert: the cases read that column, once filled, as the proof that the slip was
        // printed.
        const qint64 f = sql(QStringLiteral("INSERT INTO folios (type_folio, statut, client_nom_cache, montant_total, "
                                            "origine_commande) VALUES ('commande', 'en_attente', 'Table 4', 1000, "
                                            "'serveur')"))
                             .dernierId;
        sql(QStringLiteral("INSERT INTO folio_lignes (folio_id, boisson_id, quantite, prix_unitaire, montant) "
                           "VALUES (:f, :p, 2, 500, 1000)"),
            {{QStringLiteral("f"), f}, {QStringLiteral("p"), article ? article : produit_}});
        return f;
    }
    // Queues through the given post, which need not be the one that prints. The customer and the
    // 1500 are the same whatever the type, so a case must not expect them to match the document.
    // Returns the job's id.
    qint64 enfiler(DatabaseService& poste, const QString& type, qint64 folio) {
        return FileImpressionService(poste, session_)
            .enfiler(type, folio, QStringLiteral("Awa"), Montant::unites(1500));
    }
    // A post's automatic printer, on the post's ticket printer (the loopback one unless told).
    std::unique_ptr<ImpressionAutoService> automate(DatabaseService& poste, ImprimanteTicket* imprimante = nullptr) {
        // The service keeps references to the fixture's members and a lambda that captures the
        // fixture, so it must not outlive the test. The cases hold it in a local variable, which
        // is destroyed before the fixture.
        return std::make_unique<ImpressionAutoService>(
            session_, poste, imprimante ? *imprimante : imprimantePoste_, Horloge::systeme(),
            ImpressionAutoService::Dependances{[this] { return &systeme_; }});
    }
    QString erreurDe(qint64 job) {
        // Gives the reason stored on the job. A job with no error written on it reads as an empty
        // string.
        return valeur(QStringLiteral("SELECT erreur FROM file_impression WHERE id = :id"),
                      {{QStringLiteral("id"), job}});
    }
    // A job counts as printed once imprime_at is filled. An id that matches no row counts 0 and so
    // gives false.
    bool imprime(qint64 job) {
        return compter(QStringLiteral("file_impression"), QStringLiteral("id = :id AND imprime_at IS NOT NULL"),
                       {{QStringLiteral("id"), job}}) == 1;
    }
    // The listener receives its data through the event loop, possibly after the pass has returned,
    // hence the wait. The second test then demands the exact number: with n = 1, two tickets
    // already received give false, which is how the cases catch a double print.
    bool recu(int n) {
        return testsupport::attendre([&] { return imprimante_.travaux().size() >= n; }) &&
               imprimante_.travaux().size() == n;
    }

    // Declared ahead of the printers and of the posts: members are destroyed in reverse order, so
    // the listener is the last of them to go.
    EcouteurImprimante imprimante_;
    // The post's printer over the stored settings (the loopback printer), and a post without one.
    ImprimantePoste imprimantePoste_;
    // An empty address makes this a post with no ticket printer, whatever the stored settings say.
    ImprimantePoste sansImprimante_{TicketPrinterConfig{.wifiIp = QString()}};
    // Must stay below imprimantePoste_, which it delegates to: members are built in the order of
    // their declaration.
    ImprimanteSansLeTicket sansLeTicket_{imprimantePoste_};
    SystemeImpressionEnregistreur systeme_;
    SessionDeTest session_{1, {101, 110, 119}};
    std::unique_ptr<DatabaseService> posteA_, posteB_;
    qint64 produit_ = 0;
};

// Post A queues the job but has no printer, so its pass must leave the row untouched for post B,
// which shares only the database with it.
TEST_F(ImpressionAuto, UnTicketRelayeParUnPosteSansImprimanteSImprimeUneFoisSurLAutre) {
    const qint64 job = enfiler(*posteA_, QStringLiteral("ticket_vente"), vente());
    auto a = automate(*posteA_, &sansImprimante_);
    a->verifierMaintenant();
    // The printerless post leaves the job alone: no error written on it.
    EXPECT_FALSE(imprime(job));
    EXPECT_TRUE(erreurDe(job).isEmpty());

    auto b = automate(*posteB_);
    b->verifierMaintenant();
    EXPECT_TRUE(imprime(job));
    // A second pass with nothing new to print: recu(1) below would fail if a job already marked as
    // printed were taken again.
    b->verifierMaintenant();
    ASSERT_TRUE(recu(1));
    EXPECT_TRUE(imprimante_.travaux().at(0).contains("AWA") || imprimante_.travaux().at(0).contains("Awa"));
}

// The tickets go to the printer the post hands its automatic printer, not to the one the store names.
TEST_F(ImpressionAuto, UnTicketEnFileSortSurLImprimanteDonneeAuPoste) {
    // Turns off the stored printer while the one handed to the service works. If the service went
    // back to the stored settings, neither ticket would come out.
    TicketPrinterConfig{.actif = false}.sauvegarder();
    ImprimantePoste boucle(TicketPrinterConfig{.wifiIp = QStringLiteral("127.0.0.1"), .wifiPort = imprimante_.port()});
    const qint64 job = enfiler(*posteB_, QStringLiteral("ticket_vente"), vente());
    // Created after the queued receipt, yet its slip is expected first on paper, at index 0: a
    // pass deals with the waiters' orders before the queue.
    const qint64 commande = commandeServeur();
    auto b = automate(*posteB_, &boucle);
    b->verifierMaintenant();
    EXPECT_TRUE(imprime(job)) << erreurDe(job).toStdString();
    ASSERT_TRUE(recu(2));
    EXPECT_TRUE(testescpos::decoder(imprimante_.travaux().at(0)).chercher(QStringLiteral("BON DE COMMANDE")));
    EXPECT_TRUE(testescpos::decoder(imprimante_.travaux().at(1)).chercher(QStringLiteral("RECU DE VENTE")));
    EXPECT_EQ(valeur(QStringLiteral("SELECT COUNT(*) FROM folios WHERE id = :id AND commande_imprimee_auto_at IS NOT "
                                    "NULL"),
                     {{QStringLiteral("id"), commande}}),
              u"1");
}

// The switch is looked at again between two jobs, not in the middle of one. Turned off while the
// second job is being handled, it lets that ticket finish and leaves the third in the queue.
TEST_F(ImpressionAuto, CouperLInterrupteurPendantLeGroupeArreteApresLeTicketEnCours) {
    const qint64 v = vente();
    QList<qint64> jobs;
    for (int i = 0; i < 3; ++i) jobs << enfiler(*posteB_, QStringLiteral("ticket_vente"), v);
    // The hook needs the service, and the service needs the printer that carries the hook. The
    // pointer breaks the circle: it is filled once the service is built and before the first pass.
    ImpressionAutoService* service = nullptr;
    std::atomic<int> appels{0};
    // The settings are read once for the pass, then once per job: the third read is the second job's.
    testsupport::ImprimanteGuettee guettee(imprimantePoste_, [&](TicketPrinterConfig c) {
        if (++appels == 3) service->setAutoTickets(false);
        return c;
    });
    auto b = automate(*posteB_, &guettee);
    service = b.get();
    b->verifierMaintenant();
    EXPECT_TRUE(imprime(jobs[0]));
    EXPECT_TRUE(imprime(jobs[1]));
    EXPECT_FALSE(imprime(jobs[2]));
    // The default given here is true, so reading false proves that the setter stored the switch
    // and did not just change the running service.
    EXPECT_FALSE(preferences::booleen(ImpressionAutoService::kCleTickets, true));
    EXPECT_TRUE(b->autoFactures());
}

// A failing ticket holds back those behind it on the same printer for the rest of the pass, but
// the document printer is a separate group. The invoice, although queued last, still goes out.
TEST_F(ImpressionAuto, UnTicketEnEchecNeBloquePasLesDocuments) {
    // No sale has this number, so the job fails on its document while the printer itself works.
    const qint64 manquant = enfiler(*posteB_, QStringLiteral("ticket_vente"), 999999);
    const qint64 suivant = enfiler(*posteB_, QStringLiteral("ticket_vente"), vente());
    const qint64 facture = enfiler(*posteB_, QStringLiteral("facture_a4a5"), vente());
    auto b = automate(*posteB_);
    b->verifierMaintenant();
    EXPECT_EQ(erreurDe(manquant), u"Vente introuvable (folio N°999999)");
    EXPECT_FALSE(imprime(suivant));
    EXPECT_TRUE(imprime(facture));
    ASSERT_EQ(systeme_.travaux().size(), 1);
    EXPECT_EQ(systeme_.travaux().at(0).first, u"Bureau");
}

// A missing document blocks its group only up to the limit. The check at the top of the loop runs
// before each pass, so the next ticket is still waiting when the last pass begins and printed when
// it ends: the pass that reaches the limit carries on to the next job at once.
TEST_F(ImpressionAuto, UnDocumentDisparuCesseDeBloquerSonGroupeApresTroisPassages) {
    const qint64 manquant = enfiler(*posteB_, QStringLiteral("avoir"), 424242);
    const qint64 suivant = enfiler(*posteB_, QStringLiteral("ticket_vente"), vente());
    auto b = automate(*posteB_);
    for (int i = 0; i < FileImpressionJob::kEchecsDocumentMax; ++i) {
        EXPECT_FALSE(imprime(suivant)) << "passage " << i;
        b->verifierMaintenant();
    }
    EXPECT_TRUE(imprime(suivant));
    EXPECT_EQ(erreurDe(manquant), u"Avoir introuvable (N°424242)");
    // Failed for good, it stays listed for the user to reprint or delete.
    const auto enAttente = FileImpressionService(*posteB_, session_).getAImprimer(FileImpressionJob::typesTickets());
    ASSERT_EQ(enAttente.size(), 1);
    EXPECT_TRUE(enAttente[0].echecDefinitif());
    // A job that has failed for good can still be deleted. With the other one printed, no
    // unprinted row remains, hence the 0 below.
    EXPECT_NO_THROW(FileImpressionService(*posteB_, session_).supprimer(manquant));
    EXPECT_EQ(compter(QStringLiteral("file_impression"), QStringLiteral("imprime_at IS NULL")), 0);
}

// Every kind of document that is gone fails for good the same way, and the sale ticket queued
// behind it on that printer prints at the last pass.
struct CasDocumentDisparu {
    const char* nom;
    const char* type;
    const char* raison;
};
// GoogleTest finds this by its name and signature and uses it to show the parameter. Without it, a
// failure would show the struct as raw bytes.
void PrintTo(const CasDocumentDisparu& c, std::ostream* os) { *os << c.nom; }

class ImpressionAutoDisparu : public ImpressionAuto, public ::testing::WithParamInterface<CasDocumentDisparu> {};

// Same course as the avoir case above, run for each type. The missing document is queued first so
// that it stands in front of the sale ticket, and it must be the one job left at the end.
TEST_P(ImpressionAutoDisparu, LeDocumentManquantEchouePourDeBonEtLibereLeTicketSuivant) {
    const CasDocumentDisparu& c = GetParam();
    const qint64 manquant = enfiler(*posteB_, QString::fromLatin1(c.type), 424242);
    const qint64 suivant = enfiler(*posteB_, QStringLiteral("ticket_vente"), vente());
    auto b = automate(*posteB_);
    for (int i = 0; i < FileImpressionJob::kEchecsDocumentMax; ++i) {
        EXPECT_FALSE(imprime(suivant)) << "passage " << i;
        b->verifierMaintenant();
    }
    EXPECT_TRUE(imprime(suivant));
    // The reasons need fromUtf8, unlike the types: "Échange" and "Déconsignation" hold letters
    // that take two bytes in UTF-8 and that fromLatin1 would turn into two characters each.
    EXPECT_EQ(erreurDe(manquant), QString::fromUtf8(c.raison));
    const auto enAttente = FileImpressionService(*posteB_, session_).getAImprimer(FileImpressionJob::typesTickets());
    ASSERT_EQ(enAttente.size(), 1);
    EXPECT_EQ(enAttente[0].id, manquant);
    EXPECT_TRUE(enAttente[0].echecDefinitif());
}

// The two kinds of exchange give the same words, so they are told apart by their type and not by
// their reason. The first field also names the test, which is why it is made of plain letters.
INSTANTIATE_TEST_SUITE_P(
    Types, ImpressionAutoDisparu,
    ::testing::Values(CasDocumentDisparu{"Retour", "retour", "Retour introuvable (N°424242)"},
                      CasDocumentDisparu{"Echange", "echange", "Échange introuvable (N°424242)"},
                      CasDocumentDisparu{"Consignation", "consignation", "Consignation introuvable (N°424242)"},
                      CasDocumentDisparu{"Deconsignation", "deconsignation", "Déconsignation introuvable (N°424242)"},
                      CasDocumentDisparu{"EchangeBoisson", "echange_boisson", "Échange introuvable (N°424242)"}),
    [](const auto& i) { return std::string(i.param.nom); });

// A job that fails on its own ticket, whatever the printer does, gives way to the next one at its
// third pass and stays listed as failed with its reason.
struct CasTicketImpossible {
    const char* nom;
    bool imprimanteSysteme;  // the "usb" road through the test's spooler
    // Queues the job that cannot print and returns its id. It is a function because the rows it
    // needs can be inserted only once SetUp has prepared the database, long after the parameters
    // were built.
    std::function<qint64(ImpressionAuto&)> travail;
    const char* raison;
};

class ImpressionAutoTicketImpossible : public ImpressionAuto,
                                       public ::testing::WithParamInterface<CasTicketImpossible> {
protected:
    void SetUp() override {
        ImpressionAuto::SetUp();
        // A case on the loopback printer stops here and keeps the Wi-Fi settings saved by the base
        // SetUp.
        if (IsSkipped() || !GetParam().imprimanteSysteme) return;
        spouleur_ = SpouleurCups::instance();
        if (!spouleur_) GTEST_SKIP() << "Impression non testée : " << SpouleurCups::raison().toStdString();
        spouleur_->viderFiles();
        ASSERT_TRUE(spouleur_->ajouterFile(QStringLiteral("Caisse"), imprimante_.port()));
        plugins::enregistrer(tolvane::PdfPrintingPlugin::kName, testsupport::impressionPdf());
        TicketPrinterConfig c{.typeConnexion = QStringLiteral("usb"), .usbImprimante = QStringLiteral("Caisse")};
        c.sauvegarder();
        imprimantePoste_.invaliderConfig();
    }
    void TearDown() override {
        if (spouleur_) plugins::enregistrer(tolvane::PdfPrintingPlugin::kName, nullptr);
        ImpressionAuto::TearDown();
    }
    SpouleurCups* spouleur_ = nullptr;

public:
    using ImpressionAuto::enfiler;
    using ImpressionAuto::produit;
    using ImpressionAuto::sql;
    using ImpressionAuto::vente;
    // The parameter's function is not a member of the fixture, so it cannot reach protected
    // members. This accessor and the using lines above open just what it calls.
    DatabaseService& poste() { return *posteB_; }
};

// The blocked job comes first in the queue and fails on its own ticket at each pass, while the
// same printer accepts the one behind it. As with a missing document, the last pass of the loop
// both gives up on the first job and prints the second.
TEST_P(ImpressionAutoTicketImpossible, LeTravailSuivantSImprimeAuTroisiemePassage) {
    const qint64 bloque = GetParam().travail(*this);
    const qint64 suivant = enfiler(*posteB_, QStringLiteral("ticket_vente"), vente());
    auto b = automate(*posteB_, &sansLeTicket_);
    for (int i = 0; i < FileImpressionJob::kEchecsDocumentMax; ++i) {
        EXPECT_FALSE(imprime(suivant)) << "passage " << i;
        b->verifierMaintenant();
    }
    EXPECT_TRUE(imprime(suivant)) << erreurDe(suivant).toStdString();
    // Uses contains and not equality: the printer's message starts with "Erreur impression : " and
    // the parameter holds only the words after it.
    EXPECT_TRUE(erreurDe(bloque).contains(QString::fromUtf8(GetParam().raison))) << erreurDe(bloque).toStdString();
    const auto enAttente = FileImpressionService(*posteB_, session_).getAImprimer(FileImpressionJob::typesTickets());
    ASSERT_EQ(enAttente.size(), 1);
    EXPECT_EQ(enAttente[0].id, bloque);
    EXPECT_TRUE(enAttente[0].echecDefinitif());
    ASSERT_TRUE(recu(1));
    // From here to the end of the function this variable hides the fixture's imprime(), so checks
    // on a job's state have to stay above it.
    const QByteArray imprime = imprimante_.travaux().at(0);
    // The system road delivers a PDF, whose text must be extracted first, while the loopback road
    // delivers the ticket's bytes directly. "Flag" is searched rather than "Bière Flag" to stay
    // clear of the accent.
    EXPECT_TRUE(GetParam().imprimanteSysteme ? testpdf::LecturePdf(imprime).texte().contains(QStringLiteral("Flag"))
                                             : imprime.contains("Flag"));
}

INSTANTIATE_TEST_SUITE_P(Causes, ImpressionAutoTicketImpossible,
                         ::testing::Values(CasTicketImpossible{
                             "LigneQuiNeSeConstruitPas", false,
                             [](ImpressionAuto& t) {
                                 // travail is declared on the base fixture, whose helpers are
                                 // protected. The cast is valid because the test passes itself,
                                 // and its class derives from ImpressionAutoTicketImpossible.
                                 auto& s = static_cast<ImpressionAutoTicketImpossible&>(t);
                                 return s.enfiler(s.poste(), QStringLiteral("ticket_vente"),
                                                  s.vente(s.produit(QStringLiteral("Impossible 33cl"))));
                             },
                             "ticket impossible à construire"}),
                         [](const auto& i) { return std::string(i.param.nom); });

// Only an unbroken run of the same reason counts. The first pass brings the count to 1, the
// changed reason makes the second pass start again at 1, and the third brings it to 2: three
// failures in all, but a count of 2.
TEST_F(ImpressionAuto, UnTicketImpossibleNeCompteQueSesPassagesIdentiquesALaSuite) {
    const qint64 job =
        enfiler(*posteB_, QStringLiteral("ticket_vente"), vente(produit(QStringLiteral("Impossible 33cl"))));
    auto b = automate(*posteB_, &sansLeTicket_);
    b->verifierMaintenant();
    // Another reason in between: the count starts again.
    sql(QStringLiteral("UPDATE file_impression SET erreur = 'autre' WHERE id = :id"), {{QStringLiteral("id"), job}});
    b->verifierMaintenant();
    b->verifierMaintenant();
    EXPECT_EQ(valeur(QStringLiteral("SELECT echecs_document FROM file_impression WHERE id = :id"),
                     {{QStringLiteral("id"), job}}),
              u"2");
}

// A product whose name the printer's table cannot hold whole: its queued receipt prints, the emoji
// as "?", and the job is done.
TEST_F(ImpressionAuto, UnTicketAvecUnEmojiSImprimeAvecUnPointDInterrogation) {
    // The name holds two difficulties: the accent is reduced to its plain letter and the emoji has
    // no equivalent, so "Bière 🍺" is expected as "Biere ?". Uses the ordinary printer, since the
    // ticket has to get through.
    const qint64 job = enfiler(*posteB_, QStringLiteral("ticket_vente"), vente(produit(QStringLiteral("Bière 🍺"))));
    auto b = automate(*posteB_);
    b->verifierMaintenant();
    EXPECT_TRUE(imprime(job)) << erreurDe(job).toStdString();
    ASSERT_TRUE(recu(1));
    EXPECT_TRUE(testescpos::decoder(imprimante_.travaux().at(0)).chercher(QStringLiteral("Biere ?")));
}

// An unreachable printer says nothing against the ticket. Even after one pass more than the limit
// for a document, the job must still be among those the automatic printer will try.
TEST_F(ImpressionAuto, UneImprimanteMuetteNEchoueJamaisUnTravailPourDeBon) {
    const qint64 job = enfiler(*posteB_, QStringLiteral("ticket_vente"), vente());
    quint16 ferme = 0;
    {
        QTcpServer s;
        // Port 0 asks the system for a free port. The server closes at the end of the block, which
        // leaves a port number where nothing listens and where the connection is refused.
        s.listen(QHostAddress::LocalHost, 0);
        ferme = s.serverPort();
    }
    ImprimantePoste muette(TicketPrinterConfig{.wifiIp = QStringLiteral("127.0.0.1"), .wifiPort = ferme});
    auto b = automate(*posteB_, &muette);
    for (int i = 0; i < FileImpressionJob::kEchecsDocumentMax + 1; ++i) b->verifierMaintenant();
    EXPECT_TRUE(erreurDe(job).startsWith(QStringLiteral("Connexion WiFi impossible")));
    EXPECT_EQ(FileImpressionService(*posteB_, session_).getAImprimerAuto(FileImpressionJob::typesTickets()).size(), 1);
}

// The document exists but its table cannot be read. That must give a reason worded as temporary
// and leave the count at 0, otherwise a passing database trouble would condemn good jobs.
TEST_F(ImpressionAuto, UneErreurPassageDeLaBaseNeCompteePasCommeUnDocumentManquant) {
    const qint64 avoir =
        sql(QStringLiteral("INSERT INTO avoirs (client_nom, montant, motif) VALUES ('Awa', 500, 'Monnaie')")).dernierId;
    const qint64 job = enfiler(*posteB_, QStringLiteral("avoir"), avoir);
    auto b = automate(*posteB_);
    // Makes each read of the avoir fail with a database error instead of an empty result, which is
    // the difference under test. The name is put back before the last pass, which then has to
    // print the job.
    sql(QStringLiteral("RENAME TABLE avoirs TO avoirs_hors_service"));
    for (int i = 0; i < FileImpressionJob::kEchecsDocumentMax + 1; ++i) b->verifierMaintenant();
    sql(QStringLiteral("RENAME TABLE avoirs_hors_service TO avoirs"));
    EXPECT_EQ(erreurDe(job), QStringLiteral("Le document n'a pas pu être lu : nouvel essai au prochain passage."));
    EXPECT_EQ(valeur(QStringLiteral("SELECT echecs_document FROM file_impression WHERE id = :id"),
                     {{QStringLiteral("id"), job}}),
              u"0");
    b->verifierMaintenant();
    EXPECT_TRUE(imprime(job));
}

// A waiter's order is not a row of file_impression, so there is no job to carry its failure. The
// sign that it was given up is commandeEcartee(), while its folio stays unmarked because nothing
// came out on paper.
TEST_F(ImpressionAuto, UnBonServeurImpossibleLaissePasserLesSuivantsAuTroisiemePassage) {
    const qint64 bloque = commandeServeur(produit(QStringLiteral("Impossible 33cl")));
    const qint64 suivant = commandeServeur();
    const QString lu =
        QStringLiteral("SELECT COUNT(*) FROM folios WHERE id = :id AND commande_imprimee_auto_at IS NOT NULL");
    auto b = automate(*posteB_, &sansLeTicket_);
    for (int i = 0; i < FileImpressionJob::kEchecsDocumentMax; ++i) {
        // Read before each pass, so on the last turn it shows the second order still waiting just
        // before the pass that lets it through.
        EXPECT_EQ(valeur(lu, {{QStringLiteral("id"), suivant}}), u"0") << "passage " << i;
        b->verifierMaintenant();
    }
    EXPECT_EQ(valeur(lu, {{QStringLiteral("id"), suivant}}), u"1");
    EXPECT_EQ(valeur(lu, {{QStringLiteral("id"), bloque}}), u"0");
    EXPECT_TRUE(b->commandeEcartee(bloque));
    ASSERT_TRUE(recu(1));
    b->verifierMaintenant();  // set aside: not tried again by the automatic printer
    EXPECT_TRUE(recu(1));
}

// Covers two passes that must do nothing: one asked for while another is running, and one on a
// post with no connection. Neither may emit changed.
TEST_F(ImpressionAuto, UnPassageOccupeOuHorsLigneNeLitRienEtNePrevientPersonne) {
    enfiler(*posteB_, QStringLiteral("ticket_vente"), vente());
    int notifications = 0;
    int pendantPassage = -1;
    ImpressionAutoService* service = nullptr;
    testsupport::ImprimanteGuettee guettee(imprimantePoste_, [&](TicketPrinterConfig c) {
        // The value -1 means not tried yet. It is replaced only after the nested call returns, so
        // if that call did start a pass and read the settings, this hook would call itself again.
        if (pendantPassage < 0) {
            const int avant = notifications;
            service->verifierMaintenant();  // a tick during the pass
            pendantPassage = notifications - avant;
        }
        return c;
    });
    auto b = automate(*posteB_, &guettee);
    service = b.get();
    QObject::connect(b.get(), &ImpressionAutoService::changed, [&] { ++notifications; });
    b->verifierMaintenant();
    EXPECT_EQ(pendantPassage, 0);
    EXPECT_EQ(notifications, 2);  // the two edges of the one pass
    EXPECT_FALSE(b->enCours());

    DatabaseService horsLigne(testsupport::dependancesDeTest());  // never connected
    auto c = automate(horsLigne);
    int notificationsC = 0;
    QObject::connect(c.get(), &ImpressionAutoService::changed, [&] { ++notificationsC; });
    c->verifierMaintenant();
    EXPECT_EQ(notificationsC, 0);
}

// Two semaphores fix the order of events: entre tells the test that the pass is inside its reading
// of the settings, and relache lets it out. The stop therefore surely arrives in the middle of a
// pass.
TEST_F(ImpressionAuto, LArretPourDeBonAttendLePassageEnCoursPuisNEnLancePlusAucun) {
    QSemaphore entre, relache;
    std::atomic<int> lectures{0};
    // The pass is held in its reading of the post's settings until the test lets it go.
    testsupport::ImprimanteGuettee guettee(sansImprimante_, [&](TicketPrinterConfig c) {
        // Only the first reading is held. A later one would pass straight through and raise the
        // counter, which the last check of the test would notice.
        if (lectures++ == 0) {
            entre.release();
            relache.acquire();
        }
        return c;
    });
    auto b = automate(*posteB_, &guettee);
    // Runs the pass on another thread. The direct call verifierMaintenant() would block here in
    // the hook, with nobody left to release it.
    b->lancerVerification();
    entre.acquire();
    ASSERT_TRUE(b->enCours());
    std::atomic<bool> rendu{false};
    std::atomic<bool> enCoursAuRetour{true};
    // dispose() waits for the pass, so it needs its own thread: the test thread must stay free to
    // release the semaphore. enCours() is read right after it returns, to show that the pass had
    // ended by then and not a little later.
    std::thread arret([&] {
        b->dispose();
        enCoursAuRetour = b->enCours();
        rendu = true;
    });
    EXPECT_FALSE(rendu);  // the pass still holds: the stop waits for it
    relache.release();
    arret.join();
    EXPECT_FALSE(enCoursAuRetour);
    // Closed: neither a tick nor a new start runs a pass.
    b->lancerVerification();
    b->init();
    EXPECT_FALSE(b->demarre());
    // Waits for the background work to finish before counting, so that a pass wrongly started
    // after the stop would have had time to make its reading.
    ASSERT_TRUE(executeur::attendreFin());
    EXPECT_EQ(lectures, 1);
}

// The first service has its printer turned off: the order stays unmarked and is still listed for
// printing. Nothing is lost, and a second service with a working printer then prints it, marks it
// and takes it off the list.
TEST_F(ImpressionAuto, LeBonDUneCommandeServeurNEstMarqueQuApresUneImpressionReussie) {
    const qint64 f = commandeServeur();
    const QString lu =
        QStringLiteral("SELECT COUNT(*) FROM folios WHERE id = :id AND commande_imprimee_auto_at IS NOT NULL");
    ImprimantePoste coupee(TicketPrinterConfig{.actif = false});
    auto refuse = automate(*posteB_, &coupee);
    refuse->verifierMaintenant();
    EXPECT_EQ(valeur(lu, {{QStringLiteral("id"), f}}), u"0");
    EXPECT_EQ(VenteEnAttenteService(*posteB_, session_).getCommandesServeurAImprimer().size(), 1);

    auto b = automate(*posteB_);
    b->verifierMaintenant();
    EXPECT_EQ(valeur(lu, {{QStringLiteral("id"), f}}), u"1");
    ASSERT_TRUE(recu(1));
    EXPECT_TRUE(VenteEnAttenteService(*posteB_, session_).getCommandesServeurAImprimer().isEmpty());
}

struct CasFormat {
    const char* nom;
    QString formatPoste;
    QString formatBoutique;
    // Expected page width in points, 72 to the inch. A5 is 148 mm wide, so 148 / 25.4 × 72 =
    // 419.53, and A4 at 210 mm gives 595.28.
    double largeur;
};

class ImpressionAutoFormat : public ImpressionAuto, public ::testing::WithParamInterface<CasFormat> {};

// The post's format and the shop's are set apart on purpose, so the page width tells which one was
// followed.
TEST_P(ImpressionAutoFormat, UneFactureEnFileSuitLeFormatDuPosteQuiLImprime) {
    sql(QStringLiteral("UPDATE boutiques SET format_facture = :f"), {{QStringLiteral("f"), GetParam().formatBoutique}});
    const qint64 job = enfiler(*posteB_, QStringLiteral("facture_a4a5"), vente());
    ImprimantePoste poste(TicketPrinterConfig{.wifiIp = QStringLiteral("127.0.0.1"),
                                              .wifiPort = imprimante_.port(),
                                              .factureSecondaireFormat = GetParam().formatPoste});
    auto b = automate(*posteB_, &poste);
    b->verifierMaintenant();
    ASSERT_TRUE(imprime(job)) << erreurDe(job).toStdString();
    ASSERT_EQ(systeme_.travaux().size(), 1);
    const testpdf::LecturePdf pdf(systeme_.travaux().at(0).second);
    EXPECT_NEAR(pdf.taillePage().width(), GetParam().largeur, 0.01);
    EXPECT_TRUE(pdf.texte().contains(QStringLiteral("Facture N° :")));
}

// The first two cases cross the formats and the post's wins both times. The third shows that the
// value is compared with its case: "a5" is not taken as A5 and gives an A4 page, even though the
// shop asks for A5.
INSTANTIATE_TEST_SUITE_P(
    Formats, ImpressionAutoFormat,
    ::testing::Values(CasFormat{"PosteA5BoutiqueA4", QStringLiteral("A5"), QStringLiteral("A4"), 419.53},
                      CasFormat{"PosteA4BoutiqueA5", QStringLiteral("A4"), QStringLiteral("A5"), 595.28},
                      CasFormat{"PosteMinuscule", QStringLiteral("a5"), QStringLiteral("A5"), 595.28}),
    [](const auto& i) { return std::string(i.param.nom); });

// The named printer is missing from printers(). The job must keep that as its reason and nothing
// may be sent, not even to the default "Bureau".
TEST_F(ImpressionAuto, UneImprimanteDocumentAbsenteDonneSonErreurSurLeTravail) {
    const qint64 job = enfiler(*posteB_, QStringLiteral("facture_a4a5"), vente());
    ImprimantePoste poste(TicketPrinterConfig{.wifiIp = QStringLiteral("127.0.0.1"),
                                              .wifiPort = imprimante_.port(),
                                              .factureSecondaireImprimante = QStringLiteral("Comptoir")});
    auto b = automate(*posteB_, &poste);
    b->verifierMaintenant();
    EXPECT_FALSE(imprime(job));
    EXPECT_EQ(erreurDe(job), u"Imprimante « Comptoir » introuvable");
    EXPECT_TRUE(systeme_.travaux().isEmpty());
}

struct CasArretPdf {
    const char* nom;
    QString formatBoutique;
    double largeur;
};

class ImpressionAutoArret : public ImpressionAuto, public ::testing::WithParamInterface<CasArretPdf> {};

// No document format is set on the post here, so the width follows the shop's. The ticket printer
// plays no part: the PDF has to reach "Bureau".
TEST_P(ImpressionAutoArret, LeDocumentDUnArretSImprimeSurLImprimanteDocumentAuFormatDeLaBoutique) {
    sql(QStringLiteral("UPDATE boutiques SET format_facture = :f"), {{QStringLiteral("f"), GetParam().formatBoutique}});
    const qint64 arret =
        sql(QStringLiteral("INSERT INTO caisses_arrets (periode_debut, periode_fin, created_at, agent_texte, "
                           "sys_especes, cnt_especes, depenses_caisse) VALUES ('2026-03-02 07:00:00', "
                           "'2026-03-02 18:30:00', '2026-03-02 18:30:00', 'Ali Koné', 10000, 9000, 500)"))
            .dernierId;
    const qint64 job = enfiler(*posteB_, QStringLiteral("arret_caisse_pdf"), arret);
    // Queued second on purpose: the missing arrêt fails after the good one has printed, so both
    // outcomes can be checked after a single pass.
    const qint64 disparu = enfiler(*posteB_, QStringLiteral("arret_caisse_pdf"), 424242);
    auto b = automate(*posteB_);
    b->verifierMaintenant();
    ASSERT_TRUE(imprime(job)) << erreurDe(job).toStdString();
    ASSERT_EQ(systeme_.travaux().size(), 1);
    EXPECT_EQ(systeme_.travaux().at(0).first, u"Bureau");
    const testpdf::LecturePdf pdf(systeme_.travaux().at(0).second);
    EXPECT_NEAR(pdf.taillePage().width(), GetParam().largeur, 0.01);
    const QString t = pdf.texte(false);
    EXPECT_TRUE(t.contains(QStringLiteral("ARRÊT DE CAISSE")));
    EXPECT_TRUE(t.contains(QStringLiteral("Agent : Ali Koné")));
    EXPECT_FALSE(imprime(disparu));
    EXPECT_EQ(erreurDe(disparu), u"Arrêt de caisse introuvable (N°424242)");
}

// Same kind of document as the PDF case, but the job's type sends it to the ticket printer. The
// empty list of the print system shows that it did not go out on both.
TEST_F(ImpressionAuto, LeTicketDUnArretSImprimeSurLImprimanteTicket) {
    const qint64 arret =
        sql(QStringLiteral("INSERT INTO caisses_arrets (periode_debut, periode_fin, created_at, agent_texte, "
                           "sys_especes, cnt_especes) VALUES ('2026-03-02 07:00:00', '2026-03-02 18:30:00', "
                           "'2026-03-02 18:30:00', 'Ali Koné', 10000, 9000)"))
            .dernierId;
    const qint64 job = enfiler(*posteB_, QStringLiteral("arret_caisse_ticket"), arret);
    auto b = automate(*posteB_);
    b->verifierMaintenant();
    ASSERT_TRUE(imprime(job)) << erreurDe(job).toStdString();
    EXPECT_TRUE(recu(1));
    EXPECT_TRUE(systeme_.travaux().isEmpty());
}

// As with the post's own setting, the shop's "a5" in lower case is not recognised and gives the A4
// width.
INSTANTIATE_TEST_SUITE_P(Formats, ImpressionAutoArret,
                         ::testing::Values(CasArretPdf{"BoutiqueA5", QStringLiteral("A5"), 419.53},
                                           CasArretPdf{"BoutiqueMinuscule", QStringLiteral("a5"), 595.28},
                                           CasArretPdf{"BoutiqueA4", QStringLiteral("A4"), 595.28}),
                         [](const auto& i) { return std::string(i.param.nom); });

struct CasTicketRetours {
    const char* nom;
    const char* type;
    const char* titre;  // as the printer prints it
    // Either a pattern whose %1 receives the document's id or, without %1, a phrase searched as it
    // stands, for tickets checked by another of their lines.
    const char* numero;
    // Asks for the id padded with zeros to six digits: an id of 7 gives "AV-000007" when true and
    // "RET-7" when false. It has no effect on a phrase without %1.
    bool surSixChiffres;
};
void PrintTo(const CasTicketRetours& c, std::ostream* os) { *os << c.nom; }

class ImpressionAutoRetours : public ImpressionAuto, public ::testing::WithParamInterface<CasTicketRetours> {};

// Each job carries only its document's id: the printing post rebuilds the ticket from the tables.
TEST_P(ImpressionAutoRetours, LeTicketSeReconstruitDepuisSonNumero) {
    const CasTicketRetours& c = GetParam();
    const QString type = QString::fromLatin1(c.type);
    qint64 id = 0;
    if (type == u"retour") {
        id = sql(QStringLiteral("INSERT INTO retour_produit (boisson_id, quantite, prix_unitaire, montant, cree_par, "
                                "mode_remboursement) VALUES (:p, 2, 500, 1000, 1, 'especes')"),
                 {{QStringLiteral("p"), produit_}})
                 .dernierId;
        // The row becomes the head of its own group, which needs a second statement because its id
        // is known only after the insert. The id queued is then both the row's and the group's.
        sql(QStringLiteral("UPDATE retour_produit SET groupe_id = id"));
    } else if (type == u"avoir") {
        id = sql(QStringLiteral("INSERT INTO avoirs (client_nom, montant, motif, cree_par) VALUES ('Awa', 1500, "
                                "'Trop perçu', 1)"))
                 .dernierId;
    } else if (type == u"consignation" || type == u"deconsignation" || type == u"echange_boisson") {
        // Three types start from the same deposit. Four drinks are left and one is consumed, so
        // three remain to be collected.
        const qint64 cons =
            sql(QStringLiteral("INSERT INTO avoirs_boissons_consignations (client_nom, cree_par, agent_nom_cache) "
                               "VALUES ('Awa', 1, 'Awa Diallo')"))
                .dernierId;
        const qint64 ligne = sql(QStringLiteral("INSERT INTO avoirs_boissons (consignation_id, boisson_id, quantite, "
                                                "prix_unitaire, quantite_consommee) VALUES (:c, :p, 4, 500, 1)"),
                                 {{QStringLiteral("c"), cons}, {QStringLiteral("p"), produit_}})
                                 .dernierId;
        // Right for a consignation as it is. The two other types replace it below with the id of
        // their own document, since that is the number their job carries.
        id = cons;
        if (type == u"deconsignation") {
            id = sql(QStringLiteral("INSERT INTO avoirs_boissons_consommations (avoir_boisson_id, quantite, "
                                    "agent_texte) VALUES (:l, 1, 'Awa Diallo')"),
                     {{QStringLiteral("l"), ligne}})
                     .dernierId;
            // Same grouping on itself as for the retour above, once the id is known.
            sql(QStringLiteral("UPDATE avoirs_boissons_consommations SET groupe_id = id"));
        } else if (type == u"echange_boisson") {
            id = sql(QStringLiteral("INSERT INTO avoirs_boissons_echanges (consignation_id, cree_par, "
                                    "agent_nom_cache, difference) VALUES (:c, 1, 'Awa Diallo', 500)"),
                     {{QStringLiteral("c"), cons}})
                     .dernierId;
            sql(QStringLiteral("INSERT INTO avoirs_boissons_echange_lignes (echange_id, sens, avoir_boisson_id, "
                               "boisson_id, quantite, prix_unitaire, montant) VALUES (:e, 'donne', :l, :p, 1, 500, "
                               "500)"),
                {{QStringLiteral("e"), id}, {QStringLiteral("l"), ligne}, {QStringLiteral("p"), produit_}});
            // The 500 settled equals the difference stored on the exchange, and it is the amount
            // expected on the ticket as the customer's complement.
            sql(QStringLiteral("INSERT INTO avoirs_boissons_echange_reglements (echange_id, mode_paiement, montant) "
                               "VALUES (:e, 'especes', 500)"),
                {{QStringLiteral("e"), id}});
        }
    } else {
        // The figures agree with each other: 2 × 500 = 1000 given against 1500 received leaves a
        // difference of 500, settled in cash.
        id = sql(QStringLiteral("INSERT INTO echanges_produits (client_nom, cree_par, valeur_donnee, valeur_recue, "
                                "difference) VALUES ('Awa', 1, 1000, 1500, 500)"))
                 .dernierId;
        sql(QStringLiteral("INSERT INTO echanges_produits_lignes (echange_id, sens, boisson_id, quantite, "
                           "prix_unitaire, montant) VALUES (:e, 'donne', :p, 2, 500, 1000)"),
            {{QStringLiteral("e"), id}, {QStringLiteral("p"), produit_}});
        sql(QStringLiteral("INSERT INTO echanges_produits_reglements (echange_id, mode_paiement, montant) "
                           "VALUES (:e, 'especes', 500)"),
            {{QStringLiteral("e"), id}});
    }
    const qint64 job = enfiler(*posteB_, type, id);
    // Far beyond the few rows inserted here, so no document has this number. It is queued after
    // the good job, so its failure cannot hold that one back.
    const qint64 absent = enfiler(*posteB_, type, id + 500);
    auto b = automate(*posteB_);
    b->verifierMaintenant();
    ASSERT_TRUE(imprime(job)) << erreurDe(job).toStdString();
    ASSERT_TRUE(recu(1));
    const testescpos::Ticket t = testescpos::decoder(imprimante_.travaux().at(0));
    EXPECT_TRUE(t.chercher(QString::fromLatin1(c.titre)));
    const QString numero = QString::fromLatin1(c.numero);
    // arg() pads to a width of 6 with zeros in base 10, and a width of 0 leaves the id as it is.
    // The test on %1 keeps arg() away from plain phrases, where it would find no place marker and
    // log a warning.
    EXPECT_TRUE(
        t.contient(numero.contains(u"%1") ? numero.arg(id, c.surSixChiffres ? 6 : 0, 10, QLatin1Char('0')) : numero));
    // An avoir is a sum of money with no product line, so it alone may lack the product's name.
    EXPECT_TRUE(t.contient(QStringLiteral("Flag")) || type == u"avoir");
    EXPECT_FALSE(imprime(absent));
    EXPECT_TRUE(erreurDe(absent).contains(QStringLiteral("introuvable (N°%1)").arg(id + 500)))
        << erreurDe(absent).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Types, ImpressionAutoRetours,
    ::testing::Values(CasTicketRetours{"Retour", "retour", "TICKET DE RETOUR", "RET-%1", false},
                      CasTicketRetours{"Avoir", "avoir", "TICKET D'AVOIR", "AV-%1", true},
                      CasTicketRetours{"Echange", "echange", "TICKET D'ECHANGE PRODUIT", "ECHP-%1", true},
                      CasTicketRetours{"Consignation", "consignation", "TICKET DE CONSIGNATION", "CB-%1", true},
                      CasTicketRetours{"Deconsignation", "deconsignation", "TICKET DE DECONSIGNATION",
                                       "Reste a retirer", false},
                      CasTicketRetours{"EchangeBoisson", "echange_boisson", "TICKET D'ECHANGE",
                                       "Complement paye par le client : 500 FCFA", false}),
    [](const auto& i) { return std::string(i.param.nom); });

// The second print goes through the direct call, on a job already marked. Both tickets must come
// out, but imprime_at has to keep its first value.
TEST_F(ImpressionAuto, UneReimpressionGardeLHeureDeLaPremiere) {
    const qint64 job = enfiler(*posteB_, QStringLiteral("ticket_vente"), vente());
    auto b = automate(*posteB_);
    b->verifierMaintenant();
    // Moves the first print to a fixed date in the past. Without this, two prints within the same
    // second could carry the same time and hide an overwrite.
    sql(QStringLiteral("UPDATE file_impression SET imprime_at = '2026-01-02 03:04:05' WHERE id = :id"),
        {{QStringLiteral("id"), job}});
    const auto imprimes = FileImpressionService(*posteB_, session_).getImprimees(FileImpressionJob::typesTickets());
    ASSERT_EQ(imprimes.size(), 1);
    // The result tests as false when there is no error to report. The second ticket awaited below
    // confirms that the print did take place.
    EXPECT_FALSE(b->imprimerJobFileImpression(imprimes[0], false));
    EXPECT_EQ(
        valeur(QStringLiteral("SELECT imprime_at FROM file_impression WHERE id = :id"), {{QStringLiteral("id"), job}}),
        u"2026-01-02 03:04:05");
    ASSERT_TRUE(recu(2));
}

// Only one of the three keys is written, as false. The two others are absent from the cleared
// settings and must read as true.
TEST_F(ImpressionAuto, LesInterrupteursSeRelisentAuDemarrageUneCleAbsenteVautOui) {
    preferences::ecrire(ImpressionAutoService::kCleFactures, false);
    auto b = automate(*posteB_);
    b->init();
    EXPECT_TRUE(b->autoTickets());
    EXPECT_TRUE(b->autoCommandesServeurs());
    EXPECT_FALSE(b->autoFactures());
    EXPECT_TRUE(b->demarre());
    b->arreter();
    EXPECT_FALSE(b->demarre());
    b->dispose();
}

// Three posts queue 200 jobs at once; one post prints them all, each exactly once.
TEST_F(ImpressionAuto, DeuxCentsTravauxDeTroisPostesSImprimentChacunUneFois) {
    // One sale serves all 200 jobs. Repeated requests for the same folio are separate jobs, and
    // none is merged with another.
    const qint64 v = vente();
    auto posteC = nouveauPoste();
    QList<DatabaseService*> postes{posteA_.get(), posteB_.get(), posteC.get()};
    QList<QFuture<void>> envois;
    std::atomic<int> enfiles{0};
    for (int p = 0; p < 3; ++p)
        envois << QtConcurrent::run([&, p] {
            // The posts share the numbers by steps of three: 0, 3 … 198 and 1, 4 … 199 make 67
            // jobs each, and 2, 5 … 197 makes 66, so 200 in all. p is captured by value because
            // the outer loop changes it while the workers run.
            for (int i = p; i < 200; i += 3)
                if (enfiler(*postes[p], QStringLiteral("ticket_vente"), v) > 0) ++enfiles;
        });
    for (auto& e : envois) e.waitForFinished();
    ASSERT_EQ(enfiles.load(), 200);
    auto b = automate(*posteB_);
    // The passes run on a worker so that the listener here takes the printer's connections meanwhile.
    QFuture<void> passes = QtConcurrent::run([&] {
        // Repeats until the queue is empty, so the case does not depend on how many jobs one pass
        // takes. The cap of five ends the loop if some jobs never print.
        for (int i = 0;
             i < 5 &&
             FileImpressionService(*posteB_, session_).getAImprimer(FileImpressionJob::typesTickets()).size() > 0;
             ++i)
            b->verifierMaintenant();
    });
    ASSERT_TRUE(testsupport::attendre([&] { return passes.isFinished(); }, 60000));
    EXPECT_EQ(compter(QStringLiteral("file_impression"), QStringLiteral("imprime_at IS NOT NULL")), 200);
    EXPECT_EQ(compter(QStringLiteral("file_impression"), QStringLiteral("erreur IS NOT NULL")), 0);
    // The database may be complete before the listener has received everything, hence the second
    // wait. The exact comparison after it then rejects a ticket printed twice.
    EXPECT_TRUE(testsupport::attendre([&] { return imprimante_.travaux().size() >= 200; }, 20000));
    EXPECT_EQ(imprimante_.travaux().size(), 200);
}

// Nothing is reserved between posts: two posts printing the same group at once may both print a job.
// Every job ends printed, none is lost, and a shop sees at most one extra copy of a ticket.
TEST_F(ImpressionAuto, DeuxPostesSurLeMemeGroupeNePerdentRienEtDoublentAuPlus) {
    const qint64 v = vente();
    for (int i = 0; i < 20; ++i) enfiler(*posteA_, QStringLiteral("ticket_vente"), v);
    auto a = automate(*posteA_);
    auto b = automate(*posteB_);
    // Both passes run on workers so that they overlap, while the test thread waits in attendre()
    // and the listener can take connections from both.
    QFuture<void> fa = QtConcurrent::run([&] { a->verifierMaintenant(); });
    QFuture<void> fb = QtConcurrent::run([&] { b->verifierMaintenant(); });
    ASSERT_TRUE(testsupport::attendre([&] { return fa.isFinished() && fb.isFinished(); }, 30000));
    EXPECT_EQ(compter(QStringLiteral("file_impression"), QStringLiteral("imprime_at IS NULL")), 0);
    ASSERT_TRUE(testsupport::attendre([&] { return imprimante_.travaux().size() >= 20; }, 20000));
    EXPECT_GE(imprimante_.travaux().size(), 20);
    // The upper bound is 20 jobs × 2 posts: each post prints a given job at most once, even when
    // neither has yet seen the other's mark.
    EXPECT_LE(imprimante_.travaux().size(), 40);
}

}  // namespace

namespace {

// Only the arrêt's id travels with the job, so the period, the amounts and the names on the ticket
// have to come from its stored row.
TEST_F(ImpressionAuto, UnArretDeCaisseRelaieSImprimeDepuisSaFicheStockee) {
    const qint64 arret = qint64(
        sql("INSERT INTO caisses_arrets (periode_debut, periode_fin, created_at, nb_transactions, sys_especes, "
            "cnt_especes, agent_texte, caisse_texte, statut) VALUES ('2026-03-06 08:00:00', '2026-03-07 06:45:00', "
            "'2026-03-07 06:45:00', 9, 15000, 14000, 'Awa', 'Caisse bar', 'actif')")
            .dernierId);
    const qint64 job = enfiler(*posteB_, QStringLiteral("arret_caisse_ticket"), arret);
    const qint64 manquant = enfiler(*posteB_, QStringLiteral("arret_caisse_ticket"), 777777);
    // The temporary service lives until the end of this statement. That is enough because
    // verifierMaintenant() returns once its pass is over.
    automate(*posteB_)->verifierMaintenant();
    ASSERT_TRUE(recu(1));
    const QByteArray t = imprimante_.travaux().at(0);
    EXPECT_TRUE(t.contains("ARRET DE CAISSE"));
    // The figure in brackets is counted minus expected: 14000 - 15000 = -1000, printed with a
    // space between the thousands. The search is made on the raw bytes, so the accents are already
    // gone from the words.
    EXPECT_TRUE(t.contains("Especes comptees : 14 000 (-1 000)"));
    EXPECT_TRUE(imprime(job));
    EXPECT_EQ(erreurDe(manquant), u"Arrêt de caisse introuvable (N°777777)");
}

}  // namespace
