#pragma once
// The change credit note a walk-in leaves with the shop, written by the block of the payment's own
// transaction: the sale or the cashing and its note stand or fall together, and no closing can fall
// between them.

#include "platform/bloc_sql.h"
#include "platform/montant.h"

#include <QDate>
#include <QString>

#include <optional>

class SessionUtilisateur;

struct AvoirMonnaie {
    QString clientNom;  // "Ordinaire" when blank
    Montant montant;
    std::optional<QDate> expiration;  // nothing: no expiry
};

// The note of the payment folio `encaissement`, made by the session's user on their register, with the
// motif "Trop perçu — vente N°" and the folio's number; its id, for the block's last read.
IdBloc ecrireAvoirMonnaie(BlocSql& b, const AvoirMonnaie& avoir, const IdBloc& encaissement,
                          const SessionUtilisateur& session);
