#pragma once
// The one rule of whoever gives an account its role and rights, on the users page and in the legacy
// import: nobody gives a role or a right they do not hold, only an administrator gives the
// administrator role, the support role is never given, and nobody changes their own role or rights.
// Rights are compared as the checks read them (the stored list, or the role's defaults while it is
// empty), so a list written out in full and the empty list of the same rights are the same account.

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class SessionUtilisateur;

namespace reglecomptes {

// An account as stored; an id of 0 is none.
struct CompteStocke {
    qint64 id = 0;
    QString role;
    QList<int> permissions;
};

// The rights an account holds: its own list, or its role's defaults while the list is empty. Left out:
// what every account opens (0, 13), the waiters' own module (14) and 103, which only orders the sale
// page's tabs and that no editor offers.
QSet<int> droitsDuCompte(const QString& role, const QList<int>& permissions);

// Whether the session may give an account that role and those rights (`avant`: the account as stored,
// none for a new one). Saving an account as it is always passes.
bool compteAutorise(const SessionUtilisateur& session, const QString& role, const QList<int>& permissions,
                    const std::optional<CompteStocke>& avant);

// Whether every right of that account is the session's too (who may set its password or login).
bool droitsCouverts(const SessionUtilisateur& session, const CompteStocke& compte);

// The role given to a new account that wanted `voulu` with its role's defaults: `voulu` itself when the
// session may give it, otherwise the highest role below it that the session may give (administrator,
// manager, accountant, cashier); none when it may give none of them.
std::optional<QString> rolePermis(const SessionUtilisateur& session, const QString& voulu);

}  // namespace reglecomptes
