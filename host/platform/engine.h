#pragma once
// The UI engine as the host sees it: a project describing the compiled application, the engine that
// loads and runs it, and the view controller that owns the engine and its view.

#include "tolvane/plugin.h"

#include <QLibrary>
#include <QPointer>
#include <QWidget>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace host {

struct EngineProject {
    QString assetsPath;      // data/assets
    QString icuDataPath;     // data/icudtl.dat (kept for the layout; Qt uses the system's ICU)
    QString aotLibraryPath;  // data/app.so
    std::string entrypoint;  // empty: the default entry point
    std::vector<std::string> entrypointArguments;

    // The three paths inside the folder "data" next to the program.
    static EngineProject fromDataFolder(const QString& programDir);
};

class Engine;

// One registrar per plug-in name; what the plug-in publishes is kept by the engine.
class PluginRegistrarImpl final : public tolvane::PluginRegistrar {
public:
    PluginRegistrarImpl(Engine* engine, std::string name) : engine_(engine), name_(std::move(name)) {}
    const char* pluginName() const override { return name_.c_str(); }
    QWidget* topLevelWindow() const override;
    void publish(std::unique_ptr<tolvane::PluginInterface> iface) override;

private:
    Engine* engine_;
    std::string name_;
};

class Engine final : public tolvane::AppEngine {
public:
    Engine(const EngineProject& project, QWidget* view, QWidget* window);
    ~Engine() override;

    // Loads the compiled application and resolves its entry point; false with error() set otherwise.
    bool load();
    QString error() const { return error_; }

    tolvane::PluginRegistrar* registrarForPlugin(const std::string& name);
    // Names in the order in which the plug-ins published their interface.
    const std::vector<std::string>& registrationOrder() const { return order_; }

    // One-shot callback run once the engine has drawn its next frame.
    void setNextFrameCallback(std::function<void()> callback);
    // Draws a frame as soon as the application has built its root.
    void scheduleFrame();
    void reloadSystemFonts();

    // tolvane::AppEngine
    QWidget* view() const override { return view_; }
    QWidget* topLevelWindow() const override { return window_; }
    const char* assetsPath() const override { return assets_.c_str(); }
    int argumentCount() const override { return int(project_.entrypointArguments.size()); }
    const char* argument(int index) const override;
    tolvane::PluginInterface* plugin(const char* name) const override;

    void recordPlugin(const std::string& name, std::unique_ptr<tolvane::PluginInterface> iface);

private:
    void runEntryPoint();
    void drawFrame();

    EngineProject project_;
    std::string assets_;
    QWidget* view_;
    QWidget* window_;
    QLibrary library_;
    TolvaneEntryPoint entry_ = nullptr;
    bool entryDone_ = false;
    bool framePending_ = false;
    QString error_;
    std::map<std::string, std::unique_ptr<PluginRegistrarImpl>> registrars_;
    std::map<std::string, std::unique_ptr<tolvane::PluginInterface>> plugins_;
    std::vector<std::string> order_;
    std::function<void()> nextFrame_;
};

// Owns the engine and its view; releasing it shuts the engine down.
class EngineViewController {
public:
    // A controller whose engine() is null when the compiled application cannot be loaded.
    EngineViewController(int width, int height, const EngineProject& project, QWidget* window);
    ~EngineViewController();

    Engine* engine() const { return engine_.get(); }
    QWidget* view() const { return view_; }
    void forceRedraw();

private:
    QPointer<QWidget> view_;
    std::unique_ptr<Engine> engine_;
};

}  // namespace host
