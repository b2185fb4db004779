#include "services/ticket_printer_service.h"

#include "platform/preferences.h"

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
    QMutexLocker l(&verrou());
    if (!cache()) {
        TicketPrinterConfig c;
        c.balanceActive = preferences::booleen(QStringLiteral("tp_balance_actif"), false);
        c.etiquettePeseeActive = preferences::booleen(QStringLiteral("tp_etiq_pesee_actif"), false);
        c.factureSecondaireImprimante = preferences::texte(QStringLiteral("tp_facture_secondaire"));
        cache() = c;
    }
    return *cache();
}

void TicketPrinterService::invaliderConfig() {
    QMutexLocker l(&verrou());
    cache().reset();
}
