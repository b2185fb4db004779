/*
 * Builds expenses and bank deposits from rows. Both check the identifier first and throw if it
 * cannot be read; the remaining fields then fall back on defaults. The caller supplies the current
 * time, so the code never reads the clock itself.
 */
#include "models/depense.h"

#include "models/lecture_ligne.h"
#include "platform/erreurs.h"

namespace {

// The optional reader separates an unreadable id from a real 0; the message quotes the raw text to
// help find the row.
qint64 idStrictDepense(const DbLigne& l) {
    const auto id = lecture::entierOpt(l, {"id"});
    if (!id) throw ErreurMetier(QStringLiteral("Identifiant illisible : %1").arg(l.texte(QStringLiteral("id"))));
    return *id;
}

}  // namespace

Depense Depense::depuisLigne(const DbLigne& l, const QDateTime& maintenant) {
    Depense d;
    d.id = idStrictDepense(l);
    d.date = lecture::dateHeure(l, {"date"}).value_or(maintenant);
    d.description = lecture::texte(l, {"description"});
    d.categorie = lecture::texte(l, {"categorie"});
    d.beneficiaire = lecture::texte(l, {"beneficiaire"});
    // The default matters: a row without a type passes estCaisse and so counts as a register
    // expense, not as accounting.
    d.type = lecture::texte(l, {"type"}, QStringLiteral("caisse"));
    d.montant = lecture::montant(l, {"montant"});
    d.modeReglement = lecture::texte(l, {"mode_reglement"}, QStringLiteral("especes"));
    d.pieceRef = lecture::texte(l, {"piece_ref"});
    d.creePar = lecture::entierOpt(l, {"cree_par"});
    d.agentNomCache = lecture::texte(l, {"agent_nom_cache"});
    d.caisseId = lecture::entierOpt(l, {"caisse_id"});
    d.caisseTexte = lecture::texte(l, {"caisse_texte"});
    // When both dates are unreadable, `date` and `createdAt` receive the same instant.
    d.createdAt = lecture::dateHeure(l, {"created_at"}).value_or(maintenant);
    return d;
}

VersementBancaire VersementBancaire::depuisLigne(const DbLigne& l, const QDateTime& maintenant) {
    VersementBancaire v;
    v.id = idStrictDepense(l);
    v.date = lecture::dateHeure(l, {"date"}).value_or(maintenant);
    v.banqueId = lecture::entier(l, {"banque_id"});
    v.banqueNom = lecture::texte(l, {"banque_nom"});
    // Optional, unlike the bank above, because a deposit can exist without an account.
    v.compteBancaireId = lecture::entierOpt(l, {"compte_bancaire_id"});
    v.compteNumero = lecture::texte(l, {"compte_numero"});
    v.montant = lecture::montant(l, {"montant"});
    v.mode = lecture::texte(l, {"mode"}, QStringLiteral("especes"));
    v.reference = lecture::texte(l, {"reference"});
    v.notes = lecture::texte(l, {"notes"});
    v.agentNom = lecture::premiere(l, {"agent_nom"});
    return v;
}
