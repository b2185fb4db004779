#pragma once
// The session of a screen opened while nobody is signed in: reads go on, every write is refused
// by the services' own checks.

#include "services/commun/session_utilisateur.h"

class SessionAbsente final : public SessionUtilisateur {
public:
    std::optional<qint64> userId() const override { return std::nullopt; }
    QString role() const override { return {}; }
    QString login() const override { return {}; }
    QString userNomComplet() const override { return {}; }
    std::optional<qint64> caisseId() const override { return std::nullopt; }
    QString caisseNom() const override { return {}; }
    bool hasAccess(int) const override { return false; }
    bool hasSousAccess(int) const override { return false; }
    bool estAdmin() const override { return false; }
    bool estGerantOuAdmin() const override { return false; }
};

// `session` itself, or the absent one when there is none.
inline const SessionUtilisateur& sessionOuAbsente(const SessionUtilisateur* session) {
    static const SessionAbsente absente;
    return session ? *session : absente;
}
