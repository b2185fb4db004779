/*
 * Builds one ranking row, keeping the rank given by the caller and deriving the average basket
 * from the total and the sales count.
 */
#include "models/performance_client.h"

#include "models/lecture_ligne.h"

PerformanceClient PerformanceClient::fromJson(const DbLigne& l, int rang) {
    PerformanceClient p;
    p.rang = rang;
    p.nom = lecture::texte(l, {"nom"});
    p.telephone = lecture::texte(l, {"telephone"});
    p.nbVentes = lecture::entier(l, {"nb_ventes"});
    p.montantTotal = lecture::montant(l, {"montant_total"});
    p.montantPaye = lecture::montant(l, {"montant_paye"});
    p.solde = lecture::montant(l, {"solde"});
    if (p.nbVentes >= 1) {
        // Half away from zero, to the hundredth: the fraction is kept for the display's rounding.
        const int64_t c = p.montantTotal.enCentimes();
        const int64_t n = p.nbVentes;
        const int64_t q = c / n, r = c % n;
        // Division truncates toward zero, so the remainder carries the sign of c: 500 over 3 gives
        // 166 remainder 2, then 167; -500 gives -167.
        const int64_t arrondi = (2 * (r < 0 ? -r : r) >= n) ? (c < 0 ? q - 1 : q + 1) : q;
        p.panierMoyen = Montant::centimes(arrondi);
    }
    return p;
}
