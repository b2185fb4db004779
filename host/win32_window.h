#pragma once
// The main window's frame. The roles and the order of the steps are those of a native Win32 window;
// the native window itself is a Qt top-level widget whose events play the window messages.

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

namespace host {

// The few window messages that concern the frame.
enum class WindowMessage { Destroy, DpiChanged, Size, Activate, ColorizationChanged, FontChange };

class Win32Window;

// The native window: forwards the events that matter to its owner.
class NativeWindow final : public QWidget {
public:
    explicit NativeWindow(Win32Window* owner);
    void detach() { owner_ = nullptr; }

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    Win32Window* owner_;
};

class Win32Window {
public:
    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the native window hidden at origin/size (logical pixels); false when the window or
    // its content cannot be created.
    bool CreateNativeWindow(const QString& title, QPoint origin, QSize size);
    void DestroyNativeWindow();
    QRect ClientBounds() const;
    void AttachContent(QWidget* content);
    void SetExitOnDestroy(bool on) { exitOnDestroy_ = on; }
    bool RevealWindow();

    QWidget* window() const { return window_; }
    QWidget* content() const { return child_; }
    static int liveCount() { return liveCount_; }
    static bool classRegistered() { return classRegistered_; }

    // Per-object message handler; answers true when the message was handled.
    virtual bool HandleMessage(WindowMessage message);

protected:
    virtual bool OnWindowCreated() { return true; }
    virtual void OnWindowDestroyed() {}

private:
    friend class NativeWindow;
    void nativeDestroyed();

    bool exitOnDestroy_ = false;
    QPointer<NativeWindow> window_;
    QPointer<QWidget> child_;

    static int liveCount_;
    static bool classRegistered_;
};

// Dark title bar when the desktop prefers a dark colour scheme; nothing when that cannot be read.
void ApplyTitleBarTheme(QWidget* window);
// The same without waiting for the desktop: applied when its answer comes, while `window` still exists.
void ApplyTitleBarThemeLater(QWidget* window);

}  // namespace host
