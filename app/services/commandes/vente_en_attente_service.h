#pragma once
// Pending sales: served at once, paid later. One "commande" folio "en_attente" with its lines; its
// stock leaves the shop when it is recorded and comes back only when it is cancelled. A light object
// over the shared DatabaseService and the signed-in session, without state of its own.
//
// Creating and cancelling are each one transaction: the folio, every line with its guarded stock
// decrement and movement commit together, or nothing does.

#include "models/vente.h"
#include "models/vente_attente.h"

#include <QList>
#include <QString>

#include <optional>

class DatabaseService;
class SessionUtilisateur;

// A pending sale to record; its author (id and full name) is the signed-in user, taken from the session,
// and so is the waiter of an order a waiter sends ("serveur" origin).
struct NouvelleVenteEnAttente {
    QString clientNom;
    QList<LigneVente> lignes;
    std::optional<qint64> serveurId;  // the waiter a cashier names; unused for a waiter's own order
    QString serveurNom;
    std::optional<qint64> caisseCibleId;
    std::optional<qint64> clientId;
    QString clientTelCache;
    QString origineCommande = QStringLiteral("caissier");  // or "serveur"
};

class VenteEnAttenteService {
public:
    VenteEnAttenteService(DatabaseService& db, const SessionUtilisateur& session) : db_(db), session_(session) {}

    // The new folio id, in the signed-in user's name; nothing for an empty basket. Throws, nothing stored:
    // StockInsuffisantException, VenteRefuseeException (a quantity of 0 or less), DroitRefuseException
    // (nobody signed in, no right to sell or take orders) and DbErreur for any failure of the database
    // (logged).
    std::optional<qint64> creerVenteEnAttente(const NouvelleVenteEnAttente& vente);

    // In the signed-in user's name, who must hold the cashing-in's or the order journal's right
    // (DroitRefuseException otherwise); every other outcome is in the result. `force` skips the
    // creator check, and counts only for an administrator. With `caisseDuDemandeur` a waiter's order
    // aimed at the signed-in user's register may be cancelled as well.
    ResultatAnnulation annulerVenteEnAttente(qint64 folioId, bool force, bool caisseDuDemandeur = false);

    // Reads: empty on failure (logged).
    QList<LigneVente> getLignesVente(qint64 folioId);
    QList<CommandeServeur> getMesCommandesServeur(qint64 userId);
    QList<CommandeServeur> getCommandesServeurAImprimer();
    QList<CommandeServeur> getCommandesServeurImprimees();  // at most 50, the latest printed first

    // Failures are logged and swallowed: the order then stays among those to print.
    void marquerCommandeImprimeeAuto(qint64 folioId);

private:
    QList<CommandeServeur> lireCommandes(const QString& filtre, const QString& ordre, const SqlParams& params,
                                         const char* operation);

    DatabaseService& db_;
    const SessionUtilisateur& session_;
};
