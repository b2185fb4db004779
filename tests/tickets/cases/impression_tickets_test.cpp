// Tickets through the post's road: the bytes or the roll-paper PDF that reach a loopback printer, a
// CUPS queue, and the texts of each refusal; the roll-paper PDFs read back with poppler and ZXing.

#include "fixtures_tickets.h"
#include "models/avoir.h"
#include "models/echange_produit.h"
#include "pdf/impression/spouleur_cups.h"
#include "pdf/outils/lecture_pdf.h"
#include "platform/escpos/generateur_escpos.h"
#include "platform/plugins.h"
#include "platform/preferences.h"
#include "services/commandes/bon_commande_vente_pdf.h"
#include "services/commun/ticket_pdf_commun.h"
#include "services/vente/recu_vente_pdf.h"
#include "services/vente/recu_vente_ticket_pdf.h"
#include "services/impression/imprimante_ticket.h"
#include "services/impression/ticket_printer_service.h"
#include "services/impression/tickets_escpos.h"
#include "support/attente.h"
#include "support/decodeur_escpos.h"
#include "support/plugin_impression.h"

#include <QFuture>
#include <QSettings>
#include <QtConcurrent/QtConcurrent>

#include <functional>

// Must come before the ZXing header: it makes text() return UTF-8 in a std::string, which
// decoderCode hands to QString::fromStdString.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

using testimpression::EcouteurImprimante;
using testimpression::SpouleurCups;
using testpdf::LecturePdf;
using namespace testtickets;

namespace {

// Empties the settings file and writes it out at once, so that a later reader of the same file
// finds no saved choice.
void viderPreferences() {
    QSettings s(preferences::fichier(), QSettings::IniFormat);
    s.clear();
    s.sync();
}

// Runs the print on a pool thread while the test thread stays in attendre, polling for the end,
// instead of being held inside the print. Hands back the print's own result: empty on success,
// otherwise the text of the refusal.
template <class F>
ResultatImpression enFond(F f, int delaiMs = 20000) {
    QFuture<ResultatImpression> r = QtConcurrent::run(f);
    EXPECT_TRUE(testsupport::attendre([&] { return r.isFinished(); }, delaiMs));
    // result() blocks until the task has ended. After a timeout the test is already marked as
    // failed, but the function still does not return early, so the locals that f captured by
    // reference stay alive as long as f uses them.
    return r.result();
}

// Clears the settings on both sides of a test: before, so that nothing saved earlier picks the
// route, and after, so that nothing is left for the next one.
class TicketsRoutes : public ::testing::Test {
protected:
    void SetUp() override { viderPreferences(); }
    void TearDown() override { viderPreferences(); }
};

// Adds what the USB route needs, a CUPS spooler and the PDF printing plugin, on top of the empty
// settings.
class TicketsUsb : public TicketsRoutes {
protected:
    void SetUp() override {
        TicketsRoutes::SetUp();
        spouleur_ = SpouleurCups::instance();
        // Without a spooler the tests are skipped with its reason. The skip returns here, so the
        // lines below can use the pointer.
        if (!spouleur_) GTEST_SKIP() << "Impression non testée : " << SpouleurCups::raison().toStdString();
        // Several tests add a queue under the same name, "Caisse-1", to the spooler returned by
        // instance(), so its queues are emptied before each test.
        spouleur_->viderFiles();
        plugins::enregistrer(tolvane::PdfPrintingPlugin::kName, testsupport::impressionPdf());
    }
    // Undoes SetUp in reverse order. The plugin is withdrawn so that tests outside this fixture do
    // not find it registered.
    void TearDown() override {
        plugins::enregistrer(tolvane::PdfPrintingPlugin::kName, nullptr);
        TicketsRoutes::TearDown();
    }
    // Borrowed from SpouleurCups::instance(); the fixture does not delete it.
    SpouleurCups* spouleur_ = nullptr;
};

TEST_F(TicketsRoutes, LeRecuArriveOctetPourOctetSurLImprimanteReseau) {
    EcouteurImprimante imprimante;
    // The port is asked of the listener, not fixed in the test. typeConnexion is left at its
    // default, which must therefore lead to the network route.
    ImprimantePoste poste(TicketPrinterConfig{.wifiIp = QStringLiteral("127.0.0.1"), .wifiPort = imprimante.port()});
    // The result is an optional text: no value means the print succeeded, a value is the reason it
    // did not. That is why success is checked with EXPECT_FALSE.
    const ResultatImpression r = enFond([&] { return poste.imprimer(venteSimple()); });
    EXPECT_FALSE(r) << r.value_or(QString()).toStdString();
    // The print can return before the listener has recorded the whole job, so the test waits for
    // it. This is an assertion because at(0) below needs a job in the list.
    ASSERT_TRUE(testsupport::attendre([&] { return imprimante.travaux().size() == 1; }));
    // The expected bytes are built from a second, identical sale and from the post's own settings,
    // so both sides use the same paper and options.
    EXPECT_EQ(imprimante.travaux().at(0), ticketsescpos::construireVente(venteSimple(), poste.config()));
    EXPECT_TRUE(testescpos::decoder(imprimante.travaux().at(0)).chercher(QStringLiteral("RECU DE VENTE")));
}

// Names typed or imported with printer commands in them (ESC p 0 25 250 opens the drawer, GS V 0 cuts,
// ESC @ resets): the printer receives the ticket of the same names with spaces in their place.
TEST_F(TicketsRoutes, UnNomPiegeArriveEnEspacesSurLImprimanteReseau) {
    EcouteurImprimante imprimante;
    ImprimantePoste poste(TicketPrinterConfig{.wifiIp = QStringLiteral("127.0.0.1"), .wifiPort = imprimante.port()});
    // Assembled character by character because a zero inside an ordinary string literal would end
    // the text there.
    const QString tiroir = QString(QChar(0x1b)) + u'p' + QChar(0) + QChar(0x19) + QChar(0xfa);
    const QString coupe = QString(QChar(0x1d)) + u'V' + QChar(0);
    const QString reset = QString(QChar(0x1b)) + u'@';
    RecuVenteData piege = venteSimple(), propre = venteSimple();
    // Set on both sales, so that they differ in nothing but the three names below.
    piege.clientStandard = propre.clientStandard = false;
    piege.lignes[0].produit.nom = QStringLiteral("Flag") + tiroir + coupe + QStringLiteral("65cl");
    // One space replaces each control character and printable ones stay. ESC p 0 25 250 becomes
    // space, p, two spaces, ú (250 is ú in Latin-1), then GS V 0 becomes space, V, space. Dropping
    // or merging the spaces would break the byte comparison.
    propre.lignes[0].produit.nom = QStringLiteral("Flag p  ú V 65cl");
    piege.clientNom = QStringLiteral("Awa") + reset + coupe;
    propre.clientNom = QStringLiteral("Awa @ V ");
    piege.config.nom = QStringLiteral("Cave") + tiroir;
    propre.config.nom = QStringLiteral("Cave p  ú");

    const ResultatImpression r = enFond([&] { return poste.imprimer(piege); });
    EXPECT_FALSE(r) << r.value_or(QString()).toStdString();
    ASSERT_TRUE(testsupport::attendre([&] { return imprimante.travaux().size() == 1; }));
    const QByteArray recu = imprimante.travaux().at(0);
    const QByteArray attendu = ticketsescpos::construireVente(propre, poste.config());
    // Compared in hexadecimal so that a failure shows readable bytes, control codes included.
    EXPECT_EQ(recu.toHex(' '), attendu.toHex(' '));
    // The first two bytes alone are searched, so a drawer command with other parameters would be
    // caught as well.
    EXPECT_FALSE(recu.contains(escpos::octets::tiroir.left(2)));
    EXPECT_EQ(recu.count(escpos::octets::reset), 1) << "the ticket's own reset only";
    // Compared with the count in the expected ticket, not with zero, so cuts that belong to the
    // ticket itself are accepted and one coming from a name is not.
    EXPECT_EQ(recu.count(escpos::octets::coupe.left(2)), attendu.count(escpos::octets::coupe.left(2)));
    EXPECT_TRUE(testescpos::decoder(recu).chercher(QStringLiteral("Flag p  ú V 65cl")));
}

// A configuration that must be refused, with the exact text the user gets.
struct CasAiguillage {
    const char* nom;
    TicketPrinterConfig config;
    const char* attendu;
};
// WithParamInterface adds the parameter to the existing fixture; TestWithParam would bring in a
// second ::testing::Test base.
class Aiguillage : public TicketsRoutes, public ::testing::WithParamInterface<CasAiguillage> {};
TEST_P(Aiguillage, RepondSonTexte) {
    ImprimantePoste poste(GetParam().config);
    // Called directly on the test thread, with no listener: these refusals are expected before any
    // printer is reached.
    const ResultatImpression r = poste.imprimer(venteSimple());
    // Stops the test when the print unexpectedly succeeds, since the next line dereferences the
    // optional.
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, QString::fromUtf8(GetParam().attendu));
}
// The disabled row has an address, so the switch must be what refuses it. "WiFi" must be answered
// as an unknown type and not taken for the network route. The Bluetooth and USB rows name no
// device.
INSTANTIATE_TEST_SUITE_P(
    Textes, Aiguillage,
    ::testing::Values(
        CasAiguillage{
            "Desactivee", {.actif = false, .wifiIp = QStringLiteral("127.0.0.1")}, "Impression ticket désactivée"},
        CasAiguillage{"TypeInconnu", {.typeConnexion = QStringLiteral("WiFi")}, "Type de connexion inconnu"},
        CasAiguillage{
            "SansBluetooth", {.typeConnexion = QStringLiteral("bluetooth")}, "Aucun appareil Bluetooth sélectionné"},
        CasAiguillage{
            "SansImprimanteUsb", {.typeConnexion = QStringLiteral("usb")}, "Aucune imprimante USB sélectionnée"}),
    [](const auto& i) { return std::string(i.param.nom); });

// A name or a footer holding a character the printer's table lacks: the receipt prints, the character
// as "?", the rest as it is.
TEST_F(TicketsRoutes, UnEmojiSImprimeEnPointDInterrogation) {
    EcouteurImprimante imprimante;
    // The footer and the product name both hold the emoji, so the replacement is checked on two
    // separate parts of the receipt.
    ImprimantePoste poste(TicketPrinterConfig{.wifiIp = QStringLiteral("127.0.0.1"),
                                              .wifiPort = imprimante.port(),
                                              .piedTicket = QStringLiteral("Bon appétit, à bientôt 🍺")});
    RecuVenteData v = venteSimple();
    v.lignes[0].produit.nom = QStringLiteral("Bière 🍺");
    const ResultatImpression r = enFond([&] { return poste.imprimer(v); });
    EXPECT_FALSE(r) << r.value_or(QString()).toStdString();
    ASSERT_TRUE(testsupport::attendre([&] { return imprimante.travaux().size() == 1; }));
    const testescpos::Ticket t = testescpos::decoder(imprimante.travaux().at(0));
    // The decoded text is searched without its accents: "Bière" is expected as "Biere" and
    // "appétit, à bientôt" as "appetit, a bientot", while the emoji becomes a question mark.
    EXPECT_TRUE(t.chercher(QStringLiteral("Biere ?"))) << imprimante.travaux().at(0).toStdString();
    EXPECT_TRUE(t.chercher(QStringLiteral("Bon appetit, a bientot ?")));
}

TEST_F(TicketsUsb, LeRecuPartEnPdfRouleauSurLaFileNommee) {
    EcouteurImprimante imprimante;
    // The queue sends to the listener's port, so what CUPS delivers can be read back here as on
    // the network route.
    ASSERT_TRUE(spouleur_->ajouterFile(QStringLiteral("Caisse-1"), imprimante.port()));
    ImprimantePoste poste(TicketPrinterConfig{.typeConnexion = QStringLiteral("usb"),
                                              .usbImprimante = QStringLiteral("Caisse-1"),
                                              .formatPapier = QStringLiteral("58")});
    const ResultatImpression r = enFond([&] { return poste.imprimer(venteSimple()); });
    EXPECT_FALSE(r) << r.value_or(QString()).toStdString();
    // A longer wait than on the network route: the print hands the job to the spooler, which
    // delivers it in its own time.
    ASSERT_TRUE(testsupport::attendre([&] { return imprimante.travaux().size() == 1; }, 20000));
    const testpdf::LecturePdf pdf(imprimante.travaux().at(0));
    // The page width is the paper's in points: 58 mm x 72 / 25.4 = 164.41.
    EXPECT_NEAR(pdf.taillePage().width(), 164.41, 0.01);
    EXPECT_TRUE(pdf.texte().contains(u"TICKET DE CAISSE"));
}

TEST_F(TicketsRoutes, UnPosteNeufRelaieEtSonTicketDirectDemandeLAdresse) {
    // Built without a configuration just after the settings were emptied, so it shows what a new
    // post starts with.
    ImprimantePoste poste;
    EXPECT_TRUE(poste.config().reporterTicketsSurPc);
    // Relaying is on by default, yet a direct print does not go through it: it takes the network
    // route and stops at the missing address.
    EXPECT_EQ(poste.imprimer(venteSimple()).value_or(QString()), u"Adresse IP non configurée");
}

// One listener and one post serve four prints in a row, each of which must arrive as a job of its
// own.
TEST_F(TicketsRoutes, ChaqueTicketPasseParLeReseau) {
    EcouteurImprimante imprimante;
    ImprimantePoste poste(TicketPrinterConfig{.wifiIp = QStringLiteral("127.0.0.1"), .wifiPort = imprimante.port()});
    Avoir a;
    a.id = 3;
    a.montant = Montant::unites(500);
    RetourTicketData r{.id = 4, .config = boutique()};
    ArretCaisseTicketData arret;
    EXPECT_FALSE(enFond([&] {
        BonCommandeVenteData b{.id = 8, .config = boutique()};
        return poste.imprimer(b);
    }));
    // The braces build the ticket argument from the record and the shop, because this record does
    // not carry the shop itself.
    EXPECT_FALSE(enFond([&] { return poste.imprimer({a, boutique()}); }));
    EXPECT_FALSE(enFond([&] { return poste.imprimer(r); }));
    EXPECT_FALSE(enFond([&] { return poste.imprimer({arret, boutique()}); }));
    ASSERT_TRUE(testsupport::attendre([&] { return imprimante.travaux().size() == 4; }));
    // Same order as the prints above. enFond waits for each print to end before the next starts,
    // so the jobs are expected in the order sent.
    const QStringList titres{QStringLiteral("BON DE COMMANDE"), QStringLiteral("TICKET D'AVOIR"),
                             QStringLiteral("TICKET DE RETOUR"), QStringLiteral("ARRET DE CAISSE")};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(testescpos::decoder(imprimante.travaux().at(i)).chercher(titres[i])) << i;
}

// Each named print sends its own kind's ticket, the shop's header included where the kind takes one.
struct CasImpressionNommee {
    const char* nom;
    // Takes the ImprimanteTicket base, as the named functions of TicketPrinterService do; the test
    // passes it an ImprimantePoste.
    std::function<ResultatImpression(ImprimanteTicket&)> imprimer;
    // Builds the same ticket directly, without the service. Any difference between the two then
    // comes from the named function, for instance a shop left out or another kind's builder.
    std::function<DocumentTicket()> attendu;
};
class ImpressionNommee : public TicketsRoutes, public ::testing::WithParamInterface<CasImpressionNommee> {};
TEST_P(ImpressionNommee, EnvoieLesOctetsDeSonTicket) {
    EcouteurImprimante imprimante;
    ImprimantePoste poste(TicketPrinterConfig{.wifiIp = QStringLiteral("127.0.0.1"), .wifiPort = imprimante.port()});
    const ResultatImpression r = enFond([&] { return GetParam().imprimer(poste); });
    EXPECT_FALSE(r) << r.value_or(QString()).toStdString();
    ASSERT_TRUE(testsupport::attendre([&] { return imprimante.travaux().size() == 1; }));
    // Rendered with the post's settings and compared whole, so a wrong shop header fails as surely
    // as a wrong title.
    EXPECT_EQ(imprimante.travaux().at(0), GetParam().attendu().escpos(poste.config()));
}
// Called by both lambdas of its row: each side builds its own copy with equal values.
Avoir avoirDeTest() {
    Avoir a;
    a.id = 3;
    a.montant = Montant::unites(500);
    a.clientNom = QStringLiteral("Awa Kone");
    return a;
}
ArretCaisseTicketData arretDeTest() {
    ArretCaisseTicketData a;
    a.agentNom = QStringLiteral("Awa Kone");
    return a;
}
// A fixed moment shared by the sent and the expected test ticket; two readings of the clock could
// give different bytes.
const QDateTime kEssai(QDate(2026, 3, 2), QTime(9, 0));
// Each row pairs a named print with the ticket it must send. Both lambdas have to be given the
// same data, or the byte comparison fails for a reason unrelated to the service.
INSTANTIATE_TEST_SUITE_P(
    Sortes, ImpressionNommee,
    ::testing::Values(
        CasImpressionNommee{"Vente",
                            [](ImprimanteTicket& i) { return TicketPrinterService::imprimerVente(i, venteSimple()); },
                            [] { return DocumentTicket(venteSimple()); }},
        CasImpressionNommee{"BonCommande",
                            [](ImprimanteTicket& i) {
                                return TicketPrinterService::imprimerBonCommandeVente(
                                    i, BonCommandeVenteData{.id = 8, .config = boutique()});
                            },
                            [] { return DocumentTicket(BonCommandeVenteData{.id = 8, .config = boutique()}); }},
        CasImpressionNommee{"Retour",
                            [](ImprimanteTicket& i) {
                                return TicketPrinterService::imprimerRetour(
                                    i, RetourTicketData{.id = 4, .config = boutique()});
                            },
                            [] { return DocumentTicket(RetourTicketData{.id = 4, .config = boutique()}); }},
        CasImpressionNommee{
            "Avoir",
            [](ImprimanteTicket& i) { return TicketPrinterService::imprimerAvoir(i, avoirDeTest(), boutique()); },
            [] { return DocumentTicket(avoirDeTest(), boutique()); }},
        CasImpressionNommee{
            "ArretCaisse",
            [](ImprimanteTicket& i) { return TicketPrinterService::imprimerArretCaisse(i, arretDeTest(), boutique()); },
            [] { return DocumentTicket(arretDeTest(), boutique()); }},
        CasImpressionNommee{"Test",
                            [](ImprimanteTicket& i) {
                                return TicketPrinterService::testerImpression(i, QStringLiteral("Le Maquis"), kEssai);
                            },
                            [] { return DocumentTicket::test(QStringLiteral("Le Maquis"), kEssai); }}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST_F(TicketsUsb, LeBonDeCommandePartEnPdfAvecSonCodeBarres) {
    EcouteurImprimante imprimante;
    ASSERT_TRUE(spouleur_->ajouterFile(QStringLiteral("Caisse-1"), imprimante.port()));
    // formatPapier is left at its default here, unlike the receipt test above, which asks for 58.
    ImprimantePoste poste(
        TicketPrinterConfig{.typeConnexion = QStringLiteral("usb"), .usbImprimante = QStringLiteral("Caisse-1")});
    const ResultatImpression r = enFond([&] {
        // The order is created inside the lambda, so it lives on the worker thread for the whole
        // of the print.
        BonCommandeVenteData b{.id = 57, .clientNom = QStringLiteral("Client de passage"), .config = boutique()};
        return poste.imprimer(b);
    });
    EXPECT_FALSE(r) << r.value_or(QString()).toStdString();
    ASSERT_TRUE(testsupport::attendre([&] { return imprimante.travaux().size() == 1; }, 20000));
    const LecturePdf pdf(imprimante.travaux().at(0));
    // The order's roll page has a height of 620 points, the value PageRouleau also checks on the
    // generator called directly.
    EXPECT_NEAR(pdf.taillePage().height(), 620, 0.01);
    EXPECT_TRUE(pdf.texte().contains(u"BON DE COMMANDE"));
}

// Sends three kinds through a single queue and reads each delivered PDF back, so a kind sent with
// another's builder shows by its title.
TEST_F(TicketsUsb, RetourAvoirEtEchangePartentEnPdf) {
    EcouteurImprimante imprimante;
    ASSERT_TRUE(spouleur_->ajouterFile(QStringLiteral("Caisse-1"), imprimante.port()));
    ImprimantePoste poste(
        TicketPrinterConfig{.typeConnexion = QStringLiteral("usb"), .usbImprimante = QStringLiteral("Caisse-1")});
    Avoir a;
    a.id = 3;
    a.montant = Montant::unites(500);
    EXPECT_FALSE(enFond([&] { return poste.imprimer(RetourTicketData{.id = 4, .config = boutique()}); }));
    EXPECT_FALSE(enFond([&] { return poste.imprimer({a, boutique()}); }));
    EXPECT_FALSE(enFond([&] {
        EchangeTicketData e;
        e.echange.id = 5;
        e.config = boutique();
        return poste.imprimer(e);
    }));
    // Waits for all three jobs before reading any, as the loop below indexes the list up to 2.
    ASSERT_TRUE(testsupport::attendre([&] { return imprimante.travaux().size() == 3; }, 20000));
    // In the order of the prints above, which is the order expected from the queue. The PDF titles
    // keep their accents, hence "ÉCHANGE" here.
    const QStringList titres{QStringLiteral("TICKET DE RETOUR"), QStringLiteral("TICKET D'AVOIR"),
                             QString::fromUtf8("TICKET D'ÉCHANGE PRODUIT")};
    for (int i = 0; i < 3; ++i) {
        const LecturePdf pdf(imprimante.travaux().at(i));
        EXPECT_NEAR(pdf.taillePage().height(), 620, 0.01) << i;
        EXPECT_TRUE(pdf.texte().contains(titres[i])) << i;
    }
}

// --- roll-paper PDFs ----------------------------------------------------------------------------

QString normaliser(QString t) { return t.replace(QChar(0x202f), u' ').replace(QChar(0xa0), u' '); }

// Produces the roll receipt with the margins and font arguments fixed, so two results can differ
// just by the sale, the format, the size or the footer. The defaults give an 80 receipt at size 8
// with a thank-you line.
QByteArray recuPdf(const RecuVenteData& r, const QString& format = QStringLiteral("80"), double taille = 8,
                   const QString& pied = QStringLiteral("Merci de votre visite")) {
    return genererVenteTicketPdf(r, format, 5, pied, QStringLiteral("arial"), 1, 5, taille);
}

struct CasPage {
    const char* nom;
    const char* format;
    double largeur;
};
class PageRouleau : public ::testing::TestWithParam<CasPage> {};
// The width follows the paper format while the height stays fixed for each document: 720 points
// for the receipt, 620 for the order.
TEST_P(PageRouleau, LargeurEtHauteurDuRecuEtDuBon) {
    const LecturePdf recu(recuPdf(venteSimple(), QString::fromLatin1(GetParam().format)));
    EXPECT_EQ(recu.pages(), 1);
    EXPECT_NEAR(recu.taillePage().width(), GetParam().largeur, 0.01);
    EXPECT_NEAR(recu.taillePage().height(), 720, 0.01);
    BonCommandeVenteData b{.id = 7, .config = boutique()};
    const LecturePdf bon(
        genererBonCommandeVenteTicketPdf(b, QString::fromLatin1(GetParam().format), QStringLiteral("arial"), 1, 5, 8));
    EXPECT_NEAR(bon.taillePage().width(), GetParam().largeur, 0.01);
    EXPECT_NEAR(bon.taillePage().height(), 620, 0.01);
}
// 80 mm x 72 / 25.4 = 226.77 points. An empty format and "57" must both fall back to that width;
// of these rows, "58" alone gives the narrow page.
INSTANTIATE_TEST_SUITE_P(Formats, PageRouleau,
                         ::testing::Values(CasPage{"P58", "58", 164.41}, CasPage{"P80", "80", 226.77},
                                           CasPage{"Vide", "", 226.77}, CasPage{"P57", "57", 226.77}),
                         [](const auto& i) { return std::string(i.param.nom); });

// An amount is never cut through its digits: its column takes the width of the widest one.
struct CasMontantsRouleau {
    const char* nom;
    const char* format;
    qint64 prix;  // per bottle, sold by the crate of 24
    // Price of one crate as printed: 500 x 24 = 12 000, or 50 000 x 24 = 1 200 000.
    const char* pu;
    // Amount of the line: 48 bottles make two crates, so 2 x 12 000 = 24 000, or 2 x 1 200 000 = 2
    // 400 000.
    const char* montant;
};
class MontantsRouleau : public ::testing::TestWithParam<CasMontantsRouleau> {};
TEST_P(MontantsRouleau, LesMontantsRestentEntiers) {
    RecuVenteData r = venteSimple();
    // The first line carries the large amounts; the second has a long name that competes with them
    // for the width of the roll.
    r.lignes = {ligne(QStringLiteral("Castel 65cl"), 48, GetParam().prix, true, 24),
                ligne(QStringLiteral("Whisky Johnnie Walker Black Label 70cl"), 1, GetParam().prix)};
    const QString format = QString::fromLatin1(GetParam().format);
    const LecturePdf recu(recuPdf(r, format));
    EXPECT_EQ(recu.pages(), 1);
    // normaliser turns the no-break spaces U+202F and U+00A0 into plain ones, so the expected
    // amounts can be typed with ordinary spaces. A number cut inside a group of digits would not
    // be found.
    const QString t = normaliser(recu.lignesBrutes().join(u' '));
    for (const char* attendu : {GetParam().pu, GetParam().montant})
        EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << "\n" << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Whisky"))) << t.toStdString();

    BonCommandeVenteData b{.id = 7, .config = boutique()};
    // The same lines go into the order, whose own generator must keep the amounts whole as well.
    b.lignes = r.lignes;
    const QString tb =
        normaliser(LecturePdf(genererBonCommandeVenteTicketPdf(b, format, QStringLiteral("arial"), 1, 5, 8))
                       .lignesBrutes()
                       .join(u' '));
    for (const char* attendu : {GetParam().pu, GetParam().montant})
        EXPECT_TRUE(tb.contains(QString::fromUtf8(attendu))) << attendu << "\n" << tb.toStdString();
}
INSTANTIATE_TEST_SUITE_P(Montants, MontantsRouleau,
                         ::testing::Values(CasMontantsRouleau{"P58CinqChiffres", "58", 500, "12 000", "24 000"},
                                           CasMontantsRouleau{"P80CinqChiffres", "80", 500, "12 000", "24 000"},
                                           CasMontantsRouleau{"P58SeptChiffres", "58", 50000, "1 200 000", "2 400 000"},
                                           CasMontantsRouleau{"P80SeptChiffres", "80", 50000, "1 200 000",
                                                              "2 400 000"}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST(RecuPdf, LeTexteSeRelitAvecSesAccents) {
    RecuVenteData r = venteSimple();
    // Two order numbers, to check that they are joined on one line as "N°88, 89".
    r.commandes = {88, 89};
    const QString t = normaliser(LecturePdf(recuPdf(r)).texte(false));
    // The cashier is expected by login: the search is case-sensitive, so "awa" is not satisfied by
    // "Awa Koné". "1 500" is both the first line's 3 x 500 and the change from 5 000.
    for (const char* attendu : {"CAVE DU PLATEAU",
                                "Rue des Écoles - Abidjan",
                                "27 20 30 40 - 07 01 02 03 - 05 04 05 06",
                                "TICKET DE CAISSE",
                                "Reçu N° :",
                                "1042",
                                "07/03/2026 09:05",
                                "Caissier :",
                                "awa",
                                "Commande(s) :",
                                "N°88, 89",
                                "Désignation",
                                "Bière Flag 65cl",
                                "1 500",
                                "Net à payer :",
                                "3 500 FCFA",
                                "Réglé par :",
                                "Espèces 3 500",
                                "Payé :",
                                "5 000 FCFA",
                                "Rendu :",
                                "1 500 FCFA",
                                "Merci de votre visite"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << "\n" << t.toStdString();
    // The plain sale has no discount, an ordinary walk-in customer and no account balance used, so
    // these three lines must not appear at all.
    EXPECT_FALSE(t.contains(u"Total produits"));
    EXPECT_FALSE(t.contains(u"Contact :"));
    EXPECT_FALSE(t.contains(u"Solde compte"));
}

// modifier alters a fresh venteSimple before rendering; presents and absents are then looked for
// in the text of the PDF.
struct CasRecuPdf {
    const char* nom;
    std::function<void(RecuVenteData&)> modifier;
    QStringList presents;
    QStringList absents;
};
class RecuPdfCas : public ::testing::TestWithParam<CasRecuPdf> {};
TEST_P(RecuPdfCas, LignesAttendues) {
    RecuVenteData r = venteSimple();
    GetParam().modifier(r);
    // simplified() reduces each run of blanks and line breaks to one space, so a label and its
    // value match as "Caissier : -" however far apart the layout sets them.
    const QString t = normaliser(LecturePdf(recuPdf(r)).texte()).simplified();
    for (const QString& p : GetParam().presents)
        EXPECT_TRUE(t.contains(p)) << p.toStdString() << "\n" << t.toStdString();
    for (const QString& a : GetParam().absents) EXPECT_FALSE(t.contains(a)) << a.toStdString();
}
INSTANTIATE_TEST_SUITE_P(
    Cas, RecuPdfCas,
    ::testing::Values(
        CasRecuPdf{"RemiseDixPourcent",
                   [](RecuVenteData& r) {
                       // The net is after discount: 4 500 + 500 gives the 5 000 of products, and
                       // 500 / 5 000 is 10%.
                       r.totalRegler = Montant::unites(4500);
                       r.remise = Montant::unites(500);
                   },
                   {QStringLiteral("Total produits :"), QStringLiteral("5 000 FCFA"), QStringLiteral("Remise (10%) :"),
                    QStringLiteral("-500 FCFA")},
                   {}},
        CasRecuPdf{"RemiseDouzeEtDemi",
                   [](RecuVenteData& r) {
                       // 1 000 / (7 000 + 1 000) = 12.5%, so the rate must keep its decimal.
                       r.totalRegler = Montant::unites(7000);
                       r.remise = Montant::unites(1000);
                   },
                   {QStringLiteral("Remise (12.5%) :")},
                   {}},
        CasRecuPdf{"Credit",
                   [](RecuVenteData& r) {
                       // 3 500 less the 1 000 advance leaves 2 500 to pay. The 300 for the account
                       // must not be printed on a credit sale. "Payé :" can be required absent
                       // beside "Avance payée :" because the search is case-sensitive and the
                       // endings differ.
                       r.modePaiement = QStringLiteral("credit");
                       r.montantPaye = Montant::unites(1000);
                       r.versCompte = Montant::unites(300);
                   },
                   {QStringLiteral("Avance payée :"), QStringLiteral("Reste à payer :"), QStringLiteral("2 500 FCFA")},
                   {QStringLiteral("Payé :"), QStringLiteral("Rendu :"), QStringLiteral("Avoir :"),
                    QStringLiteral("Vers compte :")}},
        CasRecuPdf{"AvoirDePassage",
                   [](RecuVenteData& r) { r.versCompte = Montant::unites(500); },
                   {QStringLiteral("Avoir :"), QStringLiteral("voir reçu")},
                   {QStringLiteral("Vers compte")}},
        CasRecuPdf{"VersCompte",
                   [](RecuVenteData& r) {
                       // The same 500 as in the row before, but for a customer who is not the
                       // standard one: it must read "Vers compte" and no longer "Avoir" with "voir
                       // reçu". The balance used is shown as a deduction, -200.
                       r.clientStandard = false;
                       r.versCompte = Montant::unites(500);
                       r.soldeUtilise = Montant::unites(200);
                   },
                   {QStringLiteral("Vers compte :"), QStringLiteral("Solde compte :"), QStringLiteral("-200 FCFA")},
                   {QStringLiteral("voir reçu")}},
        CasRecuPdf{"LotDeDouze",
                   [](RecuVenteData& r) { r.lignes = {ligne(QStringLiteral("Castel"), 24, 500, true, 12)}; },
                   {QStringLiteral("Castel (lot 12)"), QStringLiteral("6 000"), QStringLiteral("12 000")},
                   {}},
        CasRecuPdf{"LotSansCasier",
                   [](RecuVenteData& r) {
                       // A crate size of zero must not wipe out the amount or stop the receipt:
                       // the line still shows 5 x 500 = 2 500.
                       r.lignes = {ligne(QStringLiteral("Castel"), 5, 500, true, 0)};
                       // Cash is the one payment venteSimple fills in, so removing it leaves
                       // nothing to list and the line must show a dash.
                       r.especes = Montant();
                   },
                   {QStringLiteral("Castel (lot 0)"), QStringLiteral("2 500"), QStringLiteral("Réglé par : -")},
                   {}},
        CasRecuPdf{"SansCaissier",
                   [](RecuVenteData& r) {
                       // Name and login are both cleared, so neither can fill the line, which
                       // stays on the receipt with a dash.
                       r.caissier.clear();
                       r.caissierLogin.clear();
                   },
                   {QStringLiteral("Caissier : -")},
                   {}}),
    [](const auto& i) { return std::string(i.param.nom); });

// The discount's rate reads the same on the thermal receipt, the roll-paper receipt and the invoice,
// rounded to a tenth once: a rate a hair under a whole number prints as that number.
struct CasTauxRemise {
    const char* nom;
    // net is what remains after the discount, so the rate is remise / (net + remise), not remise /
    // net.
    qint64 net, remise;
    const char* taux;
};
class TauxRemiseCommun : public ::testing::TestWithParam<CasTauxRemise> {};
TEST_P(TauxRemiseCommun, LesTroisFormesEcriventLeMemeTaux) {
    RecuVenteData r = venteSimple();
    r.totalRegler = Montant::unites(GetParam().net);
    r.remise = Montant::unites(GetParam().remise);
    const QString taux = QString::fromLatin1(GetParam().taux);
    // Checks the record's own text first, then looks for that same text in the three documents.
    EXPECT_EQ(r.texteRemisePct(), taux);
    // arg replaces %1 alone; the percent sign before the bracket stays, giving for example "Remise
    // (12.5%) :".
    const QString libelle = QStringLiteral("Remise (%1%) :").arg(taux);
    EXPECT_TRUE(testescpos::decoder(ticketsescpos::construireVente(r, {})).chercher(libelle)) << libelle.toStdString();
    EXPECT_TRUE(normaliser(LecturePdf(recuPdf(r)).texte()).simplified().contains(libelle)) << libelle.toStdString();
    // The invoice has its own generator, genererRecuPdf, apart from the roll receipt's.
    EXPECT_TRUE(normaliser(LecturePdf(genererRecuPdf(r)).texte()).simplified().contains(libelle))
        << libelle.toStdString();
}
// Worked rates: 1 000 / 3 000 = 33.33 gives 33.3; 2 499 / 2 500 = 99.96 gives 100; 4 990 / 50 000
// = 9.98 gives 10; 10 / 100 000 = 0.01 gives 0. Whole results are written without a decimal.
INSTANTIATE_TEST_SUITE_P(
    Cas, TauxRemiseCommun,
    ::testing::Values(CasTauxRemise{"entier", 4500, 500, "10"}, CasTauxRemise{"demi", 7000, 1000, "12.5"},
                      CasTauxRemise{"tiers", 2000, 1000, "33.3"}, CasTauxRemise{"presqueCent", 1, 2499, "100"},
                      CasTauxRemise{"presqueDix", 45010, 4990, "10"}, CasTauxRemise{"sousUnDixieme", 99990, 10, "0"}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST(RecuPdf, LaTailleMultiplieChaqueTaille) {
    // Measures the height of the word "CAISSE" in the title as poppler reports it. A title that
    // cannot be found gives 0, which the assertion below catches before h8 is used as a divisor.
    const auto hauteurTitre = [](double taille) {
        const auto mots =
            LecturePdf(recuPdf(venteSimple(), QStringLiteral("80"), taille)).mots(QStringLiteral("CAISSE"));
        return mots.isEmpty() ? 0.0 : mots.first().boite.height();
    };
    const double h8 = hauteurTitre(8), h10 = hauteurTitre(10);
    ASSERT_GT(h8, 0);
    // 10 / 8 = 1.25; the margin allows for small differences in the measured boxes.
    EXPECT_NEAR(h10 / h8, 1.25, 0.03);
}

TEST(RecuPdf, SansPiedNiPiedNiEspace) {
    // An explicit empty footer is passed because recuPdf would otherwise put in its default,
    // "Merci de votre visite".
    const QString t = LecturePdf(recuPdf(venteSimple(), QStringLiteral("80"), 8, QString())).texte(false);
    EXPECT_FALSE(t.contains(u"Merci"));
}

// Reads a Code 128 barcode from a page image. The result is empty when none can be read, so a
// comparison with the expected number then fails.
QString decoderCode(const QImage& page) {
    const QImage gris = page.convertToFormat(QImage::Format_Grayscale8);
    // The view does not copy the pixels, so gris must outlive the reading. The row length is
    // passed explicitly because QImage pads its rows to a multiple of four bytes, which can exceed
    // the width.
    const ZXing::ImageView vue(gris.constBits(), gris.width(), gris.height(), ZXing::ImageFormat::Lum,
                               int(gris.bytesPerLine()));
    ZXing::DecodeHints indices;
    indices.setTryHarder(true);
    indices.setFormats(ZXing::BarcodeFormat::Code128);
    const ZXing::Result r = ZXing::ReadBarcode(vue, indices);
    return r.isValid() ? QString::fromStdString(r.text()) : QString();
}

// An order with its optional parts filled in, server and mobile payment codes included, so that a
// test can remove some and check that they vanish.
BonCommandeVenteData bonComplet() {
    BonCommandeVenteData b;
    b.id = 12345;
    b.clientNom = QStringLiteral("Kouassi Yao");
    b.createdAt = moment();
    // 400 x 24 = 9 600 a crate, and two crates make 19 200. The second line has neither price nor
    // crate size, so it must leave the total at 19 200.
    b.lignes = {ligne(QStringLiteral("Flag"), 48, 400, true, 24), ligne(QStringLiteral("Castel"), 5, 0, true, 0)};
    b.config = boutique();
    b.caissier = QStringLiteral("awa");
    b.serveurNom = QStringLiteral("Koffi");
    // The second code has no holder's name, so both the full and the shorter form are rendered.
    b.codesPaiementMobile = {
        {1, QStringLiteral("Orange Money"), QStringLiteral("#144*1*1234#"), QStringLiteral("Cave SARL")},
        {2, QStringLiteral("Wave"), QStringLiteral("07 00 00 00"), QString()}};
    return b;
}

TEST(BonPdf, LeCodeBarresSeRelitEnNumeroDuBon) {
    const LecturePdf pdf(
        genererBonCommandeVenteTicketPdf(bonComplet(), QStringLiteral("80"), QStringLiteral("arial"), 1, 5, 8));
    // The barcode carries the bare number, whereas the printed reference has an F in front: 12345
    // against "F12345".
    EXPECT_EQ(decoderCode(pdf.image(1, 300)), u"12345");
    const QString t = normaliser(pdf.texte(false));
    for (const char* attendu :
         {"BON DE COMMANDE", "N° :", "F12345", "Client :", "Kouassi Yao", "Caissier :", "Serveur(se) :", "Koffi",
          "Désignation", "Flag", "9 600", "19 200", "TOTAL :", "19 200 FCFA", "PAIEMENT MOBILE",
          "Orange Money :", "#144*1*1234#", "Cave SARL", "Wave :"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << "\n" << t.toStdString();
    // The receipt writes the crate size after the product, as in "Castel (lot 12)"; the order must
    // not, though its lines are also sold by the crate.
    EXPECT_FALSE(t.contains(u"(lot"));
}

TEST(BonPdf, SansServeurNiCodesMobiles) {
    BonCommandeVenteData b = bonComplet();
    // A missing server and an empty list of codes remove their sections entirely, while a missing
    // cashier keeps the label and shows a dash.
    b.serveurNom.reset();
    b.codesPaiementMobile.clear();
    b.caissier.clear();
    const QString t =
        LecturePdf(genererBonCommandeVenteTicketPdf(b, QStringLiteral("58"), QStringLiteral("arial"), 1, 5, 8))
            .texte()
            .simplified();
    EXPECT_FALSE(t.contains(u"Serveur"));
    EXPECT_FALSE(t.contains(u"PAIEMENT MOBILE"));
    EXPECT_TRUE(t.contains(u"Caissier : -"));
}

// The three widths fit 40 plus 15 for each digit of the number: 1 digit gives 55 and 5 digits give
// 115. Eight digits would give 160, but the width expected is 150, its upper limit.
TEST(BonPdf, LargeurDuCodeBarres) {
    EXPECT_DOUBLE_EQ(ticketpdf::largeurCodeBarres(7), 55);
    EXPECT_DOUBLE_EQ(ticketpdf::largeurCodeBarres(12345), 115);
    EXPECT_DOUBLE_EQ(ticketpdf::largeurCodeBarres(12345678), 150);
}

TEST(EnregistrementsImpression, PourcentageEtTotal) {
    // With no amounts at all, net plus discount is zero; the rate must come out as 0 and not as
    // the result of a division by zero.
    EXPECT_DOUBLE_EQ(RecuVenteData{}.remisePct(), 0);
    EXPECT_TRUE(BonCommandeVenteData{}.montantTotal().estNul());
    // 1 000 / (9 000 + 1 000) = 10%.
    RecuVenteData r{.totalRegler = Montant::unites(9000), .remise = Montant::unites(1000)};
    EXPECT_DOUBLE_EQ(r.remisePct(), 10);
}

}  // namespace
