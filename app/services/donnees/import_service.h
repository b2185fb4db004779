#pragma once
// Products, suppliers and clients added from a file: a CSV file as the export writes it (UTF-8 read
// strictly, ";" between fields, quoted fields that may hold line breaks) or the first sheet of an
// .xlsx workbook, the first line holding the headers. A record with an id that is already present is
// skipped; every other failed record is reported as "Ligne N : …" and the import goes on.
//
// Blocking: screens call it from a worker. A missing right is refused with DroitRefuseException;
// everything else ends in the ImportResult.

#include "services/commun/import_result.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class DatabaseService;
class SessionUtilisateur;

class ImportService {
public:
    // A record of the file: header (trimmed) to cell text; every header is present.
    using Enregistrement = QHash<QString, QString>;

    ImportService(DatabaseService& db, const SessionUtilisateur& session);

    ImportResult importerProduits(const QString& chemin);
    ImportResult importerFournisseurs(const QString& chemin);
    ImportResult importerClients(const QString& chemin);

    // The reading rules, shared with the tests. lireFichier throws ErreurMetier when the file cannot
    // be read.
    static QList<Enregistrement> lireFichier(const QString& chemin);
    static QList<Enregistrement> lireCsv(const QByteArray& contenu);
    static QStringList splitLigne(QStringView ligne);
    // The first of the headers with a non-empty cell, trimmed, without the apostrophe the export puts
    // before a text a spreadsheet would run as a formula.
    static QString col(const Enregistrement& e, const QStringList& entetes);
    static QString colOr(const Enregistrement& e, const QStringList& entetes, const QString& defaut);
    // The decimal text of a number cell ("1,5" -> "1.5"); "0" when empty or not a number.
    static QString num(const QString& texte);
    static std::optional<qint64> parseId(const QString& texte);

    // Records written per statement; a batch that fails is written again record by record.
    static constexpr int kTailleLot = 500;

    struct Cible;  // a table and its fields

private:
    ImportResult importer(const Cible& cible, const QString& chemin);

    DatabaseService& db_;
    const SessionUtilisateur& session_;
};
