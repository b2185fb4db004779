#pragma once
// The post's two password places kept in memory, for tests that need a post with (or without) a stored
// application password but never touch the desktop's keychain.

#include "platform/coffre_windows.h"
#include "services/commun/credentials_service.h"
#include "tolvane/secure_storage.h"

#include <QHash>
#include <QMutex>

#include <memory>

namespace testsupport {

class StockageMemoire final : public tolvane::SecureStoragePlugin {
public:
    tolvane::StorageRead read(const QString& key) override {
        QMutexLocker l(&m_);
        tolvane::StorageRead r;
        r.ok = true;
        r.found = valeurs_.contains(key);
        r.value = valeurs_.value(key);
        return r;
    }
    QString write(const QString& key, const QString& value) override {
        QMutexLocker l(&m_);
        valeurs_[key] = value;
        return {};
    }
    QString remove(const QString& key) override {
        QMutexLocker l(&m_);
        valeurs_.remove(key);
        return {};
    }

private:
    QMutex m_;
    QHash<QString, QString> valeurs_;
};

class CoffreMemoire final : public CoffreWindows {
public:
    bool ecrire(const QString& cle, const QString& motDePasse) override {
        QMutexLocker l(&m_);
        valeurs_[cle] = motDePasse;
        return true;
    }
    std::optional<QString> lire(const QString& cle) override {
        QMutexLocker l(&m_);
        if (!valeurs_.contains(cle)) return std::nullopt;
        return valeurs_.value(cle);
    }
    bool supprimer(const QString& cle) override {
        QMutexLocker l(&m_);
        valeurs_.remove(cle);
        return true;
    }

private:
    QMutex m_;
    QHash<QString, QString> valeurs_;
};

// One post's places: every CredentialsService made from it sees the same entries.
struct PlacesMemoire {
    std::shared_ptr<StockageMemoire> stockage = std::make_shared<StockageMemoire>();
    std::shared_ptr<CoffreMemoire> coffre = std::make_shared<CoffreMemoire>();
    CredentialsService credentials() const { return CredentialsService(stockage.get(), coffre); }
};

}  // namespace testsupport
