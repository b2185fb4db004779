/*
 * Records, cancels and lists salary advances and their repayments, kept in two tables that share
 * only the employee: a repayment does not say which advance it settles. What is still owed on each
 * advance is therefore worked out at reading time by spreading the employee's repayments over the
 * oldest advances first. Writes check the right before touching the database, then run inside
 * caisse::ecrire, where the employee's row is locked before the balance is read or a row removed.
 * The two creations throw when refused, while a cancellation mostly answers with a result carrying
 * the reason.
 */
#include "services/personnel/avances_salaire_service.h"

#include "models/lecture_ligne.h"
#include "platform/journal.h"
#include "services/caisse/ecriture_caisse.h"
#include "services/commun/database_service.h"
#include "services/personnel/parametres_salaires_service.h"
#include "services/personnel/personnel_commun.h"

#include <QMap>

namespace {

// The start of a query: callers append their WHERE or ORDER BY straight after the trailing space.
// The name cached on the row wins over the user's present name, and the left join keeps rows whose
// creator no longer exists.
const QString kNomsAvance = QStringLiteral(
    "SELECT a.*, CONCAT_WS(' ', NULLIF(e.prenom, ''), NULLIF(e.nom, '')) AS employe_nom, "
    "COALESCE(a.agent_nom_cache, u.nom, '') AS cree_par_nom FROM avances_salaire a "
    "JOIN employes e ON e.id = a.employe_id LEFT JOIN utilisateurs u ON u.id = a.cree_par ");
const QString kNomsRemboursement = QStringLiteral(
    "SELECT r.*, CONCAT_WS(' ', NULLIF(e.prenom, ''), NULLIF(e.nom, '')) AS employe_nom, "
    "COALESCE(r.agent_nom_cache, u.nom, '') AS cree_par_nom FROM remboursements_avance r "
    "JOIN employes e ON e.id = r.employe_id LEFT JOIN utilisateurs u ON u.id = r.cree_par ");

const QString kMontantNonPositif = QStringLiteral("Le montant doit être supérieur à 0.");
const QString kEmployeIntrouvable = QStringLiteral("Salarié introuvable.");

bool typeCaisseOuComptable(const QString& type) {
    return type == QLatin1String("caisse") || type == QLatin1String("comptable");
}

// base × pct / 100, to the hundredth, half away from zero.
Montant pourcentageDe(Montant base, Montant pct) {
    // Both factors are in hundredths, so the product is divided by 100 for the percentage and by
    // 100 again for the extra scale. 333.33 at 50.00 % gives 33333 × 5000 = 166665000, so q =
    // 16666 and r = 5000, which rounds up to 166.67.
    const int64_t produit = base.enCentimes() * pct.enCentimes();
    const int64_t q = produit / 10000, r = produit % 10000;
    int64_t c = q;
    // C++ division truncates toward zero and the remainder takes the product's sign, so a negative
    // product needs its own test to round away from zero.
    if (r >= 5000) ++c;
    if (r <= -5000) --c;
    return Montant::centimes(c);
}

// Money paid or received "en caisse" belongs to a register's session: without a register no closing
// would ever count it.
void exigerCaisse(const SessionUtilisateur& session, const QString& operation) {
    if (!session.caisseId())
        throw ErreurMetier(QStringLiteral("%1 demande une caisse : aucune caisse n'est assignée à cette session. "
                                          "Choisissez le type « comptable » ou connectez-vous sur une caisse.")
                               .arg(operation));
}

}  // namespace

// `solde` is what the employee owed before the refused advance, not the total it would have
// reached. The figures are rounded for display, while creerAvance compares the exact amounts.
QString AvancesSalaireService::messagePlafond(Montant pourcentage, Montant plafond, Montant solde) {
    return QStringLiteral("Plafond d'avance dépassé : maximum %1% du salaire de base (%2 FCFA) — solde actuel %3 FCFA.")
        .arg(pourcentage.arrondiUnites())
        .arg(plafond.arrondiUnites())
        .arg(solde.arrondiUnites());
}

// Spreads each employee's repayments over their advances, oldest first, then keeps the settled or
// the unsettled ones dated within the period. With advances of 10 000 then 20 000 and repayments
// of 15 000, the first is settled and the second has 5 000 repaid and 15 000 left.
QList<AvanceSalaire> AvancesSalaireService::avecSoldesFifo(const QDateTime& debut, const QDateTime& fin,
                                                           bool soldees) const {
    return personnel::lire("AvancesSalaireService._avecSoldesFifo", [&] {
        // All advances are read, whatever the period: an older one outside it still absorbs
        // repayments, and leaving it out would make later advances look more repaid than they are.
        // The order by employee, date and id decides who is served first.
        const QList<AvanceSalaire> avances = personnel::lignesEn<AvanceSalaire>(
            db_.query(kNomsAvance + QStringLiteral("ORDER BY a.employe_id, a.date_avance, a.id")));
        QHash<qint64, Montant> pool;
        const DbResultat r = db_.query(
            QStringLiteral("SELECT employe_id AS id, COALESCE(SUM(montant), 0) AS montant FROM remboursements_avance "
                           "GROUP BY employe_id"));
        pool = lecture::montantsParId(r);
        QList<AvanceSalaire> retenues;
        for (const AvanceSalaire& a : avances) {
            // A reference, so what this advance uses up is gone for the employee's next one. An
            // employee with no repayment gets a new zero entry here.
            Montant& p = pool[a.employeId];
            // An empty or negative pool covers nothing; a negative one would otherwise add to what
            // is owed.
            const Montant couvert = p <= Montant() ? Montant() : std::min(p, a.montant);
            p -= couvert;
            const Montant reste = a.montant - couvert;
            const bool soldee = reste <= personnel::kTolerance;
            // The filter comes after the pool has been reduced, because a skipped advance must
            // still consume its share. Both ends of the period are included, and a remainder
            // within the tolerance counts as settled.
            if (soldee != soldees || a.dateAvance < debut || a.dateAvance > fin) continue;
            AvanceSalaire v = a;
            v.rembourse = couvert;
            v.solde = reste.estNegatif() ? Montant() : reste;
            retenues.append(v);
        }
        // The oldest-first order served the calculation only; the list is returned newest first,
        // with the higher id first on equal dates.
        std::stable_sort(retenues.begin(), retenues.end(), [](const AvanceSalaire& x, const AvanceSalaire& y) {
            return x.dateAvance != y.dateAvance ? x.dateAvance > y.dateAvance : x.id > y.id;
        });
        return retenues;
    });
}

QList<AvanceSalaire> AvancesSalaireService::getAvancesActives(const QDateTime& debut, const QDateTime& fin) const {
    return avecSoldesFifo(debut, fin, false);
}

QList<AvanceSalaire> AvancesSalaireService::getAvancesSoldees(const QDateTime& debut, const QDateTime& fin) const {
    return avecSoldesFifo(debut, fin, true);
}

// What each employee owes in total, advances minus repayments over all dates. Employees who owe
// nothing are absent from the result, so a missing key means zero.
QHash<qint64, Montant> AvancesSalaireService::getSoldesParEmploye() const {
    return personnel::lire("AvancesSalaireService.getSoldesParEmploye", [&] {
        QHash<qint64, Montant> soldes = lecture::montantsParId(
            db_.query(QStringLiteral("SELECT employe_id AS id, COALESCE(SUM(montant), 0) AS montant "
                                     "FROM avances_salaire GROUP BY employe_id")));
        const QHash<qint64, Montant> rembourses = lecture::montantsParId(
            db_.query(QStringLiteral("SELECT employe_id AS id, COALESCE(SUM(montant), 0) AS montant "
                                     "FROM remboursements_avance GROUP BY employe_id")));
        // An employee with repayments but no advance gets an entry here that starts at zero and
        // goes negative; the loop below removes it with the settled ones.
        for (auto it = rembourses.cbegin(); it != rembourses.cend(); ++it) soldes[it.key()] -= it.value();
        for (auto it = soldes.begin(); it != soldes.end();)
            it = it.value() <= Montant() ? soldes.erase(it) : std::next(it);
        return soldes;
    });
}

// The month is compared as text, so `mois` must be written exactly as it was stored. An advance
// whose month is NULL matches no month.
QList<AvanceSalaire> AvancesSalaireService::getAvancesDuMois(qint64 employeId, const QString& mois) const {
    return personnel::lire("AvancesSalaireService.getAvancesDuMois", [&] {
        return personnel::lignesEn<AvanceSalaire>(
            db_.query(kNomsAvance + QStringLiteral("WHERE a.employe_id = :e AND a.mois_prelevement = :m "
                                                   "ORDER BY a.date_avance, a.id"),
                      {{QStringLiteral("e"), employeId}, {QStringLiteral("m"), mois}}));
    });
}

// Only the dates of the two bounds count, their times are ignored, and both days are included.
// Repayments tied to a salary payment are listed too, since nothing filters them out.
QList<RemboursementAvance> AvancesSalaireService::getRemboursements(const QDateTime& debut,
                                                                    const QDateTime& fin) const {
    return personnel::lire("AvancesSalaireService.getRemboursements", [&] {
        return personnel::lignesEn<RemboursementAvance>(db_.query(
            kNomsRemboursement + QStringLiteral("WHERE r.date_remboursement BETWEEN :du AND :au "
                                                "ORDER BY r.date_remboursement DESC, r.created_at DESC, r.id DESC"),
            {{QStringLiteral("du"), personnel::jour(debut.date())},
             {QStringLiteral("au"), personnel::jour(fin.date())}}));
    });
}

// Refused unless the employee's balance plus this amount stays within a percentage of their base
// salary. The checks that need no database come first; the employee, the ceiling and the balance
// are read inside the write, under the lock.
void AvancesSalaireService::creerAvance(qint64 employeId, Montant montant, const QString& type, const QDate& dateAvance,
                                        const QString& motif, const QString& moisPrelevement) const {
    const qint64 acteur = droits::exiger(session_, Droit::avancesCreer, QStringLiteral("de créer une avance"));
    if (!typeCaisseOuComptable(type))
        throw ErreurMetier(QStringLiteral("Type d'avance inconnu : « %1 » (caisse ou comptable).").arg(type));
    if (const auto refus = personnel::refusMontants({{QStringLiteral("Montant"), montant}})) throw ErreurMetier(*refus);
    // Stored trimmed: the trimmed text is the one measured.
    if (const auto refus = bornes::refusTexte(QStringLiteral("Mois de prélèvement"), moisPrelevement.trimmed(),
                                              personnel::kLongueurMois))
        throw ErreurMetier(*refus);
    if (montant <= Montant()) throw MouvementAvanceRefuseException(kMontantNonPositif);
    const bool caisse = type == QLatin1String("caisse");
    if (caisse) exigerCaisse(session_, QStringLiteral("Une avance en caisse"));
    try {
        // The register is handed over only for a cash advance; an accounting one is written
        // without involving any.
        caisse::ecrire(db_, caisse ? session_.caisseId() : std::nullopt, [&](SqlExecuteur& c) {
            // Must come before the balance is read: two posts granting an advance at the same
            // moment could otherwise both see the old balance and together pass the ceiling. The
            // lock also returns the base salary, or nothing when the employee does not exist.
            const auto base = personnel::verrouillerEmploye(c, employeId);
            if (!base) throw MouvementAvanceRefuseException(kEmployeIntrouvable);
            const Montant pct = personnel::lireParametres(c).plafond_avance_pct;
            const Montant solde = personnel::soldeAvances(c, employeId);
            const Montant plafond = pourcentageDe(*base, pct);
            // With a base of 100 000 and a ceiling of 30 %, the limit is 30 000: an employee owing
            // 20 000 can take 10 000 more. The tolerance keeps a tiny difference from refusing an
            // advance that just reaches the limit.
            if (solde + montant > plafond + personnel::kTolerance)
                throw PlafondAvanceDepasseException(messagePlafond(pct, plafond, solde));
            const QString mois = moisPrelevement.trimmed();
            // The session's register is stored for an accounting advance as well, so a filled
            // caisse_id does not mean cash was paid out; the `type` column tells that.
            c.executer(QStringLiteral("INSERT INTO avances_salaire (employe_id, montant, type, date_avance, motif, "
                                      "mois_prelevement, cree_par, agent_nom_cache, caisse_id, caisse_texte) VALUES "
                                      "(:e, :m, :type, :jour, :motif, :mois, :u, :agent, :caisse, :caisseTexte)"),
                       {{QStringLiteral("e"), employeId},
                        {QStringLiteral("m"), montant},
                        {QStringLiteral("type"), type},
                        {QStringLiteral("jour"), personnel::jour(dateAvance)},
                        {QStringLiteral("motif"), motif.trimmed()},
                        {QStringLiteral("mois"), nulSiVide(mois)},
                        {QStringLiteral("u"), acteur},
                        {QStringLiteral("agent"), nulSiVide(session_.userNomComplet())},
                        {QStringLiteral("caisse"), session_.caisseId()},
                        {QStringLiteral("caisseTexte"), nulSiVide(session_.caisseNom())}});
        });
    } catch (const PlafondAvanceDepasseException&) {
        // Expected refusals go to the caller without being logged. These handlers must stay ahead
        // of the general one, as the first that matches is taken.
        throw;
    } catch (const MouvementAvanceRefuseException&) {
        throw;
    } catch (const std::exception& e) {
        journal::erreur("AvancesSalaireService.creerAvance", e);
        throw;
    }
}

// Records a repayment of any size up to the whole balance. It is not attached to an advance;
// avecSoldesFifo decides at reading time which ones it covers.
void AvancesSalaireService::creerRemboursement(qint64 employeId, Montant montant, const QString& type,
                                               const QDate& dateRemboursement, const QString& notes) const {
    // The type is checked before the right because it chooses the right required; an unknown type
    // would otherwise be treated as an accounting repayment.
    if (!typeCaisseOuComptable(type))
        throw ErreurMetier(QStringLiteral("Type de remboursement inconnu : « %1 » (caisse ou comptable).").arg(type));
    const bool caisse = type == QLatin1String("caisse");
    const qint64 acteur = caisse ? droits::exiger(session_, Droit::remboursementCaisse,
                                                  QStringLiteral("d'enregistrer un remboursement "
                                                                 "en caisse"))
                                 : droits::exiger(session_, Droit::remboursementComptable,
                                                  QStringLiteral("d'enregistrer un remboursement comptable"));
    if (const auto refus = personnel::refusMontants({{QStringLiteral("Montant"), montant}})) throw ErreurMetier(*refus);
    if (montant <= Montant()) throw MouvementAvanceRefuseException(kMontantNonPositif);
    if (caisse) exigerCaisse(session_, QStringLiteral("Un remboursement en caisse"));
    try {
        caisse::ecrire(db_, caisse ? session_.caisseId() : std::nullopt, [&](SqlExecuteur& c) {
            // Then the employee's row: a second post repaying at the same moment waits here and then
            // counts this repayment in the balance.
            if (!personnel::verrouillerEmploye(c, employeId)) throw MouvementAvanceRefuseException(kEmployeIntrouvable);
            // An excess would stay in the employee's pool and count as repayment of a future
            // advance. An employee owing 12 000 can repay 12 000 at once, and one owing nothing is
            // refused beyond the tolerance.
            if (montant > personnel::soldeAvances(c, employeId) + personnel::kTolerance)
                throw MouvementAvanceRefuseException(QStringLiteral("Montant supérieur au solde dû."));
            // No salaire_paiement_id is written here; annuler refuses the rows that carry one.
            c.executer(QStringLiteral("INSERT INTO remboursements_avance (employe_id, montant, type, "
                                      "date_remboursement, notes, cree_par, agent_nom_cache, caisse_id, caisse_texte) "
                                      "VALUES (:e, :m, :type, :jour, :notes, :u, :agent, :caisse, :caisseTexte)"),
                       {{QStringLiteral("e"), employeId},
                        {QStringLiteral("m"), montant},
                        {QStringLiteral("type"), type},
                        {QStringLiteral("jour"), personnel::jour(dateRemboursement)},
                        {QStringLiteral("notes"), notes.trimmed()},
                        {QStringLiteral("u"), acteur},
                        {QStringLiteral("agent"), nulSiVide(session_.userNomComplet())},
                        {QStringLiteral("caisse"), session_.caisseId()},
                        {QStringLiteral("caisseTexte"), nulSiVide(session_.caisseNom())}});
        });
    } catch (const MouvementAvanceRefuseException&) {
        throw;
    } catch (const std::exception& e) {
        journal::erreur("AvancesSalaireService.creerRemboursement", e);
        throw;
    }
}

// Deletes one advance or repayment unless a register closing has already counted it. A missing
// right throws, since it is checked outside the try; later refusals and failures come back as a
// result with their message.
ResultatAnnulation AvancesSalaireService::annuler(Table table, qint64 id) const {
    const bool avance = table == Table::avances;
    // A table name cannot be a bound parameter, so it is put into the SQL text and must come from
    // these two literals only.
    const QString nom = avance ? QStringLiteral("avances_salaire") : QStringLiteral("remboursements_avance");
    const qint64 acteur =
        avance ? droits::exiger(session_, Droit::avancesAnnuler, QStringLiteral("d'annuler une avance"))
               : droits::exiger(session_, Droit::remboursementAnnuler, QStringLiteral("d'annuler un remboursement"));
    const auto refus = [](const QString& m) { return ResultatAnnulation{m, false}; };
    const QString introuvable = QStringLiteral("Introuvable.");
    try {
        // This first read takes place before any lock. It supplies the register and the employee
        // to lock, so what could change in between is checked again inside the write.
        const DbResultat r =
            db_.query(QStringLiteral("SELECT * FROM %1 WHERE id = :id").arg(nom), {{QStringLiteral("id"), id}});
        if (r.vide()) return refus(introuvable);
        const DbLigne& l = r.lignes.first();
        if (!avance && !l.estNull(QStringLiteral("salaire_paiement_id"))) return refus(kTexteDeductionSalaire);
        // Anyone but an administrator can cancel only what they entered themselves; a row with no
        // recorded creator is therefore left to administrators.
        if (!session_.estAdmin() && lecture::entierOpt(l, {"cree_par"}) != std::optional<qint64>(acteur))
            return refus(QStringLiteral("Vous ne pouvez annuler que vos propres opérations."));
        const std::optional<qint64> caisse = lecture::entierOpt(l, {"caisse_id"});
        const QDateTime quand = l.dateHeure(QStringLiteral("created_at"));
        const bool enCaisse = l.texte(QStringLiteral("type")) == QLatin1String("caisse");
        const qint64 employeId = lecture::entier(l, {"employe_id"});
        enum class Issue { supprime, introuvable, couvert };
        // The row's register first: a closing either counted the row or comes after its removal.
        const Issue issue = caisse::ecrire(db_, enCaisse ? caisse : std::nullopt, [&](SqlExecuteur& c) {
            // Checked inside the write, so that a closing made since the first read is seen. The
            // row's own register and creation time are used, not the session's register.
            if (CaisseLecture::operationCouverte(c, caisse, quand)) return Issue::couvert;
            personnel::verrouillerEmploye(c, employeId);
            // Repeats the salary check in the DELETE itself: if a salary payment claimed the
            // repayment after the first read, no row matches and it stays in place.
            const QString garde = avance ? QString() : QStringLiteral(" AND salaire_paiement_id IS NULL");
            // Zero rows affected means that the row was removed by someone else in the meantime
            // or, for a repayment, that it now belongs to a salary payment; both are answered as
            // not found.
            return c.executer(
                        QStringLiteral("DELETE FROM %1 WHERE id = :id").arg(nom) + garde,
                        {{QStringLiteral("id"),
                          id}}).lignesAffectees == 1
                       ? Issue::supprime
                       : Issue::introuvable;
        });
        if (issue == Issue::couvert)
            return refus(QStringLiteral(
                "Cette opération a déjà été prise en compte par un arrêt de caisse, elle ne peut plus être annulée."));
        if (issue == Issue::introuvable) return refus(introuvable);
        return {std::nullopt, true};
    } catch (const CaisseVerrouilleeException& e) {
        journal::erreur(QStringLiteral("AvancesSalaireService._annuler(%1)").arg(nom), e);
        // The exception's own sentence is returned here, whereas other failures go through
        // texteEchec with a general sentence to fall back on.
        return refus(e.message());
    } catch (const std::exception& e) {
        journal::erreur(QStringLiteral("AvancesSalaireService._annuler(%1)").arg(nom), e);
        return refus(personnel::texteEchec(e, QStringLiteral("Erreur lors de l'annulation.")));
    }
}

ResultatAnnulation AvancesSalaireService::annulerAvance(qint64 id) const { return annuler(Table::avances, id); }

ResultatAnnulation AvancesSalaireService::annulerRemboursement(qint64 id) const {
    return annuler(Table::remboursements, id);
}
