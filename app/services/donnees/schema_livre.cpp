/*
 * Reads the schema's SQL files line by line, rebuilds each statement up to its delimiter, and
 * keeps those that create a procedure, function, trigger, event or view. The files are taken in
 * name order, and that order carries over to the returned list. A small lookup turns the stored
 * kind into the label a report shows.
 */
#include "services/donnees/schema_livre.h"

#include "platform/erreurs.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace {

void ajouterSiObjet(QList<ObjetSchema>& objets, const QString& instruction, const QString& delimiteur) {
    // Anchored at CREATE, so tables, inserts and other statements do not match and are dropped by
    // the caller below. The optional groups step over clauses such as DEFINER: "CREATE DEFINER=x@y
    // TRIGGER `espion`" yields TRIGGER and espion.
    static const QRegularExpression creation(
        QStringLiteral("^CREATE\\s+(?:OR\\s+REPLACE\\s+)?(?:ALGORITHM\\s*=\\s*\\w+\\s+)?(?:DEFINER\\s*=\\s*\\S+\\s+)?"
                       "(?:SQL\\s+SECURITY\\s+\\w+\\s+)?(?:AGGREGATE\\s+)?(PROCEDURE|FUNCTION|TRIGGER|EVENT|VIEW)\\s+"
                       "(?:IF\\s+NOT\\s+EXISTS\\s+)?`?(\\w+)`?"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = creation.match(instruction);
    if (m.hasMatch()) objets.append({m.captured(1).toUpper(), m.captured(2), instruction, delimiteur});
}

}  // namespace

QList<ObjetSchema> objetsDuSchema(const QString& dossier) {
    const QDir d(dossier);
    const QStringList fichiers = d.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    if (fichiers.isEmpty())
        throw ErreurMetier(QStringLiteral("Schéma de l'installation introuvable (%1) : restauration impossible. "
                                          "Redémarrez le serveur de la base (scripts/db start).")
                               .arg(dossier));
    QList<ObjetSchema> objets;
    for (const QString& nom : fichiers) {
        QFile f(d.filePath(nom));
        if (!f.open(QIODevice::ReadOnly))
            throw ErreurMetier(QStringLiteral("Schéma de l'installation illisible : %1").arg(f.fileName()));
        // Each file starts again with the semicolon; a DELIMITER line does not reach into the next
        // file.
        QString delimiteur = QStringLiteral(";");
        QString courant;
        for (const QString& ligne : QString::fromUtf8(f.readAll()).split(u'\n')) {
            const QString t = ligne.trimmed();
            // Blank and comment lines are skipped only between statements; inside a body they
            // belong to the text and are kept.
            if (courant.isEmpty() && (t.isEmpty() || t.startsWith(QStringLiteral("--")))) continue;
            if (courant.isEmpty() && t.startsWith(QStringLiteral("DELIMITER "), Qt::CaseInsensitive)) {
                // The keyword and its space take 10 characters, so "DELIMITER $$" gives "$$".
                delimiteur = t.mid(10).trimmed();
                continue;
            }
            courant += ligne + u'\n';
            // Only a line's end can close a statement. Under "$$", the semicolons inside a
            // procedure body therefore do not cut it.
            if (t.endsWith(delimiteur)) {
                QString instruction = courant.trimmed();
                instruction.chop(delimiteur.size());
                ajouterSiObjet(objets, instruction.trimmed(), delimiteur);
                courant.clear();
            }
        }
    }
    return objets;
}

QString libelleObjet(const QString& genre, const QString& nom) {
    static const QHash<QString, QString> libelles{{QStringLiteral("PROCEDURE"), QStringLiteral("procédure")},
                                                  {QStringLiteral("FUNCTION"), QStringLiteral("fonction")},
                                                  {QStringLiteral("TRIGGER"), QStringLiteral("déclencheur")},
                                                  {QStringLiteral("EVENT"), QStringLiteral("événement")},
                                                  {QStringLiteral("VIEW"), QStringLiteral("vue")}};
    // A kind outside the table falls back to its own name in lower case.
    return libelles.value(genre, genre.toLower()) + u' ' + nom;
}
