#pragma once

#include "tolvane/plugin.h"
#include "tolvane/secure_storage.h"

#include <QString>

#include <memory>

TOLVANE_PLUGIN_EXPORT void SecureStoragePluginRegister(tolvane::PluginRegistrar* registrar);

// The encrypted per-user store over QtKeychain (the desktop's Secret Service). Every call is
// synchronous and may come from any thread: the keychain jobs run on a thread of the plug-in's own.
class __attribute__((visibility("default"))) KeychainStorage final : public tolvane::SecureStoragePlugin {
public:
    // `service` names the entries; tests give their own so that they never touch the post's.
    explicit KeychainStorage(QString service = QStringLiteral("TOLVANE"), int delaiMs = 15000);
    ~KeychainStorage() override;
    tolvane::StorageRead read(const QString& key) override;
    QString write(const QString& key, const QString& value) override;
    QString remove(const QString& key) override;

private:
    struct Fil;
    QString service_;
    int delaiMs_;
    Fil* fil_;
};
