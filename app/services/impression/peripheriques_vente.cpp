/*
 * Serves the till and the devices page by reading the settings from the shared printer object and
 * passing them to the static device operations of TicketPrinterService. The settings are asked for
 * again at each operation that needs them, so nothing is cached here and a change reaches the next
 * call. The scale, the terminal and the display test turn a failed settings read into an ordinary
 * failure answer with a message. The drawer goes straight to the printer object.
 */
#include "services/impression/peripheriques_vente.h"

#include "platform/erreurs.h"
#include "platform/journal.h"
#include "services/impression/ticket_printer_service.h"

ReglagesVentePoste PeripheriquesPoste::charger() {
    // A settings read that fails throws through to the caller; no defaults are returned in its
    // place.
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
    // The one `centrer` flag applies to both lines, hence its double use.
    TicketPrinterService::envoyerAfficheur(imprimante_->config(), ligne1, ligne2, centrer, centrer, montant);
}

ResultatImpression PeripheriquesPoste::testerAfficheur(const QString& nomBoutique) {
    TicketPrinterConfig c;
    try {
        c = imprimante_->config();
    } catch (const std::exception& e) {
        journal::erreur("PeripheriquesPoste.testerAfficheur", e);
        return QStringLiteral("Erreur afficheur : ") + texteErreur(e);
    }
    return TicketPrinterService::testerAfficheur(c, nomBoutique);
}

void PeripheriquesPoste::fermerPortsAfficheur() { TicketPrinterService::fermerPortAfficheur(); }

namespace peripheriquesposte {

// One scale reading with the printer's settings; settings that cannot be read are the scale's failure.
ResultatBalance lire(ImprimanteTicket& imprimante) {
    TicketPrinterConfig c;
    try {
        c = imprimante.config();
    } catch (const std::exception& e) {
        journal::erreur("PeripheriquesPoste.lireBalance", e);
        // No weight is set here: `poids` is present only with a successful reading.
        return {QStringLiteral("Erreur balance : ") + texteErreur(e), false};
    }
    return TicketPrinterService::lireBalance(c);
}

}  // namespace peripheriquesposte

LectureBalance PeripheriquesPoste::lireBalance() {
    const ResultatBalance r = peripheriquesposte::lire(*imprimante_);
    LectureBalance l{r.message, r.ok, std::nullopt};
    // `poids` stays empty on failure, so a caller can't mistake a missing reading for a weight of
    // zero. The exact quantity becomes a double only here.
    if (r.ok && r.poids) l.poids = r.poids->enDouble();
    return l;
}

ResultatTestBalance PeripheriquesPoste::testerBalance() {
    const ResultatBalance r = peripheriquesposte::lire(*imprimante_);
    return {r.message, r.ok};
}

void PeripheriquesPoste::ouvrirTiroir() { (void)imprimante_->ouvrirTiroir(); }

ResultatTpe PeripheriquesPoste::envoyerMontantTpe(Montant montant) {
    TicketPrinterConfig c;
    try {
        c = imprimante_->config();
    } catch (const std::exception& e) {
        journal::erreur("PeripheriquesPoste.envoyerMontantTpe", e);
        // Neither approved nor ok, so the sale does not count the payment as accepted. The amount
        // has not been sent at this point.
        return {false, QStringLiteral("Erreur TPE : ") + texteErreur(e), false};
    }
    return TicketPrinterService::envoyerMontantTpe(c, montant);
}
