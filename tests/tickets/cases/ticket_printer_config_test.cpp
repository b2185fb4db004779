/*
 * Checks how the ticket printer's settings are stored in the preferences file and when a printer
 * object reads them again. The fixture empties the file around each test, so a test writes what it
 * needs through sauvegarder() or preferences::ecrire() and then reads it back with charger(). The
 * later tests go through ImprimantePoste, which loads on first use, keeps what it loaded and reads
 * the store again after invaliderConfig(), unless its settings were given at construction.
 */
#include "platform/erreurs.h"
#include "platform/preferences.h"
#include "services/impression/imprimante_ticket.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace {

// Each test starts from an empty store.
class ConfigPeripheriques : public ::testing::Test {
protected:
    // Emptying before as well as after protects a test from keys that an aborted run left in the
    // file.
    void SetUp() override { vider(); }
    void TearDown() override { vider(); }
    static void vider() {
        QSettings s(preferences::fichier(), QSettings::IniFormat);
        s.clear();
        // sync() puts the cleared state in the file at once, for readers that open it on their
        // own.
        s.sync();
    }
};

TEST_F(ConfigPeripheriques, UnPosteNeufAPrendLesValeursParDefaut) {
    const TicketPrinterConfig c = TicketPrinterConfig::charger();
    // The equality alone would still hold if a default changed on both sides, so the literals
    // below pin the values.
    EXPECT_EQ(c, TicketPrinterConfig{});
    EXPECT_TRUE(c.actif);
    EXPECT_TRUE(c.reporterTicketsSurPc);
    EXPECT_FALSE(c.tiroirActif);
    EXPECT_EQ(c.typeConnexion, u"wifi");
    EXPECT_EQ(c.wifiPort, 9100);
    EXPECT_TRUE(c.wifiIp.isEmpty());
    EXPECT_EQ(c.formatPapier, u"80");
    EXPECT_EQ(c.tpeGabaritCommande, QStringLiteral("MONTANT={montant}\r\n"));
    EXPECT_EQ(c.tpeIpPort, 5100);
    EXPECT_DOUBLE_EQ(c.pdfMargeHautMm, 1.0);
}

TEST_F(ConfigPeripheriques, ChaqueChampRevientTelQuEnregistre) {
    // The values strain the storage: spaces at both ends, commas, which separate list items in an
    // INI file, a negative position, and 9000000000, which does not fit in 32 bits. The empty
    // footer must come back empty and not as the default text. Designated initializers have to
    // follow the order of the fields.
    TicketPrinterConfig c{.actif = false,
                          .typeConnexion = QStringLiteral("usb"),
                          .wifiIp = QStringLiteral("  10.0.0.7 "),
                          .wifiPort = 9101,
                          .usbImprimante = QStringLiteral("Caisse 1"),
                          .formatPapier = QStringLiteral("58"),
                          .coupureAuto = false,
                          .tailleTicketEscPos = QStringLiteral("Grande"),
                          .pdfTaille = 9.5,
                          .pdfMargeMm = 2.25,
                          .piedTicket = QString(),
                          .tiroirActif = true,
                          .afficheurBaud = 19200,
                          .afficheurCmdTailleL1 = QStringLiteral("1D 21 11"),
                          .reporterTicketsSurPc = false,
                          .balancePattern = QStringLiteral("@([0-9.]+),kg"),
                          .etiquettePeseeCodePos = -3,
                          .tpeGabaritCommande = QStringLiteral("AMT;{montant}\r\n"),
                          .tpeTimeoutSecondes = 9000000000LL,
                          .tpeSdkLien = QStringLiteral("https://exemple.invalid/kit?a=1,b=2")};
    c.sauvegarder();
    const TicketPrinterConfig lu = TicketPrinterConfig::charger();
    EXPECT_EQ(lu, c);
    // The control characters of the template are stored as themselves, not as escapes.
    EXPECT_TRUE(lu.tpeGabaritCommande.endsWith(QStringLiteral("\r\n")));
    EXPECT_EQ(lu.wifiIp, QStringLiteral("  10.0.0.7 "));  // not trimmed
}

TEST_F(ConfigPeripheriques, LaSauvegardeEcritLesSoixanteSixCles) {
    TicketPrinterConfig{}.sauvegarder();
    QSettings s(preferences::fichier(), QSettings::IniFormat);
    QStringList cles = s.allKeys();
    // Even a record left at its defaults writes each key. A new setting changes this count.
    EXPECT_EQ(cles.size(), 66);
    for (const QString& k : cles) EXPECT_TRUE(k.startsWith(u"tp_")) << k.toStdString();
}

struct CasTypeFaux {
    const char* nom;
    const char* cle;
    QVariant valeur;
};

class ValeurDUnAutreType : public ConfigPeripheriques, public ::testing::WithParamInterface<CasTypeFaux> {};

// A failed load must leave nothing in the printer, or the same object could not recover once the
// key is gone.
TEST_P(ValeurDUnAutreType, LeChargementEchoueEtLImprimanteNeGardeRien) {
    preferences::ecrire(QLatin1String(GetParam().cle), GetParam().valeur);
    EXPECT_THROW(TicketPrinterConfig::charger(), ErreurMetier);
    // Construction does not load: the error comes out of config().
    ImprimantePoste poste;
    EXPECT_THROW(poste.config(), ErreurMetier);
    // Mended store: the next use loads again.
    preferences::supprimer(QLatin1String(GetParam().cle));
    EXPECT_EQ(poste.config(), TicketPrinterConfig{});
}

INSTANTIATE_TEST_SUITE_P(Cles, ValeurDUnAutreType,
                         ::testing::Values(CasTypeFaux{"BooleenEnTexte", "tp_actif", QStringLiteral("oui")},
                                           CasTypeFaux{"EntierEnTexte", "tp_port", QStringLiteral("neuf mille")},
                                           CasTypeFaux{"ReelEnTexte", "tp_pdf_taille", QStringLiteral("huit")},
                                           CasTypeFaux{"TexteEnListe", "tp_ip",
                                                       QStringList{QStringLiteral("a"), QStringLiteral("b")}}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST_F(ConfigPeripheriques, LImprimanteGardeSaCopieJusquALInvalidation) {
    ImprimantePoste poste;
    // This first call loads the store; the copy taken here serves for the last check.
    const TicketPrinterConfig avant = poste.config();
    TicketPrinterConfig neuf = TicketPrinterConfig::charger();
    neuf.formatPapier = QStringLiteral("58");
    neuf.sauvegarder();
    EXPECT_EQ(poste.config().formatPapier, u"80");  // not reconfigured: first load stays
    // Each printer object keeps its own copy: a fresh one reads the store.
    EXPECT_EQ(ImprimantePoste().config().formatPapier, u"58");
    poste.invaliderConfig();
    EXPECT_EQ(poste.config().formatPapier, u"58");
    EXPECT_EQ(avant.formatPapier, u"80");  // a record already held is not touched
}

TEST_F(ConfigPeripheriques, UneImprimanteAuxReglagesDonnesIgnoreLeMagasin) {
    ImprimantePoste poste(TicketPrinterConfig{.formatPapier = QStringLiteral("58")});
    TicketPrinterConfig{.formatPapier = QStringLiteral("80")}.sauvegarder();
    // Settings given at construction do not come from the store, so invalidating must not bring in
    // the 80 saved above.
    poste.invaliderConfig();
    EXPECT_EQ(poste.config().formatPapier, u"58");
}

}  // namespace
