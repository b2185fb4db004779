#pragma once
// Salary advances and their repayments. An advance is paid from a register ("caisse") or outside any
// ("comptable"); repayments come in at a register, by accounting, or as the deduction of a salary
// payment ("salaire", written and removed only with that payment). An employee's balance is all his
// advances less all his repayments, never stored; each advance's repaid part is the employee's repaid
// total spread over his advances oldest first. A new advance may not carry the balance above a
// percentage of the base salary (50 % unless the salary settings say otherwise).
//
// A light object over the shared DatabaseService and the signed-in session, whose user, name and
// register every row records. Every write checks its right, asks the register lock for a "caisse" row
// before anything is written, and locks the employee's row first, so two posts never take an employee
// past his ceiling nor repay more than he owes. Reads that fail throw their error to the caller.

#include "models/personnel.h"
#include "models/resultat_annulation.h"
#include "platform/erreurs.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

class DatabaseService;
class SessionUtilisateur;

// A new advance above the ceiling; message() is the sentence to show.
class PlafondAvanceDepasseException : public ErreurMetier {
public:
    explicit PlafondAvanceDepasseException(const QString& message)
        : ErreurMetier(message, QStringLiteral("Plafond dépassé")) {}
};

// An advance or a repayment the service declines, nothing written: an amount not above 0, an unknown
// employee, a repayment above what he owes; message() says which.
class MouvementAvanceRefuseException : public ErreurMetier {
public:
    using ErreurMetier::ErreurMetier;
};

class AvancesSalaireService {
public:
    AvancesSalaireService(DatabaseService& db, const SessionUtilisateur& session) : db_(db), session_(session) {}

    // Advances dated from debut to fin (both included) not yet settled / settled (0.01 or less left),
    // with their repaid and remaining parts, newest first.
    QList<AvanceSalaire> getAvancesActives(const QDateTime& debut, const QDateTime& fin) const;
    QList<AvanceSalaire> getAvancesSoldees(const QDateTime& debut, const QDateTime& fin) const;
    // Employee id -> balance, only the balances above 0.
    QHash<qint64, Montant> getSoldesParEmploye() const;
    // The employee's advances planned for that period ("yyyy-MM"), oldest first, amounts whole.
    QList<AvanceSalaire> getAvancesDuMois(qint64 employeId, const QString& mois) const;
    // Repayments of every type dated within the days of debut and fin, newest first.
    QList<RemboursementAvance> getRemboursements(const QDateTime& debut, const QDateTime& fin) const;

    // Throws, all with nothing written: MouvementAvanceRefuseException for an amount not above 0 or an
    // unknown employee, DroitRefuseException (right 1310), ErreurMetier for a type other than "caisse" or
    // "comptable", CaisseVerrouilleeException ("caisse" on a register being closed),
    // PlafondAvanceDepasseException, and the database's failure.
    void creerAvance(qint64 employeId, Montant montant, const QString& type, const QDate& dateAvance,
                     const QString& motif, const QString& moisPrelevement) const;
    // As above, and MouvementAvanceRefuseException for an amount above the balance + 0.01. Rights 1312
    // ("caisse") and 1313 ("comptable").
    void creerRemboursement(qint64 employeId, Montant montant, const QString& type, const QDate& dateRemboursement,
                            const QString& notes) const;

    // Refusals in order: not found, a deduction of a salary payment (repayments), another user's row
    // for a non-administrator, a row a register closing covers. Rights 1311 and 1314.
    ResultatAnnulation annulerAvance(qint64 id) const;
    ResultatAnnulation annulerRemboursement(qint64 id) const;

    static QString messagePlafond(Montant pourcentage, Montant plafond, Montant solde);
    static inline const QString kTexteDeductionSalaire = QStringLiteral(
        "Cette déduction a été générée par un paiement de salaire — annulez le paiement correspondant dans "
        "Salaires.");

private:
    enum class Table { avances, remboursements };
    QList<AvanceSalaire> avecSoldesFifo(const QDateTime& debut, const QDateTime& fin, bool soldees) const;
    ResultatAnnulation annuler(Table table, qint64 id) const;

    DatabaseService& db_;
    const SessionUtilisateur& session_;
};
