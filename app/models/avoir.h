#pragma once
// A money credit note: an amount the shop owes a customer, paid out later or written off. Built once
// from a result row; only an unreadable `id` makes the read fail.

#include "platform/db_types.h"
#include "platform/montant.h"

#include <QDateTime>
#include <QString>

#include <optional>

class Avoir {
public:
    qint64 id = 0;
    QString clientNom;
    Montant montant;
    Montant montantRegle;  // sum of its payouts
    QString motif;
    QDateTime createdAt;
    QString agentNom;
    QString agentLogin;
    std::optional<QString> numeroTicketStocke;  // only credit notes of the legacy import have one
    std::optional<QDateTime> dateExpiration;
    std::optional<QDateTime> declasseAt;
    QString declasseAgentNom;
    QString declasseMotif;

    // Throws ErreurMetier when `id` is not an integer.
    static Avoir fromJson(const DbLigne& ligne);

    // The stored ticket number when not empty, else "AV-" and the id on 6 digits.
    QString numeroTicket() const;
    bool estSolde() const { return montant - montantRegle <= Montant(); }
    // Valid through the whole of its expiry day.
    bool estExpire(const QDateTime& maintenant) const;
};
