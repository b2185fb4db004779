#pragma once
// The shared print queue (table file_impression): queue a job, read the pending and the printed
// ones of a list of kinds, mark a job printed or failed, purge the old printed ones. Queuing and deleting
// a job throw their failure (a refused right, the database's error); the reads and the printers' marks,
// which the automatic printer runs every pass, log theirs and answer an empty list, nothing or none. A job is queued in
// the signed-in user's name; removing jobs needs the queue's right. Marking a job printed or failed records what this
// post's printer did, so the automatic printer can still mark the job it was printing when its user signs out.

#include "models/file_impression.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class DatabaseService;
class Montant;
class SessionUtilisateur;

class FileImpressionService {
public:
    FileImpressionService(DatabaseService& db, const SessionUtilisateur& session) : db_(db), session_(session) {}

    // The new job's id; the origin is the signed-in user's login and id (DroitRefuseException when
    // nobody is signed in). An empty client name is stored NULL.
    qint64 enfiler(const QString& typeDocument, qint64 folioId, const QString& clientNom, const Montant& montant);
    // Pending jobs of these kinds, oldest first.
    QList<FileImpressionJob> getAImprimer(const QStringList& types);
    // Printed jobs of these kinds, last printed first, at most 50.
    QList<FileImpressionJob> getImprimees(const QStringList& types);
    // Pending jobs the automatic printer still takes: those failed for good are left to the user.
    QList<FileImpressionJob> getAImprimerAuto(const QStringList& types);
    // One job as it stands, printed or not; none when it is gone. Throws the database's failure.
    std::optional<FileImpressionJob> lireJob(qint64 id);
    void marquerImprime(qint64 id);
    // Keeps the first 250 characters; the job stays pending.
    void marquerErreur(qint64 id, const QString& message);
    // As marquerErreur, for a job that fails on its own document (gone from the database, or a ticket
    // that cannot be built): counts the passes that failed the same way in a row, the first one of
    // another reason counting 1. The count now stored, or none when the write failed.
    std::optional<int> marquerEchecDocument(qint64 id, const QString& message);
    // Whether the document a job names is still in the database; none when the database did not answer
    // (a passing failure, not a missing document).
    std::optional<bool> documentExiste(const FileImpressionJob& job);
    // Deletes one job, whatever its state (the user's choice on the queue screen). Both deletions
    // throw DroitRefuseException without the queue's right; a job already gone is refused.
    void supprimer(qint64 id);
    // Deletes the jobs printed more than 7 days ago; pending jobs are never deleted.
    void purgerAnciens();

private:
    QList<FileImpressionJob> lire(const char* operation, const QStringList& types, bool imprimees, bool auto_ = false);
    DatabaseService& db_;
    const SessionUtilisateur& session_;
};
