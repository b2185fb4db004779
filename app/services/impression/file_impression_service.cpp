/*
 * Keeps the shared print queue in the file_impression table, where a row with a null imprime_at is
 * still waiting. A job enters through enfiler, is listed by the getters, which share lire, and
 * then is marked printed or failed. Two kinds of failure are kept apart: marquerErreur only
 * records a text, while marquerEchecDocument also counts repeats, and that count takes a job out
 * of the automatic list. Adding, listing and removing pass database errors on to the caller; the
 * marking methods and the purge only log them.
 */
#include "services/impression/file_impression_service.h"

#include "platform/erreurs.h"
#include "platform/journal.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"

qint64 FileImpressionService::enfiler(const QString& typeDocument, qint64 folioId, const QString& clientNom,
                                      const Montant& montant) {
    // Checked before the try, so a refusal goes straight to the caller without being logged as a
    // database failure.
    const qint64 creePar = droits::exigerConnecte(session_);
    try {
        // The client name and amount are copied into the row, so the queue can be listed without
        // joining the document's own table. A null client name reads back as 'Client de passage'.
        const DbResultat r = db_.query(
            QStringLiteral("INSERT INTO file_impression (type_document, folio_id, client_nom_cache, montant_cache, "
                           "poste_origine, cree_par) VALUES (:type, :folio, :client, :montant, :poste, :par)"),
            {{QStringLiteral("type"), typeDocument},
             {QStringLiteral("folio"), folioId},
             {QStringLiteral("client"), nulSiVide(clientNom)},
             {QStringLiteral("montant"), montant},
             {QStringLiteral("poste"), nulSiVide(session_.login())},
             {QStringLiteral("par"), creePar}});
        return qint64(r.dernierId);
    } catch (const std::exception& e) {
        journal::erreur("FileImpressionService.enfiler", e);
        throw;
    }
}

QList<FileImpressionJob> FileImpressionService::lire(const char* operation, const QStringList& types, bool imprimees,
                                                     bool auto_) {
    // An empty list would produce "IN ()", which is not valid SQL; asking for no kinds simply
    // gives no jobs.
    if (types.isEmpty()) return {};
    try {
        // One bound placeholder per kind: a kind is data, whatever quote or bracket it holds.
        SqlParams params;
        const QString marques = listeParametres(QStringLiteral("t"), types, params);
        // The four pieces go in through a single arg call, so a percent sign inside one piece is
        // not taken for another marker. Waiting jobs come oldest first, with the id settling equal
        // times; printed ones come newest first and stop at 50. The failure limit is formatted
        // separately, with its own %1, before it is inserted.
        const QString sql =
            QStringLiteral(
                "SELECT fi.id, fi.type_document, fi.folio_id, fi.poste_origine, fi.created_at, fi.imprime_at, "
                "fi.erreur, fi.echecs_document, COALESCE(fi.client_nom_cache, 'Client de passage') AS client_nom, "
                "fi.montant_cache AS montant_total FROM file_impression fi WHERE fi.imprime_at IS %1 "
                "AND fi.type_document IN (%2)%4 ORDER BY %3")
                .arg(imprimees ? QStringLiteral("NOT NULL") : QStringLiteral("NULL"), marques,
                     imprimees ? QStringLiteral("fi.imprime_at DESC, fi.id DESC LIMIT 50")
                               : QStringLiteral("fi.created_at ASC, fi.id ASC"),
                     auto_ ? QStringLiteral(" AND fi.echecs_document < %1").arg(FileImpressionJob::kEchecsDocumentMax)
                           : QString());
        const DbResultat r = db_.query(sql, params);
        QList<FileImpressionJob> jobs;
        jobs.reserve(r.lignes.size());
        for (const DbLigne& l : r.lignes) jobs << FileImpressionJob::fromJson(l);
        return jobs;
    } catch (const std::exception& e) {
        journal::erreur(QStringLiteral("FileImpressionService.") + QLatin1String(operation), e);
        throw;
    }
}

// Jobs that have reached the failure limit are still listed here, unlike in getAImprimerAuto.
QList<FileImpressionJob> FileImpressionService::getAImprimer(const QStringList& types) {
    return lire("getAImprimer", types, false);
}

QList<FileImpressionJob> FileImpressionService::getImprimees(const QStringList& types) {
    return lire("getImprimees", types, true);
}

// The test is strictly below kEchecsDocumentMax, so a job leaves this list as soon as its count
// reaches that value.
QList<FileImpressionJob> FileImpressionService::getAImprimerAuto(const QStringList& types) {
    return lire("getAImprimerAuto", types, false, true);
}

// Finds the job whether it is printed or waiting. There is no catch here: a database error reaches
// the caller unlogged, and an empty result means only that the row is gone.
std::optional<FileImpressionJob> FileImpressionService::lireJob(qint64 id) {
    const DbResultat r = db_.query(
        QStringLiteral(
            "SELECT fi.id, fi.type_document, fi.folio_id, fi.poste_origine, fi.created_at, fi.imprime_at, "
            "fi.erreur, fi.echecs_document, COALESCE(fi.client_nom_cache, 'Client de passage') AS client_nom, "
            "fi.montant_cache AS montant_total FROM file_impression fi WHERE fi.id = :id"),
        {{QStringLiteral("id"), id}});
    if (r.vide()) return std::nullopt;
    return FileImpressionJob::fromJson(r.lignes.first());
}

// Clearing the error and the count gives the job a fresh start. If the update fails the caller is
// not told, and the job stays among those waiting.
void FileImpressionService::marquerImprime(qint64 id) {
    try {
        db_.query(QStringLiteral("UPDATE file_impression SET imprime_at = NOW(), erreur = NULL, echecs_document = 0 "
                                 "WHERE id = :id"),
                  {{QStringLiteral("id"), id}});
    } catch (const std::exception& e) {
        journal::erreur("FileImpressionService.marquerImprime", e);
    }
}

// The failure count is left as it is, so errors recorded here do not bring the job closer to the
// limit.
void FileImpressionService::marquerErreur(qint64 id, const QString& message) {
    try {
        db_.query(QStringLiteral("UPDATE file_impression SET erreur = :erreur WHERE id = :id"),
                  {{QStringLiteral("erreur"), message.left(250)}, {QStringLiteral("id"), id}});
    } catch (const std::exception& e) {
        journal::erreur("FileImpressionService.marquerErreur", e);
    }
}

// Counts consecutive failures with the same text: "A", "A", "B" gives 1, 2, then 1 again. A
// different text written by marquerErreur in between also restarts the count.
std::optional<int> FileImpressionService::marquerEchecDocument(qint64 id, const QString& message) {
    try {
        // The count is set before the reason it compares with.
        const SqlParams p{{QStringLiteral("erreur"), message.left(250)}, {QStringLiteral("id"), id}};
        // MySQL applies the assignments from left to right, so the comparison still sees the old
        // text; swapped, it would always match. The message is cut to 250 characters before
        // comparing, just as it is stored, so a long text still equals its earlier copy.
        db_.query(QStringLiteral("UPDATE file_impression SET echecs_document = IF(erreur <=> :erreur, "
                                 "echecs_document + 1, 1), erreur = :erreur WHERE id = :id"),
                  p);
        const DbResultat r = db_.query(QStringLiteral("SELECT echecs_document FROM file_impression WHERE id = :id"),
                                       {{QStringLiteral("id"), id}});
        // The row may have been removed in the meantime; the caller gets no count then, as on a
        // database error.
        if (r.vide()) return std::nullopt;
        return int(r.lignes.first().entier(QStringLiteral("echecs_document")));
    } catch (const std::exception& e) {
        journal::erreur("FileImpressionService.marquerEchecDocument", e);
        return std::nullopt;
    }
}

std::optional<bool> FileImpressionService::documentExiste(const FileImpressionJob& job) {
    // The table and key of each kind, from this fixed list only: a return and a withdrawal are known
    // by their group, every other document by its own row.
    struct Cle {
        const char* table;
        const char* colonne;
    };
    // A kind that none of these tests recognises is looked up in folios, so a new kind stored
    // elsewhere needs its own branch. Table and column names cannot be bound as parameters, hence
    // the text substitution below.
    const Cle cle = job.estAvoir()            ? Cle{"avoirs", "id"}
                    : job.estArret()          ? Cle{"caisses_arrets", "id"}
                    : job.estRetour()         ? Cle{"retour_produit", "groupe_id"}
                    : job.estEchange()        ? Cle{"echanges_produits", "id"}
                    : job.estConsignation()   ? Cle{"avoirs_boissons_consignations", "id"}
                    : job.estDeconsignation() ? Cle{"avoirs_boissons_consommations", "groupe_id"}
                    : job.estEchangeBoisson() ? Cle{"avoirs_boissons_echanges", "id"}
                                              : Cle{"folios", "id"};
    try {
        const DbResultat r = db_.query(QStringLiteral("SELECT 1 AS present FROM %1 WHERE %2 = :id LIMIT 1")
                                           .arg(QLatin1String(cle.table), QLatin1String(cle.colonne)),
                                       {{QStringLiteral("id"), job.folioId}});
        return !r.vide();
    } catch (const std::exception& e) {
        journal::erreur("FileImpressionService.documentExiste", e);
        // No value means the question could not be answered, which must not be read as the
        // document being absent.
        return std::nullopt;
    }
}

void FileImpressionService::supprimer(qint64 id) {
    droits::exiger(session_, Droit::fileImpression, QStringLiteral("de retirer un document de la file d'impression"));
    qint64 retires = 0;
    try {
        retires = db_.query(QStringLiteral("DELETE FROM file_impression WHERE id = :id"), {{QStringLiteral("id"), id}})
                      .lignesAffectees;
    } catch (const std::exception& e) {
        journal::erreur("FileImpressionService.supprimer", e);
        throw;
    }
    // Zero rows means the job had already gone, for instance removed from another post. Thrown
    // outside the try, so it is not logged as a database error.
    if (retires == 0) throw ErreurMetier(QStringLiteral("Ce document n'est plus dans la file d'impression."));
}

void FileImpressionService::purgerAnciens() {
    droits::exiger(session_, Droit::fileImpression, QStringLiteral("de vider la file d'impression"));
    try {
        // Age is counted from printing and by the database server's clock: a job printed eight
        // days ago goes, one still waiting stays however old it is.
        db_.query(
            QStringLiteral("DELETE FROM file_impression WHERE imprime_at IS NOT NULL "
                           "AND imprime_at < NOW() - INTERVAL 7 DAY"));
    } catch (const std::exception& e) {
        journal::erreur("FileImpressionService.purgerAnciens", e);
    }
}
