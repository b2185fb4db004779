#pragma once
// Serial ports of the post: customer display, scale, payment terminal.

#include "tolvane/plugin.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tolvane {

struct SerialSettings {
    int baudRate = 9600;
    int dataBits = 8;
    char parity = 'N';  // 'N', 'E', 'O'
    int stopBits = 1;
    bool flowControl = false;
};

class SerialPortPlugin : public PluginInterface {
public:
    static constexpr const char* kName = "serial_port";
    virtual QStringList availablePorts(QString* error) = 0;
    // A handle (> 0) or 0 with *error set.
    virtual int open(const QString& port, const SerialSettings& settings, QString* error) = 0;
    virtual bool write(int handle, const QByteArray& bytes, int timeoutMs, QString* error) = 0;
    // Bytes read until the time-out or maxBytes; empty with *error set on failure.
    virtual QByteArray read(int handle, int maxBytes, int timeoutMs, QString* error) = 0;
    virtual bool drain(int handle, QString* error) = 0;
    virtual void close(int handle) = 0;
};

}  // namespace tolvane
