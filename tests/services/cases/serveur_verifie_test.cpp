#include "services/commun/database_service.h"

#include "platform/journal.h"
#include "services/auth/connexion_jumelage.h"
#include "platform/preferences.h"
#include "support/db/base_de_test.h"
#include "support/db/poste_de_test.h"
#include "support/db/services_factices.h"
#include "support/installation_test.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kHoteArrete = QStringLiteral("127.0.0.3");

// The second test server, with certificates of its own (scripts/test starts it).
QString hoteEtranger() { return qEnvironmentVariable("TOLVANE_TEST_DB_AUTRE_HOTE"); }

}  // namespace

// Whom the post hands its password to: the pinned server, the installation's CA, nobody else.
class ServeurVerifieTest : public testsupport::PosteDeTest {
protected:
    std::unique_ptr<DatabaseService> service(const QString& hote, const QString& ca = {}) {
        return demarrerPoste(hote, testsupport::identifiantsTest().utilisateur, ca);
    }
    void exigerEtranger() {
        if (hoteEtranger().isEmpty()) {
            if (qEnvironmentVariableIsSet("TOLVANE_TEST_DB_REQUIRED")) FAIL() << "second serveur absent";
            GTEST_SKIP() << "pas de second serveur (lancer scripts/test)";
        }
    }
};

TEST_F(ServeurVerifieTest, LePremierContactEpingleLeCertificat) {
    journal::Capture journal;
    auto s = service("127.0.0.1");
    ASSERT_TRUE(s->estConnecte());
    const auto pin = empreinte_->lire();
    ASSERT_TRUE(pin.has_value());
    EXPECT_EQ(pin->size(), 64);  // SHA-256, hex
    EXPECT_TRUE(journal.contient("[DB] Certificat du serveur 127.0.0.1 mémorisé pour ce poste"));
    // Known from now on: not learned again.
    s->configurerHote("127.0.0.1");
    EXPECT_TRUE(s->estConnecte());
    EXPECT_EQ(empreinte_->ecritures(), 1);
}

TEST_F(ServeurVerifieTest, UnAutreCertificatRendLeServeurInjoignable) {
    empreinte_->ecrire(QString(64, u'0'));
    journal::Capture journal;
    auto s = service("127.0.0.1");
    EXPECT_FALSE(s->estConnecte());
    EXPECT_EQ(s->typeEchec(), DbEchecType::serveurInjoignable);
    EXPECT_TRUE(journal.contient(
        "[DB] Serveur refusé, ce n'est pas celui de la boutique : Certificat du serveur 127.0.0.1 inconnu"));
    EXPECT_EQ(horloge_.actives(), 1);
    EXPECT_EQ(empreinte_->lire(), QString(64, u'0'));  // a stranger never replaces the pin
}

TEST_F(ServeurVerifieTest, UnServeurEtrangerNeRecoitJamaisLeMotDePasse) {
    exigerEtranger();
    auto s = service("127.0.0.1");
    ASSERT_TRUE(s->estConnecte());
    journal::Capture journal;
    s->configurerHote(hoteEtranger());
    EXPECT_FALSE(s->estConnecte());
    // Refused before the login: a login would have met the other server's own password (1045).
    EXPECT_EQ(s->typeEchec(), DbEchecType::serveurInjoignable);
    EXPECT_TRUE(journal.contient("[DB] Serveur refusé"));
    EXPECT_TRUE(s->testerConnexion(hoteEtranger()).has_value());
}

TEST_F(ServeurVerifieTest, LeCaDeLInstallationSuffit) {
    exigerEtranger();
    const QString ca = testsupport::identifiantsTest().ca;
    empreinte_->ecrire(QString(64, u'0'));  // a stale pin does not matter when the CA vouches
    auto s = service("127.0.0.1", ca);
    EXPECT_TRUE(s->estConnecte());
    // The other server's certificate is not signed by this CA.
    s->configurerHote(hoteEtranger());
    EXPECT_FALSE(s->estConnecte());
    EXPECT_EQ(s->typeEchec(), DbEchecType::serveurInjoignable);
}

// The installation file carries the CA itself: a post with its own root folder (not the server's)
// checks the server with it, pins nothing, and refuses a server the CA did not sign.
class CaDeLInstallation : public ServeurVerifieTest {
protected:
    void TearDown() override {
        testsupport::effacerFichierInstallation();
        ServeurVerifieTest::TearDown();
    }
    static QByteArray textePem() {
        QFile f(testsupport::identifiantsTest().ca);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void installation(const QJsonObject& o) {
        ASSERT_TRUE(testsupport::ecrireFichierInstallation(QJsonDocument(o).toJson()));
    }
    // A post that reads its CA from the installation file, as the application does.
    std::unique_ptr<DatabaseService> posteInstalle(const QString& hote) {
        auto d = testsupport::dependancesDeTest(empreinte_);
        d.fichierCA = {};
        d.caPem = {};
        d.creerMinuterie = horloge_.fabrique();
        preferences::ecrire(QStringLiteral("server_host"), hote);
        auto s = std::make_unique<DatabaseService>(d);
        s->init(testsupport::identifiantsTest().utilisateur);
        return s;
    }
};

TEST_F(CaDeLInstallation, LePemDuFichierSuffitDepuisUnAutrePoste) {
    exigerEtranger();
    const QByteArray pem = textePem();
    ASSERT_FALSE(pem.isEmpty());
    installation({{"ca_pem", QString::fromUtf8(pem)}});
    auto s = posteInstalle(QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(s->estConnecte());
    EXPECT_EQ(empreinte_->ecritures(), 0);  // the CA vouches: nothing to pin
    journal::Capture journal;
    s->configurerHote(hoteEtranger());
    EXPECT_FALSE(s->estConnecte());
    EXPECT_TRUE(journal.contient("[DB] Serveur " + hoteEtranger() + " refusé : certificat du serveur non émis"));
    EXPECT_FALSE(s->certificatChange());  // a CA refusal is no changed pin
}

struct CasCaIllisible {
    const char* nom;
    const char* cle;
    const char* valeur;
};
void PrintTo(const CasCaIllisible& c, std::ostream* os) { *os << c.nom; }

class CaIllisibleInstallation : public CaDeLInstallation, public ::testing::WithParamInterface<CasCaIllisible> {};

// Never back to the pin or to the first server met: refused, with the reason in the log.
TEST_P(CaIllisibleInstallation, RefuseMemeLeServeurEpingle) {
    {
        auto premier = service("127.0.0.1");  // pins the shop's own server
        ASSERT_TRUE(premier->estConnecte());
    }
    installation({{GetParam().cle, QString::fromUtf8(GetParam().valeur)}});
    journal::Capture journal;
    auto s = posteInstalle(QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(s->estConnecte());
    EXPECT_EQ(s->typeEchec(), DbEchecType::serveurInjoignable);
    EXPECT_TRUE(journal.contient("[DB] Certificat de l'autorité de l'installation illisible"));
    const auto erreur = s->testerConnexion(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(erreur.has_value());
    EXPECT_TRUE(erreur->contains(QStringLiteral("Certificat de l'autorité de l'installation illisible")))
        << erreur->toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sources, CaIllisibleInstallation,
                         ::testing::Values(CasCaIllisible{"texteQuiNEstPasUnCertificat", "ca_pem", "pas un certificat"},
                                           CasCaIllisible{"fichierAbsentDuPoste", "fichier_ca",
                                                          "/srv/tolvane/mysql/server/tls/ca.pem"}),
                         [](const auto& i) { return std::string(i.param.nom); });

// Admission checks the server with the installation's CA too: a stranger never gets the pairing
// password.
TEST_F(CaDeLInstallation, LAdmissionRefuseUnServeurEtranger) {
    exigerEtranger();
    const QByteArray pem = textePem();
    AccesJumelage::Dependances d;
    d.caPem = [pem] { return pem; };
    d.fichierCA = [] { return QString(); };
    d.motDePasse = [] { return testsupport::identifiantsTest().pairing; };
    const AccesJumelage acces(d);
    EXPECT_NO_THROW(acces.ouvrir(QStringLiteral("127.0.0.1"), 5000));
    try {
        acces.ouvrir(hoteEtranger(), 5000);
        ADD_FAILURE() << "serveur étranger accepté";
    } catch (const DbErreur& e) {
        EXPECT_EQ(e.genre(), DbErreur::Genre::certificatRefuse) << e.message().toStdString();
    }
}

// A pinned server whose certificate changed is told apart from a server that does not answer.
TEST_F(ServeurVerifieTest, UnCertificatChangeEstSignale) {
    empreinte_->ecrire(QString(64, u'0'));
    auto s = service("127.0.0.1");
    ASSERT_FALSE(s->estConnecte());
    EXPECT_TRUE(s->certificatChange());
    s->configurerHote(kHoteArrete);
    EXPECT_FALSE(s->certificatChange());
    s->configurerHote(QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(s->certificatChange());
    s->oublierCertificatServeur();
    EXPECT_FALSE(s->certificatChange());
    EXPECT_TRUE(s->reessayer(false));
    EXPECT_FALSE(s->certificatChange());
}

TEST_F(ServeurVerifieTest, UneNouvelleAdmissionOublieLeCertificat) {
    empreinte_->ecrire(QString(64, u'0'));
    auto s = service("127.0.0.1");
    ASSERT_FALSE(s->estConnecte());
    s->oublierCertificatServeur();
    EXPECT_TRUE(s->reessayer(false));
    EXPECT_NE(empreinte_->lire(), QString(64, u'0'));
}

// ---- Server search ------------------------------------------------------------------------------

TEST_F(ServeurVerifieTest, LaRechercheAdopteLePremierServeurQuiProuveSonIdentite) {
    exigerEtranger();
    {
        auto premier = service("127.0.0.1");  // pins the shop's server
        ASSERT_TRUE(premier->estConnecte());
    }
    // The server moved from .7 to .30; .20 answers but is a stranger, .25 answers and is gone.
    ouvreur_.correspondances = {{"10.0.0.7", kHoteArrete},
                                {"10.0.0.20", hoteEtranger()},
                                {"10.0.0.25", kHoteArrete},
                                {"10.0.0.30", "127.0.0.1"}};
    reseau_->interfaces = {"10.0.0.5"};
    reseau_->ouverts = {"10.0.0.7", "10.0.0.20", "10.0.0.25", "10.0.0.30", "10.0.0.40"};
    const qsizetype dejaOuverts = ouvreur_.ouvertures();
    auto s = service("10.0.0.7");
    ASSERT_FALSE(s->estConnecte());
    QList<bool> recherches;
    QObject::connect(s.get(), &DatabaseService::changed, [&] { recherches << s->rechercheEnCours(); });
    journal::Capture journal;
    EXPECT_TRUE(s->reessayer());
    EXPECT_EQ(s->hoteServeur(), "10.0.0.30");
    EXPECT_EQ(preferences::texte("server_host"), "10.0.0.30");
    EXPECT_TRUE(journal.contient("[DB] Serveur retrouvé : 10.0.0.7 -> 10.0.0.30"));
    EXPECT_FALSE(s->rechercheEnCours());
    EXPECT_EQ(recherches, QList<bool>({false, true, false}));
    // The stored host is never tried again by the search; nothing after the server found.
    const QStringList essayes = ouvreur_.hotesOuverts().mid(dejaOuverts);
    EXPECT_EQ(essayes, QStringList({"10.0.0.7", "10.0.0.7", "10.0.0.20", "10.0.0.25", "10.0.0.30", "10.0.0.30"}));
}

TEST_F(ServeurVerifieTest, SansCertificatConnuLaRechercheNeDonneLeMotDePasseAPersonne) {
    ouvreur_.correspondances = {{"10.0.0.7", kHoteArrete}, {"10.0.0.30", "127.0.0.1"}};
    reseau_->interfaces = {"10.0.0.5"};
    reseau_->ouverts = {"10.0.0.30"};
    auto s = service("10.0.0.7");
    EXPECT_FALSE(s->reessayer());
    EXPECT_EQ(s->hoteServeur(), "10.0.0.7");
    EXPECT_FALSE(empreinte_->lire().has_value());
}

class HoteLocal : public ServeurVerifieTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(HoteLocal, NeLanceAucuneRecherche) {
    const QString hote = QString::fromUtf8(GetParam());
    ouvreur_.correspondances = {{hote, kHoteArrete}};
    reseau_->interfaces = {"10.0.0.5"};
    auto s = service(hote);
    ASSERT_EQ(s->typeEchec(), DbEchecType::serveurInjoignable);
    for (int i = 0; i < 6; ++i) horloge_.avancer(10000);
    EXPECT_FALSE(s->reessayer(true));
    EXPECT_EQ(reseau_->listages(), 0);
}

INSTANTIATE_TEST_SUITE_P(Hotes, HoteLocal, ::testing::Values("localhost", "127.0.0.1", "::1"), [](const auto& i) {
    return std::string(i.index == 0 ? "localhost" : i.index == 1 ? "ipv4" : "ipv6");
});
