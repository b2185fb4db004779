#pragma once
// Client accounts and client payments: the list, create / update / delete of an account, the walk-in
// find-or-create by name, a client's payments and closed sale documents, and the recording of a payment
// or refund with its balance change in one transaction. A light object over the shared DatabaseService
// and the signed-in session; it keeps no state. Writes check the session's rights themselves.

#include "models/client.h"
#include "platform/erreurs.h"

#include <QList>
#include <QString>

#include <optional>

class DatabaseService;

// The balance moved between the opening of the form and its save.
class SoldeClientModifieException : public ErreurMetier {
public:
    SoldeClientModifieException()
        : ErreurMetier(QStringLiteral("Le solde de ce client a changé depuis l'ouverture du formulaire "
                                      "(versement ou vente) : rouvrez-le pour voir le solde actuel.")) {}
};

class SessionUtilisateur;

class ClientsService {
public:
    ClientsService(DatabaseService& db, const SessionUtilisateur& session) : db_(db), session_(session) {}

    // Active clients (all with avecInactifs) by nom then prenom; empty on failure.
    QList<Client> getClients(bool avecInactifs = false);
    // The account as stored now, any state; none when absent. A failed read throws its DbErreur
    // (logged), so that a failure is never taken for an account gone.
    std::optional<Client> getClient(qint64 clientId);
    // Creates (no id) or updates the account, balance written as given; nothing when the server gave the
    // new row no id. A failed write throws its DbErreur (logged).
    // soldeLu, when editing, is the balance the form was opened with: the update is refused
    // (SoldeClientModifieException, nothing written) when a payment or a sale moved it since.
    // Throws DroitRefuseException without the "Comptes clients" right, ErreurMetier for a name holding
    // a control character.
    std::optional<Client> saveClient(const QString& nom, const QString& telephone, const QString& adresse,
                                     const QString& typeClient, Montant solde, std::optional<qint64> id,
                                     std::optional<Montant> soldeLu = std::nullopt);
    // True once the statement ran (also when no row had that id). Throws DroitRefuseException, and the
    // DbErreur of a failed statement (logged).
    bool supprimerClient(qint64 clientId);
    // The client stored under the trimmed name, else a new walk-in ("ordinaire") account. Throws
    // DroitRefuseException without the sale's, the cashing-in's or the client accounts' right,
    // ErreurMetier for a name holding a control character, and the DbErreur of a failed statement
    // (logged).
    Client trouverOuCreerClient(const QString& nom, const QString& telephone);
    // Newest first; empty on failure.
    QList<VersementClient> getVersementsClient(qint64 clientId);
    // The 30 newest closed sale documents; empty on failure.
    QList<FolioResume> getFoliosClient(qint64 clientId);
    // A payment (montant > 0) or refund (montant < 0) by the signed-in user on their register, with the
    // balance change; a walk-in account settled within 0.01 is deleted. True once recorded. Throws,
    // nothing written: CaisseVerrouilleeException (register being closed), DroitRefuseException,
    // ErreurMetier for an amount of 0, an unknown mode or a client gone, and the DbErreur of a failed
    // write (logged).
    bool saveVersement(qint64 clientId, Montant montant, const QString& mode, const QString& notes);

private:
    DatabaseService& db_;
    const SessionUtilisateur& session_;
};
