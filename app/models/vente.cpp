/*
 * Computes what a direct sale asks for and how its payment is recorded, without any stored state.
 * Amounts run in one direction: the exact line sum gives the rounded net, and that net, not the
 * gross, gives the amount due.
 */
#include "models/vente.h"

#include <algorithm>

namespace vente {

namespace {
// std::clamp requires its lower bound not to exceed the upper one, so a negative ceiling is raised
// to 0 first.
Montant borner(Montant v, Montant haut) { return std::clamp(v, Montant(), std::max(haut, Montant())); }
}  // namespace

Montant arrondiFcfa(Montant m) { return Montant::unites(m.arrondiUnites()); }

// A discount of 1200 on 1000 gives 0, and a negative discount cannot raise the total. Rounding
// comes last, so 999.60 without discount gives 1000, slightly above the gross.
Montant totalNet(Montant brut, Montant remise) { return arrondiFcfa(borner(brut - remise, brut)); }

Montant montantDu(Montant net, Montant soldeUtilise) { return arrondiFcfa(borner(net - soldeUtilise, net)); }

Montants calculerMontants(const QList<LigneVente>& lignes, Montant remise, Montant soldeUtilise) {
    Montants m;
    for (const LigneVente& l : lignes) m.brut += l.montant();
    m.net = totalNet(m.brut, remise);
    m.du = montantDu(m.net, soldeUtilise);
    return m;
}

QString modePaiementStocke(const QString& modePaiement, Montant especes, Montant mobile, Montant carte) {
    // Credit is tested first, so it wins even when some parts were paid.
    if (modePaiement == QLatin1String(kModeCredit)) return QString::fromLatin1(kModeCredit);
    QStringList modes;
    if (especes > Montant()) modes << QString::fromLatin1(kModeEspeces);
    if (mobile > Montant()) modes << QString::fromLatin1(kModeMobile);
    if (carte > Montant()) modes << QString::fromLatin1(kModeCarte);
    if (modes.isEmpty()) return QString::fromLatin1(kModeEspeces);
    if (modes.size() == 1) return modes.first();
    return QString::fromLatin1(kModeMixte);
}

QList<PartPaiement> repartirPaiement(Montant montantPaye, Montant du, Montant especes, Montant mobile, Montant carte) {
    if (montantPaye <= Montant()) return {};
    if (especes.estNul() && mobile.estNul() && carte.estNul()) especes = montantPaye;
    Montant rendu = std::max(montantPaye - du, Montant());
    QList<PartPaiement> parts;
    // Received 12000 for 10000 due, with 1500 cash and 10500 Mobile Money: the change of 2000
    // takes all the cash, then 500 from Mobile Money, which leaves one part of 10000.
    for (auto [mode, part] :
         {std::pair{kModeEspeces, especes}, std::pair{kModeMobile, mobile}, std::pair{kModeCarte, carte}}) {
        const Montant pris = std::clamp(rendu, Montant(), std::max(part, Montant()));
        part -= pris;
        rendu -= pris;
        if (part > Montant()) parts.append({QString::fromLatin1(mode), part});
    }
    return parts;
}

QString messageCreditClientUtilise() {
    return QStringLiteral(
        "Le crédit de ce client a déjà été utilisé par une autre vente : il ne couvre plus le crédit appliqué. "
        "Choisissez à nouveau le client pour voir son crédit actuel.");
}

QString messageStockInsuffisant(const QString& produit) {
    return QStringLiteral(
               "Stock insuffisant pour \"%1\" — un autre utilisateur vient peut-être de vendre le reste. "
               "Veuillez rafraîchir et réessayer.")
        .arg(produit);
}

}  // namespace vente
