#pragma once
// Everything the post does with its devices goes through here, starting with one cached copy of its
// device settings: loaded at the first config(), kept until the device settings page saves new ones and
// calls invaliderConfig(). Safe from any thread.

#include "services/ticket_printer_config.h"

class TicketPrinterService {
public:
    TicketPrinterService() = delete;

    // The cached settings (loaded with TicketPrinterConfig::charger on first use). A failed load
    // throws and leaves the cache empty, so the next call tries again.
    static TicketPrinterConfig config();
    // Empties the cache: the next config() reads the preferences again. Only the settings page calls it,
    // right after each save.
    static void invaliderConfig();
};
