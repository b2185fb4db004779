#include "win32_window.h"

#include "platform/desktop_theme.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QThreadPool>
#include <QTimer>

namespace host {

int Win32Window::liveCount_ = 0;
bool Win32Window::classRegistered_ = false;

NativeWindow::NativeWindow(Win32Window* owner) : owner_(owner) {
    setObjectName(QStringLiteral("MAIN_HOST_WINDOW"));
    setAttribute(Qt::WA_DontShowOnScreen, false);
}

bool NativeWindow::event(QEvent* e) {
    if (owner_) {
        switch (e->type()) {
            case QEvent::Resize:
                owner_->HandleMessage(WindowMessage::Size);
                break;
            case QEvent::WindowActivate:
                owner_->HandleMessage(WindowMessage::Activate);
                break;
            case QEvent::ApplicationPaletteChange:
            case QEvent::ThemeChange:
                owner_->HandleMessage(WindowMessage::ColorizationChanged);
                break;
            case QEvent::ApplicationFontChange:
                owner_->HandleMessage(WindowMessage::FontChange);
                break;
            case QEvent::ScreenChangeInternal:
                owner_->HandleMessage(WindowMessage::DpiChanged);
                break;
            default:
                break;
        }
    }
    return QWidget::event(e);
}

void NativeWindow::closeEvent(QCloseEvent* e) {
    // An accepted close destroys the native window, as the default handling of a close does.
    e->accept();
    if (owner_) {
        Win32Window* owner = owner_;
        QTimer::singleShot(0, qApp, [w = QPointer<NativeWindow>(this), owner] {
            if (w && w->owner_ == owner) owner->HandleMessage(WindowMessage::Destroy);
        });
    }
}

Win32Window::Win32Window() { ++liveCount_; }

Win32Window::~Win32Window() {
    --liveCount_;
    DestroyNativeWindow();
}

bool Win32Window::CreateNativeWindow(const QString& title, QPoint origin, QSize size) {
    DestroyNativeWindow();
    classRegistered_ = true;
    // Qt places windows in logical pixels and applies the monitor's scale itself.
    auto* w = new NativeWindow(this);
    window_ = w;
    w->setWindowTitle(title);
    // Read as the PNG it is, without guessing: guessing first asks every image-format plug-in of the
    // system what the file holds, which loads them all before the first frame.
    QImageReader lecteur(QCoreApplication::applicationDirPath() + QStringLiteral("/data/assets/images/TOLVANE.png"),
                         "png");
    lecteur.setAutoDetectImageFormat(false);
    const QImage icone = lecteur.read();
    if (!icone.isNull()) w->setWindowIcon(QIcon(QPixmap::fromImage(icone)));
    w->setGeometry(QRect(origin, size));
    // The desktop's answer may take a D-Bus round trip: it is asked beside the start, not before it.
    ApplyTitleBarThemeLater(w);
    return OnWindowCreated();
}

void Win32Window::DestroyNativeWindow() {
    OnWindowDestroyed();
    if (window_) {
        NativeWindow* w = window_;
        window_ = nullptr;
        w->detach();
        w->hide();
        w->deleteLater();
    }
    if (liveCount_ == 0) classRegistered_ = false;
}

QRect Win32Window::ClientBounds() const { return window_ ? window_->rect() : QRect(); }

void Win32Window::AttachContent(QWidget* content) {
    child_ = content;
    if (!window_ || !content) return;
    content->setParent(window_);
    content->setGeometry(ClientBounds());
    content->show();
    content->setFocus();
}

bool Win32Window::RevealWindow() {
    if (!window_) return false;
    window_->showNormal();
    return window_->isVisible();
}

void Win32Window::nativeDestroyed() {
    DestroyNativeWindow();
    if (exitOnDestroy_) QCoreApplication::exit(0);
}

bool Win32Window::HandleMessage(WindowMessage message) {
    switch (message) {
        case WindowMessage::Destroy:
            nativeDestroyed();
            return true;
        case WindowMessage::DpiChanged:
            // Qt moves and rescales the window to the new monitor itself.
            return true;
        case WindowMessage::Size:
            if (child_ && window_) child_->setGeometry(ClientBounds());
            return true;
        case WindowMessage::Activate:
            if (child_) child_->setFocus();
            return true;
        case WindowMessage::ColorizationChanged:
            ApplyTitleBarTheme(window_);
            return true;
        case WindowMessage::FontChange:
            return false;
    }
    return false;
}

void ApplyTitleBarTheme(QWidget* window) {
    if (!window) return;
    const auto dark = desktopPrefersDark();
    if (!dark) return;  // unreadable: keep the system default
    setTitleBarDark(window, *dark);
}

void ApplyTitleBarThemeLater(QWidget* window) {
    if (!window) return;
    // On a worker: the session bus's connection and the portal's answer are both waited for there. The
    // global pool is waited for when the application goes, so the read never outlives it.
    QThreadPool::globalInstance()->start([w = QPointer<QWidget>(window)] {
        const auto dark = desktopPrefersDark();
        if (!dark) return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [w, sombre = *dark] { setTitleBarDark(w, sombre); }, Qt::QueuedConnection);
    });
}

}  // namespace host
