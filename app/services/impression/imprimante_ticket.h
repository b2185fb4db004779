#pragma once
// The post's receipt printer and cash drawer as one object: the application's services own one and
// hand it to the screens and services that print tickets or open the drawer; a test builds one over
// a loopback printer. Every operation blocks (network, spooler, serial port) and never throws: it
// answers nothing on success or a French text ready to show. Screens call it with the task helper.

#include "services/impression/document_ticket.h"
#include "services/impression/resultats_peripheriques.h"
#include "services/impression/ticket_printer_config.h"

#include <QDateTime>
#include <QMutex>
#include <QString>

#include <optional>

class ImprimanteTicket {
public:
    virtual ~ImprimanteTicket() = default;

    // The post's device settings as this printer uses them. Throws when they cannot be read.
    virtual TicketPrinterConfig config() = 0;
    // The next config() reads the stored settings again (the devices page saved new ones).
    virtual void invaliderConfig() = 0;

    // Opens the cash drawer when one is configured (nothing to do counts as success).
    virtual ResultatImpression ouvrirTiroir() = 0;

    // The devices page's test print on the document printer: an A4 or A5 test page.
    virtual ResultatImpression testerFactureSecondaire(const QString& nomBoutique, const QDateTime& maintenant) = 0;

    // A roll ticket by the printer's road: its ESC/POS bytes over the
    // network or Bluetooth, its roll PDF to the print system for "usb"; "Impression ticket désactivée"
    // when printing is off. The devices page's test ticket goes the same way.
    virtual ResultatImpression imprimer(const DocumentTicket& ticket) = 0;
};

// The post's own printer. Built without settings it reads the post's stored ones at the first use and
// keeps its copy until invaliderConfig() (a failed read keeps nothing, so the next use reads again);
// built with settings it keeps those for good (a loopback printer in a test, a printer chosen for one
// job). Safe from any thread.
class ImprimantePoste final : public ImprimanteTicket {
public:
    ImprimantePoste() = default;
    explicit ImprimantePoste(TicketPrinterConfig fixe) : fixe_(std::move(fixe)) {}
    ImprimantePoste(const ImprimantePoste&) = delete;
    ImprimantePoste& operator=(const ImprimantePoste&) = delete;

    TicketPrinterConfig config() override;
    void invaliderConfig() override;
    ResultatImpression ouvrirTiroir() override;
    ResultatImpression testerFactureSecondaire(const QString& nomBoutique, const QDateTime& maintenant) override;
    ResultatImpression imprimer(const DocumentTicket& ticket) override;

private:
    std::optional<TicketPrinterConfig> fixe_;
    QMutex verrou_;
    std::optional<TicketPrinterConfig> lu_;
    // Counts the invalidations: a read that began before one does not keep its copy.
    quint64 generation_ = 0;
};
