#pragma once
// The roll-paper receipt of a sale (58 or 80 mm wide, 720 points high), printed on the "usb" road
// and shown by the receipt preview. Texts keep their accents; sizes are base sizes × taille / 8.

#include <QByteArray>
#include <QString>

#include <optional>

struct RecuVenteData;
namespace pdf {
class FormatPage;
}

// Throws ErreurMetier when the PDF cannot be written.
QByteArray genererVenteTicketPdf(const RecuVenteData& recu, const QString& formatPapier,
                                 std::optional<double> margeDroiteMm, const QString& pied, const QString& police,
                                 double margeHautMm, double margeMm, double taille);

// The page of the receipt: its width, 720 points, and the margins (right: `margeDroiteMm`, else the margin).
pdf::FormatPage _formatTicket(const QString& formatPapier, double margeHautMm, double margeMm,
                              std::optional<double> margeDroiteMm = std::nullopt);
