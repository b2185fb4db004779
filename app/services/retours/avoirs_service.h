#pragma once
// Money credit notes: creation on a register (one made by hand at the till; the change a walk-in leaves
// is written with its sale or cashing, prepared and read back here), payouts, write-off and the three
// lists. A light object over the shared
// DatabaseService and the signed-in session, without state of its own.

#include "core/utils/horloge.h"
#include "models/avoir.h"
#include "platform/db_types.h"
#include "services/commun/ecriture_avoir.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class DatabaseService;
class SessionUtilisateur;

class AvoirsService {
public:
    // The clock dates the credit notes and their expiry.
    AvoirsService(DatabaseService& db, const SessionUtilisateur& session, const Horloge& horloge);

    // The new credit note as read back, or nothing for an amount not above 0, made by the signed-in
    // user on their register. Throws CaisseVerrouilleeException (register being closed) and
    // DroitRefuseException before anything is written, and the DbErreur of a failed write (logged).
    std::optional<Avoir> creerAvoir(const QString& clientNom, Montant montant, const QString& motif,
                                    const QString& notes = {}, std::optional<qint64> folioId = std::nullopt);
    // One payout by the signed-in user on their register ("especes", "mobile" or "carte"). False for an
    // amount not above 0, an unknown mode, a credit note missing or written off, or an amount above the
    // remainder plus one hundredth. The credit note's row is locked while the remainder is read, so
    // payouts from several posts never exceed it. Throws DroitRefuseException (right 111) and
    // CaisseVerrouilleeException before anything is written, and the DbErreur of a failed write (logged).
    bool payerAvoir(qint64 avoirId, Montant montant, const QString& mode, const QString& notes);
    // Writes off a credit note for good, with its motif (trimmed, required). False for a blank motif or
    // a credit note already written off (the first write-off stays). Throws DroitRefuseException (right
    // 111 and an administrator's session) and the DbErreur of a failed write (logged).
    bool declasserAvoir(qint64 avoirId, const QString& motif);

    // The change credit note of a walk-in, to be written with its sale or cashing: its amount, its name
    // and its last day of validity from the shop's setting (none when the setting is unreadable, logged).
    AvoirMonnaie preparerAvoirMonnaie(const QString& clientNom, Montant montant);
    // That note as stored with the payment folio `folioId`, read back; when the read fails, the note as
    // written (it is stored: the caller must not believe nothing was created).
    Avoir lireAvoirMonnaie(qint64 avoirId, const AvoirMonnaie& avoir, qint64 folioId);

    // Nothing when it does not exist; a failed read throws (logged).
    std::optional<Avoir> getAvoirById(qint64 avoirId);
    // Remaining above 0.001 and not written off, newest first.
    QList<Avoir> getAvoirsNonSoldes();
    // Remaining at most 0.001 and not written off, newest first.
    QList<Avoir> getAvoirsSoldes();
    // Written off, latest write-off first.
    QList<Avoir> getAvoirsDeclasses();

private:
    QList<Avoir> _lire(const QString& condition, const QString& ordre, const SqlParams& params, const char* operation);
    // The last day of validity of a credit note made now, from the shop's setting; nothing: no expiry.
    std::optional<QDate> _calculerDateExpiration();
    // A note just stored, as the caller knows it, when its read-back failed.
    // The note just written, read back; nothing when it cannot be read (logged), the caller then
    // answers it as written.
    std::optional<Avoir> _relireEcrit(qint64 id);
    Avoir _avoirEcrit(qint64 id, const QString& nom, Montant montant, const QString& motif,
                      std::optional<QDate> expiration);

    DatabaseService& db_;
    const SessionUtilisateur& session_;
    const Horloge& horloge_;
};
