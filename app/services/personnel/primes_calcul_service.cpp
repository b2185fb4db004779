/*
 * Works out the variable part of a pay: seniority from dates alone, tier bonuses from a turnover
 * summed in the database. calculerRealise picks which documents count for an employee and
 * sommeFolios adds them up. calculerPrimePaliers takes such a turnover, reads the type's tiers and
 * leaves the choice to trouverMontantPalier. Both database paths run inside personnel::lire, so a
 * failure is logged and then reaches the caller instead of passing for a zero bonus.
 */
#include "services/personnel/primes_calcul_service.h"

#include "platform/journal.h"
#include "services/commun/database_service.h"
#include "services/personnel/parametres_salaires_service.h"
#include "services/personnel/personnel_commun.h"

int PrimesCalculService::ancienneteEnMois(const QDate& debut, const QDate& fin) {
    if (!debut.isValid() || !fin.isValid()) return 0;
    int n = (fin.year() - debut.year()) * 12 + (fin.month() - debut.month());
    // A month counts once its day is reached: 15 March 2023 to 14 May 2024 gives 14, then 13.
    if (fin.day() < debut.day()) --n;
    return n < 0 ? 0 : n;
}

Montant PrimesCalculService::calculerPrimeAnciennete(const TypeMontant& type, const std::optional<QDate>& embauche,
                                                     const QDate& reference) {
    if (!embauche || !type.taux_anciennete) return {};
    int n = ancienneteEnMois(*embauche, reference);
    // Integer division drops the started year: 30 months earn 2 times the rate, 11 months earn
    // nothing.
    if (type.unite_anciennete == QStringLiteral("annee")) n /= 12;
    return *type.taux_anciennete * n;
}

Montant PrimesCalculService::trouverMontantPalier(const QList<PalierPrime>& paliers, Montant realise) {
    Montant resultat;
    for (const PalierPrime& p : paliers) {
        // With thresholds 1000 and 2000, a turnover of 1999.99 reaches the second. The first
        // threshold out of reach ends the search, hence the need for ascending order.
        if (realise + personnel::kTolerance < p.seuil_min) break;
        resultat = p.montant;
    }
    return resultat;
}

Montant PrimesCalculService::calculerPrimePaliers(const TypeMontant& type, Montant realise) const {
    const QList<PalierPrime> paliers = personnel::lire(
        "PrimesCalculService.calculerPrimePaliers", [&] { return personnel::lirePaliers(db_.executeur(), type.id); });
    return trouverMontantPalier(paliers, realise);
}

Montant PrimesCalculService::sommeFolios(const QDate& debut, const QDate& fin, const char* typeFolio,
                                         const char* colonneAgent, std::optional<qint64> agent) const {
    // Whole months: from the first of debut's month to the first of the month after fin's, excluded.
    const QDate premier(debut.year(), debut.month(), 1);
    // Counting from the first of the month, addMonths is never shortened by a shorter month, and
    // December rolls into January.
    const QDate apres = QDate(fin.year(), fin.month(), 1).addMonths(1);
    SqlParams p{{QStringLiteral("type"), QString::fromLatin1(typeFolio)},
                {QStringLiteral("debut"), premier.startOfDay()},
                {QStringLiteral("apres"), apres.startOfDay()}};
    QString sql = QStringLiteral(
        "SELECT COALESCE(SUM(montant_total), 0) AS total FROM folios WHERE type_folio = :type "
        "AND statut <> 'annule' AND created_at >= :debut AND created_at < :apres");
    if (colonneAgent) {
        sql += QStringLiteral(" AND %1 = :agent").arg(QLatin1String(colonneAgent));
        p.insert(QStringLiteral("agent"), agent);
    }
    const DbResultat r = db_.query(sql, p);
    return r.vide() ? Montant() : r.lignes.first().montant(QStringLiteral("total"));
}

Montant PrimesCalculService::calculerRealise(const QDate& debut, const Employe& employe, const QDate& fin) const {
    return personnel::lire("PrimesCalculService.calculerRealise", [&]() -> Montant {
        // Tested before the user link, so an employee judged on the total needs no user account.
        if (employe.evaluer_ca_total) return sommeFolios(debut, fin, "encaissement", nullptr, std::nullopt);
        if (!employe.utilisateur_id) return {};
        if (employe.utilisateur_role == QLatin1String("serveur"))
            return sommeFolios(debut, fin, "commande", "serveur_id", employe.utilisateur_id);
        if (employe.utilisateur_role == QLatin1String("caissier"))
            return sommeFolios(debut, fin, "encaissement", "cree_par", employe.utilisateur_id);
        return {};
    });
}
