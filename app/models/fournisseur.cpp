/*
 * Reads suppliers, their packaging balances, packaging returns and account transactions from rows,
 * and formats purchase order numbers. A supplier's row does not fill `emballages`; the caller
 * attaches them, and until then the total in progress is 0. No identifier is checked here, unlike
 * in the models that throw on an unreadable one.
 */
#include "models/fournisseur.h"

#include "models/lecture_ligne.h"

#include <cmath>

namespace {

// A count stored as a number ("3", "3.000"), rounded to the whole crate.
int comptePaquets(const DbLigne& l, const char* colonne) {
    // Parsed as a decimal because "3.000" would fail an integer read.
    const auto v = lecture::premiere(l, {colonne});
    if (!v) return 0;
    bool ok = false;
    const double d = v->trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? int(std::llround(d)) : 0;
}

}  // namespace

FournisseurEmballage FournisseurEmballage::fromJson(const DbLigne& l) {
    FournisseurEmballage e;
    // The names in a list are alternatives for one field, so rows from differently named queries
    // fill the same record.
    e.emballageId = lecture::entier(l, {"emballage_id", "produit_id"});
    e.nom = lecture::texte(l, {"produit_nom", "produit_nom_actuel", "nom"});
    e.qteEnvoyees = comptePaquets(l, "qte_envoyees");
    e.qteRetournees = comptePaquets(l, "qte_retournees");
    return e;
}

Fournisseur Fournisseur::fromJson(const DbLigne& l) {
    Fournisseur f;
    f.id = lecture::entier(l, {"id"});
    f.nom = lecture::texte(l, {"nom"});
    f.contact = lecture::texte(l, {"contact"});
    f.telephone = lecture::texte(l, {"telephone"});
    f.email = lecture::texte(l, {"email"});
    f.adresse = lecture::texte(l, {"adresse"});
    f.notes = lecture::texte(l, {"notes"});
    f.soldeCredit = lecture::montant(l, {"solde_credit"});
    return f;
}

// Adds up enCours of each packaging as it stands, without a floor at zero here, so a negative
// balance would lower the total.
int Fournisseur::totalEmballagesEnCours() const {
    int n = 0;
    for (const FournisseurEmballage& e : emballages) n += e.enCours();
    return n;
}

RetourEmballageF RetourEmballageF::fromJson(const DbLigne& l) {
    RetourEmballageF r;
    r.emballageNom = lecture::texte(l, {"emballage_nom"});
    // Kept as a Quantite, not rounded to whole crates as comptePaquets does for the balances.
    r.quantite = lecture::quantite(l, {"quantite"});
    r.montant = lecture::montant(l, {"montant"});
    return r;
}

FournisseurTransaction FournisseurTransaction::fromJson(const DbLigne& l, const QDateTime& maintenant) {
    FournisseurTransaction t;
    t.id = lecture::entier(l, {"id"});
    t.fournisseurId = lecture::entier(l, {"fournisseur_id"});
    t.fournisseurNom = lecture::texte(l, {"fournisseur_nom"});
    // A transaction without a type is taken as a debit.
    t.type = lecture::texte(l, {"type"}, QStringLiteral("debit"));
    t.montant = lecture::montant(l, {"montant"});
    t.motif = lecture::texte(l, {"motif"});
    t.refSource = lecture::texte(l, {"ref_source"});
    t.agentNom = lecture::premiere(l, {"agent_nom"});
    t.createdAt = lecture::dateHeure(l, {"created_at"}).value_or(maintenant);
    return t;
}

QString numeroBonCommande(qint64 approId) {
    // The width of 6 is a minimum: 42 gives "BC-000042", and 1234567 is written whole.
    return QStringLiteral("BC-") + QStringLiteral("%1").arg(approId, 6, 10, QLatin1Char('0'));
}
