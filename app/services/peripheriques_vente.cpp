#include "services/peripheriques_vente.h"

#include "services/ticket_printer_service.h"

// The display, label and scale drivers of the post are not on this post yet: the till then shows
// the weight as unavailable, reads no label and sends nothing to a display.
ReglagesVentePoste PeripheriquesPoste::charger() {
    const TicketPrinterConfig c = TicketPrinterService::config();
    ReglagesVentePoste r;
    r.balanceActive = c.balanceActive;
    r.etiquettePeseeActive = c.etiquettePeseeActive;
    return r;
}

std::optional<EtiquettePesee> PeripheriquesPoste::decoderEtiquette(const QString&) const { return std::nullopt; }

void PeripheriquesPoste::afficheur(const QString&, const QString&, bool, std::optional<Montant>) {}

LectureBalance PeripheriquesPoste::lireBalance() { return {QStringLiteral("Balance désactivée"), false, std::nullopt}; }
