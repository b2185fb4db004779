#pragma once
// The money a settlement leaves behind, written by the block of the caller's transaction: the payment
// rows of its payment folio and the moves of the client's balance. A direct sale and a cashing-in of
// pending sales write them alike; each says in its own words why it was refused.

#include "models/vente.h"
#include "platform/bloc_sql.h"

#include <QList>

// One `paiements` row per part, in the parts' order; `montant` is the folio's net total on every row.
void ecrirePaiements(BlocSql& b, const IdBloc& folio, Montant totalNet, const QList<vente::PartPaiement>& parts);

// What a settlement moves on the client's balance (positive: the client owes more).
struct MouvementsSolde {
    Montant creditUtilise;  // the client's credit this settlement spends
    Montant impaye;         // the unpaid rest of a credit settlement
    Montant detteReglee;    // the old debt it pays off
    Montant garde;          // the overpayment left on the account
};

// The refusals the block stops with: the stored credit no longer covers the credit used (another sale
// used it meanwhile), or the client is gone.
inline constexpr char kRefusCreditUtilise[] = "credit_utilise";
inline constexpr char kRefusClientAbsent[] = "client_absent";

// The four moves in this order, each only above 0: the credit used first (a negative balance rises by
// it, only while the stored credit still covers it, so that the debt of the same settlement does not
// count against it), then the unpaid rest added, the debt and the amount kept taken off. The block
// stops at the first move refused; the caller then rolls its transaction back.
void mouvementerSolde(BlocSql& b, qint64 clientId, const MouvementsSolde& m);
// Any other move of the balance, as it is (positive: the client owes more): a payment on the account, a
// refund to it, a cashing undone. Nothing for 0; else the client must exist (kRefusClientAbsent). Sent
// at once inside the caller's transaction; throws RefusBloc.
void mouvementerSolde(SqlExecuteur& c, qint64 clientId, Montant ecart);
