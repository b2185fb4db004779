#pragma once
// The settlement of a direct sale or of a cashing-in, as one computation: from the total after
// discount, the client's credit and the debt it includes, the amount received and its parts, the
// amount kept for the client and the mode, it gives what is due, paid, left unpaid, overpaid and
// handed back, the payment rows by mode, and the first rule the entries break. The till, the
// cashing-in and both sale services compute with it, so that what a screen shows and checks is what
// the service stores. Pure: no database, no widget.

#include "models/vente.h"
#include "platform/montant.h"

#include <QList>
#include <QString>

namespace reglement {

// Which screen asks: each words its refusals in its own sentences.
enum class Guichet { vente, encaissement };

// The rules, in the order they are checked.
enum class Refus {
    aucun,
    montantInsuffisant,  // mode "cash" and the amount received below the due
    avanceTropForte,     // mode "credit" and the advance reaching the due
    repartition,         // Mobile Money + card above the amount received (0.01 tolerated)
    gardeExcessive,      // more kept for the client than was overpaid
};

struct Entree {
    Montant total;             // after discount, before the client's credit
    Montant creditDisponible;  // the client's credit (the opposite of a negative balance), 0 without
    Montant detteIncluse;      // the client's debt paid with this settlement
    Montant recu;              // the amount received, change included
    Montant especes, mobile, carte;
    Montant garde;        // part of the overpayment left with the shop (on account or as a credit note)
    bool credit = false;  // mode "credit": the unpaid rest goes on the client's account
    Guichet guichet = Guichet::vente;
};

struct Reglement {
    Montant total;          // held at 0 or more, whole FCFA
    Montant creditUtilise;  // the credit available, at most the total
    Montant du;             // total − credit used + debt included, at 0 or more, whole FCFA
    Montant paye;           // the amount received
    Montant reste;          // due − paid, at 0 or more: in mode "credit" what goes on account
    Montant tropPercu;      // paid − due, at 0 or more
    Montant rendu;          // overpaid − kept, at 0 or more: the change handed back
    // What each mode keeps once the overpayment is taken off (vente::repartirPaiement).
    QList<vente::PartPaiement> parts;
    Refus refus = Refus::aucun;
    QString titre;  // the refusal's title and sentence, empty when accepted
    QString texte;

    bool accepte() const { return refus == Refus::aucun; }
    // What the client's account owes more once this settlement is stored (mode "credit").
    Montant impaye(bool credit) const { return credit ? reste : Montant(); }
};

Reglement regler(const Entree& e);

// The discount's two fields, as the till and the cashing-in keep them in step. The percent typed gives
// total × p ÷ 100, held between 0 and the total, rounded once to whole FCFA (halves away from zero);
// nothing without a total above 0.
Montant remiseDepuisPourcentage(const Pourcentage& p, Montant total);
// The amount typed gives its share of the total, without upper limit (a discount above the total is
// above 100 %, while the discount counted stays held to the total); 0 without a total above 0.
Pourcentage pourcentageDeRemise(Montant remise, Montant total);

}  // namespace reglement
