// The end of a test process, played as on a loaded machine (tests/support/retenue_fin_fil.cpp): the pool's
// thread that used OpenSSL is still running its last clean-up when exit() begins. The test main starts
// OpenSSL as the program's main does; the process ends without a double free.

#include "platform/crypto.h"
#include "platform/executeur.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <atomic>

namespace sortie_processus_test {

constexpr char kScenario[] = "TOLVANE_SCENARIO_SORTIE";

// The process that the next test starts: one work on the pool draws random bytes, which gives its
// thread OpenSSL's records of its own; then the process ends as every test process ends.
TEST(SortieProcessus, ScenarioTravailOpenSslSurLePool) {
    if (qEnvironmentVariableIsEmpty(kScenario)) GTEST_SKIP() << "lancé par le test suivant";
    std::atomic<bool> fait{false};
    executeur::lancer(u"SortieProcessus.scenario", [&fait] {
        (void)crypto::aleatoire(16);
        fait = true;
    });
    ASSERT_TRUE(executeur::attendreFin());
    EXPECT_TRUE(fait);
}

struct Fin {
    int code = -1;
    QString erreurs;
};

// The scenario in a process of its own, under the shim; `nettoyageOpenSsl` has the shim run OpenSSL's
// clean-up at exit, where OpenSSL's own runs when a main does not prepare it.
Fin finDuScenario(bool nettoyageOpenSsl) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kScenario), QStringLiteral("1"));
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TOLVANE_RETENUE_FIN_FIL));
    if (nettoyageOpenSsl) env.insert(QStringLiteral("TOLVANE_RETENUE_NETTOYAGE_OPENSSL"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=SortieProcessus.ScenarioTravailOpenSslSurLePool")});
    if (!p.waitForFinished(60000)) return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

TEST(SortieProcessus, UnFilDuPoolEncoreEnNettoyageALaSortieNeFaitPasDeDoubleLiberation) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "le préchargement ne se place pas devant l'exécutif des sanitizers";
#endif
    // OpenSSL's clean-up at exit frees the held thread's records, which the thread then frees again.
    const Fin sansPreparation = finDuScenario(true);
    EXPECT_EQ(sansPreparation.code, 86) << sansPreparation.erreurs.toStdString();
    EXPECT_TRUE(sansPreparation.erreurs.contains(QStringLiteral("libéré deux fois")))
        << sansPreparation.erreurs.toStdString();

    // Started as the test main starts it, nothing is freed twice, and the pool's thread was held all the same.
    const Fin preparee = finDuScenario(false);
    EXPECT_EQ(preparee.code, 0) << preparee.erreurs.toStdString();
    EXPECT_FALSE(preparee.erreurs.contains(QStringLiteral("deux fois"))) << preparee.erreurs.toStdString();
    EXPECT_TRUE(preparee.erreurs.contains(QStringLiteral("retenue-fin-fil: 1 fil(s) retenu(s)")))
        << preparee.erreurs.toStdString();
}

}  // namespace sortie_processus_test
