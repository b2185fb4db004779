/*
 * Controls the host's top-level window through Qt, and turns close, termination and session-end
 * events into calls the application can answer. Setters keep the wanted limits in members and
 * apply them to the widget, whose pointer clears itself when the widget dies. A close event goes
 * through eventFilter to the listeners and may then be refused. A signal takes another path: its
 * handler writes a byte to a socket pair, a notifier reads it on the event loop, and requestExit
 * asks the exit handler. That path exists once ensureInitialized has run.
 */
#include "window_manager/window_manager_plugin.h"

#include "tolvane/window_manager.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// End 0 is read on the event loop, end 1 is written by the signal handler. It is global because a
// signal handler receives no context pointer.
int g_signalPipe[2] = {-1, -1};

// Runs in signal context, where few functions are allowed: write is one of them, Qt calls are not.
void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

// Drives the host's main window. Sizes are logical pixels of the client area.
class WindowManager final : public QObject, public tolvane::WindowManagerPlugin {
public:
    explicit WindowManager(QWidget* window) : window_(window) {
        // Close events reach the widget, not this object, so they have to be intercepted by a
        // filter.
        if (window_) window_->installEventFilter(this);
    }

    void ensureInitialized() override {
        // A second call would open another pair and connect the exit requests twice.
        if (initialized_) return;
        initialized_ = true;
        // Termination signals become exit requests, answered by the application.
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
            // Takes one byte per activation; if several signals are waiting, the notifier fires
            // again for the rest.
            auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
            connect(notifier, &QSocketNotifier::activated, this, [this] {
                char c;
                [[maybe_unused]] ssize_t n = ::read(g_signalPipe[0], &c, 1);
                requestExit();
            });
            struct sigaction sa {};
            sa.sa_handler = onSignal;
            sigemptyset(&sa.sa_mask);
            sa.sa_flags = SA_RESTART;
            // Installed after the pair exists, so the handler has a descriptor to write to. If
            // socketpair fails, these signals keep their previous action.
            sigaction(SIGTERM, &sa, nullptr);
            sigaction(SIGHUP, &sa, nullptr);
        }
        connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { requestExit(); });
    }

    void waitUntilReadyToShow(const tolvane::WindowOptions& o, std::function<void()> ready) override {
        if (window_) {
            // Size and position are meant for a normal window, so a maximized, minimized or
            // full-screen state is left first.
            if (window_->isFullScreen() || window_->isMaximized() || window_->isMinimized()) window_->showNormal();
            if (!o.title.isEmpty()) setTitle(o.title);
            // The order matters: setSize raises the request to the minimum, and center needs the
            // final size. With a minimum of 800x600, a request for 640x700 gives 800x700.
            if (!o.minimumSize.isEmpty()) setMinimumSize(o.minimumSize);
            if (!o.size.isEmpty()) setSize(o.size);
            if (o.center) center();
        }
        // Deferred to the event loop, so ready runs after this call has returned. It is dropped if
        // this object is destroyed before then.
        QTimer::singleShot(0, this, [ready = std::move(ready)] {
            if (ready) ready();
        });
    }

    void show() override {
        if (!window_) return;
        window_->show();
        window_->raise();
    }
    void hide() override {
        if (window_) window_->hide();
    }
    void focus() override {
        if (!window_) return;
        window_->activateWindow();
        window_->raise();
    }
    bool isVisible() const override { return window_ && window_->isVisible(); }
    void setTitle(const QString& title) override {
        if (window_) window_->setWindowTitle(title);
    }
    QString title() const override { return window_ ? window_->windowTitle() : QString(); }

    void setResizable(bool on) override {
        resizable_ = on;
        applyConstraints();
    }
    bool isResizable() const override { return resizable_; }
    void setMinimizable(bool on) override { setButtonHint(Qt::WindowMinimizeButtonHint, on); }
    bool isMinimizable() const override { return hasHint(Qt::WindowMinimizeButtonHint); }
    void setMaximizable(bool on) override { setButtonHint(Qt::WindowMaximizeButtonHint, on); }
    bool isMaximizable() const override { return hasHint(Qt::WindowMaximizeButtonHint); }

    void setMinimumSize(QSize size) override {
        minimum_ = size;
        applyConstraints();
    }
    QSize minimumSize() const override { return minimum_; }
    void setSize(QSize size) override {
        if (!window_) return;
        const QSize s = size.expandedTo(minimum_);
        // A fixed window has equal minimum and maximum sizes, which would clamp resize to the old
        // size; both limits move first.
        if (!resizable_) window_->setFixedSize(s);
        window_->resize(s);
    }
    void setBounds(const QRect& r) override {
        if (!window_) return;
        setSize(r.size());
        window_->move(r.topLeft());
    }
    QRect bounds() const override { return window_ ? window_->geometry() : QRect(); }
    void center() override {
        if (!window_) return;
        // A window that is not shown yet is centered on the primary screen.
        QScreen* s = window_->isVisible() && window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
        if (!s) return;
        const QRect area = s->availableGeometry();
        const QSize sz = window_->size();
        // The area's origin counts, as panels may take an edge: in an area at (0, 30) of
        // 1920x1050, an 800x600 window goes to (560, 255).
        window_->move(area.x() + (area.width() - sz.width()) / 2, area.y() + (area.height() - sz.height()) / 2);
    }

    void maximize() override {
        if (window_) window_->showMaximized();
    }
    void unmaximize() override {
        // Acts on a maximized window alone, whereas restore calls showNormal whatever the state.
        if (window_ && window_->isMaximized()) window_->showNormal();
    }
    bool isMaximized() const override { return window_ && window_->isMaximized(); }
    void restore() override {
        if (window_) window_->showNormal();
    }
    bool isMinimized() const override { return window_ && window_->isMinimized(); }
    void setFullScreen(bool on) override {
        if (!window_) return;
        if (on)
            window_->showFullScreen();
        else
            window_->showNormal();
    }
    bool isFullScreen() const override { return window_ && window_->isFullScreen(); }

    void setPreventClose(bool on) override { preventClose_ = on; }
    bool isPreventClose() const override { return preventClose_; }
    void close() override {
        if (window_) window_->close();
    }

    // Listeners are not owned: each must be removed before it is destroyed. Null and duplicates
    // are ignored, so a listener is told once per close.
    void addListener(tolvane::WindowListener* l) override {
        if (l && std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
    }
    void removeListener(tolvane::WindowListener* l) override {
        listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
    }
    void setExitRequestHandler(std::function<void(ExitAnswer)> handler) override { exitHandler_ = std::move(handler); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Close) {
            // A copy is walked because a listener may add or remove listeners during its call,
            // which would invalidate the iteration.
            const auto copy = listeners_;
            for (auto* l : copy) l->onWindowClose();
            // Read after the listeners have run, so one of them can still allow or refuse this
            // very close. Returning true keeps the event from the widget, and the ignored event
            // leaves the window open.
            if (preventClose_) {
                event->ignore();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The handler receives the function that quits and may call it later, for instance after
    // asking the user; if it does not call it, the application goes on. Without a handler the
    // event loop ends at once with code 0.
    void requestExit() {
        auto quit = [] { QCoreApplication::exit(0); };
        if (exitHandler_)
            exitHandler_(quit);
        else
            quit();
    }

    void applyConstraints() {
        if (!window_) return;
        if (resizable_) {
            window_->setMinimumSize(minimum_);
            // Lifts the maximum left by an earlier setFixedSize, without which the window would
            // stay fixed.
            window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        } else {
            // Freezes the present size, raised to the minimum if needed. An unset minimum is (-1,
            // -1) and changes nothing here.
            const QSize s = window_->size().expandedTo(minimum_);
            window_->setFixedSize(s);
        }
    }

    bool hasHint(Qt::WindowType hint) const { return window_ && (window_->windowFlags() & hint); }

    void setButtonHint(Qt::WindowType hint, bool on) {
        if (!window_ || hasHint(hint) == on) return;
        const bool visible = window_->isVisible();
        const QRect geometry = window_->geometry();
        // CustomizeWindowHint turns off the default decorations, so the title, system menu and
        // close button must be asked for by name.
        Qt::WindowFlags f = window_->windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        f.setFlag(hint, on);
        // A shown window gets its new buttons in place: setting the widget's flags would unmap and
        // map it again, a round of the window system for each button.
        if (visible && window_->windowHandle()) {
            // Updates the widget's own record, which hasHint reads; the next line passes the same
            // flags to the native window.
            window_->overrideWindowFlags(f);
            window_->windowHandle()->setFlags(f);
            return;
        }
        window_->setWindowFlags(f);  // hides a shown window: show it again where it was
        if (visible) {
            window_->setGeometry(geometry);
            window_->show();
        }
    }

    QPointer<QWidget> window_;
    bool initialized_ = false;
    bool resizable_ = true;
    bool preventClose_ = false;
    // Kept apart from the widget's own minimum, which setFixedSize overwrites.
    QSize minimum_;
    std::vector<tolvane::WindowListener*> listeners_;
    std::function<void(ExitAnswer)> exitHandler_;
};

}  // namespace

void WindowManagerPluginRegister(tolvane::PluginRegistrar* registrar) {
    registrar->publish(std::make_unique<WindowManager>(registrar->topLevelWindow()));
}
