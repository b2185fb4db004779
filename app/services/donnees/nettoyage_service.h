#pragma once
// The support account's cleanup: duplicates left by a legacy import run twice (the rows it marks, in
// five history tables) found and removed keeping the oldest row of each group, one of these tables
// emptied, or any selection of the database's tables emptied. Every emptying first takes a safety
// backup and deletes nothing when that backup fails. Table names enter statements only from the fixed
// list below or from the database's own list of tables, and always as quoted identifiers.
//
// Blocking: screens call it from a worker. The deleting operations are each one transaction; one that
// deletes rows a register's session counts (or its closings) first holds every register and is refused
// while one is being closed (CaisseVerrouilleeException, nothing deleted).

#include "platform/erreurs.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class DatabaseService;
class SessionUtilisateur;

// One table the legacy import fills with marked rows.
struct TableNettoyable {
    QString table;
    QString libelle;
    QString colonneFiltre;
    QString condition;  // SQL of ours, after the marker column
    QStringList colonnesCle;
    // "a.notes LIKE 'Import TOLVANE%'" with alias "a"; without alias, the bare column.
    QString filtre(const QString& alias = {}) const;
};

struct TableInfo {
    QString nom;
    qint64 lignes = 0;  // approximate (the server's table statistics)
};

struct DoublonRapport {
    QString table;
    QString libelle;
    qint64 groupes = 0;
    qint64 excedent = 0;  // rows a cleaning would delete
};

// The safety backup could not be written: nothing was deleted.
class SauvegardeSecuriteImpossible : public ErreurMetier {
public:
    SauvegardeSecuriteImpossible()
        : ErreurMetier(QStringLiteral("Sauvegarde de sécurité impossible — vidage annulé par prudence.")) {}
};

struct Vidage {
    QMap<QString, qint64> lignes;  // rows deleted per table emptied
    QString sauvegarde;            // the safety backup's path (empty when nothing was to be emptied)
    qint64 total() const {
        qint64 t = 0;
        for (qint64 n : lignes) t += n;
        return t;
    }
};

class NettoyageService {
public:
    // Writes the safety backup and gives its path; nothing when it could not be written.
    using SauvegardeSecurite = std::function<std::optional<QString>()>;

    NettoyageService(DatabaseService& db, const SessionUtilisateur& session, SauvegardeSecurite sauvegarde);

    static const QList<TableNettoyable>& tablesNettoyables();

    QList<TableInfo> listerToutesLesTables();
    QList<DoublonRapport> analyser();
    // The number of duplicates deleted (their supply-order lines not counted).
    qint64 nettoyerDoublons(const QString& table);
    // One of the five tables, after the safety backup.
    Vidage viderTable(const QString& table);
    // The given tables that the database still has, in the given order, after the safety backup.
    Vidage viderTables(const QStringList& tables);

private:
    const TableNettoyable& trouver(const QString& table) const;
    QString exigerSauvegarde();

    DatabaseService& db_;
    const SessionUtilisateur& session_;
    SauvegardeSecurite sauvegarde_;
};
