#include "sauvegarde_fixture.h"

#include "platform/journal.h"
#include "platform/preferences.h"
#include "support/nom_de_cas.h"

#include <QDirIterator>

#include <sys/stat.h>

#include <thread>

using namespace testsupport;

namespace {

// The tool as a stand-in that ends with 0 but leaves a file without its completion marker (a dump cut
// short that the tool did not report).
QString outilSansMarqueur(const QString& dossier, const QByteArray& contenu) {
    // The script looks through its arguments for --result-file= and writes the content to the path
    // after it. The content sits inside a single-quoted printf format, so it must hold no single
    // quote and no percent sign.
    const QString chemin = dossier + QStringLiteral("/outil_sans_marqueur");
    QFile f(chemin);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\nfor a in \"$@\"; do case \"$a\" in --result-file=*) printf '" + contenu +
            "' > \"${a#--result-file=}\";; esac; done\nexit 0\n");
    // Closing flushes the script to disk before the service tries to run it.
    f.close();
    // Without the execute bit the tool would fail to start, and the case would test a launch error
    // instead of a missing marker.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return chemin;
}

// In cmdline and environ the entries are separated by NUL bytes, so callers split on '\0'. A
// process that has already ended gives an empty result, which the caller has to rule out before a
// "does not contain" check means anything.
QByteArray lireProc(qint64 pid, const char* quoi) {
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(quoi)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Keeps only the permission bits, so the result compares directly with 0600 or 0700. The -1 for a
// missing file can match neither.
int mode(const QString& chemin) {
    struct stat s {};
    if (::stat(QFile::encodeName(chemin).constData(), &s) != 0) return -1;
    return s.st_mode & 0777;
}

// One way a manual backup can end. The preparer runs before the service exists and may change the
// config, the password source or the folder's content; the remaining fields say what must be seen
// afterwards.
struct CasIssue {
    const char* nom;
    std::function<void(ConfigSauvegarde&, MotsDePasseFixes&, const QString& dossier)> preparer;
    bool reussie;
    QString erreur;        // the start of derniereErreur
    QString ligneJournal;  // the start of the log line, "" for none
};

std::ostream& operator<<(std::ostream& o, const CasIssue& c) { return o << c.nom; }

const CasIssue kIssues[] = {
    {"succes",
     [](ConfigSauvegarde&, MotsDePasseFixes&, const QString&) {},
     true,
     {},
     QStringLiteral("Sauvegarde réussie: ")},
    {"sans_mot_de_passe",
     [](ConfigSauvegarde&, MotsDePasseFixes& m, const QString&) { m.utilisateurMdp = QString(); },
     false,
     QStringLiteral("Identifiants de connexion introuvables — réinstallez ou contactez le support."),
     {}},
    {"mot_de_passe_absent",
     [](ConfigSauvegarde&, MotsDePasseFixes& m, const QString&) { m.utilisateurMdp.reset(); },
     false,
     QStringLiteral("Identifiants de connexion introuvables"),
     {}},
    {"code_non_nul",
     [](ConfigSauvegarde& c, MotsDePasseFixes&, const QString&) { c.base = QStringLiteral("tolvane_inexistante"); },
     false, QStringLiteral("Échec mysqldump (code 2)"), QStringLiteral("ERREUR mysqldump: ")},
    {"mauvais_mot_de_passe",
     [](ConfigSauvegarde&, MotsDePasseFixes& m, const QString&) { m.utilisateurMdp = QStringLiteral("faux\"mdp"); },
     false, QStringLiteral("Échec mysqldump (code 2)"), QStringLiteral("ERREUR mysqldump: ")},
    {"sans_marqueur",
     [](ConfigSauvegarde& c, MotsDePasseFixes&, const QString& d) {
         // The doubled backslash hands printf the two characters \n, which it turns into the
         // newline.
         c.outilDump = outilSansMarqueur(d, "CREATE TABLE t (a INT);\\n");
     },
     false,
     QStringLiteral("Sauvegarde interrompue en cours de route (connexion au serveur coupée) — fichier incomplet, "
                    "ignoré."),
     QStringLiteral("ERREUR sauvegarde incomplète (pas de marqueur de fin) : ")},
    {"fichier_vide",
     [](ConfigSauvegarde& c, MotsDePasseFixes&, const QString& d) { c.outilDump = outilSansMarqueur(d, ""); }, false,
     QStringLiteral("Sauvegarde interrompue en cours de route"),
     QStringLiteral("ERREUR sauvegarde incomplète (pas de marqueur de fin) : ")},
    {"outil_introuvable",
     [](ConfigSauvegarde& c, MotsDePasseFixes&, const QString& d) { c.outilDump = d + QStringLiteral("/absent"); },
     false, QStringLiteral("Impossible de lancer"), QStringLiteral("EXCEPTION dump: ")},
};

// The database fixture already derives from the gtest Test class, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class IssueDump : public SauvegardeTest, public ::testing::WithParamInterface<CasIssue> {};

}  // namespace

// Every outcome of a manual backup: its text, its log line, and the file kept only when complete; the
// password stands in no log line, whatever the outcome.
TEST_P(IssueDump, ResultatTexteJournalEtFichier) {
    const CasIssue& cas = GetParam();
    ConfigSauvegarde c = config();
    // Must come before service(c), which is given the config as it stands then.
    cas.preparer(c, mdp_, dossier_.path());
    // Started before the service is created, so that lines written during its construction are
    // captured too.
    journal::Capture capture;
    auto s = service(c);
    int annonces = 0;
    QObject::connect(s.get(), &SauvegardeService::change, [&] { ++annonces; });

    const std::optional<QString> r = s->sauvegarderMaintenant();

    // The name carries the fixed clock's date and minute: 10:30 on 15 March 2024 becomes
    // 2024-03-15_1030.
    const QString attendu = c.dossier + QStringLiteral("/tolvane_2024-03-15_1030.sql");
    EXPECT_EQ(r.has_value(), cas.reussie);
    EXPECT_FALSE(s->sauvegardeEnCours());
    EXPECT_GE(annonces, 1);
    if (cas.reussie) {
        EXPECT_EQ(*r, attendu);
        EXPECT_TRUE(SauvegardeService::dumpEstComplet(attendu));
        EXPECT_FALSE(s->derniereErreur().has_value());
        EXPECT_EQ(s->derniereSauvegarde(), horloge_.maintenant());
        // A dump holds the shop's data, so the file and its folder are open to their owner only.
        EXPECT_EQ(mode(attendu), 0600);
        EXPECT_EQ(mode(c.dossier), 0700);
    } else {
        ASSERT_TRUE(s->derniereErreur().has_value());
        EXPECT_TRUE(s->derniereErreur()->startsWith(cas.erreur)) << s->derniereErreur()->toStdString();
        EXPECT_FALSE(s->derniereSauvegarde().has_value());
        EXPECT_FALSE(QFileInfo::exists(attendu));
    }
    // No partial file stays behind.
    QStringList restes;
    // Hidden files are included because the partial dumps begin with a dot and would otherwise go
    // unnoticed.
    for (QDirIterator it(c.dossier, QDir::Files | QDir::Hidden); it.hasNext();) restes << it.next();
    EXPECT_EQ(restes.size(), cas.reussie ? 1 : 0) << restes.join(u' ').toStdString();
    const QString log = journalSauvegarde();
    if (cas.ligneJournal.isEmpty())
        EXPECT_TRUE(log.isEmpty()) << log.toStdString();
    else
        EXPECT_TRUE(log.startsWith(QStringLiteral("[2024-03-15 10:30:00] ") + cas.ligneJournal)) << log.toStdString();
    // Both passwords are looked for in every case, in the backup log and in the captured
    // application journal.
    for (const QString& secret : {identifiantsTest().utilisateur, QStringLiteral("faux\"mdp")}) {
        EXPECT_FALSE(log.contains(secret));
        for (const QString& l : capture.lignes()) EXPECT_FALSE(l.contains(secret)) << l.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Issues, IssueDump, ::testing::ValuesIn(kIssues),
                         [](const auto& i) { return std::string(i.param.nom); });

// A dump held up by a table lock: the password is in no argument and no environment variable of the
// tool, only in an option file of mode 0600 in a private folder; any other job is refused meanwhile
// without touching the automatic files; cancel ends the tool, and the option file and the partial
// dump go.
TEST_F(SauvegardeTest, DumpEnCoursRefusLesAutresAnnulationTueLOutil) {
    auto s = service();
    // Gives the refused automatic backup something to damage: a rotation done before the busy
    // check would move this file away.
    ecrire(s->cheminAuto(), "ancien automatique");
    // Atomic because the callback may set it on the thread that runs the backup while this one
    // polls it.
    std::atomic<qint64> pid{0};
    s->surDemarrageOutil([&](qint64 p) { pid = p; });
    // LOCK TABLES lasts as long as its connection, so this object has to stay alive until the dump
    // has been cancelled.
    auto verrou = connexionRoot();
    verrou->executer(QStringLiteral("LOCK TABLES `%1`.boutiques WRITE").arg(baseDeTest()));

    // Starts with a text so that the nullopt checked at the end can only come from the backup
    // thread. It is read only after join().
    std::optional<QString> resultat = QStringLiteral("pas fini");
    std::thread t([&] { resultat = s->sauvegarderMaintenant(); });
    ASSERT_TRUE(attendre([&] { return pid != 0; }, 15000));
    // The dump waits on the lock.
    ASSERT_TRUE(attendre(
        [&] {
            // Once the server reports a tolvane_user session waiting for the lock, the tool has
            // connected and cannot finish, so its /proc entries and its option file can be
            // examined.
            return valeur(
                       QStringLiteral("SELECT COUNT(*) FROM information_schema.processlist WHERE user = 'tolvane_user' "
                                      "AND state LIKE '%metadata lock%'")) != u"0";
        },
        15000));

    const QByteArray ligne = lireProc(pid, "cmdline");
    const QByteArray env = lireProc(pid, "environ");
    const QByteArray mdp = identifiantsTest().utilisateur.toUtf8();
    // An empty command line would make the next check pass without proving anything.
    ASSERT_FALSE(ligne.isEmpty());
    EXPECT_FALSE(ligne.contains(mdp));
    // The test harness's own variables carry the password; nothing the service adds does.
    for (const QByteArray& v : env.split('\0')) {
        if (!v.startsWith("TOLVANE_TEST_DB_")) {
            EXPECT_FALSE(v.contains(mdp)) << v.left(40).toStdString();
        }
    }
    const QList<QByteArray> args = ligne.split('\0');
    // The MariaDB tools accept --defaults-extra-file only as the first option, hence position 1,
    // just after the program name. value(1) gives an empty array when there is no such argument,
    // so the assertion fails instead of reading out of range.
    ASSERT_TRUE(args.value(1).startsWith("--defaults-extra-file="));
    const QString options = QString::fromUtf8(args.value(1).mid(int(qstrlen("--defaults-extra-file="))));
    EXPECT_EQ(mode(options), 0600);
    EXPECT_EQ(mode(QFileInfo(options).absolutePath()), 0700);
    EXPECT_TRUE(lire(options).contains(mdp));

    EXPECT_TRUE(s->sauvegardeEnCours());
    // These calls come from the main thread while the other one is still inside its backup. Each
    // must return at once with the busy message, and the automatic file must be neither replaced
    // nor rotated.
    EXPECT_FALSE(s->sauvegarderAuto());
    EXPECT_EQ(s->derniereErreur(), QStringLiteral("Une sauvegarde ou restauration est déjà en cours."));
    EXPECT_EQ(lire(s->cheminAuto()), "ancien automatique");
    EXPECT_FALSE(QFileInfo::exists(s->cheminAutoPrecedent()));
    EXPECT_FALSE(s->restaurer(s->cheminAuto()));
    EXPECT_EQ(s->derniereErreur(), QStringLiteral("Une sauvegarde ou restauration est déjà en cours."));

    // Cancel and join come before UNLOCK TABLES: once the lock is released the dump could run to
    // its end, and the test would no longer show that cancelling stopped it.
    s->annuler();
    t.join();
    verrou->executer(QStringLiteral("UNLOCK TABLES"));
    EXPECT_FALSE(resultat.has_value());
    EXPECT_EQ(s->derniereErreur(), QStringLiteral("Sauvegarde annulée."));
    EXPECT_TRUE(journalSauvegarde().contains(QStringLiteral("Sauvegarde annulée par l'utilisateur")));
    EXPECT_FALSE(QFileInfo::exists(options));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(options).absolutePath()));
    EXPECT_EQ(s->listeSauvegardes().size(), 1);  // the automatic file only
    EXPECT_FALSE(s->sauvegardeEnCours());
}

TEST_F(SauvegardeTest, AnnulerSansTravailNeChangeRien) {
    auto s = service();
    // With nothing running, the request must not stay pending and cancel the backup that follows.
    s->annuler();
    ASSERT_TRUE(s->sauvegarderMaintenant().has_value());
}

// A second backup of the same minute that fails leaves the first, complete file as it was; one that
// succeeds replaces it.
TEST_F(SauvegardeTest, SecondeSauvegardeDeLaMinute) {
    // The clock does not move in this test, so each backup aims at the same file name.
    auto s = service();
    const std::optional<QString> premier = s->sauvegarderMaintenant();
    ASSERT_TRUE(premier.has_value());
    const QByteArray contenu = lire(*premier);
    ConfigSauvegarde mauvaise = config();
    mauvaise.base = QStringLiteral("tolvane_inexistante");
    // A second service with an unknown database shares the folder and the minute, so its failed
    // dump targets the file that is already complete.
    EXPECT_FALSE(service(mauvaise)->sauvegarderMaintenant().has_value());
    EXPECT_EQ(lire(*premier), contenu);

    sql(QStringLiteral("UPDATE boutiques SET nom = 'Chez Kofi' WHERE id = 1"));
    // The same path comes back and the list still holds one entry: the file was replaced, not
    // given a second name.
    EXPECT_EQ(s->sauvegarderMaintenant(), premier);
    EXPECT_TRUE(lire(*premier).contains("Chez Kofi"));
    EXPECT_EQ(s->listeSauvegardes().size(), 1);
}

// A dump cut by a power failure leaves its temporary file: the next backup removes it, and keeps
// every complete file, whatever it is called.
TEST_F(SauvegardeTest, LesFichiersPartielsDUneCoupurePartentALaSauvegardeSuivante) {
    auto s = service();
    const QString d = config().dossier;
    // A partial file is named with a leading dot, the target's name, a random part and ".partiel".
    // The file notes.partiel below has the suffix alone, so it must survive the cleanup.
    const QStringList partiels{d + QStringLiteral("/.tolvane_auto.sql.Ab12Cd.partiel"),
                               d + QStringLiteral("/.tolvane_2024-03-14_1800.sql.x9Y8z7.partiel")};
    for (const QString& p : partiels) ecrire(p, "-- MariaDB dump\nINSERT INTO");
    const QString complet = d + QStringLiteral("/tolvane_2024-03-14_1800.sql");
    ecrire(complet, "-- Dump completed on x\n");
    const QString autre = d + QStringLiteral("/notes.partiel");
    ecrire(autre, "à garder");

    ASSERT_TRUE(s->sauvegarderAuto());
    for (const QString& p : partiels) EXPECT_FALSE(QFileInfo::exists(p)) << p.toStdString();
    EXPECT_TRUE(QFileInfo::exists(complet));
    EXPECT_TRUE(QFileInfo::exists(autre));
    EXPECT_TRUE(QFileInfo::exists(s->cheminAuto()));
    EXPECT_EQ(QDir(d).entryList({QStringLiteral("*.partiel")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("notes.partiel")});
}

// The automatic backup keeps the previous complete one; a failed attempt touches neither file.
TEST_F(SauvegardeTest, RotationDesAutomatiques) {
    auto s = service();
    ASSERT_TRUE(s->sauvegarderAuto());
    const QByteArray premier = lire(s->cheminAuto());
    // The first automatic backup has nothing to move aside, so no previous file may appear.
    EXPECT_FALSE(QFileInfo::exists(s->cheminAutoPrecedent()));
    sql(QStringLiteral("UPDATE boutiques SET nom = 'Deuxième' WHERE id = 1"));
    ASSERT_TRUE(s->sauvegarderAuto());
    EXPECT_EQ(lire(s->cheminAutoPrecedent()), premier);
    const QByteArray second = lire(s->cheminAuto());
    EXPECT_TRUE(second.contains("Deuxième"));

    ConfigSauvegarde mauvaise = config();
    mauvaise.base = QStringLiteral("tolvane_inexistante");
    auto m = service(mauvaise);
    // A rotation done before the dump is known to be complete would show here: one failure would
    // already put the second dump in place of the first, and another would lose it.
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(m->sauvegarderAuto());
    EXPECT_EQ(lire(s->cheminAuto()), second);
    EXPECT_EQ(lire(s->cheminAutoPrecedent()), premier);
    EXPECT_EQ(s->listeSauvegardes().size(), 2);
}

// Eleven manual backups, two automatic files and manual names holding "_auto" in any case: a new
// backup leaves the ten newest manual files and every automatic one.
TEST_F(SauvegardeTest, RetentionDesManuelles) {
    auto s = service();
    const QString d = config().dossier;
    const QDateTime base(QDate(2024, 1, 1), QTime(8, 0));
    QStringList manuelles;
    for (int i = 0; i < 11; ++i) {
        // The day is padded to two digits, so i = 0 gives tolvane_2024-01-01_0800.sql and i = 10
        // gives tolvane_2024-01-11_0800.sql.
        const QString f = d + QStringLiteral("/tolvane_2024-01-%1_0800.sql").arg(i + 1, 2, 10, QLatin1Char('0'));
        ecrire(f, "-- Dump completed on x\n");
        QFile q(f);
        q.open(QIODevice::ReadWrite);
        // One day apart, in the order of the list, so manuelles[0] is the oldest. ReadWrite keeps
        // the content, and setFileTime needs the file to be open.
        q.setFileTime(base.addDays(i), QFileDevice::FileModificationTime);
        manuelles << f;
    }
    QStringList automatiques{s->cheminAuto(), s->cheminAutoPrecedent(), d + QStringLiteral("/vieille_AUTO.sql"),
                             d + QStringLiteral("/tolvane_Auto_ancienne.SQL")};
    for (const QString& f : automatiques) {
        ecrire(f, "x");
        QFile q(f);
        q.open(QIODevice::ReadWrite);
        // A year older than the manual files: a retention that went by age alone would delete
        // these first.
        q.setFileTime(base.addYears(-1), QFileDevice::FileModificationTime);
    }

    ASSERT_TRUE(s->sauvegarderMaintenant().has_value());

    for (const QString& f : automatiques) EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
    // The new one and the nine newest of before: the two oldest go.
    EXPECT_FALSE(QFileInfo::exists(manuelles[0]));
    EXPECT_FALSE(QFileInfo::exists(manuelles[1]));
    for (int i = 2; i < 11; ++i) EXPECT_TRUE(QFileInfo::exists(manuelles[i]));
    // Ten manual files and four automatic ones; the name ending in ".SQL" counts as well.
    EXPECT_EQ(s->listeSauvegardes().size(), 14);
}

// The list: ".sql" files of the folder itself (any case), automatic ones included, newest first.
TEST_F(SauvegardeTest, ListeEtSuppressions) {
    auto s = service();
    EXPECT_TRUE(s->listeSauvegardes().isEmpty());
    const QString d = config().dossier;
    const QDateTime t(QDate(2024, 2, 1), QTime(9, 0));
    const QStringList noms{QStringLiteral("a.sql"), QStringLiteral("B.SQL"), QStringLiteral("tolvane_auto.sql")};
    for (int i = 0; i < noms.size(); ++i) {
        ecrire(d + u'/' + noms[i], "x");
        QFile q(d + u'/' + noms[i]);
        q.open(QIODevice::ReadWrite);
        // One minute apart: a.sql at 09:00, B.SQL at 09:01 and tolvane_auto.sql at 09:02, so
        // newest first is the reverse of the order of creation. An alphabetical list would not
        // pass.
        q.setFileTime(t.addSecs(i * 60), QFileDevice::FileModificationTime);
    }
    ecrire(d + QStringLiteral("/notes.txt"), "x");
    ecrire(d + QStringLiteral("/sous/c.sql"), "x");
    // A folder whose name ends in ".sql" is no backup and must stay out of the list.
    QDir().mkpath(d + QStringLiteral("/dossier.sql"));

    QStringList vus;
    for (const QFileInfo& f : s->listeSauvegardes()) vus << f.fileName();
    EXPECT_EQ(vus, (QStringList{QStringLiteral("tolvane_auto.sql"), QStringLiteral("B.SQL"), QStringLiteral("a.sql")}));

    s->supprimer(d + QStringLiteral("/a.sql"));
    s->supprimer(d + QStringLiteral("/deja_partie.sql"));  // nothing to delete: no error
    EXPECT_EQ(s->listeSauvegardes().size(), 2);
    // Removes the automatic file too, but leaves what the list does not show, such as notes.txt.
    s->supprimerTout();
    EXPECT_TRUE(s->listeSauvegardes().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(d + QStringLiteral("/notes.txt")));
}

TEST_F(SauvegardeTest, SuppressionImpossibleRemonte) {
    auto s = service();
    const QString d = config().dossier;
    ecrire(d + QStringLiteral("/a.sql"), "x");
    // On Unix, deleting a file needs write permission on its folder, not on the file itself.
    QFile::setPermissions(d, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Root ignores these permissions, so the deletion would succeed; creating a probe file detects
    // that and skips the test.
    if (QFile(d + QStringLiteral("/probe")).open(QIODevice::WriteOnly)) GTEST_SKIP() << "droits ignorés (root)";
    EXPECT_THROW(s->supprimer(d + QStringLiteral("/a.sql")), ErreurMetier);
    // Given back so that the temporary folder can be emptied when the fixture is destroyed.
    QFile::setPermissions(d, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

namespace {

struct CasComplet {
    const char* nom;
    QByteArray contenu;
    bool complet;
};
std::ostream& operator<<(std::ostream& o, const CasComplet& c) { return o << c.nom; }

// The marker counts only if it lies whole within the last 4096 bytes. The text used is 25 bytes
// long: with 4000 newlines after it, it ends the file within 4025 bytes and is found. With 4080
// bytes after it the total is 4105, so the window starts 9 bytes in and cuts the marker. The last
// case puts an unfinished UTF-8 sequence right before the marker, which must not hide it.
const CasComplet kComplets[] = {
    {"court_avec_marqueur", "SELECT 1;\n-- Dump completed on 2024-03-15 10:30:00\n", true},
    {"marqueur_dans_les_4096_derniers", QByteArray(8000, 'x') + "-- Dump completed on 2024" + QByteArray(4000, '\n'),
     true},
    {"marqueur_plus_loin_que_4096", "-- Dump completed on 2024\n" + QByteArray(4096, 'x'), false},
    {"marqueur_a_cheval", "-- Dump completed on 2024" + QByteArray(4080, 'x'), false},
    {"vide", QByteArray(), false},
    {"sans_marqueur", "CREATE TABLE t (a INT);\n", false},
    {"utf8_invalide_avant", QByteArray("\xff\xfe\xc3", 3) + "-- Dump completed on x", true},
};

class Completude : public ::testing::TestWithParam<CasComplet> {};

}  // namespace

TEST_P(Completude, MarqueurDansLaFin) {
    QTemporaryDir d;
    const QString f = d.filePath(QStringLiteral("f.sql"));
    QFile q(f);
    ASSERT_TRUE(q.open(QIODevice::WriteOnly));
    q.write(GetParam().contenu);
    // Closed first, so the buffered bytes are on disk when the check opens the file by its path.
    q.close();
    EXPECT_EQ(SauvegardeService::dumpEstComplet(f), GetParam().complet);
}

// A missing file counts as incomplete and raises no error.
TEST(Completude, FichierAbsent) { EXPECT_FALSE(SauvegardeService::dumpEstComplet(QStringLiteral("/nulle/part.sql"))); }

INSTANTIATE_TEST_SUITE_P(Fichiers, Completude, ::testing::ValuesIn(kComplets),
                         [](const auto& i) { return std::string(i.param.nom); });

namespace {
struct CasIntervalle {
    const char* cle;
    std::optional<qint64> secondes;
};
std::ostream& operator<<(std::ostream& o, const CasIntervalle& c) { return o << c.cle; }
// nullopt means no periodic backup at all. An unknown or empty key falls back to one day, 86400
// seconds, so a damaged setting does not turn backups off.
const CasIntervalle kIntervalles[] = {
    {"5min", 300},
    {"10min", 600},
    {"quart_heure", 900},
    {"demi_heure", 1800},
    {"horaire", 3600},
    {"3h", 10800},
    {"6h", 21600},
    {"12h", 43200},
    {"quotidien", 86400},
    {"hebdomadaire", 604800},
    {"desactive", std::nullopt},
    {"inconnue", 86400},
    {"", 86400},
};
class Intervalles : public ::testing::TestWithParam<CasIntervalle> {};
}  // namespace

TEST_P(Intervalles, Duree) {
    EXPECT_EQ(SauvegardeService::dureeIntervalle(QString::fromLatin1(GetParam().cle)), GetParam().secondes);
}
// The index is passed with the key because one key is empty, and gtest does not accept an empty
// test name.
INSTANTIATE_TEST_SUITE_P(Cles, Intervalles, ::testing::ValuesIn(kIntervalles),
                         [](const auto& i) { return nomDeCas(i.index, i.param.cle); });

// The periodic check: a first run backs up at once; within the interval nothing; "desactive" never.
TEST_F(SauvegardeTest, VerificationPeriodique) {
    auto s = service();
    s->definirIntervalle(QStringLiteral("horaire"));
    s->verifierEtSauvegarderSiNecessaire();
    ASSERT_TRUE(QFileInfo::exists(s->cheminAuto()));
    s->verifierEtSauvegarderSiNecessaire();
    // 3599 seconds after the first backup is still too early; one more second makes 3600, and the
    // backup is due exactly at the interval. The previous file serves as the sign that a second
    // backup took place.
    horloge_.regler(horloge_.maintenant().addSecs(3599));
    s->verifierEtSauvegarderSiNecessaire();
    EXPECT_FALSE(QFileInfo::exists(s->cheminAutoPrecedent()));
    horloge_.regler(horloge_.maintenant().addSecs(1));
    s->verifierEtSauvegarderSiNecessaire();
    EXPECT_TRUE(QFileInfo::exists(s->cheminAutoPrecedent()));

    // Removed so that its return would betray a backup made while the interval is "desactive",
    // even 30 days later.
    QFile::remove(s->cheminAutoPrecedent());
    s->definirIntervalle(QStringLiteral("desactive"));
    horloge_.regler(horloge_.maintenant().addDays(30));
    s->verifierEtSauvegarderSiNecessaire();
    EXPECT_FALSE(QFileInfo::exists(s->cheminAutoPrecedent()));
    // Signing out still backs up.
    EXPECT_TRUE(s->sauvegarderAuto());
    EXPECT_EQ(preferences::texte(QStringLiteral("tolvane_intervalle_local")), QStringLiteral("desactive"));
}
