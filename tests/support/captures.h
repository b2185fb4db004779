#pragma once
// Where the tests leave what a person may want to look at (pictures of screens, printed documents):
// $TOLVANE_CAPTURES when it is set, else the process's private folder, so that every run still
// writes them and a failing save shows.

#include "support/environnement_test.h"

#include <QByteArray>
#include <QDir>
#include <QSaveFile>
#include <QString>

namespace testsupport {

inline bool capturesDemandees() { return !qEnvironmentVariableIsEmpty("TOLVANE_CAPTURES"); }

inline QString dossierCaptures() {
    const QString d = capturesDemandees() ? qEnvironmentVariable("TOLVANE_CAPTURES") : dossierTemporaire();
    QDir().mkpath(d);
    return d;
}

// Keeps a document under its file name (with its extension); false when it could not be written.
inline bool garderDocument(const QString& nomFichier, const QByteArray& contenu) {
    QSaveFile f(dossierCaptures() + QLatin1Char('/') + nomFichier);
    return f.open(QIODevice::WriteOnly) && f.write(contenu) == contenu.size() && f.commit();
}

}  // namespace testsupport
