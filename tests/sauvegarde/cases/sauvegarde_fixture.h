/*
 * Gives a backup or restore test a service wired to preset passwords, a signed-in user, a settable
 * clock and a temporary folder. A test adjusts the config, the passwords or the clock, builds a
 * service from them, runs it, then reads the files and the log back through the helpers. The
 * service is handed members of the test object, so it has to be gone before that object is.
 */
#pragma once
// Backups and restores against the test server with the real MariaDB tools, in a private folder of
// their own (backups, log, migration scripts) over the test process's database.

#include "../../services/cases/session_de_test.h"
#include "core/utils/horloge.h"
#include "services/commun/droits_session.h"
#include "services/donnees/sauvegarde_service.h"
#include "support/attente.h"
#include "support/db/base_de_test.h"
#include "support/environnement_test.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

class MotsDePasseFixes final : public SourceMotsDePasse {
public:
    // Both start as the test database's real passwords. A test may set an empty text or reset to
    // nullopt, which are two distinct ways of having no password.
    std::optional<QString> utilisateurMdp = identifiantsTest().utilisateur;
    std::optional<QString> rootMdp = identifiantsTest().root;
    std::optional<QString> utilisateur() override { return utilisateurMdp; }
    std::optional<QString> root() override { return rootMdp; }
};

class SauvegardeTest : public BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        ASSERT_TRUE(dossier_.isValid());
        QDir().mkpath(dossier_.filePath(QStringLiteral("migrations")));
    }

    // Returned by value, so a test can spoil one field and build a second service on the same
    // folder.
    ConfigSauvegarde config() const {
        ConfigSauvegarde c;
        c.outilDump = QStandardPaths::findExecutable(QStringLiteral("mariadb-dump"));
        c.outilClient = QStandardPaths::findExecutable(QStringLiteral("mariadb"));
        c.dossier = dossier_.filePath(QStringLiteral("backups"));
        c.fichierJournal = dossier_.filePath(QStringLiteral("backup.log"));
        c.dossierMigrations = dossier_.filePath(QStringLiteral("migrations"));
        c.dossierSchema = testsupport::dossierSql() + QStringLiteral("/schema");
        c.base = baseDeTest();
        c.fichierCA = identifiantsTest().ca;
        return c;
    }
    std::unique_ptr<SauvegardeService> service(const ConfigSauvegarde& c) {
        return std::make_unique<SauvegardeService>(responsable_, mdp_, horloge_, c);
    }
    std::unique_ptr<SauvegardeService> service() { return service(config()); }

    // A log that was never created reads as empty, like one with no lines.
    QString journalSauvegarde() const {
        QFile f(dossier_.filePath(QStringLiteral("backup.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QString chemin(const QString& relatif) const { return dossier_.filePath(relatif); }
    // ASSERT_TRUE leaves only this helper, not the calling test.
    static void ecrire(const QString& chemin, const QByteArray& contenu) {
        QDir().mkpath(QFileInfo(chemin).absolutePath());
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(contenu);
    }
    static QByteArray lire(const QString& chemin) {
        QFile f(chemin);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void migration(int n, const QByteArray& sql) {
        ecrire(chemin(QStringLiteral("migrations/migration_v%1.sql").arg(n)), sql);
    }
    // A script that records its version in the shop's address, so the order of the runs shows.
    void migrationTemoin(int n) {
        // IFNULL matters because CONCAT with NULL gives NULL: from an empty address, versions 2
        // then 3 leave "v2;v3;".
        migration(n,
                  QStringLiteral("UPDATE boutiques SET adresse = CONCAT(IFNULL(adresse, ''), 'v%1;') WHERE id = 1;\n")
                      .arg(n)
                      .toUtf8());
    }

    QTemporaryDir dossier_;
    // The signed-in user of the backup screens: the backups' and the restore rights.
    SessionDeTest responsable_{1, {codeDroit(Droit::sauvegarde), codeDroit(Droit::restauration)}};
    MotsDePasseFixes mdp_;
    // Dump names and log lines take their time from here, hence tolvane_2024-03-15_1030.sql.
    HorlogeFixe horloge_{QDateTime(QDate(2024, 3, 15), QTime(10, 30))};
};

}  // namespace testsupport
