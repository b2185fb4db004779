#pragma once
// The A4/A5 invoice of a sale, printed from the till and from the sales journals.

#include <QString>

#include <functional>

class QWidget;
struct RecuVenteData;

namespace tolvane {
class PdfPrintingPlugin;
}

namespace facturevente {

// The A4/A5 invoice straight to the printer named exactly `imprimante`, or through the system print
// dialog when no name is given. A missing printer or a failure shows a red bar over `contexte`.
// `fini` runs once, after the job was handed over or given up (while `contexte` exists).
void imprimerFactureA4A5(QWidget* contexte, const RecuVenteData& recu, const QString& imprimante,
                         std::function<void()> fini = {}, tolvane::PdfPrintingPlugin* impression = nullptr);

}  // namespace facturevente
