#pragma once
// What the sign-in screen reads before anybody is signed in: the accounts it offers and the shop's
// name and logo. A light object over the shared DatabaseService; synchronous, so the screen calls it
// from a worker.

#include <QList>
#include <QString>

#include <optional>

class DatabaseService;

struct CompteConnexion {
    QString login;
    QString nom;  // "prenom nom", the login when both are empty
};

struct VitrineBoutique {
    QString nom;
    QString logoUrl;
    QString logoData;
};

class AccueilConnexionService {
public:
    explicit AccueilConnexionService(DatabaseService& db) : db_(db) {}

    // The active accounts other than waiters and the support account, by name. Throws when the
    // database is not reached, so the screen keeps what it shows.
    QList<CompteConnexion> comptesProposes() const;
    // Nothing while the database is not reached or the shop has no record; throws on a failed read.
    std::optional<VitrineBoutique> vitrine() const;

private:
    DatabaseService& db_;
};
