#pragma once
// Salary payments: one employee, one month; base salary, bonuses and allowances make the gross, from
// which the payment may deduct part of the employee's advance balance and any of his pending
// sanctions. Recording writes, in one transaction that locks the employee's row first, the payment,
// the "salaire" repayment of the advance deduction and the links of the deducted sanctions, so the
// deductions always equal what they settle, also with two posts paying at the same moment.
// Cancelling removes all three together; a payment with a deduction cannot be edited.
//
// A light object over the shared DatabaseService and the signed-in session (author, name and register
// of every payment). Recording asks the register lock first; editing and cancelling are refused once a
// register closing covers the payment. Reads that fail throw their error to the caller.

#include "models/personnel.h"
#include "models/resultat_annulation.h"
#include "platform/erreurs.h"

#include <QDate>
#include <QList>
#include <QString>

class DatabaseService;
class SessionUtilisateur;

// A payment the service declines, nothing written; message() says why.
class PaiementRefuseException : public ErreurMetier {
public:
    using ErreurMetier::ErreurMetier;
};

struct NouveauPaiement {
    qint64 employeId = 0;
    QString periode;  // "yyyy-MM"
    Montant salaireBase;
    Montant primes;  // fixed and variable together
    Montant indemnites;
    Montant deductionAvance;
    QList<qint64> sanctionIds;
    QString modePaiement = QStringLiteral("especes");  // "especes", "mobile" or "carte"
    QDate datePaiement;
    QString notes;
};

struct ModificationPaiement {
    QDate datePaiement;
    QString modePaiement;
    Montant indemnites;
    Montant primes;
    Montant salaireBase;
    QString notes;
    QString periode;
};

class SalairesService {
public:
    SalairesService(DatabaseService& db, const SessionUtilisateur& session) : db_(db), session_(session) {}

    // Paid from du to au (both included), newest day first, then newest recorded.
    QList<SalairePaiement> getPaiements(const QDate& du, const QDate& au) const;
    // Throws, with nothing written, PaiementRefuseException for a gross not above 0, a negative
    // deduction, an unknown employee, a deduction above the balance + 0.01 or deductions above the
    // gross + 0.01; DroitRefuseException (1318), ErreurMetier (unknown mode, sanctions taken meanwhile),
    // CaisseVerrouilleeException and the database's failure. Listed sanctions of another employee or
    // already deducted count for nothing.
    void creerPaiement(const NouveauPaiement& p) const;
    // Refusals in order: invalid amount, not found, a deduction, another user's payment for a
    // non-administrator, covered by a closing. Right 1319.
    ResultatAnnulation modifierPaiement(qint64 id, const ModificationPaiement& m) const;
    // Refusals: not found, another user's payment, covered by a closing. Right 1320.
    ResultatAnnulation annulerPaiement(qint64 id) const;

private:
    DatabaseService& db_;
    const SessionUtilisateur& session_;
};
