#pragma once
// The post's installation file as a test sets it: written where the application reads it and taken
// into account at once, then removed so the next test starts without it.

#include "platform/installation.h"
#include "platform/racine.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

namespace testsupport {

inline QString cheminInstallation() { return racine::config() + QStringLiteral("/installation.json"); }

// False when the file cannot be written (nothing is reloaded then).
inline bool ecrireFichierInstallation(const QByteArray& json) {
    QDir().mkpath(racine::config());
    QFile f(cheminInstallation());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    f.write(json);
    f.close();
    installation::recharger();
    return true;
}

inline void effacerFichierInstallation() {
    QFile::remove(cheminInstallation());
    installation::recharger();
}

}  // namespace testsupport
