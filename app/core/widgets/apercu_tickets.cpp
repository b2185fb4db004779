/*
 * Opens the shared PDF preview for till tickets and the sale invoice, each function pairing a PDF
 * generator with a file name, a title and card options. The builders capture with [=], which
 * copies even the arguments received by reference; they run on a worker thread after these
 * functions have returned, so a reference would dangle.
 */
#include "core/widgets/apercu_tickets.h"

#include "core/widgets/apercu_pdf.h"
#include "services/arret_caisse_ticket_pdf.h"
#include "services/bon_commande_vente_pdf.h"
#include "services/recu_vente_pdf.h"
#include "services/recu_vente_ticket_pdf.h"

namespace {

// Narrow card without a save button. Fields not named here keep their defaults, so the inset is 16
// and the orientation switch is shown.
OptionsApercuPdf optionsTicket(int hauteur) {
    return {.largeurMax = 420,
            .hauteurMax = hauteur,
            .fermerEnCliquantDehors = false,
            .imprimer = true,
            .enregistrer = false,
            .nomTravail = QStringLiteral("Document")};
}

}  // namespace

ApercuPdf* apercuVenteTicket(QWidget* contexte, const RecuVenteData& recu, const QString& formatPapier,
                             const QString& pied, const QString& police, double margeHautMm, double margeMm,
                             double taille, std::optional<double> margeDroiteMm, std::function<void()> fini) {
    return ouvrirApercuPdf(
        contexte,
        [=] {
            // The generator takes the right margin before the footer, unlike this function's own
            // parameters; an unset margin is handed on unset.
            return genererVenteTicketPdf(recu, formatPapier, margeDroiteMm, pied, police, margeHautMm, margeMm, taille);
        },
        QStringLiteral("Recu_Folio_%1.pdf").arg(recu.id), QStringLiteral("Ticket — Reçu N°%1").arg(recu.id),
        optionsTicket(700), std::move(fini));
}

ApercuPdf* apercuRecuVente(QWidget* contexte, const RecuVenteData& recu, std::function<void()> fini) {
    return ouvrirApercuPdf(
        contexte, [=] { return genererRecuPdf(recu); }, QStringLiteral("Recu_Folio_%1.pdf").arg(recu.id),
        QStringLiteral("Aperçu — Folio #%1").arg(recu.id),
        {.largeurMax = 900,
         .hauteurMax = 700,
         .fermerEnCliquantDehors = false,
         .imprimer = true,
         .enregistrer = true,
         .nomTravail = QStringLiteral("Document")},
        std::move(fini));
}

ApercuPdf* apercuBonCommandeVenteTicket(QWidget* contexte, const BonCommandeVenteData& bon, const QString& formatPapier,
                                        const QString& police, double margeHautMm, double margeMm, double taille,
                                        std::function<void()> fini) {
    // The number gets an F prefix in both names: bon 12 gives "BonCommande_F12.pdf".
    return ouvrirApercuPdf(
        contexte,
        [=] { return genererBonCommandeVenteTicketPdf(bon, formatPapier, police, margeHautMm, margeMm, taille); },
        QStringLiteral("BonCommande_F%1.pdf").arg(bon.id), QStringLiteral("Bon de commande — F%1").arg(bon.id),
        optionsTicket(640), std::move(fini));
}

namespace arret_caisse_ticket_pdf {

ApercuPdf* apercuArretCaisseTicket(QWidget* contexte, const ArretCaisseTicketData& arret, const ConfigCave& boutique,
                                   const QString& formatPapier, const QString& pied, double margeHautMm, double margeMm,
                                   std::function<void()> fini) {
    // Starts from the ticket options, then doubles the inset and allows saving. In a window 768
    // high the card gets 768 - 64 = 704, under the cap of 720.
    OptionsApercuPdf options = optionsTicket(720);
    options.retrait = 32;
    options.enregistrer = true;
    return ouvrirApercuPdf(
        contexte,
        [=] { return genererArretCaisseTicketPdf(arret, boutique, formatPapier, pied, margeHautMm, margeMm); },
        nomFichier(arret), QStringLiteral("Ticket — Arrêt de caisse"), options, std::move(fini));
}

}  // namespace arret_caisse_ticket_pdf
