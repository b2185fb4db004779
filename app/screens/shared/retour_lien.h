#pragma once
// Screens that read again when the database link comes back after a loss.

#include "services/commun/database_service.h"

#include <QObject>

#include <functional>

// Calls `relire` on `cible`'s thread each time the link turns from lost to connected; nothing while it
// stays up or stays down. The connection ends with `cible`.
inline void relireAuRetourDuLien(QObject* cible, DatabaseService& db, std::function<void()> relire) {
    QObject::connect(
        &db, &DatabaseService::changed, cible,
        [&db, relire = std::move(relire), connecte = db.estConnecte()]() mutable {
            const bool c = db.estConnecte();
            if (c && !connecte) relire();
            connecte = c;
        },
        Qt::QueuedConnection);
}
