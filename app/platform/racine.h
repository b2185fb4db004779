#pragma once
// Every folder of the application on this post lives under one root: $TOLVANE_RACINE, else ~/TOLVANE.

#include <QString>

namespace racine {

QString dossier();      // the root itself
QString config();       // <root>/config
QString sauvegardes();  // <root>/backups
QString logs();         // <root>/logs
QString exports();      // <root>/exports
QString migrations();   // <root>/sql/migrations
QString schema();       // <root>/sql/schema: the installation's schema files, as scripts/db loaded them
QString mysqlBin();     // <root>/mysql/bin
// A path under the root; `relatif` uses "/" and never leaves the root ("..", absolute paths refused:
// the empty text is returned).
QString chemin(const QString& relatif);
// True when `chemin` (absolute or not) lies inside the root once resolved.
bool contient(const QString& chemin);
// Creates the sub-folders that do not exist yet; the exports folder is the user's alone (0700).
void creerDossiers();
// Creates `chemin` with its missing parents and leaves it readable by its owner only (0700), an
// existing folder included; false when it cannot be made so.
bool creerDossierPrive(const QString& chemin);

}  // namespace racine
