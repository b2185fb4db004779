/*
 * Reads and writes the amounts held against employees, where a null salaire_paiement_id marks a
 * row as still pending. Both lists append their own filter to one shared SELECT. Changing and
 * cancelling ask refus for a reason first, then run a statement that tests the pending state
 * again, and go back to refus when no row was touched. Creating throws its failures, while the
 * other two return database failures as text; in all three the right is checked outside the try,
 * so a missing right is never turned into such a text.
 */
#include "services/personnel/sanctions_service.h"

#include "models/lecture_ligne.h"
#include "platform/journal.h"
#include "services/commun/database_service.h"
#include "services/personnel/personnel_commun.h"

namespace {

// The inner join on employes leaves out a row whose employee no longer exists, while a missing
// type or author only gives an empty name. CONCAT_WS skips NULL, so NULLIF keeps a blank first
// name from leaving a leading space. The author's name stored with the row wins over the account's
// current one. The final space matters, since callers append their WHERE directly.
const QString kListeSanctions = QStringLiteral(
    "SELECT s.*, CONCAT_WS(' ', NULLIF(e.prenom, ''), NULLIF(e.nom, '')) AS employe_nom, "
    "COALESCE(t.nom, '') AS type_sanction_nom, COALESCE(s.agent_nom_cache, u.nom, '') AS cree_par_nom "
    "FROM sanctions_employes s JOIN employes e ON e.id = s.employe_id "
    "LEFT JOIN types_sanctions t ON t.id = s.type_sanction_id LEFT JOIN utilisateurs u ON u.id = s.cree_par ");

}  // namespace

QList<Sanction> SanctionsService::getSanctions(const QDateTime& debut, const QDateTime& fin) const {
    return personnel::lire("SanctionsService.getSanctions", [&] {
        // Only the date parts count: a range from 18:00 one day to 09:00 the next covers both days
        // whole.
        return personnel::lignesEn<Sanction>(
            db_.query(kListeSanctions + QStringLiteral("WHERE s.date_sanction BETWEEN :du AND :au "
                                                       "ORDER BY s.date_sanction DESC, s.created_at DESC, s.id DESC"),
                      {{QStringLiteral("du"), personnel::jour(debut.date())},
                       {QStringLiteral("au"), personnel::jour(fin.date())}}));
    });
}

QList<Sanction> SanctionsService::getSanctionsNonDeduites(qint64 employeId) const {
    return personnel::lire("SanctionsService.getSanctionsNonDeduites", [&] {
        return personnel::lignesEn<Sanction>(
            db_.query(kListeSanctions + QStringLiteral("WHERE s.employe_id = :e AND s.salaire_paiement_id IS NULL "
                                                       "ORDER BY s.date_sanction, s.id"),
                      {{QStringLiteral("e"), employeId}}));
    });
}

void SanctionsService::creerSanction(qint64 employeId, std::optional<qint64> typeSanctionId, Montant montant,
                                     const QDate& date, const QString& motif) const {
    // The id returned here becomes cree_par, which refus later compares to decide who may change
    // or cancel the row.
    const qint64 acteur = droits::exiger(session_, Droit::sanctionsCreer, QStringLiteral("de créer une sanction"));
    if (montant.estNegatif()) throw ErreurMetier(kMontantInvalide);
    try {
        // The agent's name is copied beside the id, so the lists keep showing the name used at the
        // time even if the account is renamed.
        db_.query(QStringLiteral("INSERT INTO sanctions_employes (employe_id, type_sanction_id, montant, "
                                 "date_sanction, motif, cree_par, agent_nom_cache) VALUES (:e, :t, :m, :jour, :motif, "
                                 ":u, :agent)"),
                  {{QStringLiteral("e"), employeId},
                   {QStringLiteral("t"), typeSanctionId},
                   {QStringLiteral("m"), montant},
                   {QStringLiteral("jour"), personnel::jour(date)},
                   {QStringLiteral("motif"), motif.trimmed()},
                   {QStringLiteral("u"), acteur},
                   {QStringLiteral("agent"), nulSiVide(session_.userNomComplet())}});
    } catch (const std::exception& e) {
        journal::erreur("SanctionsService.creerSanction", e);
        throw;
    }
}

// The deducted state is tested before ownership, so it stops an administrator too; only the
// ownership test is waived for them. The answer is a snapshot without a lock, which is why callers
// repeat the pending condition in their own write.
std::optional<QString> SanctionsService::refus(qint64 id, const QString& texteProprietaire) const {
    const DbResultat r = db_.query(QStringLiteral("SELECT cree_par, salaire_paiement_id FROM sanctions_employes "
                                                  "WHERE id = :id"),
                                   {{QStringLiteral("id"), id}});
    if (r.vide()) return QStringLiteral("Introuvable.");
    const DbLigne& l = r.lignes.first();
    if (!l.estNull(QStringLiteral("salaire_paiement_id"))) return kTexteDeduite;
    // The separate test for a missing user id is needed because two empty optionals compare equal:
    // without it, a session with no user would pass as the owner of a row with no author.
    if (!session_.estAdmin() && (!session_.userId() || lecture::entierOpt(l, {"cree_par"}) != session_.userId()))
        return texteProprietaire;
    return std::nullopt;
}

ResultatAnnulation SanctionsService::modifierSanction(qint64 id, std::optional<qint64> typeSanctionId, Montant montant,
                                                      const QDate& date, const QString& motif) const {
    droits::exiger(session_, Droit::sanctionsModifier, QStringLiteral("de modifier une sanction"));
    // Returned as a text rather than thrown as in creerSanction, so callers must look at the
    // result.
    if (montant.estNegatif()) return {kMontantInvalide, false};
    try {
        if (auto m = refus(id, QStringLiteral("Vous ne pouvez modifier que vos propres opérations.")))
            return {*m, false};
        // Still pending in the same statement: a payment that took it meanwhile leaves it untouched.
        const DbResultat u = db_.query(
            QStringLiteral("UPDATE sanctions_employes SET type_sanction_id = :t, montant = :m, date_sanction = :jour, "
                           "motif = :motif WHERE id = :id AND salaire_paiement_id IS NULL"),
            {{QStringLiteral("t"), typeSanctionId},
             {QStringLiteral("m"), montant},
             {QStringLiteral("jour"), personnel::jour(date)},
             {QStringLiteral("motif"), motif.trimmed()},
             {QStringLiteral("id"), id}});
        if (u.lignesAffectees == 0) {
            const auto m = refus(id, QString());
            return {m && !m->isEmpty() ? *m : kTexteDeduite, false};
        }
        return {std::nullopt, true};
    } catch (const std::exception& e) {
        journal::erreur("SanctionsService.modifierSanction", e);
        return {personnel::texteEchec(e, QStringLiteral("Erreur lors de la modification de la sanction.")), false};
    }
}

ResultatAnnulation SanctionsService::annulerSanction(qint64 id) const {
    droits::exiger(session_, Droit::sanctionsSupprimer, QStringLiteral("d'annuler une sanction"));
    try {
        if (auto m = refus(id, QStringLiteral("Vous ne pouvez annuler que vos propres opérations.")))
            return {*m, false};
        // The row is really deleted, not flagged. The pending condition keeps a deducted row in
        // place, so a payment's deduction still matches the sanctions linked to it.
        const DbResultat d =
            db_.query(QStringLiteral("DELETE FROM sanctions_employes WHERE id = :id AND salaire_paiement_id IS NULL"),
                      {{QStringLiteral("id"), id}});
        if (d.lignesAffectees == 0) {
            // Asked again to tell a row deleted meanwhile ("Introuvable.") from one taken by a
            // payment. The empty owner text is never shown: it falls back to kTexteDeduite, as
            // does no refusal at all, for example when the payment that blocked the DELETE was
            // itself cancelled just before this second read.
            const auto m = refus(id, QString());
            return {m && !m->isEmpty() ? *m : kTexteDeduite, false};
        }
        return {std::nullopt, true};
    } catch (const std::exception& e) {
        journal::erreur("SanctionsService.annulerSanction", e);
        return {personnel::texteEchec(e, QStringLiteral("Erreur lors de l'annulation de la sanction.")), false};
    }
}
