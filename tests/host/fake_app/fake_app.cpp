// Stands in for the compiled application: writes what the host handed it to $FAKE_APP_OUT.

#include "tolvane/plugin.h"
#include "tolvane/window_manager.h"

#include <QFile>
#include <QTimer>
#include <QVBoxLayout>
#include <QLabel>
#include <QWidget>

namespace {

// Opens, appends and closes on each call, so a line is on file as soon as the call returns and
// lines already there are kept.
void ecrire(const QByteArray& ligne) {
    QFile f(qEnvironmentVariable("FAKE_APP_OUT"));
    if (f.open(QIODevice::Append)) f.write(ligne + '\n');
}

}  // namespace

TOLVANE_PLUGIN_EXPORT int tolvane_app_main(tolvane::AppEngine* engine) {
    const QByteArray mode = qgetenv("FAKE_APP_MODE");
    // This mode leaves before anything is written and before the view gets a child: the host sees
    // code 1.
    if (mode == "noroot") return 1;
    ecrire("argc=" + QByteArray::number(engine->argumentCount()));
    for (int i = 0; i < engine->argumentCount(); ++i) ecrire("arg=[" + QByteArray(engine->argument(i)) + "]");
    ecrire(QByteArray("visible_at_entry=") + (engine->topLevelWindow()->isVisible() ? "1" : "0"));
    ecrire(QByteArray("window_manager=") + (engine->plugin<tolvane::WindowManagerPlugin>() ? "1" : "0"));
    auto* root = new QLabel(QStringLiteral("racine"), engine->view());
    auto* l = new QVBoxLayout(engine->view());
    l->addWidget(root);
    QWidget* window = engine->topLevelWindow();
    auto* t = new QTimer(root);
    // Entry returns before the window need be visible, so a 5 ms timer polls for it. Stopping
    // first makes "shown" appear once, ahead of any close.
    QObject::connect(t, &QTimer::timeout, root, [t, window, engine, mode] {
        if (!window->isVisible()) return;
        t->stop();
        ecrire("shown");
        if (mode == "close") engine->plugin<tolvane::WindowManagerPlugin>()->close();
    });
    t->start(5);
    return 0;
}
