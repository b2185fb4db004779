#pragma once
// The right checks that money and account writes make themselves from the signed-in session, so a
// screen that forgets its own check still cannot write.

#include "platform/erreurs.h"
#include "services/session_utilisateur.h"

class DroitRefuseException : public ErreurMetier {
public:
    using ErreurMetier::ErreurMetier;
};

namespace droits {

inline constexpr int kVenteEncaisser = 101;  // "Créer / encaisser une vente"
inline constexpr int kComptesClients = 110;  // "Comptes clients"
inline constexpr int kAvoirsClients = 111;   // "Avoirs clients"
inline constexpr int kEncaisserVentesEnAttente = 1106;

// The signed-in user's id; throws DroitRefuseException when nobody is signed in or the sub-right is
// missing. `action` completes "Vous n'avez pas le droit …" ("d'enregistrer une vente").
inline qint64 exiger(const SessionUtilisateur& session, int sousDroit, const QString& action) {
    const auto id = session.userId();
    if (!id) throw DroitRefuseException(QStringLiteral("Aucun utilisateur connecté."));
    if (!session.hasSousAccess(sousDroit))
        throw DroitRefuseException(QStringLiteral("Vous n'avez pas le droit %1.").arg(action));
    return *id;
}

}  // namespace droits
