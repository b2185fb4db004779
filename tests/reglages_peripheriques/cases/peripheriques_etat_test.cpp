// The devices tab's rules without a window: the typed texts read into the settings, and the words of
// the searches' and the scan zone's outcomes.

#include "screens/parametres/peripheriques_etat.h"

#include <QHash>

#include <gtest/gtest.h>

namespace peripheriques_etat_test {

namespace pe = peripheriquesecran;

// Each case carries its own check instead of one expected value, because the cases look at
// different fields of the settings.
struct CasChamps {
    // Becomes the suffix of the test's name, so it must be unique in the suite and hold only ASCII
    // letters, digits and underscores.
    const char* nom;
    QHash<QString, QString> textes;  // the fields not named are empty
    std::function<void(const TicketPrinterConfig&)> verifier;
};

class ChampsVersReglages : public ::testing::TestWithParam<CasChamps> {};

TEST_P(ChampsVersReglages, LitLesTextesSaisis) {
    TicketPrinterConfig c;
    // Non-zero starting values make "kept" distinguishable from "reset to zero": the cases with
    // empty or unreadable texts expect these same 5200 and 30 afterwards.
    c.tpeIpPort = 5200;
    c.tpeTimeoutSecondes = 30;
    const QHash<QString, QString>& textes = GetParam().textes;
    // QHash::value gives an empty QString for an absent key, so a field left out of the case reads
    // as an empty input rather than failing.
    pe::copierChampsTexte(c, [&](const char* nom) { return textes.value(QLatin1String(nom)); });
    GetParam().verifier(c);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, ChampsVersReglages,
    ::testing::Values(
        CasChamps{"textesRognes",
                  {{"_ipCtrl", " 192.168.1.9 "}, {"_piedCtrl", "  Merci  "}, {"_tpeMotApprouveCtrl", " OK "}},
                  [](const TicketPrinterConfig& c) {
                      EXPECT_EQ(c.wifiIp, QStringLiteral("192.168.1.9"));
                      EXPECT_EQ(c.piedTicket, QStringLiteral("Merci"));
                      EXPECT_EQ(c.tpeMotApprouve, QStringLiteral("OK"));
                  }},
        CasChamps{"gabaritGardeSesEspaces",
                  {{"_tpeGabaritCtrl", " MONTANT={montant}\\r\\n "}},
                  [](const TicketPrinterConfig& c) {
                      // The doubled backslashes put the characters \r\n themselves in the text,
                      // not a carriage return and line feed; they must come through unconverted,
                      // along with the outer spaces that the other texts lose.
                      EXPECT_EQ(c.tpeGabaritCommande, QStringLiteral(" MONTANT={montant}\\r\\n "));
                  }},
        CasChamps{"portsLus",
                  {{"_portCtrl", " 9101 "}, {"_tpeIpPortCtrl", "6000"}, {"_tpeTimeoutCtrl", "45"}},
                  [](const TicketPrinterConfig& c) {
                      // 9101 differs from the fallback 9100, so a port that was ignored could not
                      // pass for one that was read.
                      EXPECT_EQ(c.wifiPort, 9101);
                      EXPECT_EQ(c.tpeIpPort, 6000);
                      EXPECT_EQ(c.tpeTimeoutSecondes, 45);
                  }},
        // An empty or unreadable printer port is the ESC/POS port; the terminal keeps what it held.
        CasChamps{"portsVides",
                  {},
                  [](const TicketPrinterConfig& c) {
                      EXPECT_EQ(c.wifiPort, 9100);
                      EXPECT_EQ(c.tpeIpPort, 5200);
                      EXPECT_EQ(c.tpeTimeoutSecondes, 30);
                  }},
        CasChamps{"portsIllisibles",
                  {{"_portCtrl", "91a0"}, {"_tpeIpPortCtrl", "0x10"}, {"_tpeTimeoutCtrl", "1,5"}},
                  [](const TicketPrinterConfig& c) {
                      // "91a0" begins with digits, yet the whole text is rejected: the result is
                      // 9100, not 91. In the same way "0x10" does not become 16, nor "1,5" become
                      // 1.
                      EXPECT_EQ(c.wifiPort, 9100);
                      EXPECT_EQ(c.tpeIpPort, 5200);
                      EXPECT_EQ(c.tpeTimeoutSecondes, 30);
                  }}),
    [](const auto& i) { return std::string(i.param.nom); });

struct CasEntier {
    const char* nom;
    const char* texte;
    // nullopt means the text is refused, which stays distinct from a valid 0.
    std::optional<qint64> attendu;
};

class EntierDecimal : public ::testing::TestWithParam<CasEntier> {};

TEST_P(EntierDecimal, LitLeTexteEnBaseDix) {
    EXPECT_EQ(pe::entierDecimal(QString::fromUtf8(GetParam().texte)), GetParam().attendu);
}

// "010" must give 10, where a reading that guesses the base from the prefix would give octal 8;
// "0x10" is refused for the same reason.
INSTANTIATE_TEST_SUITE_P(Cas, EntierDecimal,
                         ::testing::Values(CasEntier{"simple", "9100", 9100}, CasEntier{"entoure", "  42 ", 42},
                                           CasEntier{"zeroEnTete", "010", 10}, CasEntier{"negatif", "-3", -3},
                                           CasEntier{"vide", "", std::nullopt},
                                           CasEntier{"hexadecimal", "0x10", std::nullopt},
                                           CasEntier{"decimal", "1.5", std::nullopt},
                                           CasEntier{"lettres", "abc", std::nullopt}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST(TextesPeripheriques, ResultatsDesRecherches) {
    EXPECT_EQ(pe::texteDetectionAfficheur(QStringLiteral("VFD 220")), QStringLiteral("Réponse reçue : \"VFD 220\""));
    // Only the opening words are compared when nothing was found, so the advice after them can
    // change without breaking this test.
    EXPECT_TRUE(pe::texteDetectionAfficheur(std::nullopt).startsWith(QStringLiteral("Aucune réponse du périphérique")));
    EXPECT_EQ(pe::texteDetectionTpe(QStringLiteral("Ingenico")), QStringLiteral("Détecté : Ingenico"));
    EXPECT_TRUE(pe::texteDetectionTpe(std::nullopt).startsWith(QStringLiteral("Aucun TPE détecté")));
}

TEST(TextesPeripheriques, CodeLuDansLaZoneDeTest) {
    // The single-digit hour, minute and second show the zero padding: 9, 5, 7 must print as
    // 09:05:07.
    const QDateTime moment(QDate(2026, 3, 14), QTime(9, 5, 7));
    EXPECT_EQ(pe::texteCodeLu(QStringLiteral("  5449000000996\n"), moment),
              QStringLiteral("Code détecté : \"5449000000996\" (09:05:07)"));
    // Blank input trims to nothing and gives no message at all, rather than one quoting an empty
    // code.
    EXPECT_EQ(pe::texteCodeLu(QStringLiteral("   "), moment), std::nullopt);
    EXPECT_EQ(pe::texteCodeLu(QString(), moment), std::nullopt);
}

}  // namespace peripheriques_etat_test
