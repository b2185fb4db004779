#include "pdf_printing/pdf_printing_plugin.h"

#include "tolvane/pdf_printing.h"

namespace {

// PDF printing comes with the document printing of the post; until then every call says so.
class PdfPrinting final : public tolvane::PdfPrintingPlugin {
public:
    QStringList printers(QString* error) override { fail(error); return {}; }
    QString defaultPrinter() override { return {}; }
    bool printPdf(const QString&, const QByteArray&, const QString&, QString* error) override { fail(error); return false; }
    bool printRaw(const QString&, const QByteArray&, const QString&, QString* error) override { fail(error); return false; }
    bool printWithDialog(QWidget*, const QByteArray&, const QString&, QString* error) override { fail(error); return false; }
    bool savePdf(QWidget*, const QByteArray&, const QString&, QString* error) override { fail(error); return false; }

private:
    static void fail(QString* error) {
        if (error) *error = QStringLiteral("L'impression des documents n'est pas encore prise en charge sur ce poste.");
    }
};

}  // namespace

void PdfPrintingPluginRegister(tolvane::PluginRegistrar* registrar) {
    registrar->publish(std::make_unique<PdfPrinting>());
}
