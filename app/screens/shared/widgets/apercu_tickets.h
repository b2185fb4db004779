#pragma once
// Previews of the roll-paper receipt and order slip: a card 420 pixels wide that a click beside it does
// not close, with printing through the system print dialog (job "Document") and nothing else. The
// full-page invoice: 900 x 700, printing and saving.
//
//     const TicketPrinterConfig c = …;  // read off the UI thread
//     apercuVenteTicket(this, recu, c.formatPapier, c.piedTicket, c.pdfPolice, c.pdfMargeHautMm,
//                       c.pdfMargeMm, c.pdfTaille, c.pdfMargeDroiteMm);

#include "models/avoir_boisson.h"
#include "models/echange_produit.h"
#include "models/recu_vente_data.h"

#include <QString>

#include <functional>
#include <optional>

class ApercuPdf;
class Avoir;
class DatabaseService;
class ImprimanteTicket;
class QWidget;
class SessionUtilisateur;
struct DocumentRelais;
struct TicketPrinterConfig;

ApercuPdf* apercuVenteTicket(QWidget* contexte, const RecuVenteData& recu, const QString& formatPapier,
                             const QString& pied, const QString& police, double margeHautMm, double margeMm,
                             double taille, std::optional<double> margeDroiteMm = std::nullopt,
                             std::function<void()> fini = {});

// The full-page invoice of a sale, laid out on A5 or A4 as its invoice format says; saved as
// "Recu_Folio_<id>.pdf".
ApercuPdf* apercuRecuVente(QWidget* contexte, const RecuVenteData& recu, std::function<void()> fini = {});

ApercuPdf* apercuBonCommandeVenteTicket(QWidget* contexte, const BonCommandeVenteData& bon, const QString& formatPapier,
                                        const QString& police, double margeHautMm, double margeMm, double taille,
                                        std::function<void()> fini = {});

namespace arret_caisse_ticket_pdf {
// The closing ticket's preview (420 × 720, 32 pixels from the window's edges): print, and save under
// the closing's own date and minute. `fini` runs when it closes.
ApercuPdf* apercuArretCaisseTicket(QWidget* contexte, const ArretCaisseTicketData& arret, const ConfigCave& boutique,
                                   const QString& formatPapier, const QString& pied, double margeHautMm, double margeMm,
                                   std::function<void()> fini = {});
}  // namespace arret_caisse_ticket_pdf

// The return, credit-note and exchange tickets (420 × 640, 32 pixels from the window's edges): print
// through the system print dialog only. `fini` runs when it closes.
namespace retour_ticket_pdf {
ApercuPdf* apercuRetourTicket(QWidget* contexte, const RetourTicketData& retour, const QString& formatPapier,
                              const QString& pied, const QString& police, double margeHautMm, double margeMm,
                              double taille, std::function<void()> fini = {});
// What the cashier chose after a return: "apercu" shows the ticket, anything else prints it here or on the
// post that prints for this one.
void montrerOuImprimer(QWidget* contexte, DatabaseService& db, const SessionUtilisateur& session,
                       ImprimanteTicket& imprimante, const QString& choix, const RetourTicketData& retour,
                       const TicketPrinterConfig& c, const DocumentRelais& document);
}  // namespace retour_ticket_pdf

namespace avoir_ticket_pdf {
ApercuPdf* apercuAvoirTicket(QWidget* contexte, const Avoir& avoir, const ConfigCave& boutique,
                             const QString& formatPapier, const QString& pied, const QString& police,
                             double margeHautMm, double margeMm, double taille, std::function<void()> fini = {});
}  // namespace avoir_ticket_pdf

namespace echange_produit_ticket_pdf {
ApercuPdf* apercuEchangeProduitTicket(QWidget* contexte, const EchangeTicketData& echange, const QString& formatPapier,
                                      const QString& pied, const QString& police, double margeHautMm, double margeMm,
                                      double taille, std::function<void()> fini = {});
}  // namespace echange_produit_ticket_pdf

// The drink-credit tickets (420 × 640, 32 pixels from the window's edges), titled "Ticket — " and the
// consignation number. `fini` runs when it closes.
namespace avoir_boisson_ticket_pdf {
ApercuPdf* apercuConsignationTicket(QWidget* contexte, const AvoirBoissonConsignation& consignation,
                                    const ConfigCave& config, const QString& formatPapier, const QString& piedTicket,
                                    const QString& pdfPolice, double margeHautMm, double margeMm, double taille,
                                    std::function<void()> fini = {});
ApercuPdf* apercuDeconsignationTicket(QWidget* contexte, const DeconsignationReimpression& retrait,
                                      const ConfigCave& config, const QString& formatPapier, const QString& piedTicket,
                                      const QString& pdfPolice, double margeHautMm, double margeMm, double taille,
                                      std::function<void()> fini = {});
ApercuPdf* apercuEchangeTicket(QWidget* contexte, const EchangeBoissonReimpression& echange, const ConfigCave& config,
                               const QString& formatPapier, const QString& piedTicket, const QString& pdfPolice,
                               double margeHautMm, double margeMm, double taille, std::function<void()> fini = {});
}  // namespace avoir_boisson_ticket_pdf
