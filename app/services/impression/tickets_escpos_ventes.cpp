// The ESC/POS tickets of sales: the receipt and the order slip.

#include "services/impression/tickets_escpos.h"

#include "core/utils/formatters.h"
#include "services/impression/cadre_escpos.h"
#include "models/recu_vente_data.h"

namespace ticketsescpos {

// Prints the amounts as the receipt data holds them. Only the line totals, the total before
// discount and the rest owed on a credit sale are worked out here.
QByteArray construireVente(const RecuVenteData& r, const TicketPrinterConfig& c) {
    Ticket t(c);
    const Styles& s = t.s();
    t.ouverture(r.config, QStringLiteral("RECU DE VENTE"));
    t.numeroEtDate(QStringLiteral("Recu N. : %1").arg(r.id), r.createdAt);
    t.ligne(QStringLiteral("Client : ") + r.clientNom, s.texte());
    if (!r.clientTel.isEmpty()) t.ligne(QStringLiteral("Contact : ") + r.clientTel, s.texte());
    const QString caissier = !r.caissierLogin.isEmpty() ? r.caissierLogin
                             : !r.caissier.isEmpty()    ? r.caissier
                                                        : QStringLiteral("-");
    t.ligne(QStringLiteral("Caissier : ") + caissier, s.texte());
    t.tetesColonnes();
    for (const LigneVente& l : r.lignes) {
        // qteEtPrix chooses the quantity and price to show, but the line's amount is still taken
        // from the raw prixUnitaire and quantite, so the way a lot is displayed does not change
        // what is charged.
        const auto [q, pu] = qteEtPrix(l);
        // A product sold by lots of 12 gets " (lot 12)" after its name. Both values go through a
        // single arg call, so a "%2" inside a product name is not taken for a placeholder.
        const QString nom = l.venteEnLot ? QStringLiteral("%1 (lot %2)").arg(l.produit.nom, qte(l.produit.qteParCasier))
                                         : l.produit.nom;
        t.article(nom, q, pu, l.prixUnitaire * l.quantite);
    }
    t.regle();
    const escpos::Alignement d = escpos::Alignement::droite;
    // totalRegler is already net of the discount, so the total before it is rebuilt by adding: a
    // net of 9000 with a discount of 1000 prints 10000 first.
    if (r.remise > Montant()) {
        const Montant base = r.totalRegler + r.remise;
        t.ligne(QStringLiteral("Total produits : ") + t.montant(base), s.texte(d));
        t.ligne(QStringLiteral("Remise (%1%) : -").arg(r.texteRemisePct()) + t.montant(r.remise), s.texte(d));
    }
    t.ligne(QStringLiteral("Net a payer : ") + t.montant(r.totalRegler), s.grandTotal(d));
    // Only the means of payment with an amount above zero are listed, joined by " + "; a sale with
    // none of them prints a dash.
    QStringList parts;
    if (r.especes > Montant()) parts << QStringLiteral("Especes ") + texteMontant(r.especes, StyleMontant::ticket);
    if (r.mobile > Montant()) parts << QStringLiteral("Mobile ") + texteMontant(r.mobile, StyleMontant::ticket);
    if (r.carte > Montant()) parts << QStringLiteral("Carte ") + texteMontant(r.carte, StyleMontant::ticket);
    t.ligne(
        QStringLiteral("Regle par : ") + (parts.isEmpty() ? QStringLiteral("-") : parts.join(QStringLiteral(" + "))),
        s.texte(d));
    if (r.modePaiement == u"credit") {
        // Floored at zero, so an advance of 12000 on a net of 10000 shows nothing left to pay
        // instead of -2000.
        const Montant reste = std::max(Montant(), r.totalRegler - r.montantPaye);
        t.ligne(QStringLiteral("Avance payee : ") + t.montant(r.montantPaye), s.texte(d));
        t.ligne(QStringLiteral("Reste a payer : ") + t.montant(reste), s.gras(d));
    } else {
        t.ligne(QStringLiteral("Paye : ") + t.montant(r.montantPaye), s.texte(d));
        t.ligne(QStringLiteral("Rendu : ") + t.montant(r.montantRendu), s.texte(d));
        if (r.versCompte > Montant())
            t.ligne((r.clientStandard ? QStringLiteral("Avoir") : QStringLiteral("Vers compte")) +
                        QStringLiteral(" : ") + t.montant(r.versCompte),
                    s.texte(d));
    }
    t.regle();
    t.pied(false);
    return t.fin();
}

// The slip shares the receipt's line display but names the product without its lot size.
QByteArray construireBonCommandeVente(const BonCommandeVenteData& b, const TicketPrinterConfig& c) {
    Ticket t(c);
    const Styles& s = t.s();
    t.ouverture(b.config, QStringLiteral("BON DE COMMANDE"));
    t.numeroEtDate(QStringLiteral("N. : F%1").arg(b.id), b.createdAt);
    t.ligne(QStringLiteral("Client : ") + b.clientNom, s.texte());
    t.ligne(QStringLiteral("Vendeur : ") + (b.caissier.isEmpty() ? QStringLiteral("-") : b.caissier), s.texte());
    t.tetesColonnes();
    for (const LigneVente& l : b.lignes) {
        const auto [q, pu] = qteEtPrix(l);
        t.article(l.produit.nom, q, pu, l.prixUnitaire * l.quantite);
    }
    t.regle();
    // The total comes from montantTotal(), not from the loop above, so both must keep the same
    // calculation.
    t.ligne(QStringLiteral("TOTAL : ") + t.montant(b.montantTotal()), s.grandTotal());
    t.regle();
    t.ligne(QStringLiteral("EN ATTENTE DE PAIEMENT"), s.gras(escpos::Alignement::centre));
    t.pied(true);
    return t.fin();
}

}  // namespace ticketsescpos
