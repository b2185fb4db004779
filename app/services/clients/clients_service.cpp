/*
 * Keeps the client accounts: lists and edits them, opens one for a new name, and records the
 * payments that lower what a client owes. Each write checks the session's right first, then its
 * input where it takes any, and only then reaches the database. Database errors are logged and
 * rethrown, so callers must be ready for exceptions. A payment and its balance change share one
 * transaction opened by the register's gate, while the other writes are single statements outside
 * it. The balance can therefore move while an edit form is open, which saveClient guards against.
 */
#include "services/clients/clients_service.h"

#include "core/utils/bornes_saisie.h"
#include "platform/journal.h"
#include "services/caisse/ecriture_caisse.h"
#include "services/commun/ecriture_reglement.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"

namespace {

// Shared by the three reads that build a Client from a row; a column dropped here disappears from
// all of them.
const QString kColonnesClient = QStringLiteral(
    "id, nom, prenom, telephone, adresse, type_client, solde, actif, created_at, updated_at, credit_import_applique");

}  // namespace

QList<Client> ClientsService::getClients(bool avecInactifs) {
    QList<Client> clients;
    try {
        const DbResultat r =
            db_.query(QStringLiteral("SELECT %1 FROM clients %2 ORDER BY nom, prenom")
                          .arg(kColonnesClient, avecInactifs ? QString() : QStringLiteral("WHERE actif = 1")));
        for (const DbLigne& l : r.lignes) clients.append(Client::fromJson(l));
    } catch (const std::exception& e) {
        journal::erreur("ClientsService.getClients", e);
        // Rethrown so that a failed read is not taken for an empty client list.
        throw;
    }
    return clients;
}

std::optional<Client> ClientsService::getClient(qint64 clientId) {
    try {
        const DbResultat r = db_.query(QStringLiteral("SELECT %1 FROM clients WHERE id = :id").arg(kColonnesClient),
                                       {{QStringLiteral("id"), clientId}});
        // Nothing means that no row has this id; an inactive client is still returned, as the
        // query does not filter on actif.
        if (r.vide()) return std::nullopt;
        return Client::fromJson(r.lignes.first());
    } catch (const std::exception& e) {
        journal::erreur("getClient", e);
        throw;
    }
}

// Inserts without an id, updates with one. `soldeLu` is the balance the form displayed when it
// opened; without it the update writes the new balance unconditionally. The returned client is
// built from the trimmed input, not read back, so fields such as the creation date are not filled
// from the database.
std::optional<Client> ClientsService::saveClient(const QString& nom, const QString& telephone, const QString& adresse,
                                                 const QString& typeClient, Montant solde, std::optional<qint64> id,
                                                 std::optional<Montant> soldeLu) {
    droits::exiger(session_, droits::kComptesClients, QStringLiteral("de modifier les comptes clients"));
    if (const auto refus = bornes::refusControle(QStringLiteral("Nom"), nom.trimmed())) throw ErreurMetier(*refus);
    // clients.solde: DECIMAL(15,2)
    if (const auto refus = bornes::refusMontant(QStringLiteral("Créance"), solde, 15)) throw ErreurMetier(*refus);
    Client c;
    c.nom = nom.trimmed();
    c.telephone = telephone.trimmed();
    c.adresse = adresse.trimmed();
    c.typeClient = typeClient;
    c.solde = solde;
    SqlParams p{{QStringLiteral("nom"), c.nom},
                {QStringLiteral("telephone"), c.telephone},
                {QStringLiteral("adresse"), c.adresse},
                {QStringLiteral("type_client"), c.typeClient},
                {QStringLiteral("solde"), c.solde}};
    // Only noted inside the try block and raised after it, so a changed balance gets its own log
    // line and does not pass through the catch meant for database errors.
    bool soldeBouge = false;
    try {
        if (!id) {
            const DbResultat r =
                db_.query(QStringLiteral("INSERT INTO clients (nom, prenom, telephone, adresse, type_client, solde) "
                                         "VALUES (:nom, '', :telephone, :adresse, :type_client, :solde)"),
                          p);
            if (r.dernierId == 0) return std::nullopt;
            c.id = qint64(r.dernierId);
        } else {
            p.insert(QStringLiteral("id"), *id);
            // The balance is written over only while it is still the one the form showed.
            if (soldeLu) p.insert(QStringLiteral("lu"), *soldeLu);
            // Example: the form opened on 5000, then a payment of 2000 brought the row to 3000.
            // The condition solde = 5000 now matches nothing, so the payment is not undone by the
            // form's old figure, and the name and address stay unwritten too.
            const DbResultat maj =
                db_.query(QStringLiteral("UPDATE clients SET nom = :nom, prenom = '', telephone = :telephone, "
                                         "adresse = :adresse, type_client = :type_client, solde = :solde, "
                                         "updated_at = NOW() WHERE id = :id%1")
                              .arg(soldeLu ? QStringLiteral(" AND solde = :lu") : QString()),
                          p);
            // No affected row can also mean that the client is gone; the second read separates the
            // two, and only a client that still exists counts as a changed balance.
            if (soldeLu && maj.lignesAffectees == 0 &&
                !db_.query(QStringLiteral("SELECT id FROM clients WHERE id = :id"), {{QStringLiteral("id"), *id}})
                     .vide())
                soldeBouge = true;
            c.id = *id;
        }
    } catch (const std::exception& e) {
        journal::erreur("saveClient", e);
        throw;
    }
    // The flag is set only in the update branch, so the id is present here.
    if (soldeBouge) {
        journal::erreur("saveClient", QStringLiteral("client %1: balance changed since the form opened").arg(*id));
        throw SoldeClientModifieException();
    }
    return c;
}

// The result is true even when no row had this id; a failure is raised, never returned as false.
bool ClientsService::supprimerClient(qint64 clientId) {
    droits::exiger(session_, droits::kComptesClients, QStringLiteral("de supprimer un compte client"));
    try {
        db_.query(QStringLiteral("DELETE FROM clients WHERE id = :id"), {{QStringLiteral("id"), clientId}});
        return true;
    } catch (const std::exception& e) {
        journal::erreur("supprimerClient", e);
        throw;
    }
}

Client ClientsService::trouverOuCreerClient(const QString& nom, const QString& telephone) {
    // A credit sale at the till or the cashing-in opens the account of a name not yet known.
    droits::exigerUnDe(session_, {Droit::venteEncaisser, Droit::encaisserVentesEnAttente, Droit::comptesClients},
                       QStringLiteral("d'ouvrir un compte client"));
    if (const auto refus = bornes::refusControle(QStringLiteral("Nom du client"), nom.trimmed()))
        throw ErreurMetier(*refus);
    Client c;
    c.nom = nom.trimmed();
    c.telephone = telephone.trimmed();
    c.typeClient = QStringLiteral("ordinaire");
    try {
        // The name alone decides: a match is returned as stored, with its own telephone and
        // balance, and the telephone given here serves only to create. Inactive clients match too.
        const DbResultat trouve =
            db_.query(QStringLiteral("SELECT %1 FROM clients WHERE nom = :nom LIMIT 1").arg(kColonnesClient),
                      {{QStringLiteral("nom"), c.nom}});
        if (!trouve.vide()) return Client::fromJson(trouve.lignes.first());
        // Opened as 'ordinaire' with a zero balance, the type that saveVersement deletes once its
        // debt is paid off. The literal must stay equal to the typeClient set above, since the
        // returned client is not read back.
        const DbResultat cree =
            db_.query(QStringLiteral("INSERT INTO clients (nom, prenom, telephone, adresse, type_client, solde) "
                                     "VALUES (:nom, '', :tel, '', 'ordinaire', 0)"),
                      {{QStringLiteral("nom"), c.nom}, {QStringLiteral("tel"), c.telephone}});
        c.id = qint64(cree.dernierId);
        return c;
    } catch (const std::exception& e) {
        journal::erreur("trouverOuCreerClient", e);
        throw;
    }
}

QList<VersementClient> ClientsService::getVersementsClient(qint64 clientId) {
    QList<VersementClient> versements;
    try {
        const DbResultat r = db_.query(
            QStringLiteral("SELECT id, client_id, montant, mode_paiement, notes, created_at FROM versements_client "
                           "WHERE client_id = :cid ORDER BY created_at DESC, id DESC"),
            {{QStringLiteral("cid"), clientId}});
        for (const DbLigne& l : r.lignes) versements.append(VersementClient::fromJson(l));
    } catch (const std::exception& e) {
        journal::erreur("ClientsService.getVersementsClient", e);
        throw;
    }
    return versements;
}

// Only closed folios, and at most the 30 latest: totals added up from this list do not cover an
// older client's whole history.
QList<FolioResume> ClientsService::getFoliosClient(qint64 clientId) {
    QList<FolioResume> folios;
    try {
        const DbResultat r = db_.query(
            QStringLiteral("SELECT id, montant_total, montant_paye, created_at FROM folios "
                           "WHERE client_id = :cid AND statut = 'ferme' ORDER BY created_at DESC, id DESC LIMIT 30"),
            {{QStringLiteral("cid"), clientId}});
        for (const DbLigne& l : r.lignes) folios.append(FolioResume::fromJson(l));
    } catch (const std::exception& e) {
        journal::erreur("ClientsService.getFoliosClient", e);
        throw;
    }
    return folios;
}

bool ClientsService::saveVersement(qint64 clientId, Montant montant, const QString& mode, const QString& notes) {
    const qint64 userId =
        droits::exiger(session_, Droit::comptesClients, QStringLiteral("d'enregistrer un versement client"));
    // Agent and register are read once, before the transaction: the work below may be replayed
    // after a deadlock, and each run then writes the same values.
    const QString agentNom = session_.userNomComplet();
    const std::optional<qint64> caisseId = session_.caisseId();
    const QString caisseTexte = session_.caisseNom();
    if (montant.estNul()) throw ErreurMetier(QStringLiteral("Montant invalide"));
    // versements_client.montant: DECIMAL(15,2)
    if (const auto refus = bornes::refusMontant(QStringLiteral("Montant"), montant, 15)) throw ErreurMetier(*refus);
    if (mode != u"especes" && mode != u"mobile_money" && mode != u"carte")
        throw ErreurMetier(QStringLiteral("Mode de paiement inconnu : %1").arg(mode));

    try {
        // The gate runs its guard first, so a register being closed stops the payment before
        // anything is inserted. Statements inside must go through `c`, not db_, to belong to the
        // transaction, and must bear being run again from the start.
        caisse::ecrire(db_, caisseId, [&](SqlExecuteur& c) {
            const SqlParams client{{QStringLiteral("cid"), clientId}};
            // created_at is left to the table's default. Without a register the payment is still
            // stored, with a null caisse_id.
            c.executer(QStringLiteral("INSERT INTO versements_client (client_id, montant, mode_paiement, notes, "
                                      "cree_par, agent_nom_cache, caisse_id, caisse_texte) VALUES (:cid, :montant, "
                                      ":mode, :notes, :uid, :anom, :caisse, :ctxt)"),
                       {{QStringLiteral("cid"), clientId},
                        {QStringLiteral("montant"), montant},
                        {QStringLiteral("mode"), mode},
                        {QStringLiteral("notes"), notes},
                        {QStringLiteral("uid"), userId},
                        {QStringLiteral("anom"), nulSiVide(agentNom)},
                        {QStringLiteral("caisse"), caisseId},
                        {QStringLiteral("ctxt"), nulSiVide(caisseTexte)}});
            // A client deleted meanwhile (a settled walk-in) matches no row: its payment would show in
            // no account.
            try {
                // Negated because the balance is what the client owes: with 5000 owed, a payment
                // of 2000 leaves 3000.
                mouvementerSolde(c, clientId, -montant);
            } catch (const RefusBloc&) {
                // Leaving the work by an exception rolls back the payment row inserted above, and
                // the caller gets a sentence it can show instead of the block's refusal.
                throw ErreurMetier(QStringLiteral("Ce client n'existe plus : le versement n'est pas enregistré."));
            }
            c.executer(QStringLiteral("UPDATE clients SET updated_at = NOW() WHERE id = :cid"), client);
            // Must come after the balance change, whose result it tests. A walk-in who owed 2000
            // and pays 2000 reaches 0 and is removed; ABS keeps one whose balance is negative, and
            // clients of other types stay even at zero.
            c.executer(QStringLiteral("DELETE FROM clients WHERE id = :cid AND type_client = 'ordinaire' "
                                      "AND ABS(solde) < 0.01"),
                       client);
        });
        return true;
    } catch (const std::exception& e) {
        // The gate's refusal passes here as well; the bare throw keeps its type, so a caller can
        // still catch CaisseVerrouilleeException apart from other errors.
        journal::erreur("saveVersement", e);
        throw;
    }
}
