#pragma once
// The direct sale: the sellable products for the till, the recording of one sale (basket, client,
// discount, split payment) in a single transaction, and the products of the day. A light object over
// the shared DatabaseService and the signed-in session, without state of its own.
//
// A recorded sale is all or nothing: the payment folio, the order folio, every line with its guarded
// stock decrement and "sortie" movement, the client's balance and the payment rows commit together.

#include "models/stock.h"
#include "models/vente.h"
#include "services/commun/ecriture_avoir.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class DatabaseService;
class SessionUtilisateur;

// What the till hands over to record one sale, in the order of the sale's arguments. The author (id and
// full name) and the register are the signed-in user's, taken by the service from its session.
struct VenteDirecte {
    std::optional<qint64> clientId;  // nothing for a walk-in sale
    QList<LigneVente> lignes;
    QString modePaiement = QStringLiteral("cash");  // "cash" (paid in full) or "credit"
    Montant montantCarte;
    Montant montantEspeces;
    Montant montantMobile;
    Montant montantPaye;    // amount received
    Montant montantRemise;  // discount
    Montant soldeUtilise;   // client credit used to pay
    std::optional<qint64> serveurId;
    QString serveurNom;
    Montant versCompte;  // overpayment put on the client's account
    // A walk-in who leaves the change with the shop: its credit note, written with the sale (never with
    // a client, whose account keeps the overpayment).
    std::optional<AvoirMonnaie> avoirMonnaie;
};

struct VenteEnregistree {
    qint64 commandeId = 0;          // the order folio
    qint64 encaissementId = 0;      // the payment folio
    QDateTime createdAt{};          // the payment folio's stored time, the one its receipt prints
    std::optional<qint64> avoirId;  // the change credit note stored with it
};

class VenteService {
public:
    VenteService(DatabaseService& db, const SessionUtilisateur& session) : db_(db), session_(session) {}

    // Active products by name, with their picture only when asked; empty on failure.
    QList<StockProduit> getProduits(bool avecImage = false);

    // Records the sale in the signed-in user's name, with its change credit note when one is asked;
    // nothing for an empty basket (nothing to store).
    // Throws, with nothing stored: DbErreur (the database failed or refused; logged), DroitRefuseException
    // (no right to sell), VenteRefuseeException (a line of quantity 0 or less, a client id that names no
    // account, a debt without client), CaisseVerrouilleeException (register being closed; logged) and
    // StockInsuffisantException (a line that the shop stock no longer covers).
    std::optional<VenteEnregistree> saveVente(const VenteDirecte& vente);

    // Marks exactly these active products as available today (none when the list is empty). Throws
    // DroitRefuseException without the sale right, DbErreur (logged) when the database failed.
    void definirProduitsDuJour(const QList<qint64>& produitIds);

private:
    DatabaseService& db_;
    const SessionUtilisateur& session_;
};
