#pragma once
// Product exchanges at the till: what the customer gives back goes into the shop stock, what he takes
// leaves it, and the value difference is received, refunded or kept as a credit note the shop owes.
// One transaction: a taken product short of stock rolls everything back. A light object over the
// shared DatabaseService and the signed-in session.

#include "models/echange_produit.h"

#include <optional>

class DatabaseService;
class SessionUtilisateur;

class EchangesProduitsService {
public:
    EchangesProduitsService(DatabaseService& db, const SessionUtilisateur& session) : db_(db), session_(session) {}

    // Records the exchange in the signed-in user's name on their register. `reglement` is the split of
    // a difference received (above 0) or refunded (below 0, without credit note); `avecAvoir` keeps a
    // negative difference as a credit note instead. Nothing when neither side has a line of quantity
    // above 0. Throws, with nothing stored: DroitRefuseException (right 101), ErreurMetier (an unknown
    // payment mode), CaisseVerrouilleeException, StockInsuffisantException and the DbErreur of a failed
    // write (logged).
    std::optional<ResultatEchangeProduit> echangerProduits(const QString& clientNom,
                                                           const QList<LigneEchangeProduit>& donnes,
                                                           const QList<LigneEchangeProduit>& recus,
                                                           const ReglementEchange& reglement, bool avecAvoir);

    // A recorded exchange as its ticket prints it (product names as they stand now); nothing when it
    // does not exist or the read fails (logged).
    std::optional<EchangeTicketData> getEchangePourTicket(qint64 id, const ConfigCave& config);

private:
    DatabaseService& db_;
    const SessionUtilisateur& session_;
};
