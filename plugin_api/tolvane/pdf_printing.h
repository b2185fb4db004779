#pragma once
// Printing and saving PDF documents through the post's print system: its printers, the default
// one, PDF and raw (ESC/POS) jobs to a named printer, the system print dialog and saving a copy.
// The calls without a widget may run on any thread; the dialogs only on the user-interface thread.
// Errors come back as French sentences ready to show.

#include "tolvane/plugin.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QWidget;

namespace tolvane {

struct PrinterInfo {
    QString name;
    bool isDefault = false;
};

class PdfPrintingPlugin : public PluginInterface {
public:
    static constexpr const char* kName = "pdf_printing";
    // The installed printers in the print system's order; empty with `error` set when the print
    // system cannot be reached.
    virtual QList<PrinterInfo> printers(QString* error) = 0;
    // The default printer's name, "" when none is marked.
    virtual QString defaultPrinter() = 0;
    // Hands the PDF to the named printer without a dialog; the printer's own settings (paper, tray)
    // prevail. True once the print system has accepted the job.
    virtual bool printPdf(const QString& printer, const QByteArray& pdf, const QString& jobName, QString* error) = 0;
    // Hands bytes to the named printer as they are (ESC/POS, drawer pulse), as a raw job.
    virtual bool printRaw(const QString& printer, const QByteArray& bytes, const QString& jobName, QString* error) = 0;
    // The system print dialog (printer, copies, pages), then the job; false with an empty `error`
    // when the user cancels.
    virtual bool printWithDialog(QWidget* parent, const QByteArray& pdf, const QString& jobName, QString* error) = 0;
    // The same, the dialog opening on this page orientation (the preview's switch).
    virtual bool printWithDialogInOrientation(QWidget* parent, const QByteArray& pdf, const QString& jobName,
                                              bool landscape, QString* error) {
        (void)landscape;
        return printWithDialog(parent, pdf, jobName, error);
    }
    // Asks where to save (proposing `suggestedName`, a file name or a full path), then writes the
    // file atomically; false with an empty `error` when the user cancels.
    virtual bool savePdf(QWidget* parent, const QByteArray& pdf, const QString& suggestedName, QString* error) = 0;
};

}  // namespace tolvane
