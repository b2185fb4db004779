#pragma once
// The records of the sale road shared by the till, the pending sales and the printed forms: one basket
// line (`LigneVente`), the stock shortage raised inside a sale's transaction, and the pure arithmetic
// of a direct sale (net total, amount due, stored payment mode, split of the payment by mode with the
// change taken off cash first). Amounts are exact hundredths; nothing here touches the database.

#include "models/stock.h"
#include "platform/erreurs.h"
#include "platform/montant.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <exception>

// One basket or receipt line. `quantite` is always in units, also for a line sold by the crate.
struct LigneVente {
    StockProduit produit;
    Quantite quantite;
    Montant prixUnitaire;
    bool venteEnLot = false;

    Montant montant() const { return prixUnitaire * quantite; }
};

// A guarded stock decrement changed no row; the whole transaction was rolled back. The screen shows
// message() unchanged.
class StockInsuffisantException : public ErreurMetier {
public:
    using ErreurMetier::ErreurMetier;
};

// A sale refused before or while it is written, nothing stored: a line without quantity, or a debt
// that would belong to no client account.
class VenteRefuseeException : public ErreurMetier {
public:
    using ErreurMetier::ErreurMetier;
};

namespace vente {

inline constexpr char kModeEspeces[] = "especes";
inline constexpr char kModeMobile[] = "mobile";
inline constexpr char kModeCarte[] = "carte";
inline constexpr char kModeMixte[] = "mixte";
inline constexpr char kModeCredit[] = "credit";

// What a sale asks for is a whole FCFA figure: a weighed line or an amount label can leave hundredths
// in the basket, so the net total and the amount due are rounded here (halves away from zero), once,
// and every screen, check and stored total reads them from these functions.
Montant arrondiFcfa(Montant m);
// brut − discount, held between 0 and brut, rounded to whole FCFA.
Montant totalNet(Montant brut, Montant remise);
// net − client credit used, held between 0 and net, rounded to whole FCFA.
Montant montantDu(Montant net, Montant soldeUtilise);

struct Montants {
    Montant brut;  // sum of the line amounts, exact
    Montant net;   // totalNet
    Montant du;    // montantDu
};
Montants calculerMontants(const QList<LigneVente>& lignes, Montant remise, Montant soldeUtilise);

// The payment folio's mode: "credit" for a sale partly on account, else by the parts above 0 in the
// order cash, Mobile Money, card: none "especes", one its code, several "mixte".
QString modePaiementStocke(const QString& modePaiement, Montant especes, Montant mobile, Montant carte);

struct PartPaiement {
    QString mode;  // "especes", "mobile", "carte"
    Montant montant;
    bool operator==(const PartPaiement&) const = default;
};
// What each mode keeps once the change (received − due) is handed back from cash, then Mobile Money,
// then card. Without any part the whole amount received counts as cash. Only parts above 0, in the
// order cash, Mobile Money, card; nothing when nothing was received.
QList<PartPaiement> repartirPaiement(Montant montantPaye, Montant du, Montant especes, Montant mobile, Montant carte);

QString messageStockInsuffisant(const QString& produit);
// The client's credit applied at the till is no longer stored (another sale used it).
QString messageCreditClientUtilise();

}  // namespace vente
