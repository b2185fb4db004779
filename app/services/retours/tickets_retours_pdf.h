#pragma once
// The roll-paper tickets of returns, credit notes and exchanges (58 or 80 mm wide, one page 620
// points high), printed on the "usb" road and shown by their previews. Text sizes are base sizes ×
// taille / 8; gaps and rules keep their sizes. Each throws ErreurMetier when the PDF cannot be written.

#include "models/echange_produit.h"

#include <QByteArray>
#include <QString>

class Avoir;
struct ConfigCave;
struct RetourTicketData;
namespace pdf {
class FormatPage;
}

namespace ticketpdf {
// 58 mm for exactly "58", else 80 mm; 620 points high; the top margin, and `margeMm` on the other sides.
pdf::FormatPage formatRetours(const QString& formatPapier, double margeHautMm, double margeMm);
}  // namespace ticketpdf

namespace retour_ticket_pdf {
QByteArray genererRetourTicketPdf(const RetourTicketData& retour, const QString& formatPapier, const QString& pied,
                                  const QString& police, double margeHautMm, double margeMm, double taille);
}  // namespace retour_ticket_pdf

namespace avoir_ticket_pdf {
QByteArray genererAvoirTicketPdf(const Avoir& avoir, const ConfigCave& boutique, const QString& formatPapier,
                                 const QString& pied, const QString& police, double margeHautMm, double margeMm,
                                 double taille);
}  // namespace avoir_ticket_pdf

namespace echange_produit_ticket_pdf {
QByteArray genererEchangeProduitTicketPdf(const EchangeTicketData& echange, const QString& formatPapier,
                                          const QString& pied, const QString& police, double margeHautMm,
                                          double margeMm, double taille);
// The settlement sentence under the values, by the sign of the difference.
QString phraseReglement(const EchangeProduitResultat& echange);
}  // namespace echange_produit_ticket_pdf
