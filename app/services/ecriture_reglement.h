#pragma once
// The money a settlement leaves behind, written inside the caller's transaction: the payment rows of
// its payment folio and the moves of the client's balance. A direct sale and a cashing-in of pending
// sales write them alike; each says in its own words why it was refused.

#include "models/vente.h"
#include "platform/db_types.h"

#include <QList>

// One `paiements` row per part, in the parts' order; `montant` is the folio's net total on every row.
void ecrirePaiements(SqlExecuteur& c, qint64 folioId, Montant totalNet, const QList<vente::PartPaiement>& parts);

// What a settlement moves on the client's balance (positive: the client owes more).
struct MouvementsSolde {
    Montant creditUtilise;  // the client's credit this settlement spends
    Montant impaye;         // the unpaid rest of a credit settlement
    Montant detteReglee;    // the old debt it pays off
    Montant garde;          // the overpayment left on the account
};

enum class IssueSolde { ecrit, creditDejaUtilise, clientAbsent };

// The four moves in this order, each only above 0: the credit used first (only while the stored
// credit still covers it, so that the debt of the same settlement does not count against it), then
// the unpaid rest added, the debt and the amount kept taken off. Stops at the first move refused;
// the caller then rolls its transaction back.
IssueSolde mouvementerSolde(SqlExecuteur& c, qint64 clientId, const MouvementsSolde& m);

// Adds `montant` to the client's balance; false, nothing changed, when the client is gone.
bool ajouterAuSoldeClient(SqlExecuteur& c, qint64 clientId, Montant montant);

// Uses `credit` of the client's credit (a negative balance: the balance rises by it), only while the
// stored credit still covers it. False, nothing changed, when it no longer does (another sale used it
// meanwhile) or the client is gone.
bool utiliserCreditClient(SqlExecuteur& c, qint64 clientId, Montant credit);
