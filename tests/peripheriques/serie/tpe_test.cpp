// The payment terminal: its command, its replies (a refusal never approves), a terminal simulator
// on a pseudo-terminal and on loopback TCP, and the detection among the serial devices.

#include "platform/serie/ports_serie.h"
#include "services/impression/ticket_printer_service.h"
#include "support/attente.h"
#include "support/pseudo_terminal.h"
#include "support/reglages.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <gtest/gtest.h>

using testserie::PseudoTerminal;

namespace {

// One command to build: the template as configured, the amount in hundredths, and the exact text
// that must go out.
struct CasCommande {
    const char* nom;
    const char* gabarit;
    qint64 centimes;
    const char* commande;
    // Found by GoogleTest through argument-dependent lookup; without it a failure would print the
    // raw bytes of the struct.
    friend void PrintTo(const CasCommande& c, std::ostream* os) { *os << c.nom; }
};

class CommandeTpe : public ::testing::TestWithParam<CasCommande> {};

TEST_P(CommandeTpe, LeMontantArrondiEtLesEchappements) {
    const auto& c = GetParam();
    EXPECT_EQ(TicketPrinterService::_commandeTpe(QString::fromLatin1(c.gabarit), Montant::centimes(c.centimes)),
              QString::fromLatin1(c.commande));
}

// The amount goes out in whole units, halves rounded up: 250040 is 2500.40 and gives 2500, 250050
// gives 2501. In EchappementsTapes and Tabulation the doubled backslashes put a real backslash and
// a letter in the template, as someone would type them in a settings field, and they must become
// control characters. Each {montant} is replaced, and quotes pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cas, CommandeTpe,
    ::testing::Values(CasCommande{"ArrondiBas", "MONTANT={montant}\r\n", 250040, "MONTANT=2500\r\n"},
                      CasCommande{"DemiVersLeHaut", "MONTANT={montant}\r\n", 250050, "MONTANT=2501\r\n"},
                      CasCommande{"EchappementsTapes", "MONTANT={montant}\\r\\n", 100, "MONTANT=1\r\n"},
                      CasCommande{"Tabulation", "A\\t{montant}", 500, "A\t5"},
                      CasCommande{"DeuxFoisLeMontant", "{montant}/{montant}", 1200, "12/12"},
                      CasCommande{"GuillemetIntact", "PAY \"{montant}\"", 700, "PAY \"7\""}),
    [](const auto& i) { return std::string(i.param.nom); });

// The two flags are separate results: estOk says that the reply was understood, estApprouve that
// the payment was accepted. A clear refusal is therefore ok without being approved.
struct CasReponse {
    const char* nom;
    const char* reponse;
    const char* approuve;
    const char* refuse;
    bool estApprouve;
    bool estOk;
    friend void PrintTo(const CasReponse& c, std::ostream* os) { *os << c.nom; }
};

class ReponseTpe : public ::testing::TestWithParam<CasReponse> {};

TEST_P(ReponseTpe, SeClasseParJetonEntier) {
    const auto& c = GetParam();
    const ResultatTpe r = TicketPrinterService::_classerReponseTpe(
        QString::fromLatin1(c.reponse), QString::fromLatin1(c.approuve), QString::fromLatin1(c.refuse));
    EXPECT_EQ(r.approuve, c.estApprouve) << r.message.toStdString();
    EXPECT_EQ(r.ok, c.estOk) << r.message.toStdString();
}

// Words match as whole tokens and with their case: STATUS=OK is split at the equals sign, while
// NOK, OKAY and UNDECLINED merely contain a configured word and stay unrecognised. When both words
// are present the refusal wins. An empty configured word matches nothing, so OK with an empty
// approval word approves nothing.
INSTANTIATE_TEST_SUITE_P(
    Cas, ReponseTpe,
    ::testing::Values(CasReponse{"Ok", "OK", "OK", "KO", true, true},
                      CasReponse{"OkAvecFinDeLigne", "STATUS=OK\r\n", "OK", "KO", true, true},
                      CasReponse{"Ko", "KO", "OK", "KO", false, true},
                      CasReponse{"NokNApprouveJamais", "NOK", "OK", "KO", false, false},
                      CasReponse{"OkDansUnAutreMot", "OKAY", "OK", "KO", false, false},
                      CasReponse{"LesDeuxMotsRefusent", "OK KO", "OK", "KO", false, true},
                      CasReponse{"MinusculesNonReconnues", "ok", "OK", "KO", false, false},
                      CasReponse{"MotApprouveVide", "OK", "", "KO", false, false},
                      CasReponse{"MotRefuseVide", "KO", "OK", "", false, false},
                      CasReponse{"MotsConfigures", "<APPROVED>", "APPROVED", "DECLINED", true, true},
                      CasReponse{"RefusConfigureDansUnMot", "UNDECLINED", "APPROVED", "DECLINED", false, false},
                      CasReponse{"Vide", "", "OK", "KO", false, false}),
    [](const auto& i) { return std::string(i.param.nom); });

// Can share its suite name with the parameterised tests because those are registered under the
// prefix Cas/.
TEST(ReponseTpe, LesTextesMontres) {
    // An empty reply is how a timeout reaches the classification, hence this text rather than the
    // one for an unknown reply.
    EXPECT_EQ(TicketPrinterService::_classerReponseTpe("", "OK", "KO").message,
              QStringLiteral("Aucune réponse du TPE (délai dépassé)"));
    EXPECT_EQ(TicketPrinterService::_classerReponseTpe("OK", "OK", "KO").message,
              QStringLiteral("Paiement approuvé par le TPE"));
    EXPECT_EQ(TicketPrinterService::_classerReponseTpe("KO", "OK", "KO").message,
              QStringLiteral("Paiement refusé par le TPE"));
    EXPECT_EQ(TicketPrinterService::_classerReponseTpe("NOK", "OK", "KO").message,
              QStringLiteral("Réponse TPE non reconnue : \"NOK\""));
}

// Runs the blocking call on a pool thread so that the calling thread stays free: a QTcpServer
// living there could not answer while the call held it. The configuration and the amount are
// captured by copy. After 15 s the wait is reported as failed, yet result() still blocks until the
// call ends.
ResultatTpe enFond(const TicketPrinterConfig& c, const Montant& m) {
    QFuture<ResultatTpe> f = QtConcurrent::run([c, m] { return TicketPrinterService::envoyerMontantTpe(c, m); });
    EXPECT_TRUE(testsupport::attendre([&] { return f.isFinished(); }, 15000));
    return f.result();
}

// A whole exchange over the serial port: what the simulated terminal replies and the result the
// till must draw from it.
struct CasTerminalSerie {
    const char* nom;
    const char* reponse;  // "" : a terminal that stays silent
    bool approuve;
    bool ok;
    const char* message;
    friend void PrintTo(const CasTerminalSerie& c, std::ostream* os) { *os << c.nom; }
};

class TerminalSerie : public ::testing::TestWithParam<CasTerminalSerie> {};

TEST_P(TerminalSerie, RecoitLaCommandeEtSaReponseDecide) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.valide());
    // The simulator answers once a line feed has arrived, so a command sent without its line end
    // would get no reply.
    testserie::appareilRepondant(pty, GetParam().reponse);
    TicketPrinterConfig c;
    c.tpeActif = true;
    c.tpePort = pty.chemin();
    // Keeps the silent terminal case short, since it has to wait out the whole delay. The template
    // and the two reply words are left at their defaults.
    c.tpeTimeoutSecondes = 1;
    const ResultatTpe r = enFond(c, Montant::centimes(250040));
    // Can be read without waiting when a reply came: the simulator thread stores the received
    // bytes before it answers.
    EXPECT_EQ(pty.recu(), QByteArray("MONTANT=2500\r\n"));
    EXPECT_EQ(r.approuve, GetParam().approuve);
    EXPECT_EQ(r.ok, GetParam().ok);
    EXPECT_EQ(r.message, QString::fromUtf8(GetParam().message));
}

// BOOKED holds the letters OK in its middle and must not approve. An unrecognised reply is quoted
// in the message as received, line end included.
INSTANTIATE_TEST_SUITE_P(
    Cas, TerminalSerie,
    ::testing::Values(CasTerminalSerie{"Ok", "OK\r\n", true, true, "Paiement approuvé par le TPE"},
                      CasTerminalSerie{"Ko", "KO\r\n", false, true, "Paiement refusé par le TPE"},
                      CasTerminalSerie{"Nok", "NOK\r\n", false, false, "Réponse TPE non reconnue : \"NOK\r\n\""},
                      CasTerminalSerie{"OkDansUnMot", "BOOKED\r\n", false, false,
                                       "Réponse TPE non reconnue : \"BOOKED\r\n\""},
                      CasTerminalSerie{"Muet", "", false, false, "Aucune réponse du TPE (délai dépassé)"}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST(TerminalReseau, LaCommandeArriveEtLaReponseApprouve) {
    QTcpServer serveur;
    // Port 0 lets the system pick a free port, read back below with serverPort(), so the test does
    // not depend on a fixed number.
    ASSERT_TRUE(serveur.listen(QHostAddress::LocalHost, 0));
    QByteArray recu;
    QObject::connect(&serveur, &QTcpServer::newConnection, [&] {
        QTcpSocket* s = serveur.nextPendingConnection();
        QObject::connect(s, &QTcpSocket::readyRead, s, [s, &recu] {
            // TCP may deliver the command in several pieces, so they are gathered and the reply
            // waits for the final line feed.
            recu += s->readAll();
            // The reply has no line end, and must be accepted all the same.
            if (recu.endsWith('\n')) s->write("OK");
        });
    });
    TicketPrinterConfig c;
    c.tpeActif = true;
    c.tpeConnexion = QStringLiteral("reseau");
    c.tpeIp = QStringLiteral("127.0.0.1");
    // The address and the port of the network link have their own fields; tpePort, the serial
    // path, stays unset here.
    c.tpeIpPort = serveur.serverPort();
    c.tpeTimeoutSecondes = 1;
    const ResultatTpe r = enFond(c, Montant::unites(1500));
    EXPECT_EQ(recu, QByteArray("MONTANT=1500\r\n"));
    EXPECT_TRUE(r.approuve);
    EXPECT_TRUE(r.ok);
}

TEST(TerminalReseau, PersonneNEcouteSurLePort) {
    // Gets a port number that nobody listens on: the system assigns a free one to a server that is
    // closed at the end of the block, so the connection that follows finds no listener.
    quint16 port = 0;
    {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        port = s.serverPort();
    }
    TicketPrinterConfig c;
    c.tpeActif = true;
    c.tpeConnexion = QStringLiteral("reseau");
    c.tpeIp = QStringLiteral("127.0.0.1");
    c.tpeIpPort = port;
    const ResultatTpe r = enFond(c, Montant::unites(10));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.approuve);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("Erreur TPE : "))) << r.message.toStdString();
}

// regler alters a configuration in which the terminal is already active; message is the start of
// the expected text, not all of it.
struct CasTpeRefuse {
    const char* nom;
    std::function<void(TicketPrinterConfig&)> regler;
    const char* message;
    friend void PrintTo(const CasTpeRefuse& c, std::ostream* os) { *os << c.nom; }
};

class TpeRefuse : public ::testing::TestWithParam<CasTpeRefuse> {};

TEST_P(TpeRefuse, RienNEstEnvoye) {
    TicketPrinterConfig c;
    c.tpeActif = true;
    GetParam().regler(c);
    // Called directly rather than through enFond: no server or simulator has to run in the
    // meantime.
    const ResultatTpe r = TicketPrinterService::envoyerMontantTpe(c, Montant::unites(100));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.approuve);
    // Compared by its beginning because what follows, as after "Erreur port COM4 : ", is detail
    // that the case does not fix.
    EXPECT_TRUE(r.message.startsWith(QString::fromUtf8(GetParam().message))) << r.message.toStdString();
}

// SansPort changes nothing: an active terminal with the default settings has no port and must be
// refused for that reason.
INSTANTIATE_TEST_SUITE_P(
    Cas, TpeRefuse,
    ::testing::Values(CasTpeRefuse{"Desactive", [](auto& c) { c.tpeActif = false; }, "TPE désactivé"},
                      CasTpeRefuse{"SansPort", [](auto&) {}, "Port série non configuré"},
                      CasTpeRefuse{"PortInconnu", [](auto& c) { c.tpePort = QStringLiteral("COM4"); },
                                   "Erreur port COM4 : "},
                      CasTpeRefuse{"SansAdresse", [](auto& c) { c.tpeConnexion = QStringLiteral("reseau"); },
                                   "Adresse IP non configurée"},
                      CasTpeRefuse{"CaractereHorsLatin1",
                                   [](auto& c) {
                                       // A path that exists, so that the case does not stop at a
                                       // missing port; the euro sign has no Latin-1 code, and the
                                       // command cannot be encoded.
                                       c.tpePort = QStringLiteral("/dev/null");
                                       c.tpeGabaritCommande = QStringLiteral("€{montant}");
                                   },
                                   "Erreur TPE : "}),
    [](const auto& i) { return std::string(i.param.nom); });

// Imitates the system's device tree in a temporary directory and points the port listing at it, so
// detection does not depend on what is plugged into the machine.
class DetectionTpe : public ::testing::Test {
protected:
    // The replaced root outlives the fixture, so it is reset before the temporary directory
    // disappears.
    void TearDown() override { serie::definirRacineSysteme({}); }
    // Adds one USB serial port laid out as in sysfs: the maker and product files sit in the device
    // directory, while the tty entry links to the interface directory if0 below it. Detection has
    // to climb from the interface to its parent to find the names.
    void appareil(const QString& tty, const QByteArray& fabricant, const QByteArray& produit) {
        const QString r = racine_.path();
        const QString usb = r + "/devices/usb/" + tty;
        QDir().mkpath(usb + "/if0");
        // The first entry spells out std::pair and so fixes the element type for the two others,
        // which are plain braces.
        for (auto [n, v] :
             {std::pair{"idVendor", QByteArray("1234")}, {"manufacturer", fabricant}, {"product", produit}}) {
            QFile f(usb + "/" + n);
            f.open(QIODevice::WriteOnly);
            f.write(v);
        }
        QDir().mkpath(r + "/class/tty/" + tty);
        // QFile::link takes the existing target first and the name of the link second.
        QFile::link(usb + "/if0", r + "/class/tty/" + tty + "/device");
        serie::definirRacineSysteme(r);
    }
    QTemporaryDir racine_;
};

// The FTDI adapter is present as well and must be passed over; the result joins maker, product and
// device path.
TEST_F(DetectionTpe, UnAppareilDUneMarqueConnueEstNommeEntier) {
    appareil("ttyUSB0", "FTDI", "USB Serial");
    appareil("ttyACM1", "Ingenico", "iCT250");
    EXPECT_EQ(TicketPrinterService::detecterTpe(), QStringLiteral("Ingenico iCT250 (/dev/ttyACM1)"));
}

// A USB-to-serial adapter names its own maker and says nothing of what is connected behind it, so
// it must not be reported as a terminal.
TEST_F(DetectionTpe, DesPortsGeneriquesNeDonnentRien) {
    appareil("ttyUSB0", "FTDI", "USB Serial");
    EXPECT_FALSE(TicketPrinterService::detecterTpe().has_value());
}

}  // namespace
