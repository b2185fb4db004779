// The host's window and engine in this process.

#include "host_window.h"
#include "placement.h"
#include "platform/engine.h"

#include "support/attente.h"

#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

TEST(Placement, CentreeAvecDivisionTronquee) {
    EXPECT_EQ(host::OriginePourEcran(1920, 1080), QPoint(720, 240));
    EXPECT_EQ(host::OriginePourEcran(1366, 768), QPoint(443, 84));
    EXPECT_EQ(host::OriginePourEcran(1025, 601), QPoint(272, 0));
    // toward zero, not toward minus infinity
    EXPECT_EQ(host::OriginePourEcran(401, 599), QPoint(-39, 0));
}

TEST(Greffons, EnregistresDansLOrdreFixe) {
    QWidget fenetre;
    auto* vue = new QWidget(&fenetre);
    host::Engine moteur(host::EngineProject{}, vue, &fenetre);
    host::RegisterNativePlugins(&moteur);
    const std::vector<std::string> attendu{"serial_port", "secure_storage", "bluetooth_printer", "pdf_printing",
                                           "screen_info", "url_launcher",   "window_manager"};
    EXPECT_EQ(moteur.registrationOrder(), attendu);
    for (const auto& nom : attendu) EXPECT_NE(moteur.plugin(nom.c_str()), nullptr) << nom;
}

TEST(FenetreHote, SansApplicationLaCreationEchoueEtRienNEstMontre) {
    QTemporaryDir vide;
    host::HostWindow w(host::EngineProject::fromDataFolder(vide.path()));
    EXPECT_FALSE(w.CreateNativeWindow("TOLVANE", QPoint(10, 10), QSize(480, 600)));
    EXPECT_TRUE(!w.window() || !w.window()->isVisible());
}

TEST(FenetreHote, CompteDesFenetresVivantes) {
    const int avant = host::Win32Window::liveCount();
    {
        QTemporaryDir vide;
        host::HostWindow w(host::EngineProject::fromDataFolder(vide.path()));
        EXPECT_EQ(host::Win32Window::liveCount(), avant + 1);
    }
    EXPECT_EQ(host::Win32Window::liveCount(), avant);
}

TEST(FenetreHote, BarreDeTitreSuitLeBureau) {
    QWidget w;
    qputenv("TOLVANE_THEME_BUREAU", "sombre");
    host::ApplyTitleBarTheme(&w);
    EXPECT_TRUE(w.property("tolvane_titlebar_sombre").toBool());
    qputenv("TOLVANE_THEME_BUREAU", "clair");
    host::ApplyTitleBarTheme(&w);
    EXPECT_FALSE(w.property("tolvane_titlebar_sombre").toBool());
    qunsetenv("TOLVANE_THEME_BUREAU");
}
