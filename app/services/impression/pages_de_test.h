#pragma once
// The pages of the devices page's two test prints, each dated `maintenant`.

#include "services/impression/ticket_printer_config.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace pagesdetest {

// The roll-paper test ticket of the "usb" road: 58 or 80 mm wide, 200 points high.
QByteArray construireTicketPdf(const QString& nomBoutique, const TicketPrinterConfig& c, const QDateTime& maintenant);
// The secondary printer's test page, A5 for "A5", else A4.
QByteArray construireFacturePdf(const QString& nomBoutique, const QString& format, const QDateTime& maintenant);

}  // namespace pagesdetest
