#pragma once
// The roll-paper tickets of drink credits: the consignation ticket, the withdrawal ("déconsignation")
// ticket and the exchange ticket, 58 or 80 mm wide, one page at least 620 points high that grows with
// its lines. Text sizes are base sizes × taille / 8. Each throws ErreurMetier when the PDF cannot be
// written.

#include "models/avoir_boisson.h"

#include <QByteArray>
#include <QString>

struct ConfigCave;
namespace pdf {
class FormatPage;
}

namespace avoir_boisson_ticket_pdf {

// 58 mm for exactly "58", else 80 mm; the top margin, `margeMm` on the other sides.
pdf::FormatPage formatTicketConsignation(const QString& formatPapier, double margeMm, double margeHautMm);

QByteArray genererConsignationTicketPdf(const AvoirBoissonConsignation& consignation, const ConfigCave& config,
                                        const QString& formatPapier, const QString& piedTicket,
                                        const QString& pdfPolice, double margeHautMm, double margeMm, double taille);
QByteArray genererDeconsignationTicketPdf(const DeconsignationReimpression& retrait, const ConfigCave& config,
                                          const QString& formatPapier, const QString& piedTicket,
                                          const QString& pdfPolice, double margeHautMm, double margeMm, double taille);
QByteArray genererEchangeTicketPdf(const EchangeBoissonReimpression& echange, const ConfigCave& config,
                                   const QString& formatPapier, const QString& piedTicket, const QString& pdfPolice,
                                   double margeHautMm, double margeMm, double taille);

// The closing sentence of a withdrawal ticket: settled when every printed line has nothing left.
QString phraseDeconsignation(const QList<LigneDeconsignation>& lignes);
// The settlement sentence of an exchange ticket, by the sign of the difference.
QString phraseReglement(const EchangeBoissonReimpression& echange);

}  // namespace avoir_boisson_ticket_pdf
