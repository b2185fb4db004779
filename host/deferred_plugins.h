#pragma once
// The plug-ins whose libraries a post needs only to print: the Bluetooth printer and the PDF printing
// one bring Qt Bluetooth, Qt Print Support and Qt Pdf with them. They are registered in their place of
// the fixed order as stand-ins, and their library is opened at the first call, on whichever thread
// makes it; until then the program runs without those libraries mapped.

#include "tolvane/plugin.h"

namespace host {

class Engine;

// Publishes the stand-ins for "bluetooth_printer" and "pdf_printing" on their registrars.
void RegisterBluetoothPrinterOnDemand(tolvane::PluginRegistrar* registrar);
void RegisterPdfPrintingOnDemand(tolvane::PluginRegistrar* registrar);

}  // namespace host
