// The host program run as a user starts it, with a stand-in application.

#include "support/nom_de_cas.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves it to the program to declare this variable; posix_spawn below needs it to hand on
// the environment.
extern char** environ;

namespace {

// An install tree: tolvane, lib/ with the plug-ins, data/ with (or without) the application.
struct Installation {
    QTemporaryDir dir;
    QString exe;
    QString sortie;

    explicit Installation(bool avecApplication) {
        exe = dir.filePath("tolvane");
        QFile::copy(QStringLiteral(TOLVANE_EXE), exe);
        // Gives the copy the same permissions as the built program, so that it can be executed
        // from the temporary tree.
        QFile::setPermissions(exe, QFile::permissions(QStringLiteral(TOLVANE_EXE)));
        QFile::link(QStringLiteral(TOLVANE_OUT_DIR "/lib"), dir.filePath("lib"));
        QDir().mkpath(dir.filePath("data/assets"));
        if (avecApplication) QFile::copy(QStringLiteral(FAKE_APP), dir.filePath("data/app.so"));
        sortie = dir.filePath("sortie.txt");
    }

    // Runs the program with raw argument bytes; returns its exit code (-1 when it did not end in time).
    int lancer(const std::vector<std::string>& args, const QByteArray& mode = {}, int delaiMs = 20000) {
        qputenv("FAKE_APP_OUT", sortie.toUtf8());
        // Set on each run, with "close" as the default, so that a mode from an earlier test does
        // not carry over. The child inherits these variables through environ.
        qputenv("FAKE_APP_MODE", mode.isEmpty() ? QByteArray("close") : mode);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Owns the bytes that argv points to. It must be complete before the pointers are taken,
        // because a later insertion could move the strings.
        std::vector<std::string> tous{exe.toStdString()};
        tous.insert(tous.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : tous) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -2;
        // Polls every 10 ms, so the default 20000 gives about 2000 turns. Besides -1, a negative
        // result means the program did not start (-2) or ended without a normal exit, as by a
        // signal (-3).
        for (int t = 0; t < delaiMs / 10; ++t) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
            usleep(10000);
        }
        kill(pid, SIGKILL);
        // Collects the killed process, which would otherwise remain as a zombie.
        waitpid(pid, nullptr, 0);
        return -1;
    }

    // A file that was never written gives an empty list, the same as an empty file.
    QStringList lignes() const {
        QFile f(sortie);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
};

}  // namespace

TEST(HoteProcessus, SansApplicationSortAvecUnEtRienNEstMontre) {
    Installation inst(false);
    EXPECT_EQ(inst.lancer({}), 1);
    EXPECT_TRUE(inst.lignes().isEmpty());
}

TEST(HoteProcessus, ApplicationSansRacineSortAvecUn) {
    Installation inst(true);
    EXPECT_EQ(inst.lancer({}, "noroot"), 1);
    EXPECT_FALSE(inst.lignes().contains("shown"));
}

struct CasArguments {
    // Raw bytes rather than QString, so that sequences that are not UTF-8 can reach the program.
    std::vector<std::string> args;
    QStringList attendus;
};

class HoteArguments : public ::testing::TestWithParam<CasArguments> {};

TEST_P(HoteArguments, TransmisEnUtf8ApresLeNomDuProgramme) {
    Installation inst(true);
    ASSERT_EQ(inst.lancer(GetParam().args), 0);
    const QStringList l = inst.lignes();
    QStringList recus;
    // Takes off "arg=" and one delimiter on each side: a 9-character line holding "b c" gives
    // mid(5, 3). An empty argument thus still counts as an entry.
    for (const QString& x : l)
        if (x.startsWith("arg=")) recus << x.mid(5, x.size() - 6);
    EXPECT_EQ(recus, GetParam().attendus);
    EXPECT_TRUE(l.contains(QStringLiteral("argc=%1").arg(GetParam().attendus.size())));
}

// FF FE is not UTF-8, and ED A0 80 would encode a surrogate, which UTF-8 forbids. Such an argument
// arrives empty instead of being dropped, so those after it keep their positions.
INSTANTIATE_TEST_SUITE_P(
    Table, HoteArguments,
    ::testing::Values(CasArguments{{}, {}},
                      // what a shell makes of: tolvane a "b c"
                      CasArguments{{"a", "b c"}, {"a", "b c"}}, CasArguments{{"x", "\xff\xfe", "y"}, {"x", "", "y"}},
                      CasArguments{{"caf\xc3\xa9", "\xed\xa0\x80"}, {QString::fromUtf8("café"), ""}}),
    [](const auto& i) {
        std::string texte;
        for (const std::string& a : i.param.args) texte += a + ' ';
        return testsupport::nomDeCas(i.index, texte);
    });

TEST(HoteProcessus, CacheJusquAPremiereImageFermetureSortAvecZero) {
    Installation inst(true);
    EXPECT_EQ(inst.lancer({}, "close"), 0);
    const QStringList l = inst.lignes();
    EXPECT_TRUE(l.contains("visible_at_entry=0"));
    EXPECT_TRUE(l.contains("window_manager=1"));
    EXPECT_TRUE(l.contains("shown"));
}
