#pragma once
// The personnel service. For now it holds the one operation the users page needs: after a waiter
// account is converted, the employees linked to it take the label of the new role as job title.
// A light object over the shared DatabaseService, without state of its own.

#include <QString>

class DatabaseService;

class EmployesService {
public:
    explicit EmployesService(DatabaseService& db) : db_(db) {}

    // Every employee linked to the account takes `poste`. True when the statement ran, also when no
    // employee is linked; false (and a diagnostic line) on a database error.
    bool mettreAJourPostePourUtilisateur(qint64 utilisateurId, const QString& poste) const;

private:
    DatabaseService& db_;
};
