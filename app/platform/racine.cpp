/*
 * Builds the application's folder paths under one root and creates the folders. The root is read
 * afresh on each call, from the environment or else the home folder, and every named folder passes
 * through the same check on relative paths.
 */
#include "platform/racine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace racine {

QString dossier() {
    const QString env = qEnvironmentVariable("TOLVANE_RACINE");
    if (!env.isEmpty()) return QDir::cleanPath(QDir(env).absolutePath());
    return QDir::cleanPath(QDir::homePath() + QStringLiteral("/TOLVANE"));
}

QString chemin(const QString& relatif) {
    const QString propre = QDir::cleanPath(relatif);
    // cleanPath has already folded inner dots: "a/../b" is now "b" and passes, while "a/../../b"
    // is "../b" and is refused.
    if (propre.isEmpty() || QDir::isAbsolutePath(propre) || propre == u".." || propre.startsWith(u"../")) return {};
    return QDir::cleanPath(dossier() + u'/' + propre);
}

bool contient(const QString& c) {
    if (c.isEmpty()) return false;
    const QString base = QFileInfo(dossier()).canonicalFilePath();
    QFileInfo info(c);
    // A missing file has no canonical path, so its cleaned absolute text is compared instead.
    QString absolu = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    if (base.isEmpty() || absolu.isEmpty()) return false;
    // The added slash keeps a sibling such as /x/TOLVANE2 from matching /x/TOLVANE; the root
    // itself does not count as inside.
    return absolu.startsWith(base + u'/');
}

QString config() { return chemin(QStringLiteral("config")); }
QString sauvegardes() { return chemin(QStringLiteral("backups")); }
QString logs() { return chemin(QStringLiteral("logs")); }
QString exports() { return chemin(QStringLiteral("exports")); }
QString migrations() { return chemin(QStringLiteral("sql/migrations")); }
QString schema() { return chemin(QStringLiteral("sql/schema")); }
QString mysqlBin() { return chemin(QStringLiteral("mysql/bin")); }

void creerDossiers() {
    for (const QString& d : {config(), sauvegardes(), logs(), migrations()}) QDir().mkpath(d);
    creerDossierPrive(exports());
}

bool creerDossierPrive(const QString& chemin) {
    if (!QDir().mkpath(chemin)) return false;
    return QFile::setPermissions(chemin, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace racine
