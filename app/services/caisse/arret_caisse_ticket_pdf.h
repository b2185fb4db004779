#pragma once
// The closing ticket on roll paper (58 or 80 mm wide, one page 820 points high), printed on the
// "usb" road and shown by its preview. Always set in the default family: the post's font setting
// does not apply to it.

#include <QByteArray>
#include <QString>

struct ArretCaisseTicketData;
struct ConfigCave;
namespace pdf {
class FormatPage;
}

namespace arret_caisse_ticket_pdf {

// Throws ErreurMetier when the PDF cannot be written.
QByteArray genererArretCaisseTicketPdf(const ArretCaisseTicketData& arret, const ConfigCave& boutique,
                                       const QString& formatPapier, const QString& pied, double margeHautMm,
                                       double margeMm);

// 58 mm for exactly "58", else 80 mm; 820 points high; top margin, and `margeMm` on the other sides.
pdf::FormatPage _formatTicket(const QString& formatPapier, double margeHautMm, double margeMm);

// "ArretCaisse_dd-MM-yyyy_HHmm_Ticket.pdf", from the closing's own date.
QString nomFichier(const ArretCaisseTicketData& arret);

}  // namespace arret_caisse_ticket_pdf
