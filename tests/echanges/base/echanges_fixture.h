/*
 * Lets a test insert rows by SQL, run an export or import service under a chosen session, then
 * read back the tables or files. The factories build a new service at each call over the base
 * fixture's connection, with admin as the default session. Exports share the same frozen clock and
 * temporary folder, so their names and places are predictable. The folder and its files go away
 * with the fixture.
 */
#pragma once
// Export, import and cleanup over the test server, files in a private folder, the clock on
// 15 March 2024 at 10:30.

#include "../support/session_echanges.h"
#include "core/utils/horloge.h"
#include "services/commun/droits_session.h"
#include "services/donnees/export_service.h"
#include "services/donnees/import_service.h"
#include "support/db/base_de_test.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace testsupport {

class EchangesTest : public BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so this one has to stop by
        // itself.
        if (IsSkipped()) return;
        ASSERT_TRUE(dossier.isValid());
    }

    ExportService exporteur(const SessionUtilisateur& s) { return ExportService(db(), s, horloge, dossier.path()); }
    ExportService exporteur() { return exporteur(admin); }
    ImportService importeur(const SessionUtilisateur& s) { return ImportService(db(), s); }
    ImportService importeur() { return importeur(admin); }

    // A file that cannot be opened reads as empty, so check the returned path first.
    static QByteArray lire(const QString& chemin) {
        QFile f(chemin);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString ecrire(const QString& nom, const QByteArray& contenu) const {
        const QString c = dossier.filePath(nom);
        QFile f(c);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(contenu);
        return c;
    }
    // Sorted by name and limited to the folder's top level; subfolders are not listed.
    QStringList fichiers() const { return QDir(dossier.path()).entryList(QDir::Files, QDir::Name); }
    // Rows as text, NULL as "∅", for comparing whole tables.
    QStringList lignes(const QString& requete) {
        QStringList l;
        for (const DbLigne& d : sql(requete).lignes) {
            QStringList champs;
            for (const QString& c : d.colonnes()) champs << (d.estNull(c) ? QStringLiteral("∅") : d.texte(c));
            l << champs.join(QStringLiteral("|"));
        }
        return l;
    }

    // Both sessions hold the same three rights and differ by their first argument alone.
    SessionEchanges admin{QStringLiteral("admin"),
                          {codeDroit(Droit::exporter), codeDroit(Droit::importCsv), codeDroit(Droit::nettoyage)}};
    SessionEchanges support{QStringLiteral("super_admin"),
                            {codeDroit(Droit::exporter), codeDroit(Droit::importCsv), codeDroit(Droit::nettoyage)}};
    HorlogeFixe horloge{QDateTime(QDate(2024, 3, 15), QTime(10, 30))};
    QTemporaryDir dossier;
};

}  // namespace testsupport
