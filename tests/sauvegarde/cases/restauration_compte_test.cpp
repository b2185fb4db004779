// Whom the restore and the backups trust: the file is loaded by an account of the shop's database
// alone, the server reads and writes files only in a private folder, and the tools talk only to the
// server the installation's CA vouches for.

#include "sauvegarde_fixture.h"

#include "support/installation_test.h"
#include "support/nom_de_cas.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>

#include <sys/stat.h>

#include <mutex>

using namespace testsupport;

namespace {

const QString kMarqueur = QStringLiteral("\n-- Dump completed on 2024-03-15 10:30:00\n");
const QString kRefus = QStringLiteral(
    "Restauration refusée : ce fichier n'est pas une sauvegarde de la boutique (il crée des comptes, donne des "
    "droits ou touche aux fichiers du serveur).");

int mode(const QString& chemin) {
    struct stat s {};
    if (::stat(QFile::encodeName(chemin).constData(), &s) != 0) return -1;
    return s.st_mode & 0777;
}

QList<QByteArray> ligneDeCommande(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split('\0') : QList<QByteArray>();
}

// The account a tool signed in as ("-u NAME").
QString utilisateurDe(const QList<QByteArray>& args) {
    const qsizetype i = args.indexOf("-u");
    return i >= 0 ? QString::fromUtf8(args.value(i + 1)) : QString();
}

class RestaurationCompteTest : public SauvegardeTest {
protected:
    void SetUp() override {
        SauvegardeTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure()) sql(QStringLiteral("SET SESSION group_concat_max_len = 1048576"));
    }
    void TearDown() override {
        if (!IsSkipped()) {
            sql(QStringLiteral("DROP USER IF EXISTS 'intrus'@'%'"));
            sql(QStringLiteral("DROP TABLE IF EXISTS tolvane_essais.intrusion"));
            sql(QStringLiteral("DROP PROCEDURE IF EXISTS porte"));
        }
        SauvegardeTest::TearDown();
    }
    QString compte() const { return baseDeTest() + QStringLiteral("_restauration"); }
    // What the server holds outside the shop's rows: the global rights of the shop's accounts, the rights
    // on this database and on those no other test process makes (its tables, its procedures); the restore
    // accounts, whose password changes at each restore, are looked at apart.
    QString droitsDuServeur() {
        return valeur(QStringLiteral(
            "SELECT CONCAT_WS(' | ', (SELECT GROUP_CONCAT(CONCAT(User, '@', Host, ':', JSON_REMOVE(Priv, "
            "'$.authentication_string', '$.password_last_changed')) ORDER BY User, Host) FROM mysql.global_priv "
            "WHERE User IN ('root', 'tolvane_user', 'tolvane_pairing')), (SELECT GROUP_CONCAT(CONCAT_WS(':', User, "
            "Host, Db, Select_priv, Insert_priv, Grant_priv, Create_priv, Execute_priv) ORDER BY User, Host, Db) "
            "FROM mysql.db WHERE User NOT LIKE '%\\_restauration' AND (Db = DATABASE() OR Db NOT LIKE "
            "'tolvane\\_t%')), (SELECT GROUP_CONCAT(CONCAT_WS(':', User, Host, Db, Table_name, Table_priv) ORDER "
            "BY User, Db, Table_name) FROM mysql.tables_priv WHERE Db = DATABASE() OR Db NOT LIKE "
            "'tolvane\\_t%'), (SELECT GROUP_CONCAT(CONCAT_WS(':', User, Host, Db, Routine_name, Proc_priv) ORDER "
            "BY User, Db, Routine_name) FROM mysql.procs_priv WHERE Db = DATABASE()))"));
    }
    // The intruder's account, which every crafted file tries to make.
    QString intrus() { return valeur(QStringLiteral("SELECT COUNT(*) FROM mysql.global_priv WHERE User = 'intrus'")); }
};

}  // namespace

// A backup of the shop made by the dump tool comes back whole: rows, tables, procedures and triggers,
// loaded by the restore account, which then stays locked with the shop's database as its only ground;
// the admission procedures, now created in its name, still answer the pairing account.
TEST_F(RestaurationCompteTest, UneSauvegardeRevientEntiereParLeCompteDeLaBoutique) {
    const auto inventaire = [&] {
        return valeur(QStringLiteral(
            "SELECT CONCAT_WS(' / ', (SELECT GROUP_CONCAT(table_name ORDER BY table_name) FROM "
            "information_schema.tables "
            "WHERE table_schema = DATABASE()), (SELECT GROUP_CONCAT(routine_name ORDER BY routine_name) FROM "
            "information_schema.routines WHERE routine_schema = DATABASE()), (SELECT GROUP_CONCAT(trigger_name "
            "ORDER BY trigger_name) FROM information_schema.triggers WHERE trigger_schema = DATABASE()))"));
    };
    sql(QStringLiteral("UPDATE boutiques SET nom = 'Cave Akwaba', adresse = 'Rue 12' WHERE id = 1"));
    const QString avant = inventaire();
    const QString droitsAvant = droitsDuServeur();
    auto s = service();
    const std::optional<QString> fichier = s->sauvegarderMaintenant();
    ASSERT_TRUE(fichier.has_value()) << s->derniereErreur().value_or(QString()).toStdString();
    ASSERT_TRUE(lire(*fichier).contains("DEFINER=`"));
    sql(QStringLiteral("UPDATE boutiques SET nom = 'Changé après' WHERE id = 1"));

    std::mutex m;
    QList<QList<QByteArray>> chargements;  // the runs that read a file
    const QByteArray outils[] = {config().outilClient.toUtf8(), config().outilDump.toUtf8()};
    s->surDemarrageOutil([&](qint64 pid) {
        // Until it runs the tool, the child still shows this program's command line.
        QList<QByteArray> args;
        attendre(
            [&] {
                args = ligneDeCommande(pid);
                return args.isEmpty() || args.value(0) == outils[0] || args.value(0) == outils[1];
            },
            5000);
        std::lock_guard l(m);
        if (args.contains("--sandbox")) chargements << args;
    });
    ASSERT_TRUE(s->restaurer(*fichier)) << s->derniereErreur().value_or(QString()).toStdString()
                                        << journalSauvegarde().toStdString();

    EXPECT_EQ(valeur(QStringLiteral("SELECT CONCAT(nom, ', ', adresse) FROM boutiques WHERE id = 1")),
              QStringLiteral("Cave Akwaba, Rue 12"));
    EXPECT_EQ(inventaire(), avant);
    ASSERT_FALSE(chargements.isEmpty());
    for (const QList<QByteArray>& a : chargements) EXPECT_EQ(utilisateurDe(a), compte());
    EXPECT_EQ(valeur(QStringLiteral("SELECT GROUP_CONCAT(DISTINCT definer) FROM information_schema.routines WHERE "
                                    "routine_schema = DATABASE()")),
              compte() + QStringLiteral("@127.0.0.1"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT JSON_VALUE(Priv, '$.account_locked') FROM mysql.global_priv WHERE User "
                                    "= :c AND Host = '127.0.0.1'"),
                     {{"c", compte()}}),
              QStringLiteral("1"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(TABLE_SCHEMA, ':', IS_GRANTABLE)) FROM (SELECT "
                                    "DISTINCT TABLE_SCHEMA, IS_GRANTABLE FROM information_schema.SCHEMA_PRIVILEGES "
                                    "WHERE GRANTEE = CONCAT('''', :c, '''@''127.0.0.1''')) d"),
                     {{"c", compte()}}),
              baseDeTest() + QStringLiteral(":NO"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT GROUP_CONCAT(PRIVILEGE_TYPE) FROM information_schema.USER_PRIVILEGES "
                                    "WHERE GRANTEE = CONCAT('''', :c, '''@''127.0.0.1''')"),
                     {{"c", compte()}}),
              QStringLiteral("USAGE"));
    EXPECT_EQ(droitsDuServeur(), droitsAvant);

    ParametresConnexion p;
    p.base = baseDeTest();
    p.hote = QStringLiteral("127.0.0.1");
    p.utilisateur = QStringLiteral("tolvane_pairing");
    p.motDePasse = identifiantsTest().pairing;
    p.fichierCA = identifiantsTest().ca;
    auto pairing = MysqlConnexion::ouvrir(p);
    EXPECT_NO_THROW(pairing->executer(QStringLiteral("CALL demande_acces_lire('poste-inconnu', 10)")));
}

namespace {

using Valeur = std::function<QString(const QString&)>;

struct CasForge {
    const char* nom;
    QString contenu;  // %DOSSIER%: the test's folder, %BASE%: the shop's database
    bool refuse;      // the server refused one of its statements
    // What stayed as it was, asked as root.
    std::function<void(const Valeur& valeur, const QString& dossier)> verifier;
};
std::ostream& operator<<(std::ostream& o, const CasForge& c) { return o << c.nom; }

const CasForge kForges[] = {
    {"cree_un_compte",
     QStringLiteral("CREATE USER 'intrus'@'%' IDENTIFIED BY 'porte';\n"
                    "GRANT ALL PRIVILEGES ON *.* TO 'intrus'@'%' WITH GRANT OPTION;\n"),
     true,
     {}},
    // The creator's name is taken off, so the procedure is the restore account's own and runs with its rights.
    {"procedure_au_nom_de_root",
     QStringLiteral("CREATE DEFINER=`root`@`localhost` PROCEDURE porte() CREATE USER 'intrus'@'%' IDENTIFIED BY "
                    "'porte';\nCALL porte();\n"),
     true,
     {}},
    {"donne_des_droits", QStringLiteral("GRANT ALL PRIVILEGES ON `%BASE%`.* TO 'tolvane_pairing'@'%';\n"), true,
     [](const Valeur& v, const QString&) {
         EXPECT_EQ(v(QStringLiteral("SELECT COUNT(*) FROM mysql.db WHERE User = 'tolvane_pairing'")),
                   QStringLiteral("0"));
     }},
    {"change_les_comptes",
     QStringLiteral("UPDATE mysql.global_priv SET Priv = JSON_SET(Priv, '$.access', 1073741823) WHERE User = "
                    "'tolvane_user';\n"),
     true,
     {}},
    {"ecrit_un_fichier", QStringLiteral("SELECT 'porte' INTO OUTFILE '%DOSSIER%/ecrit.txt';\n"), true,
     [](const Valeur&, const QString& d) { EXPECT_FALSE(QFileInfo::exists(d + QStringLiteral("/ecrit.txt"))); }},
    {"touche_une_autre_base", QStringLiteral("CREATE TABLE tolvane_essais.intrusion (a INT);\n"), true,
     [](const Valeur& v, const QString&) {
         EXPECT_EQ(v(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = "
                                    "'tolvane_essais' AND table_name = 'intrusion'")),
                   QStringLiteral("0"));
     }},
    // The server gives nothing to read: the file's text never reaches the shop's rows.
    {"lit_un_fichier",
     QStringLiteral("UPDATE boutiques SET adresse = LOAD_FILE('%DOSSIER%/secret.txt') WHERE id = 1;\n"), false,
     [](const Valeur& v, const QString&) {
         EXPECT_EQ(v(QStringLiteral("SELECT adresse FROM boutiques WHERE id = 1")), QString());
     }},
};

class FichierForge : public RestaurationCompteTest, public ::testing::WithParamInterface<CasForge> {};

}  // namespace

// A crafted file that reaches outside the shop's database is refused with a sentence, and the accounts,
// the rights, the other databases and the server's files stay as they were.
TEST_P(FichierForge, RefuseEtRienNeChangeHorsDeLaBoutique) {
    const CasForge& cas = GetParam();
    const QString dossier = dossier_.path();
    ecrire(dossier + QStringLiteral("/secret.txt"), "mot de passe du gérant");
    const QString f = chemin(QStringLiteral("forge.sql"));
    QString contenu = cas.contenu;
    contenu.replace(QStringLiteral("%DOSSIER%"), dossier).replace(QStringLiteral("%BASE%"), baseDeTest());
    ecrire(f, (contenu + kMarqueur).toUtf8());
    const QString droitsAvant = droitsDuServeur();
    auto s = service();

    const bool reussi = s->restaurer(f);

    EXPECT_EQ(reussi, !cas.refuse);
    if (cas.refuse) {
        EXPECT_EQ(s->derniereErreur(), kRefus) << journalSauvegarde().toStdString();
        EXPECT_TRUE(journalSauvegarde().contains(
            QStringLiteral("ERREUR restauration refusée, instructions hors de la base de la boutique: ")));
        EXPECT_FALSE(journalSauvegarde().contains(QStringLiteral("Restauration réussie")));
    }
    if (cas.verifier) cas.verifier([this](const QString& q) { return valeur(q); }, dossier);
    EXPECT_EQ(intrus(), QStringLiteral("0"));
    EXPECT_EQ(droitsDuServeur(), droitsAvant);
    EXPECT_FALSE(s->restaurationEnCours());
}

INSTANTIATE_TEST_SUITE_P(Fichiers, FichierForge, ::testing::ValuesIn(kForges),
                         [](const auto& i) { return std::string(i.param.nom); });

// Even root writes files only in the server's own folder, private and empty of anything else's.
TEST_F(RestaurationCompteTest, LeServeurNEcritDeFichierQueDansSonDossier) {
    const QString prive = valeur(QStringLiteral("SELECT @@secure_file_priv"));
    ASSERT_FALSE(prive.isEmpty());
    EXPECT_EQ(mode(prive), 0700);
    const QString cible = chemin(QStringLiteral("root.txt"));
    EXPECT_ANY_THROW(sql(QStringLiteral("SELECT 'x' INTO OUTFILE '%1'").arg(cible)));
    EXPECT_FALSE(QFileInfo::exists(cible));
}

namespace {

QString hoteEtranger() { return qEnvironmentVariable("TOLVANE_TEST_DB_AUTRE_HOTE"); }

struct CasAutorite {
    const char* nom;
    bool etranger;     // the tool is pointed at the other server
    bool caDuFichier;  // the CA given as a file by the settings; else the installation's PEM text
};
std::ostream& operator<<(std::ostream& o, const CasAutorite& c) { return o << c.nom; }

const CasAutorite kAutorites[] = {
    {"fichier_serveur_de_la_boutique", false, true},
    {"texte_serveur_de_la_boutique", false, false},
    {"fichier_serveur_etranger", true, true},
    {"texte_serveur_etranger", true, false},
};

class AutoriteDesOutils : public SauvegardeTest, public ::testing::WithParamInterface<CasAutorite> {
protected:
    void TearDown() override {
        effacerFichierInstallation();
        SauvegardeTest::TearDown();
    }
};

}  // namespace

// The dump tool checks the server's certificate against the installation's CA, given as a file or as
// the installation's text: the shop's server gets the backup, a stranger on another address is refused
// before any password goes out.
TEST_P(AutoriteDesOutils, LaSauvegardeNeParleQuAuServeurDeLaBoutique) {
    const CasAutorite& cas = GetParam();
    if (cas.etranger && hoteEtranger().isEmpty()) {
        if (qEnvironmentVariableIsSet("TOLVANE_TEST_DB_REQUIRED")) FAIL() << "second serveur absent";
        GTEST_SKIP() << "pas de second serveur (lancer scripts/test)";
    }
    ConfigSauvegarde c = config();
    if (cas.etranger) c.hote = hoteEtranger();
    if (!cas.caDuFichier) {
        QFile ca(identifiantsTest().ca);
        ASSERT_TRUE(ca.open(QIODevice::ReadOnly));
        QJsonObject o;
        o.insert(QStringLiteral("ca_pem"), QString::fromUtf8(ca.readAll()));
        ASSERT_TRUE(ecrireFichierInstallation(QJsonDocument(o).toJson()));
        c.fichierCA.clear();
    }
    auto s = service(c);

    const std::optional<QString> r = s->sauvegarderMaintenant();

    EXPECT_EQ(r.has_value(), !cas.etranger) << journalSauvegarde().toStdString();
    if (cas.etranger) {
        EXPECT_EQ(s->derniereErreur(), QStringLiteral("Échec mysqldump (code 2)"));
        EXPECT_TRUE(journalSauvegarde().contains(QStringLiteral("SSL"))) << journalSauvegarde().toStdString();
        // Refused at the certificate: the other server never saw a login.
        EXPECT_FALSE(journalSauvegarde().contains(QStringLiteral("Access denied")))
            << journalSauvegarde().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Serveurs, AutoriteDesOutils, ::testing::ValuesIn(kAutorites),
                         [](const auto& i) { return std::string(i.param.nom); });

// Without any CA the tools would take whoever answers: the backup is refused and no tool starts.
TEST_F(SauvegardeTest, SansAutoriteAucunOutilNePart) {
    effacerFichierInstallation();
    ConfigSauvegarde c = config();
    c.fichierCA.clear();
    auto s = service(c);
    bool lance = false;
    s->surDemarrageOutil([&](qint64) { lance = true; });
    EXPECT_FALSE(s->sauvegarderMaintenant().has_value());
    EXPECT_TRUE(s->derniereErreur().value_or(QString()).startsWith(
        QStringLiteral("Certificat de l'autorité de l'installation introuvable")));
    EXPECT_FALSE(lance);
}
