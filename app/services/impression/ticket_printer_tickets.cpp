// The named prints of each kind of roll ticket, all over the printer object's one road.

#include "services/impression/document_ticket.h"
#include "services/impression/imprimante_ticket.h"
#include "services/impression/ticket_printer_service.h"

// Each method here hands its data to the overload of ImprimanteTicket::imprimer that fits it and
// returns that call's result unchanged, so building, sending and error texts stay with the printer
// object. Nothing is kept between calls, and the printer is taken by reference.
ResultatImpression TicketPrinterService::imprimerVente(ImprimanteTicket& imprimante, const RecuVenteData& recu) {
    return imprimante.imprimer(recu);
}

ResultatImpression TicketPrinterService::imprimerBonCommandeVente(ImprimanteTicket& imprimante,
                                                                  const BonCommandeVenteData& bon) {
    return imprimante.imprimer(bon);
}

ResultatImpression TicketPrinterService::imprimerRetour(ImprimanteTicket& imprimante, const RetourTicketData& retour) {
    return imprimante.imprimer(retour);
}

ResultatImpression TicketPrinterService::imprimerAvoir(ImprimanteTicket& imprimante, const Avoir& avoir,
                                                       const ConfigCave& boutique) {
    // The braces join the credit note and the shop into the single argument imprimer takes,
    // because the note is printed under a shop header.
    return imprimante.imprimer({avoir, boutique});
}

ResultatImpression TicketPrinterService::imprimerArretCaisse(ImprimanteTicket& imprimante,
                                                             const ArretCaisseTicketData& arret,
                                                             const ConfigCave& boutique) {
    return imprimante.imprimer({arret, boutique});
}

ResultatImpression TicketPrinterService::testerImpression(ImprimanteTicket& imprimante, const QString& nomBoutique,
                                                          const QDateTime& maintenant) {
    // The test goes down the same road as a real ticket.
    return imprimante.imprimer(DocumentTicket::test(nomBoutique, maintenant));
}
