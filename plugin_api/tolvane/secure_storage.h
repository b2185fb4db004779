#pragma once
// The encrypted per-user key-value store of the post.

#include "tolvane/plugin.h"

#include <QString>

namespace tolvane {

struct StorageRead {
    bool ok = false;     // false: the store could not be read (error says why)
    bool found = false;  // the key exists
    QString value;
    QString error;
};

class SecureStoragePlugin : public PluginInterface {
public:
    static constexpr const char* kName = "secure_storage";
    virtual StorageRead read(const QString& key) = 0;
    // An empty error means success.
    virtual QString write(const QString& key, const QString& value) = 0;
    virtual QString remove(const QString& key) = 0;
};

}  // namespace tolvane
