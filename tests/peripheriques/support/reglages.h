#pragma once
// The post's device settings for a test: written to the test's own preferences, cache emptied.

#include "services/ticket_printer_service.h"

inline void ecrireReglages(const TicketPrinterConfig& c) {
    c.sauvegarder();
    TicketPrinterService::invaliderConfig();
}

// Readable failure messages for the device records.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
