#include "platform/engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace host {

EngineProject EngineProject::fromDataFolder(const QString& programDir) {
    const QDir data(QDir(programDir).filePath(QStringLiteral("data")));
    EngineProject p;
    p.assetsPath = data.filePath(QStringLiteral("assets"));
    p.icuDataPath = data.filePath(QStringLiteral("icudtl.dat"));
    p.aotLibraryPath = data.filePath(QStringLiteral("app.so"));
    return p;
}

QWidget* PluginRegistrarImpl::topLevelWindow() const { return engine_->topLevelWindow(); }

void PluginRegistrarImpl::publish(std::unique_ptr<tolvane::PluginInterface> iface) {
    engine_->recordPlugin(name_, std::move(iface));
}

Engine::Engine(const EngineProject& project, QWidget* view, QWidget* window)
    : project_(project), assets_(project.assetsPath.toStdString()), view_(view), window_(window) {}

Engine::~Engine() {
    // The application's widgets live in the view, which goes with the controller; the library stays
    // loaded for the life of the process (static objects of the application may still run).
    plugins_.clear();
}

bool Engine::load() {
    if (!QFileInfo::exists(project_.aotLibraryPath)) {
        error_ = QStringLiteral("application introuvable : %1").arg(project_.aotLibraryPath);
        return false;
    }
    library_.setFileName(project_.aotLibraryPath);
    // Symbols are bound at their first call (the loader's default): binding all of the application's at
    // load would hold the first frame back.
    if (!library_.load()) {
        error_ = library_.errorString();
        return false;
    }
    const char* name = project_.entrypoint.empty() ? TOLVANE_ENTRY_POINT_NAME : project_.entrypoint.c_str();
    entry_ = reinterpret_cast<TolvaneEntryPoint>(library_.resolve(name));
    if (!entry_) {
        error_ = QStringLiteral("point d'entrée %1 absent de %2").arg(QString::fromUtf8(name), project_.aotLibraryPath);
        return false;
    }
    // The application starts on the next turn of the event loop, once the plug-ins are registered.
    QTimer::singleShot(0, view_, [this] { runEntryPoint(); });
    return true;
}

void Engine::runEntryPoint() {
    const int rc = entry_(this);
    entryDone_ = true;
    if (rc != 0) {
        std::fprintf(stderr, "[Host] L'application n'a pas pu construire son interface (code %d)\n", rc);
        QCoreApplication::exit(1);
        return;
    }
    scheduleFrame();
}

tolvane::PluginRegistrar* Engine::registrarForPlugin(const std::string& name) {
    auto& slot = registrars_[name];
    if (!slot) slot = std::make_unique<PluginRegistrarImpl>(this, name);
    return slot.get();
}

void Engine::recordPlugin(const std::string& name, std::unique_ptr<tolvane::PluginInterface> iface) {
    if (!plugins_.count(name)) order_.push_back(name);
    plugins_[name] = std::move(iface);
}

tolvane::PluginInterface* Engine::plugin(const char* name) const {
    const auto it = plugins_.find(name ? name : "");
    return it == plugins_.end() ? nullptr : it->second.get();
}

const char* Engine::argument(int index) const {
    if (index < 0 || index >= argumentCount()) return "";
    return project_.entrypointArguments[size_t(index)].c_str();
}

void Engine::setNextFrameCallback(std::function<void()> callback) { nextFrame_ = std::move(callback); }

void Engine::scheduleFrame() {
    if (!entryDone_ || framePending_) return;
    framePending_ = true;
    QTimer::singleShot(0, view_, [this] { drawFrame(); });
}

void Engine::drawFrame() {
    framePending_ = false;
    // A frame is the full rendering of the application's root, done even while the window is hidden,
    // so that the window never shows empty.
    if (view_) (void)view_->grab();
    if (auto cb = std::exchange(nextFrame_, nullptr)) cb();
}

void Engine::reloadSystemFonts() {
    if (view_) view_->update();
}

EngineViewController::EngineViewController(int width, int height, const EngineProject& project, QWidget* window) {
    view_ = new QWidget(window);
    view_->setObjectName(QStringLiteral("engine_view"));
    view_->resize(width, height);
    auto engine = std::make_unique<Engine>(project, view_, window);
    if (engine->load()) {
        engine_ = std::move(engine);
    } else {
        std::fprintf(stderr, "[Host] %s\n", qPrintable(engine->error()));
    }
}

EngineViewController::~EngineViewController() {
    engine_.reset();
    delete view_;  // also takes the application's root with it
}

void EngineViewController::forceRedraw() {
    if (engine_) engine_->scheduleFrame();
}

}  // namespace host
