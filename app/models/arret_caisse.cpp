/*
 * Turns one database row into an ArretHistorique. The id decides whether a record comes back; the
 * other columns go through the lecture helpers, with the fallbacks for dates and status chosen
 * here. The flows land in the inherited FluxCaisse fields, from which the header's methods work
 * out nets and differences at each call, so no net is read from the row.
 */
#include "models/arret_caisse.h"

#include "models/lecture_ligne.h"

namespace {

// When no date can be read, midnight on 2000-01-01 local time stands in, so the caller needs no
// empty case.
QDateTime dateArretOuDefaut(const DbLigne& l, const char* colonne) {
    return lecture::dateHeure(l, {colonne}).value_or(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
}

}  // namespace

std::optional<ArretHistorique> ArretHistorique::depuisLigne(const DbLigne& l) {
    const auto id = lecture::entierOpt(l, {"id"});
    if (!id) return std::nullopt;
    ArretHistorique a;
    a.id = *id;
    a.periodeDebut = dateArretOuDefaut(l, "periode_debut");
    a.periodeFin = dateArretOuDefaut(l, "periode_fin");
    a.createdAt = dateArretOuDefaut(l, "created_at");
    a.nbTransactions = lecture::entier(l, {"nb_transactions"});
    // Gross cash, before anything is taken out: with 1000 here, 200 in depenses_caisse, 50 in
    // avoirs_payes_especes and the other flows at zero, netEspeces() gives 750, and a cnt_especes
    // of 740 makes a difference of -10.
    a.sysEspeces = lecture::montant(l, {"sys_especes"});
    a.avoirsCrees = lecture::montant(l, {"avoirs_crees"});
    a.versCompteClient = lecture::montant(l, {"vers_compte_client"});
    a.avoirsPayesEspeces = lecture::montant(l, {"avoirs_payes_especes"});
    a.depensesCaisse = lecture::montant(l, {"depenses_caisse"});
    a.retoursProduitsEspeces = lecture::montant(l, {"retours_produits_especes"});
    a.avancesSalaireCaisse = lecture::montant(l, {"avances_salaire_caisse"});
    a.remboursementsAvanceCaisse = lecture::montant(l, {"remboursements_avance_caisse"});
    a.cntEspeces = lecture::montant(l, {"cnt_especes"});
    a.sysMobile = lecture::montant(l, {"sys_mobile"});
    a.cntMobile = lecture::montant(l, {"cnt_mobile"});
    a.sysCarte = lecture::montant(l, {"sys_carte"});
    a.cntCarte = lecture::montant(l, {"cnt_carte"});
    a.avoirsPayesMobile = lecture::montant(l, {"avoirs_payes_mobile"});
    a.avoirsPayesCarte = lecture::montant(l, {"avoirs_payes_carte"});
    a.depensesCaisseMobile = lecture::montant(l, {"depenses_caisse_mobile"});
    a.depensesCaisseCarte = lecture::montant(l, {"depenses_caisse_carte"});
    a.echangeAjoutEspeces = lecture::montant(l, {"echange_ajout_especes"});
    a.echangeAjoutMobile = lecture::montant(l, {"echange_ajout_mobile"});
    a.echangeAjoutCarte = lecture::montant(l, {"echange_ajout_carte"});
    a.echangeRetourEspeces = lecture::montant(l, {"echange_retour_especes"});
    a.echangeRetourMobile = lecture::montant(l, {"echange_retour_mobile"});
    a.echangeRetourCarte = lecture::montant(l, {"echange_retour_carte"});
    a.notes = lecture::texte(l, {"notes"});
    a.agentNom = lecture::premiere(l, {"agent_nom"});
    a.caisseNom = lecture::texte(l, {"caisse_nom"});
    a.creePar = lecture::entierOpt(l, {"cree_par"});
    a.caisseId = lecture::entierOpt(l, {"caisse_id"});
    // estAnnule() looks for "annule", so a row that falls back to "actif" counts as not cancelled.
    a.statut = lecture::texte(l, {"statut"}, QStringLiteral("actif"));
    a.manqueSurplusStock = lecture::montant(l, {"manque_surplus_stock"});
    return a;
}
