// The host's window and engine in this process.

#include "host_window.h"
#include "placement.h"
#include "platform/engine.h"

#include "support/attente.h"
#include "tolvane/bluetooth_printer.h"
#include "tolvane/pdf_printing.h"

#include <QTemporaryDir>
#include <QThreadPool>
#include <QWidget>

#include <gtest/gtest.h>

#include <dlfcn.h>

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
    const std::vector<std::string> attendu{"secure_storage", "bluetooth_printer", "pdf_printing",
                                           "screen_info",    "url_launcher",      "window_manager"};
    EXPECT_EQ(moteur.registrationOrder(), attendu);
    for (const auto& nom : attendu) EXPECT_NE(moteur.plugin(nom.c_str()), nullptr) << nom;
}

// The printing plug-ins are mapped at their first call, not with the program.
TEST(Greffons, LesGreffonsDImpressionSeChargentAuPremierAppel) {
    auto charge = [](const char* bibliotheque) {
        void* h = dlopen(bibliotheque, RTLD_NOW | RTLD_NOLOAD);
        if (h) dlclose(h);
        return h != nullptr;
    };
    QWidget fenetre;
    auto* vue = new QWidget(&fenetre);
    host::Engine moteur(host::EngineProject{}, vue, &fenetre);
    host::RegisterNativePlugins(&moteur);
    EXPECT_FALSE(charge("libtolvane_bluetooth_printer.so"));
    EXPECT_FALSE(charge("libtolvane_pdf_printing.so"));

    auto* bluetooth = dynamic_cast<tolvane::BluetoothPrinterPlugin*>(moteur.plugin("bluetooth_printer"));
    ASSERT_TRUE(bluetooth);
    EXPECT_FALSE(bluetooth->isConnected());
    EXPECT_TRUE(charge("libtolvane_bluetooth_printer.so"));
    QString erreur;
    EXPECT_FALSE(bluetooth->write("x", &erreur));
    EXPECT_EQ(erreur, QStringLiteral("Imprimante Bluetooth non connectée."));

    auto* pdf = dynamic_cast<tolvane::PdfPrintingPlugin*>(moteur.plugin("pdf_printing"));
    ASSERT_TRUE(pdf);
    EXPECT_FALSE(charge("libtolvane_pdf_printing.so"));
    (void)pdf->defaultPrinter();
    EXPECT_TRUE(charge("libtolvane_pdf_printing.so"));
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

// The desktop is asked on a worker: its answer reaches the window on the UI thread, and a window that goes
// before the answer comes is never touched.
TEST(FenetreHote, BarreDeTitreSuitLeBureauSansAttendreSaReponse) {
    qputenv("TOLVANE_THEME_BUREAU", "sombre");
    {
        QWidget w;
        host::ApplyTitleBarThemeLater(&w);
        EXPECT_TRUE(testsupport::attendre([&] { return w.property("tolvane_titlebar_sombre").toBool(); }));
        auto* partie = new QWidget;
        host::ApplyTitleBarThemeLater(partie);
        delete partie;
        QThreadPool::globalInstance()->waitForDone();
        testsupport::attendre([] { return false; }, 100);
    }
    qunsetenv("TOLVANE_THEME_BUREAU");
    QWidget reste;
    host::ApplyTitleBarThemeLater(&reste);
    // The portal's time-out is 300 ms: its answer, or its failure, has come by then. The tests' bus has no
    // portal: no preference, so the frame is left as the system draws it.
    testsupport::attendre([] { return false; }, 600);
    EXPECT_FALSE(reste.property("tolvane_titlebar_sombre").isValid());
}
