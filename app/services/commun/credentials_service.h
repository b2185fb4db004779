#pragma once
// The post's database passwords (application account, and root on the server post) and the pinned
// certificate of the shop's server: in the encrypted per-user store, with a second copy in the
// Credential Manager (CoffreWindows) from which a lost or unreadable entry is restored; each read
// repairs the pair. The installation's one-time hand-over file is imported once and deleted.
//
// No state beyond the handles on both places: every instance works on the same entries, so callers
// create one wherever they need it. Never logs a password.

#include "platform/coffre_windows.h"
#include "services/commun/database_service.h"

#include <QString>

#include <memory>
#include <optional>

namespace tolvane {
class SecureStoragePlugin;
}

class CredentialsService {
public:
    static inline const QString kCleUtilisateur = QStringLiteral("tolvane_user_pwd");
    static inline const QString kCleRoot = QStringLiteral("tolvane_root_pwd");
    static inline const QString kCleEmpreinte = QStringLiteral("tolvane_server_fp");

    // The process's encrypted store (set once at start-up) and the post's Credential Manager copy.
    CredentialsService();
    // Given places (tests); `stockage` may be null: the encrypted store is then unusable.
    CredentialsService(tolvane::SecureStoragePlugin* stockage, std::shared_ptr<CoffreWindows> coffre);

    // The encrypted store of the process, found among the plug-ins at start-up.
    static void definirStockage(tolvane::SecureStoragePlugin* stockage);

    // One-time import of <root>/config/db_creds.json.
    void init();
    std::optional<QString> userPwd();
    std::optional<QString> rootPwd();
    // Throws ErreurMetier when neither place could store it.
    void setUserPwd(const QString& motDePasse);
    // For a post just admitted (pairing code or access request): stores the application password and
    // forgets the pinned server certificate, so that the next login pins the server that admitted it.
    void enregistrerAdmission(const QString& motDePasse);

    std::optional<QString> empreinteServeur();
    bool setEmpreinteServeur(const QString& empreinte);
    void oublierEmpreinteServeur();

private:
    std::optional<QString> _lire(const QString& cle);
    void _ecrire(const QString& cle, const QString& motDePasse);
    bool _ecrireStockage(const QString& cle, const QString& motDePasse);

    tolvane::SecureStoragePlugin* stockage_;
    std::shared_ptr<CoffreWindows> coffre_;
};

// The pinned fingerprint beside the stored passwords: the service's default pin store. Without given
// places it uses the process's, as they are at each call (the store is set after start-up begins).
class EmpreinteServeurStockee final : public MagasinEmpreinte {
public:
    EmpreinteServeurStockee() = default;
    explicit EmpreinteServeurStockee(CredentialsService places) : places_(std::move(places)) {}
    std::optional<QString> lire() override { return places().empreinteServeur(); }
    bool ecrire(const QString& empreinte) override { return places().setEmpreinteServeur(empreinte); }
    void oublier() override { places().oublierEmpreinteServeur(); }

private:
    CredentialsService places() const { return places_ ? *places_ : CredentialsService(); }
    std::optional<CredentialsService> places_;
};
