// The scale read on pseudo-terminals with scale simulators, the frame parser and the label decoder.

#include "services/impression/peripheriques_vente.h"
#include "services/impression/ticket_printer_service.h"
#include "support/pseudo_terminal.h"
#include "support/reglages.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using testserie::PseudoTerminal;

namespace {

// One row of the parser table. `trame`, `protocole` and `pattern` go straight to the parser, and
// `poids` is compared as text, so the three decimals count too. GoogleTest finds the friend
// `PrintTo` by argument lookup and prints the row's name instead of its raw bytes when a case
// fails.
struct CasTrame {
    const char* nom;
    const char* trame;
    const char* protocole;
    const char* pattern;
    std::optional<const char*> poids;  // as Quantite::sql(), nothing: unreadable
    friend void PrintTo(const CasTrame& c, std::ostream* os) { *os << c.nom; }
};

class ParseurBalance : public ::testing::TestWithParam<CasTrame> {};

// Calls the static parser directly, with no port or settings object, so a failure here points at
// the parsing and not at the serial read.
TEST_P(ParseurBalance, LitLePoidsDeLaTrame) {
    const auto& c = GetParam();
    const auto p = TicketPrinterService::_parserPoidsBalance(
        QString::fromLatin1(c.trame), QString::fromLatin1(c.protocole), QString::fromLatin1(c.pattern));
    if (!c.poids) {
        // The streamed text is evaluated only when the expectation fails, that is when `p` does
        // hold a value, so the dereference never meets an empty optional.
        EXPECT_FALSE(p.has_value()) << p->sql().toStdString();
    } else {
        // The assertion ends the test before the next line could dereference an empty result.
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->sql(), QString::fromLatin1(*c.poids));
    }
}

// The generic rows take the first number and stop at the first character that can't belong to it:
// "1,250" gives 1.000, because a comma is no decimal separator. An unknown protocol reads "W 2.5"
// the same way. With `personnalise`, the first capture group is the weight if the pattern has one,
// otherwise the whole match is. "W:0750" captures 0750 and gives 750.000, with no implied
// decimals. An empty or invalid pattern, no match, a group that took no part in the match or a
// group that is no number gives no weight, not zero.
INSTANTIATE_TEST_SUITE_P(
    Cas, ParseurBalance,
    ::testing::Values(CasTrame{"Generique", "ST,GS,+001.250kg", "generique", "", "1.250"},
                      CasTrame{"ToledoStableCommeGenerique", "US,GS,+001.250kg", "generique", "", "1.250"},
                      CasTrame{"VirguleFinitLeNombre", "1,250", "generique", "", "1.000"},
                      CasTrame{"Negatif", "ST,GS,-000.120kg", "toledo", "", "-0.120"},
                      CasTrame{"ProtocoleInconnu", "W 2.5", "autre", "", "2.500"},
                      CasTrame{"SansChiffre", "ERR", "generique", "", std::nullopt},
                      CasTrame{"PersonnaliseGroupe", "W:0750", "personnalise", "W:(\\d+)", "750.000"},
                      CasTrame{"PersonnaliseSansGroupe", "N 0.750 kg", "personnalise", "\\d+\\.\\d+", "0.750"},
                      CasTrame{"PersonnaliseVide", "W:0750", "personnalise", "", std::nullopt},
                      CasTrame{"PersonnaliseInvalide", "W:0750", "personnalise", "W:(\\d+", std::nullopt},
                      CasTrame{"PersonnaliseSansCorrespondance", "X:1", "personnalise", "W:(\\d+)", std::nullopt},
                      CasTrame{"GroupeAbsentDeLaCorrespondance", "W:", "personnalise", "W:(\\d+)?", std::nullopt},
                      CasTrame{"GroupeQuiNEstPasUnNombre", "W:abc", "personnalise", "W:(\\w+)", std::nullopt},
                      CasTrame{"PersonnaliseSensibleALaCasse", "w:12", "personnalise", "W:(\\d+)", std::nullopt}),
    [](const auto& i) { return std::string(i.param.nom); });

class Balance : public ::testing::Test {
protected:
    // A fatal failure in `SetUp` makes GoogleTest skip the test body, so no test goes on to read
    // from a terminal that couldn't be opened.
    void SetUp() override {
        ASSERT_TRUE(pty_.valide());
        reglages_.balanceActive = true;
        reglages_.balancePort = pty_.chemin();
    }
    PseudoTerminal pty_;
    // Built anew for each test, so a test changes just the settings it checks and the rest keep
    // their defaults.
    TicketPrinterConfig reglages_;
};

TEST_F(Balance, UneBalanceQuiEmetToutesLes100MsDonneSonPoids) {
    testserie::balanceEmettrice(pty_, "ST,GS,+001.250kg\r\n");
    const ResultatBalance r = TicketPrinterService::lireBalance(reglages_);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    ASSERT_TRUE(r.poids.has_value());
    // The weight is compared as a whole number of thousandths, 1250 for 1.250, so no
    // floating-point tolerance is needed.
    EXPECT_EQ(*r.poids, Quantite::milliemes(1250));
    EXPECT_EQ(r.message, QStringLiteral("Poids lu : 1.250 kg"));
}

// The unit is only a label after the number. The frame "  0750  " has no decimal point, so it
// reads as 750 and is shown as 750.000 g, not as 0.750. The spaces around the digits don't disturb
// the read.
TEST_F(Balance, LUniteDesReglagesSuitLePoidsSansConversion) {
    reglages_.balanceUnite = QStringLiteral("g");
    testserie::balanceEmettrice(pty_, "  0750  \r\n");
    const ResultatBalance r = TicketPrinterService::lireBalance(reglages_);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.message, QStringLiteral("Poids lu : 750.000 g"));
}

// The parser table accepts this same text under `generique` and gives 1.250. Under `toledo` the
// leading US makes the read fail, and the message quotes the frame so that the user sees what the
// scale sent. `poids` must stay empty, so that a caller can't take a moving weight by mistake.
TEST_F(Balance, UneTrameToledoInstableEstRefuseeAvecLaTrame) {
    reglages_.balanceProtocole = QStringLiteral("toledo");
    testserie::balanceEmettrice(pty_, "US,GS,+001.250kg", 1000);
    const ResultatBalance r = TicketPrinterService::lireBalance(reglages_);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.poids.has_value());
    EXPECT_EQ(r.message, QStringLiteral("Poids instable, réessayez (\"US,GS,+001.250kg\")"));
}

// The protocol is `personnalise` but no pattern is set here, so bytes arrive and yield no weight.
// This message must differ from the one for a silent scale. The simulator sends CR LF after the
// frame, yet the quoted text ends at 0750: line endings are removed before the frame is shown.
TEST_F(Balance, UneTrameIllisibleEstMontree) {
    reglages_.balanceProtocole = QStringLiteral("personnalise");
    testserie::balanceEmettrice(pty_, "W:0750\r\n", 1000);
    const ResultatBalance r = TicketPrinterService::lireBalance(reglages_);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("Trame reçue mais illisible : \"W:0750\""));
}

// No simulator is started, so the terminal opens but sends nothing. The lower bound proves that
// the read really listened instead of giving up at once, and the upper one that it ends by itself,
// with ample room for a slow machine.
TEST_F(Balance, UneBalanceMuetteRepondAuBoutDeSonEcoute) {
    QElapsedTimer t;
    t.start();
    const ResultatBalance r = TicketPrinterService::lireBalance(reglages_);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("Aucune donnée reçue de la balance"));
    EXPECT_GE(t.elapsed(), 790);
    EXPECT_LT(t.elapsed(), 3000);
}

// Takes the longer way, through `ImprimantePoste` and `PeripheriquesPoste`, and expects the same
// wording as a direct `lireBalance`.
TEST_F(Balance, LeTestDeLaBalanceRendLeMessageEtLeDrapeau) {
    testserie::balanceEmettrice(pty_, "ST,GS,+000.500kg\r\n");
    ImprimantePoste poste(reglages_);
    const ResultatTestBalance r = PeripheriquesPoste(poste).testerBalance();
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("Poids lu : 0.500 kg"));
}

// `regler` spoils one setting of a common configuration. The message is compared by its start
// because the text after a port error can go on with a reason.
struct CasBalanceRefusee {
    const char* nom;
    std::function<void(TicketPrinterConfig&)> regler;
    const char* message;  // the start of it
    friend void PrintTo(const CasBalanceRefusee& c, std::ostream* os) { *os << c.nom; }
};

class BalanceRefusee : public ::testing::TestWithParam<CasBalanceRefusee> {};

TEST_P(BalanceRefusee, RienNEstLuEtLeMessageLeDit) {
    TicketPrinterConfig c;
    c.balanceActive = true;
    c.balancePort = QStringLiteral("/dev/null");
    // Applied last, so that the row's change wins over the common values set above.
    GetParam().regler(c);
    const ResultatBalance r = TicketPrinterService::lireBalance(c);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.poids.has_value());
    // `fromUtf8` matters for the accented messages: read as Latin-1, each accented letter would
    // become two characters and the comparison would fail.
    EXPECT_TRUE(r.message.startsWith(QString::fromUtf8(GetParam().message))) << r.message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cas, BalanceRefusee,
    ::testing::Values(CasBalanceRefusee{"Desactivee", [](auto& c) { c.balanceActive = false; }, "Balance désactivée"},
                      CasBalanceRefusee{"SansPort", [](auto& c) { c.balancePort.clear(); }, "Port série non configuré"},
                      CasBalanceRefusee{"PortInconnu", [](auto& c) { c.balancePort = QStringLiteral("COM3"); },
                                        "Erreur port COM3 : "},
                      CasBalanceRefusee{"BaudNul", [](auto& c) { c.balanceBaud = 0; }, "Erreur port /dev/null : "}),
    [](const auto& i) { return std::string(i.param.nom); });

// One label, the change made to the default settings, and the expected fields. An empty `attendu`
// means that the label must be refused as a whole.
struct CasEtiquette {
    const char* nom;
    const char* code;
    std::function<void(TicketPrinterConfig&)> regler;
    std::optional<EtiquettePesee> attendu;
    friend void PrintTo(const CasEtiquette& c, std::ostream* os) { *os << c.nom; }
};

class Etiquette : public ::testing::TestWithParam<CasEtiquette> {};

TEST_P(Etiquette, SeDecodeSelonLesReglages) {
    TicketPrinterConfig c;
    c.etiquettePeseeActive = true;
    GetParam().regler(c);
    const auto e = TicketPrinterService::decoderEtiquettePesee(QString::fromLatin1(GetParam().code), c);
    // Compares presence first and stops on a mismatch. After it, testing `e` alone is enough to
    // dereference both sides.
    ASSERT_EQ(e.has_value(), GetParam().attendu.has_value());
    if (e) {
        EXPECT_EQ(e->code, GetParam().attendu->code);
        EXPECT_EQ(e->valeur, GetParam().attendu->valeur);
    }
}

// For the rows that run on the default settings, with only the decoder switched on.
const auto rien = [](TicketPrinterConfig&) {};

// Positions count from 1 over the whole label, prefix included. In 2012340150037 the default code
// field is digits 2 to 6, 01234, kept as text with its leading zero, and the digits 01500 after it
// give 1500 as a number. With prefix 27 the code field doesn't move, so it holds the 7 and gives
// 71234. A value of length zero refuses the label, while a code of length zero gives an empty code
// and still a value. The last digit may be 7 or 0 with the same result, since the check digit
// isn't verified.
INSTANTIATE_TEST_SUITE_P(
    Cas, Etiquette,
    ::testing::Values(
        CasEtiquette{"ReglagesParDefaut", "2012340150037", rien, EtiquettePesee{QStringLiteral("01234"), 1500}},
        CasEtiquette{"Desactivee", "2012340150037", [](auto& c) { c.etiquettePeseeActive = false; }, std::nullopt},
        CasEtiquette{"DouzeChiffres", "201234015003", rien, std::nullopt},
        CasEtiquette{"QuatorzeChiffres", "20123401500371", rien, std::nullopt},
        CasEtiquette{"AutrePrefixe", "3012340150037", rien, std::nullopt},
        CasEtiquette{"UneLettre", "20123A0150037", rien, std::nullopt},
        CasEtiquette{"PrefixeVideAccepteTout", "9012340150037", [](auto& c) { c.etiquettePeseePrefixe.clear(); },
                     EtiquettePesee{QStringLiteral("01234"), 1500}},
        CasEtiquette{"PrefixeLong", "2712340150037", [](auto& c) { c.etiquettePeseePrefixe = QStringLiteral("27"); },
                     EtiquettePesee{QStringLiteral("71234"), 1500}},
        CasEtiquette{"ValeurDeLongueurNulle", "2012340150037", [](auto& c) { c.etiquettePeseeValeurLongueur = 0; },
                     std::nullopt},
        CasEtiquette{"CodeDeLongueurNulle", "2012340150037", [](auto& c) { c.etiquettePeseeCodeLongueur = 0; },
                     EtiquettePesee{QString(), 1500}},
        CasEtiquette{"LongueurNegative", "2012340150037", [](auto& c) { c.etiquettePeseeCodeLongueur = -1; },
                     std::nullopt},
        CasEtiquette{"PositionZero", "2012340150037", [](auto& c) { c.etiquettePeseeCodePos = 0; }, std::nullopt},
        CasEtiquette{"ChampAuDelaDu13e", "2012340150037",
                     [](auto& c) {
                         // Digits 9 to 14: 9 + 6 - 1 = 14 is one past the end, so the label is
                         // refused, not cut short.
                         c.etiquettePeseeValeurPos = 9;
                         c.etiquettePeseeValeurLongueur = 6;
                     },
                     std::nullopt},
        CasEtiquette{"ChampJusquAu13e", "2012340150037",
                     [](auto& c) {
                         // Digits 8 to 13: 8 + 6 - 1 = 13 just fits and gives 150037, the check
                         // digit being read as part of the value.
                         c.etiquettePeseeValeurPos = 8;
                         c.etiquettePeseeValeurLongueur = 6;
                     },
                     EtiquettePesee{QStringLiteral("01234"), 150037}},
        CasEtiquette{"ChampsQuiSeChevauchent", "2012340150037",
                     [](auto& c) {
                         // Digits 4 to 7 are 2340. Digits 4 to 6 also belong to the code, and
                         // sharing them is allowed.
                         c.etiquettePeseeValeurPos = 4;
                         c.etiquettePeseeValeurLongueur = 4;
                     },
                     EtiquettePesee{QStringLiteral("01234"), 2340}},
        CasEtiquette{"CleDeControleNonVerifiee", "2012340150030", rien, EtiquettePesee{QStringLiteral("01234"), 1500}}),
    [](const auto& i) { return std::string(i.param.nom); });

}  // namespace
