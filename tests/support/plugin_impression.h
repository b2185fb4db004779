#pragma once
// The PDF printing plug-in registered once per process through its real entry point, as the host
// does, so the printing tests drive the code that ships.

#include "pdf_printing/pdf_printing_plugin.h"
#include "tolvane/pdf_printing.h"

#include <memory>

namespace testsupport {

class EnregistreurImpression : public tolvane::PluginRegistrar {
public:
    const char* pluginName() const override { return tolvane::PdfPrintingPlugin::kName; }
    QWidget* topLevelWindow() const override { return nullptr; }
    void publish(std::unique_ptr<tolvane::PluginInterface> i) override { interface_ = std::move(i); }
    tolvane::PdfPrintingPlugin* plugin() const { return dynamic_cast<tolvane::PdfPrintingPlugin*>(interface_.get()); }

private:
    std::unique_ptr<tolvane::PluginInterface> interface_;
};

inline tolvane::PdfPrintingPlugin* impressionPdf() {
    static EnregistreurImpression e = [] {
        EnregistreurImpression r;
        PdfPrintingPluginRegister(&r);
        return r;
    }();
    return e.plugin();
}

}  // namespace testsupport
