#pragma once
// The main window with the engine inside: creates the view controller, registers the plug-ins, makes
// the view the window's content and reveals the window after the engine's first frame.

#include "platform/engine.h"
#include "win32_window.h"

#include <memory>

namespace host {

class HostWindow : public Win32Window {
public:
    explicit HostWindow(const EngineProject& project);
    ~HostWindow() override;

    bool HandleMessage(WindowMessage message) override;
    EngineViewController* controller() const { return controller_.get(); }

protected:
    bool OnWindowCreated() override;
    void OnWindowDestroyed() override;

private:
    EngineProject project_;
    std::unique_ptr<EngineViewController> controller_;
};

// Registers the six plug-ins in their fixed order.
void RegisterNativePlugins(Engine* engine);

}  // namespace host
