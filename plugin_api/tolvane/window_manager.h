#pragma once
// Window management of the main window, as the application drives it.

#include "tolvane/plugin.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

namespace tolvane {

struct WindowOptions {
    QSize size;  // empty: keep
    bool center = false;
    QSize minimumSize;  // empty: keep
    QString title;      // empty: keep
    bool normalTitleBar = true;
};

class WindowListener {
public:
    virtual ~WindowListener() = default;
    // The user (or the application) asked the window to close; when close is prevented the window
    // stays open.
    virtual void onWindowClose() {}
};

class WindowManagerPlugin : public PluginInterface {
public:
    static constexpr const char* kName = "window_manager";

    virtual void ensureInitialized() = 0;
    // Leaves full screen, un-maximises and restores, applies the options, then calls ready on the next
    // event-loop turn.
    virtual void waitUntilReadyToShow(const WindowOptions& options, std::function<void()> ready) = 0;

    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void focus() = 0;
    virtual bool isVisible() const = 0;
    virtual void setTitle(const QString& title) = 0;
    virtual QString title() const = 0;

    virtual void setResizable(bool on) = 0;
    virtual bool isResizable() const = 0;
    virtual void setMinimizable(bool on) = 0;
    virtual bool isMinimizable() const = 0;
    virtual void setMaximizable(bool on) = 0;
    virtual bool isMaximizable() const = 0;

    virtual void setMinimumSize(QSize size) = 0;
    virtual QSize minimumSize() const = 0;
    virtual void setSize(QSize size) = 0;
    virtual void setBounds(const QRect& bounds) = 0;
    virtual QRect bounds() const = 0;
    // Centres the window on the screen that holds it (the primary screen by default).
    virtual void center() = 0;

    virtual void maximize() = 0;
    virtual void unmaximize() = 0;
    virtual bool isMaximized() const = 0;
    virtual void restore() = 0;
    virtual bool isMinimized() const = 0;
    virtual void setFullScreen(bool on) = 0;
    virtual bool isFullScreen() const = 0;

    virtual void setPreventClose(bool on) = 0;
    virtual bool isPreventClose() const = 0;
    virtual void close() = 0;

    virtual void addListener(WindowListener* listener) = 0;
    virtual void removeListener(WindowListener* listener) = 0;

    // An exit request of the platform (session end, termination signal, last window closing). The
    // handler answers through the callback; the program ends only after the answer.
    using ExitAnswer = std::function<void()>;
    virtual void setExitRequestHandler(std::function<void(ExitAnswer answer)> handler) = 0;
};

}  // namespace tolvane
