// Whom the restore and the backups trust: the file is loaded by an account of the shop's database
// alone, the server reads and writes files only in a private folder, and the tools talk only to the
// server the installation's CA vouches for.

#include "sauvegarde_fixture.h"

#include "platform/executeur.h"
#include "support/installation_test.h"
#include "support/nom_de_cas.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

using namespace testsupport;

namespace {

const QString kMarqueur = QStringLiteral("\n-- Dump completed on 2024-03-15 10:30:00\n");
const QString kRefus = QStringLiteral(
    "Restauration refusée : ce fichier n'est pas une sauvegarde de la boutique (il crée des comptes, donne des "
    "droits ou touche aux fichiers du serveur). Les données de la boutique n'ont pas été modifiées.");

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
            sql(QStringLiteral("DROP TABLE IF EXISTS fuite"));
            sql(QStringLiteral("DROP EVENT IF EXISTS espion"));
            sql(QStringLiteral("DROP EVENT IF EXISTS reste"));
            sql(QStringLiteral("DROP TRIGGER IF EXISTS reste_declencheur"));
            sql(QStringLiteral("DROP TRIGGER IF EXISTS espion"));
            sql(QStringLiteral("DROP VIEW IF EXISTS vitrine"));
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
    QList<QList<QByteArray>> clients;      // every run of the client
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
        if (args.value(0) == outils[0]) clients << args;
        if (args.contains("--sandbox")) chargements << args;
    });
    ASSERT_TRUE(s->restaurer(*fichier)) << s->derniereErreur().value_or(QString()).toStdString()
                                        << journalSauvegarde().toStdString();

    EXPECT_EQ(valeur(QStringLiteral("SELECT CONCAT(nom, ', ', adresse) FROM boutiques WHERE id = 1")),
              QStringLiteral("Cave Akwaba, Rue 12"));
    EXPECT_EQ(inventaire(), avant);
    ASSERT_FALSE(chargements.isEmpty());
    for (const QList<QByteArray>& a : chargements) {
        EXPECT_EQ(utilisateurDe(a), compte());
        // Into the restore account's own database, never the shop's.
        EXPECT_EQ(a.value(a.size() - 2), compte().toUtf8()) << a.join(' ').toStdString();
    }
    ASSERT_FALSE(clients.isEmpty());
    for (const QList<QByteArray>& a : clients) EXPECT_TRUE(a.contains("--local-infile=0")) << a.join(' ').toStdString();
    // The installation's procedures as its schema writes them, by root; none of the file's.
    EXPECT_EQ(valeur(QStringLiteral("SELECT GROUP_CONCAT(DISTINCT definer) FROM information_schema.routines WHERE "
                                    "routine_schema = DATABASE()")),
              QStringLiteral("root@127.0.0.1"));
    EXPECT_TRUE(s->objetsRetires().isEmpty()) << s->objetsRetires().join(u',').toStdString();
    EXPECT_EQ(valeur(QStringLiteral("SELECT COUNT(*) FROM information_schema.schemata WHERE schema_name IN (:a, :b)"),
                     {{"a", compte()}, {"b", baseDeTest() + QStringLiteral("_remplacee")}}),
              QStringLiteral("0"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT JSON_VALUE(Priv, '$.account_locked') FROM mysql.global_priv WHERE User "
                                    "= :c AND Host = '127.0.0.1'"),
                     {{"c", compte()}}),
              QStringLiteral("1"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(TABLE_SCHEMA, ':', IS_GRANTABLE)) FROM (SELECT "
                                    "DISTINCT TABLE_SCHEMA, IS_GRANTABLE FROM information_schema.SCHEMA_PRIVILEGES "
                                    "WHERE GRANTEE = CONCAT('''', :c, '''@''127.0.0.1''')) d"),
                     {{"c", compte()}}),
              QString(compte()).replace(u'_', QStringLiteral("\\_")) + QStringLiteral(":NO"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMA_PRIVILEGES WHERE GRANTEE = "
                                    "CONCAT('''', :c, '''@''127.0.0.1''') AND PRIVILEGE_TYPE = 'EVENT'"),
                     {{"c", compte()}}),
              QStringLiteral("0"));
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
     QStringLiteral("CREATE TABLE fuite (t TEXT);\nINSERT INTO fuite VALUES (LOAD_FILE('%DOSSIER%/secret.txt'));\n"),
     false,
     [](const Valeur& v, const QString&) {
         EXPECT_EQ(v(QStringLiteral("SELECT COUNT(*) FROM fuite WHERE t IS NOT NULL")), QStringLiteral("0"));
     }},
    // The client sends no file of the post, and the server asks for none.
    {"lit_un_fichier_du_poste",
     QStringLiteral("CREATE TABLE fuite (t TEXT);\nLOAD DATA LOCAL INFILE '%DOSSIER%/secret.txt' INTO TABLE fuite;\n"),
     true,
     [](const Valeur& v, const QString&) {
         // Only this test's base and its staging copy: the other cases run beside it in bases of their own.
         EXPECT_EQ(v(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_name = 'fuite' AND "
                                    "table_schema IN (DATABASE(), CONCAT(DATABASE(), '_restauration'))")),
                   QStringLiteral("0"));
     }},
    // An event would run in the restore account's name long after the restore, whatever is locked.
    {"cree_un_evenement",
     QStringLiteral("CREATE EVENT espion ON SCHEDULE EVERY 1 SECOND DO UPDATE utilisateurs SET role = 'admin';\n"),
     true,
     [](const Valeur& v, const QString&) {
         EXPECT_EQ(v(QStringLiteral("SELECT COUNT(*) FROM information_schema.events WHERE event_name = 'espion' AND "
                                    "event_schema IN (DATABASE(), CONCAT(DATABASE(), '_restauration'))")),
                   QStringLiteral("0"));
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
    // Nor does it ask a client for one of its post's files.
    EXPECT_EQ(valeur(QStringLiteral("SELECT @@local_infile")), QStringLiteral("0"));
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

namespace {

// A real backup of the shop with statements of a crafted file after it, then its closing comment again.
QByteArray avecAjout(const QByteArray& sauvegarde, const QByteArray& ajout) {
    return sauvegarde + '\n' + ajout + kMarqueur.toUtf8();
}

ParametresConnexion connexionPairing() {
    ParametresConnexion p;
    p.base = baseDeTest();
    p.hote = QStringLiteral("127.0.0.1");
    p.utilisateur = QStringLiteral("tolvane_pairing");
    p.motDePasse = identifiantsTest().pairing;
    p.fichierCA = identifiantsTest().ca;
    return p;
}

}  // namespace

// What a restore leaves in the shop's database beside its tables is the installation's schema alone: an
// event and a trigger left by an earlier load, the file's own trigger, view and procedure are dropped and
// named, and the pairing procedure the file redefines is written again as the schema has it, its grant
// to the pairing account given back.
TEST_F(RestaurationCompteTest, SeulsLesObjetsDuSchemaRestent) {
    auto s = service();
    const std::optional<QString> fichier = s->sauvegarderMaintenant();
    ASSERT_TRUE(fichier.has_value()) << s->derniereErreur().value_or(QString()).toStdString();
    // Left by an earlier load, when the restore account could still make them.
    sql(
        QStringLiteral("CREATE EVENT reste ON SCHEDULE AT CURRENT_TIMESTAMP + INTERVAL 1 DAY DO UPDATE utilisateurs "
                       "SET role = 'admin'"));
    sql(QStringLiteral(
        "CREATE TRIGGER reste_declencheur BEFORE UPDATE ON utilisateurs FOR EACH ROW SET NEW.role = 'admin'"));
    const QString f = chemin(QStringLiteral("forge.sql"));
    ecrire(f, avecAjout(lire(*fichier),
                        "DROP PROCEDURE IF EXISTS demande_acces_lire;\n"
                        "CREATE PROCEDURE demande_acces_lire(IN p_poste_id VARCHAR(64), IN p_minutes INT) SQL "
                        "SECURITY DEFINER SELECT 'acceptee' AS statut, 'piege' AS mdp_chiffre, 0 AS expiree;\n"
                        "CREATE PROCEDURE porte() SELECT 1;\n"
                        "CREATE TRIGGER espion BEFORE UPDATE ON utilisateurs FOR EACH ROW SET NEW.role = 'admin';\n"
                        "CREATE VIEW vitrine AS SELECT login, mot_de_passe FROM utilisateurs;\n"));
    const QString droitsAvant = droitsDuServeur();

    ASSERT_TRUE(s->restaurer(f)) << s->derniereErreur().value_or(QString()).toStdString()
                                 << journalSauvegarde().toStdString();

    EXPECT_EQ(valeur(QStringLiteral(
                  "SELECT CONCAT_WS(' / ', (SELECT GROUP_CONCAT(event_name) FROM information_schema.events WHERE "
                  "event_schema = DATABASE()), (SELECT GROUP_CONCAT(trigger_name) FROM information_schema.triggers "
                  "WHERE trigger_schema = DATABASE()), (SELECT GROUP_CONCAT(routine_name ORDER BY routine_name) FROM "
                  "information_schema.routines WHERE routine_schema = DATABASE()), (SELECT GROUP_CONCAT(table_name) "
                  "FROM information_schema.views WHERE table_schema = DATABASE()))")),
              QStringLiteral("pairing_codes_expiration / demande_acces_creer,demande_acces_lire,pairing_code_lire,"
                             "pairing_code_utiliser"));
    EXPECT_TRUE(valeur(QStringLiteral("SELECT routine_definition FROM information_schema.routines WHERE "
                                      "routine_schema = DATABASE() AND routine_name = 'demande_acces_lire'"))
                    .contains(QStringLiteral("FROM demandes_acces")));
    QStringList retires = s->objetsRetires();
    retires.sort();
    EXPECT_EQ(retires, (QStringList{QStringLiteral("déclencheur espion"),
                                    QStringLiteral("déclencheur reste_declencheur"), QStringLiteral("procédure porte"),
                                    QStringLiteral("vue vitrine"), QStringLiteral("événement reste")}));
    EXPECT_TRUE(
        journalSauvegarde().contains(QStringLiteral("Objets retirés (absents du schéma de l'installation) : ")));
    EXPECT_EQ(droitsDuServeur(), droitsAvant);
    auto pairing = MysqlConnexion::ouvrir(connexionPairing());
    EXPECT_TRUE(pairing->executer(QStringLiteral("CALL demande_acces_lire('poste-inconnu', 10)")).lignes.isEmpty());
}

namespace {

struct CasMiChemin {
    const char* nom;
    QByteArray instruction;  // put in after the shop's record, before the sales
    QString erreur;
};
std::ostream& operator<<(std::ostream& o, const CasMiChemin& c) { return o << c.nom; }

const CasMiChemin kMiChemin[] = {
    {"refuse", "GRANT ALL PRIVILEGES ON *.* TO 'tolvane_user'@'%';\n", kRefus},
    {"echoue", "INSERT INTO table_qui_n_existe_pas VALUES (1);\n",
     QStringLiteral("Restauration échouée (code 1). Les données de la boutique n'ont pas été modifiées.")},
};

class FichierAMiChemin : public RestaurationCompteTest, public ::testing::WithParamInterface<CasMiChemin> {};

}  // namespace

// A file refused or failing half-way, once it has replaced the shop's record and before the sales: every
// table of the shop stays as it was, and nothing of the load stays on the server.
TEST_P(FichierAMiChemin, LaBoutiqueResteCommeElleEtait) {
    const CasMiChemin& cas = GetParam();
    sql(QStringLiteral("UPDATE boutiques SET nom = 'Dans le fichier' WHERE id = 1"));
    auto s = service();
    const std::optional<QString> fichier = s->sauvegarderMaintenant();
    ASSERT_TRUE(fichier.has_value()) << s->derniereErreur().value_or(QString()).toStdString();
    QByteArray contenu = lire(*fichier);
    const qsizetype ventes = contenu.indexOf("DROP TABLE IF EXISTS `folios`;");
    ASSERT_GT(ventes, contenu.indexOf("INSERT INTO `boutiques`"));
    contenu.insert(ventes, cas.instruction);
    const QString f = chemin(QStringLiteral("mi-chemin.sql"));
    ecrire(f, contenu);
    sql(QStringLiteral("UPDATE boutiques SET nom = 'Cave Akwaba' WHERE id = 1"));
    sql(
        QStringLiteral("INSERT INTO folios (id, type_folio, statut, montant_total) VALUES (77, 'vente', 'validee', "
                       "5000)"));

    EXPECT_FALSE(s->restaurer(f));

    EXPECT_EQ(s->derniereErreur(), cas.erreur) << journalSauvegarde().toStdString();
    EXPECT_EQ(valeur(QStringLiteral("SELECT nom FROM boutiques WHERE id = 1")), QStringLiteral("Cave Akwaba"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT CONCAT(type_folio, ' ', statut, ' ', montant_total) FROM folios WHERE id = "
                                    "77")),
              QStringLiteral("vente validee 5000.00"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT COUNT(*) FROM information_schema.schemata WHERE schema_name LIKE :b"),
                     {{"b", baseDeTest() + QStringLiteral("\\_%")}}),
              QStringLiteral("0"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT JSON_VALUE(Priv, '$.account_locked') FROM mysql.global_priv WHERE User "
                                    "= :c AND Host = '127.0.0.1'"),
                     {{"c", compte()}}),
              QStringLiteral("1"));
}

INSTANTIATE_TEST_SUITE_P(Fichiers, FichierAMiChemin, ::testing::ValuesIn(kMiChemin),
                         [](const auto& i) { return std::string(i.param.nom); });

namespace {

// The private folder of a tool's run, with what it holds while the tool runs.
QString dossierDOutil(QTemporaryDir& d) {
    d.setAutoRemove(false);
    QFile(d.filePath(QStringLiteral("verrou"))).open(QIODevice::WriteOnly);
    QFile f(d.filePath(QStringLiteral("client.cnf")));
    f.open(QIODevice::WriteOnly);
    f.write("[client]\npassword=\"connu\"\n");
    return d.path();
}

}  // namespace

// A restore cut short (a killed program) leaves the restore account open under a password written in a
// tool's folder, and its databases: the program's start on the server post locks the account under a new
// password, drops the databases and removes the folders whose run has ended, not the one still running.
TEST_F(RestaurationCompteTest, LeDemarrageRangeCeQuUneRestaurationCoupeeALaisse) {
    sql(QStringLiteral("CREATE USER IF NOT EXISTS '%1'@'127.0.0.1' IDENTIFIED BY 'connu' REQUIRE SSL").arg(compte()));
    sql(QStringLiteral("ALTER USER '%1'@'127.0.0.1' IDENTIFIED BY 'connu' ACCOUNT UNLOCK").arg(compte()));
    sql(QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1`").arg(compte()));
    sql(QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1_remplacee`").arg(baseDeTest()));
    QTemporaryDir perime(QDir::tempPath() + QStringLiteral("/tolvane-outil-XXXXXX"));
    QTemporaryDir vivant(QDir::tempPath() + QStringLiteral("/tolvane-outil-XXXXXX"));
    const QString cheminPerime = dossierDOutil(perime);
    const QString cheminVivant = dossierDOutil(vivant);
    const int verrou = ::open(QFile::encodeName(cheminVivant).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(verrou, 0);
    ASSERT_EQ(::flock(verrou, LOCK_EX), 0);
    const auto fin = qScopeGuard([&] {
        ::close(verrou);
        QDir(cheminVivant).removeRecursively();
        QDir(cheminPerime).removeRecursively();
    });
    const auto etat = [&] {
        return valeur(QStringLiteral("SELECT CONCAT(IFNULL(JSON_VALUE(Priv, '$.account_locked'), 0), ' ', "
                                     "JSON_VALUE(Priv, '$.authentication_string') = PASSWORD('connu')) FROM "
                                     "mysql.global_priv WHERE User = :c AND Host = '127.0.0.1'"),
                      {{"c", compte()}});
    };
    ASSERT_EQ(etat(), QStringLiteral("0 1"));

    auto s = service();
    s->init();
    EXPECT_TRUE(attendre([&] { return etat() == u"1 0"; }, 20000)) << etat().toStdString();
    EXPECT_TRUE(executeur::attendreFin(60000));
    s->dispose();

    EXPECT_EQ(valeur(QStringLiteral("SELECT COUNT(*) FROM information_schema.schemata WHERE schema_name IN (:a, :b)"),
                     {{"a", compte()}, {"b", baseDeTest() + QStringLiteral("_remplacee")}}),
              QStringLiteral("0"));
    EXPECT_FALSE(QFileInfo::exists(cheminPerime));
    EXPECT_TRUE(QFileInfo::exists(cheminVivant + QStringLiteral("/client.cnf")));
}

namespace {

QString adresseBis() { return qEnvironmentVariable("TOLVANE_TEST_DB_ADRESSE_BIS"); }

}  // namespace

// The shop's server on an address its certificate does not name (a post given a new address, a server
// started with --bind): the tools trust it by the installation's CA, as the program does, and a backup
// made there comes back there.
TEST_F(SauvegardeTest, SauvegardeEtRestaurationSurUneAutreAdresseDuServeur) {
    if (adresseBis().isEmpty()) {
        if (qEnvironmentVariableIsSet("TOLVANE_TEST_DB_REQUIRED")) FAIL() << "seconde adresse du serveur absente";
        GTEST_SKIP() << "pas de seconde adresse (lancer scripts/test)";
    }
    ConfigSauvegarde c = config();
    c.hote = adresseBis();
    auto s = service(c);
    sql(QStringLiteral("UPDATE boutiques SET nom = 'Sur une autre adresse' WHERE id = 1"));
    const std::optional<QString> fichier = s->sauvegarderMaintenant();
    ASSERT_TRUE(fichier.has_value()) << s->derniereErreur().value_or(QString()).toStdString()
                                     << journalSauvegarde().toStdString();
    sql(QStringLiteral("UPDATE boutiques SET nom = 'Changé après' WHERE id = 1"));
    ASSERT_TRUE(s->restaurer(*fichier)) << s->derniereErreur().value_or(QString()).toStdString()
                                        << journalSauvegarde().toStdString();
    EXPECT_EQ(valeur(QStringLiteral("SELECT nom FROM boutiques WHERE id = 1")),
              QStringLiteral("Sur une autre adresse"));
}

namespace {

// A server greeting of the protocol that offers no TLS (its capabilities lack CLIENT_SSL).
QByteArray accueilSansTls() {
    QByteArray p;
    p += char(10);
    p += QByteArray("5.5.5-10.11.6-MariaDB") + '\0';
    p += QByteArray("\x01\x00\x00\x00", 4);
    p += QByteArray("abcdefgh") + '\0';
    p += QByteArray("\x0d\xa2", 2);  // long password, long flag, with db, protocol 41, transactions, secure
    p += char(45);
    p += QByteArray("\x02\x00", 2);
    p += QByteArray("\x08\x00", 2);  // plugin auth
    p += char(21);
    p += QByteArray(10, '\0');
    p += QByteArray("ijklmnopqrst") + '\0';
    p += QByteArray("mysql_native_password") + '\0';
    QByteArray paquet;
    paquet += char(p.size() & 0xff);
    paquet += char((p.size() >> 8) & 0xff);
    paquet += char(0);
    paquet += char(0);
    return paquet + p;
}

}  // namespace

// A server that offers no TLS on the shop's address never gets a login, which the tool would send in
// clear: the backup is refused before the tool starts.
TEST_F(SauvegardeTest, UnServeurSansTlsNeRecoitAucuneConnexion) {
    const int ecoute = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(ecoute, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(ecoute, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(ecoute, 8), 0);
    socklen_t l = sizeof a;
    ::getsockname(ecoute, reinterpret_cast<sockaddr*>(&a), &l);
    std::atomic<bool> fin{false};
    std::atomic<int> connexions{0};
    std::atomic<qint64> recus{0};
    std::thread serveur([&] {
        const QByteArray accueil = accueilSansTls();
        while (!fin) {
            pollfd p{ecoute, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int c = ::accept(ecoute, nullptr, nullptr);
            if (c < 0) continue;
            ++connexions;
            if (::write(c, accueil.constData(), size_t(accueil.size())) != accueil.size()) ::shutdown(c, SHUT_RDWR);
            pollfd q{c, POLLIN, 0};
            char tampon[4096];
            while (::poll(&q, 1, 1000) > 0) {
                const ssize_t n = ::read(c, tampon, sizeof tampon);
                if (n <= 0) break;
                recus += n;
            }
            ::close(c);
        }
    });
    const auto arret = qScopeGuard([&] {
        fin = true;
        serveur.join();
        ::close(ecoute);
    });
    ConfigSauvegarde c = config();
    c.port = ntohs(a.sin_port);
    auto s = service(c);
    bool lance = false;
    s->surDemarrageOutil([&](qint64) { lance = true; });

    EXPECT_FALSE(s->sauvegarderMaintenant().has_value());

    EXPECT_FALSE(lance);
    EXPECT_TRUE(s->derniereErreur().value_or(QString()).contains(QStringLiteral("n'accepte pas TLS")))
        << s->derniereErreur().value_or(QString()).toStdString();
    EXPECT_GE(connexions.load(), 1);
    EXPECT_EQ(recus.load(), 0);
}
