/*
 * Opens the cash drawer after a payment and decides, document by document, whether a ticket prints
 * on this post or goes to the shared queue. The three imprimerOuRelayer overloads wrap their own
 * print call in a lambda and hand it to _imprimerOuRelayer, which reads the printer settings and
 * picks the road. apresPaiement sends the credit note down that same path once the drawer has been
 * dealt with. The settings are asked of the printer again for each document, so a switch changed
 * between two documents can send them different ways.
 */
#include "services/impression/apres_paiement_service.h"

#include "models/file_impression.h"
#include "platform/journal.h"
#include "services/impression/file_impression_service.h"
#include "services/impression/ticket_printer_service.h"
#include "services/parametres/parametres_service.h"

#include <exception>

// With paye at 5000 and especes at 0, a direct sale opens the drawer and a cashing-in does not.
bool ApresPaiementService::ouvreTiroir(const Paiement& p) {
    return p.origine == Origine::vente ? p.paye > Montant() : p.especes > Montant();
}

bool ApresPaiementService::relaie(const TicketPrinterConfig& c, const QString& typeDocument) {
    return FileImpressionJob::typesDocuments().contains(typeDocument) ? c.reporterFacturesSurPc
                                                                      : c.reporterTicketsSurPc;
}

qint64 ApresPaiementService::relayer(DatabaseService& db, const SessionUtilisateur& session, const DocumentRelais& d) {
    return FileImpressionService(db, session).enfiler(d.type, d.folioId, d.clientNom, d.montant);
}

ApresPaiementService::Issue ApresPaiementService::imprimerOuRelayer(const DocumentRelais& document,
                                                                    const DocumentTicket& ticket) {
    return _imprimerOuRelayer(document, [&] { return imprimante_.imprimer(ticket); });
}

ApresPaiementService::Issue ApresPaiementService::imprimerOuRelayer(const DocumentRelais& document,
                                                                    const RecuVenteData& recu) {
    return _imprimerOuRelayer(document, [&] { return TicketPrinterService::imprimerVente(imprimante_, recu); });
}

ApresPaiementService::Issue ApresPaiementService::imprimerOuRelayer(const DocumentRelais& document,
                                                                    const RetourTicketData& retour) {
    return _imprimerOuRelayer(document, [&] { return TicketPrinterService::imprimerRetour(imprimante_, retour); });
}

ApresPaiementService::Issue ApresPaiementService::_imprimerOuRelayer(
    const DocumentRelais& document, const std::function<ResultatImpression()>& imprimerIci) {
    TicketPrinterConfig c;
    try {
        // When the settings cannot be read neither road is taken: the document is not printed or
        // queued, and relaye stays false.
        c = imprimante_.config();
    } catch (const std::exception& e) {
        journal::erreur("ApresPaiementService.imprimerOuRelayer", e);
        return {false, QStringLiteral("Erreur impression : ") + texteErreur(e)};
    }
    if (relaie(c, document.type)) {
        try {
            return {true, std::nullopt, relayer(db_, session_, document)};
        } catch (const std::exception& e) {
            journal::erreur("ApresPaiementService.imprimerOuRelayer", e);
        }
        // A failed relay does not fall back to printing here; relaye stays true with the fixed
        // text, and travail is empty.
        return {true, kRelaisImpossible};
    }
    // This call stands outside the try blocks, so an exception from the print reaches the caller;
    // apresPaiement catches it, the public overloads let it through.
    return {false, imprimerIci()};
}

ResultatImpression ApresPaiementService::apresPaiement(const Paiement& p) {
    // The drawer first: the cashier hands the change while the credit note prints.
    if (ouvreTiroir(p)) (void)imprimante_.ouvrirTiroir();
    if (!p.avoir) return std::nullopt;
    const Avoir& avoir = *p.avoir;
    try {
        const Issue issue =
            _imprimerOuRelayer({QStringLiteral("avoir"), avoir.id, avoir.clientNom, avoir.montant}, [&] {
                return TicketPrinterService::imprimerAvoir(
                    imprimante_, avoir, p.boutique ? *p.boutique : ParametresLecture(db_).getConfig());
            });
        // Only the failure text leaves here; whether the note was relayed, and under which job id,
        // is dropped.
        return issue.erreur;
    } catch (const std::exception& e) {
        journal::erreur("ApresPaiementService.apresPaiement", e);
        return texteErreur(e);
    }
}
