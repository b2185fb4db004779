/*
 * Gives the services under test a session whose answers are fixed when it is built: role, rights
 * and id come from the constructor, while the login, the full name and the absent caisse are
 * constants.
 */
#pragma once
// A signed-in user with a role and the sub-rights granted.

#include "services/commun/session_utilisateur.h"

#include <QSet>

class SessionEchanges : public SessionUtilisateur {
public:
    explicit SessionEchanges(QString role = QStringLiteral("admin"), QSet<int> droits = {},
                             std::optional<qint64> id = 1)
        : role_(std::move(role)), droits_(std::move(droits)), id_(id) {}

    std::optional<qint64> userId() const override { return id_; }
    QString role() const override { return role_; }
    QString login() const override { return QStringLiteral("support"); }
    QString userNomComplet() const override { return QStringLiteral("Support"); }
    std::optional<qint64> caisseId() const override { return std::nullopt; }
    QString caisseNom() const override { return {}; }
    // Modules and sub-rights look in the same set, so a number granted for one also opens the
    // other. The admin role grants neither by itself.
    bool hasAccess(int module) const override { return droits_.contains(module); }
    bool hasSousAccess(int code) const override { return droits_.contains(code); }
    bool estAdmin() const override { return role_ == u"admin" || role_ == u"super_admin"; }
    bool estGerantOuAdmin() const override { return estAdmin(); }

private:
    QString role_;
    QSet<int> droits_;
    std::optional<qint64> id_;
};
