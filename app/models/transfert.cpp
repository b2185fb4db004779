/*
 * Parses one row of the transfer history and one row of a transfer's products into records. The
 * two parsers are independent: a Transfert holds no lines, only their count and total quantity as
 * read from its row.
 */
#include "models/transfert.h"

#include "models/lecture_ligne.h"

Transfert Transfert::fromJson(const DbLigne& l) {
    Transfert t;
    t.id = lecture::entier(l, {"id"});
    if (const auto d = lecture::dateHeure(l, {"created_at"})) t.createdAt = *d;
    t.notes = lecture::premiere(l, {"notes"});
    t.agentNom = lecture::premiere(l, {"agent_nom"});
    t.nbProduits = int(lecture::entier(l, {"nb_produits"}));
    t.totalQuantite = lecture::quantite(l, {"total_quantite"});
    t.creePar = lecture::entierOpt(l, {"cree_par"});
    // The presence of this date is the whole cancelled state, as estAnnule() tests nothing else.
    t.annuleAt = lecture::dateHeure(l, {"annule_at"});
    return t;
}

TransfertLigne TransfertLigne::fromJson(const DbLigne& l) {
    TransfertLigne x;
    x.nomProduit = lecture::texte(l, {"nom_produit_cache"});
    x.quantite = lecture::quantite(l, {"quantite"});
    x.stockAvant = lecture::quantite(l, {"stock_avant"});
    x.stockApres = lecture::quantite(l, {"stock_apres"});
    x.prixUnitaire = lecture::montantOpt(l, {"prix_unitaire"});
    return x;
}
