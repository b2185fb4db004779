// What the devices settings page finds on the machine: serial ports, printers, paired Bluetooth
// devices.

#include "services/impression/ticket_printer_service.h"

#include "platform/erreurs.h"
#include "platform/journal.h"
#include "platform/plugins.h"
#include "platform/serie/ports_serie.h"
#include "tolvane/bluetooth_printer.h"
#include "tolvane/pdf_printing.h"

#include <algorithm>

namespace decouverte_detail {

// Printers that print nothing on paper: files, fax, remote desktops.
constexpr const char* kImprimantesVirtuelles[] = {"microsoft print to pdf",
                                                  "microsoft xps document writer",
                                                  "fax",
                                                  "onenote",
                                                  "send to onenote",
                                                  "adobe pdf",
                                                  "cutepdf",
                                                  "pdfcreator",
                                                  "fichier pdf",
                                                  "anydesk printer"};

// Looks for each entry anywhere in the lowercased name, so "Send To OneNote 2016" is caught. New
// entries must be written in lowercase or they will never match.
bool virtuelle(const QString& nom) {
    const QString bas = nom.toLower();
    return std::any_of(std::begin(kImprimantesVirtuelles), std::end(kImprimantesVirtuelles),
                       [&](const char* mot) { return bas.contains(QLatin1String(mot)); });
}

}  // namespace decouverte_detail

namespace dd = decouverte_detail;

// A failure is logged and gives an empty list, which the caller cannot tell from a machine without
// ports.
QStringList TicketPrinterService::listerPortsCom() {
    try {
        QStringList noms;
        for (const serie::PortSerie& p : serie::listerPortsSerie()) {
            const QString nom = p.nom.trimmed();
            if (!nom.isEmpty()) noms << nom;
        }
        // Plain text order, not numeric: "ttyS10" comes before "ttyS2".
        std::sort(noms.begin(), noms.end());
        return noms;
    } catch (const std::exception& e) {
        journal::erreur("TicketPrinterService.listerPortsCom", e);
        return {};
    }
}

QStringList TicketPrinterService::listerImprimantesUsb() {
    try {
        auto* p = plugins::obtenir<tolvane::PdfPrintingPlugin>();
        // Without the printing plugin the list is simply empty, with no error.
        if (!p) return {};
        QString erreur;
        QStringList noms;
        // Names are kept exactly as the print system gives them, because _envoyerUsb() and
        // _envoyerUsbRaw() look a printer up by strict equality.
        for (const tolvane::PrinterInfo& i : p->printers(&erreur))
            if (!dd::virtuelle(i.name)) noms << i.name;
        return noms;
    } catch (const std::exception& e) {
        journal::erreur("TicketPrinterService.listerImprimantesUsb", e);
        return {};
    }
}

// The pointer may be null. A missing plugin or an exception leaves the text behind it untouched,
// so the caller should set it beforehand.
QList<AppareilBluetooth> TicketPrinterService::scannerBluetooth(QString* raison) {
    try {
        auto* bt = plugins::obtenir<tolvane::BluetoothPrinterPlugin>();
        if (!bt) return {};
        QString erreur;
        QList<AppareilBluetooth> r;
        // The address is what _envoyerBluetooth() connects to; the name serves in its error
        // message.
        for (const tolvane::BluetoothDevice& d : bt->pairedDevices(&erreur)) r.append({d.name, d.address});
        // The reason is passed on only when no device was found, and it can be empty if the plugin
        // gave none.
        if (r.isEmpty() && raison) *raison = erreur;
        return r;
    } catch (const std::exception& e) {
        journal::erreur("TicketPrinterService.scannerBluetooth", e);
        return {};
    }
}
