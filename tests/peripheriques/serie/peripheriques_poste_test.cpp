// The till's device layer drives the display, the scale and the terminal with the settings of the
// printer object it was given, whatever the post's store says: each device on a pseudo-terminal.

#include "platform/preferences.h"
#include "platform/serie/libserialport_table.h"
#include "services/impression/imprimante_ticket.h"
#include "services/impression/peripheriques_vente.h"
#include "support/attente.h"
#include "support/pseudo_terminal.h"
#include "support/reglages.h"

#include <QtConcurrent>

#include <gtest/gtest.h>

namespace peripheriques_poste_test {

using testserie::PseudoTerminal;

// Gives each test its own pseudo-terminal and a store reset to default settings, so a frame or a
// reply can only pass through the port named in the object's configuration.
class PeripheriquesDuPoste : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, while TearDown still runs.
        ASSERT_TRUE(pty_.valide());
        // The store holds none of the devices: what reaches them comes from the object.
        ecrireReglages({});
        serie::remplacerFonctionsSerialport(nullptr);
    }
    void TearDown() override {
        // Runs before pty_ is destroyed, so a display port opened by a test is closed while its
        // pseudo-terminal still exists.
        PeripheriquesPoste::fermerPortsAfficheur();
        serie::remplacerFonctionsSerialport(std::nullopt);
        ecrireReglages({});
    }
    PseudoTerminal pty_;
};

TEST_F(PeripheriquesDuPoste, LAfficheurRecoitSaTrameSurLePortDeLObjet) {
    testserie::enregistreur(pty_);
    ImprimantePoste poste(
        TicketPrinterConfig{.afficheurActif = true, .afficheurPort = pty_.chemin(), .afficheurLargeur = 10});
    PeripheriquesPoste(poste).afficheur(QStringLiteral("TOTAL"), QStringLiteral("1 500 F"), false, std::nullopt);
    // A form feed, then two lines padded to afficheurLargeur = 10: TOTAL takes 5 spaces and 1 500
    // F takes 3, which makes 21 bytes.
    const QByteArray attendu =
        "\x0c"
        "TOTAL     1 500 F   ";
    // The recorder thread may get the frame in pieces, so the wait is on the length; surplus bytes
    // also end it and then fail the comparison below.
    EXPECT_TRUE(testsupport::attendre([&] { return pty_.recu().size() >= attendu.size(); }));
    EXPECT_EQ(pty_.recu(), attendu);
}

TEST_F(PeripheriquesDuPoste, LaBalanceEstLueSurLePortDeLObjet) {
    testserie::balanceEmettrice(pty_, "ST,GS,+002.500kg\r\n");
    ImprimantePoste poste(TicketPrinterConfig{.balanceActive = true, .balancePort = pty_.chemin()});
    const LectureBalance l = PeripheriquesPoste(poste).lireBalance();
    ASSERT_TRUE(l.ok) << l.message.toStdString();
    EXPECT_EQ(l.poids, 2.5);
}

TEST_F(PeripheriquesDuPoste, LeTerminalRecoitLeMontantSurLePortDeLObjet) {
    testserie::appareilRepondant(pty_, "OK\r\n");
    ImprimantePoste poste(TicketPrinterConfig{.tpeActif = true, .tpePort = pty_.chemin(), .tpeTimeoutSecondes = 1});
    PeripheriquesPoste peripheriques(poste);
    // The call blocks while it waits for the terminal, so it runs on a pool thread. The lambda
    // holds peripheriques by reference, which must therefore live until the future has finished.
    QFuture<ResultatTpe> f =
        QtConcurrent::run([&peripheriques] { return peripheriques.envoyerMontantTpe(Montant::unites(1500)); });
    ASSERT_TRUE(testsupport::attendre([&] { return f.isFinished(); }, 15000));
    EXPECT_EQ(pty_.recu(), QByteArray("MONTANT=1500\r\n"));
    EXPECT_TRUE(f.result().approuve) << f.result().message.toStdString();
    EXPECT_TRUE(f.result().ok);
}

// Settings that cannot be read are each device's own failure, in its words.
TEST_F(PeripheriquesDuPoste, DesReglagesIllisiblesDonnentLEchecDeChaqueAppareil) {
    preferences::ecrire(QStringLiteral("tp_balance_actif"), QStringLiteral("oui"));
    // Built without a configuration, so the settings come from the store, where one unreadable
    // scale flag is enough to make the display and the terminal fail too.
    ImprimantePoste poste;
    PeripheriquesPoste peripheriques(poste);
    EXPECT_TRUE(peripheriques.lireBalance().message.startsWith(QStringLiteral("Erreur balance : ")));
    EXPECT_TRUE(peripheriques.testerBalance().message.startsWith(QStringLiteral("Erreur balance : ")));
    // An absent result becomes an empty string, which fails the prefix check.
    EXPECT_TRUE(peripheriques.testerAfficheur(QStringLiteral("X"))
                    .value_or(QString())
                    .startsWith(QStringLiteral("Erreur afficheur : ")));
    EXPECT_TRUE(
        peripheriques.envoyerMontantTpe(Montant::unites(1)).message.startsWith(QStringLiteral("Erreur TPE : ")));
}

}  // namespace peripheriques_poste_test
