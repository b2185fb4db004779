#pragma once
// The variable bonuses of a salary payment: seniority bonuses (completed months or years since hiring
// times the type's rate) and turnover-tier bonuses (the amount of the last tier the realised turnover
// reaches, within one hundredth). The turnover is measured over whole calendar months on the sale
// documents: the whole shop's cashings for an employee judged on the total, else a waiter's orders or
// a cashier's cashings. Cancelled documents earn nothing. Reads only; a failing read throws.

#include "models/personnel.h"

#include <QDate>
#include <QList>

#include <optional>

class DatabaseService;

class PrimesCalculService {
public:
    explicit PrimesCalculService(DatabaseService& db) : db_(db) {}

    // Completed months from debut to fin, never negative.
    static int ancienneteEnMois(const QDate& debut, const QDate& fin);
    static Montant calculerPrimeAnciennete(const TypeMontant& type, const std::optional<QDate>& embauche,
                                           const QDate& reference);
    // Tiers in ascending threshold order.
    static Montant trouverMontantPalier(const QList<PalierPrime>& paliers, Montant realise);
    Montant calculerPrimePaliers(const TypeMontant& type, Montant realise) const;
    // The turnover the employee's tier bonuses are judged on, from the first day of debut's month to
    // the last day of fin's month.
    Montant calculerRealise(const QDate& debut, const Employe& employe, const QDate& fin) const;

private:
    Montant sommeFolios(const QDate& debut, const QDate& fin, const char* typeFolio, const char* colonneAgent,
                        std::optional<qint64> agent) const;

    DatabaseService& db_;
};
