#pragma once
// The five lists written to CSV files for a spreadsheet: register closings, sales of a period, products
// with their stock, suppliers and clients. UTF-8 with a byte-order mark, ";" between fields, decimals
// with a comma (a French spreadsheet opens them as numbers), a client's purchases counted as sales
// (a cashing's own folio is not one), quotes only where a field needs them (";", a double quote, a
// line feed or a carriage return), a leading apostrophe on a text cell a spreadsheet would run as a
// formula, one line feed after every line. A file is written whole or not at all: the old file of
// that name stays until the new one is complete. Files are the user's alone (0600, in a 0700 folder).
//
// Blocking: screens call it from a worker. Each export returns the file's path, or nothing when the
// file could not be written (logged); a failed query throws its DbErreur (logged), and a missing right
// is refused with DroitRefuseException.

#include "core/utils/horloge.h"
#include "platform/db_types.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class DatabaseService;
class SessionUtilisateur;

class ExportService {
public:
    // `dossier`: where the files go (created when missing); empty: the post's export folder.
    ExportService(DatabaseService& db, const SessionUtilisateur& session, const Horloge& horloge, QString dossier = {});

    const QString& dossier() const { return dossier_; }

    std::optional<QString> exporterArretsCaisse();
    // Both days count whole; no start: since 1 January 2000; no end: until tomorrow.
    std::optional<QString> exporterVentes(std::optional<QDate> debut, std::optional<QDate> fin);
    std::optional<QString> exporterStock();
    std::optional<QString> exporterFournisseurs();
    std::optional<QString> exporterClients();

    // The file format, shared with the tests and the import's expectations.
    static QString quoter(const QString& champ);
    static QString csvLigne(const QStringList& champs);
    static QString v(const std::optional<QString>& valeur);
    // A text a spreadsheet would run: after any leading apostrophes, "=", "+", "-", "@", a tab or a
    // carriage return.
    static bool luCommeFormule(QStringView texte);
    // The text of a text cell: a leading apostrophe before one luCommeFormule finds; amounts never
    // pass here.
    static QString texteSansFormule(const QString& texte);
    static QString vNum(const std::optional<QString>& valeur);
    static QString vDate(const std::optional<QString>& valeur);
    static QString vDrapeau(const std::optional<QString>& valeur);
    // "ventes_2024-03-01_au_2024-03-15" / "ventes_tout".
    static QString typeVentes(std::optional<QDate> debut, std::optional<QDate> fin, const QDate& aujourdhui);
    // The kind, "_", the moment (datesstockage::kMomentFichier) and ".csv".
    static QString nomFichier(const QString& type, const QDateTime& moment);

private:
    enum class Format { texte, nombre, date, drapeau };
    struct Colonne {
        const char* entete;
        const char* champ;
        Format format;
    };
    std::optional<QString> exporter(const char* operation, const QString& type, const QString& sql,
                                    const QList<Colonne>& colonnes, const SqlParams& params = {});
    std::optional<QString> ecrire(const QString& type, const QByteArray& contenu);

    DatabaseService& db_;
    const SessionUtilisateur& session_;
    const Horloge& horloge_;
    QString dossier_;
};
