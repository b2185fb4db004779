#pragma once
// Cashing pending sales in at a register: the list a register sees, the advisory row lock that keeps
// two cashiers off one sale (10 minutes by the server's clock), and the grouped cashing that closes
// one or several pending sales and writes their payment in one transaction. Double cashing is
// prevented by the status-guarded close and its row count, not by the row lock.

#include "models/vente.h"
#include "models/vente_attente.h"
#include "services/vente_en_attente_service.h"

#include <QList>
#include <QString>

#include <optional>

class DatabaseService;
class SessionUtilisateur;

struct EncaissementGroupe {
    QString agentNom;
    std::optional<qint64> caisseId;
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
    qint64 userId = 0;
    Montant versCompte;
};

struct ResultatSelection {
    bool success = false;
    QString message;
};

class CaisseEncaissementService {
public:
    CaisseEncaissementService(DatabaseService& db, const SessionUtilisateur& session)
        : db_(db), session_(session), venteEnAttenteService_(db, session) {}

    // Oldest first; with routing "choisie" only the register's own and the unrouted sales.
    QList<VenteAEncaisser> getVentesEnAttente(std::optional<qint64> caisseId, const QString& routage);

    ResultatSelection selectionner(qint64 folioId, qint64 userId);
    void deselectionner(qint64 folioId, qint64 userId);
    QList<LigneVente> getLignesVente(qint64 folioId) { return venteEnAttenteService_.getLignesVente(folioId); }

    // The new payment folio's id; nothing for an empty list, or when one of the sales is no longer
    // pending (nothing written). Throws CaisseVerrouilleeException (register being closed),
    // DroitRefuseException and EncaissementException, nothing written in every case.
    std::optional<qint64> encaisserGroupe(const EncaissementGroupe& g);

    ResultatAnnulation annuler(qint64 folioId, std::optional<qint64> caisseId, bool force, qint64 userId) {
        return venteEnAttenteService_.annulerVenteEnAttente(folioId, force, userId, caisseId);
    }

private:
    DatabaseService& db_;
    const SessionUtilisateur& session_;
    VenteEnAttenteService venteEnAttenteService_;
};
