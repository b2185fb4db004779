#include "bluetooth_printer/bluetooth_printer_plugin.h"

#include "tolvane/bluetooth_printer.h"

namespace {

// Bluetooth printing comes with the receipt printer; until then every call says so.
class BluetoothPrinter final : public tolvane::BluetoothPrinterPlugin {
public:
    QList<tolvane::BluetoothDevice> pairedDevices(QString* error) override {
        fail(error);
        return {};
    }
    bool connectTo(const QString&, int, QString* error) override {
        fail(error);
        return false;
    }
    bool write(const QByteArray&, QString* error) override {
        fail(error);
        return false;
    }
    void disconnect() override {}
    bool isConnected() const override { return false; }

private:
    static void fail(QString* error) {
        if (error) *error = QStringLiteral("L'impression Bluetooth n'est pas encore prise en charge sur ce poste.");
    }
};

}  // namespace

void BluetoothPrinterPluginRegister(tolvane::PluginRegistrar* registrar) {
    registrar->publish(std::make_unique<BluetoothPrinter>());
}
