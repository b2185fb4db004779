#pragma once
// What the till shows around the recording of a sale: the payment dialog behind "Sans facture", the
// warnings of the cashing, the wait on the payment terminal, the print dialog of a recorded sale (ticket,
// preview, A4/A5 invoice), the target register and the order slip of a pending sale ("Facture"). Each
// ends by starting the till again once the chosen printing is done.

#include <QString>

#include <functional>
#include <optional>

class DialogueSuperpose;
class QWidget;
class VenteScreen;
struct BonCommandeVenteData;

namespace suitesvente {

// Gives the screen's finishing buttons their operations and shows what the sale state asks.
void brancher(VenteScreen* ecran);

// The payment dialog and the print question, built while the till is idle so that the first "Sans
// facture" only shows them.
void preparerPaiement(VenteScreen* ecran);
// The payment dialog of the current basket.
void ouvrirPaiement(VenteScreen* ecran);
// The questions, built unopened, their answers named "ignorer" or "annuler", "facture", "apercu" and
// "imprimer" and waiting for their operations. A recorded sale's, its sale number still to be set:
// "Ignorer", "Facture A4/A5", "Aperçu", "Imprimer".
DialogueSuperpose* questionImpression(QWidget* ecran);
// Its A4/A5 invoice: "Annuler", "Aperçu", "Imprimer".
DialogueSuperpose* questionFacture(QWidget* ecran);
// A recorded pending sale's order slip: "Ignorer", "Aperçu", "Imprimer".
DialogueSuperpose* questionBonCommande(QWidget* ecran, qint64 id);

// After a recorded sale: "Ignorer", "Facture A4/A5", "Aperçu", "Imprimer".
void dialogImpression(VenteScreen* ecran, qint64 encaissementId, qint64 commandeId);
// After a recorded pending sale: "Ignorer", "Aperçu", "Imprimer".
void dialogImpressionBonCommande(VenteScreen* ecran, const BonCommandeVenteData& bon);
// The registers the shop routes its pending sales to; nothing when the cashier leaves without a choice.
void demanderCaisseCible(VenteScreen* ecran, std::function<void(std::optional<qint64>)> choix);

}  // namespace suitesvente
