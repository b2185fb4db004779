/*
 * Publishes a serial port service that answers each request with a failure and a message for the
 * user. No device is touched and no state is kept, so calls may come in any order.
 */
#include "serial_port/serial_port_plugin.h"

#include "tolvane/serial_port.h"

namespace {

// Serial devices come with the device settings of the post; until then every call says so.
class SerialPort final : public tolvane::SerialPortPlugin {
public:
    QStringList availablePorts(QString* error) override {
        fail(error);
        return {};
    }
    int open(const QString&, const tolvane::SerialSettings&, QString* error) override {
        fail(error);
        // A caller tells the failure from the message and the 0 returned here, as nothing is
        // thrown.
        return 0;
    }
    bool write(int, const QByteArray&, int, QString* error) override {
        fail(error);
        return false;
    }
    QByteArray read(int, int, int, QString* error) override {
        fail(error);
        return {};
    }
    bool drain(int, QString* error) override {
        fail(error);
        return false;
    }
    void close(int) override {}

private:
    // Shared by the calls that report errors, so they give the same text; a null pointer means the
    // caller does not want it.
    static void fail(QString* error) {
        if (error) *error = QStringLiteral("Les ports série ne sont pas encore pris en charge sur ce poste.");
    }
};

}  // namespace

void SerialPortPluginRegister(tolvane::PluginRegistrar* registrar) {
    registrar->publish(std::make_unique<SerialPort>());
}
