#pragma once
// What a service needs to know of the signed-in user to check a right itself (money, stock and account
// writes never rely on the screen alone). AuthService is the application's implementation.

#include <QList>
#include <QString>

#include <optional>

// The role sets the rules speak of, named once (roles are compared in lower case).
namespace roles {
// The administrators: the shop's "admin" and the support account "super_admin" (`estAdmin()`).
inline bool administrateur(const QString& role) {
    const QString r = role.toLower();
    return r == QLatin1String("admin") || r == QLatin1String("super_admin");
}
// The administrators and the manager "gerant" (`estGerantOuAdmin()`).
inline bool gerantOuAdministrateur(const QString& role) {
    return administrateur(role) || role.toLower() == QLatin1String("gerant");
}
// The shop's own administrators, "admin" or its older spelling "administrateur", without the support
// account: who deletes anybody's expense.
inline bool administrateurBoutique(const QString& role) {
    const QString r = role.toLower();
    return r == QLatin1String("admin") || r == QLatin1String("administrateur");
}
}  // namespace roles

class SessionUtilisateur {
public:
    virtual ~SessionUtilisateur() = default;
    virtual std::optional<qint64> userId() const = 0;  // nobody signed in while absent
    virtual QString role() const = 0;                  // "super_admin", "admin", "gerant", …
    virtual QString login() const = 0;
    virtual QString userNomComplet() const = 0;
    virtual std::optional<qint64> caisseId() const = 0;
    virtual QString caisseNom() const = 0;
    virtual bool hasAccess(int module) const = 0;
    virtual bool hasSousAccess(int code) const = 0;
    virtual bool estAdmin() const = 0;          // "super_admin" or "admin"
    virtual bool estGerantOuAdmin() const = 0;  // the above or "gerant"
};
