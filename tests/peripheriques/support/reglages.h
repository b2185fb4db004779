#pragma once
// The post's stored device settings for a test, written to the test's own preferences.

#include "services/impression/ticket_printer_config.h"

#include <QString>

#include <ostream>

inline void ecrireReglages(const TicketPrinterConfig& c) { c.sauvegarder(); }

// Readable failure messages for the device records.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
