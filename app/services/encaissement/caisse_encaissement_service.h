#pragma once
// Cashing pending sales in at a register: the list a register sees, the advisory row lock that keeps
// two cashiers off one sale (10 minutes by the server's clock), and the grouped cashing that closes
// one or several pending sales and writes their payment in one transaction. Double cashing is
// prevented by the status-guarded close and its row count, not by the row lock.

#include "models/avoir.h"
#include "models/vente.h"
#include "models/vente_attente.h"
#include "platform/erreurs.h"
#include "services/commandes/vente_en_attente_service.h"
#include "services/commun/ecriture_avoir.h"

#include <QList>
#include <QString>

#include <optional>

class Horloge;

class DatabaseService;
class SessionUtilisateur;

// A grouped cashing to record; its author (id and full name) and its register are the signed-in user's,
// taken from the session.
struct EncaissementGroupe {
    std::optional<qint64> clientId;
    QString clientNom;
    QList<qint64> venteIds;  // repeated ids count once
    Montant detteReglee;
    Montant montantCarte;
    Montant montantEspeces;
    Montant montantMobile;
    Montant montantPaye;  // everything handed over, change included
    Montant remise;
    QString modePaiement = QStringLiteral("cash");  // "cash" or "credit"
    Montant soldeUtilise;
    Montant versCompte;
};

// What a whole cashing gave: the payment folio (none for an empty list); for a walk-in's overpayment
// kept by the shop, its credit note, stored with the cashing.
struct ResultatEncaissement {
    std::optional<qint64> id;
    bool avoirDu = false;        // a credit note was owed
    std::optional<Avoir> avoir;  // made
};

// The rows one cashing stored: its payment folio and its change credit note.
struct EncaissementEcrit {
    qint64 id = 0;
    std::optional<qint64> avoirId;
};

// A cashing refused because a colleague cashed or cancelled one of its sales meanwhile; nothing written.
class VentesDejaTraiteesException : public ErreurMetier {
public:
    VentesDejaTraiteesException()
        : ErreurMetier(QStringLiteral("Ces ventes ont déjà été traitées par un autre poste.")) {}
};

struct ResultatSelection {
    bool success = false;
    QString message;
};

class CaisseEncaissementService {
public:
    CaisseEncaissementService(DatabaseService& db, const SessionUtilisateur& session)
        : db_(db), session_(session), venteEnAttenteService_(db, session) {}

    // Oldest first; with routing "choisie" only the register's own and the unrouted sales. A failed read
    // throws its DbErreur (logged): the screen keeps the list it shows.
    QList<VenteAEncaisser> getVentesEnAttente(std::optional<qint64> caisseId, const QString& routage);

    // A sale is taken and given back in the signed-in user's name, who must hold the cashing-in's
    // right (DroitRefuseException otherwise).
    ResultatSelection selectionner(qint64 folioId);
    void deselectionner(qint64 folioId);
    QList<LigneVente> getLignesVente(qint64 folioId) { return venteEnAttenteService_.getLignesVente(folioId); }

    // The new payment folio's id, in the signed-in user's name; nothing for an empty list. Throws, nothing
    // written in every case: VentesDejaTraiteesException (one of the sales is no longer pending),
    // CaisseVerrouilleeException (register being closed), DroitRefuseException and EncaissementException.
    std::optional<qint64> encaisserGroupe(const EncaissementGroupe& g);
    // The whole cashing of the screen: a credit cashing for a name without an account first finds or
    // opens it (EncaissementException when it cannot, nothing cashed), then encaisserGroupe with the
    // credit note of the change a walk-in leaves with the shop, in the same transaction (both are stored
    // or neither), its expiry dated by `horloge`. Throws as encaisserGroupe does; a database failure
    // comes out as the DbErreur it is.
    ResultatEncaissement encaisser(EncaissementGroupe g, const Horloge& horloge);

    // In the signed-in user's name, a waiter's order aimed at their register counting as theirs.
    ResultatAnnulation annuler(qint64 folioId, bool force) {
        return venteEnAttenteService_.annulerVenteEnAttente(folioId, force, true);
    }

private:
    std::optional<EncaissementEcrit> _encaisserGroupe(const EncaissementGroupe& g,
                                                      const std::optional<AvoirMonnaie>& avoirMonnaie);

    DatabaseService& db_;
    const SessionUtilisateur& session_;
    VenteEnAttenteService venteEnAttenteService_;
};
