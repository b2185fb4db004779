/*
 * Adapts AuthService to the SessionShell interface, so that screens written against the interface
 * can run over the real sign-in service.
 */
#pragma once
// The shell's view of the application's AuthService.

#include "screens/shared/session_shell.h"

class AuthService;

class SessionAuth final : public SessionShell {
    Q_OBJECT
public:
    explicit SessionAuth(AuthService& auth, QObject* parent = nullptr);
    // Gives the service itself, modifiable even through a const adapter, to code that needs more
    // than the shell's interface offers.
    AuthService& auth() const { return auth_; }

    std::optional<qint64> userId() const override;
    QString role() const override;
    QString login() const override;
    QString userNomComplet() const override;
    std::optional<qint64> caisseId() const override;
    QString caisseNom() const override;
    bool hasAccess(int module) const override;
    bool hasSousAccess(int code) const override;
    bool estAdmin() const override;
    bool estGerantOuAdmin() const override;

    bool doitChangerMotDePasse() const override;
    QString boutiqueNom() const override;
    QString roleLabel() const override;
    void chargerSession() override;
    ResultatSession connecter(const QString& login, const QString& motDePasse) override;
    void deconnecter() override;
    ResultatSession changerMotDePasse(const QString& actuel, const QString& nouveau) override;
    ResultatSession forcerChangementMdp(const QString& nouveau) override;
    void relireCompte() override;

private:
    // Not owned: the service must outlive this object, since the calls above all go through this
    // reference.
    AuthService& auth_;
};
