/*
 * Describes how the application lists paired printers, opens one channel, writes bytes to it and
 * closes it.
 */
#pragma once
// Bluetooth thermal printers: paired devices and an RFCOMM channel.

#include "tolvane/plugin.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace tolvane {

struct BluetoothDevice {
    QString name;
    QString address;
};

class BluetoothPrinterPlugin : public PluginInterface {
public:
    // Key under which AppEngine::plugin<T>() looks this interface up before casting it.
    static constexpr const char* kName = "bluetooth_printer";
    virtual QList<BluetoothDevice> pairedDevices(QString* error) = 0;
    virtual bool connectTo(const QString& address, int timeoutMs, QString* error) = 0;
    virtual bool write(const QByteArray& bytes, QString* error) = 0;
    virtual void disconnect() = 0;
    virtual bool isConnected() const = 0;
};

}  // namespace tolvane
