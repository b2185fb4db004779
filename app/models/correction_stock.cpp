/*
 * Reads a stock verification and its product lines from rows, and builds the label naming who took
 * part. The two are parsed independently; nothing here links a line to its verification. Values
 * that may be absent stay optional, so the header's methods can tell "not recorded" from zero.
 */
#include "models/correction_stock.h"

#include "models/lecture_ligne.h"

CorrectionStock CorrectionStock::fromJson(const DbLigne& l) {
    CorrectionStock c;
    c.id = lecture::entier(l, {"id"});
    c.caisse_id = lecture::entierOpt(l, {"caisse_id"});
    c.caisse_texte = lecture::texte(l, {"caisse_texte"});
    c.type_lancement = lecture::texte(l, {"type_lancement"}, QStringLiteral("double_caissier"));
    // An invalid date leaves the optional empty rather than holding an invalid QDate.
    if (const QDate d = l.date(QStringLiteral("jour_concerne")); d.isValid()) c.jour_concerne = d;
    c.sortant_id = lecture::entierOpt(l, {"sortant_id"});
    c.sortant_texte = lecture::texte(l, {"sortant_texte"});
    c.entrant_id = lecture::entierOpt(l, {"entrant_id"});
    c.entrant_texte = lecture::texte(l, {"entrant_texte"});
    c.ecart_financier = lecture::montant(l, {"ecart_financier"});
    c.notes = lecture::premiere(l, {"notes"});
    c.cree_par = lecture::entierOpt(l, {"cree_par"});
    c.created_at = lecture::dateHeure(l, {"created_at"}).value_or(QDateTime());
    c.arret_id = lecture::entierOpt(l, {"arret_id"});
    return c;
}

QString CorrectionStock::libelle() const {
    if (estAdminSeul()) return sortant_texte.isEmpty() ? QStringLiteral("Admin/Gérant") : sortant_texte;
    // There is no fallback name here: an empty name leaves its side of the arrow blank.
    return sortant_texte + QStringLiteral(" → ") + entrant_texte;
}

CorrectionStockLigne CorrectionStockLigne::fromJson(const DbLigne& l) {
    CorrectionStockLigne c;
    c.id = lecture::entierOpt(l, {"id"});
    c.boisson_id = lecture::entier(l, {"boisson_id"});
    c.nom_produit_cache = lecture::texte(l, {"nom_produit_cache"});
    c.stock_theorique = lecture::quantite(l, {"stock_theorique"});
    // Must stay optional: with 12 expected and no count, ecart gives 0, whereas a count defaulted
    // to 0 would give -12 and a false loss.
    c.stock_reel = lecture::quantiteOpt(l, {"stock_reel"});
    c.prix_vente = lecture::montant(l, {"prix_vente"});
    return c;
}
