#pragma once
// Sanctions against employees: an amount (0 for a plain warning) that a later salary payment deducts.
// A sanction is pending until a payment takes it, and only a pending one can be changed or cancelled:
// those writes are guarded by the pending state in their own statement and judged by the rows they
// changed, so a payment deducting it on another post at the same moment wins or loses whole. No
// register money: no register lock. A light object over the shared DatabaseService and the signed-in
// session; reads that fail throw their error to the caller.

#include "models/personnel.h"
#include "models/resultat_annulation.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class DatabaseService;
class SessionUtilisateur;

class SanctionsService {
public:
    SanctionsService(DatabaseService& db, const SessionUtilisateur& session) : db_(db), session_(session) {}

    // Dated within the two days (both included), newest first.
    QList<Sanction> getSanctions(const QDateTime& debut, const QDateTime& fin) const;
    // The employee's pending sanctions, whatever their date, oldest first.
    QList<Sanction> getSanctionsNonDeduites(qint64 employeId) const;

    // Throws ErreurMetier for a negative amount (nothing written), the database's failure. Right 1315.
    void creerSanction(qint64 employeId, std::optional<qint64> typeSanctionId, Montant montant, const QDate& date,
                       const QString& motif) const;
    // Refusals in order: a negative amount, not found, already deducted, another user's sanction for a
    // non-administrator. Right 1316 / 1317.
    ResultatAnnulation modifierSanction(qint64 id, std::optional<qint64> typeSanctionId, Montant montant,
                                        const QDate& date, const QString& motif) const;
    ResultatAnnulation annulerSanction(qint64 id) const;

    static inline const QString kMontantInvalide = QStringLiteral("Montant invalide.");
    static inline const QString kTexteDeduite =
        QStringLiteral("Cette sanction a déjà été déduite d'un paiement — annulez d'abord ce paiement.");

private:
    // The refusal of a sanction that is missing, deducted or another user's; nothing when it may go on.
    std::optional<QString> refus(qint64 id, const QString& texteProprietaire) const;

    DatabaseService& db_;
    const SessionUtilisateur& session_;
};
