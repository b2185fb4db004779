/*
 * Gives the sales code its view of the post's devices by forwarding calls to the ticket printer
 * service and reducing some answers to simpler types.
 */
#include "services/peripheriques_vente.h"

#include "services/ticket_printer_service.h"

// The result is a copy of the settings as they stand at this call; a later change shows only after
// another call.
ReglagesVentePoste PeripheriquesPoste::charger() {
    const TicketPrinterConfig c = imprimante_->config();
    ReglagesVentePoste r;
    r.codebarreActif = c.codebarreActif;
    r.codebarreMode = c.codebarreMode;
    r.balanceActive = c.balanceActive;
    r.etiquettePeseeActive = c.etiquettePeseeActive;
    r.etiquettePeseeType = c.etiquettePeseeType;
    r.afficheurLargeur = c.afficheurLargeur;
    r.tpePiloteActif = c.tpePiloteActif;
    r.reporterTicketsSurPc = c.reporterTicketsSurPc;
    r.reporterFacturesSurPc = c.reporterFacturesSurPc;
    return r;
}

std::optional<EtiquettePesee> PeripheriquesPoste::decoderEtiquette(const QString& code) const {
    return TicketPrinterService::decoderEtiquettePesee(code, imprimante_->config());
}

// A display failure never stops a sale: its answer is the display's own business.
void PeripheriquesPoste::afficheur(const QString& ligne1, const QString& ligne2, bool centrer,
                                   std::optional<Montant> montant) {
    TicketPrinterService::envoyerAfficheur(ligne1, ligne2, centrer, centrer, montant);
}

// The weight is set only when the reading succeeded and carries one, so test it apart from `ok`: a
// reading can be ok with no weight.
LectureBalance PeripheriquesPoste::lireBalance() {
    const ResultatBalance r = TicketPrinterService::lireBalance();
    LectureBalance l{r.message, r.ok, std::nullopt};
    if (r.ok && r.poids) l.poids = r.poids->enDouble();
    return l;
}

// Whether the drawer opened is not reported to the caller.
void PeripheriquesPoste::ouvrirTiroir() { (void)imprimante_->ouvrirTiroir(); }

ResultatTpe PeripheriquesPoste::envoyerMontantTpe(Montant montant) {
    return TicketPrinterService::envoyerMontantTpe(montant);
}
