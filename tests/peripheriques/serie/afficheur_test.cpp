// The customer display: its frames recorded on a pseudo-terminal through the one-shot road, and
// the resident road through a fake libserialport table.

#include "platform/serie/libserialport_table.h"
#include "services/impression/ticket_printer_service.h"
#include "support/attente.h"
#include "support/pseudo_terminal.h"
#include "support/reglages.h"

#include <QtConcurrent>

#include <gtest/gtest.h>

#include <mutex>
#include <semaphore>

using testserie::PseudoTerminal;

namespace {

// --- Frames, through the one-shot road (no libserialport: ptys are refused by it anyway).

struct CasTrameAfficheur {
    const char* nom;
    // Applied after the port and the active flag are set, so a case can also undo them, as
    // "Desactive" does.
    std::function<void(TicketPrinterConfig&)> regler;
    const char* ligne1;
    const char* ligne2;
    // Given for both lines of the display.
    bool centrer;
    // Without a value no amount is passed at all, which is not the same as 0: in numeric mode it
    // means that nothing is sent.
    std::optional<qint64> centimes;
    QByteArray attendu;  // empty: nothing is sent
    // Without it, GoogleTest would print the raw bytes of the structure in its messages.
    friend void PrintTo(const CasTrameAfficheur& c, std::ostream* os) { *os << c.nom; }
};

// Builds commands from numbers, because a zero byte, as in 1D 21 00, would end a C string literal
// early.
QByteArray octets(std::initializer_list<int> v) {
    QByteArray b;
    for (int o : v) b += char(o);
    return b;
}

const auto sansReglage = [](TicketPrinterConfig&) {};
// An empty line on a display of 20 columns: it is sent as spaces, which makes a text frame 1 + 20
// + 20 = 41 bytes long.
const QByteArray vide20(20, ' ');

class TrameAfficheur : public ::testing::TestWithParam<CasTrameAfficheur> {
protected:
    // A null table means that libserialport is absent, which forces the one-shot road. The nullopt
    // of TearDown ends the replacement, so that it does not reach the following tests.
    void SetUp() override { serie::remplacerFonctionsSerialport(nullptr); }
    void TearDown() override { serie::remplacerFonctionsSerialport(std::nullopt); }
};

// Sends one frame to a pseudo-terminal and compares what came out at the other end. No value in
// the result means success, and this also holds for the cases where nothing has to be sent.
TEST_P(TrameAfficheur, ArriveOctetPourOctet) {
    const auto& c = GetParam();
    PseudoTerminal pty;
    ASSERT_TRUE(pty.valide());
    testserie::enregistreur(pty);
    TicketPrinterConfig r;
    r.afficheurActif = true;
    r.afficheurPort = pty.chemin();
    c.regler(r);
    std::optional<Montant> montant;
    if (c.centimes) montant = Montant::centimes(*c.centimes);
    const auto res = TicketPrinterService::envoyerAfficheur(r, QString::fromUtf8(c.ligne1), QString::fromUtf8(c.ligne2),
                                                            c.centrer, c.centrer, montant);
    EXPECT_FALSE(res.has_value()) << res->toStdString();
    if (c.attendu.isEmpty()) {
        // A frame of our own behind it shows that nothing came before.
        TicketPrinterService::_envoyerAfficheurSerialise(pty.chemin(), 9600, "FIN");
        // The bytes arrive in order: once FIN is there, anything the first call had sent would
        // stand before it. This avoids waiting a fixed time to prove an absence.
        EXPECT_TRUE(testsupport::attendre([&] { return pty.recu().endsWith("FIN"); }));
        EXPECT_EQ(pty.recu(), QByteArray("FIN"));
    } else {
        // Waits for at least the expected length, then compares everything received, in
        // hexadecimal so that control bytes can be read in a failure message.
        EXPECT_TRUE(testsupport::attendre([&] { return pty.recu().size() >= c.attendu.size(); }));
        EXPECT_EQ(pty.recu().toHex(' '), c.attendu.toHex(' '));
    }
}

// Centring "TOTAL" leaves 15 spaces, 7 before and 8 after. Amounts are rounded to the unit, halves
// away from zero: 250 centimes give 3, -1550 give -16. They are right-aligned on 6 characters, and
// 1234568, which has 7, is sent whole. The literals are cut after \x0c because a following A or B
// would be read as part of the hexadecimal escape.
INSTANTIATE_TEST_SUITE_P(
    Cas, TrameAfficheur,
    ::testing::Values(
        CasTrameAfficheur{"NonCentre", sansReglage, "TOTAL", "", false, 0,
                          "\x0c"
                          "TOTAL" +
                              QByteArray(15, ' ') + vide20},
        CasTrameAfficheur{"Centre", sansReglage, "TOTAL", "", true, 0,
                          "\x0c" + QByteArray(7, ' ') + "TOTAL" + QByteArray(8, ' ') + vide20},
        CasTrameAfficheur{"LigneCoupee", sansReglage, "ABCDEFGHIJKLMNOPQRSTUVWXY", "2", false, std::nullopt,
                          "\x0c"
                          "ABCDEFGHIJKLMNOPQRST"
                          "2" +
                              QByteArray(19, ' ')},
        CasTrameAfficheur{"AccentsPlies", sansReglage, "Crème brûlée", "Noël à l'île", false, std::nullopt,
                          "\x0c"
                          "Creme brulee" +
                              QByteArray(8, ' ') + "Noel a l'ile" + QByteArray(8, ' ')},
        CasTrameAfficheur{"SautManuel", [](auto& c) { c.afficheurSautAuto = false; }, "A", "B", false, std::nullopt,
                          "\x0c"
                          "A" +
                              QByteArray(19, ' ') +
                              "\n"
                              "B" +
                              QByteArray(19, ' ')},
        CasTrameAfficheur{"LargeurDix", [](auto& c) { c.afficheurLargeur = 10; }, "A", "B", false, std::nullopt,
                          "\x0c"
                          "A         B         "},
        CasTrameAfficheur{"TaillesPersonnalisees",
                          [](auto& c) {
                              c.afficheurProtocole = QStringLiteral("personnalise");
                              c.afficheurCmdTailleL1 = QStringLiteral("1D 21 11");
                              c.afficheurCmdTailleReset = QStringLiteral("1D 21 00");
                              c.afficheurSautAuto = false;
                          },
                          "A", "B", false, std::nullopt,
                          octets({0x0c, 0x1d, 0x21, 0x11}) + "A" + QByteArray(19, ' ') + octets({0x1d, 0x21, 0x00}) +
                              "\n"
                              "B" +
                              QByteArray(19, ' ')},
        CasTrameAfficheur{"TaillesIgnoreesHorsPersonnalise",
                          [](auto& c) {
                              // The same commands without the protocol "personnalise": the frame
                              // must not contain them.
                              c.afficheurCmdTailleL1 = QStringLiteral("1D 21 11");
                              c.afficheurCmdTailleReset = QStringLiteral("1D 21 00");
                          },
                          "A", "B", false, std::nullopt,
                          "\x0c"
                          "A" +
                              QByteArray(19, ' ') + "B" + QByteArray(19, ' ')},
        CasTrameAfficheur{"NumeriqueArrondi", [](auto& c) { c.afficheurNumeriqueSeul = true; }, "TOTAL", "", false,
                          123450, "\x0c  1235"},
        CasTrameAfficheur{"NumeriqueDemi", [](auto& c) { c.afficheurNumeriqueSeul = true; }, "", "", false, 250,
                          "\x0c     3"},
        CasTrameAfficheur{"NumeriqueNegatif", [](auto& c) { c.afficheurNumeriqueSeul = true; }, "", "", false, -1550,
                          "\x0c   -16"},
        CasTrameAfficheur{"NumeriqueTropLongEnvoyeEntier", [](auto& c) { c.afficheurNumeriqueSeul = true; }, "", "",
                          false, 123456789,
                          "\x0c"
                          "1234568"},
        CasTrameAfficheur{"NumeriqueSansMontantNEnvoieRien", [](auto& c) { c.afficheurNumeriqueSeul = true; }, "MERCI",
                          "", false, std::nullopt, QByteArray()},
        CasTrameAfficheur{"Desactive", [](auto& c) { c.afficheurActif = false; }, "A", "B", false, std::nullopt,
                          QByteArray()}),
    [](const auto& i) { return std::string(i.param.nom); });

// A product name holding commands (ESC p, GS V, NUL) or letters whose low byte is one (U+011B is
// ESC): the display receives the frame's own 0x0C and nothing else below 0x20.
class NomPiegeAfficheur : public ::testing::Test {
protected:
    void SetUp() override { serie::remplacerFonctionsSerialport(nullptr); }
    void TearDown() override { serie::remplacerFonctionsSerialport(std::nullopt); }
};
TEST_F(NomPiegeAfficheur, NEnvoieAucuneCommande) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.valide());
    testserie::enregistreur(pty);
    TicketPrinterConfig r;
    r.afficheurActif = true;
    r.afficheurPort = pty.chemin();
    // 13 characters, with real NULs in the middle of the string, so the text must not be handled
    // as a C string ending at the first zero.
    const QString piege = QStringLiteral("Flag") + QChar(0x1b) + u'p' + QChar(0) + QChar(0x19) + QChar(0x1d) + u'V' +
                          QChar(0) + QStringLiteral("\u011b\u011d");
    const auto res = TicketPrinterService::envoyerAfficheur(r, piege, QStringLiteral("2 x 500"), false, false);
    EXPECT_FALSE(res.has_value()) << res->toStdString();
    // Each forbidden character becomes one space and is not removed: after "Flag", ESC gives one,
    // then NUL, 0x19 and GS three between p and V, then NUL and the two letters three more. The 13
    // columns are kept, and 7 spaces complete the 20.
    const QByteArray attendu =
        "\x0c"
        "Flag p   V   " +
        QByteArray(7, ' ') + "2 x 500" + QByteArray(13, ' ');
    EXPECT_TRUE(testsupport::attendre([&] { return pty.recu().size() >= attendu.size(); }));
    EXPECT_EQ(pty.recu().toHex(' '), attendu.toHex(' '));
}

struct CasHex {
    const char* nom;
    const char* texte;
    QByteArray octets;
    friend void PrintTo(const CasHex& c, std::ostream* os) { *os << c.nom; }
};

class HexVersOctets : public ::testing::TestWithParam<CasHex> {};

TEST_P(HexVersOctets, LitLesChiffresDeuxParDeux) {
    EXPECT_EQ(TicketPrinterService::_hexToBytes(QString::fromLatin1(GetParam().texte)).toHex(' '),
              GetParam().octets.toHex(' '));
}

// Characters that are not hexadecimal digits are skipped first, then the digits are paired and an
// odd last one is lost. So "0x1D" leaves 0, 1 and D, which gives the byte 01 and not 1D.
INSTANTIATE_TEST_SUITE_P(Cas, HexVersOctets,
                         ::testing::Values(CasHex{"Espaces", "1D 21 11", octets({0x1d, 0x21, 0x11})},
                                           CasHex{"ChiffreImpairPerdu", "1D2", octets({0x1d})},
                                           CasHex{"PrefixeX", "0x1D", octets({0x01})},
                                           CasHex{"Minuscules", "1b,40", octets({0x1b, 0x40})},
                                           CasHex{"SansChiffreHexa", "zz", QByteArray()},
                                           CasHex{"Vide", "", QByteArray()}),
                         [](const auto& i) { return std::string(i.param.nom); });

// The protocol is the one that allows the commands, so the empty results come from the settings
// themselves: spaces only for the size, nothing set for the reset.
TEST(TailleAfficheur, UnReglageBlancNeDonneAucunOctet) {
    TicketPrinterConfig c;
    c.afficheurProtocole = QStringLiteral("personnalise");
    c.afficheurCmdTailleL1 = QStringLiteral("   ");
    EXPECT_TRUE(TicketPrinterService::_cmdTailleL1(c).isEmpty());
    EXPECT_TRUE(TicketPrinterService::_cmdTailleReset(c).isEmpty());
}

// --- The resident road through a fake libserialport.

struct FauxSerialport {
    // Held by fOpen, fWrite, fClose and the fixture's ecrits(), since one test sends from a worker
    // thread while its own thread reads the frames.
    std::mutex m;
    int ouvertures = 0, fermetures = 0, liberations = 0, configsLiberees = 0;
    // Last values received. Parity and flow control start at -1 because their NONE is 0: a setting
    // not made would otherwise look correct.
    int mode = -1, baud = 0, bits = 0, parite = -1, stop = 0, flux = -1;
    // Make fOpen or fWrite answer SP_ERR_FAIL until they are set back.
    bool ouvertureEchoue = false, ecritureEchoue = false;
    std::binary_semaphore* retenirPremiere = nullptr;  // the first write waits on it
    QList<QByteArray> ecrits;
    // Only their addresses serve, as the port and configuration handles given to the code under
    // test.
    int porte = 0, config = 0;
};
// Global, since the table holds plain function pointers, which cannot carry a state of their own.
FauxSerialport faux;

sp_return fGet(const char*, sp_port** p) {
    *p = reinterpret_cast<sp_port*>(&faux.porte);
    return SP_OK;
}
// Counts successful openings only; a refused one still records its mode.
sp_return fOpen(sp_port*, sp_mode m) {
    std::lock_guard l(faux.m);
    faux.mode = m;
    if (faux.ouvertureEchoue) return SP_ERR_FAIL;
    ++faux.ouvertures;
    return SP_OK;
}
sp_return fNewConfig(sp_port_config** c) {
    *c = reinterpret_cast<sp_port_config*>(&faux.config);
    return SP_OK;
}
// In these setters the comma operator stores the value, then returns SP_OK.
sp_return fBaud(sp_port_config*, int b) { return faux.baud = b, SP_OK; }
sp_return fBits(sp_port_config*, int b) { return faux.bits = b, SP_OK; }
sp_return fParite(sp_port_config*, sp_parity p) { return faux.parite = p, SP_OK; }
sp_return fStop(sp_port_config*, int s) { return faux.stop = s, SP_OK; }
sp_return fFlux(sp_port_config*, sp_flowcontrol f) { return faux.flux = f, SP_OK; }
sp_return fSetConfig(sp_port*, const sp_port_config*) { return SP_OK; }
// Records the frame, then may block as a slow device would. The answer is the number of bytes
// written, as in libserialport: here the whole frame.
sp_return fWrite(sp_port*, const void* o, size_t n, unsigned) {
    std::binary_semaphore* retenue = nullptr;
    {
        // The lock covers this block only. Held during the wait below, it would stop the test's
        // thread in ecrits(), and the semaphore would not be released.
        std::lock_guard l(faux.m);
        if (faux.ecritureEchoue) return SP_ERR_FAIL;
        faux.ecrits.push_back(QByteArray(static_cast<const char*>(o), qsizetype(n)));
        // Takes the semaphore and leaves null in its place, so one write waits and the following
        // ones pass.
        std::swap(retenue, faux.retenirPremiere);
    }
    if (retenue) retenue->acquire();
    return sp_return(n);
}
sp_return fDrain(sp_port*) { return SP_OK; }
sp_return fClose(sp_port*) {
    std::lock_guard l(faux.m);
    ++faux.fermetures;
    return SP_OK;
}
void fFreeConfig(sp_port_config*) { ++faux.configsLiberees; }
void fFreePort(sp_port*) { ++faux.liberations; }
int fCode() { return -1; }
char* fMessage() { return nullptr; }
void fFreeMessage(char*) {}

// Filled by position, so the order must follow the fields of FonctionsSerialport. The compiler
// would not notice fBits and fStop, or fDrain and fClose, being exchanged: their signatures are
// the same.
const serie::FonctionsSerialport tableFausse{fGet,        fOpen,     fNewConfig, fBaud,    fBits,       fParite,
                                             fStop,       fFlux,     fSetConfig, fWrite,   fDrain,      fClose,
                                             fFreeConfig, fFreePort, fCode,      fMessage, fFreeMessage};

class PortResident : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty_.valide());
        testserie::enregistreur(pty_);
        {
            // The fake is shared by the tests of this fixture, so the counters, failures and
            // frames of the previous one are cleared.
            std::lock_guard l(faux.m);
            faux.ouvertures = faux.fermetures = faux.liberations = faux.configsLiberees = 0;
            faux.ouvertureEchoue = faux.ecritureEchoue = false;
            faux.ecrits.clear();
        }
        serie::remplacerFonctionsSerialport(&tableFausse);
        reglages_.afficheurActif = true;
        // The port has the path of the pseudo-terminal, while the fake ignores the name it is
        // given. A frame found in faux.ecrits thus took the resident road, and one received by
        // pty_ the fallback.
        reglages_.afficheurPort = pty_.chemin();
    }
    void TearDown() override {
        // Before the table is put back: the open port is the address of a field of the fake, which
        // the real library must not be asked to close. It also keeps the port from staying open
        // for the next test.
        TicketPrinterService::fermerPortAfficheur();
        serie::remplacerFonctionsSerialport(std::nullopt);
    }
    // Returns a copy made under the lock, which stays valid while a worker adds frames.
    QList<QByteArray> ecrits() {
        std::lock_guard l(faux.m);
        return faux.ecrits;
    }
    PseudoTerminal pty_;
    TicketPrinterConfig reglages_;
};

// Two frames, one opening: the port is kept between calls.
TEST_F(PortResident, SOuvreUneFoisEn8N1EtResteOuvert) {
    reglages_.afficheurBaud = 19200;
    EXPECT_FALSE(TicketPrinterService::envoyerAfficheur(reglages_, "A", "B").has_value());
    EXPECT_FALSE(TicketPrinterService::envoyerAfficheur(reglages_, "C", "D").has_value());
    EXPECT_EQ(faux.ouvertures, 1);
    // Read and write: in libserialport, SP_MODE_READ is 1 and SP_MODE_WRITE is 2.
    EXPECT_EQ(faux.mode, 3);
    EXPECT_EQ(faux.baud, 19200);
    EXPECT_EQ(faux.bits, 8);
    EXPECT_EQ(faux.parite, SP_PARITY_NONE);
    EXPECT_EQ(faux.stop, 1);
    EXPECT_EQ(faux.flux, SP_FLOWCONTROL_NONE);
    ASSERT_EQ(ecrits().size(), 2);
    EXPECT_EQ(ecrits()[1],
              "\x0c"
              "C" +
                  QByteArray(19, ' ') + "D" + QByteArray(19, ' '));
    // Nothing took the fallback road.
    EXPECT_TRUE(pty_.recu().isEmpty());
}

TEST_F(PortResident, UnChangementDeVitesseRouvreLePort) {
    TicketPrinterService::envoyerAfficheur(reglages_, "A", "B");
    reglages_.afficheurBaud = 4800;
    TicketPrinterService::envoyerAfficheur(reglages_, "A", "B");
    // The speed is applied at opening, so the new one needs a second opening. The first port is
    // closed and freed with its configuration; the second stays open until TearDown, hence one
    // closing for two openings.
    EXPECT_EQ(faux.ouvertures, 2);
    EXPECT_EQ(faux.fermetures, 1);
    EXPECT_EQ(faux.configsLiberees, 1);
    EXPECT_EQ(faux.liberations, 1);
    EXPECT_EQ(faux.baud, 4800);
}

// The port is already open when the write fails. The frame is not lost: it is sent complete on the
// other road, and the caller is told of a success.
TEST_F(PortResident, UneEcritureRateeFermeLePortEtPasseParLaRouteDeSecours) {
    TicketPrinterService::envoyerAfficheur(reglages_, "A", "B");
    faux.ecritureEchoue = true;
    EXPECT_FALSE(TicketPrinterService::envoyerAfficheur(reglages_, "X", "Y").has_value());
    EXPECT_EQ(faux.fermetures, 1);
    EXPECT_EQ(faux.liberations, 1);
    const QByteArray attendu =
        "\x0c"
        "X" +
        QByteArray(19, ' ') + "Y" + QByteArray(19, ' ');
    // Strict equality: the frame of "A" went to the fake, and "X" must arrive once only.
    EXPECT_TRUE(testsupport::attendre([&] { return pty_.recu() == attendu; }));
    // The next frame tries libserialport again.
    faux.ecritureEchoue = false;
    TicketPrinterService::envoyerAfficheur(reglages_, "Z", "");
    EXPECT_EQ(faux.ouvertures, 2);
}

TEST_F(PortResident, UnPortQuiNeSOuvrePasPasseParLaRouteDeSecoursAChaqueTrame) {
    faux.ouvertureEchoue = true;
    TicketPrinterService::envoyerAfficheur(reglages_, "A", "");
    TicketPrinterService::envoyerAfficheur(reglages_, "B", "");
    // The port obtained by fGet is freed even though it could not be opened, once for each frame.
    EXPECT_EQ(faux.liberations, 2);
    EXPECT_TRUE(ecrits().isEmpty());
    // Two frames of 41 bytes: the form feed and two lines of 20.
    EXPECT_TRUE(testsupport::attendre([&] { return pty_.recu().size() == 82; }));
}

// Closing is not final: the next frame opens the port again without any other call.
TEST_F(PortResident, LaFermetureDeLaFenetreFermeLesPortsEtLaTrameSuivanteRouvre) {
    TicketPrinterService::envoyerAfficheur(reglages_, "A", "");
    TicketPrinterService::fermerPortAfficheur();
    EXPECT_EQ(faux.fermetures, 1);
    EXPECT_EQ(faux.liberations, 1);
    TicketPrinterService::envoyerAfficheur(reglages_, "B", "");
    EXPECT_EQ(faux.ouvertures, 2);
}

// While "UN" is held in fWrite, "DEUX" then "TROIS" are sent. Both calls return at once, and a
// single waiting frame is kept, the latest: the display receives "UN" then "TROIS", and "DEUX" is
// dropped. Success for these calls therefore means accepted, not yet written.
TEST_F(PortResident, LesTramesPosteesPendantUnEnvoiSeRemplacent) {
    std::binary_semaphore retenue(0);
    // Set before the worker starts, so that its first write is the one that waits.
    faux.retenirPremiere = &retenue;
    QFuture<ResultatImpression> premier =
        QtConcurrent::run([this] { return TicketPrinterService::envoyerAfficheur(reglages_, "UN", ""); });
    // Proves that the worker is inside fWrite. Without this wait, "DEUX" could be the first frame
    // and block this thread, which is the one that releases the semaphore.
    ASSERT_TRUE(testsupport::attendre([&] { return ecrits().size() == 1; }));
    EXPECT_FALSE(TicketPrinterService::envoyerAfficheur(reglages_, "DEUX", "").has_value());
    EXPECT_FALSE(TicketPrinterService::envoyerAfficheur(reglages_, "TROIS", "").has_value());
    retenue.release();
    ASSERT_TRUE(testsupport::attendre([&] { return premier.isFinished(); }));
    // Read under the future's lock, which orders the worker's answer before this thread's reads.
    EXPECT_FALSE(premier.result().has_value());
    ASSERT_EQ(ecrits().size(), 2);
    EXPECT_TRUE(
        ecrits()[1].startsWith("\x0c"
                               "TROIS"));
}

// "Cave Elysee" and "BIENVENUE !" both have 11 characters: 9 spaces are left, 4 before and 5
// after. In numeric mode the test sends 12345678 instead, right-aligned on the 10 digits
// configured, with 2 spaces before it.
TEST_F(PortResident, LeTestMontreLaBoutiqueEtBienvenue) {
    EXPECT_FALSE(TicketPrinterService::testerAfficheur(reglages_, QStringLiteral("Cave Élysée")).has_value());
    ASSERT_EQ(ecrits().size(), 1);
    EXPECT_EQ(ecrits()[0],
              "\x0c"
              "    Cave Elysee     "
              "    BIENVENUE !     ");
    reglages_.afficheurNumeriqueSeul = true;
    reglages_.afficheurNombreChiffres = 10;
    TicketPrinterService::testerAfficheur(reglages_, QString());
    EXPECT_EQ(ecrits()[1], "\x0c  12345678");
}

// The default configuration lacks both the active flag and the port, and the answer names the
// first: the flag is checked before the port.
TEST(TestAfficheur, SesRefus) {
    EXPECT_EQ(TicketPrinterService::testerAfficheur({}, "X"), QStringLiteral("Afficheur désactivé"));
    EXPECT_EQ(TicketPrinterService::testerAfficheur({.afficheurActif = true}, "X"),
              QStringLiteral("Port série non configuré"));
}

// The answer comes without the CR LF that ended it.
TEST(DetectionAfficheur, RendCeQueLAppareilEnvoieDeLuiMeme) {
    PseudoTerminal pty;
    testserie::balanceEmettrice(pty, "VFD2029 v1.2\r\n", 1000);
    EXPECT_EQ(TicketPrinterService::detecterAfficheur(pty.chemin(), 9600), QStringLiteral("VFD2029 v1.2"));
}

// Three ways to get no answer: a device that opens but sends nothing, an empty port name, and a
// Windows port name that does not exist on a system with pseudo-terminals. All give an empty
// optional, not an error.
TEST(DetectionAfficheur, UnAppareilMuetOuSansPortNeDonneRien) {
    PseudoTerminal pty;
    EXPECT_FALSE(TicketPrinterService::detecterAfficheur(pty.chemin(), 9600).has_value());
    EXPECT_FALSE(TicketPrinterService::detecterAfficheur(QString(), 9600).has_value());
    EXPECT_FALSE(TicketPrinterService::detecterAfficheur(QStringLiteral("COM9"), 9600).has_value());
}

}  // namespace
