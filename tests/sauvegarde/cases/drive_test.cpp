#include "../../services/cases/session_de_test.h"
#include "faux_drive.h"
#include "sauvegarde_fixture.h"

#include "secure_storage/secure_storage_plugin.h"
#include "services/donnees/google_drive_backup_service.h"
#include "services/parametres/parametres_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTcpSocket>

#include <future>
#include <thread>

using namespace testsupport;

namespace {

// Runs a blocking call of the service on a worker while the main thread serves the fake drive.
template <class F>
auto surTravailleur(F f) {
    auto fut = std::async(std::launch::async, std::move(f));
    EXPECT_TRUE(attendre([&] { return fut.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 60000));
    return fut.get();
}

class DriveTest : public SauvegardeTest {
protected:
    void SetUp() override {
        SauvegardeTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        stockage = std::make_unique<KeychainStorage>(
            QStringLiteral("TOLVANE-drive-%1-%2")
                .arg(QCoreApplication::applicationPid())
                .arg(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name())));
        local = service();
        parametres = std::make_unique<ParametresService>(db(), responsable);
        ConfigDrive c;
        c.clientId = QStringLiteral("123456789012-essai.apps.test");
        c.clientSecret = QStringLiteral("secret-essai");
        c.adresseAutorisation = faux.base() + QStringLiteral("auth");
        c.adresseJeton = faux.base() + QStringLiteral("token");
        c.adresseApi = faux.base();
        c.delaiConsentementMs = 20000;
        config = c;
        drive = creer();
    }
    void TearDown() override {
        if (stockage)
            for (const char* cle :
                 {"gdrive_refresh_token", "gdrive_email", "gdrive_file_id_gz", "gdrive_comptes_restauration"})
                stockage->remove(QString::fromLatin1(cle));
        SauvegardeTest::TearDown();
    }
    std::unique_ptr<GoogleDriveBackupService> creer() {
        auto d = std::make_unique<GoogleDriveBackupService>(responsable_, *local, parametres.get(), stockage.get(),
                                                            horloge_, config);
        d->definirNomHote([] { return QStringLiteral("poste-serveur"); });
        // The browser: reads the consent address, then visits the redirect address on the main thread:
        // first what the test put in `avantRedirection` (a connection left silent, or a request), then
        // the redirect with the code (or with the state the test chose).
        d->definirNavigateur([this](const QUrl& u) {
            const QUrlQuery q(u.query());
            consentement = u;
            faux.defi = q.queryItemValue(QStringLiteral("code_challenge"));
            const QString etat = etatRenvoye.value_or(q.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded));
            const QUrl retour(q.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
            if (!suivreRedirection) return;
            QList<std::optional<QByteArray>> visites = avantRedirection;
            visites.append("GET /?code=code-1&state=" + QUrl::toPercentEncoding(etat) + " HTTP/1.1\r\nHost: x\r\n\r\n");
            QMetaObject::invokeMethod(qApp, [this, retour, visites] { visiter(retour, visites, 0); });
        });
        return d;
    }
    // One visit after the other: a silent connection hands over once connected, a request once answered.
    void visiter(const QUrl& retour, const QList<std::optional<QByteArray>>& visites, qsizetype i) {
        if (i >= visites.size()) return;
        auto* s = new QTcpSocket(qApp);
        const std::optional<QByteArray> requete = visites.at(i);
        QObject::connect(s, &QTcpSocket::connected, s, [this, s, retour, visites, i, requete] {
            if (requete)
                s->write(*requete);
            else
                visiter(retour, visites, i + 1);
        });
        QObject::connect(s, &QTcpSocket::disconnected, s, [this, s, retour, visites, i, requete] {
            if (requete && i + 1 < visites.size()) {
                reponsesNavigateur << s->readAll();
                visiter(retour, visites, i + 1);
            }
            s->deleteLater();
        });
        s->connectToHost(retour.host(), quint16(retour.port()));
    }
    std::optional<QString> lireStockage(const char* cle) {
        const tolvane::StorageRead r = stockage->read(QString::fromLatin1(cle));
        return r.found ? std::optional<QString>(r.value) : std::nullopt;
    }
    bool connecter() {
        return surTravailleur([this] { return drive->connecter(); });
    }
    void maitre() { ASSERT_NO_THROW(parametres->definirPosteMaitreSauvegarde(QStringLiteral("poste-serveur"))); }

    FauxDrive faux;
    std::unique_ptr<KeychainStorage> stockage;
    std::unique_ptr<SauvegardeService> local;
    // Who designates the master post: the backups' right.
    const SessionDeTest responsable{1, {1201}};
    std::unique_ptr<ParametresService> parametres;
    ConfigDrive config;
    std::unique_ptr<GoogleDriveBackupService> drive;
    QUrl consentement;
    std::optional<QString> etatRenvoye;
    bool suivreRedirection = true;
    QList<std::optional<QByteArray>> avantRedirection;
    QList<QByteArray> reponsesNavigateur;  // the answers to the visits before the redirect
};

struct CasConnexion {
    const char* nom;
    bool renouvellement;
    bool identiteEchoue;
    bool reussie;
    QString erreur;
    QString emailStocke;
};
std::ostream& operator<<(std::ostream& o, const CasConnexion& c) { return o << c.nom; }
const CasConnexion kConnexions[] = {
    {"avec_jeton", true, false, true, {}, QStringLiteral("gerant@maquis.test")},
    {"sans_adresse", true, true, true, {}, {}},
    {"sans_jeton_de_renouvellement",
     false,
     false,
     false,
     QStringLiteral("Google n'a pas renvoyé de jeton de renouvellement."),
     {}},
};
class ConnexionDrive : public DriveTest, public ::testing::WithParamInterface<CasConnexion> {};

}  // namespace

TEST_P(ConnexionDrive, JetonsDansLeStockageSecret) {
    const CasConnexion& cas = GetParam();
    faux.donnerRenouvellement = cas.renouvellement;
    faux.identiteEchoue = cas.identiteEchoue;
    EXPECT_EQ(connecter(), cas.reussie);
    EXPECT_TRUE(faux.verificateurJuste);
    const QUrlQuery q(consentement.query());
    EXPECT_EQ(q.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
    EXPECT_EQ(QUrl(q.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded)).host(),
              QStringLiteral("127.0.0.1"));
    EXPECT_GE(q.queryItemValue(QStringLiteral("state")).size(), 16);
    EXPECT_EQ(q.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded),
              QStringLiteral("https://www.googleapis.com/auth/drive.file"));
    EXPECT_EQ(drive->connecte(), cas.reussie);
    EXPECT_EQ(drive->derniereErreur().value_or(QString()), cas.erreur);
    EXPECT_EQ(lireStockage("gdrive_refresh_token"),
              cas.reussie ? std::optional<QString>(QStringLiteral("rt-1")) : std::nullopt);
    EXPECT_EQ(lireStockage("gdrive_email").value_or(QString()), cas.emailStocke);
    EXPECT_EQ(drive->email().value_or(QString()), cas.emailStocke);
}
INSTANTIATE_TEST_SUITE_P(Cas, ConnexionDrive, ::testing::ValuesIn(kConnexions),
                         [](const auto& i) { return std::string(i.param.nom); });

// A request whose state is not the one sent is refused and gives no token; the listener keeps
// waiting for the redirect and takes no other connection once it has it.
TEST_F(DriveTest, EtatFalsifieRefuse) {
    avantRedirection = {"GET /?code=vole&state=pas-le-bon HTTP/1.1\r\nHost: x\r\n\r\n"};
    ASSERT_TRUE(connecter());
    ASSERT_EQ(reponsesNavigateur.size(), 1);
    EXPECT_TRUE(reponsesNavigateur.first().startsWith("HTTP/1.1 404"));
    EXPECT_TRUE(reponsesNavigateur.first().contains("Connexion refusée"));
    EXPECT_EQ(faux.requetes.count(QStringLiteral("POST /token")), 1);
    EXPECT_EQ(lireStockage("gdrive_refresh_token"), QStringLiteral("rt-1"));
    QTcpSocket s;
    s.connectToHost(
        QStringLiteral("127.0.0.1"),
        quint16(QUrl(QUrlQuery(consentement.query()).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded))
                    .port()));
    EXPECT_FALSE(s.waitForConnected(2000));
}

// Only forged requests: nothing is stored and the consent ends at its time limit.
TEST_F(DriveTest, EtatFalsifieSeulExpireSansJeton) {
    config.delaiConsentementMs = 1500;
    drive = creer();
    etatRenvoye = QStringLiteral("pas-le-bon");
    EXPECT_FALSE(connecter());
    EXPECT_EQ(drive->derniereErreur(), QStringLiteral("Connexion Google échouée : délai de connexion dépassé"));
    EXPECT_FALSE(lireStockage("gdrive_refresh_token").has_value());
    EXPECT_FALSE(faux.requetes.contains(QStringLiteral("POST /token")));
}

// Browsers open a speculative connection that sends nothing, and may ask for an icon, before the
// redirect: the consent still completes.
TEST_F(DriveTest, ConnexionMuetteEtAutreDemandeAvantLaRedirection) {
    avantRedirection = {std::nullopt, "GET /favicon.ico HTTP/1.1\r\nHost: x\r\n\r\n"};
    ASSERT_TRUE(connecter());
    EXPECT_TRUE(drive->connecte());
    EXPECT_EQ(lireStockage("gdrive_refresh_token"), QStringLiteral("rt-1"));
}

// An installation shipped without the application's Google account says what is missing and who sets
// it, and opens no browser.
TEST_F(DriveTest, SansClientGoogleLaConnexionDitQuiLeRegle) {
    config.clientId.clear();
    drive = creer();
    EXPECT_FALSE(connecter());
    EXPECT_EQ(drive->derniereErreur(),
              QStringLiteral("Connexion Google échouée : la sauvegarde en ligne n'est pas encore réglée sur cette "
                             "installation (il manque le compte Google de l'application) : votre installateur ou le "
                             "support TOLVANE la règle"));
    EXPECT_TRUE(consentement.isEmpty());
}

TEST_F(DriveTest, ConsentementSansReponseExpire) {
    config.delaiConsentementMs = 300;
    drive = creer();
    suivreRedirection = false;
    EXPECT_FALSE(connecter());
    EXPECT_EQ(drive->derniereErreur(), QStringLiteral("Connexion Google échouée : délai de connexion dépassé"));
}

// The first upload creates the file and keeps its id; the next replaces the same file; what the drive
// holds is the gzip of the local backup.
TEST_F(DriveTest, CreationPuisMiseAJourDuMemeFichier) {
    maitre();
    ASSERT_TRUE(connecter());
    ASSERT_TRUE(surTravailleur([this] { return drive->sauvegarderMaintenant(); }))
        << drive->derniereErreur().value_or(QString()).toStdString();
    EXPECT_EQ(faux.creations, 1);
    EXPECT_EQ(faux.dernierNomMeta, GoogleDriveBackupService::kNomFichier);
    EXPECT_EQ(lireStockage("gdrive_file_id_gz"), QStringLiteral("f1"));
    const QList<QFileInfo> locales = local->listeSauvegardes();
    ASSERT_EQ(locales.size(), 1);
    EXPECT_EQ(decompresserGzip(faux.fichiers.value(QStringLiteral("f1"))), lire(locales.first().absoluteFilePath()));
    EXPECT_EQ(drive->derniereSauvegardeEnLigne(), horloge_.maintenant());

    sql(QStringLiteral("UPDATE boutiques SET nom = 'Après envoi' WHERE id = 1"));
    horloge_.regler(horloge_.maintenant().addSecs(120));
    ASSERT_TRUE(surTravailleur([this] { return drive->sauvegarderMaintenant(); }));
    EXPECT_EQ(faux.creations, 1);
    EXPECT_EQ(faux.misesAJour, 1);
    EXPECT_TRUE(decompresserGzip(faux.fichiers.value(QStringLiteral("f1"))).contains("Après envoi"));
}

// A stored id whose file is gone is dropped, and the search finds the file another installation made.
TEST_F(DriveTest, IdentifiantPerimeAbandonneEtRecherche) {
    maitre();
    ASSERT_TRUE(connecter());
    stockage->write(QStringLiteral("gdrive_file_id_gz"), QStringLiteral("disparu"));
    faux.fichiers.insert(QStringLiteral("autre"), compresserGzip("ancien"));
    ASSERT_TRUE(surTravailleur([this] { return drive->sauvegarderMaintenant(); }))
        << drive->derniereErreur().value_or(QString()).toStdString();
    EXPECT_EQ(faux.creations, 0);
    EXPECT_EQ(faux.misesAJour, 1);
    EXPECT_NE(faux.fichiers.value(QStringLiteral("autre")), compresserGzip("ancien"));
    EXPECT_FALSE(lireStockage("gdrive_file_id_gz").has_value());
}

TEST_F(DriveTest, PosteNonMaitreRefuse) {
    ASSERT_TRUE(connecter());
    EXPECT_FALSE(surTravailleur([this] { return drive->sauvegarderMaintenant(); }));
    EXPECT_EQ(drive->derniereErreur(),
              QStringLiteral("Ce poste n'est pas désigné comme responsable de la sauvegarde en ligne."));
    EXPECT_TRUE(local->listeSauvegardes().isEmpty());
}

// A refused refresh asks for a reconnection; a new connection clears it.
TEST_F(DriveTest, RenouvellementRefuseReconnexionRequise) {
    maitre();
    ASSERT_TRUE(connecter());
    faux.refuserRenouvellement = true;
    EXPECT_FALSE(surTravailleur([this] { return drive->sauvegarderMaintenant(); }));
    EXPECT_TRUE(drive->reconnexionRequise());
    EXPECT_EQ(drive->derniereErreur(), QStringLiteral("Connexion Google expirée — reconnecte le compte."));
    EXPECT_EQ(faux.envoisRecus, 0);
    // While it fails, the next attempts send the same recent dump instead of a new one each time.
    horloge_.regler(horloge_.maintenant().addSecs(60));
    EXPECT_FALSE(surTravailleur([this] { return drive->sauvegarderMaintenant(); }));
    EXPECT_EQ(local->listeSauvegardes().size(), 1);
    faux.refuserRenouvellement = false;
    ASSERT_TRUE(connecter());
    EXPECT_FALSE(drive->reconnexionRequise());
    ASSERT_TRUE(surTravailleur([this] { return drive->sauvegarderMaintenant(); }));
    EXPECT_EQ(local->listeSauvegardes().size(), 1);
}

// After a closing: an upload only on the master post and with the switch on, whatever the frequency.
TEST_F(DriveTest, ApresArretDeCaisse) {
    ASSERT_TRUE(connecter());
    drive->definirIntervalle(QStringLiteral("desactive"));
    const auto envois = [this] { return faux.creations + faux.misesAJour; };
    surTravailleur([this] { drive->notifierArretCaisse(); });
    EXPECT_EQ(envois(), 0);
    EXPECT_TRUE(local->listeSauvegardes().isEmpty());
    maitre();
    drive->definirApresArretCaisse(false);
    surTravailleur([this] { drive->notifierArretCaisse(); });
    EXPECT_EQ(envois(), 0);
    drive->definirApresArretCaisse(true);
    surTravailleur([this] { drive->notifierArretCaisse(); });
    EXPECT_EQ(envois(), 1);
    EXPECT_EQ(local->listeSauvegardes().size(), 1);
    drive->definirIntervalle(QStringLiteral("quotidien"));
}

// Cancel during the local dump: the dump finishes and stays, nothing is sent.
TEST_F(DriveTest, AnnulationPendantLeDump) {
    maitre();
    ASSERT_TRUE(connecter());
    auto verrou = connexionRoot();
    // A table the dump reads and the master-post check does not: the dump waits on it.
    verrou->executer(QStringLiteral("LOCK TABLES `%1`.emballages WRITE").arg(baseDeTest()));
    auto fut = std::async(std::launch::async, [this] { return drive->sauvegarderMaintenant(); });
    ASSERT_TRUE(attendre([&] { return local->sauvegardeEnCours(); }, 15000));
    drive->annulerSauvegarde();
    verrou->executer(QStringLiteral("UNLOCK TABLES"));
    ASSERT_TRUE(attendre([&] { return fut.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000));
    EXPECT_FALSE(fut.get());
    EXPECT_EQ(drive->derniereErreur(), QStringLiteral("Sauvegarde annulée."));
    EXPECT_EQ(faux.envoisRecus, 0);
    EXPECT_EQ(local->listeSauvegardes().size(), 1);
    EXPECT_FALSE(drive->envoiEnCours());
}

// Cancel while the upload waits on the network closes the request.
TEST_F(DriveTest, AnnulationPendantLEnvoi) {
    maitre();
    ASSERT_TRUE(connecter());
    faux.retenirEnvois = true;
    auto fut = std::async(std::launch::async, [this] { return drive->sauvegarderMaintenant(); });
    ASSERT_TRUE(attendre([&] { return faux.envoisRecus > 0; }, 30000));
    drive->annulerSauvegarde();
    ASSERT_TRUE(attendre([&] { return fut.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 15000));
    EXPECT_FALSE(fut.get());
    EXPECT_EQ(drive->derniereErreur(), QStringLiteral("Sauvegarde annulée."));
    EXPECT_FALSE(drive->derniereSauvegardeEnLigne().has_value());
}

// The restore accounts: add (pending, then confirmed), rename, remove; the backup account untouched.
TEST_F(DriveTest, ComptesDeRestauration) {
    stockage->write(QStringLiteral("gdrive_comptes_restauration"), QStringLiteral("pas du json"));
    EXPECT_TRUE(drive->listerComptesRestauration().isEmpty());
    const std::optional<QString> mail = surTravailleur([this] { return drive->connecterCompteRestauration(); });
    ASSERT_EQ(mail, QStringLiteral("gerant@maquis.test"));
    EXPECT_TRUE(drive->listerComptesRestauration().isEmpty());
    drive->confirmerAjoutCompteRestauration(QStringLiteral("Maquis du centre"));
    drive->confirmerAjoutCompteRestauration(QStringLiteral("deux fois"));  // nothing pending any more
    ASSERT_EQ(drive->listerComptesRestauration().size(), 1);
    EXPECT_EQ(drive->listerComptesRestauration().first().label, QStringLiteral("Maquis du centre"));
    EXPECT_EQ(lireStockage("gdrive_comptes_restauration"),
              QStringLiteral(R"([{"email":"gerant@maquis.test","label":"Maquis du centre","refreshToken":"rt-1"}])"));
    drive->renommerCompteRestauration(QStringLiteral("gerant@maquis.test"), QStringLiteral("Dépôt"));
    EXPECT_EQ(drive->listerComptesRestauration().first().label, QStringLiteral("Dépôt"));
    EXPECT_FALSE(lireStockage("gdrive_refresh_token").has_value());
    drive->supprimerCompteRestauration(QStringLiteral("gerant@maquis.test"));
    EXPECT_EQ(lireStockage("gdrive_comptes_restauration"), QStringLiteral("[]"));
}

// The post's secure store whose reads fail on demand, as a locked keychain does.
class StockageIlLisible final : public tolvane::SecureStoragePlugin {
public:
    explicit StockageIlLisible(tolvane::SecureStoragePlugin& vrai) : vrai_(vrai) {}
    bool enPanne = true;
    tolvane::StorageRead read(const QString& key) override {
        if (!enPanne) return vrai_.read(key);
        tolvane::StorageRead r;
        r.error = QStringLiteral("trousseau verrouillé");
        return r;
    }
    QString write(const QString& key, const QString& value) override { return vrai_.write(key, value); }
    QString remove(const QString& key) override { return vrai_.remove(key); }

private:
    tolvane::SecureStoragePlugin& vrai_;
};

// A registry that cannot be read is never taken for an empty one: the list, the renaming and the
// removal throw and leave every account in place, and an update says why it stopped.
TEST_F(DriveTest, UnRegistreIllisibleNePerdAucunCompte) {
    const QString registre = QStringLiteral(
        R"([{"email":"a@maquis.test","label":"A","refreshToken":"rt-a"},{"email":"b@maquis.test","label":"B","refreshToken":"rt-b"}])");
    stockage->write(QStringLiteral("gdrive_comptes_restauration"), registre);
    StockageIlLisible panne(*stockage);
    GoogleDriveBackupService d(responsable_, *local, parametres.get(), &panne, horloge_, config);
    const QString refus = QStringLiteral("Stockage sécurisé illisible : trousseau verrouillé");
    auto refuse = [&](auto&& appel) {
        try {
            appel();
        } catch (const ErreurMetier& e) {
            return e.message() == refus;
        }
        return false;
    };
    EXPECT_TRUE(refuse([&] { d.listerComptesRestauration(); }));
    EXPECT_TRUE(
        refuse([&] { d.renommerCompteRestauration(QStringLiteral("a@maquis.test"), QStringLiteral("Dépôt")); }));
    EXPECT_TRUE(refuse([&] { d.supprimerCompteRestauration(QStringLiteral("a@maquis.test")); }));
    EXPECT_EQ(lireStockage("gdrive_comptes_restauration"), registre);

    EXPECT_FALSE(d.mettreAJourLesDonneesDepuisCompte(QStringLiteral("a@maquis.test")));
    EXPECT_EQ(d.derniereErreur(), QStringLiteral("Mise à jour échouée : ") + refus);
    EXPECT_FALSE(d.miseAJourEnCours());

    panne.enPanne = false;
    EXPECT_EQ(d.listerComptesRestauration().size(), 2);
}

// The shop's data backed up to the drive by the master post and brought back from a restore account.
TEST_F(DriveTest, MiseAJourDepuisUnCompte) {
    maitre();
    sql(QStringLiteral("UPDATE boutiques SET nom = 'Sauvé en ligne' WHERE id = 1"));
    ASSERT_TRUE(connecter());
    ASSERT_TRUE(surTravailleur([this] { return drive->sauvegarderMaintenant(); }));
    ASSERT_TRUE(surTravailleur([this] { return drive->connecterCompteRestauration(); }).has_value());
    drive->confirmerAjoutCompteRestauration(QStringLiteral("Maquis"));
    sql(QStringLiteral("UPDATE boutiques SET nom = 'Perdu' WHERE id = 1"));

    ASSERT_TRUE(surTravailleur([this] {
        return drive->mettreAJourLesDonneesDepuisCompte(QStringLiteral("gerant@maquis.test"));
    })) << drive->derniereErreur().value_or(QString()).toStdString();
    EXPECT_EQ(valeur(QStringLiteral("SELECT nom FROM boutiques WHERE id = 1")), QStringLiteral("Sauvé en ligne"));
    EXPECT_FALSE(drive->miseAJourEnCours());

    EXPECT_FALSE(
        surTravailleur([this] { return drive->mettreAJourLesDonneesDepuisCompte(QStringLiteral("inconnu@x.test")); }));
    EXPECT_EQ(drive->derniereErreur(), QStringLiteral("Compte introuvable dans le registre."));
}

// A temporary folder of the test's own, so that what a download leaves there can be seen.
class TemporairePropre {
public:
    TemporairePropre() : avant_(qgetenv("TMPDIR")) { qputenv("TMPDIR", QFile::encodeName(dossier_.path())); }
    ~TemporairePropre() {
        if (avant_.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", avant_);
    }
    QStringList copies() const {
        QStringList l;
        for (const QFileInfo& d : QDir(dossier_.path()).entryInfoList({QStringLiteral("tolvane-drive-*")}, QDir::Dirs))
            for (const QFileInfo& f : QDir(d.absoluteFilePath()).entryInfoList(QDir::Files)) l << f.absoluteFilePath();
        return l;
    }
    bool vide() const {
        return QDir(dossier_.path()).entryList({QStringLiteral("tolvane-drive-*")}, QDir::Dirs).isEmpty();
    }

private:
    QTemporaryDir dossier_;
    QByteArray avant_;
};

// A downloaded copy without its completion marker is never loaded; a drive without a copy says so.
TEST_F(DriveTest, CopieTelechargeeIncompleteOuAbsente) {
    ASSERT_TRUE(surTravailleur([this] { return drive->connecterCompteRestauration(); }).has_value());
    drive->confirmerAjoutCompteRestauration(QStringLiteral("Maquis"));
    const QString mail = QStringLiteral("gerant@maquis.test");
    EXPECT_FALSE(surTravailleur([&] { return drive->mettreAJourLesDonneesDepuisCompte(mail); }));
    EXPECT_EQ(drive->derniereErreur(), QStringLiteral("Aucune sauvegarde trouvée sur ce compte Google Drive."));

    faux.fichiers.insert(QStringLiteral("f9"), compresserGzip("DROP TABLE boutiques;\n"));
    EXPECT_FALSE(surTravailleur([&] { return drive->mettreAJourLesDonneesDepuisCompte(mail); }));
    EXPECT_TRUE(drive->derniereErreur()->startsWith(QStringLiteral("Mise à jour échouée : ")))
        << drive->derniereErreur()->toStdString();
    EXPECT_EQ(compter(QStringLiteral("boutiques")), 1);

    faux.fichiers.insert(QStringLiteral("f9"), "pas du gzip");
    EXPECT_FALSE(surTravailleur([&] { return drive->mettreAJourLesDonneesDepuisCompte(mail); }));
    EXPECT_TRUE(drive->derniereErreur()->startsWith(QStringLiteral("Mise à jour échouée : ")));
}

// A few kilobytes that inflate to megabytes: refused at the size limit, before the copy is written or
// loaded, the shop's data untouched.
TEST_F(DriveTest, CopieQuiGonflePlusQueLaLimiteRefusee) {
    TemporairePropre temporaire;
    config.tailleSauvegardeMax = 1024 * 1024;
    drive = creer();
    ASSERT_TRUE(surTravailleur([this] { return drive->connecterCompteRestauration(); }).has_value());
    drive->confirmerAjoutCompteRestauration(QStringLiteral("Maquis"));
    const QByteArray bombe =
        compresserGzip("UPDATE boutiques SET nom = 'Piégé' WHERE id = 1;\n" + QByteArray(8 * 1024 * 1024, '\n') +
                       "-- Dump completed on 2026-01-01 10:00:00\n");
    ASSERT_LT(bombe.size(), 64 * 1024);
    faux.fichiers.insert(QStringLiteral("f9"), bombe);
    const QString avant = valeur(QStringLiteral("SELECT nom FROM boutiques WHERE id = 1"));
    EXPECT_FALSE(
        surTravailleur([&] { return drive->mettreAJourLesDonneesDepuisCompte(QStringLiteral("gerant@maquis.test")); }));
    EXPECT_EQ(drive->derniereErreur(),
              QStringLiteral("Mise à jour échouée : sauvegarde trop volumineuse une fois décompressée (plus de 1 Mo)"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT nom FROM boutiques WHERE id = 1")), avant);
    EXPECT_TRUE(temporaire.vide());
}

// The reply is counted as it comes: past the size limit the download stops at once, whether the drive
// announced its length or not, and nothing is written or loaded; a reply of exactly the limit passes
// the count (and is judged as a copy, here one without its completion marker).
struct CasTelechargement {
    const char* nom;
    bool annoncer;
    qint64 depassement;  // bytes beyond the limit
    bool tropGrande;
};
std::ostream& operator<<(std::ostream& o, const CasTelechargement& c) { return o << c.nom; }
class TelechargementDrive : public DriveTest, public ::testing::WithParamInterface<CasTelechargement> {};

TEST_P(TelechargementDrive, ArreteAuDelaDeLaLimite) {
    const CasTelechargement& cas = GetParam();
    TemporairePropre temporaire;
    const qint64 limite = 1024 * 1024;
    config.tailleSauvegardeMax = limite;
    drive = creer();
    ASSERT_TRUE(surTravailleur([this] { return drive->connecterCompteRestauration(); }).has_value());
    drive->confirmerAjoutCompteRestauration(QStringLiteral("Maquis"));
    // A small copy followed by bytes the inflating never reads: only the count can stop them.
    const qint64 taille = cas.depassement < 0 ? 64 * limite : limite + cas.depassement;
    faux.fichiers.insert(QStringLiteral("f9"), {});
    faux.flux.insert(QStringLiteral("f9"),
                     {compresserGzip("UPDATE boutiques SET nom = 'Piégé' WHERE id = 1;\n"), taille, cas.annoncer});
    const QString avant = valeur(QStringLiteral("SELECT nom FROM boutiques WHERE id = 1"));
    EXPECT_FALSE(
        surTravailleur([&] { return drive->mettreAJourLesDonneesDepuisCompte(QStringLiteral("gerant@maquis.test")); }));
    const QString tropGrande = QStringLiteral(
        "Mise à jour échouée : sauvegarde en ligne trop volumineuse (plus de 1 Mo), téléchargement arrêté");
    if (cas.tropGrande) {
        EXPECT_EQ(drive->derniereErreur(), tropGrande);
        EXPECT_LT(faux.envoyesEnFlux, 16 * limite) << "the download went on";
    } else {
        EXPECT_EQ(
            drive->derniereErreur(),
            QStringLiteral("Mise à jour échouée : la sauvegarde téléchargée est incomplète (pas de marqueur de fin)"));
    }
    EXPECT_EQ(valeur(QStringLiteral("SELECT nom FROM boutiques WHERE id = 1")), avant);
    EXPECT_TRUE(temporaire.vide());
}
INSTANTIATE_TEST_SUITE_P(Cas, TelechargementDrive,
                         ::testing::Values(CasTelechargement{"longueurAnnonceeTropGrande", true, -1, true},
                                           CasTelechargement{"sansLongueurSansFin", false, -1, true},
                                           CasTelechargement{"unOctetDeTrop", false, 1, true},
                                           CasTelechargement{"exactementLaLimite", false, 0, false},
                                           CasTelechargement{"exactementLaLimiteAnnoncee", true, 0, false}),
                         [](const auto& i) { return std::string(i.param.nom); });

// The copy is inflated as it comes down, into a file only this user reads: half-way through the
// download the file already holds the inflated part, and the whole copy then restores.
TEST_F(DriveTest, LaCopieSeDecompresseEnArrivantDansUnFichierPrive) {
    TemporairePropre temporaire;
    maitre();
    sql(QStringLiteral("UPDATE boutiques SET nom = 'Sauvé en ligne' WHERE id = 1"));
    ASSERT_TRUE(connecter());
    ASSERT_TRUE(surTravailleur([this] { return drive->sauvegarderMaintenant(); }));
    ASSERT_TRUE(surTravailleur([this] { return drive->connecterCompteRestauration(); }).has_value());
    drive->confirmerAjoutCompteRestauration(QStringLiteral("Maquis"));
    sql(QStringLiteral("UPDATE boutiques SET nom = 'Perdu' WHERE id = 1"));
    const QByteArray gz = faux.fichiers.value(QStringLiteral("f1"));
    ASSERT_GT(gz.size(), 2048);
    faux.flux.insert(QStringLiteral("f1"), {gz, gz.size(), true, gz.size() / 2});

    auto fut = std::async(std::launch::async, [this] {
        return drive->mettreAJourLesDonneesDepuisCompte(QStringLiteral("gerant@maquis.test"));
    });
    ASSERT_TRUE(attendre(
        [&] {
            const QStringList c = temporaire.copies();
            return faux.fluxEnPause && c.size() == 1 && QFileInfo(c.first()).size() > 0;
        },
        30000));
    const QFileInfo copie(temporaire.copies().first());
    const QFileDevice::Permissions autres = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(copie.permissions() & autres, QFileDevice::Permissions());
    EXPECT_TRUE(copie.permissions() & QFileDevice::ReadOwner);
    EXPECT_EQ(QFileInfo(copie.absolutePath()).permissions() & autres, QFileDevice::Permissions());
    faux.relacher();
    ASSERT_TRUE(attendre([&] { return fut.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 60000));
    EXPECT_TRUE(fut.get()) << drive->derniereErreur().value_or(QString()).toStdString();
    EXPECT_EQ(valeur(QStringLiteral("SELECT nom FROM boutiques WHERE id = 1")), QStringLiteral("Sauvé en ligne"));
    EXPECT_TRUE(temporaire.copies().isEmpty());
}

TEST(Gzip, LimiteDeTailleDecompressee) {
    const QByteArray d(300 * 1024, 'x');
    const QByteArray z = compresserGzip(d);
    EXPECT_EQ(decompresserGzip(z, d.size()), d);
    try {
        decompresserGzip(z, d.size() - 1);
        ADD_FAILURE() << "accepté";
    } catch (const ErreurMetier& e) {
        EXPECT_EQ(e.message(), QStringLiteral("sauvegarde trop volumineuse une fois décompressée (plus de 299 Ko)"));
    }
}

TEST(Gzip, AllerRetour) {
    const QByteArray d = QByteArray("-- Dump completed on x\n").repeated(5000);
    const QByteArray z = compresserGzip(d);
    EXPECT_EQ(z.left(2), QByteArray("\x1f\x8b", 2));
    EXPECT_LT(z.size(), d.size() / 10);
    EXPECT_EQ(decompresserGzip(z), d);
    EXPECT_THROW(decompresserGzip(z.left(z.size() / 2)), ErreurMetier);
    EXPECT_EQ(decompresserGzip(compresserGzip({})), QByteArray());
}
