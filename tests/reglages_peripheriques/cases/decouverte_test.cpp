// Discovery of the post's devices and the two test prints: serial ports from a device tree of the
// test's own, printers from a fake print system and from a private spooler, paired Bluetooth devices
// from a fake channel.

#include "pdf/impression/spouleur_cups.h"
#include "pdf/outils/lecture_pdf.h"
#include "platform/plugins.h"
#include "platform/serie/ports_serie.h"
#include "services/impression/imprimante_ticket.h"
#include "services/impression/pages_de_test.h"
#include "services/impression/ticket_printer_service.h"
#include "support/attente.h"
#include "support/environnement_test.h"
#include "support/plugin_impression.h"
#include "tolvane/bluetooth_printer.h"

#include <QDir>
#include <QProcess>
#include <QSizeF>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace decouverte_test {

// The moment the test pages print.
const QDateTime kMoment(QDate(2026, 3, 4), QTime(9, 5));

// Fake print system driven by its fields: `noms` is what it lists, `accepter` decides whether a
// PDF job is taken, and `imprimees` keeps the printer name of each accepted PDF job.
class FauxSpouleur : public tolvane::PdfPrintingPlugin {
public:
    QStringList noms;
    QStringList imprimees;
    bool accepter = true;
    QList<tolvane::PrinterInfo> printers(QString*) override {
        QList<tolvane::PrinterInfo> r;
        for (const QString& n : noms) r.append({n, false});
        return r;
    }
    QString defaultPrinter() override { return {}; }
    bool printPdf(const QString& p, const QByteArray&, const QString&, QString* e) override {
        // A refusal writes its reason through `e` without testing the pointer, so the caller must
        // pass a string. A refused job is not added to `imprimees`.
        if (!accepter) {
            *e = QStringLiteral("file arrêtée");
            return false;
        }
        imprimees << p;
        return true;
    }
    bool printRaw(const QString&, const QByteArray&, const QString&, QString*) override { return true; }
    bool printWithDialog(QWidget*, const QByteArray&, const QString&, QString*) override { return false; }
    bool savePdf(QWidget*, const QByteArray&, const QString&, QString*) override { return false; }
};

// Fake Bluetooth channel that can list paired devices but refuses to connect or write, so it
// serves discovery and not printing.
class FauxBluetooth : public tolvane::BluetoothPrinterPlugin {
public:
    QList<tolvane::BluetoothDevice> appaires;
    QList<tolvane::BluetoothDevice> pairedDevices(QString*) override { return appaires; }
    bool connectTo(const QString&, int, QString*) override { return false; }
    bool write(const QByteArray&, QString*) override { return false; }
    void disconnect() override {}
    bool isConnected() const override { return false; }
};

QSizeF taillePage(const QByteArray& pdf) { return testpdf::LecturePdf(pdf).taillePage(); }

// Extracts the text by running pdftotext on a temporary file, with "-" sending the result to
// standard output. simplified() turns each run of blanks and line ends into one space, so expected
// texts are written with single spaces. Without pdftotext on the PATH the result is empty.
QString texte(const QByteArray& pdf) {
    QTemporaryFile f;
    f.open();
    f.write(pdf);
    // The other process opens the file by name, so the buffered bytes must be written out before
    // it starts.
    f.flush();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), f.fileName(), QStringLiteral("-")});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

class Decouverte : public ::testing::Test {
protected:
    // The plugin registry and the system root outlive a test, while the registered fakes are
    // members of the fixture. They are withdrawn here, before those members are destroyed, and the
    // root stops pointing at a temporary folder that is already gone.
    void TearDown() override {
        plugins::enregistrer(tolvane::PdfPrintingPlugin::kName, nullptr);
        plugins::enregistrer(tolvane::BluetoothPrinterPlugin::kName, nullptr);
        serie::definirRacineSysteme({});
    }
    FauxSpouleur spouleur;
    FauxBluetooth bluetooth;
};

TEST_F(Decouverte, PortsTriesCommeDuTexte) {
    QTemporaryDir racine;
    // The folders are made in an order that is neither the text order nor the numeric one, so the
    // expected list can come only from sorting.
    for (const char* n : {"ttyUSB2", "ttyUSB10", "ttyUSB1"})
        QDir(racine.path()).mkpath(QStringLiteral("class/tty/%1/device").arg(QLatin1String(n)));
    QDir(racine.path()).mkpath(QStringLiteral("class/tty/tty0"));  // a virtual terminal: no device
    serie::definirRacineSysteme(racine.path());
    // Names compare character by character: "ttyUSB10" comes before "ttyUSB2" because '1' is less
    // than '2', whatever the number as a whole.
    EXPECT_EQ(TicketPrinterService::listerPortsCom(), (QStringList{"/dev/ttyUSB1", "/dev/ttyUSB10", "/dev/ttyUSB2"}));
    // A root that does not exist gives an empty list and no error.
    serie::definirRacineSysteme(racine.path() + QStringLiteral("/absente"));
    EXPECT_TRUE(TicketPrinterService::listerPortsCom().isEmpty());
}

TEST_F(Decouverte, ImprimantesVirtuellesEcartees) {
    // Seven names go in and two come out, in the order given. The virtual ones are recognised by a
    // part of the name too, as in "Télécopie FAX bureau".
    spouleur.noms = {
        "Microsoft Print to PDF", "Fax",           "HP LaserJet", "Envoyer vers OneNote 2016", "EPSON TM-T20 Receipt",
        "Télécopie FAX bureau",   "CutePDF Writer"};
    plugins::enregistrer(tolvane::PdfPrintingPlugin::kName, &spouleur);
    EXPECT_EQ(TicketPrinterService::listerImprimantesUsb(), (QStringList{"HP LaserJet", "EPSON TM-T20 Receipt"}));
    plugins::enregistrer(tolvane::PdfPrintingPlugin::kName, nullptr);
}

TEST_F(Decouverte, AppareilsBluetoothAppaires) {
    bluetooth.appaires = {{"MTP-II", "00:11:22:33:44:55"}, {"Zjiang", "AA:BB:CC:DD:EE:FF"}};
    plugins::enregistrer(tolvane::BluetoothPrinterPlugin::kName, &bluetooth);
    const QList<AppareilBluetooth> attendu{{"MTP-II", "00:11:22:33:44:55"}, {"Zjiang", "AA:BB:CC:DD:EE:FF"}};
    EXPECT_EQ(TicketPrinterService::scannerBluetooth(), attendu);
}

// `attendu` is the exact message of a failure; std::nullopt stands for a job that was accepted.
struct CasFacture {
    const char* nom;
    QString imprimante;
    bool accepter;
    std::optional<QString> attendu;
};

// WithParamInterface adds the parameter alone. TestWithParam would bring a second ::testing::Test
// base beside the one from Decouverte, whose TearDown is needed here to withdraw the plugin.
class TestFacture : public Decouverte, public ::testing::WithParamInterface<CasFacture> {};

TEST_P(TestFacture, Resultat) {
    spouleur.noms = {"Fax", "Brother HL-L2350"};
    spouleur.accepter = GetParam().accepter;
    plugins::enregistrer(tolvane::PdfPrintingPlugin::kName, &spouleur);
    ImprimantePoste poste(TicketPrinterConfig{.factureSecondaireImprimante = GetParam().imprimante});
    EXPECT_EQ(poste.testerFactureSecondaire(QStringLiteral("Le Maquis"), kMoment), GetParam().attendu);
}

// The configured name must match a listed one exactly, capitals included, so "brother" does not
// find "Brother". In the last case the print system's own reason, "file arrêtée", comes back
// behind the prefix "Erreur impression : ".
INSTANTIATE_TEST_SUITE_P(
    Cas, TestFacture,
    ::testing::Values(CasFacture{"aucune", {}, true, QStringLiteral("Aucune imprimante secondaire configurée")},
                      CasFacture{"autresCapitales", QStringLiteral("brother HL-L2350"), true,
                                 QStringLiteral("Imprimante \"brother HL-L2350\" introuvable")},
                      // The virtual printers are not left out here.
                      CasFacture{"virtuelleAcceptee", QStringLiteral("Fax"), true, std::nullopt},
                      CasFacture{"exacte", QStringLiteral("Brother HL-L2350"), true, std::nullopt},
                      CasFacture{"travailRefuse", QStringLiteral("Brother HL-L2350"), false,
                                 QStringLiteral("Erreur impression : file arrêtée")}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST_F(Decouverte, TicketTestSelonLaConnexion) {
    // imprimer() returns the message of a failure. These three settings are each refused for a
    // reason of their own: tickets switched off, a connection type it does not know, and Wi-Fi
    // without an address.
    EXPECT_EQ(ImprimantePoste(TicketPrinterConfig{.actif = false})
                  .imprimer(DocumentTicket::test(QStringLiteral("X"), kMoment)),
              QStringLiteral("Impression ticket désactivée"));
    EXPECT_EQ(ImprimantePoste(TicketPrinterConfig{.typeConnexion = QStringLiteral("serie")})
                  .imprimer(DocumentTicket::test(QStringLiteral("X"), kMoment)),
              QStringLiteral("Type de connexion inconnu"));
    EXPECT_EQ(ImprimantePoste(TicketPrinterConfig{.typeConnexion = QStringLiteral("wifi")})
                  .imprimer(DocumentTicket::test(QStringLiteral("X"), kMoment)),
              QStringLiteral("Adresse IP non configurée"));
}

TEST_F(Decouverte, PagesDeTest) {
    const QDateTime t(QDate(2026, 3, 4), QTime(9, 5));
    const QByteArray p58 =
        pagesdetest::construireTicketPdf(QStringLiteral("Le Maquis"), {.formatPapier = QStringLiteral("58")}, t);
    const QSizeF s58 = taillePage(p58);
    // PDF sizes are in points, 72 to the inch: 58 mm x 72 / 25.4 = 164.41.
    EXPECT_NEAR(s58.width(), 164.41, 0.005);
    EXPECT_NEAR(s58.height(), 200, 0.005);
    // Default settings give the 80 mm roll: 80 x 72 / 25.4 = 226.77.
    EXPECT_NEAR(taillePage(pagesdetest::construireTicketPdf({}, {}, t)).width(), 226.77, 0.005);
    const QString lu = texte(p58);
    for (const char* attendu :
         {"Le Maquis", "04/03/2026 09:05", "TEST IMPRESSION", "Imprimante operationnelle", "Merci de votre visite"})
        EXPECT_TRUE(lu.contains(QLatin1String(attendu))) << attendu << " dans " << lu.toStdString();
    // The thanks line comes from the ticket footer setting: with an empty footer it is gone from
    // the page.
    EXPECT_FALSE(texte(pagesdetest::construireTicketPdf({}, {.piedTicket = {}}, t)).contains(QLatin1String("Merci")));

    const QByteArray a5 = pagesdetest::construireFacturePdf(QStringLiteral("Le Maquis"), QStringLiteral("A5"), t);
    EXPECT_NEAR(taillePage(a5).width(), 419.53, 0.005);
    EXPECT_TRUE(texte(a5).contains(QLatin1String("TEST IMPRESSION FACTURE (A5)")));
    // "A3" is not honoured: the page is 595.28 points wide, which is 210 mm, the width of A4. A5
    // above is 148 mm, or 419.53 points.
    EXPECT_NEAR(taillePage(pagesdetest::construireFacturePdf({}, QStringLiteral("A3"), t)).width(), 595.28, 0.005);
}

// With the real print system: a private spooler and its raw queues.
class DecouverteCups : public Decouverte {
protected:
    // Without a usable spooler the test is skipped with the reason, before `cups` is used. The
    // spooler is shared through instance(), so queues left by an earlier test are cleared first.
    // TearDown of the base still runs and withdraws the plugin.
    void SetUp() override {
        cups = testimpression::SpouleurCups::instance();
        if (!cups) GTEST_SKIP() << testimpression::SpouleurCups::raison().toStdString();
        cups->viderFiles();
        plugins::enregistrer(tolvane::PdfPrintingPlugin::kName, testsupport::impressionPdf());
    }
    testimpression::SpouleurCups* cups = nullptr;
};

TEST_F(DecouverteCups, FileReelleFiltreeEtTicketUsb) {
    // The three queues lead to the same listener, so a job sent to any of them would arrive here;
    // the list of printers is what tells them apart.
    testimpression::EcouteurImprimante imprimante;
    ASSERT_TRUE(cups->ajouterFile(QStringLiteral("Fax_bureau"), imprimante.port()));
    ASSERT_TRUE(cups->ajouterFile(QStringLiteral("EPSON_TM-T20"), imprimante.port()));
    ASSERT_TRUE(cups->ajouterFile(QStringLiteral("PDFCreator"), imprimante.port()));
    EXPECT_EQ(TicketPrinterService::listerImprimantesUsb(), QStringList{"EPSON_TM-T20"});

    ImprimantePoste poste(TicketPrinterConfig{.typeConnexion = QStringLiteral("usb"),
                                              .usbImprimante = QStringLiteral("EPSON_TM-T20"),
                                              .formatPapier = QStringLiteral("58")});
    EXPECT_EQ(poste.imprimer(DocumentTicket::test(QStringLiteral("Le Maquis"), kMoment)), std::nullopt);
    // A nullopt above says that the job was handed over, not that it has arrived, so the test
    // waits up to 20 seconds. ASSERT matters here: first() must not be called on an empty list.
    ASSERT_TRUE(testsupport::attendre([&] { return !imprimante.travaux().isEmpty(); }, 20000));
    // What the printer received is read directly as a PDF, and its width of 58 mm shows that the
    // configured paper format was used.
    const QSizeF s = taillePage(imprimante.travaux().first());
    EXPECT_NEAR(s.width(), 164.41, 0.005);
    EXPECT_NEAR(s.height(), 200, 0.005);
}

}  // namespace decouverte_test
