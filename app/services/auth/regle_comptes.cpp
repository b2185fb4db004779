/*
 * Decides whether a signed-in user may give an account a role and rights, may act on an existing
 * account, or which lower role to fall back on. The decisions rest on droitsDuCompte, which turns
 * a role and a stored list into one comparable set of codes, and on the session's own answer for
 * each code. Nothing here writes or keeps state, so callers must ask before they save.
 */
#include "services/auth/regle_comptes.h"

#include "services/auth/auth_service.h"
#include "services/commun/droits_session.h"
#include "services/commun/session_utilisateur.h"

#include <array>

namespace reglecomptes {

QSet<int> droitsDuCompte(const QString& role, const QList<int>& permissions) {
    QSet<int> droits;
    // Codes below 100 are modules and the others sub-rights, each with its own table of defaults.
    // A stored code outside 1 to 1999 is ignored.
    for (int code = 1; code < 2000; ++code) {
        // Skipped for both the old and the new set, so lists differing only by these codes count
        // as unchanged.
        if (code == 13 || code == 14 || code == codeDroit(Droit::ongletEnConstruction)) continue;
        const bool a = permissions.isEmpty() ? (code < 100 ? AuthService::moduleParDefaut(role, code)
                                                           : AuthService::sousDroitParDefaut(role, code))
                                             : permissions.contains(code);
        if (a) droits.insert(code);
    }
    return droits;
}

namespace {

bool tient(const SessionUtilisateur& s, int code) { return code < 100 ? s.hasAccess(code) : s.hasSousAccess(code); }

}  // namespace

bool compteAutorise(const SessionUtilisateur& session, const QString& role, const QList<int>& permissions,
                    const std::optional<CompteStocke>& avant) {
    if (!session.userId()) return false;
    const bool roleAdmin = roles::administrateur(role);
    const bool etaitAdmin = avant && roles::administrateur(avant->role);
    // Only an administrator gives the administrator role; the support role is never given here.
    if (role == u"super_admin" && !(avant && avant->role == u"super_admin")) return false;
    // Only a change into the role is refused: an account that already had it may keep it.
    if (roleAdmin && !etaitAdmin && !session.estAdmin()) return false;
    const QSet<int> apres = droitsDuCompte(role, permissions);
    // A new account starts from an empty set, so each of its rights counts as gained.
    const QSet<int> deja = avant ? droitsDuCompte(avant->role, avant->permissions) : QSet<int>{};
    // Nobody changes their own role or rights: one could not take back what one gave away.
    if (avant && avant->id == *session.userId() && (avant->role != role || deja != apres)) return false;
    // Nobody raises an account above their own rights: every right it gains, the editor holds.
    for (const int code : apres)
        if (!deja.contains(code) && !tient(session, code)) return false;
    return true;
}

// Stricter than compteAutorise: all the account's rights are checked, not just the gained ones.
bool droitsCouverts(const SessionUtilisateur& session, const CompteStocke& compte) {
    if (roles::administrateur(compte.role) && !session.estAdmin()) return false;
    for (const int code : droitsDuCompte(compte.role, compte.permissions))
        if (!tient(session, code)) return false;
    return true;
}

std::optional<QString> rolePermis(const SessionUtilisateur& session, const QString& voulu) {
    static const std::array<QString, 4> ordre{QStringLiteral("admin"), QStringLiteral("gerant"),
                                              QStringLiteral("comptable"), QStringLiteral("caissier")};
    const auto depart = std::find(ordre.begin(), ordre.end(), voulu.toLower());
    // "Gerant" is tried as gerant, then comptable, then caissier; an unknown role starts from
    // admin.
    for (auto it = depart == ordre.end() ? ordre.begin() : depart; it != ordre.end(); ++it)
        if (compteAutorise(session, *it, {}, std::nullopt)) return *it;
    return std::nullopt;
}

}  // namespace reglecomptes
