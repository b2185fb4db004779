/*
 * Gives the test process its own folder and points the configuration and root variables into it,
 * so preparerEnvironnement must run before anything reads them.
 */
#include "support/environnement_test.h"

#include "platform/openssl_processus.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

namespace testsupport {

namespace {
// Returns a reference so that preparerEnvironnement can set the pointer; until then it is null and
// dossierTemporaire falls back to the system's temporary folder.
QTemporaryDir*& temporaire() {
    static QTemporaryDir* d = nullptr;
    return d;
}
}  // namespace

void preparerEnvironnement() {
    opensslprocessus::preparer();
    temporaire() = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/tolvane-test-XXXXXX"));
    const QString base = temporaire()->path();
    QDir().mkpath(base + QStringLiteral("/config-home"));
    QDir().mkpath(base + QStringLiteral("/racine"));
    qputenv("XDG_CONFIG_HOME", (base + QStringLiteral("/config-home")).toUtf8());
    qputenv("TOLVANE_RACINE", (base + QStringLiteral("/racine")).toUtf8());
    // A platform already chosen in the environment wins; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
}

QString dossierTemporaire() { return temporaire() ? temporaire()->path() : QDir::tempPath(); }

QString dossierSql() { return QStringLiteral(TOLVANE_SOURCE_DIR "/sql"); }
QString dossierDonnees() { return QStringLiteral(TOLVANE_SOURCE_DIR "/tests/data"); }

}  // namespace testsupport
