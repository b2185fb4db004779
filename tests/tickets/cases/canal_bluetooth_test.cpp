// The Bluetooth channel that ships, registered through its real entry point as the host does. This
// machine has no Bluetooth adapter: every call must say so plainly and quickly, and the ticket road
// must carry that reason to the screen.

#include "bluetooth_printer/bluetooth_printer_plugin.h"
#include "platform/plugins.h"
#include "services/impression/imprimante_ticket.h"
#include "services/impression/ticket_printer_service.h"
#include "tolvane/bluetooth_printer.h"

#include <QBluetoothLocalDevice>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Plays the host's part in registration: it owns the plugin object handed to publish and gives the
// test a typed view of it.
class EnregistreurBluetooth : public tolvane::PluginRegistrar {
public:
    const char* pluginName() const override { return tolvane::BluetoothPrinterPlugin::kName; }
    QWidget* topLevelWindow() const override { return nullptr; }
    void publish(std::unique_ptr<tolvane::PluginInterface> i) override { interface_ = std::move(i); }
    // Null when nothing was published or when the object is of another type; SetUp's assertion
    // turns both into a failure.
    tolvane::BluetoothPrinterPlugin* canal() const {
        return dynamic_cast<tolvane::BluetoothPrinterPlugin*>(interface_.get());
    }

private:
    std::unique_ptr<tolvane::PluginInterface> interface_;
};

class CanalBluetooth : public ::testing::Test {
protected:
    void SetUp() override {
        // With an adapter present, the texts expected below would not hold, so the tests are
        // skipped before anything is registered.
        if (!QBluetoothLocalDevice::allDevices().isEmpty()) GTEST_SKIP() << "un adaptateur Bluetooth est présent";
        BluetoothPrinterPluginRegister(&enregistreur_);
        ASSERT_TRUE(enregistreur_.canal());
        plugins::enregistrer(tolvane::BluetoothPrinterPlugin::kName, enregistreur_.canal());
    }
    // GoogleTest calls this after a skip too. The entry must be cleared before enregistreur_
    // destroys the plugin, or the registry would keep a dangling pointer.
    void TearDown() override { plugins::enregistrer(tolvane::BluetoothPrinterPlugin::kName, nullptr); }
    tolvane::BluetoothPrinterPlugin* canal() { return plugins::obtenir<tolvane::BluetoothPrinterPlugin>(); }

    EnregistreurBluetooth enregistreur_;
};

const QString kSansAdaptateur = QStringLiteral("Aucun adaptateur Bluetooth sur ce poste.");

TEST_F(CanalBluetooth, SansAdaptateurChaqueAppelLeDitSansAttendre) {
    QElapsedTimer t;
    t.start();
    QString erreur;
    EXPECT_TRUE(canal()->pairedDevices(&erreur).isEmpty());
    EXPECT_EQ(erreur, kSansAdaptateur);
    erreur.clear();
    // The delay passed here, 10000, is twice the limit checked at the end, so a call that waited
    // it out would fail the test.
    EXPECT_FALSE(canal()->connectTo(QStringLiteral("00:11:22:33:44:55"), 10000, &erreur));
    EXPECT_EQ(erreur, kSansAdaptateur);
    EXPECT_FALSE(canal()->isConnected());
    erreur.clear();
    // Unlike the two calls before it, write reports the missing connection and not the missing
    // adapter.
    EXPECT_FALSE(canal()->write("x", &erreur));
    EXPECT_EQ(erreur, u"Imprimante Bluetooth non connectée.");
    canal()->disconnect();
    EXPECT_LT(t.elapsed(), 5000);
}

TEST_F(CanalBluetooth, LeScannerEtLeTicketDonnentLaRaison) {
    QString raison;
    EXPECT_TRUE(TicketPrinterService::scannerBluetooth(&raison).isEmpty());
    EXPECT_EQ(raison, kSansAdaptateur);

    TicketPrinterConfig c;
    c.typeConnexion = QStringLiteral("bluetooth");
    c.bluetoothAdresse = QStringLiteral("00:11:22:33:44:55");
    c.bluetoothNom = QStringLiteral("MTP-II");
    // The message names the device by bluetoothNom, not by its address. A print reported as
    // successful would give an empty text here and fail the comparison.
    EXPECT_EQ(
        ImprimantePoste(c)
            .imprimer(DocumentTicket::test(QStringLiteral("Le Maquis"), QDateTime(QDate(2026, 3, 2), QTime(9, 0))))
            .value_or(QString()),
        QStringLiteral("Impossible de connecter \"MTP-II\" : ") + kSansAdaptateur);
}

}  // namespace
