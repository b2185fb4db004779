#pragma once
// Money credit notes: the creation of a credit note on a register (the change a walk-in customer
// leaves after a sale, or one made by hand at the till) and the read of one credit note. A light
// object over the shared DatabaseService and the signed-in session, without state of its own.

#include "core/utils/horloge.h"
#include "models/avoir.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class DatabaseService;
class SessionUtilisateur;

class AvoirsService {
public:
    // The clock dates the credit notes and their expiry.
    AvoirsService(DatabaseService& db, const SessionUtilisateur& session, const Horloge& horloge = Horloge::systeme());

    // The new credit note as read back, or nothing (amount not above 0, or a failure: logged).
    // Throws CaisseVerrouilleeException (register being closed) and DroitRefuseException before
    // anything is written.
    std::optional<Avoir> creerAvoir(const QString& agentNom, std::optional<qint64> caisseId, const QString& caisseNom,
                                    const QString& clientNom, std::optional<qint64> userId, Montant montant,
                                    const QString& motif, const QString& notes = {},
                                    std::optional<qint64> folioId = std::nullopt);
    // Nothing when it does not exist or the read fails (logged).
    std::optional<Avoir> getAvoirById(qint64 avoirId);

private:
    // The last day of validity of a credit note made now, from the shop's setting; nothing: no expiry.
    std::optional<QDate> _calculerDateExpiration();

    DatabaseService& db_;
    const SessionUtilisateur& session_;
    const Horloge& horloge_;
};
