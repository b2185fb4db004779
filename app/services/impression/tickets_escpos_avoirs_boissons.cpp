// The ESC/POS tickets of drink credits: the consignation, its withdrawal and its exchange.

#include "services/impression/tickets_escpos.h"

#include "core/utils/formatters.h"
#include "services/impression/cadre_escpos.h"
#include "models/avoir_boisson.h"
#include "services/avoirs_boissons/tickets_avoirs_boissons_pdf.h"

namespace ticketsescpos {

// Drink credits: quantities as the screens write them ("1,5"), amounts in whole units.
QByteArray construireConsignation(const AvoirBoissonConsignation& cons, const ConfigCave& boutique,
                                  const TicketPrinterConfig& c) {
    // The ticket is written top to bottom in call order, so moving a call moves its line on the
    // paper. fin() comes last because its result is what the caller receives.
    Ticket t(c);
    const Styles& s = t.s();
    t.ouverture(boutique, QStringLiteral("TICKET DE CONSIGNATION"));
    t.numeroEtDate(QStringLiteral("N. : ") + cons.numero(), cons.createdAt);
    // The expiry date is optional. Without one the whole line is left out, and the date is read
    // only behind this test.
    if (cons.dateExpiration) t.ligne(QStringLiteral("Valable jusqu'au : ") + _dDate(*cons.dateExpiration), s.texte());
    t.ligne(QStringLiteral("Client : ") + cons.clientNom, s.texte());
    t.ligne(QStringLiteral("Caissier : ") + (cons.agentNom.isEmpty() ? QStringLiteral("-") : cons.agentNom), s.texte());
    t.tetesColonnes();
    Montant total;
    for (const AvoirBoisson& l : cons.lignes) {
        // A line with no unit price is taken at a zero amount: it still prints with its quantity,
        // and adds nothing to the total.
        const Montant pu = l.prixUnitaire.value_or(Montant());
        t.article(l.boissonNom, consignations::texteSaisie(l.quantite), pu, pu * l.quantite);
        // The total adds the same product the row has just shown, so both must change together. A
        // quantity of 1.5 at 1000 prints 1500 and adds 1500.
        total += pu * l.quantite;
    }
    t.regle();
    t.ligne(QStringLiteral("Total : ") + t.montant(total), s.gras(escpos::Alignement::droite));
    if (!cons.notes.isEmpty()) t.ligne(QStringLiteral("Notes : ") + cons.notes, s.texte());
    t.regle();
    t.ligne(QStringLiteral("Ce ticket fait foi de la consignation — à présenter pour tout retrait, total ou partiel."),
            s.texte(escpos::Alignement::centre));
    t.pied(false);
    return t.fin();
}

// Builds the withdrawal ticket with its own four-column table instead of tetesColonnes() and
// article(), because each row must also tell what remains on deposit after the withdrawal. No
// total is summed here; the closing sentence is worked out from the same lines.
QByteArray construireDeconsignation(const DeconsignationReimpression& d, const ConfigCave& boutique,
                                    const TicketPrinterConfig& c) {
    Ticket t(c);
    const Styles& s = t.s();
    const Taille col = s.colonnes();
    t.ouverture(boutique, QStringLiteral("TICKET DE DÉCONSIGNATION"));
    t.numeroEtDate(QStringLiteral("N. : ") + d.numero, d.date);
    t.ligne(QStringLiteral("Client : ") + d.clientNom, s.texte());
    t.ligne(QStringLiteral("Caissier : ") + (d.agentNom.isEmpty() ? QStringLiteral("-") : d.agentNom), s.texte());
    t.regle();
    // The widths share out the 12 units of a row: 5 + 2 + 3 + 2 = 12. A wider column has to take
    // its units from another, and the rows below must repeat the same widths and alignments to
    // stay under their heads.
    t.g().ligneColonnes({{QStringLiteral("Designation"), 5, escpos::Alignement::gauche, true, col},
                         {QStringLiteral("Remis"), 2, escpos::Alignement::centre, true, col},
                         {QStringLiteral("Montant"), 3, escpos::Alignement::droite, true, col},
                         {QStringLiteral("Reste"), 2, escpos::Alignement::droite, true, col}});
    t.regle();
    // The amount is the value of the quantity withdrawn, not of what is left: 2 withdrawn at 500
    // with 3 remaining prints 2, 1000 and 3.
    for (const LigneDeconsignation& l : d.lignes)
        t.g().ligneColonnes({{plier(l.boissonNom), 5, escpos::Alignement::gauche, false, col},
                             {consignations::texteSaisie(l.quantite), 2, escpos::Alignement::centre, false, col},
                             {texteMontant(l.prixUnitaire * l.quantite, StyleMontant::ticket), 3,
                              escpos::Alignement::droite, false, col},
                             {consignations::texteSaisie(l.reste), 2, escpos::Alignement::droite, false, col}});
    t.regle();
    // The sentence comes from the PDF ticket's function, so a change of wording there shows on the
    // roll too.
    t.ligne(avoir_boisson_ticket_pdf::phraseDeconsignation(d.lignes), s.texte(escpos::Alignement::centre));
    t.pied(false);
    return t.fin();
}

// Prints the goods given back, then the goods taken, each as its own table, and adds up both sides
// on the way. The two values and the settlement sentence follow once both tables are done.
QByteArray construireEchangeBoisson(const EchangeBoissonReimpression& e, const ConfigCave& boutique,
                                    const TicketPrinterConfig& c) {
    Ticket t(c);
    const Styles& s = t.s();
    t.ouverture(boutique, QStringLiteral("TICKET D'ÉCHANGE"));
    // The number printed is the consignation's, while the date is that of the exchange.
    t.numeroEtDate(QStringLiteral("N. : ") + e.numeroConsignation, e.date);
    t.ligne(QStringLiteral("Client : ") + e.clientNom, s.texte());
    t.ligne(QStringLiteral("Caissier : ") + (e.agentNom.isEmpty() ? QStringLiteral("-") : e.agentNom), s.texte());
    Montant rendue, reprise;
    // One lambda prints either side: title, column heads, then rows. It adds each row's amount to
    // the sum passed by reference, so rows of 1000 and 500 leave that sum at 1500.
    auto produits = [&](const QString& titre, const QList<LigneEchange>& lignes, Montant& somme) {
        t.ligne(titre, s.gras());
        t.tetesColonnes();
        for (const LigneEchange& l : lignes) {
            t.article(l.nom, consignations::texteSaisie(l.quantite), l.prixUnitaire, l.montant());
            somme += l.montant();
        }
    };
    // Both calls must come before the value lines below, which would otherwise print the sums
    // still at their starting value.
    produits(QStringLiteral("Produit(s) rendu(s)"), e.lignesDonnees, rendue);
    produits(QStringLiteral("Produit(s) repris"), e.lignesRecues, reprise);
    t.regle();
    t.ligne(QStringLiteral("Valeur rendue : ") + texteMontant(rendue, StyleMontant::ticket) + QStringLiteral(" FCFA"),
            s.texte(escpos::Alignement::droite));
    t.ligne(QStringLiteral("Valeur reprise : ") + texteMontant(reprise, StyleMontant::ticket) + QStringLiteral(" FCFA"),
            s.texte(escpos::Alignement::droite));
    t.ligne(avoir_boisson_ticket_pdf::phraseReglement(e), s.gras());
    t.regle();
    t.pied(false);
    return t.fin();
}

}  // namespace ticketsescpos
