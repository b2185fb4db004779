#pragma once
// Hands a document to the shared print queue instead of printing it here (the post relays its
// printing). The insert runs off the user-interface thread; unless silent, and while `contexte` is
// still shown, a green or red bar says how it went. A failed relay is not followed by a local print.
//
//   enfilerImpressionRelais(this, db, auth, recu.clientNom, recu.id, QStringLiteral("ticket_vente"),
//                           recu.totalRegler);

#include "platform/montant.h"

#include <QString>

#include <functional>

class DatabaseService;
class QWidget;
class SessionUtilisateur;

struct OptionsRelais {
    bool silencieux = false;
    // Called on the user-interface thread with true when the job was queued.
    std::function<void(bool)> termine{};
};

void enfilerImpressionRelais(QWidget* contexte, DatabaseService& db, const SessionUtilisateur& session,
                             const QString& clientNom, qint64 folioId, const QString& typeDocument,
                             const Montant& montant, OptionsRelais options = {});
