#include "secure_storage/secure_storage_plugin.h"

#include "tolvane/secure_storage.h"

namespace {

// The encrypted store comes with the stored database passwords; until then every call says so.
class SecureStorage final : public tolvane::SecureStoragePlugin {
public:
    tolvane::StorageRead read(const QString&) override {
        tolvane::StorageRead r;
        r.error = message();
        return r;
    }
    QString write(const QString&, const QString&) override { return message(); }
    QString remove(const QString&) override { return message(); }

private:
    static QString message() { return QStringLiteral("Le stockage chiffré n'est pas encore pris en charge sur ce poste."); }
};

}  // namespace

void SecureStoragePluginRegister(tolvane::PluginRegistrar* registrar) {
    registrar->publish(std::make_unique<SecureStorage>());
}
