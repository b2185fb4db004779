#pragma once
// The salary settings: job titles with their default lines, bonus types (fixed, seniority, tiers) and
// their tiers, allowance and sanction types, and the payroll settings row (advance ceiling, pay day).
// A light object over the shared DatabaseService and the signed-in session. Writes need right 1306
// (a job title may also be created from the employee dialog: 1307 or 1308) and throw ErreurMetier for
// an empty name (nothing written) or the database's failure; reads that fail throw their error too.

#include "models/personnel.h"
#include "services/personnel/personnel_commun.h"

#include <QList>
#include <QString>

#include <optional>

class DatabaseService;
class SessionUtilisateur;

// The three type tables; only these names reach the statements.
enum class TableTypes { primes, indemnites, sanctions };

class ParametresSalairesService {
public:
    ParametresSalairesService(DatabaseService& db, const SessionUtilisateur& session) : db_(db), session_(session) {}

    QList<TypeMontant> getTypesPrimes(bool actifsSeulement = true) const;
    QList<TypeMontant> getTypesIndemnites(bool actifsSeulement = true) const;
    QList<TypeMontant> getTypesSanctions(bool actifsSeulement = true) const;

    // The rate and unit are stored only for mode "anciennete", NULL for any other mode.
    void creerTypePrime(const QString& nom, const QString& criteres, const QString& modeCalcul,
                        std::optional<Montant> tauxAnciennete, std::optional<QString> uniteAnciennete,
                        Montant montantDefaut) const;
    void modifierTypePrime(qint64 id, const QString& nom, const QString& criteres, const QString& modeCalcul,
                           std::optional<Montant> tauxAnciennete, std::optional<QString> uniteAnciennete,
                           Montant montantDefaut) const;
    void creerTypeIndemnite(const QString& nom, Montant montantDefaut) const;
    void modifierTypeIndemnite(qint64 id, const QString& nom, Montant montantDefaut) const;
    void creerTypeSanction(const QString& nom, const QString& criteres, Montant montantDefaut) const;
    void modifierTypeSanction(qint64 id, const QString& nom, const QString& criteres, Montant montantDefaut) const;
    // Writes the flag: the same operations re-activate.
    void desactiverType(TableTypes table, qint64 id, bool actif) const;

    // By threshold, ascending: the tier rule relies on it.
    QList<PalierPrime> getPaliers(qint64 typePrimeId) const;
    // Replaces the tiers as given, in one transaction.
    void definirPaliers(qint64 typePrimeId, const QList<PalierPrime>& paliers) const;

    QList<Poste> getPostes(bool actifsSeulement = true) const;
    void creerPoste(const QString& nom) const;
    // Employees keep their own copy of the title.
    void renommerPoste(qint64 id, const QString& nom) const;
    void desactiverPoste(qint64 id, bool actif) const;
    QList<EmployeMontantLigne> getPrimesPoste(qint64 posteId) const;
    QList<EmployeMontantLigne> getIndemnitesPoste(qint64 posteId) const;
    // Replaces the default lines (amounts above 0 only), in one transaction.
    void definirPrimesPoste(qint64 posteId, const QList<EmployeMontantLigne>& lignes) const;
    void definirIndemnitesPoste(qint64 posteId, const QList<EmployeMontantLigne>& lignes) const;

    // The row with the smallest id; the defaults (50 %, no pay day, reminder off) without one.
    ParametresSalaire getParametres() const;
    // Into that row, inserting it when there is none.
    void sauvegarderParametres(bool jourPaieActif, std::optional<int> jourPaieDefaut, Montant plafondPct) const;

private:
    QList<TypeMontant> types(TableTypes t, bool actifsSeulement) const;
    void definirLignesPoste(personnel::TableLignes t, qint64 posteId, const QList<EmployeMontantLigne>& lignes) const;
    QList<EmployeMontantLigne> lignesPoste(personnel::TableLignes t, qint64 posteId) const;
    void exigerParametres() const;

    DatabaseService& db_;
    const SessionUtilisateur& session_;
};

namespace personnel {
// The tiers of a bonus type, ascending, through any executor.
QList<PalierPrime> lirePaliers(SqlExecuteur& c, qint64 typePrimeId);
}  // namespace personnel

namespace personnel {
// The settings row (defaults without one) through any executor.
ParametresSalaire lireParametres(SqlExecuteur& c);
}  // namespace personnel
