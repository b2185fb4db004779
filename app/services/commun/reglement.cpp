/*
 * Works out one settlement in a single pass and keeps no state between calls. regler first fills
 * in the amounts, in an order where later ones are built from earlier ones, then has the entries
 * checked against them. A refusal neither stops nor undoes the computation: the result keeps its
 * figures and also carries the first broken rule with its title and sentence. The two discount
 * helpers stand apart and convert between an amount and a percentage.
 */
#include "services/commun/reglement.h"

#include "core/utils/formatters.h"

#include <algorithm>

namespace reglement {

namespace {

Montant positif(Montant m) { return std::max(m, Montant()); }

// Returns nothing, so that verifier can write `return refuser(...)` and leave at the first broken
// rule, before a later one overwrites it.
void refuser(Reglement& r, Refus refus, const QString& titre, const QString& texte) {
    r.refus = refus;
    r.titre = titre;
    r.texte = texte;
}

// The first rule broken, worded for the screen that asks.
void verifier(const Entree& e, Reglement& r) {
    const bool vente = e.guichet == Guichet::vente;
    const QString montantIncorrect = QStringLiteral("Montant incorrect");
    if (!e.credit && r.paye < r.du)
        return refuser(r, Refus::montantInsuffisant, montantIncorrect,
                       vente ? QStringLiteral("Montant insuffisant. Saisissez un montant ≥ au total (") +
                                   Formatters::fcfa(r.du) + QStringLiteral(") ou passez en mode Crédit.")
                             : QStringLiteral("Montant insuffisant. Saisissez au moins ") + Formatters::fcfa(r.du) +
                                   QStringLiteral(", ou passez en mode Crédit."));
    // Cash and credit part exactly at the due: with 10 000 due, 10 000 received passes in cash and
    // is refused on credit. With nothing due, an advance of 0 already reaches it, so credit is
    // refused.
    if (e.credit && r.paye >= r.du)
        return refuser(r, Refus::avanceTropForte, montantIncorrect,
                       vente ? QStringLiteral("En mode Crédit, l'avance doit être inférieure au total. Pour un "
                                              "paiement complet, utilisez le mode Cash.")
                             : QStringLiteral("En mode Crédit, l'avance doit être inférieure au total. Utilisez "
                                              "Comptant pour un paiement complet."));
    if (r.paye > Montant() && e.mobile + e.carte > r.paye + Montant::centimes(1))
        return refuser(r, Refus::repartition, QStringLiteral("Répartition incorrecte"),
                       QStringLiteral("La répartition Mobile + Carte dépasse le montant reçu (") +
                           Formatters::fcfa(r.paye) + QStringLiteral(")."));
    // What is kept for the client comes out of the overpayment: more would be money never received.
    if (e.garde > r.tropPercu)
        return refuser(r, Refus::gardeExcessive, montantIncorrect,
                       vente ? QStringLiteral("Le montant gardé (") + Formatters::fcfa(e.garde) +
                                   QStringLiteral(") dépasse le trop-perçu (") + Formatters::fcfa(r.tropPercu) +
                                   QStringLiteral(").")
                             : QStringLiteral("L'avoir ne peut pas dépasser la monnaie à rendre (") +
                                   Formatters::fcfa(r.tropPercu) + QStringLiteral(")."));
}

}  // namespace

Reglement regler(const Entree& e) {
    Reglement r;
    r.total = vente::arrondiFcfa(positif(e.total));
    // std::clamp needs its bounds in order, which holds because the total has just been raised to
    // 0 or more. A negative credit counts as none.
    r.creditUtilise = std::clamp(e.creditDisponible, Montant(), r.total);
    // Total 10 000, credit 3 000 and debt 2 000 give 9 000 due; 10 000 received with 400 kept
    // leaves 1 000 overpaid and 600 handed back.
    r.du = vente::arrondiFcfa(positif(r.total - r.creditUtilise + positif(e.detteIncluse)));
    r.paye = e.recu;
    r.reste = positif(r.du - r.paye);
    r.tropPercu = positif(r.paye - r.du);
    r.rendu = positif(r.tropPercu - e.garde);
    r.parts = vente::repartirPaiement(r.paye, r.du, e.especes, e.mobile, e.carte);
    verifier(e, r);
    return r;
}

Montant remiseDepuisPourcentage(const Pourcentage& p, Montant total) {
    if (total <= Montant()) return Montant();
    return std::clamp(p, Pourcentage(), Pourcentage::cent()).de(total);
}

Pourcentage pourcentageDeRemise(Montant remise, Montant total) { return Pourcentage::part(remise, total); }

}  // namespace reglement
