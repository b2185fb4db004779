#pragma once
// Printing and saving PDF documents.

#include "tolvane/plugin.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class QWidget;

namespace tolvane {

class PdfPrintingPlugin : public PluginInterface {
public:
    static constexpr const char* kName = "pdf_printing";
    virtual QStringList printers(QString* error) = 0;
    virtual QString defaultPrinter() = 0;
    // Sends the PDF to the named printer without a dialog.
    virtual bool printPdf(const QString& printer, const QByteArray& pdf, const QString& jobName,
                          QString* error) = 0;
    // Sends raw bytes (ESC/POS) to the named printer.
    virtual bool printRaw(const QString& printer, const QByteArray& bytes, const QString& jobName,
                          QString* error) = 0;
    // The system print dialog, then printing; false when cancelled or failed.
    virtual bool printWithDialog(QWidget* parent, const QByteArray& pdf, const QString& jobName,
                                 QString* error) = 0;
    // Asks where to save, then writes the file; false when cancelled or failed.
    virtual bool savePdf(QWidget* parent, const QByteArray& pdf, const QString& suggestedName,
                         QString* error) = 0;
};

}  // namespace tolvane
