#pragma once
// The roll-paper order slip of a pending sale (58 or 80 mm wide, 620 points high), ending with the
// Code 128 of the order number; printed on the "usb" road and shown by the slip preview.

#include <QByteArray>
#include <QString>

struct BonCommandeVenteData;
namespace pdf {
class FormatPage;
}

// Throws ErreurMetier when the PDF cannot be written.
QByteArray genererBonCommandeVenteTicketPdf(const BonCommandeVenteData& bon, const QString& formatPapier,
                                            const QString& police, double margeHautMm, double margeMm, double taille);

// The roll-paper page of the slips: its width, 620 points, top margin and the margin on the other sides.
pdf::FormatPage pdfFormatTicket(const QString& formatPapier, double margeMm, double margeHautMm);
