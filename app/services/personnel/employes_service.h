#pragma once
// The employees: the list, creation, edits, the activity flag, the fixed bonus and allowance lines with
// the two totals kept on the employee, the accounts an employee can be linked to, and the job title of
// the employees linked to an account (the users page sets it after a role change). A light object over
// the shared DatabaseService and the signed-in session; writes check their right themselves
// (DroitRefuseException, nothing written). Reads that fail throw their error to the caller.

#include "models/personnel.h"
#include "services/personnel/personnel_commun.h"

#include <QList>
#include <QString>

#include <optional>

class DatabaseService;
class SessionUtilisateur;

// The values of an employee as typed; texts are trimmed on writing.
struct EmployeSaisie {
    QString nom;
    QString prenom;
    QString telephone;
    QString adresse;
    QString poste;
    QString notes;
    std::optional<qint64> utilisateurId;
    bool evaluerCaTotal = false;
    std::optional<QDate> dateEmbauche;
    Montant salaireBase;
    Montant primes;
    Montant indemnites;
};

class EmployesService {
public:
    EmployesService(DatabaseService& db, const SessionUtilisateur& session) : db_(db), session_(session) {}

    // By nom, then prenom, with the linked account's role.
    QList<Employe> getEmployes(bool actifsSeulement = true) const;
    // Active "serveur" and "caissier" accounts, by role then nom (already linked ones included).
    QList<CompteLiable> getComptesLiables() const;
    // The lines whose type row exists, by the type's name.
    QList<EmployeMontantLigne> getPrimesEmploye(qint64 employeId) const;
    QList<EmployeMontantLigne> getIndemnitesEmploye(qint64 employeId) const;

    // The new id. Throws ErreurMetier for an empty name (nothing written), the database's failure.
    // Right 1307.
    qint64 creerEmploye(const EmployeSaisie& s) const;
    // Throws as creerEmploye; an unknown id changes nothing and passes. Right 1308.
    void modifierEmploye(qint64 id, const EmployeSaisie& s) const;
    // Writes the activity flag (deactivates or re-activates). Right 1309.
    void desactiverEmploye(qint64 id, bool actif) const;
    // Replaces the lines (amounts above 0 only) and sets the total to their sum, in one transaction
    // that locks the employee first; throws (old lines kept) for an unknown employee, a line of an
    // unknown type or the database's failure. Right 1307 or 1308.
    void definirPrimesEmploye(qint64 employeId, const QList<EmployeMontantLigne>& lignes) const;
    void definirIndemnitesEmploye(qint64 employeId, const QList<EmployeMontantLigne>& lignes) const;

    // Every employee linked to the account takes `poste` unchanged. True when the statement ran, also
    // when no employee is linked; false after logging the failure, which never undoes the account's
    // change it follows. It follows an account's conversion: right 914 or 915.
    bool mettreAJourPostePourUtilisateur(qint64 utilisateurId, const QString& poste) const;

private:
    QList<EmployeMontantLigne> lignes(personnel::TableLignes t, qint64 proprietaire) const;
    void definirLignes(personnel::TableLignes t, qint64 employeId, const QList<EmployeMontantLigne>& lignes) const;
    static SqlParams parametres(const EmployeSaisie& s);
    static inline const QString kNomObligatoire = QStringLiteral("Le nom est obligatoire.");

    DatabaseService& db_;
    const SessionUtilisateur& session_;
};

namespace personnel {
// The lines of a job title or an employee, by the type's name (shared with the salary settings).
QList<EmployeMontantLigne> lireLignes(SqlExecuteur& c, TableLignes t, qint64 proprietaire);
}  // namespace personnel
