#pragma once
// What every benchmark program shares: the test server's settings (from `eval "$(scripts/db env …)"`),
// preferences and root folder of a throw-away folder (never the user's own), the offscreen platform,
// and for widget benches the application's light theme.

#include "core/theme/app_theme.h"
#include "core/widgets/style_application.h"
#include "platform/openssl_processus.h"

#include <QApplication>
#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace bench {

inline QString env(const char* nom) { return qEnvironmentVariable(nom); }

// Benches that build widgets need a QApplication; the others a QGuiApplication is enough.
enum class Interface { sansWidgets, widgets };

// Lives for the whole run: set it up first thing in main().
class Environnement {
public:
    Environnement(int& argc, char** argv, Interface ui = Interface::sansWidgets)
        : dossier_(prepare(dossier_temp())),
          app_(ui == Interface::widgets ? new QApplication(argc, argv) : new QGuiApplication(argc, argv)) {
        if (ui == Interface::widgets) {
            // Screens drawn as the application draws them: under its style, its palette and its one sheet.
            StyleApplication::installer();
            QApplication::setPalette(AppTheme::light().palette());
            qApp->setStyleSheet(AppTheme::light().feuilleDeStyle());
        }
        benchmark::Initialize(&argc, argv);
    }
    // Runs the benchmarks selected on the command line.
    int lancer() {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }

private:
    static QTemporaryDir* dossier_temp() { return new QTemporaryDir(); }
    static QTemporaryDir* prepare(QTemporaryDir* d) {
        opensslprocessus::preparer();
        qputenv("XDG_CONFIG_HOME", d->path().toUtf8());
        qputenv("TOLVANE_RACINE", d->path().toUtf8());
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return d;
    }
    std::unique_ptr<QTemporaryDir> dossier_;
    std::unique_ptr<QGuiApplication> app_;
};

}  // namespace bench
