#pragma once
// The objects the installation's schema defines beside its tables (procedures, functions, triggers,
// events, views), read from its files as the client reads them (DELIMITER included). A restore keeps
// these and no other in the shop's database, each as the schema writes it.

#include <QList>
#include <QString>

struct ObjetSchema {
    QString genre;        // "PROCEDURE", "FUNCTION", "TRIGGER", "EVENT" or "VIEW"
    QString nom;          // as written, without quotes
    QString instruction;  // its CREATE statement, without the delimiter
    QString delimiteur;   // the one its file used there
};

// The files `NN_*.sql` of the folder, in name order. Throws ErreurMetier when the folder holds none or
// one cannot be read: without them a restore cannot tell the installation's objects from a file's.
QList<ObjetSchema> objetsDuSchema(const QString& dossier);

// "procédure porte", "déclencheur espion"… for the restore's report.
QString libelleObjet(const QString& genre, const QString& nom);
