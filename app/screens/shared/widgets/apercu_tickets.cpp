/*
 * Opens on-screen previews of sale receipts, order forms, register closings, returns, credits and
 * drink deposits. Each preview function wraps its data and print settings in a lambda that
 * generates the PDF, then hands it to `ouvrirApercuPdf` with a file name, a title, display options
 * and the `fini` callback, and returns the preview that call gives. The option helpers keep the
 * ticket previews alike. `montrerOuImprimer` is the one place that chooses between a preview and
 * printing.
 */
#include "screens/shared/widgets/apercu_tickets.h"

#include "core/widgets/apercu_pdf.h"
#include "screens/shared/widgets/relais_impression.h"
#include "services/impression/ticket_printer_config.h"
#include "services/caisse/arret_caisse_ticket_pdf.h"
#include "services/commandes/bon_commande_vente_pdf.h"
#include "services/vente/recu_vente_pdf.h"
#include "models/avoir.h"
#include "services/vente/recu_vente_ticket_pdf.h"
#include "services/avoirs_boissons/tickets_avoirs_boissons_pdf.h"
#include "services/retours/tickets_retours_pdf.h"

namespace {

// Options common to the narrow tickets: printing is offered, saving is not, and a click outside
// does not close the preview. Callers vary the height: 700 for a sale, 720 for a register closing,
// 640 for the others.
OptionsApercuPdf optionsTicket(int hauteur) {
    return {.largeurMax = 420,
            .hauteurMax = hauteur,
            .fermerEnCliquantDehors = false,
            .imprimer = true,
            .enregistrer = false,
            .nomTravail = QStringLiteral("Document")};
}

// Shared by the return, credit, exchange and deposit tickets, so a change here reaches all of
// them.
OptionsApercuPdf optionsRetours() {
    OptionsApercuPdf o = optionsTicket(640);
    o.retrait = 32;
    return o;
}

}  // namespace

ApercuPdf* apercuVenteTicket(QWidget* contexte, const RecuVenteData& recu, const QString& formatPapier,
                             const QString& pied, const QString& police, double margeHautMm, double margeMm,
                             double taille, std::optional<double> margeDroiteMm, std::function<void()> fini) {
    // The lambda copies the receipt and the settings, so it stays valid if it runs after this
    // function has returned and the caller's objects are gone. `fini` is not used inside it, hence
    // not captured, and can be moved into the call.
    return ouvrirApercuPdf(
        contexte,
        [=] {
            // The order differs from this function's own: the right margin comes third here but
            // next to last in the parameters above. The top margin, margin and size are three
            // doubles in a row, so swapping them would still compile.
            return genererVenteTicketPdf(recu, formatPapier, margeDroiteMm, pied, police, margeHautMm, margeMm, taille);
        },
        QStringLiteral("Recu_Folio_%1.pdf").arg(recu.id), QStringLiteral("Ticket — Reçu N°%1").arg(recu.id),
        optionsTicket(700), std::move(fini));
}

// The wide form of the sale receipt: it takes no ticket settings and can be saved as well as
// printed. Its file name follows the same pattern as the ticket's, so receipt 12 gives
// "Recu_Folio_12.pdf" in both.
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

// Takes no footer text, unlike the sale ticket, so the font directly follows the paper format.
// Order 7 gives the file name "BonCommande_F7.pdf".
ApercuPdf* apercuBonCommandeVenteTicket(QWidget* contexte, const BonCommandeVenteData& bon, const QString& formatPapier,
                                        const QString& police, double margeHautMm, double margeMm, double taille,
                                        std::function<void()> fini) {
    return ouvrirApercuPdf(
        contexte,
        [=] { return genererBonCommandeVenteTicketPdf(bon, formatPapier, police, margeHautMm, margeMm, taille); },
        QStringLiteral("BonCommande_F%1.pdf").arg(bon.id), QStringLiteral("Bon de commande — F%1").arg(bon.id),
        optionsTicket(640), std::move(fini));
}

namespace arret_caisse_ticket_pdf {

// Neither font nor text size is a parameter here, unlike in the other ticket previews; the shop's
// configuration is passed along with the closing.
ApercuPdf* apercuArretCaisseTicket(QWidget* contexte, const ArretCaisseTicketData& arret, const ConfigCave& boutique,
                                   const QString& formatPapier, const QString& pied, double margeHautMm, double margeMm,
                                   std::function<void()> fini) {
    // A local copy of the ticket options: turning saving on here leaves the other tickets without
    // it.
    OptionsApercuPdf options = optionsTicket(720);
    options.retrait = 32;
    options.enregistrer = true;
    return ouvrirApercuPdf(
        contexte,
        [=] { return genererArretCaisseTicketPdf(arret, boutique, formatPapier, pied, margeHautMm, margeMm); },
        nomFichier(arret), QStringLiteral("Ticket — Arrêt de caisse"), options, std::move(fini));
}

}  // namespace arret_caisse_ticket_pdf

namespace retour_ticket_pdf {

// The file name and the title both carry the return's id: return 5 gives "Retour_RET-5.pdf" and a
// title ending in "RET-5".
ApercuPdf* apercuRetourTicket(QWidget* contexte, const RetourTicketData& retour, const QString& formatPapier,
                              const QString& pied, const QString& police, double margeHautMm, double margeMm,
                              double taille, std::function<void()> fini) {
    return ouvrirApercuPdf(
        contexte,
        [=] { return genererRetourTicketPdf(retour, formatPapier, pied, police, margeHautMm, margeMm, taille); },
        QStringLiteral("Retour_RET-%1.pdf").arg(retour.id), QStringLiteral("Ticket de retour — RET-%1").arg(retour.id),
        optionsRetours(), std::move(fini));
}

// Either previews the return or sends it to `imprimerOuRelayer`, never both. `db`, `session`,
// `imprimante` and `document` serve the second path only, and `c` the first only.
void montrerOuImprimer(QWidget* contexte, DatabaseService& db, const SessionUtilisateur& session,
                       ImprimanteTicket& imprimante, const QString& choix, const RetourTicketData& retour,
                       const TicketPrinterConfig& c, const DocumentRelais& document) {
    // An exact, case-sensitive match: every other choice, an empty one included, goes on to
    // printing.
    if (choix == u"apercu") {
        // The returned preview is dropped and no `fini` is given, so the caller is not told when
        // the preview ends.
        apercuRetourTicket(contexte, retour, c.formatPapier, c.piedTicket, c.pdfPolice, c.pdfMargeHautMm, c.pdfMargeMm,
                           c.pdfTaille);
        return;
    }
    // The page settings in `c` are not passed on, so changing them here would alter the preview
    // alone.
    imprimerOuRelayer(contexte, db, session, imprimante, document, retour);
}

}  // namespace retour_ticket_pdf

namespace avoir_ticket_pdf {

// The credit's own ticket number, not a database id, names both the file and the title. The shop's
// configuration is copied into the lambda with the credit.
ApercuPdf* apercuAvoirTicket(QWidget* contexte, const Avoir& avoir, const ConfigCave& boutique,
                             const QString& formatPapier, const QString& pied, const QString& police,
                             double margeHautMm, double margeMm, double taille, std::function<void()> fini) {
    return ouvrirApercuPdf(
        contexte,
        [=] {
            return genererAvoirTicketPdf(avoir, boutique, formatPapier, pied, police, margeHautMm, margeMm, taille);
        },
        QStringLiteral("Avoir_%1.pdf").arg(avoir.numeroTicket()), QStringLiteral("Ticket — ") + avoir.numeroTicket(),
        optionsRetours(), std::move(fini));
}

}  // namespace avoir_ticket_pdf

namespace echange_produit_ticket_pdf {

// The number comes from the exchange record nested inside the ticket data, and the same number
// serves for the file name and the title.
ApercuPdf* apercuEchangeProduitTicket(QWidget* contexte, const EchangeTicketData& echange, const QString& formatPapier,
                                      const QString& pied, const QString& police, double margeHautMm, double margeMm,
                                      double taille, std::function<void()> fini) {
    return ouvrirApercuPdf(
        contexte,
        [=] {
            return genererEchangeProduitTicketPdf(echange, formatPapier, pied, police, margeHautMm, margeMm, taille);
        },
        QStringLiteral("EchangeProduit_%1.pdf").arg(echange.echange.numero()),
        QStringLiteral("Ticket — ") + echange.echange.numero(), optionsRetours(), std::move(fini));
}

}  // namespace echange_produit_ticket_pdf

namespace avoir_boisson_ticket_pdf {

// The three drink previews in this namespace take the same settings in the same order and differ
// in their data, generator and file name prefix.
ApercuPdf* apercuConsignationTicket(QWidget* contexte, const AvoirBoissonConsignation& c, const ConfigCave& config,
                                    const QString& formatPapier, const QString& piedTicket, const QString& pdfPolice,
                                    double margeHautMm, double margeMm, double taille, std::function<void()> fini) {
    return ouvrirApercuPdf(
        contexte,
        [=] {
            return genererConsignationTicketPdf(c, config, formatPapier, piedTicket, pdfPolice, margeHautMm, margeMm,
                                                taille);
        },
        QStringLiteral("Consignation_%1.pdf").arg(c.numero()), QStringLiteral("Ticket — ") + c.numero(),
        optionsRetours(), std::move(fini));
}

// The number is read here as a plain field of the reprint data, where the deposit above computes
// or returns it through a call.
ApercuPdf* apercuDeconsignationTicket(QWidget* contexte, const DeconsignationReimpression& d, const ConfigCave& config,
                                      const QString& formatPapier, const QString& piedTicket, const QString& pdfPolice,
                                      double margeHautMm, double margeMm, double taille, std::function<void()> fini) {
    return ouvrirApercuPdf(
        contexte,
        [=] {
            return genererDeconsignationTicketPdf(d, config, formatPapier, piedTicket, pdfPolice, margeHautMm, margeMm,
                                                  taille);
        },
        QStringLiteral("Deconsignation_%1.pdf").arg(d.numero), QStringLiteral("Ticket — ") + d.numero, optionsRetours(),
        std::move(fini));
}

// File and title carry the number of the deposit the exchange refers to, so two exchanges with the
// same `numeroConsignation` get the same file name. The "Echange_" prefix keeps it apart from the
// deposit's own "Consignation_" file.
ApercuPdf* apercuEchangeTicket(QWidget* contexte, const EchangeBoissonReimpression& e, const ConfigCave& config,
                               const QString& formatPapier, const QString& piedTicket, const QString& pdfPolice,
                               double margeHautMm, double margeMm, double taille, std::function<void()> fini) {
    return ouvrirApercuPdf(
        contexte,
        [=] {
            return genererEchangeTicketPdf(e, config, formatPapier, piedTicket, pdfPolice, margeHautMm, margeMm,
                                           taille);
        },
        QStringLiteral("Echange_%1.pdf").arg(e.numeroConsignation), QStringLiteral("Ticket — ") + e.numeroConsignation,
        optionsRetours(), std::move(fini));
}

}  // namespace avoir_boisson_ticket_pdf
