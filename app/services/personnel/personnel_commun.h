#pragma once
// What the personnel services share: the tolerance of their amount tests, the employee row lock that
// every balance-changing write takes first (so two posts recording for one employee wait for each
// other, and the second sees the first's rows), the balance of advances, the fixed set of line tables
// whose names enter statements, and the read and write wrappers of their failure rules.

#include "core/utils/bornes_saisie.h"
#include "platform/dates_stockage.h"
#include "platform/db_types.h"
#include "platform/journal.h"
#include "services/commun/droits_session.h"

#include <QDate>
#include <QList>
#include <QString>

#include <initializer_list>
#include <optional>
#include <tuple>

namespace personnel {

// Every amount test of advances, repayments and payments allows one hundredth.
inline constexpr Montant kTolerance = Montant::centimes(1);

// The amounts of the pay tables (employees, payments, advances, repayments): DECIMAL(14,2).
inline constexpr int kPrecisionMontant = 14;
// The refusal of the first amount its column cannot store, naming its field; nothing when all fit.
inline std::optional<QString> refusMontants(std::initializer_list<std::pair<QString, Montant>> champs) {
    for (const auto& [champ, montant] : champs)
        if (auto refus = bornes::refusMontant(champ, montant, kPrecisionMontant)) return refus;
    return std::nullopt;
}

// The texts of the pay tables and their columns' lengths (VARCHAR), named as the forms name them.
inline constexpr int kLongueurNom = 100;        // employes.nom, prenom, poste
inline constexpr int kLongueurTelephone = 100;  // employes.telephone
inline constexpr int kLongueurAdresse = 255;    // employes.adresse
inline constexpr int kLongueurMois = 50;        // salaires_paiements.periode, avances_salaire.mois_prelevement
// The refusal of the first text its column cannot store, naming its field; nothing when all fit.
inline std::optional<QString> refusTextes(std::initializer_list<std::tuple<QString, QString, int>> champs) {
    for (const auto& [champ, texte, longueur] : champs)
        if (auto refus = bornes::refusTexte(champ, texte, longueur)) return refus;
    return std::nullopt;
}

// What a failed write answers: a refusal in its own words, else the caller's sentence; the server's words
// stay in the log.
inline QString texteEchec(const std::exception& e, const QString& sinon) {
    return estRefus(e) ? texteErreur(e) : sinon;
}

// The line tables of employees and job titles. Only these constant names reach the statements.
enum class TableLignes { employePrimes, employeIndemnites, postePrimes, posteIndemnites };
struct IdentifiantsLignes {
    const char* table;
    const char* proprietaire;  // employe_id / poste_id
    const char* colonneType;
    const char* tableType;
    const char* colonneTotal;  // on employes; nullptr for job titles
};
inline IdentifiantsLignes identifiants(TableLignes t) {
    switch (t) {
        case TableLignes::employePrimes:
            return {"employe_primes", "employe_id", "type_prime_id", "types_primes", "primes"};
        case TableLignes::employeIndemnites:
            return {"employe_indemnites", "employe_id", "type_indemnite_id", "types_indemnites", "indemnites"};
        case TableLignes::postePrimes:
            return {"poste_primes", "poste_id", "type_prime_id", "types_primes", nullptr};
        case TableLignes::posteIndemnites:
            return {"poste_indemnites", "poste_id", "type_indemnite_id", "types_indemnites", nullptr};
    }
    return {"employe_primes", "employe_id", "type_prime_id", "types_primes", "primes"};
}

// Writes one line of `t` for its owner, only when its type exists: a line of an unknown type would count in
// a total that the lines read (joined with their types) never show. Refuses it, naming the field.
inline void insererLigne(SqlExecuteur& c, TableLignes t, qint64 proprietaire, qint64 typeId, const Montant& montant) {
    const IdentifiantsLignes n = identifiants(t);
    const DbResultat r = c.executer(
        QStringLiteral("INSERT INTO %1 (%2, %3, montant) SELECT :p, :t, :m FROM DUAL WHERE EXISTS "
                       "(SELECT 1 FROM %4 WHERE id = :t)")
            .arg(QLatin1String(n.table), QLatin1String(n.proprietaire), QLatin1String(n.colonneType),
                 QLatin1String(n.tableType)),
        {{QStringLiteral("p"), proprietaire}, {QStringLiteral("t"), typeId}, {QStringLiteral("m"), montant}});
    if (r.lignesAffectees == 0) {
        const bool prime = t == TableLignes::employePrimes || t == TableLignes::postePrimes;
        throw ErreurMetier((prime ? QStringLiteral("Type de prime introuvable (n° %1) : les primes ne sont pas "
                                                   "enregistrées.")
                                  : QStringLiteral("Type d'indemnité introuvable (n° %1) : les indemnités ne sont "
                                                   "pas enregistrées."))
                               .arg(typeId));
    }
}

// Locks the employee's row until the transaction ends; its base salary, nothing when there is no row.
inline std::optional<Montant> verrouillerEmploye(SqlExecuteur& c, qint64 employeId) {
    const DbResultat r = c.executer(QStringLiteral("SELECT id, salaire_base FROM employes WHERE id = :e FOR UPDATE"),
                                    {{QStringLiteral("e"), employeId}});
    if (r.vide()) return std::nullopt;
    return r.lignes.first().montant(QStringLiteral("salaire_base"));
}

// All his advances less all his repayments of every type; negative after an advance was cancelled.
inline Montant soldeAvances(SqlExecuteur& c, qint64 employeId) {
    const DbResultat r = c.executer(
        QStringLiteral("SELECT (SELECT COALESCE(SUM(montant), 0) FROM avances_salaire WHERE employe_id = :e) - "
                       "(SELECT COALESCE(SUM(montant), 0) FROM remboursements_avance WHERE employe_id = :e) AS solde"),
        {{QStringLiteral("e"), employeId}});
    return r.vide() ? Montant() : r.lignes.first().montant(QStringLiteral("solde"));
}

// The actor of a write: the signed-in user, who must hold one of the rights.
using droits::exigerUnDe;

// A read: a failure is logged and reaches the caller, never an empty answer a later save would take
// for "nothing there".
template <class F>
auto lire(const char* operation, F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const std::exception& e) {
        journal::erreur(operation, e);
        throw;
    }
}

// Each row through its record; one unreadable row fails the whole read.
template <class T>
QList<T> lignesEn(const DbResultat& r) {
    QList<T> liste;
    liste.reserve(r.lignes.size());
    for (const DbLigne& l : r.lignes) {
        auto v = T::depuisLigne(l);
        if (!v) throw ErreurMetier(QStringLiteral("Une ligne de la base est illisible (identifiant invalide)."));
        liste.append(std::move(*v));
    }
    return liste;
}

inline QString jour(const QDate& d) { return datesstockage::jour(d); }

}  // namespace personnel
