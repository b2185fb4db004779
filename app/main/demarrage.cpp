#include "main/demarrage.h"

#include "platform/journal.h"
#include "platform/plugins.h"
#include "platform/racine.h"

#include "tolvane/plugin.h"
#include "tolvane/window_manager.h"

#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWidget>

int demarrer(tolvane::AppEngine* engine) {
    if (!engine || !engine->view()) return 1;
    journal::installer();
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    racine::creerDossiers();
    plugins::installer(engine);

    auto* wm = engine->plugin<tolvane::WindowManagerPlugin>();
    if (wm) {
        wm->ensureInitialized();
        tolvane::WindowOptions o;
        o.size = QSize(480, 600);
        o.center = true;
        o.minimumSize = QSize(340, 500);
        o.title = QStringLiteral("TOLVANE");
        wm->waitUntilReadyToShow(o, [wm] {
            wm->setResizable(false);
            wm->setMinimizable(false);
            wm->setMaximizable(false);
            wm->show();
            wm->focus();
        });
    }

    // The root: the application's screens are drawn inside it.
    QWidget* vue = engine->view();
    auto* racineUi = new QWidget(vue);
    racineUi->setObjectName(QStringLiteral("TolvaneApp"));
    auto* couche = new QVBoxLayout(racineUi);
    auto* logo = new QLabel(racineUi);
    const QPixmap image(QString::fromUtf8(engine->assetsPath()) + QStringLiteral("/images/TOLVANE.png"));
    if (!image.isNull()) logo->setPixmap(image.scaledToWidth(220, Qt::SmoothTransformation));
    logo->setAlignment(Qt::AlignCenter);
    couche->addStretch();
    couche->addWidget(logo);
    auto* titre = new QLabel(QStringLiteral("TOLVANE"), racineUi);
    titre->setAlignment(Qt::AlignCenter);
    couche->addWidget(titre);
    couche->addStretch();
    auto* cadre = new QVBoxLayout(vue);
    cadre->setContentsMargins(0, 0, 0, 0);
    cadre->addWidget(racineUi);
    return 0;
}
