// The ESC/POS tickets of returns: the credit note, the return and the product exchange.

#include "services/impression/tickets_escpos.h"

#include "core/utils/formatters.h"
#include "services/impression/cadre_escpos.h"
#include "models/avoir.h"
#include "models/echange_produit.h"
#include "models/recu_vente_data.h"
#include "services/retours/tickets_retours_pdf.h"

namespace ticketsescpos {

// The shop comes in as its own argument because the credit note's data is read here without any
// shop settings, whereas the two builders below take theirs from the config inside their data.
// That is why the heading is made with entete and a separate title line instead of ouverture.
QByteArray construireAvoir(const Avoir& a, const ConfigCave& boutique, const TicketPrinterConfig& c) {
    Ticket t(c);
    const Styles& s = t.s();
    t.entete(boutique);
    t.ligne(QStringLiteral("TICKET D'AVOIR"), s.petitGras());
    t.regle();
    t.ligne(QStringLiteral("N. Ticket : ") + a.numeroTicket(), s.texte());
    t.ligne(QStringLiteral("Date : ") + _df(a.createdAt), s.texte());
    if (a.dateExpiration) t.ligne(QStringLiteral("Valable jusqu'au ") + _dDate(*a.dateExpiration), s.texte());
    t.ligne(QStringLiteral("Client : ") + a.clientNom, s.texte());
    if (!a.motif.isEmpty()) t.ligne(QStringLiteral("Motif : ") + a.motif, s.texte());
    // The login wins over the name, and a dash stands in when both are empty, so the line is
    // printed with something after its label in each case.
    const QString caissier = !a.agentLogin.isEmpty() ? a.agentLogin
                             : !a.agentNom.isEmpty() ? a.agentNom
                                                     : QStringLiteral("-");
    t.ligne(QStringLiteral("Caissier : ") + caissier, s.texte());
    t.regle();
    t.ligne(QStringLiteral("Montant avoir : ") + t.montant(a.montant), s.grandTotal(escpos::Alignement::gauche));
    t.regle();
    t.ligne(QStringLiteral("Ce ticket fait foi de l'avoir accorde"), s.texte(escpos::Alignement::centre));
    t.pied(true);
    return t.fin();
}

QByteArray construireRetour(const RetourTicketData& r, const TicketPrinterConfig& c) {
    Ticket t(c);
    const Styles& s = t.s();
    t.ouverture(r.config, QStringLiteral("TICKET DE RETOUR"));
    t.numeroEtDate(QStringLiteral("N. : RET-%1").arg(r.id), r.createdAt);
    t.ligne(QStringLiteral("Client : ") + r.clientNom, s.texte());
    t.ligne(QStringLiteral("Caissier : ") + (r.caissier.isEmpty() ? QStringLiteral("-") : r.caissier), s.texte());
    // Both tests are needed: the optional may be absent, and it may also be present with an empty
    // text.
    if (r.serveurNom && !r.serveurNom->isEmpty()) t.ligne(QStringLiteral("Serveur : ") + *r.serveurNom, s.texte());
    t.tetesColonnes();
    // Each line's amount is worked out here as price times quantity, while the total below comes
    // from montantTotal(). A change to one calculation has to be carried to the other, or the
    // printed lines stop adding up to the refund.
    for (const LigneRetour& l : r.lignes)
        t.article(l.produit.nom, qte(l.quantite), l.prixUnitaire, l.prixUnitaire * l.quantite);
    t.regle();
    t.ligne(QStringLiteral("TOTAL A REMBOURSER : ") + t.montant(r.montantTotal()), s.grandTotal());
    // Only the exact value "compte" prints as an account credit; whatever else is stored, an empty
    // text included, prints as cash.
    t.ligne(QStringLiteral("Mode : ") +
                (r.modeRemboursement == u"compte" ? QStringLiteral("Credit compte") : QStringLiteral("Especes")),
            s.texte());
    if (!r.notes.trimmed().isEmpty()) t.ligne(QStringLiteral("Motif : ") + r.notes.trimmed(), s.texte());
    // The rule is drawn only together with a footer text, so an empty piedTicket does not leave a
    // rule with nothing under it.
    if (!c.piedTicket.isEmpty()) {
        t.regle();
        t.pied(false);
    }
    return t.fin();
}

QByteArray construireEchange(const EchangeTicketData& d, const TicketPrinterConfig& c) {
    const EchangeProduitResultat& e = d.echange;
    Ticket t(c);
    const Styles& s = t.s();
    t.ouverture(d.config, QStringLiteral("TICKET D'ÉCHANGE PRODUIT"));
    t.numeroEtDate(QStringLiteral("N. : ") + e.numero(), d.date);
    t.ligne(QStringLiteral("Client : ") + e.clientNom, s.texte());
    t.ligne(QStringLiteral("Caissier : ") + (d.agent.isEmpty() ? QStringLiteral("-") : d.agent), s.texte());
    Montant rendue, reprise;
    // Prints one block of products and adds to somme the same l.montant() it prints, so the value
    // shown below equals the sum of the lines above it. Lines of 1000 and 300 give 1300. The sum
    // must start at zero, since the lambda only adds.
    auto produits = [&](const QString& titre, const QList<LigneEchange>& lignes, Montant& somme) {
        t.ligne(titre, s.gras());
        t.tetesColonnes();
        for (const LigneEchange& l : lignes) {
            t.article(l.nom, qte(l.quantite), l.prixUnitaire, l.montant());
            somme += l.montant();
        }
    };
    produits(QStringLiteral("Produit(s) rendu(s)"), e.lignesRendues, rendue);
    produits(QStringLiteral("Produit(s) repris"), e.lignesReprises, reprise);
    t.regle();
    t.ligne(QStringLiteral("Valeur rendue : ") + texteMontant(rendue, StyleMontant::ticket) + QStringLiteral(" FCFA"),
            s.texte(escpos::Alignement::droite));
    t.ligne(QStringLiteral("Valeur reprise : ") + texteMontant(reprise, StyleMontant::ticket) + QStringLiteral(" FCFA"),
            s.texte(escpos::Alignement::droite));
    t.ligne(echange_produit_ticket_pdf::phraseReglement(e), s.gras());
    t.regle();
    t.pied(false);
    return t.fin();
}

}  // namespace ticketsescpos
