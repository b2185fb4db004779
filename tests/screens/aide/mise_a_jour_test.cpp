// The about page's update check against a real HTTPS server on loopback, with a certificate made by
// openssl for the test: the outcome of every kind of answer, the time limit, the download address
// that may or may not be opened, and the certificate check itself.

#include "main/tolvane_app.h"
#include "platform/plugins.h"
#include "screens/aide/a_propos_screen.h"
#include "services/aide/verification_version.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/environnement_test.h"
#include "support/installation_test.h"
#include "support/rendu.h"
#include "tolvane/url_launcher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Drives the about page's update check against an HTTPS server on loopback and reads back the
// state, banner and buttons the page ends in. The suite makes two self-signed certificates and
// adds one to the default TLS configuration. SetUp then starts a fresh server, writes its address
// in the installation file and registers a launcher that records what it is asked to open. Tests
// set the server's status, body and delay before verifier() clicks the button and waits for the
// outcome. The application version and the plugin registry belong to the whole process, so
// TearDown resets them after each test.
struct Certificat {
    QSslCertificate cert;
    QSslKey cle;
};

// A self-signed certificate for 127.0.0.1, made by the openssl program.
Certificat fabriquerCertificat(const QString& nom) {
    // The name keeps the two key pairs apart, in tls_confiance and tls_inconnu.
    const QString dossier = testsupport::dossierTemporaire() + QStringLiteral("/tls_") + nom;
    QDir().mkpath(dossier);
    QProcess p;
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
             QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
             QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
             QStringLiteral("-keyout"), dossier + QStringLiteral("/cle.pem"), QStringLiteral("-out"),
             dossier + QStringLiteral("/cert.pem")});
    p.waitForFinished(30000);
    Certificat c;
    QFile fc(dossier + QStringLiteral("/cert.pem")), fk(dossier + QStringLiteral("/cle.pem"));
    // A failure returns an empty Certificat instead of stopping the run; SetUp turns the null
    // certificate into a failed assertion.
    if (p.exitCode() != 0 || !fc.open(QIODevice::ReadOnly) || !fk.open(QIODevice::ReadOnly)) return c;
    c.cert = QSslCertificate(fc.readAll());
    c.cle = QSslKey(fk.readAll(), QSsl::Rsa);
    return c;
}

// The vendor's server as the test plays it: every request gets the configured status and body,
// after the configured delay.
class ServeurVersion : public QObject {
public:
    // The status and body are read when the answer is written, after the delay, whereas delaiMs is
    // read when a request's headers are complete. A test can change them between two checks on the
    // same server.
    int statut = 200;
    QByteArray corps;
    int delaiMs = 0;
    // Counts requests whose headers arrived in full, so a connection that fails its handshake
    // leaves it at 0.
    int requetes = 0;
    int reponses = 0;  // answers written

    explicit ServeurVersion(const Certificat& c) {
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificate(c.cert);
        conf.setPrivateKey(c.cle);
        // The server asks the client for no certificate; only the client's check of the server
        // matters here.
        conf.setPeerVerifyMode(QSslSocket::VerifyNone);
        serveur_.setSslConfiguration(conf);
        // The secure server hands a connection over once its handshake is done.
        QObject::connect(&serveur_, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* s = serveur_.nextPendingConnection()) accueillir(s);
        });
        // Port 0 lets the system pick a free port, so adresse() is only useful after this call. A
        // failed listen shows up through ecoute().
        serveur_.listen(QHostAddress::LocalHost, 0);
    }
    QString adresse() const { return QStringLiteral("https://127.0.0.1:%1/version.json").arg(serveur_.serverPort()); }
    bool ecoute() const { return serveur_.isListening(); }

private:
    void accueillir(QTcpSocket* s) {
        s->setParent(this);
        // A request may arrive in several pieces, so the buffer is shared between successive
        // readyRead calls and lives as long as the connection that captures it.
        auto recu = std::make_shared<QByteArray>();
        QObject::connect(s, &QTcpSocket::readyRead, this, [this, s, recu] {
            recu->append(s->readAll());
            // Headers end at the first empty line, and nothing is answered before it. The property
            // keeps bytes that arrive later from causing a second answer.
            if (!recu->contains("\r\n\r\n") || s->property("repondu").toBool()) return;
            s->setProperty("repondu", true);
            ++requetes;
            // The socket is the timer's context, so the answer is dropped if the server object,
            // which owns the socket, is destroyed during the delay.
            QTimer::singleShot(delaiMs, s, [this, s] {
                const QByteArray texte = statut == 200 ? "OK" : "Erreur";
                s->write("HTTP/1.1 " + QByteArray::number(statut) + ' ' + texte +
                         "\r\nContent-Type: application/json\r\n"
                         "Content-Length: " +
                         QByteArray::number(corps.size()) + "\r\nConnection: close\r\n\r\n" + corps);
                s->flush();
                // Counted whether or not the client is still there, as the result of write is not
                // looked at; the test that leaves the page early waits on this count.
                ++reponses;
                // Closes only after the bytes still waiting have been sent, so the answer is not
                // cut short.
                s->disconnectFromHost();
            });
        });
    }

    QSslServer serveur_;
};

// With TOLVANE_CAPTURES=<folder>, the page as it stands is kept there.
void capturer(QWidget* w, const char* nom) {
    if (!testsupport::capturesDemandees()) return;
    testsupport::attendreRepos();
    testsupport::capturer(*w, QString::fromLatin1(nom));
}

// Accepts every address and reports success without opening anything. Since canLaunch never
// refuses, an address missing from ouverts was held back by the page itself.
class LanceurFactice : public tolvane::UrlLauncherPlugin {
public:
    QStringList ouverts;
    bool canLaunch(const QString&) const override { return true; }
    bool launch(const QString& url, QString*) override {
        ouverts << url;
        return true;
    }
    bool openFolder(const QString&, QString*) override { return false; }
};

class MiseAJour : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Making an RSA key is slow, so both certificates are shared by the whole suite.
        // EchecMiseAJour inherits this function and runs it again as a suite of its own.
        confiance_ = new Certificat(fabriquerCertificat(QStringLiteral("confiance")));
        inconnu_ = new Certificat(fabriquerCertificat(QStringLiteral("inconnu")));
        // The test's certificate is trusted as the vendor's would be through the system's store.
        QSslConfiguration c = QSslConfiguration::defaultConfiguration();
        // Only confiance_ is added; inconnu_ stays out so that one test can meet a certificate
        // that nothing vouches for.
        c.addCaCertificate(confiance_->cert);
        QSslConfiguration::setDefaultConfiguration(c);
    }
    static void TearDownTestSuite() {
        delete confiance_;
        delete inconnu_;
    }
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running.
        ASSERT_FALSE(confiance_->cert.isNull()) << "openssl n'a pas fait le certificat";
        // The installed version against which the answers are compared: 3.6.0 is equal, 3.6.1 and
        // 3.7 are newer.
        QCoreApplication::setApplicationVersion(QStringLiteral("3.6.0"));
        TolvaneApp::appliquerTheme(qEnvironmentVariableIsSet("TOLVANE_CAPTURES_SOMBRE"));
        serveur_ = std::make_unique<ServeurVersion>(*confiance_);
        ASSERT_TRUE(serveur_->ecoute());
        pointerVers(serveur_->adresse());
        plugins::enregistrer(tolvane::UrlLauncherPlugin::kName, &lanceur_);
    }
    void TearDown() override {
        // The registry was given the address of a fixture member, so it must let go of it before
        // the fixture is destroyed.
        plugins::enregistrer(tolvane::UrlLauncherPlugin::kName, nullptr);
        testsupport::effacerFichierInstallation();
        QCoreApplication::setApplicationVersion(QString());
    }
    // The assertion leaves only this function, but a failure during SetUp still stops the test
    // from starting.
    static void pointerVers(const QString& adresse) {
        ASSERT_TRUE(testsupport::ecrireFichierInstallation(
            QStringLiteral(R"({"adresse_version": "%1"})").arg(adresse).toUtf8()));
    }
    // Runs one check on a fresh page and waits for its outcome.
    static std::unique_ptr<AProposScreen> verifier(int delaiMs = 3000) {
        auto page = std::make_unique<AProposScreen>(QStringLiteral("nav_13_2_0"), nullptr, delaiMs);
        page->resize(700, 700);
        page->show();
        // The version text stays at "…" until the installed version has been looked up. Clicking
        // after that gives the check something to compare with; "indisponible" also ends the wait.
        EXPECT_TRUE(testsupport::attendre([&] { return page->versionTexte() != QStringLiteral("…"); }));
        bool fini = false;
        QObject::connect(page.get(), &AProposScreen::verificationTerminee, [&fini] { fini = true; });
        page->boutonVerifier()->click();
        // The wait outlasts the page's own limit by 5 s, so a timeout is seen as the page's
        // outcome: with 600 ms, the test waits up to 5600 ms.
        EXPECT_TRUE(testsupport::attendre([&] { return fini; }, delaiMs + 5000));
        return page;
    }

    static inline Certificat* confiance_ = nullptr;
    static inline Certificat* inconnu_ = nullptr;
    // Rebuilt for each test, so both counters start at 0.
    std::unique_ptr<ServeurVersion> serveur_;
    LanceurFactice lanceur_;
};

using E = AProposScreen::EtatVerif;

// An address in the answer is not enough to show the download button; the version must also be
// newer.
TEST_F(MiseAJour, MemeVersionDonneLeBandeauVert) {
    serveur_->corps = R"({"tolvane": {"version": "3.6.0", "url": "https://www.tolvane.ci/t.exe"}})";
    auto p = verifier();
    EXPECT_EQ(p->etat(), E::ajour);
    EXPECT_EQ(p->texteBandeau(), QStringLiteral("Vous êtes sur la dernière version ✓"));
    EXPECT_FALSE(p->boutonTelecharger()->isVisibleTo(p.get()));
    EXPECT_EQ(serveur_->requetes, 1);
}

TEST_F(MiseAJour, VersionPlusRecenteProposeLeTelechargementHttps) {
    serveur_->corps = R"({"tolvane": {"version": "3.6.1", "url": "https://www.tolvane.ci/tolvane-3.6.1.exe"}})";
    auto p = verifier();
    EXPECT_EQ(p->etat(), E::disponible);
    EXPECT_EQ(p->texteBandeau(), QStringLiteral("Nouvelle version disponible : 3.6.1"));
    // Fatal, so that a hidden button is not clicked. isVisibleTo asks about the button's own state
    // within the page.
    ASSERT_TRUE(p->boutonTelecharger()->isVisibleTo(p.get()));
    capturer(p.get(), "a_propos_disponible");
    p->boutonTelecharger()->click();
    EXPECT_EQ(lanceur_.ouverts, QStringList{QStringLiteral("https://www.tolvane.ci/tolvane-3.6.1.exe")});
}

// A missing address is not a refused one: the new version is announced with neither a button nor a
// refusal text.
TEST_F(MiseAJour, SansUrlPasDeBoutonTelecharger) {
    serveur_->corps = R"({"tolvane": {"version": "3.7"}})";
    auto p = verifier();
    EXPECT_EQ(p->etat(), E::disponible);
    EXPECT_FALSE(p->boutonTelecharger()->isVisibleTo(p.get()));
    EXPECT_EQ(p->texteRefus(), QString());
}

// A refused address does not fail the check. The version is still announced, but the button gives
// way to an explanation.
TEST_F(MiseAJour, UneUrlNonHttpsNEstJamaisOuverte) {
    for (const QByteArray& url : {QByteArray("http://www.tolvane.ci/t.exe"), QByteArray("file:///tmp/t.sh"),
                                  QByteArray("javascript:alert(1)")}) {
        serveur_->corps = R"({"tolvane": {"version": "3.7", "url": ")" + url + R"("}})";
        auto p = verifier();
        EXPECT_EQ(p->etat(), E::disponible) << url.constData();
        EXPECT_FALSE(p->boutonTelecharger()->isVisibleTo(p.get())) << url.constData();
        EXPECT_TRUE(p->texteRefus().startsWith(QStringLiteral("Lien de téléchargement refusé"))) << url.constData();
        capturer(p.get(), "a_propos_lien_refuse");
    }
    EXPECT_TRUE(lanceur_.ouverts.isEmpty());
}

struct CasEchec {
    const char* nom;
    int statut;
    const char* corps;
};

class EchecMiseAJour : public MiseAJour, public ::testing::WithParamInterface<CasEchec> {};

// Every cause gives the same message, the button is usable again for another try, and the single
// request shows that the page does not retry by itself.
TEST_P(EchecMiseAJour, BandeauRougeSansCause) {
    serveur_->statut = GetParam().statut;
    serveur_->corps = GetParam().corps;
    auto p = verifier();
    EXPECT_EQ(p->etat(), E::erreur);
    EXPECT_EQ(p->texteBandeau(), AProposScreen::kMessageEchec);
    EXPECT_TRUE(p->boutonVerifier()->isEnabled());
    EXPECT_EQ(serveur_->requetes, 1);
}

// The 404 case carries a valid newer version, so the status alone must fail the check. A url of
// the wrong type (12) fails it too, unlike an absent url. The first field becomes the test's name,
// so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Reponses, EchecMiseAJour,
    ::testing::Values(CasEchec{"introuvable404", 404, R"({"tolvane": {"version": "3.7"}})"},
                      CasEchec{"erreurServeur", 503, ""}, CasEchec{"jsonCasse", 200, "{\"tolvane\": {"},
                      CasEchec{"sansVersion", 200, R"({"tolvane": {"url": "https://www.tolvane.ci/t.exe"}})"},
                      CasEchec{"urlMalTypee", 200, R"({"tolvane": {"version": "3.7", "url": 12}})"},
                      CasEchec{"pageHtml", 200, "<html>maintenance</html>"}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST_F(MiseAJour, ReponseTropLenteEchoueAuDelai) {
    serveur_->corps = R"({"tolvane": {"version": "3.7"}})";
    // The answer is due 1900 ms after the page's 600 ms limit, which leaves room for a slow
    // machine in the elapsed time checked below.
    serveur_->delaiMs = 2500;
    QElapsedTimer t;
    t.start();
    auto p = verifier(600);
    EXPECT_EQ(p->etat(), E::erreur);
    EXPECT_LT(t.elapsed(), 2500);  // the page did not wait for the answer
    EXPECT_EQ(VerificationVersion::kDelaiMs, 6000);
}

// The first check puts up a green banner so that the second has one to remove. The 800 ms delay
// keeps the second check running while its state is read, and the state must already have changed
// when click() returns.
TEST_F(MiseAJour, PendantLaVerificationLeBoutonAttendEtLeBandeauDisparait) {
    serveur_->corps = R"({"tolvane": {"version": "3.6.0"}})";
    auto p = verifier();
    ASSERT_EQ(p->etat(), E::ajour);
    serveur_->delaiMs = 800;
    p->boutonVerifier()->click();
    EXPECT_EQ(p->etat(), E::enCours);
    EXPECT_FALSE(p->boutonVerifier()->isEnabled());
    EXPECT_TRUE(p->anneauVisible());
    EXPECT_EQ(p->texteBandeau(), QString());
    capturer(p.get(), "a_propos_en_cours");
    EXPECT_TRUE(testsupport::attendre([&] { return p->etat() == E::ajour; }));
    EXPECT_FALSE(p->anneauVisible());
}

TEST_F(MiseAJour, QuitterLaPageAbandonneLaVerification) {
    serveur_->corps = R"({"tolvane": {"version": "3.7"}})";
    serveur_->delaiMs = 400;
    auto p = std::make_unique<AProposScreen>(QStringLiteral("nav_13_2_0"), nullptr, 3000);
    p->boutonVerifier()->click();
    // The page must go while its request is in flight, so the test waits until the server has
    // received it; verifier() would wait for the outcome instead.
    ASSERT_TRUE(testsupport::attendre([&] { return serveur_->requetes == 1; }));
    p.reset();
    // The answer comes and goes to nobody.
    ASSERT_TRUE(testsupport::attendre([&] { return serveur_->reponses == 1; }));
    // Lets events still queued for the destroyed page run; the test passes if nothing breaks.
    testsupport::attendreRepos();
    SUCCEED();
}

TEST_F(MiseAJour, CertificatInconnuRefuse) {
    auto faux = std::make_unique<ServeurVersion>(*inconnu_);
    // Version 9.0 would give the state disponible if the answer were believed, so erreur shows
    // that it was not.
    faux->corps = R"({"tolvane": {"version": "9.0", "url": "https://piege.test/t.exe"}})";
    pointerVers(faux->adresse());
    auto p = verifier();
    EXPECT_EQ(p->etat(), E::erreur);
    EXPECT_EQ(faux->requetes, 0);  // nothing was asked of a server that could not prove who it is
}

TEST_F(MiseAJour, AdresseNonHttpsJamaisInterrogee) {
    // Only the scheme changes; host and port are still those of the running server.
    pointerVers(serveur_->adresse().replace(QStringLiteral("https://"), QStringLiteral("http://")));
    auto p = verifier();
    EXPECT_EQ(p->etat(), E::erreur);
    EXPECT_EQ(serveur_->requetes, 0);
}

// A default installation names no version file: "Non configuré", and no blame on the connection.
TEST_F(MiseAJour, SansAdresseDeVersionNonConfigure) {
    // Replaces the address written by SetUp. The state is the same as for a failed check, and only
    // the banner text tells the two apart.
    ASSERT_TRUE(testsupport::ecrireFichierInstallation(QByteArray("{}")));
    auto p = verifier();
    EXPECT_EQ(p->etat(), E::erreur);
    EXPECT_EQ(p->texteBandeau(), QStringLiteral("Non configuré"));
    EXPECT_EQ(serveur_->requetes, 0);
}

// Without a readable installed version, even 0.0.1 is offered as new.
TEST_F(MiseAJour, VersionIlliblePourLaPlateforme) {
    QCoreApplication::setApplicationVersion(QString());
    serveur_->corps = R"({"tolvane": {"version": "0.0.1"}})";
    auto p = verifier();
    EXPECT_EQ(p->versionTexte(), QStringLiteral("indisponible"));
    EXPECT_EQ(p->etat(), E::disponible);
}

}  // namespace
