// The print roads against real parts: a loopback TCP printer, a private CUPS spooler with raw queues,
// a pseudo-terminal as the drawer's serial port, and a Bluetooth channel fake (no adapter here).

#include "pdf/impression/spouleur_cups.h"
#include "platform/escpos/generateur_escpos.h"
#include "platform/serie/echange_serie.h"
#include "platform/plugins.h"
#include "platform/preferences.h"
#include "services/impression/imprimante_ticket.h"
#include "services/impression/ticket_printer_service.h"
#include "support/attente.h"
#include "support/environnement_test.h"
#include "support/plugin_impression.h"
#include "tolvane/bluetooth_printer.h"

#include <QFileInfo>
#include <QFuture>
#include <QSettings>
#include <QTcpServer>
#include <QtConcurrent/QtConcurrent>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

using testimpression::EcouteurImprimante;
using testimpression::SpouleurCups;

namespace {

// Cleared on disk straight away through sync(), so that a settings object opened later on the same
// file starts from nothing.
void viderPreferences() {
    QSettings s(preferences::fichier(), QSettings::IniFormat);
    s.clear();
    s.sync();
}

// Runs a blocking print call on a worker while this thread serves the loopback listeners.
template <class F>
ResultatImpression enFond(F f, int delaiMs = 20000) {
    // The callables passed in capture the test's locals by reference. result() blocks until the
    // worker ends, so those locals stay alive even when the wait below has run out. A timeout is
    // noted with EXPECT because ASSERT returns void and can't be used in a function that gives
    // back a value.
    QFuture<ResultatImpression> r = QtConcurrent::run(f);
    EXPECT_TRUE(testsupport::attendre([&] { return r.isFinished(); }, delaiMs));
    return r.result();
}

// A port that was free a moment ago and has nobody listening.
quint16 portFerme() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    // Read before close(): a server that is no longer listening reports port 0.
    const quint16 p = s.serverPort();
    s.close();
    return p;
}

// Preferences are wiped on both sides of a test, so that it neither inherits settings from an
// earlier one nor leaves its own behind.
class Routes : public ::testing::Test {
protected:
    void SetUp() override { viderPreferences(); }
    void TearDown() override { viderPreferences(); }
};

// --- network road -------------------------------------------------------------------------------

TEST_F(Routes, UnPosteNeufSansAdresseNeTentePasDeConnexion) {
    // A ResultatImpression holds the error text when sending failed and is empty on success. Hence
    // ASSERT_TRUE(r) means "there is an error", and it must come before *r is read.
    const ResultatImpression r = TicketPrinterService::_envoyerWifi("x", ImprimantePoste().config());
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, u"Adresse IP non configurée");
}

TEST_F(Routes, UnPortFermeDonneLAdresseEtLePort) {
    const quint16 p = portFerme();
    ImprimantePoste poste(
        TicketPrinterConfig{.wifiIp = QStringLiteral("127.0.0.1"), .wifiPort = p, .tiroirActif = true});
    // Neither the connection type nor the drawer's route is set here, so this also pins the
    // defaults: the drawer goes through the printer, over the network.
    const ResultatImpression r = enFond([&] { return poste.ouvrirTiroir(); });
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, QStringLiteral("Connexion WiFi impossible (127.0.0.1:%1) : connexion refusée").arg(p));
}

TEST_F(Routes, UnePortHorsLimitesEstRefuseSansConnexion) {
    // 70000 is above 65535, the highest TCP port. Narrowed to 16 bits it would become 70000 -
    // 65536 = 4464 and aim at some other port, so the message has to show the number as
    // configured.
    const ResultatImpression r =
        TicketPrinterService::_envoyerWifi("x", {.wifiIp = QStringLiteral("127.0.0.1"), .wifiPort = 70000});
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, u"Connexion WiFi impossible (127.0.0.1:70000) : port invalide");
}

// A printer on a thread of its own: it takes one connection, reads it to its end, then closes its
// side only once told to (or never, as some printers do).
class ImprimanteRetenue {
public:
    ImprimanteRetenue() {
        serveur_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // sin_port stays 0, which lets the system pick a free port; getsockname() below reads back
        // which one it was.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(serveur_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(serveur_, 4);
        socklen_t n = sizeof a;
        ::getsockname(serveur_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
        // Started once the socket is listening and port_ is known, so a client may connect as soon
        // as the constructor returns.
        fil_ = std::thread([this] {
            const int c = ::accept(serveur_, nullptr, nullptr);
            if (c < 0) return;
            QByteArray recu;
            char b[4096];
            // read() gives 0 when the client has shut down its sending side, and a negative value
            // on error. Either one ends the loop, and until then nothing is published to the test.
            for (ssize_t k; (k = ::read(c, b, sizeof b)) > 0;) recu.append(b, k);
            // The bytes and the flag change under one lock, so a test that sees finLue() true also
            // gets the whole content from recu().
            std::unique_lock v(verrou_);
            recu_ = recu;
            finLue_ = true;
            // The wait gives up the mutex while it sleeps, which lets finLue() and recu() answer
            // in the meantime. The predicate covers a fermer() that came before the wait began:
            // the thread then goes straight on to close.
            relache_.wait(v, [this] { return fermer_; });
            ::close(c);
        });
    }
    ~ImprimanteRetenue() {
        // Each step frees the thread from one place where it may be blocked: fermer() from the
        // wait on relache_, shutdown() from an accept() that no client ever answered. Without them
        // the join below could hang.
        fermer();
        ::shutdown(serveur_, SHUT_RDWR);
        ::close(serveur_);
        // A std::thread destroyed while still joinable terminates the program. The join also keeps
        // the mutex and buffer alive until the thread has finished with them.
        fil_.join();
    }
    quint16 port() const { return port_; }
    bool finLue() {
        std::lock_guard v(verrou_);
        return finLue_;
    }
    // Empty until finLue() is true, because the bytes are handed over in one go at the end of the
    // stream.
    QByteArray recu() {
        std::lock_guard v(verrou_);
        return recu_;
    }
    void fermer() {
        std::lock_guard v(verrou_);
        // Never set back to false, so a second call, such as the destructor's after a test's own,
        // changes nothing.
        fermer_ = true;
        relache_.notify_all();
    }

private:
    int serveur_ = -1;
    quint16 port_ = 0;
    std::mutex verrou_;
    std::condition_variable relache_;
    bool finLue_ = false, fermer_ = false;
    QByteArray recu_;
    std::thread fil_;
};

class RouteReseau : public Routes {
protected:
    void TearDown() override {
        // The grace period is static state of the service, shared by all tests in the process. It
        // is put back to 500 so that a test's 50 or 60000 doesn't carry over to the next.
        TicketPrinterService::_definirGraceFermetureWifi(500);
        Routes::TearDown();
    }
};

// Sent back to back, tickets would pile up in the printer's listen queue and one dropped connection
// costs a second: a ticket is printed once the printer has read it to its end and closed.
TEST_F(RouteReseau, UnTicketEstImprimeUneFoisLuEtFermeParLImprimante) {
    // Long enough that the grace period can't run out during the test. If the send ends, it is
    // because the printer closed.
    TicketPrinterService::_definirGraceFermetureWifi(60000);
    ImprimanteRetenue imprimante;
    const TicketPrinterConfig c{.wifiIp = QStringLiteral("127.0.0.1"), .wifiPort = imprimante.port()};
    // The length is given because the last of the 14 bytes is a NUL. Built from the bare literal,
    // the array would stop at 13.
    const QByteArray octets("\x1b@Vente 12\n\x1dV\x00", 14);
    QFuture<ResultatImpression> r = QtConcurrent::run([&] { return TicketPrinterService::_envoyerWifi(octets, c); });
    ASSERT_TRUE(testsupport::attendre([&] { return imprimante.finLue(); }));
    // No race here: the printer has read to the end but holds the connection until fermer(), so a
    // send already finished would mean it hadn't waited for the close.
    EXPECT_FALSE(r.isFinished());
    imprimante.fermer();
    ASSERT_TRUE(testsupport::attendre([&] { return r.isFinished(); }));
    EXPECT_FALSE(r.result()) << r.result().value_or(QString()).toStdString();
    EXPECT_EQ(imprimante.recu(), octets);
}

TEST_F(RouteReseau, UneImprimanteQuiGardeSaConnexionOuverteAQuandMemeSonTicket) {
    // The opposite case to the test above: the printer doesn't close before the destructor, so the
    // send must stop waiting after a short grace period and still report success.
    TicketPrinterService::_definirGraceFermetureWifi(50);
    ImprimanteRetenue imprimante;
    const TicketPrinterConfig c{.wifiIp = QStringLiteral("127.0.0.1"), .wifiPort = imprimante.port()};
    const ResultatImpression r = enFond([&] { return TicketPrinterService::_envoyerWifi("\x1b@", c); });
    EXPECT_FALSE(r) << r.value_or(QString()).toStdString();
    // The send can return before the printer's thread has published what it read, so the content
    // is compared after finLue().
    ASSERT_TRUE(testsupport::attendre([&] { return imprimante.finLue(); }));
    EXPECT_EQ(imprimante.recu(), QByteArray("\x1b@"));
}

// The printer's address as a post may hold it: an IPv4 address (spaces around it as typed), the same
// address in IPv6 form, or a host name looked up at the connection.
struct CasAdresse {
    // Used as the suffix of the test's name, where GoogleTest accepts letters, digits and
    // underscores, so the address itself couldn't serve.
    const char* nom;
    QString adresse;
};

class AdresseImprimante : public RouteReseau, public ::testing::WithParamInterface<CasAdresse> {};

TEST_P(AdresseImprimante, LeTicketArriveEntier) {
    TicketPrinterService::_definirGraceFermetureWifi(50);
    ImprimanteRetenue imprimante;
    const TicketPrinterConfig c{.wifiIp = GetParam().adresse, .wifiPort = imprimante.port()};
    const QByteArray octets("\x1b@Vente 7\n", 10);
    const ResultatImpression r = enFond([&] { return TicketPrinterService::_envoyerWifi(octets, c); });
    EXPECT_FALSE(r) << r.value_or(QString()).toStdString();
    ASSERT_TRUE(testsupport::attendre([&] { return imprimante.finLue(); }));
    EXPECT_EQ(imprimante.recu(), octets);
}

INSTANTIATE_TEST_SUITE_P(Formes, AdresseImprimante,
                         ::testing::Values(CasAdresse{"Ipv4", QStringLiteral("127.0.0.1")},
                                           CasAdresse{"Ipv4AvecEspaces", QStringLiteral(" 127.0.0.1 ")},
                                           CasAdresse{"Ipv6", QStringLiteral("::ffff:127.0.0.1")},
                                           CasAdresse{"NomDHote", QStringLiteral("localhost")}),
                         [](const auto& i) { return std::string(i.param.nom); });

// A printer that takes the connection and drops it at once, before reading: the ticket is not printed
// and the post says so.
TEST_F(RouteReseau, UneImprimanteQuiCoupeSansLireNeDonnePasDeTicket) {
    const int serveur = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(serveur, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::listen(serveur, 4);
    socklen_t n = sizeof a;
    ::getsockname(serveur, reinterpret_cast<sockaddr*>(&a), &n);
    std::thread coupe([serveur] {
        const int c = ::accept(serveur, nullptr, nullptr);
        if (c < 0) return;
        // Closed with unread bytes in its queue: the peer gets a reset.
        linger l{1, 0};
        ::setsockopt(c, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        ::close(c);
    });
    const TicketPrinterConfig c{.wifiIp = QStringLiteral("127.0.0.1"), .wifiPort = ntohs(a.sin_port)};
    const ResultatImpression r =
        enFond([&] { return TicketPrinterService::_envoyerWifi(QByteArray(256 * 1024, 'x'), c); });
    coupe.join();
    ::close(serveur);
    ASSERT_TRUE(r);
    // Just the start of the message is compared: the reason after the colon depends on the moment
    // at which the sender notices the reset.
    EXPECT_TRUE(r->startsWith(QStringLiteral("Connexion WiFi impossible (127.0.0.1:%1) : ").arg(ntohs(a.sin_port))))
        << r->toStdString();
}

// --- drawer -------------------------------------------------------------------------------------

TEST_F(Routes, SansTiroirRienNEstEnvoye) {
    EcouteurImprimante imprimante;
    ImprimantePoste poste(TicketPrinterConfig{
        .wifiIp = QStringLiteral("127.0.0.1"), .wifiPort = imprimante.port(), .tiroirActif = false});
    // With no drawer configured there is nothing to do, and that counts as success, not as an
    // error. The listener is there to show that no connection was made.
    EXPECT_FALSE(poste.ouvrirTiroir());
    EXPECT_FALSE(imprimante.contacte());
}

// actif = false switches off ticket printing but must not block the drawer, which depends on
// tiroirActif.
TEST_F(Routes, LeTiroirSurLImprimanteReseauRecoitSesCinqOctetsMemeImpressionCoupee) {
    EcouteurImprimante imprimante;
    ImprimantePoste poste(TicketPrinterConfig{
        .actif = false, .wifiIp = QStringLiteral("127.0.0.1"), .wifiPort = imprimante.port(), .tiroirActif = true});
    EXPECT_FALSE(enFond([&] { return poste.ouvrirTiroir(); }));
    ASSERT_TRUE(testsupport::attendre([&] { return imprimante.travaux().size() == 1; }));
    // The third byte is a NUL, so without the explicit length of 5 the expected array would hold
    // two bytes.
    EXPECT_EQ(imprimante.travaux().at(0), QByteArray("\x1b\x70\x00\x19\xfa", 5));
}

TEST_F(Routes, UnTiroirSurUneRouteInconnueNEstPasPilotable) {
    ImprimantePoste poste(TicketPrinterConfig{.typeConnexion = QStringLiteral("serie"), .tiroirActif = true});
    // value_or(QString()) turns an unexpected success into an empty string, so the comparison
    // fails with a readable difference instead of reading an empty optional.
    EXPECT_EQ(poste.ouvrirTiroir().value_or(QString()),
              u"Tiroir non pilotable — vérifiez la configuration de l'imprimante, ou passez en \"Port série direct\".");
}

TEST_F(Routes, UnTiroirSurPortSansNomDemandeLePort) {
    ImprimantePoste poste(TicketPrinterConfig{.tiroirActif = true, .tiroirViaImprimante = false});
    EXPECT_EQ(poste.ouvrirTiroir().value_or(QString()), u"Port série non configuré");
}

// A pseudo-terminal: the slave's path is the drawer's port, the master reads what the drawer gets.
class PseudoTerminal {
public:
    PseudoTerminal() {
        char nom[128] = {};
        // The path is stored when openpty() succeeds, so an empty chemin() tells a test that no
        // terminal could be opened.
        if (openpty(&maitre_, &esclave_, nom, nullptr, nullptr) == 0) chemin_ = QString::fromLocal8Bit(nom);
        // Without O_NONBLOCK, lire() would block once the buffer is drained and the polling around
        // it could never time out. The flags already set are kept.
        if (maitre_ >= 0) fcntl(maitre_, F_SETFL, fcntl(maitre_, F_GETFL) | O_NONBLOCK);
    }
    ~PseudoTerminal() {
        if (maitre_ >= 0) ::close(maitre_);
        if (esclave_ >= 0) ::close(esclave_);
    }
    const QString& chemin() const { return chemin_; }
    // Returns what has arrived so far, possibly nothing or part of a message, so callers must add
    // up the pieces.
    QByteArray lire() {
        QByteArray r;
        char b[256];
        for (ssize_t n; (n = ::read(maitre_, b, sizeof b)) > 0;) r.append(b, n);
        return r;
    }
    // Speed set on the line by the last writer.
    speed_t vitesse() const {
        termios t{};
        // Line settings belong to the terminal, not to a descriptor, so the speed set by the
        // writer through its own descriptor can be read from this one.
        tcgetattr(esclave_, &t);
        return cfgetospeed(&t);
    }

private:
    // The slave is kept open for the whole test. If the writer held the last descriptor on it, its
    // close would make reads on the master fail on Linux.
    int maitre_ = -1, esclave_ = -1;
    QString chemin_;
};

TEST_F(Routes, LeTiroirSurSonPortSerieRecoitLImpulsionA9600) {
    PseudoTerminal pty;
    ASSERT_FALSE(pty.chemin().isEmpty());
    ImprimantePoste poste(
        TicketPrinterConfig{.tiroirActif = true, .tiroirViaImprimante = false, .tiroirPort = pty.chemin()});
    EXPECT_FALSE(poste.ouvrirTiroir());
    QByteArray recu;
    ASSERT_TRUE(testsupport::attendre([&] {
        recu += pty.lire();
        return recu.size() >= 5;
    }));
    EXPECT_EQ(recu, QByteArray("\x1b\x70\x00\x19\xfa", 5));
    // The configuration names no speed, so 9600 is what the drawer uses by default.
    EXPECT_EQ(pty.vitesse(), speed_t(B9600));
}

TEST_F(Routes, EcritureSerieEnErreur) {
    EXPECT_EQ(TicketPrinterService::_envoyerBytesComPort(QStringLiteral("/dev/ttyTOLVANE-absent"), 9600, "x")
                  .value_or(QString()),
              u"Erreur port /dev/ttyTOLVANE-absent : port introuvable");
    PseudoTerminal pty;
    // The port exists this time, so the refusal comes from the speed alone.
    EXPECT_EQ(TicketPrinterService::_envoyerBytesComPort(pty.chemin(), 0, "x").value_or(QString()),
              u"Erreur COM : vitesse 0 invalide");
    // A path to an ordinary file is not a serial port: nothing is written into it.
    const QString fichier = testsupport::dossierTemporaire() + QStringLiteral("/pas-un-port");
    // Creates an empty file; the temporary QFile closes it at the end of the statement.
    QFile(fichier).open(QIODevice::WriteOnly);
    EXPECT_EQ(TicketPrinterService::_envoyerBytesComPort(fichier, 9600, "x").value_or(QString()),
              QStringLiteral("Erreur port %1 : ce n'est pas un port série").arg(fichier));
    EXPECT_EQ(QFileInfo(fichier).size(), 0);
}

TEST(AttenteSerie, LeTempsDesOctetsPlusVingt) {
    // Ten bits per byte on the line, rounded up to a whole millisecond, plus 20. Five bytes at
    // 9600 take 50 / 9600 s = 5.2 ms, so 6 + 20 = 26; one byte at 1200 takes 8.3 ms, so 9 + 20 =
    // 29.
    EXPECT_EQ(serie::attentePour(5, 9600), 26);
    EXPECT_EQ(serie::attentePour(1, 1200), 29);
}

// --- Bluetooth ----------------------------------------------------------------------------------

class CanalBluetoothFactice : public tolvane::BluetoothPrinterPlugin {
public:
    // Set to false by a test to have connectTo() refuse. No error text is filled in, so the
    // message seen by the post can't come from the channel.
    bool accepte = true;
    QString adresseDemandee;
    QByteArray ecrit;
    bool deconnecte = false;
    QList<tolvane::BluetoothDevice> pairedDevices(QString*) override { return {}; }
    bool connectTo(const QString& a, int, QString*) override {
        adresseDemandee = a;
        return accepte;
    }
    bool write(const QByteArray& b, QString*) override {
        // Appended, so a payload sent in several writes still compares as one; a test that sends
        // twice clears it in between.
        ecrit += b;
        return true;
    }
    void disconnect() override { deconnecte = true; }
    bool isConnected() const override { return false; }
};

class RouteBluetooth : public Routes {
protected:
    void SetUp() override {
        Routes::SetUp();
        plugins::enregistrer(tolvane::BluetoothPrinterPlugin::kName, &canal_);
    }
    void TearDown() override {
        // The registry holds a plain pointer to canal_, a member of this fixture. It must be
        // withdrawn here, before the fixture is destroyed, or the next lookup would reach a dead
        // object.
        plugins::enregistrer(tolvane::BluetoothPrinterPlugin::kName, nullptr);
        Routes::TearDown();
    }
    CanalBluetoothFactice canal_;
};

TEST_F(RouteBluetooth, LeTicketEtLeTiroirPassentParLeCanal) {
    ImprimantePoste poste(TicketPrinterConfig{.typeConnexion = QStringLiteral("bluetooth"),
                                              .bluetoothAdresse = QStringLiteral("00:11:22:33:44:55"),
                                              .bluetoothNom = QStringLiteral("MTP-II"),
                                              .tiroirActif = true});
    EXPECT_FALSE(TicketPrinterService::_envoyerBluetooth("ticket", poste.config()));
    EXPECT_EQ(canal_.adresseDemandee, u"00:11:22:33:44:55");
    EXPECT_EQ(canal_.ecrit, "ticket");
    EXPECT_TRUE(canal_.deconnecte);
    // Emptied so that the comparison below sees the drawer's bytes without the ticket's.
    canal_.ecrit.clear();
    EXPECT_FALSE(poste.ouvrirTiroir());
    EXPECT_EQ(canal_.ecrit, escpos::octets::tiroir);
}

TEST_F(RouteBluetooth, UneConnexionRefuseeNommeLImprimante) {
    canal_.accepte = false;
    ImprimantePoste poste(TicketPrinterConfig{.typeConnexion = QStringLiteral("bluetooth"),
                                              .bluetoothAdresse = QStringLiteral("00:11:22:33:44:55"),
                                              .bluetoothNom = QStringLiteral("MTP-II"),
                                              .tiroirActif = true});
    // The message names the printer by bluetoothNom, not by its address, and nothing may be
    // written after a refused connection.
    EXPECT_EQ(poste.ouvrirTiroir().value_or(QString()), u"Impossible de connecter \"MTP-II\"");
    EXPECT_TRUE(canal_.ecrit.isEmpty());
}

// --- the "usb" road through CUPS ----------------------------------------------------------------

class RouteUsb : public Routes {
protected:
    void SetUp() override {
        Routes::SetUp();
        spouleur_ = SpouleurCups::instance();
        // GTEST_SKIP returns from SetUp and the test body doesn't run, but TearDown still does. It
        // copes with this, since it doesn't touch spouleur_.
        if (!spouleur_) GTEST_SKIP() << "Impression non testée : " << SpouleurCups::raison().toStdString();
        // The spooler is shared between tests, and both add a queue called "Caisse-1" with a
        // different port, so earlier queues have to go first.
        spouleur_->viderFiles();
        plugins::enregistrer(tolvane::PdfPrintingPlugin::kName, testsupport::impressionPdf());
    }
    void TearDown() override {
        plugins::enregistrer(tolvane::PdfPrintingPlugin::kName, nullptr);
        Routes::TearDown();
    }
    SpouleurCups* spouleur_ = nullptr;
};

TEST_F(RouteUsb, LeTiroirPartEnTravailBrutDeCinqOctets) {
    EcouteurImprimante imprimante;
    ASSERT_TRUE(spouleur_->ajouterFile(QStringLiteral("Caisse-1"), imprimante.port()));
    ImprimantePoste poste(TicketPrinterConfig{
        .typeConnexion = QStringLiteral("usb"), .usbImprimante = QStringLiteral("Caisse-1"), .tiroirActif = true});
    EXPECT_FALSE(enFond([&] { return poste.ouvrirTiroir(); }));
    // The spooler delivers the job on its own time after accepting it, so the drawer call may
    // return well before the bytes arrive; hence the long wait.
    ASSERT_TRUE(testsupport::attendre([&] { return imprimante.travaux().size() == 1; }, 20000));
    EXPECT_EQ(imprimante.travaux().at(0), QByteArray("\x1b\x70\x00\x19\xfa", 5));
}

TEST_F(RouteUsb, UneImprimanteInconnueEstNommee) {
    EcouteurImprimante imprimante;
    ASSERT_TRUE(spouleur_->ajouterFile(QStringLiteral("Caisse-1"), imprimante.port()));
    // Differs from the existing queue by the case of one letter. The name must match exactly, and
    // both the ticket and the drawer report it as it was configured.
    ImprimantePoste poste(TicketPrinterConfig{
        .typeConnexion = QStringLiteral("usb"), .usbImprimante = QStringLiteral("caisse-1"), .tiroirActif = true});
    EXPECT_EQ(TicketPrinterService::_envoyerUsb("%PDF", poste.config()).value_or(QString()),
              u"Imprimante \"caisse-1\" introuvable");
    EXPECT_EQ(poste.ouvrirTiroir().value_or(QString()), u"Imprimante \"caisse-1\" introuvable");
}

}  // namespace
