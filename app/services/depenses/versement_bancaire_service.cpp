/*
 * Lists, records, edits and deletes the rows of versements_bancaires, and reads the active banks
 * with their accounts. The three writes share one path: the right is checked before the try, so
 * its refusal leaves as an exception, and what fails afterwards is logged and returned as a
 * ResultatVersement. Recording and editing judge the form's values with the same function and tie
 * the account to its bank with the same SQL condition. The two reads log a failure and throw it
 * again, so their callers have to expect exceptions.
 */
#include "services/depenses/versement_bancaire_service.h"

#include "core/utils/bornes_saisie.h"
#include "platform/echec.h"
#include "platform/dates_stockage.h"
#include "platform/journal.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"

namespace {

// A refusal keeps its sentence; the server's words stay in the log, the screen says its own sentence.
ResultatVersement echecVersement(const std::exception& e) { return {false, Echec::depuis(e).phrase}; }

// The values a deposit form sends, judged before anything is written.
void verifierVersement(const Montant& montant, const QString& mode, const QDate& date) {
    // Zero is refused along with the negative amounts; only a strictly positive one goes on to the
    // size check.
    if (montant <= Montant()) throw ErreurMetier(QStringLiteral("Le montant doit être supérieur à 0."));
    // versements_bancaires.montant is DECIMAL(15,2).
    if (const auto refus = bornes::refusMontant(QStringLiteral("Montant"), montant, 15)) throw ErreurMetier(*refus);
    // The comparison is exact, case included: "Especes" is refused. The accepted word is stored as
    // it stands.
    if (mode != u"especes" && mode != u"mobile")
        throw ErreurMetier(QStringLiteral("Mode de versement inconnu : %1").arg(mode));
    // A date that was never set, or an impossible one such as 31 February, stops here, before it
    // is turned into text for the statement.
    if (!date.isValid()) throw ErreurMetier(QStringLiteral("La date du versement est invalide."));
}

// Thrown by both recording and editing, when kCompteDeLaBanque let no row through.
const QString kCompteAutreBanque = QStringLiteral("Le compte choisi n'appartient pas à la banque choisie.");

// The deposit's account, when it names one, is one of its bank's: checked in the write's own WHERE.
const QString kCompteDeLaBanque = QStringLiteral(
    "(:c IS NULL OR EXISTS (SELECT 1 FROM comptes_bancaires cb WHERE cb.id = :c AND cb.banque_id = :b))");

}  // namespace

// Holds references only, so the database service, the session and the clock must all outlive this
// object.
VersementBancaireService::VersementBancaireService(DatabaseService& db, const SessionUtilisateur& session,
                                                   const Horloge& horloge)
    : db_(db), session_(session), horloge_(horloge) {}

// `action` completes the sentence of the refusal, hence its leading "de" or "d'". Call it outside
// the try of a write: inside, the refusal would be caught and come back as an ordinary failed
// result.
void VersementBancaireService::exigerDroit(const QString& action) const {
    droits::exiger(session_, Droit::versementBancaire, action);
}

QList<VersementBancaire> VersementBancaireService::getVersements(std::optional<qint64> banqueId,
                                                                 std::optional<qint64> compteId, const QDate& du,
                                                                 const QDate& au) {
    try {
        // DATE() drops the time of day, so a deposit stamped 18:40 on the last day still falls in
        // the period. The left joins keep a deposit that names no account, or whose bank or user
        // row is gone. The name stored with the deposit goes before the user's present one.
        QString sql = QStringLiteral(
            "SELECT v.id, v.date, v.banque_id, v.compte_bancaire_id, v.montant, v.mode, v.reference, v.notes, "
            "b.nom AS banque_nom, COALESCE(c.numero_compte, '') AS compte_numero, "
            "COALESCE(v.agent_nom_cache, u.nom) AS agent_nom FROM versements_bancaires v "
            "LEFT JOIN banques b ON b.id = v.banque_id LEFT JOIN comptes_bancaires c ON c.id = v.compte_bancaire_id "
            "LEFT JOIN utilisateurs u ON u.id = v.cree_par WHERE DATE(v.date) >= :du AND DATE(v.date) <= :au");
        SqlParams p{{QStringLiteral("du"), datesstockage::jour(du)}, {QStringLiteral("au"), datesstockage::jour(au)}};
        // Each optional filter adds its condition and its value together, so the text and the
        // parameters stay in step. Without a bank or an account, that filter sets no condition.
        if (banqueId) {
            sql += QStringLiteral(" AND v.banque_id = :b");
            p.insert(QStringLiteral("b"), *banqueId);
        }
        if (compteId) {
            sql += QStringLiteral(" AND v.compte_bancaire_id = :c");
            p.insert(QStringLiteral("c"), *compteId);
        }
        // The id settles ties: of two deposits with the same date, the higher id comes first, so
        // the order is stable from one read to the next.
        sql += QStringLiteral(" ORDER BY v.date DESC, v.id DESC");
        const DbResultat r = db_.query(sql, p);
        // The clock is read once, so that every row of the list is converted against the same
        // moment.
        const QDateTime maintenant = horloge_.maintenant();
        QList<VersementBancaire> liste;
        liste.reserve(r.lignes.size());
        for (const DbLigne& l : r.lignes) liste.push_back(VersementBancaire::depuisLigne(l, maintenant));
        return liste;
    } catch (const std::exception& e) {
        // Logged, then thrown again: the caller can tell a failed read from a period without
        // deposits.
        journal::erreur("VersementBancaireService.getVersements", e);
        throw;
    }
}

QList<versement::Banque> VersementBancaireService::getBanques() {
    try {
        // Only the banks are filtered on `actif`; the accounts are then read with one more query
        // for each bank. A bank without accounts stays in the list with an empty `comptes`.
        const DbResultat r = db_.query(QStringLiteral("SELECT id, nom FROM banques WHERE actif = 1 ORDER BY nom"));
        QList<versement::Banque> banques;
        for (const DbLigne& l : r.lignes) {
            bool ok = false;
            versement::Banque b;
            b.id = l.texte(QStringLiteral("id")).toLongLong(&ok);
            // A failed conversion yields 0, which would then be used to look up accounts. One
            // unreadable bank id therefore abandons the whole list.
            if (!ok) throw ErreurMetier(QStringLiteral("Identifiant de banque illisible."));
            b.nom = l.texte(QStringLiteral("nom"));
            const DbResultat c = db_.query(QStringLiteral("SELECT id, numero_compte FROM comptes_bancaires "
                                                          "WHERE banque_id = :b ORDER BY intitule, id"),
                                           {{QStringLiteral("b"), b.id}});
            for (const DbLigne& lc : c.lignes)
                b.comptes.push_back(
                    {lc.texte(QStringLiteral("id")).toLongLong(), lc.texte(QStringLiteral("numero_compte"))});
            banques.push_back(b);
        }
        return banques;
    } catch (const std::exception& e) {
        journal::erreur("VersementBancaireService.getBanques", e);
        throw;
    }
}

ResultatVersement VersementBancaireService::saveVersement(qint64 banqueId, std::optional<qint64> compteId,
                                                          const QDate& date, const Montant& montant,
                                                          const QString& mode, const QString& notes,
                                                          const QString& reference) {
    exigerDroit(QStringLiteral("d'enregistrer un versement bancaire"));
    try {
        verifierVersement(montant, mode, date);
        // INSERT ... SELECT FROM DUAL offers one row, which the condition keeps or drops, so the
        // check and the write are a single statement. With no account, ":c IS NULL" lets the row
        // through; account 7 of bank 2 sent with bank 3 finds no match and nothing is inserted.
        const DbResultat r = db_.query(
            QStringLiteral("INSERT INTO versements_bancaires (date, banque_id, compte_bancaire_id, montant, mode, "
                           "reference, notes, cree_par, agent_nom_cache) SELECT :date, :b, :c, :montant, "
                           ":mode, :ref, :notes, :cp, :anom FROM DUAL WHERE ") +
                kCompteDeLaBanque,
            {{QStringLiteral("date"), datesstockage::jour(date)},
             {QStringLiteral("b"), banqueId},
             {QStringLiteral("c"), compteId},
             {QStringLiteral("montant"), montant},
             {QStringLiteral("mode"), mode},
             {QStringLiteral("ref"), reference},
             {QStringLiteral("notes"), notes},
             {QStringLiteral("cp"), session_.userId().value_or(0)},
             {QStringLiteral("anom"), nulSiVide(session_.userNomComplet())}});
        // An SQL error would have thrown already, so no row inserted means that the account
        // condition failed.
        if (r.lignesAffectees == 0) throw ErreurMetier(kCompteAutreBanque);
        return {true, {}};
    } catch (const std::exception& e) {
        journal::erreur("VersementBancaireService.saveVersement", e);
        return echecVersement(e);
    }
}

// The mode comes before the amount here, the reverse of saveVersement.
ResultatVersement VersementBancaireService::updateVersement(qint64 id, qint64 banqueId, std::optional<qint64> compteId,
                                                            const QDate& date, const QString& mode,
                                                            const Montant& montant, const QString& notes,
                                                            const QString& reference) {
    exigerDroit(QStringLiteral("de modifier un versement bancaire"));
    try {
        verifierVersement(montant, mode, date);
        // `cree_par` and `agent_nom_cache` are left out on purpose of the SET list: an edit by
        // somebody else does not change who recorded the deposit.
        const DbResultat r = db_.query(
            QStringLiteral("UPDATE versements_bancaires SET date = :date, banque_id = :b, compte_bancaire_id = :c, "
                           "montant = :montant, mode = :mode, reference = :ref, notes = :notes WHERE id = :id AND ") +
                kCompteDeLaBanque,
            {{QStringLiteral("id"), id},
             {QStringLiteral("date"), datesstockage::jour(date)},
             {QStringLiteral("b"), banqueId},
             {QStringLiteral("c"), compteId},
             {QStringLiteral("montant"), montant},
             {QStringLiteral("mode"), mode},
             {QStringLiteral("ref"), reference},
             {QStringLiteral("notes"), notes}});
        // No row changed: a deposit gone is a success, one still there was refused its account.
        if (r.lignesAffectees == 0 && !db_.query(QStringLiteral("SELECT id FROM versements_bancaires WHERE id = :id"),
                                                 {{QStringLiteral("id"), id}})
                                           .vide())
            throw ErreurMetier(kCompteAutreBanque);
        return {true, {}};
    } catch (const std::exception& e) {
        journal::erreur("VersementBancaireService.updateVersement", e);
        return echecVersement(e);
    }
}

ResultatVersement VersementBancaireService::supprimerVersement(qint64 id) {
    exigerDroit(QStringLiteral("de supprimer un versement bancaire"));
    try {
        // The number of deleted rows is not looked at, so deleting a deposit that is already gone
        // succeeds too.
        db_.query(QStringLiteral("DELETE FROM versements_bancaires WHERE id = :id"), {{QStringLiteral("id"), id}});
        return {true, {}};
    } catch (const std::exception& e) {
        journal::erreur("VersementBancaireService.supprimerVersement", e);
        return echecVersement(e);
    }
}
