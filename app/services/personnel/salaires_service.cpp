/*
 * Records, lists, edits and cancels salary payments, keeping each one in step with the advance
 * repayment and the sanctions it settles. creerPaiement writes the payment first, then the rows
 * that point to it through salaire_paiement_id; annulerPaiement follows that link back to undo
 * them. modifierPaiement accepts only payments without deductions, so it has no linked rows to
 * adjust. The writes go through caisse::ecrire for a register: the session's for a new payment,
 * the one stored on the row for an edit or a cancellation. Creation reports a refusal by throwing,
 * while the other two return most of theirs as a text with a success flag.
 */
#include "services/personnel/salaires_service.h"

#include "core/utils/formatters.h"
#include "models/lecture_ligne.h"
#include "platform/journal.h"
#include "services/caisse/ecriture_caisse.h"
#include "services/commun/database_service.h"
#include "services/personnel/personnel_commun.h"

namespace {

// The comparison is exact, case included: "especes" passes, "Especes" does not. Creation and edit
// both ask it before they write anything.
bool modeConnu(const QString& mode) {
    return mode == QLatin1String("especes") || mode == QLatin1String("mobile") || mode == QLatin1String("carte");
}

// Only its author or an administrator edits or cancels a payment.
bool auteurOuAdmin(const SessionUtilisateur& session, const DbLigne& l) {
    // The session's user is tested before the comparison: two absent values would compare equal,
    // and a session without a user would then pass as the author of a payment that has no
    // cree_par.
    return session.estAdmin() || (session.userId() && lecture::entierOpt(l, {"cree_par"}) == session.userId());
}

}  // namespace

// Both dates are included. The inner join on employes leaves out a payment whose employee row is
// gone, while the left join keeps one whose user is gone. The author's name is the one stored with
// the payment, then the user's current name, then an empty text. NULLIF turns an empty first or
// last name into NULL, which CONCAT_WS skips, so no stray space appears.
QList<SalairePaiement> SalairesService::getPaiements(const QDate& du, const QDate& au) const {
    return personnel::lire("SalairesService.getPaiements", [&] {
        return personnel::lignesEn<SalairePaiement>(db_.query(
            QStringLiteral("SELECT p.*, CONCAT_WS(' ', NULLIF(e.prenom, ''), NULLIF(e.nom, '')) AS employe_nom, "
                           "COALESCE(p.agent_nom_cache, u.nom, '') AS cree_par_nom FROM salaires_paiements p "
                           "JOIN employes e ON e.id = p.employe_id LEFT JOIN utilisateurs u ON u.id = p.cree_par "
                           "WHERE p.date_paiement BETWEEN :du AND :au "
                           "ORDER BY p.date_paiement DESC, p.created_at DESC, p.id DESC"),
            {{QStringLiteral("du"), personnel::jour(du)}, {QStringLiteral("au"), personnel::jour(au)}}));
    });
}

// Checks that need no database come first and throw before any lock is taken. The rest runs in one
// caisse::ecrire callback in a fixed order: lock the employee, check the advance balance, lock and
// sum the sanctions, check the total of the deductions, insert the payment, then insert the
// repayment and link the sanctions, which both need the payment's id.
void SalairesService::creerPaiement(const NouveauPaiement& p) const {
    const qint64 acteur =
        droits::exiger(session_, Droit::salairesCreer, QStringLiteral("d'enregistrer un paiement de salaire"));
    if (!modeConnu(p.modePaiement))
        throw ErreurMetier(QStringLiteral("Mode de paiement inconnu : « %1 ».").arg(p.modePaiement));
    // The gross is checked against its column as well as its parts: 600 billion of base and 500
    // billion of bonuses each fit DECIMAL(14,2), but their sum does not.
    const Montant brut = p.salaireBase + p.primes + p.indemnites;
    if (const auto refus = personnel::refusMontants({{QStringLiteral("Salaire de base"), p.salaireBase},
                                                     {QStringLiteral("Primes"), p.primes},
                                                     {QStringLiteral("Indemnités"), p.indemnites},
                                                     {QStringLiteral("Déduction avance"), p.deductionAvance},
                                                     {QStringLiteral("Montant brut"), brut}}))
        throw ErreurMetier(*refus);
    if (const auto refus = bornes::refusTexte(QStringLiteral("Période"), p.periode, personnel::kLongueurMois))
        throw ErreurMetier(*refus);
    if (brut <= Montant()) throw PaiementRefuseException(QStringLiteral("Le montant brut doit être supérieur à 0."));
    if (p.deductionAvance.estNegatif())
        throw PaiementRefuseException(QStringLiteral("La déduction d'avance ne peut pas être négative."));
    try {
        caisse::ecrire(db_, session_.caisseId(), [&](SqlExecuteur& c) {
            // This lock has to precede the balance read below. With 300 owed and two posts each
            // deducting 200, the second waits, then reads 100 and is refused.
            if (!personnel::verrouillerEmploye(c, p.employeId))
                throw PaiementRefuseException(QStringLiteral("Salarié introuvable."));
            // The balance matters only when something is deducted. It can be negative after a
            // cancelled advance, and without the first test a payment with no deduction would then
            // be refused.
            if (p.deductionAvance > Montant() &&
                p.deductionAvance > personnel::soldeAvances(c, p.employeId) + personnel::kTolerance)
                throw PaiementRefuseException(QStringLiteral("La déduction dépasse le solde dû par ce salarié."));
            Montant sanctions;
            qint64 nbSanctions = 0;
            SqlParams ps{{QStringLiteral("e"), p.employeId}};
            QString liste;
            // An empty selection skips the query, since an empty IN () is not valid SQL; the total
            // and the count then stay at zero and the linking step below is skipped too.
            if (!p.sanctionIds.isEmpty()) {
                liste = listeParametres(QStringLiteral("s"), p.sanctionIds, ps);
                // Only this employee's sanctions that no payment has settled yet come back, and
                // FOR UPDATE holds them until they are linked. An id that belongs to someone else
                // or is already settled adds nothing to the deduction.
                const DbResultat r = c.executer(
                    QStringLiteral("SELECT id, montant FROM sanctions_employes WHERE id IN (%1) AND employe_id = :e "
                                   "AND salaire_paiement_id IS NULL FOR UPDATE")
                        .arg(liste),
                    ps);
                // The amounts come from the database, not from the caller, who supplies ids only.
                for (const DbLigne& l : r.lignes) sanctions += l.montant(QStringLiteral("montant"));
                // Counts the rows found, not the ids asked for: an id given twice yields one row,
                // and the check after the UPDATE compares with this number.
                nbSanctions = r.lignes.size();
            }
            // The two deductions are judged together: 600 of advance and 500 of sanctions each fit
            // in a gross of 1000, but not both.
            if (p.deductionAvance + sanctions > brut + personnel::kTolerance)
                throw PaiementRefuseException(QStringLiteral("Les déductions dépassent le montant brut."));
            // A gross of 1000 with 200 of advance and 50 of sanctions leaves 750.
            const Montant net = brut - p.deductionAvance - sanctions;
            // Shared by the payment and its repayment, so both rows carry the same author and
            // register. modifierPaiement and annulerPaiement later read cree_par and caisse_id
            // from the payment to decide who may act and which register to go through.
            const SqlParams auteur{{QStringLiteral("u"), acteur},
                                   {QStringLiteral("agent"), nulSiVide(session_.userNomComplet())},
                                   {QStringLiteral("caisse"), session_.caisseId()},
                                   {QStringLiteral("caisseTexte"), nulSiVide(session_.caisseNom())}};
            SqlParams ins = auteur;
            ins.insert({{QStringLiteral("e"), p.employeId},
                        {QStringLiteral("periode"), p.periode},
                        {QStringLiteral("base"), p.salaireBase},
                        {QStringLiteral("primes"), p.primes},
                        {QStringLiteral("indemnites"), p.indemnites},
                        {QStringLiteral("brut"), brut},
                        {QStringLiteral("dedAvance"), p.deductionAvance},
                        {QStringLiteral("dedSanction"), sanctions},
                        {QStringLiteral("net"), net},
                        {QStringLiteral("mode"), p.modePaiement},
                        {QStringLiteral("jour"), personnel::jour(p.datePaiement)},
                        {QStringLiteral("notes"), p.notes.trimmed()}});
            // The new id is kept because the repayment and the sanctions below refer to it.
            const qint64 paiementId = qint64(
                c.executer(QStringLiteral("INSERT INTO salaires_paiements (employe_id, periode, salaire_base, primes, "
                                          "indemnites, montant_brut, deduction_avance, deduction_sanction, "
                                          "montant_net, mode_paiement, date_paiement, notes, cree_par, "
                                          "agent_nom_cache, caisse_id, caisse_texte) VALUES (:e, :periode, :base, "
                                          ":primes, :indemnites, :brut, :dedAvance, :dedSanction, :net, :mode, "
                                          ":jour, :notes, :u, :agent, :caisse, :caisseTexte)"),
                           ins)
                    .dernierId);
            // The deduction becomes a repayment row of type 'salaire', which is what lowers the
            // result of soldeAvances: 300 owed less 200 deducted leaves 100. Without a deduction
            // no row is written.
            if (p.deductionAvance > Montant()) {
                SqlParams r = auteur;
                r.insert({{QStringLiteral("e"), p.employeId},
                          {QStringLiteral("m"), p.deductionAvance},
                          {QStringLiteral("jour"), personnel::jour(p.datePaiement)},
                          {QStringLiteral("notes"), QStringLiteral("Déduction sur salaire période ") +
                                                        Formatters::moisAnneeAffichage(p.periode)},
                          {QStringLiteral("paiement"), paiementId}});
                c.executer(QStringLiteral("INSERT INTO remboursements_avance (employe_id, montant, type, "
                                          "date_remboursement, notes, salaire_paiement_id, cree_par, agent_nom_cache, "
                                          "caisse_id, caisse_texte) VALUES (:e, :m, 'salaire', :jour, :notes, "
                                          ":paiement, :u, :agent, :caisse, :caisseTexte)"),
                           r);
            }
            if (nbSanctions > 0) {
                // The parameters of the SELECT are reused with the payment's id added, so the
                // UPDATE aims at the same ids, the same employee and the same unsettled condition.
                ps.insert(QStringLiteral("paiement"), paiementId);
                const DbResultat u = c.executer(
                    QStringLiteral("UPDATE sanctions_employes SET salaire_paiement_id = :paiement WHERE id IN (%1) "
                                   "AND employe_id = :e AND salaire_paiement_id IS NULL")
                        .arg(liste),
                    ps);
                // The rows read under lock are the rows linked: the deduction equals what it settles.
                if (qint64(u.lignesAffectees) != nbSanctions)
                    throw ErreurMetier(QStringLiteral("Les sanctions ont changé pendant l'enregistrement."));
            }
        });
    } catch (const PaiementRefuseException&) {
        // A refusal of the payment itself is an expected answer and is passed on without a log
        // entry; other failures are logged first.
        throw;
    } catch (const std::exception& e) {
        journal::erreur("SalairesService.creerPaiement", e);
        throw;
    }
}

// Rewrites a payment that carries no deduction. The missing right is raised outside the try block,
// so it is not turned into a returned text; refusals after that come back as a message with false.
// The employee row is not locked, because no advance or repayment changes here.
ResultatAnnulation SalairesService::modifierPaiement(qint64 id, const ModificationPaiement& m) const {
    droits::exiger(session_, Droit::salairesModifier, QStringLiteral("de modifier un paiement de salaire"));
    const Montant brut = m.salaireBase + m.primes + m.indemnites;
    if (const auto refus = personnel::refusMontants({{QStringLiteral("Salaire de base"), m.salaireBase},
                                                     {QStringLiteral("Primes"), m.primes},
                                                     {QStringLiteral("Indemnités"), m.indemnites},
                                                     {QStringLiteral("Montant brut"), brut}}))
        return {*refus, false};
    if (const auto refus = bornes::refusTexte(QStringLiteral("Période"), m.periode, personnel::kLongueurMois))
        return {*refus, false};
    if (brut <= Montant()) return {QStringLiteral("Montant invalide."), false};
    if (!modeConnu(m.modePaiement))
        return {QStringLiteral("Mode de paiement inconnu : « %1 ».").arg(m.modePaiement), false};
    const QString introuvable = QStringLiteral("Introuvable.");
    const QString texteDeduction = QStringLiteral(
        "Ce paiement comporte une déduction (avance/sanction) — annulez-le puis recréez-le pour le modifier.");
    try {
        const DbResultat r =
            db_.query(QStringLiteral("SELECT * FROM salaires_paiements WHERE id = :id"), {{QStringLiteral("id"), id}});
        if (r.vide()) return {introuvable, false};
        const DbLigne& l = r.lignes.first();
        // A deduction is mirrored by a repayment row or by linked sanctions, which this method
        // does not touch. Such a payment therefore goes through cancellation, which undoes them,
        // and a new entry.
        if (l.montant(QStringLiteral("deduction_avance")) > personnel::kTolerance ||
            l.montant(QStringLiteral("deduction_sanction")) > personnel::kTolerance)
            return {texteDeduction, false};
        if (!auteurOuAdmin(session_, l))
            return {QStringLiteral("Vous ne pouvez modifier que vos propres opérations."), false};
        const QString couvert = QStringLiteral(
            "Ce paiement a déjà été pris en compte par un arrêt de caisse, il ne peut plus être modifié.");
        // The register is the one stored on the payment, not the session's: the closing that
        // matters is that of the register the money was recorded in.
        const std::optional<qint64> caisse = lecture::entierOpt(l, {"caisse_id"});
        const QDateTime quand = l.dateHeure(QStringLiteral("created_at"));
        // The row's register first: a closing either covered the payment as it stood or comes after the edit.
        const DbResultat u = caisse::ecrire(db_, caisse, [&](SqlExecuteur& c) {
            if (CaisseLecture::operationCouverte(c, caisse, quand)) throw ErreurMetier(couvert);
            // The row was read before the register was taken, so the WHERE clause tests the
            // deductions again. The net is set to the gross because nothing is deducted from the
            // payments accepted here.
            return c.executer(
                QStringLiteral(
                    "UPDATE salaires_paiements SET periode = :periode, salaire_base = :base, primes = :primes, "
                    "indemnites = :indemnites, montant_brut = :brut, montant_net = :brut, "
                    "mode_paiement = :mode, date_paiement = :jour, notes = :notes WHERE id = :id "
                    "AND COALESCE(deduction_avance, 0) <= 0.01 AND COALESCE(deduction_sanction, 0) <= 0.01"),
                {{QStringLiteral("periode"), m.periode},
                 {QStringLiteral("base"), m.salaireBase},
                 {QStringLiteral("primes"), m.primes},
                 {QStringLiteral("indemnites"), m.indemnites},
                 {QStringLiteral("brut"), brut},
                 {QStringLiteral("mode"), m.modePaiement},
                 {QStringLiteral("jour"), personnel::jour(m.datePaiement)},
                 {QStringLiteral("notes"), m.notes.trimmed()},
                 {QStringLiteral("id"), id}});
        });
        if (u.lignesAffectees == 0) return {introuvable, false};
        return {std::nullopt, true};
    } catch (const std::exception& e) {
        // A refusal in its own words: the register being closed, or a closing covering the payment.
        journal::erreur("SalairesService.modifierPaiement", e);
        return {personnel::texteEchec(e, QStringLiteral("Erreur lors de la modification du paiement.")), false};
    }
}

// Deletes the payment and gives back what it had settled. The row is read first without a lock, to
// check the author and learn its register, creation time and employee; the result of the DELETE
// then decides whether there was still something to cancel.
ResultatAnnulation SalairesService::annulerPaiement(qint64 id) const {
    droits::exiger(session_, Droit::salairesSupprimer, QStringLiteral("d'annuler un paiement de salaire"));
    const QString introuvable = QStringLiteral("Introuvable.");
    try {
        const DbResultat r =
            db_.query(QStringLiteral("SELECT * FROM salaires_paiements WHERE id = :id"), {{QStringLiteral("id"), id}});
        if (r.vide()) return {introuvable, false};
        const DbLigne& l = r.lignes.first();
        if (!auteurOuAdmin(session_, l))
            return {QStringLiteral("Vous ne pouvez annuler que vos propres opérations."), false};
        const QString couvert = QStringLiteral(
            "Ce paiement a déjà été pris en compte par un arrêt de caisse, il ne peut plus être annulé.");
        const std::optional<qint64> caisse = lecture::entierOpt(l, {"caisse_id"});
        const QDateTime quand = l.dateHeure(QStringLiteral("created_at"));
        const qint64 employeId = lecture::entier(l, {"employe_id"});
        // The row's register first: a closing either covered the payment or comes after its removal.
        const bool annule = caisse::ecrire(db_, caisse, [&](SqlExecuteur& c) {
            if (CaisseLecture::operationCouverte(c, caisse, quand)) throw ErreurMetier(couvert);
            // Removing a repayment changes the advance balance, so a creerPaiement for the same
            // employee must wait. The result is ignored: a missing employee row does not prevent
            // the cancellation.
            personnel::verrouillerEmploye(c, employeId);
            const SqlParams pid{{QStringLiteral("id"), id}};
            // Two posts cancelling at once: the second finds nothing left and touches nothing.
            if (c.executer(QStringLiteral("DELETE FROM salaires_paiements WHERE id = :id"), pid).lignesAffectees == 0)
                return false;
            // The advance is owed again: a balance of 100 after a deduction of 200 returns to 300.
            // Repayments without this payment's id are left alone.
            c.executer(QStringLiteral("DELETE FROM remboursements_avance WHERE salaire_paiement_id = :id"), pid);
            // The sanctions are kept and become unsettled again, so a later payment can select and
            // deduct them.
            c.executer(QStringLiteral("UPDATE sanctions_employes SET salaire_paiement_id = NULL "
                                      "WHERE salaire_paiement_id = :id"),
                       pid);
            return true;
        });
        // Another post removed the payment between the read and the DELETE; the answer is the same
        // as for an id that was not found at the start.
        if (!annule) return {introuvable, false};
        return {std::nullopt, true};
    } catch (const DbErreur& e) {
        // The server's words stay in the log.
        journal::erreur("SalairesService.annulerPaiement", e);
        return {QStringLiteral("Erreur lors de l'annulation du paiement."), false};
    } catch (const ErreurMetier& e) {
        // A refusal in its own words: the register being closed, or a closing covering the payment.
        journal::erreur("SalairesService.annulerPaiement", e);
        return {e.message(), false};
    } catch (const std::exception& e) {
        journal::erreur("SalairesService.annulerPaiement", e);
        return {personnel::texteEchec(e, QStringLiteral("Erreur lors de l'annulation du paiement.")), false};
    }
}
