/*
 * Answers each session question from a Profil fixed at construction, with no login or database
 * behind it. The user id, the register name and both access checks are constants that no profile
 * changes.
 */
#pragma once
// The signed-in user the benches act as: every right, on register 2 (the one preparerVentes() frees)
// unless its profile says otherwise.

#include "services/commun/session_utilisateur.h"

#include <utility>

namespace bench {

class SessionBanc : public SessionUtilisateur {
public:
    // An aggregate with defaults, so a bench names just the fields it changes: {.caisse = 1} keeps
    // the role "caissier" and admin false.
    struct Profil {
        QString role = QStringLiteral("caissier");
        bool admin = false;
        QString login = QStringLiteral("banc");
        QString nom = QStringLiteral("Awa Diallo");
        qint64 caisse = 2;
    };
    SessionBanc() = default;
    explicit SessionBanc(Profil p) : p_(std::move(p)) {}

    std::optional<qint64> userId() const override { return 1; }
    QString role() const override { return p_.role; }
    QString login() const override { return p_.login; }
    QString userNomComplet() const override { return p_.nom; }
    std::optional<qint64> caisseId() const override { return p_.caisse; }
    QString caisseNom() const override { return QStringLiteral("Caisse 1"); }
    bool hasAccess(int) const override { return true; }
    bool hasSousAccess(int) const override { return true; }
    bool estAdmin() const override { return p_.admin; }
    // The admin flag decides this too; the role text is not consulted.
    bool estGerantOuAdmin() const override { return p_.admin; }

private:
    Profil p_;
};

}  // namespace bench
