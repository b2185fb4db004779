// The one-shot serial road against pseudo-terminals, and the device list over a tree of our own.

#include "platform/serie/echange_serie.h"
#include "platform/serie/ports_serie.h"
#include "support/attente.h"
#include "support/environnement_test.h"
#include "support/pseudo_terminal.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using serie::DemandeEchange;
using serie::ResultatEchange;
using testserie::PseudoTerminal;

// The payload holds a zero byte, so its length is given explicitly. Without the 5, `QByteArray`
// would stop at that zero and keep two bytes, and the test would no longer show that zeros get
// through.
TEST(EchangeSerie, LeVersementArriveEntierAuPeripherique) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.valide());
    testserie::enregistreur(pty);
    const auto r =
        serie::echangerSerie({.port = pty.chemin(), .baud = 9600, .envoi = QByteArray("\x1b\x70\x00\x19\xfa", 5)});
    ASSERT_TRUE(r.ok()) << r.erreur.toStdString();
    // The recorder may see the bytes after the exchange has returned, hence the wait. It is an
    // expectation and not an assertion, so on a timeout the next line still shows what did arrive.
    EXPECT_TRUE(testsupport::attendre([&] { return pty.recu().size() == 5; }));
    EXPECT_EQ(pty.recu(), QByteArray("\x1b\x70\x00\x19\xfa", 5));
}

// Nothing is sent: the exchange only listens. The device may repeat its frame within the 350 ms,
// so just the start of what was collected is compared.
TEST(EchangeSerie, RecueilleCeQueLePeripheriqueEnvoieDeLuiMeme) {
    PseudoTerminal pty;
    testserie::balanceEmettrice(pty, "ST,GS,+001.250kg\r\n");
    const auto r = serie::echangerSerie({.port = pty.chemin(), .ecouteMs = 350, .maxOctets = 256});
    ASSERT_TRUE(r.ok()) << r.erreur.toStdString();
    EXPECT_TRUE(r.recu.startsWith("ST,GS,+001.250kg\r\n")) << r.recu.toStdString();
}

// Ten bytes come at a time and four are allowed. The result is the head, 0123, and not the latest
// four bytes.
TEST(EchangeSerie, GardeLesPremiersOctetsSeulement) {
    PseudoTerminal pty;
    testserie::balanceEmettrice(pty, "0123456789", 20);
    const auto r = serie::echangerSerie({.port = pty.chemin(), .ecouteMs = 300, .maxOctets = 4});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.recu, QByteArray("0123"));
}

// The bytes are written before the exchange opens the port. They must be dropped, otherwise a
// caller could take an old weight for the current one.
TEST(EchangeSerie, CeQuiAttendaitAvantLOuvertureEstOublie) {
    PseudoTerminal pty;
    pty.ecrire("ANCIEN\r\n");
    const auto r = serie::echangerSerie({.port = pty.chemin(), .ecouteMs = 150, .maxOctets = 256});
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.recu.isEmpty()) << r.recu.toStdString();
}

// Silence is not a failure at this level: the result is ok with no bytes, and the caller decides
// what that means. The bound of 190 for a 200 ms listen leaves 10 ms for timer rounding.
TEST(EchangeSerie, UnPeripheriqueMuetDonneUneReponseVideAuBoutDeLEcoute) {
    PseudoTerminal pty;
    QElapsedTimer t;
    t.start();
    const auto r = serie::echangerSerie({.port = pty.chemin(), .ecouteMs = 200, .maxOctets = 256});
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.recu.isEmpty());
    EXPECT_GE(t.elapsed(), 190);
}

// `limiteMs` caps the whole exchange. A listen of 500 ms can't fit in 100 ms, so the result is a
// timeout failure and not an ok with an empty answer, unlike the silent device above.
TEST(EchangeSerie, UneEcouteQuiDepasseLaLimiteEstUnDelaiDepasse) {
    PseudoTerminal pty;
    const auto r = serie::echangerSerie({.port = pty.chemin(), .ecouteMs = 500, .maxOctets = 256, .limiteMs = 100});
    EXPECT_EQ(r.echec, ResultatEchange::Echec::delai);
    EXPECT_TRUE(r.erreur.contains(QStringLiteral("délai"))) << r.erreur.toStdString();
}

// `port` is a function and not a string, so files and terminals are made when the case runs, not
// when the table is built.
struct CasPortRefuse {
    const char* nom;
    std::function<QString()> port;
    qint64 baud;
    const char* fragment;
    friend void PrintTo(const CasPortRefuse& c, std::ostream* os) { *os << c.nom; }
};

class PortRefuse : public ::testing::TestWithParam<CasPortRefuse> {};

TEST_P(PortRefuse, RienNEstOuvertEtLaRaisonEstDite) {
    const auto r = serie::echangerSerie({.port = GetParam().port(), .baud = GetParam().baud, .envoi = "X"});
    EXPECT_EQ(r.echec, ResultatEchange::Echec::port);
    EXPECT_TRUE(r.erreur.contains(QString::fromUtf8(GetParam().fragment))) << r.erreur.toStdString();
}

// Makes a path that exists but is no terminal, to tell this refusal from a missing path. The local
// `QFile` closes and flushes when the function returns, before the path is used.
QString fichierOrdinaire() {
    const QString chemin = testsupport::dossierTemporaire() + QStringLiteral("/pas_un_port");
    QFile f(chemin);
    f.open(QIODevice::WriteOnly);
    f.write("x");
    return chemin;
}

// The fragments keep the reasons apart: no port configured, path not found, path found but not a
// serial port, and speed refused. The two speed rows use a real pseudo-terminal, so the speed is
// the only thing left to refuse.
INSTANTIATE_TEST_SUITE_P(
    Cas, PortRefuse,
    ::testing::Values(CasPortRefuse{"PortVide", [] { return QString(); }, 9600, "Port série non configuré"},
                      CasPortRefuse{"NomWindows", [] { return QStringLiteral("COM3"); }, 9600, "introuvable"},
                      CasPortRefuse{"FichierOrdinaire", fichierOrdinaire, 9600, "pas un port série"},
                      CasPortRefuse{"Dossier", [] { return QStringLiteral("/tmp"); }, 9600, "pas un port série"},
                      CasPortRefuse{"BaudNul",
                                    [] {
                                        // Static, so that the terminal outlives the lambda. A
                                        // plain local would be destroyed before the exchange tries
                                        // to open the returned path.
                                        static PseudoTerminal p;
                                        return p.chemin();
                                    },
                                    0, "0 bauds"},
                      CasPortRefuse{"BaudInconnu",
                                    [] {
                                        static PseudoTerminal p;
                                        return p.chemin();
                                    },
                                    12345, "12345 bauds"}),
    [](const auto& i) { return std::string(i.param.nom); });

// A machine of our own: a USB terminal, a built-in UART with hardware, one without, a console.
class ListePorts : public ::testing::Test {
protected:
    // Lays out a small copy of the Linux sysfs tree. The maker and product files sit on the USB
    // device 1-2, while the `device` link of ttyACM0 points to its child 1-2:1.0, so the listing
    // has to climb to find them. The two ttyS entries share one device and driver, and tty0 gets
    // no `device` link at all.
    void SetUp() override {
        ASSERT_TRUE(racine_.isValid());
        const QString r = racine_.path();
        ecrire(r + "/devices/pci0/usb1/1-2/idVendor", "0b00");
        ecrire(r + "/devices/pci0/usb1/1-2/manufacturer", "Ingenico");
        ecrire(r + "/devices/pci0/usb1/1-2/product", "Move/5000");
        QDir().mkpath(r + "/devices/pci0/usb1/1-2/1-2:1.0/tty/ttyACM0");
        QDir().mkpath(r + "/devices/platform/serial8250/tty/ttyS0");
        QDir().mkpath(r + "/devices/platform/serial8250/tty/ttyS1");
        QDir().mkpath(r + "/bus/platform/drivers/serial8250");
        QDir().mkpath(r + "/class/tty/tty0");
        for (const char* n : {"ttyACM0", "ttyS0", "ttyS1"}) QDir().mkpath(r + "/class/tty/" + n);
        // `QFile::link` takes the target first and the name of the new link second.
        QFile::link(r + "/devices/pci0/usb1/1-2/1-2:1.0", r + "/class/tty/ttyACM0/device");
        QFile::link(r + "/devices/platform/serial8250", r + "/class/tty/ttyS0/device");
        QFile::link(r + "/devices/platform/serial8250", r + "/class/tty/ttyS1/device");
        QFile::link(r + "/bus/platform/drivers/serial8250", r + "/devices/platform/serial8250/driver");
        // With the same driver behind both UARTs, `type` is what tells them apart: 0 for the port
        // without hardware, 4 for the one to be listed.
        ecrire(r + "/class/tty/ttyS0/type", "0");
        ecrire(r + "/class/tty/ttyS1/type", "4");
        serie::definirRacineSysteme(r);
    }
    // The root is shared by the whole process. Without this reset, later tests would list ports
    // from a temporary folder that is already gone.
    void TearDown() override { serie::definirRacineSysteme({}); }
    // Parent folders are made first, because opening a file doesn't create them. The added newline
    // imitates sysfs files, so the listing has to trim it for the names to match.
    static void ecrire(const QString& chemin, const QByteArray& texte) {
        QDir().mkpath(QFileInfo(chemin).path());
        QFile f(chemin);
        f.open(QIODevice::WriteOnly);
        f.write(texte + "\n");
    }
    QTemporaryDir racine_;
};

TEST_F(ListePorts, LesPeripheriquesSerieAvecLeurDescriptionUsb) {
    const auto ports = serie::listerPortsSerie();
    // Four entries exist and two are expected: tty0 and ttyS0 are left out. The assertion also
    // guards the indexing below.
    ASSERT_EQ(ports.size(), 2);
    EXPECT_EQ(ports[0].nom, QStringLiteral("/dev/ttyACM0"));
    EXPECT_TRUE(ports[0].usb);
    EXPECT_EQ(ports[0].fabricant, QStringLiteral("Ingenico"));
    EXPECT_EQ(ports[0].description, QStringLiteral("Move/5000"));
    EXPECT_EQ(ports[0].libelle(), QStringLiteral("Ingenico Move/5000 (/dev/ttyACM0)"));
    EXPECT_EQ(ports[1].nom, QStringLiteral("/dev/ttyS1"));
    EXPECT_FALSE(ports[1].usb);
    // Without a USB description the label falls back to the short device name.
    EXPECT_EQ(ports[1].libelle(), QStringLiteral("ttyS1 (/dev/ttyS1)"));
}

// Replaces the root chosen in `SetUp` with a folder that doesn't exist. The listing must answer
// with an empty list, and `TearDown` still restores the root afterwards.
TEST_F(ListePorts, UneRacineSansArborescenceDonneUneListeVide) {
    serie::definirRacineSysteme(racine_.path() + "/absent");
    EXPECT_TRUE(serie::listerPortsSerie().isEmpty());
}
