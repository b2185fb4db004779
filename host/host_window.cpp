/*
 * Ties the engine's life to that of the native window: the controller is built once the window
 * exists, at the size of its client area, and released when the window is destroyed. Between the
 * two, font changes are passed on to the engine.
 */
#include "host_window.h"

#include "deferred_plugins.h"
#include "screen_info/screen_info_plugin.h"
#include "secure_storage/secure_storage_plugin.h"
#include "url_launcher/url_launcher_plugin.h"
#include "window_manager/window_manager_plugin.h"

namespace host {

HostWindow::HostWindow(const EngineProject& project) : project_(project) {}

// Does nothing if OnWindowDestroyed() has already released the controller.
HostWindow::~HostWindow() { controller_.reset(); }

bool HostWindow::OnWindowCreated() {
    if (!Win32Window::OnWindowCreated()) return false;
    const QRect frame = ClientBounds();
    controller_ = std::make_unique<EngineViewController>(frame.width(), frame.height(), project_, window());
    if (!controller_->engine() || !controller_->view()) return false;
    RegisterNativePlugins(controller_->engine());
    AttachContent(controller_->view());
    // Set before the redraw is requested, so the first frame cannot come before the callback that
    // reveals the window.
    controller_->engine()->setNextFrameCallback([this] { RevealWindow(); });
    controller_->forceRedraw();
    return true;
}

void HostWindow::OnWindowDestroyed() {
    if (controller_) {
        // Emptying controller_ before the engine is torn down means a message handled during the
        // teardown finds null and leaves the engine alone.
        auto released = std::move(controller_);
        released.reset();
    }
}

bool HostWindow::HandleMessage(WindowMessage message) {
    if (message == WindowMessage::FontChange && controller_ && controller_->engine())
        controller_->engine()->reloadSystemFonts();
    return Win32Window::HandleMessage(message);
}

void RegisterNativePlugins(Engine* engine) {
    SecureStoragePluginRegister(engine->registrarForPlugin("secure_storage"));
    RegisterBluetoothPrinterOnDemand(engine->registrarForPlugin("bluetooth_printer"));
    RegisterPdfPrintingOnDemand(engine->registrarForPlugin("pdf_printing"));
    ScreenInfoPluginRegister(engine->registrarForPlugin("screen_info"));
    UrlLauncherPluginRegister(engine->registrarForPlugin("url_launcher"));
    WindowManagerPluginRegister(engine->registrarForPlugin("window_manager"));
}

}  // namespace host
