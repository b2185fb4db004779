#pragma once
// Product returns at the till: goods taken back into the shop stock, the customer refunded in cash or
// on his account, one group of rows per return ("RET-" + the group number), their cancellation, the
// look-ups of the return screen and the return journal's queries. A light object over the shared
// DatabaseService and the signed-in session, without state of its own.
//
// A recorded return is all or nothing: every row, its stock increase and "entree" movement, and the
// client's balance commit together. A cash refund writes no payment row: the register closing reads
// the "especes" rows of the register.

#include "core/utils/horloge.h"
#include "models/client.h"
#include "models/retour_produit.h"
#include "models/stock.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class DatabaseService;
class SessionUtilisateur;

// A return refused before anything is written: a line without quantity, a negative price, an
// unknown refund mode.
class RetourRefuseException : public ErreurMetier {
public:
    using ErreurMetier::ErreurMetier;
};

class RetourProduitService {
public:
    static constexpr int kTaillePage = 100;

    RetourProduitService(DatabaseService& db, const SessionUtilisateur& session, const Horloge& horloge);

    // Records a return by the signed-in user on their register, dated `jour` at the current time (so a
    // cash refund falls after the register's last closing). `mode` is "especes" or "compte"; the
    // client's balance goes down by the total only for "compte" with a client. Nothing for an empty
    // list. Throws, with nothing stored: DroitRefuseException (right 104), RetourRefuseException,
    // CaisseVerrouilleeException and the DbErreur of a failed write (logged).
    std::optional<qint64> saveRetour(std::optional<qint64> clientId, const QDate& jour,
                                     const QList<LigneRetour>& lignes, const QString& mode, const QString& notes,
                                     std::optional<qint64> serveurId, const QString& serveurNom);
    // Cancels a whole group: rows marked "annule", stock taken back out, balance given back. The
    // administrator flag comes from the session. Throws DroitRefuseException (right 117); every other
    // outcome is one of the fixed results, a second cancellation of the same group included.
    ResultatAnnulationRetour annulerRetour(qint64 groupeId);

    // --- Look-ups of the return screen; a failed read throws its DbErreur (logged): the screen keeps
    // what it shows.
    QList<Client> getClients();
    QList<StockProduit> getProduits();
    QList<ServeurRetour> getServeursAyantRetour();

    // --- Journal. `debut` is taken as given, `fin` through 23:59:59 of its day; modes and statuses
    // "tous" add no condition; the search matches the client's name ("Client de passage" without
    // client), telephone or, when it reads as an integer, the group number. A page size below 1 gives
    // every group.
    QList<LigneHistoriqueRetour> getRetours(const QString& recherche, const QDateTime& debut, const QDate& fin,
                                            const QString& mode, int taillePage, std::optional<qint64> serveurId,
                                            const QString& statut, qint64 page = 1);
    ResumeRetours getRetoursResume(const QString& recherche, const QDateTime& debut, const QDate& fin,
                                   const QString& mode, std::optional<qint64> serveurId, const QString& statut);
    QList<LigneRetour> getDetailRetour(qint64 groupeId);
    // Everything the ticket prints; `caissierParDefaut` when the recording user has no login.
    std::optional<RetourTicketData> getTicketPourReimpression(qint64 groupeId, const ConfigCave& config,
                                                              const QString& caissierParDefaut);

private:
    QString _clauseWhereRetour(const QString& recherche, const QDateTime& debut, const QDate& fin, const QString& mode,
                               std::optional<qint64> serveurId, const QString& statut, SqlParams& params) const;

    DatabaseService& db_;
    const SessionUtilisateur& session_;
    const Horloge& horloge_;
};
