#pragma once
// Printing the personnel documents from their screens: the previews of the documents (900 × 700,
// print and save) and of the tickets (420 wide, print only), the ticket printed through the system
// print dialog, the A4/A5 document printed on the post's invoice printer, and the choice that leads
// there: "Fermer", "Facture A4/A5", "Aperçu", "Imprimer", then "Annuler", "Aperçu", "Imprimer" for
// the A4/A5 page, which takes the post's invoice format in place of the shop's.

#include "models/documents_personnel.h"
#include "services/impression/ticket_printer_config.h"
#include "tolvane/pdf_printing.h"

#include <QByteArray>
#include <QString>

#include <functional>

class ApercuPdf;
class DatabaseService;
class ImprimanteTicket;
class QWidget;

namespace bulletin_paie_pdf {
ApercuPdf* apercuBulletinPaie(QWidget* contexte, const BulletinPaieData& b);
}
namespace bulletin_paie_ticket_pdf {
ApercuPdf* apercuBulletinPaieTicket(QWidget* contexte, const BulletinPaieData& b, const QString& formatPapier,
                                    const QString& pied, const QString& police, double margeHautMm, double margeMm,
                                    double taille);
void imprimerBulletinPaieTicket(QWidget* contexte, const BulletinPaieData& b, const QString& formatPapier,
                                const QString& pied, const QString& police, double margeHautMm, double margeMm,
                                double taille);
}  // namespace bulletin_paie_ticket_pdf
namespace avance_salaire_pdf {
ApercuPdf* apercuAvanceSalairePdf(QWidget* contexte, const AvanceSalairePdfData& a);
}
namespace avance_salaire_ticket_pdf {
ApercuPdf* apercuAvanceSalaireTicket(QWidget* contexte, const AvanceSalairePdfData& a, const QString& formatPapier,
                                     const QString& pied, const QString& police, double margeHautMm, double margeMm,
                                     double taille);
void imprimerAvanceSalaireTicket(QWidget* contexte, const AvanceSalairePdfData& a, const QString& formatPapier,
                                 const QString& pied, const QString& police, double margeHautMm, double margeMm,
                                 double taille);
}  // namespace avance_salaire_ticket_pdf
namespace remboursement_avance_pdf {
ApercuPdf* apercuRemboursementAvancePdf(QWidget* contexte, const RemboursementAvancePdfData& r);
}
namespace remboursement_avance_ticket_pdf {
ApercuPdf* apercuRemboursementAvanceTicket(QWidget* contexte, const RemboursementAvancePdfData& r,
                                           const QString& formatPapier, const QString& pied, const QString& police,
                                           double margeHautMm, double margeMm, double taille);
void imprimerRemboursementAvanceTicket(QWidget* contexte, const RemboursementAvancePdfData& r,
                                       const QString& formatPapier, const QString& pied, const QString& police,
                                       double margeHautMm, double margeMm, double taille);
}  // namespace remboursement_avance_ticket_pdf
namespace sanction_pdf {
ApercuPdf* apercuSanctionPdf(QWidget* contexte, const SanctionPdfData& s);
}
namespace sanction_ticket_pdf {
ApercuPdf* apercuSanctionTicket(QWidget* contexte, const SanctionPdfData& s, const QString& formatPapier,
                                const QString& pied, const QString& police, double margeHautMm, double margeMm,
                                double taille);
void imprimerSanctionTicket(QWidget* contexte, const SanctionPdfData& s, const QString& formatPapier,
                            const QString& pied, const QString& police, double margeHautMm, double margeMm,
                            double taille);
}  // namespace sanction_ticket_pdf

namespace impressionpersonnel {

// One operation's documents, for a shop configuration.
struct Impression {
    std::function<void(QWidget*, const TicketPrinterConfig&)> imprimerTicket;
    std::function<void(QWidget*, const TicketPrinterConfig&)> apercuTicket;
    std::function<void(QWidget*)> apercuDocument;
    std::function<QByteArray()> octetsDocument;
    QString nomTravail;  // of the A4/A5 job through the system print dialog
};
using Fabrique = std::function<Impression(const ConfigCave&)>;

Impression bulletin(BulletinPaieData b);
Impression avance(AvanceSalairePdfData a);
Impression remboursement(RemboursementAvancePdfData r);
Impression sanction(SanctionPdfData s);

// The choice titled `titre`; each answer reads the shop configuration and the settings of the post's
// printer `imprimante` first. `impression`: the printing plug-in (null: the registered one).
void choisir(QWidget* ecran, DatabaseService& db, ImprimanteTicket& imprimante, const QString& titre, Fabrique fabrique,
             tolvane::PdfPrintingPlugin* impression = nullptr);

// The second choice "Facture A4/A5": "Annuler", "Aperçu", "Imprimer"; `suite` gets "apercu" or
// "imprimer", nothing on "Annuler".
void questionFacture(QWidget* ecran, std::function<void(const QString&)> suite);

// The A4/A5 document on the printer named exactly `imprimante`, without a dialog ('Imprimante "X"
// introuvable' in the red bar when none has that name); with no name, the system print dialog.
void imprimerA4A5(QWidget* ecran, std::function<QByteArray()> octets, const QString& nomTravail,
                  const QString& imprimante, tolvane::PdfPrintingPlugin* impression = nullptr);

}  // namespace impressionpersonnel
