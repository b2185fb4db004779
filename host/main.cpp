// The host program: opens the hidden main window, starts the engine on the compiled application with
// the six plug-ins, shows the window after the first frame and runs the event loop.

#include "host_window.h"
#include "placement.h"
#include "platform/command_line.h"
#include "platform/console.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

#include <openssl/crypto.h>

#include <thread>

int main(int argc, char** argv) {
    // Before anything starts OpenSSL: no clean-up of its own at exit(), which would free the records of
    // the application's worker threads while they may still be freeing them (as the tests' and benches'
    // mains do, platform/openssl_processus.h).
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
    host::AttachParentConsole();
    // Window positions and title-bar buttons are only honoured under X11.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tolvane"));
    QApplication::setOrganizationName(QStringLiteral("TOLVANE"));
    QApplication::setApplicationVersion(QStringLiteral(TOLVANE_VERSION_TEXTE));
    // The window closes only through the application's own decisions.
    QApplication::setQuitOnLastWindowClosed(false);
    // The system's font list (every installed face, read through fontconfig) is read on a thread of its
    // own while the window opens and the application loads, rather than at the first text measured.
    std::thread polices([] { (void)QFontDatabase::families(); });

    host::EngineProject project = host::EngineProject::fromDataFolder(QCoreApplication::applicationDirPath());
    project.entrypointArguments = host::CollectEntrypointArguments(argc, argv);

    auto window = std::make_unique<host::HostWindow>(project);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize ecran = screen ? screen->geometry().size() : QSize(host::kLargeurFenetre, host::kHauteurFenetre);
    const QPoint origine = host::OriginePourEcran(ecran.width(), ecran.height());
    if (!window->CreateNativeWindow(QStringLiteral("TOLVANE"), origine,
                                    QSize(host::kLargeurFenetre, host::kHauteurFenetre))) {
        window.reset();
        polices.join();
        return 1;
    }
    window->SetExitOnDestroy(true);
    const int rc = app.exec();
    window.reset();
    polices.join();
    return rc;
}
