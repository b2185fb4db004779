#include "services/ticket_printer_service.h"

#include <QMutex>

#include <optional>

namespace {

QMutex& verrou() {
    static QMutex m;
    return m;
}

std::optional<TicketPrinterConfig>& cache() {
    static std::optional<TicketPrinterConfig> c;
    return c;
}

}  // namespace

TicketPrinterConfig TicketPrinterService::config() {
    {
        QMutexLocker l(&verrou());
        if (cache()) return *cache();
    }
    // Loaded outside the lock: two first uses each load, the last one stays (the records are equal).
    TicketPrinterConfig c = TicketPrinterConfig::charger();
    QMutexLocker l(&verrou());
    cache() = c;
    return c;
}

void TicketPrinterService::invaliderConfig() {
    QMutexLocker l(&verrou());
    cache().reset();
}
