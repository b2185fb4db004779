#pragma once
// What every test process gets: OpenSSL started as the program starts it, its own preferences file and
// its own root folder, both thrown away at the end, and the French locale.

#include <QString>

namespace testsupport {

// Called by the test mains before the application object exists.
void preparerEnvironnement();
QString dossierTemporaire();  // the process's private folder
// The repository's sql/ folder (the installation) and tests/data/.
QString dossierSql();
QString dossierDonnees();

}  // namespace testsupport
