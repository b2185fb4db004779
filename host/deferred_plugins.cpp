#include "deferred_plugins.h"

#include "tolvane/bluetooth_printer.h"
#include "tolvane/pdf_printing.h"

#include <QString>

#include <dlfcn.h>

#include <memory>
#include <mutex>

namespace host {
namespace {

using RegisterFunction = void (*)(tolvane::PluginRegistrar*);

// Receives the real plug-in's interface when its library registers it.
class CapturingRegistrar final : public tolvane::PluginRegistrar {
public:
    CapturingRegistrar(const char* name, QWidget* window) : name_(name), window_(window) {}
    const char* pluginName() const override { return name_; }
    QWidget* topLevelWindow() const override { return window_; }
    // Ownership goes from the plug-in to this registrar, and load() then moves it on. A second
    // publish would replace the first interface.
    void publish(std::unique_ptr<tolvane::PluginInterface> iface) override { iface_ = std::move(iface); }
    std::unique_ptr<tolvane::PluginInterface> iface_;

private:
    const char* name_;
    QWidget* window_;
};

// One library, opened once; found through the program's own library path (lib/ beside it).
template <class Interface>
class OnDemand {
public:
    // Opens nothing yet. The strings are kept as bare pointers, so they must outlive this object;
    // literals do.
    OnDemand(const char* library, const char* registerName, const char* pluginName, QWidget* window)
        : library_(library), registerName_(registerName), pluginName_(pluginName), window_(window) {}

    // The real plug-in, or null with `error` set in French.
    Interface* get(QString* error) {
        // A failed load returns normally, so it too uses up the flag: there is no second attempt
        // before the program restarts. call_once also makes the fields written by load() visible
        // to each thread that passes it.
        std::call_once(once_, [this] { load(); });
        // `error` may be null, and is left untouched when the plug-in is there.
        if (!real_ && error) *error = failure_;
        return real_;
    }

private:
    void load() {
        // RTLD_NOW resolves the functions at once, so a missing dependency shows up here as an
        // error and not in the middle of a print. RTLD_LOCAL keeps the library's symbols out of
        // the lookup for libraries loaded later.
        void* handle = dlopen(library_, RTLD_NOW | RTLD_LOCAL);
        // dlsym() is skipped on a null handle, which on Linux would mean a search through the
        // symbols already loaded.
        auto fn = handle ? reinterpret_cast<RegisterFunction>(dlsym(handle, registerName_)) : nullptr;
        if (!fn) {
            // dlerror() describes whichever of the two steps failed. Reading it clears it, so the
            // text is stored at once for later callers.
            failure_ = QStringLiteral("Le module %1 de TOLVANE n'a pas pu être chargé (%2). Réinstallez le programme.")
                           .arg(QString::fromLatin1(library_), QString::fromLocal8Bit(dlerror()));
            return;
        }
        // Lives only for the registration call; what must last is moved out of it just after.
        CapturingRegistrar registrar(pluginName_, window_);
        fn(&registrar);
        owned_ = std::move(registrar.iface_);
        // Null if nothing was published or if the object is of another interface; both end in the
        // "incomplet" message.
        real_ = dynamic_cast<Interface*>(owned_.get());
        if (!real_)
            failure_ = QStringLiteral("Le module %1 de TOLVANE est incomplet. Réinstallez le programme.")
                           .arg(QString::fromLatin1(library_));
    }

    const char* library_;
    const char* registerName_;
    const char* pluginName_;
    QWidget* window_;
    std::once_flag once_;
    std::unique_ptr<tolvane::PluginInterface> owned_;
    // A typed view of the object held by owned_, not a second owner.
    Interface* real_ = nullptr;
    QString failure_;
};

// Methods with an `error` parameter pass on either the load failure or the plug-in's own message.
// When the library cannot be loaded, they return an empty list or false.
class BluetoothPrinterOnDemand final : public tolvane::BluetoothPrinterPlugin {
public:
    explicit BluetoothPrinterOnDemand(QWidget* window)
        : real_(TOLVANE_BLUETOOTH_PRINTER_LIBRARY, "BluetoothPrinterPluginRegister", kName, window) {}
    QList<tolvane::BluetoothDevice> pairedDevices(QString* error) override {
        auto* p = real_.get(error);
        return p ? p->pairedDevices(error) : QList<tolvane::BluetoothDevice>{};
    }
    bool connectTo(const QString& address, int timeoutMs, QString* error) override {
        auto* p = real_.get(error);
        return p && p->connectTo(address, timeoutMs, error);
    }
    bool write(const QByteArray& bytes, QString* error) override {
        auto* p = real_.get(error);
        return p && p->write(bytes, error);
    }
    // A load failure has no way out of this method, but its message stays available to the next
    // call that takes an `error`.
    void disconnect() override {
        if (auto* p = real_.get(nullptr)) p->disconnect();
    }
    bool isConnected() const override {
        auto* p = real_.get(nullptr);
        return p && p->isConnected();
    }

private:
    // Mutable because isConnected() is const, yet may be the call that loads the library.
    mutable OnDemand<tolvane::BluetoothPrinterPlugin> real_;
};

// Same forwarding as for Bluetooth, with its own library and its own load: one module failing
// leaves the other usable.
class PdfPrintingOnDemand final : public tolvane::PdfPrintingPlugin {
public:
    explicit PdfPrintingOnDemand(QWidget* window)
        : real_(TOLVANE_PDF_PRINTING_LIBRARY, "PdfPrintingPluginRegister", kName, window) {}
    QList<tolvane::PrinterInfo> printers(QString* error) override {
        auto* p = real_.get(error);
        return p ? p->printers(error) : QList<tolvane::PrinterInfo>{};
    }
    QString defaultPrinter() override {
        auto* p = real_.get(nullptr);
        return p ? p->defaultPrinter() : QString();
    }
    bool printPdf(const QString& printer, const QByteArray& pdf, const QString& jobName, QString* error) override {
        auto* p = real_.get(error);
        return p && p->printPdf(printer, pdf, jobName, error);
    }
    bool printRaw(const QString& printer, const QByteArray& bytes, const QString& jobName, QString* error) override {
        auto* p = real_.get(error);
        return p && p->printRaw(printer, bytes, jobName, error);
    }
    bool printWithDialog(QWidget* parent, const QByteArray& pdf, const QString& jobName, QString* error) override {
        auto* p = real_.get(error);
        return p && p->printWithDialog(parent, pdf, jobName, error);
    }
    bool printWithDialogInOrientation(QWidget* parent, const QByteArray& pdf, const QString& jobName, bool landscape,
                                      QString* error) override {
        auto* p = real_.get(error);
        return p && p->printWithDialogInOrientation(parent, pdf, jobName, landscape, error);
    }
    bool savePdf(QWidget* parent, const QByteArray& pdf, const QString& suggestedName, QString* error) override {
        auto* p = real_.get(error);
        return p && p->savePdf(parent, pdf, suggestedName, error);
    }

private:
    OnDemand<tolvane::PdfPrintingPlugin> real_;
};

}  // namespace

void RegisterBluetoothPrinterOnDemand(tolvane::PluginRegistrar* registrar) {
    registrar->publish(std::make_unique<BluetoothPrinterOnDemand>(registrar->topLevelWindow()));
}

void RegisterPdfPrintingOnDemand(tolvane::PluginRegistrar* registrar) {
    registrar->publish(std::make_unique<PdfPrintingOnDemand>(registrar->topLevelWindow()));
}

}  // namespace host
