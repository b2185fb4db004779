#pragma once
// Contract between the host, the native plug-ins and the application. The host owns one registrar
// per plug-in name; a plug-in publishes its interface there and the application finds it by name.

#include <memory>

class QWidget;

namespace tolvane {

// Base of every plug-in interface. The application reaches a plug-in only through its interface.
class PluginInterface {
public:
    virtual ~PluginInterface() = default;
};

// Given to a plug-in's registration function, bound to that plug-in's name.
class PluginRegistrar {
public:
    virtual ~PluginRegistrar() = default;
    virtual const char* pluginName() const = 0;
    // The host's top-level window (the main window), for plug-ins that act on it.
    virtual QWidget* topLevelWindow() const = 0;
    // Hands the plug-in's interface to the engine, which keeps it for the life of the process.
    virtual void publish(std::unique_ptr<PluginInterface> iface) = 0;
};

// What the application sees of the engine that runs it.
class AppEngine {
public:
    virtual ~AppEngine() = default;
    // The view the application draws into: the main window's content.
    virtual QWidget* view() const = 0;
    virtual QWidget* topLevelWindow() const = 0;
    virtual const char* assetsPath() const = 0;  // UTF-8
    virtual int argumentCount() const = 0;
    virtual const char* argument(int index) const = 0;  // UTF-8
    virtual PluginInterface* plugin(const char* name) const = 0;

    template <class T>
    T* plugin() const {
        return dynamic_cast<T*>(plugin(T::kName));
    }
};

}  // namespace tolvane

// The application's entry point, resolved by name in data/app.so. It builds the application's root
// inside engine->view() and returns 0; any other value means that no root could be made.
extern "C" {
using TolvaneEntryPoint = int (*)(tolvane::AppEngine* engine);
}
#define TOLVANE_ENTRY_POINT_NAME "tolvane_app_main"

// Registration function exported by each plug-in library.
#define TOLVANE_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
