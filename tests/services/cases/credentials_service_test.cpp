/*
 * Checks that passwords and a server fingerprint survive in two places, a secure store and a
 * backup vault, and that a JSON hand-over file feeds them at start-up. Tests on the shared fixture
 * go through the real keychain under entry names built from the process and the test. The failure
 * tests replace both places with in-memory doubles, so they need no session bus. The start-up
 * tests add a database and run import, password read and connection in that order. The hand-over
 * file has one fixed path for all of them, so the fixture deletes it before and after each test.
 */
#include "services/commun/credentials_service.h"

#include "platform/journal.h"
#include "platform/racine.h"
#include "secure_storage/secure_storage_plugin.h"
#include "support/db/base_de_test.h"
#include "support/db/services_factices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Mixes characters of one, two, three and four UTF-8 bytes, and the emoji takes two UTF-16 units,
// so a conversion that loses or cuts any of them breaks the equality checks.
const QString kMdp = QStringLiteral("Bière-fraîche 🍺 €");

// A store that fails on demand and says what it was asked.
class StockageFactice final : public tolvane::SecureStoragePlugin {
public:
    QHash<QString, QString> valeurs;
    // A failing read answers with ok false and an error, which differs from an absent key: that
    // one gives ok true with found false.
    bool lectureEnPanne = false;
    int ecrituresEnPanne = 0;  // the next writes that fail
    // Filled before the failure check, so refused writes are listed too and a test can compare the
    // whole order of attempts.
    QStringList appels;
    tolvane::StorageRead read(const QString& key) override {
        appels << "read " + key;
        tolvane::StorageRead r;
        if (lectureEnPanne) {
            r.error = "entrée corrompue";
            return r;
        }
        r.ok = true;
        r.found = valeurs.contains(key);
        r.value = valeurs.value(key);
        return r;
    }
    QString write(const QString& key, const QString& value) override {
        appels << "write " + key;
        if (ecrituresEnPanne > 0) {
            // Each refused write uses up one failure: with 1 the first write fails and a retry
            // passes, with 2 both fail.
            --ecrituresEnPanne;
            return "trousseau verrouillé";
        }
        valeurs[key] = value;
        return {};
    }
    QString remove(const QString& key) override {
        appels << "remove " + key;
        valeurs.remove(key);
        return {};
    }
};

// A backup that refuses everything, so the outcome of a test depends on the store alone.
class CoffreEnPanne final : public CoffreWindows {
public:
    bool ecrire(const QString&, const QString&) override { return false; }
    std::optional<QString> lire(const QString&) override { return std::nullopt; }
    bool supprimer(const QString&) override { return false; }
};

// An empty variable counts as absent. Only the bus address is looked at; no service is contacted
// here.
bool serviceDeSecretsDisponible() { return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"); }

QString fichierRemise() { return racine::config() + QStringLiteral("/db_creds.json"); }

// Returns void because ASSERT_TRUE needs it; a failed assertion leaves this helper, not the
// calling test. The content is flushed when f is destroyed, so the file is complete once the call
// returns.
void ecrireRemise(const QByteArray& contenu) {
    QDir().mkpath(racine::config());
    QFile f(fichierRemise());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(contenu);
}

}  // namespace

// Over the real keychain plug-in and the real Secret Service, under names of the test's own.
class CredentialsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!serviceDeSecretsDisponible()) {
            // With this variable set, an absent service is a failure instead of a skip, so a run
            // that must cover these tests cannot pass by skipping them.
            if (qEnvironmentVariableIsSet("TOLVANE_TEST_DB_REQUIRED")) FAIL() << "Secret Service absent";
            GTEST_SKIP() << "pas de Secret Service (lancer scripts/test)";
        }
        // Process 4242 running SetUserPwdEcritLesDeuxPlaces gets
        // "TOLVANE-essai-4242-SetUserPwdEcritLesDeuxPlaces", so parallel processes and successive
        // tests do not see each other's entries.
        nom_ = QStringLiteral("TOLVANE-essai-%1-%2")
                   .arg(QCoreApplication::applicationPid())
                   .arg(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        stockage_ = std::make_unique<KeychainStorage>(nom_);
        coffre_ = std::make_shared<CoffreWindows>(nom_ + QStringLiteral("/secours/"));
        QFile::remove(fichierRemise());
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when SetUp skipped or failed, and the pointers are then
        // still null.
        if (!stockage_) return;
        // Only these three keys are cleaned up; a test that writes under another key has to remove
        // it itself.
        for (const QString& cle :
             {CredentialsService::kCleUtilisateur, CredentialsService::kCleRoot, CredentialsService::kCleEmpreinte}) {
            stockage_->remove(cle);
            coffre_->supprimer(cle);
        }
        QFile::remove(fichierRemise());
    }
    // Builds a new service over the same two places at each call, so a value read back through a
    // second call comes from storage and not from an object's memory. The service gets a raw
    // pointer to the store, which the fixture keeps owning.
    CredentialsService credentials() { return CredentialsService(stockage_.get(), coffre_); }

    QString nom_;
    std::unique_ptr<KeychainStorage> stockage_;
    std::shared_ptr<CoffreWindows> coffre_;
};

TEST_F(CredentialsTest, LeStockageChiffreGardeEtRendLesValeurs) {
    const auto absent = stockage_->read("inconnue");
    EXPECT_TRUE(absent.ok);
    EXPECT_FALSE(absent.found);
    // An empty string returned by write or remove means success; otherwise it carries the error
    // text.
    EXPECT_EQ(stockage_->write(CredentialsService::kCleUtilisateur, kMdp), QString());
    const auto lu = stockage_->read(CredentialsService::kCleUtilisateur);
    EXPECT_TRUE(lu.ok && lu.found);
    EXPECT_EQ(lu.value, kMdp);
    EXPECT_EQ(stockage_->remove(CredentialsService::kCleUtilisateur), QString());
    EXPECT_FALSE(stockage_->read(CredentialsService::kCleUtilisateur).found);
    EXPECT_EQ(stockage_->remove(CredentialsService::kCleUtilisateur), QString());  // already gone
}

TEST_F(CredentialsTest, LeStockageRepondDepuisNImporteQuelFil) {
    std::optional<QString> lu;
    std::thread fil([&] {
        stockage_->write("fil", "depuis un fil");
        lu = stockage_->read("fil").value;
        stockage_->remove("fil");
    });
    // The join orders the thread's write to lu before the read below, so no lock is needed. If the
    // thread read nothing, the comparison fails.
    fil.join();
    EXPECT_EQ(lu, QStringLiteral("depuis un fil"));
}

TEST_F(CredentialsTest, LeCoffreGardeLOctetPresDeLUtf8) {
    EXPECT_EQ(coffre_->lire("tolvane_user_pwd"), std::nullopt);
    EXPECT_TRUE(coffre_->ecrire("tolvane_user_pwd", kMdp));
    EXPECT_EQ(coffre_->lire("tolvane_user_pwd"), kMdp);
    EXPECT_TRUE(coffre_->ecrire("tolvane_user_pwd", "autre"));
    EXPECT_EQ(coffre_->lire("tolvane_user_pwd"), QStringLiteral("autre"));
    EXPECT_TRUE(coffre_->supprimer("tolvane_user_pwd"));
    EXPECT_EQ(coffre_->lire("tolvane_user_pwd"), std::nullopt);
}

TEST_F(CredentialsTest, LeCoffrePorteLeNomEtLUtilisateurAttendus) {
    // This vault uses the default prefix instead of the fixture's, so the process number keeps the
    // key apart and the test deletes the entry itself.
    const QString cle = QStringLiteral("essai_%1").arg(QCoreApplication::applicationPid());
    CoffreWindows coffre;  // the post's own names
    ASSERT_TRUE(coffre.ecrire(cle, "secret-de-test"));
    QProcess outil;
    // Looks the entry up from outside by its two attributes; for process 4242 the target is
    // "TOLVANE/secours/essai_4242". The tool must find it by exactly these names.
    outil.start("secret-tool", {"lookup", "target", "TOLVANE/secours/" + cle, "user", "TOLVANE"});
    ASSERT_TRUE(outil.waitForFinished(10000));
    EXPECT_EQ(outil.readAllStandardOutput(), QByteArray("secret-de-test"));
    EXPECT_TRUE(coffre.supprimer(cle));
}

TEST_F(CredentialsTest, UnMotDePasseSeulementDansLeCoffreEstRestaure) {
    coffre_->ecrire(CredentialsService::kCleUtilisateur, kMdp);
    journal::Capture journal;
    EXPECT_EQ(credentials().userPwd(), kMdp);
    EXPECT_TRUE(journal.contient("[Credentials] \"tolvane_user_pwd\" restauré depuis la copie de secours"));
    EXPECT_EQ(stockage_->read(CredentialsService::kCleUtilisateur).value, kMdp);
    // With the backup gone, the next read can only succeed if the first one copied the password
    // into the store.
    coffre_->supprimer(CredentialsService::kCleUtilisateur);
    EXPECT_EQ(credentials().userPwd(), kMdp);  // now from the store
    // The restoration is logged by key name; the password itself must not appear in any captured
    // line.
    for (const QString& ligne : journal.lignes()) EXPECT_FALSE(ligne.contains(kMdp));
}

TEST_F(CredentialsTest, UnMotDePasseSeulementDansLeStockageRecreeSaCopie) {
    stockage_->write(CredentialsService::kCleRoot, kMdp);
    // Reading has a side effect: a value found in the store is also written to the backup.
    EXPECT_EQ(credentials().rootPwd(), kMdp);
    EXPECT_EQ(coffre_->lire(CredentialsService::kCleRoot), kMdp);
    // A copy that differs is rewritten.
    coffre_->ecrire(CredentialsService::kCleRoot, "ancien");
    // When the two places disagree the store wins: "ancien" is replaced by the store's value.
    EXPECT_EQ(credentials().rootPwd(), kMdp);
    EXPECT_EQ(coffre_->lire(CredentialsService::kCleRoot), kMdp);
}

TEST_F(CredentialsTest, UneValeurVideCompteCommeAbsente) {
    stockage_->write(CredentialsService::kCleUtilisateur, QString());
    // The caller gets nullopt, not an empty string, and an empty store entry does not hide a
    // filled backup.
    EXPECT_EQ(credentials().userPwd(), std::nullopt);
    coffre_->ecrire(CredentialsService::kCleUtilisateur, "secours");
    EXPECT_EQ(credentials().userPwd(), QStringLiteral("secours"));
}

TEST_F(CredentialsTest, SetUserPwdEcritLesDeuxPlaces) {
    credentials().setUserPwd(kMdp);
    EXPECT_EQ(stockage_->read(CredentialsService::kCleUtilisateur).value, kMdp);
    EXPECT_EQ(coffre_->lire(CredentialsService::kCleUtilisateur), kMdp);
}

TEST_F(CredentialsTest, UneAdmissionOublieLEmpreinteDesDeuxPlaces) {
    auto c = credentials();
    ASSERT_TRUE(c.setEmpreinteServeur("ab12"));
    EXPECT_EQ(coffre_->lire(CredentialsService::kCleEmpreinte), QStringLiteral("ab12"));
    // One call replaces the user password and drops the fingerprint. The same object is asked
    // afterwards, so a value it still held would show up here.
    c.enregistrerAdmission("nouveau");
    EXPECT_EQ(c.empreinteServeur(), std::nullopt);
    EXPECT_EQ(c.userPwd(), QStringLiteral("nouveau"));
}

// ---- Hand-over file -----------------------------------------------------------------------------

TEST_F(CredentialsTest, LeFichierDeRemiseEstImporteUneFoisPuisSupprime) {
    // A JSON null is accepted and means no value for that account, unlike a number, which makes
    // the whole file invalid.
    ecrireRemise(R"({"root_pwd": null, "user_pwd": "mdp-appli"})");
    journal::Capture journal;
    credentials().init();
    EXPECT_FALSE(QFile::exists(fichierRemise()));
    EXPECT_EQ(credentials().userPwd(), QStringLiteral("mdp-appli"));
    EXPECT_EQ(credentials().rootPwd(), std::nullopt);
    EXPECT_TRUE(journal.contient("[Credentials] Initialisé depuis db_creds.json"));
    for (const QString& ligne : journal.lignes()) EXPECT_FALSE(ligne.contains("mdp-appli"));
}

// nom becomes the suffix of the generated test name, so it must be unique and made of letters,
// digits and underscores.
struct CasRemiseInvalide {
    const char* nom;
    const char* contenu;
};

class RemiseInvalide : public CredentialsTest, public ::testing::WithParamInterface<CasRemiseInvalide> {};

TEST_P(RemiseInvalide, ResteEnPlaceSansRienEnregistrer) {
    ecrireRemise(GetParam().contenu);
    journal::Capture journal;
    credentials().init();
    EXPECT_TRUE(QFile::exists(fichierRemise()));
    EXPECT_TRUE(journal.contient("CredentialsService.init error: "));
    EXPECT_EQ(credentials().userPwd(), std::nullopt);
    EXPECT_EQ(credentials().rootPwd(), std::nullopt);
}

// The third case holds a valid root_pwd beside a numeric user_pwd, and still nothing may be
// stored: all members must be checked before the first write. In the last case, the bytes FF and
// FE never occur in UTF-8.
INSTANTIATE_TEST_SUITE_P(Fichiers, RemiseInvalide,
                         ::testing::Values(CasRemiseInvalide{"json_invalide", "{\"user_pwd\": \"x\""},
                                           CasRemiseInvalide{"pas_un_objet", "[\"x\"]"},
                                           CasRemiseInvalide{"membre_non_texte",
                                                             "{\"root_pwd\": \"r\", \"user_pwd\": 12}"},
                                           CasRemiseInvalide{"pas_utf8", "{\"user_pwd\": \"\xff\xfe\"}"}),
                         [](const auto& i) { return std::string(i.param.nom); });

// ---- Failure paths ------------------------------------------------------------------------------

TEST(CredentialsPannes, UneEcritureRateeEstReessayeeApresSuppression) {
    StockageFactice stockage;
    // The first write fails and brings the counter to 0, the entry is removed, then the second
    // write succeeds.
    stockage.ecrituresEnPanne = 1;
    CredentialsService c(&stockage, std::make_shared<CoffreEnPanne>());
    journal::Capture journal;
    c.setUserPwd("p");
    EXPECT_EQ(stockage.appels,
              QStringList({"write tolvane_user_pwd", "remove tolvane_user_pwd", "write tolvane_user_pwd"}));
    EXPECT_TRUE(
        journal.contient("[Credentials] Écriture \"tolvane_user_pwd\" échouée, nouvel essai : trousseau verrouillé"));
    EXPECT_EQ(stockage.valeurs.value("tolvane_user_pwd"), "p");
}

TEST(CredentialsPannes, QuandLesDeuxPlacesEchouentLEcritureLeDit) {
    StockageFactice stockage;
    // Two failures cover the first attempt and its retry; with 1 the retry would store the
    // password and nothing would be thrown.
    stockage.ecrituresEnPanne = 2;
    CredentialsService c(&stockage, std::make_shared<CoffreEnPanne>());
    journal::Capture journal;
    try {
        c.setUserPwd("p");
        FAIL();
    } catch (const ErreurMetier& e) {
        EXPECT_EQ(e.message(), "Impossible d'enregistrer le mot de passe sur ce poste");
    }
    EXPECT_TRUE(journal.contient("[Credentials] Écriture \"tolvane_user_pwd\" impossible : trousseau verrouillé"));
    // One place is enough.
    stockage.ecrituresEnPanne = 0;
    // The backup still refuses, so the store alone must be enough for the call to succeed.
    EXPECT_NO_THROW(c.setUserPwd("p"));
}

TEST(CredentialsPannes, UneEntreeIllisibleEstSignaleeEtLaLectureNeLancePas) {
    StockageFactice stockage;
    stockage.lectureEnPanne = true;
    CredentialsService c(&stockage, std::make_shared<CoffreEnPanne>());
    journal::Capture journal;
    // An unreadable entry ends as nullopt plus a log line, so callers see it as an absent password
    // and not as an exception.
    EXPECT_EQ(c.userPwd(), std::nullopt);
    EXPECT_TRUE(journal.contient("[Credentials] Entrée \"tolvane_user_pwd\" illisible : entrée corrompue"));
}

TEST(CredentialsPannes, SansStockageNiCoffreLeFichierDeRemiseReste) {
    ecrireRemise(R"({"user_pwd": "u"})");
    // A null store is accepted. With no place to save the password, the file is its only copy and
    // must stay.
    CredentialsService c(nullptr, std::make_shared<CoffreEnPanne>());
    c.init();
    EXPECT_TRUE(QFile::exists(fichierRemise()));
    QFile::remove(fichierRemise());
}

// ---- Start-up with what the installation handed over --------------------------------------------

class DemarrageTest : public CredentialsTest {
protected:
    void SetUp() override {
        CredentialsTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked before going on.
        if (IsSkipped() || HasFatalFailure()) return;
        if (!testsupport::identifiantsTest().disponibles()) {
            if (qEnvironmentVariableIsSet("TOLVANE_TEST_DB_REQUIRED")) FAIL() << "base de test absente";
            GTEST_SKIP() << "pas de base de test";
        }
        // The very file scripts/db wrote, when there is one; else the same form.
        QFile::remove(fichierRemise());
        QDir().mkpath(racine::config());
        const QString remise = qEnvironmentVariable("TOLVANE_TEST_DB_REMISE");
        if (!remise.isEmpty() && QFile::exists(remise)) {
            // QFile::copy refuses to overwrite, hence the removal of any earlier file first.
            ASSERT_TRUE(QFile::copy(remise, fichierRemise()));
        } else {
            // The two-argument form of arg substitutes in a single pass, so a "%2" inside the
            // first password is left alone.
            ecrireRemise(QStringLiteral("{\"root_pwd\": \"%1\", \"user_pwd\": \"%2\"}\n")
                             .arg(testsupport::identifiantsTest().root, testsupport::identifiantsTest().utilisateur)
                             .toUtf8());
        }
    }
    // The start-up's sequence: import, read, connect.
    std::unique_ptr<DatabaseService> demarrer(const QString& ca) {
        auto c = credentials();
        // Must come before userPwd is read below, since init is what brings the handed-over
        // password into storage.
        c.init();
        auto d = testsupport::dependancesDeTest(std::make_shared<EmpreinteServeurStockee>(c));
        // Captures ca by value because the function is kept in the dependencies, beyond the life
        // of the reference parameter.
        d.fichierCA = [ca] { return ca; };
        auto s = std::make_unique<DatabaseService>(d);
        s->init(c.userPwd());
        return s;
    }
};

TEST_F(DemarrageTest, LePosteServeurSeConnecteParLeCaDeLInstallation) {
    auto s = demarrer(testsupport::identifiantsTest().ca);
    EXPECT_TRUE(s->estConnecte());
    EXPECT_FALSE(QFile::exists(fichierRemise()));
    EXPECT_EQ(credentials().rootPwd(), testsupport::identifiantsTest().root);
    // The server itself names the account, which shows the service logged in with the user
    // password and not as root.
    EXPECT_EQ(s->query("SELECT CURRENT_USER() AS u").lignes.value(0).texte("u"), "tolvane_user@%");
}

TEST_F(DemarrageTest, UnPosteSansCaEpingleLeServeurAupresDesMotsDePasse) {
    auto s = demarrer(QString());
    EXPECT_TRUE(s->estConnecte());
    const auto pin = credentials().empreinteServeur();
    // An assertion, not an expectation, because the next line dereferences the optional.
    ASSERT_TRUE(pin.has_value());
    EXPECT_EQ(pin->size(), 64);
    EXPECT_EQ(coffre_->lire(CredentialsService::kCleEmpreinte), pin);
    // The next start finds the pin and the password, the file being gone.
    auto ensuite = demarrer(QString());
    EXPECT_TRUE(ensuite->estConnecte());
}
