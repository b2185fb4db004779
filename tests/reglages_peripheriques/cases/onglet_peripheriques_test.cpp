// The devices settings tab: the pages each sub-right shows, the controls, saving, and the device
// tests that store the settings shown first (a loopback printer, a scale on a pseudo-terminal).

#include "core/widgets/barre_message.h"
#include "core/widgets/interrupteur.h"
#include "core/widgets/tache.h"
#include "faux_session.h"
#include "screens/parametres/controles_peripheriques.h"
#include "pdf/impression/spouleur_cups.h"
#include "screens/parametres/peripheriques_screen.h"
#include "services/impression/imprimante_ticket.h"
#include "services/impression/peripheriques_vente.h"
#include "support/attente.h"
#include "support/pseudo_terminal.h"
#include "support/reglages.h"
#include "support/rendu.h"

#include <QComboBox>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QPointer>
#include <QToolButton>
#include <QtConcurrent>

#include <gtest/gtest.h>

namespace onglet_peripheriques_test {

namespace pui = peripheriques_ui;
// Right numbers given to the manager by default. 9 and 904 alone open the tab without any page;
// adding 927 brings the `balance` page, as PagesSelonLesSousDroits shows.
const QList<int> kTous{9, 904, 923, 924, 925, 926, 927, 928};

// Gives each test a session with the rights in kTous, empty stored settings and a visible window.
// The tab is not built in SetUp: a test first writes the settings or changes the session it needs,
// then calls ouvrir().
class OngletPeripheriques : public ::testing::Test {
protected:
    void SetUp() override {
        session.connecterComme(QStringLiteral("gerant"), kTous);
        ecrireReglages({});
        fenetre.resize(1280, 800);
        fenetre.show();
    }
    // The order matters: the tab goes first, then running tasks end and their queued events are
    // delivered, and the settings are reset last. Reset earlier, they could be overwritten by a
    // save still under way and leak into the next test.
    void TearDown() override {
        onglet.reset();
        tache::attendreFin();
        QCoreApplication::processEvents();
        ecrireReglages({});
    }
    // Builds a new tab from the session and the settings stored at this moment, and waits until it
    // has loaded. A second call replaces the tab, so pointers and references taken from the
    // earlier one must not be used again.
    ImpressionTicketTab& ouvrir() {
        onglet = std::make_unique<ImpressionTicketTab>(&session, poste, QStringLiteral("Le Maquis"),
                                                       QStringLiteral("77 000 00 00"), QStringLiteral("Dakar"),
                                                       QStringLiteral("FCFA"), horloge, &fenetre);
        onglet->resize(fenetre.size());
        onglet->show();
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
        EXPECT_TRUE(testsupport::attendre([&] { return !onglet->chargement(); }));
        return *onglet;
    }
    template <class T>
    T* trouver(const char* nom) {
        // Gives nullptr when no child has this type and name, which the tests use to show that a
        // control is absent.
        return onglet->findChild<T*>(QLatin1String(nom));
    }
    // Waits for every running action to end and its page to be built again.
    void finir() {
        // ASSERT leaves this function alone; the test that called it goes on.
        ASSERT_TRUE(tache::attendreFin());
        QCoreApplication::processEvents();
    }
    BarreMessage* barre() { return BarreMessage::courante(&fenetre); }
    // Types key by key, so a field's validator filters the input as it does for a user; setText()
    // would go past it.
    void taper(const char* champ, const QString& t) {
        QLineEdit* e = onglet->champ(QLatin1String(champ));
        e->clear();
        QTest::keyClicks(e, t);
    }

    FauxSession session;
    // The post's printer over its stored settings, as the till, the page and the automatic printer share it.
    ImprimantePoste poste;
    // Fixed time, so that texts holding the hour can be compared exactly.
    HorlogeFixe horloge{QDateTime(QDate(2026, 3, 2), QTime(14, 5, 9))};
    QWidget fenetre;
    // Declared last and therefore destroyed first, since the tab is built on the session, printer,
    // clock and window above.
    std::unique_ptr<ImpressionTicketTab> onglet;
};

TEST_F(OngletPeripheriques, PagesSelonLesSousDroits) {
    // Each change of session is followed by a new ouvrir(), and the pages are then read from the
    // new tab.
    session.connecterComme(QStringLiteral("gerant"), {9, 904});
    ouvrir();
    EXPECT_TRUE(onglet->clesVisibles().isEmpty());
    ASSERT_NE(trouver<QLabel>("accesRestreint"), nullptr);
    EXPECT_EQ(trouver<QPushButton>("sauvegarder"), nullptr);

    session.connecterComme(QStringLiteral("gerant"), {9, 904, 927});
    ouvrir();
    EXPECT_EQ(onglet->clesVisibles(), QStringList{"balance"});
    ASSERT_NE(trouver<BarreOnglets>("sousOnglets"), nullptr);
    EXPECT_EQ(trouver<BarreOnglets>("sousOnglets")->nombre(), 1);
    EXPECT_EQ(trouver<BarreOnglets>("sousOnglets")->libelle(0), QStringLiteral("Balance"));

    // No list of rights is given for these two roles: the cashier gets no page, the administrator
    // gets six.
    session.connecterComme(QStringLiteral("caissier"));
    ouvrir();
    EXPECT_TRUE(onglet->clesVisibles().isEmpty());
    session.connecterComme(QStringLiteral("admin"));
    ouvrir();
    EXPECT_EQ(onglet->clesVisibles().size(), 6);
}

TEST_F(OngletPeripheriques, SauvegardeDesChampsTexte) {
    // Values stored beforehand, so the test can tell a field that falls back on what was stored
    // from one that takes a fixed value.
    ecrireReglages({.tpeIpPort = 6000, .tpeTimeoutSecondes = 30});
    ouvrir();
    EXPECT_EQ(onglet->champ("_portCtrl")->text(), QStringLiteral("9100"));
    // Three number fields are left empty: the Wi-Fi port is then saved as 9100, while the
    // terminal's port and timeout keep the stored 6000 and 30.
    onglet->champ("_portCtrl")->clear();
    onglet->champ("_tpeIpPortCtrl")->clear();
    onglet->champ("_tpeTimeoutCtrl")->clear();
    // The command template is saved as typed, with its trailing blanks and its backslash sequences
    // as plain characters, because blanks can be part of a command. The approval word and the
    // address are trimmed.
    onglet->champ("_tpeGabaritCtrl")->setText(QStringLiteral("PAY {montant}\\r\\n  "));
    onglet->champ("_tpeMotApprouveCtrl")->setText(QStringLiteral("  APPROUVE "));
    onglet->champ("_ipCtrl")->setText(QStringLiteral(" 10.0.0.5 "));
    trouver<QPushButton>("sauvegarder")->click();
    // Checked before finir(), while the save is still pending: the button must be disabled and
    // relabelled by the click itself, which keeps a second click from starting another save.
    EXPECT_FALSE(trouver<QPushButton>("sauvegarder")->isEnabled());
    EXPECT_EQ(trouver<QPushButton>("sauvegarder")->text(), QStringLiteral("Sauvegarde…"));
    finir();
    const TicketPrinterConfig c = TicketPrinterConfig::charger();
    EXPECT_EQ(c.wifiPort, 9100);
    EXPECT_EQ(c.wifiIp, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(c.tpeIpPort, 6000);
    EXPECT_EQ(c.tpeTimeoutSecondes, 30);
    EXPECT_EQ(c.tpeGabaritCommande, QStringLiteral("PAY {montant}\\r\\n  "));
    EXPECT_EQ(c.tpeMotApprouve, QStringLiteral("APPROUVE"));
    // The shop's name and address have no field filled in here; they come from the values ouvrir()
    // gives the tab and are saved with the rest.
    EXPECT_EQ(c.boutiqueNom, QStringLiteral("Le Maquis"));
    EXPECT_EQ(c.hotelAdresse, QStringLiteral("Dakar"));
    ASSERT_NE(barre(), nullptr);
    EXPECT_EQ(barre()->texte(), QStringLiteral("Configuration sauvegardée"));
    // The shared printer must give the saved settings too, without being built again.
    EXPECT_EQ(poste.config(), c);
}

TEST_F(OngletPeripheriques, SansSauvegardeRienNEstStocke) {
    ouvrir();
    // The click changes the tab's own copy at once. Destroying the tab drops that copy, and the
    // stored value stays true.
    trouver<Interrupteur>("actif")->click();
    EXPECT_FALSE(onglet->config()->actif);
    onglet.reset();
    EXPECT_TRUE(TicketPrinterConfig::charger().actif);
}

// The ticket test stores what the tab shows (a switch changed, the port field) and empties the
// printer's copy.
TEST_F(OngletPeripheriques, TicketDeTestStockeLesReglagesAffiches) {
    // Port 0 lets the system choose a free port; the number it picked is typed into the tab's port
    // field further down.
    QTcpServer imprimante;
    ASSERT_TRUE(imprimante.listen(QHostAddress::LocalHost, 0));
    QByteArray recu;
    QObject::connect(&imprimante, &QTcpServer::newConnection, [&] {
        QTcpSocket* s = imprimante.nextPendingConnection();
        // A ticket may arrive in several pieces, so the bytes are added up and the text is
        // searched in the whole.
        QObject::connect(s, &QTcpSocket::readyRead, [s, &recu] { recu += s->readAll(); });
    });
    ouvrir();
    poste.config();  // the printer holds the old settings
    trouver<Interrupteur>("coupureAuto")->click();
    taper("_ipCtrl", QStringLiteral("127.0.0.1"));
    taper("_portCtrl", QString::number(imprimante.serverPort()));
    trouver<QPushButton>("ticketTest")->click();
    EXPECT_EQ(trouver<QPushButton>("ticketTest")->text(), QStringLiteral("Impression…"));
    finir();
    ASSERT_NE(barre(), nullptr);
    EXPECT_EQ(barre()->texte(), QStringLiteral("Ticket test envoyé ✓"));
    EXPECT_EQ(barre()->genre(), BarreMessage::Genre::succes);
    EXPECT_EQ(barre()->duree(), 3000);
    // The success message can come before the server side has read the bytes, so their arrival is
    // waited for.
    EXPECT_TRUE(testsupport::attendre([&] { return recu.contains("TEST IMPRESSION"); }));
    const TicketPrinterConfig c = TicketPrinterConfig::charger();
    EXPECT_FALSE(c.coupureAuto);
    EXPECT_EQ(c.wifiPort, imprimante.serverPort());
    EXPECT_EQ(c.boutiqueNom, QStringLiteral("Le Maquis"));
    // The printer had already loaded its settings before the switch was changed, so false here
    // proves that the test made it read them again.
    EXPECT_FALSE(poste.config().coupureAuto);
}

// The till holds its device layer over the post's printer from its first load; what the page saves
// reaches its next drawer pulse and its next settings read.
TEST_F(OngletPeripheriques, LaCaisseSuitLesReglagesQueLaPageEnregistre) {
    testimpression::EcouteurImprimante imprimante;
    ecrireReglages({.tiroirActif = true});
    // Built and loaded before the page changes anything, and kept until the end: the point is that
    // this same object sees the new settings, not that a fresh one would.
    PeripheriquesPoste caisse(poste);
    EXPECT_FALSE(caisse.charger().codebarreActif);
    EXPECT_TRUE(caisse.imprimante().config().wifiIp.isEmpty());
    ouvrir();
    taper("_ipCtrl", QStringLiteral("127.0.0.1"));
    taper("_portCtrl", QString::number(imprimante.port()));
    onglet->montrerPage(QStringLiteral("codebarre"));
    trouver<Interrupteur>("codebarreActif")->click();
    trouver<QPushButton>("sauvegarder")->click();
    finir();
    ASSERT_NE(barre(), nullptr);
    EXPECT_EQ(barre()->texte(), QStringLiteral("Configuration sauvegardée"));
    EXPECT_TRUE(caisse.charger().codebarreActif);
    // The drawer is opened from a pool thread while this thread waits, and both the end of the
    // call and the arrival of the job are required.
    QFuture<void> tiroir = QtConcurrent::run([&caisse] { caisse.ouvrirTiroir(); });
    ASSERT_TRUE(testsupport::attendre([&] { return tiroir.isFinished() && !imprimante.travaux().isEmpty(); }));
    // The length 5 is given because the third byte is zero and would end a C string. The list must
    // hold this job alone.
    EXPECT_EQ(imprimante.travaux(), QList<QByteArray>{QByteArray("\x1b\x70\x00\x19\xfa", 5)});
}

TEST_F(OngletPeripheriques, PortNonNumeriqueDevient9100AuTest) {
    ouvrir();
    // Text that is not a number is replaced by 9100 both in what is stored and in the connection
    // tried. The test needs port 9100 of the local machine to be closed, since it expects the
    // connection to fail.
    onglet->champ("_portCtrl")->setText(QStringLiteral("abc"));  // past the keyboard filter
    taper("_ipCtrl", QStringLiteral("127.0.0.1"));
    onglet->_testerImpression();
    finir();
    EXPECT_EQ(TicketPrinterConfig::charger().wifiPort, 9100);
    ASSERT_NE(barre(), nullptr);
    EXPECT_EQ(barre()->genre(), BarreMessage::Genre::erreur);
    // An error stays for 5 seconds, against 3 for the success message of the ticket test.
    EXPECT_EQ(barre()->duree(), 5000);
    EXPECT_TRUE(barre()->texte().startsWith(QStringLiteral("Connexion WiFi impossible (127.0.0.1:9100)")));
}

TEST_F(OngletPeripheriques, LectureDeLaBalanceSurUnPseudoTerminal) {
    testserie::PseudoTerminal pty;
    ASSERT_TRUE(pty.valide());
    // The scale is set up before the tab reads. Its frame "+001.250kg" must show as "1.250 kg":
    // sign and leading zeros dropped, the three decimals kept.
    testserie::balanceEmettrice(pty, "ST,GS,+001.250kg\r\n");
    ecrireReglages({.balanceActive = true, .balancePort = pty.chemin()});
    ouvrir();
    onglet->montrerPage(QStringLiteral("balance"));
    trouver<QPushButton>("lirePoids")->click();
    // Read before finir(), so the label must change with the click and not when the weight
    // arrives.
    EXPECT_EQ(trouver<QPushButton>("lirePoids")->text(), QStringLiteral("Lecture…"));
    finir();
    pty.arreter();
    ASSERT_NE(barre(), nullptr);
    EXPECT_EQ(barre()->genre(), BarreMessage::Genre::succes) << barre()->texte().toStdString();
    EXPECT_EQ(barre()->texte(), QStringLiteral("Poids lu : 1.250 kg"));
}

TEST_F(OngletPeripheriques, EtiquettesDePeseeStockeesAChaqueFrappe) {
    ecrireReglages({.etiquettePeseeActive = true, .etiquettePeseeCodePos = 3});
    ouvrir();
    auto* pos = trouver<QLineEdit>("etiquetteCodePos");
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(pos->text(), QStringLiteral("3"));
    // Walks the field through an empty text, a letter and a digit. The first two leave the last
    // valid value, 3, in the tab's settings; typing 7 replaces it at once, with no click on the
    // save button.
    pos->clear();
    EXPECT_EQ(onglet->config()->etiquettePeseeCodePos, 3);
    QTest::keyClicks(pos, QStringLiteral("x"));
    EXPECT_EQ(onglet->config()->etiquettePeseeCodePos, 3);
    pos->clear();
    QTest::keyClicks(pos, QStringLiteral("7"));
    EXPECT_EQ(onglet->config()->etiquettePeseeCodePos, 7);
    EXPECT_EQ(trouver<QLineEdit>("etiquetteCodePos"), pos);  // no rebuild while typing
}

TEST_F(OngletPeripheriques, ValeurNonOfferteNeSelectionneRien) {
    // The speed of 9600 is among the choices offered and the width of 32 is not, so the first
    // shows as selected while the second leaves its whole group unselected instead of falling back
    // on another width.
    ecrireReglages({.afficheurActif = true,
                    .afficheurPort = QStringLiteral("/dev/ttyUSB9"),
                    .afficheurBaud = 9600,
                    .afficheurLargeur = 32});
    ouvrir();
    // Gathers the labels of the selected buttons in a group, so that none, one or several selected
    // can be told apart.
    auto selection = [&](const char* groupe) {
        QStringList r;
        for (auto* b : trouver<QWidget>(groupe)->findChildren<pui::RadioBtn*>())
            if (b->selectionne()) r << b->text();
        return r;
    };
    EXPECT_TRUE(selection("afficheurLargeur").isEmpty());
    EXPECT_EQ(selection("afficheurBaud"), QStringList{"9600"});
    // A port the scan does not see still shows as chosen, and the setting stays.
    const auto ports = onglet->findChildren<pui::PortComSelector*>();
    ASSERT_FALSE(ports.isEmpty());
    EXPECT_EQ(ports.first()->liste()->currentText(), QStringLiteral("/dev/ttyUSB9"));
    EXPECT_EQ(onglet->config()->afficheurPort, QStringLiteral("/dev/ttyUSB9"));
    // Detection needs a port: the stored one is enough, even though the scan does not list it.
    EXPECT_TRUE(trouver<QPushButton>("detecterAfficheur")->isEnabled());
}

TEST_F(OngletPeripheriques, ControlesConditionnels) {
    // The display is switched on without a port, and the drawer keeps its default way of opening.
    ecrireReglages({.tiroirActif = true, .afficheurActif = true, .tpePiloteActif = true});
    ouvrir();
    // Drawer through the printer: no port selector, the test button stays.
    EXPECT_EQ(trouver<QWidget>("page_tiroir")->findChild<pui::PortComSelector*>(), nullptr);
    EXPECT_NE(trouver<QPushButton>("testerTiroir"), nullptr);
    // Display without a port: detection disabled, test enabled.
    EXPECT_FALSE(trouver<QPushButton>("detecterAfficheur")->isEnabled());
    EXPECT_TRUE(trouver<QPushButton>("testerAfficheur")->isEnabled());
    // Custom display codes appear at once.
    onglet->montrerPage(QStringLiteral("afficheur"));
    // isVisibleTo() asks whether the field would show if the tab did, so the answer does not
    // depend on the state of the window itself.
    EXPECT_FALSE(onglet->champ("_cmdTailleL1Ctrl")->isVisibleTo(onglet.get()));
    for (auto* b : trouver<QWidget>("afficheurProtocole")->findChildren<pui::RadioBtn*>())
        if (b->text().startsWith(QStringLiteral("Personnalisé"))) b->click();
    EXPECT_TRUE(onglet->champ("_cmdTailleL1Ctrl")->isVisibleTo(onglet.get()));
    // The terminal over the network: address and port instead of the port selector.
    onglet->montrerPage(QStringLiteral("tpe"));
    // The selector is first shown to be there, so that its absence after the switch to the network
    // means something.
    EXPECT_NE(trouver<QWidget>("page_tpe")->findChild<pui::PortComSelector*>(), nullptr);
    for (auto* b : trouver<QWidget>("tpeConnexion")->findChildren<pui::RadioBtn*>())
        if (b->text() == QStringLiteral("Réseau (IP)")) b->click();
    EXPECT_EQ(trouver<QWidget>("page_tpe")->findChild<pui::PortComSelector*>(), nullptr);
    EXPECT_TRUE(onglet->champ("_tpeIpCtrl")->isVisibleTo(onglet.get()));
    EXPECT_TRUE(onglet->champ("_tpeIpPortCtrl")->isVisibleTo(onglet.get()));
    // The detection stays offered with the driven integration off.
    trouver<Interrupteur>("tpePiloteActif")->click();
    EXPECT_NE(trouver<QPushButton>("detecterTpe"), nullptr);
    EXPECT_TRUE(onglet->champ("_tpeSdkLienCtrl")->isVisibleTo(onglet.get()));
}

TEST_F(OngletPeripheriques, ZoneDeTestDuLecteur) {
    ecrireReglages({.codebarreActif = true});
    ouvrir();
    QLineEdit* zone = onglet->champ("_testCodeBarreCtrl");
    // A reader acts as a keyboard that ends each code with Return. Return on an empty field must
    // not create a result.
    QTest::keyClick(zone, Qt::Key_Return);
    EXPECT_EQ(trouver<QLabel>("resultatTestCodeBarre"), nullptr);
    QTest::keyClicks(zone, QStringLiteral("3017620422003"));
    QTest::keyClick(zone, Qt::Key_Return);
    ASSERT_NE(trouver<QLabel>("resultatTestCodeBarre"), nullptr);
    // The time comes from the fixture's fixed clock, 14:05:09.
    EXPECT_EQ(trouver<QLabel>("resultatTestCodeBarre")->text(),
              QStringLiteral("Code détecté : \"3017620422003\" (14:05:09)"));
    // The field empties itself, so the next code read does not join the previous one.
    EXPECT_TRUE(zone->text().isEmpty());
}

TEST_F(OngletPeripheriques, PiedLimiteA60) {
    ouvrir();
    // Seventy characters are typed and the last ten are not taken.
    taper("_piedCtrl", QString(70, u'a'));
    EXPECT_EQ(onglet->champ("_piedCtrl")->text().size(), 60);
}

TEST_F(OngletPeripheriques, DeuxColonnesDes700) {
    ouvrir();
    for (int largeur : {1280, 900}) {
        onglet->resize(largeur, 800);
        QCoreApplication::processEvents();
        auto* colonnes = trouver<QWidget>("page_imprimante")->findChild<DeuxColonnes*>();
        ASSERT_NE(colonnes, nullptr);
        // The limit applies to the width of the columns' own widget, which can be smaller than the
        // tab, so the expected value is computed from that width and not from `largeur`.
        EXPECT_EQ(colonnes->cote(), colonnes->width() >= 700) << largeur;
    }
    // A tab 600 wide is below the limit of 700, so a single column is certain here.
    onglet->resize(600, 800);
    QCoreApplication::processEvents();
    EXPECT_FALSE(trouver<QWidget>("page_imprimante")->findChild<DeuxColonnes*>()->cote());
}

// `moins` and `plus` say whether each button is enabled, and `affiche` is the text shown, which
// may be rounded.
struct CasStepper {
    const char* nom;
    double valeur, min, max;
    bool moins, plus;
    const char* affiche;
};

class Stepper : public ::testing::TestWithParam<CasStepper> {};

TEST_P(Stepper, BornesEtAffichage) {
    const CasStepper& c = GetParam();
    QList<double> recues;
    // The callback records each value sent. click() on a disabled button does nothing, so a bound
    // that is reached must send no value.
    pui::StepperNumerique s(QStringLiteral("Taille (pt)"), c.valeur, c.min, c.max, [&](double v) { recues << v; });
    EXPECT_EQ(s.moins()->isEnabled(), c.moins);
    EXPECT_EQ(s.plus()->isEnabled(), c.plus);
    EXPECT_EQ(s.valeurAffichee(), QLatin1String(c.affiche));
    s.moins()->click();
    s.plus()->click();
    // Both clicks count from the starting value, since the control does not keep the value it
    // sent: 7.6 gives 6.6 and then 8.6, not 7.6 again.
    QList<double> attendues;
    if (c.moins) attendues << c.valeur - 1;
    if (c.plus) attendues << c.valeur + 1;
    EXPECT_EQ(recues, attendues);
}

// With equal bounds neither button works. In the last case 7.6 shows as "8", yet the steps start
// from the unrounded value.
INSTANTIATE_TEST_SUITE_P(Cas, Stepper,
                         ::testing::Values(CasStepper{"auMinimum", 6, 6, 14, false, true, "6"},
                                           CasStepper{"auMaximum", 14, 6, 14, true, false, "14"},
                                           CasStepper{"bornesEgales", 3, 3, 3, false, false, "3"},
                                           CasStepper{"margeHautAZero", 1, 0, 15, true, true, "1"},
                                           CasStepper{"arrondi", 7.6, 2, 15, true, true, "8"}),
                         [](const auto& i) { return std::string(i.param.nom); });

struct CasLien {
    const char* nom;
    const char* lien;
    bool ouvrable;
};

class LienSdk : public ::testing::TestWithParam<CasLien> {};

TEST_P(LienSdk, SeulsHttpEtHttps) {
    EXPECT_EQ(ImpressionTicketTab::lienTelechargementValide(QLatin1String(GetParam().lien)), GetParam().ouvrable);
}

INSTANTIATE_TEST_SUITE_P(Cas, LienSdk,
                         ::testing::Values(CasLien{"https", "https://dev.fournisseur.com/sdk", true},
                                           CasLien{"httpMajuscules", "HTTP://fournisseur.com/", true},
                                           CasLien{"fichier", "file:///etc/passwd", false},
                                           CasLien{"script", "javascript:alert(1)", false},
                                           CasLien{"ftp", "ftp://fournisseur.com/sdk.zip", false},
                                           CasLien{"sansHote", "https://", false},
                                           CasLien{"commande", "/usr/bin/xterm", false}, CasLien{"vide", "", false}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST(PortComSelectorTest, ListeVideEtPortAbsent) {
    QStringList choisis;
    // Two callbacks are given: one receives the port chosen, the other is called when a scan is
    // asked for.
    int scans = 0;
    pui::PortComSelector rien(
        {}, QString(), false, [&](QString p) { choisis << p; }, [&] { ++scans; });
    EXPECT_EQ(rien.liste()->count(), 0);
    // With no port stored, nothing may look chosen: the index is -1 and the field shows its
    // placeholder.
    EXPECT_EQ(rien.liste()->currentIndex(), -1);
    EXPECT_EQ(rien.liste()->lineEdit()->placeholderText(), QStringLiteral("Sélectionner un port série"));
    EXPECT_TRUE(rien.liste()->currentText().isEmpty());
    rien.boutonScan()->click();
    EXPECT_EQ(scans, 1);

    // A stored port the scan does not see still shows, and stays chosen.
    pui::PortComSelector absent({QStringLiteral("/dev/ttyS0")}, QStringLiteral("/dev/ttyUSB0"), false, {}, {});
    EXPECT_EQ(absent.liste()->currentText(), QStringLiteral("/dev/ttyUSB0"));
    // One port from the scan and the stored one added to it.
    EXPECT_EQ(absent.liste()->count(), 2);

    // Any device path can be typed: a pseudo-terminal, a stable USB link; blanks and a repeat say nothing.
    pui::PortComSelector saisie({QStringLiteral("/dev/ttyS0")}, QString(), false, [&](QString p) { choisis << p; }, {});
    for (const char* t : {"  /dev/pts/4 ", "/dev/pts/4", "", "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"}) {
        // setText() does not emit editingFinished, so the signal is sent by hand. Four entries
        // give two calls: the first is trimmed to "/dev/pts/4", the second repeats it, the third
        // is empty and the fourth is new.
        saisie.liste()->lineEdit()->setText(QString::fromUtf8(t));
        emit saisie.liste()->lineEdit()->editingFinished();
    }
    EXPECT_EQ(choisis, (QStringList{"/dev/pts/4", "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"}));
    // Changing the index from code does not emit `activated`, which stands for a choice made by
    // the user, so the signal is invoked by name.
    QMetaObject::invokeMethod(saisie.liste(), "activated", Q_ARG(int, 0));
    EXPECT_EQ(choisis.last(), QStringLiteral("/dev/ttyS0"));

    // The third argument says that a scan is running: the button is disabled and shows "…", while
    // the port stays selected.
    pui::PortComSelector enScan({QStringLiteral("/dev/ttyS0")}, QStringLiteral("/dev/ttyS0"), true, {}, {});
    EXPECT_EQ(enScan.liste()->currentIndex(), 0);
    EXPECT_FALSE(enScan.boutonScan()->isEnabled());
    EXPECT_EQ(enScan.boutonScan()->text(), QStringLiteral("…"));
}

// The pages as a user sees them, in both themes and two window sizes, when a folder is given.
TEST_F(OngletPeripheriques, Captures) {
    if (!testsupport::capturesDemandees()) GTEST_SKIP() << "TOLVANE_CAPTURES non défini";
    // Switches on the options that bring extra controls, so that the captures show the pages at
    // their fullest.
    ecrireReglages({.typeConnexion = QStringLiteral("usb"),
                    .tiroirActif = true,
                    .tiroirViaImprimante = false,
                    .afficheurActif = true,
                    .afficheurProtocole = QStringLiteral("personnalise"),
                    .codebarreActif = true,
                    .balanceActive = true,
                    .etiquettePeseeActive = true,
                    .tpeActif = true,
                    .tpePiloteActif = true,
                    .tpeSdkLien = QStringLiteral("https://portail.exemple.com/sdk")});
    for (const testsupport::CasRendu& c : testsupport::casRendu()) {
        // The theme is applied before the tab is built and lasts until the end of this turn of the
        // loop.
        const testsupport::ThemeApplique theme(c.sombre);
        fenetre.resize(c.taille);
        ouvrir();
        for (const QString& cle : onglet->clesVisibles()) {
            onglet->montrerPage(cle);
            // Lets the page change and its layout take effect before the capture.
            QCoreApplication::processEvents();
            testsupport::capturer(*onglet, cle + QLatin1Char('_') + c.suffixe());
        }
    }
}

// A tile whose choice changed passes to its new look over 150 ms, and the one it replaced back to the
// plain look; a tile shown for the first time, or whose choice did not change, has its look at once.
TEST_F(OngletPeripheriques, LesTuilesChangentDAspectEn150Ms) {
    ouvrir();
    // Looks the tile up again at each call, because a click may build the page anew and leave an
    // older pointer dangling. It takes the last match, or nullptr when there is none.
    auto tuile = [&](const QString& nom) -> pui::Tuile* {
        const auto l = onglet->findChildren<pui::Tuile*>(nom);
        return l.isEmpty() ? nullptr : l.last();
    };
    const QStringList types{QStringLiteral("type_wifi"), QStringLiteral("type_bluetooth"), QStringLiteral("type_usb")};
    QString avant, apres;
    // Finds the chosen type and the first one not chosen, without assuming which is the default:
    // if Wi-Fi is chosen, `apres` is Bluetooth. At this stage each tile must have its final look,
    // 1 or 0, with no animation.
    for (const QString& t : types) {
        pui::Tuile* b = tuile(t);
        ASSERT_TRUE(b) << t.toStdString();
        EXPECT_FALSE(b->animationEnCours());
        EXPECT_EQ(b->progression(), b->selectionne() ? 1.0 : 0.0);
        if (b->selectionne())
            avant = t;
        else if (apres.isEmpty())
            apres = t;
    }
    ASSERT_FALSE(avant.isEmpty());
    tuile(apres)->click();
    QCoreApplication::processEvents();
    // QPointer becomes null if its tile is destroyed, so a page built again during the animation
    // makes the checks below fail instead of reading freed memory.
    QPointer<pui::Tuile> choisie = tuile(apres), quittee = tuile(avant), format = tuile(QStringLiteral("format_80"));
    ASSERT_TRUE(choisie && quittee && format);
    EXPECT_TRUE(choisie->selectionne());
    // Read right after the click, since the animation lasts 150 ms: a long pause before these
    // lines would let it end.
    EXPECT_TRUE(choisie->animationEnCours());
    EXPECT_LT(choisie->progression(), 1.0);
    EXPECT_TRUE(quittee->animationEnCours());
    // The paper format did not change, so its tile must not move although it is on the same tab.
    EXPECT_FALSE(format->animationEnCours());
    EXPECT_EQ(pui::Tuile::kAnimationMs, 150);
    ASSERT_TRUE(testsupport::attendre([&] { return choisie && !choisie->animationEnCours(); }));
    EXPECT_EQ(choisie->progression(), 1.0);
    ASSERT_TRUE(quittee);
    EXPECT_EQ(quittee->progression(), 0.0);
}

}  // namespace onglet_peripheriques_test
