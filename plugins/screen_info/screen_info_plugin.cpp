/*
 * Answers queries about the connected screens by copying Qt's screen data into plain descriptions.
 * The object published at registration keeps a guarded pointer to the host's top-level window, and
 * uses it to tell which screen the user is on. Nothing is cached, so a later call sees screens
 * that were added or removed meanwhile.
 */
#include "screen_info/screen_info_plugin.h"

#include "tolvane/screen_info.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace {

tolvane::ScreenDescription describe(const QScreen* s) {
    tolvane::ScreenDescription d;
    // Qt reports no primary screen when none is connected; the caller then gets a default
    // description.
    if (!s) return d;
    d.name = s->name();
    d.geometry = s->geometry();
    d.availableGeometry = s->availableGeometry();
    d.scaleFactor = s->devicePixelRatio();
    d.primary = (s == QGuiApplication::primaryScreen());
    return d;
}

class ScreenInfo final : public tolvane::ScreenInfoPlugin {
public:
    explicit ScreenInfo(QWidget* window) : window_(window) {}

    QList<tolvane::ScreenDescription> screens() const override {
        QList<tolvane::ScreenDescription> out;
        for (const QScreen* s : QGuiApplication::screens()) out.append(describe(s));
        return out;
    }
    tolvane::ScreenDescription primaryScreen() const override { return describe(QGuiApplication::primaryScreen()); }
    tolvane::ScreenDescription currentScreen() const override {
        // A hidden window has no meaningful place yet, so the primary screen stands in, as it does
        // once the window is destroyed.
        if (window_ && window_->isVisible() && window_->screen()) return describe(window_->screen());
        return primaryScreen();
    }

private:
    // Becomes null by itself when the widget is deleted, so this object may outlive the window.
    QPointer<QWidget> window_;
};

}  // namespace

void ScreenInfoPluginRegister(tolvane::PluginRegistrar* registrar) {
    registrar->publish(std::make_unique<ScreenInfo>(registrar->topLevelWindow()));
}
