/*
 * Reads the active products, records direct sales and marks the products of the day, through SQL
 * on the shared database service. Recording a sale first settles and checks the basket in memory,
 * then makes sure the register is free, and only then opens a transaction. Inside it, the payment
 * folio comes before the order folio that refers to it, followed by the lines, the client's
 * balance and the payment rows. A step cancels the sale by throwing out of the transaction.
 * Refusals and database errors reach the caller as exceptions, while other failures during the
 * write come back as an empty result.
 */
#include "services/vente_service.h"

#include "models/mouvements_stock.h"
#include "platform/journal.h"
#include "services/caisse_service.h"
#include "services/database_service.h"
#include "services/droits_session.h"
#include "services/ecriture_lignes_vente.h"
#include "services/ecriture_reglement.h"
#include "services/reglement.h"

namespace {

// The payment folio is born closed, with its closing and payment times taken from the database
// clock. The cached client name and phone stay NULL: the client is recorded by id alone.
const QString kInsererEncaissement = QStringLiteral(
    "INSERT INTO folios (client_id, client_affinite_id, client_nom_cache, client_tel_cache, cree_par, agent_nom_cache, "
    "caisse_id, statut, type_folio, montant_total, remise, montant_paye, mode_paiement, vers_compte, solde_utilise, "
    "date_fermeture, date_encaissement) VALUES (:client, NULL, NULL, NULL, :uid, :agent, :caisse, 'ferme', "
    "'encaissement', :total, :remise, :paye, :mode, :vers, :solde, NOW(), NOW())");
// The order folio carries the payment folio's id in :enc, so it can only be inserted second. It is
// stored as already closed and delivered.
const QString kInsererCommande = QStringLiteral(
    "INSERT INTO folios (client_id, client_affinite_id, client_nom_cache, client_tel_cache, cree_par, agent_nom_cache, "
    "serveur_id, serveur_nom_cache, caisse_id, statut, type_folio, encaissement_id, montant_total, remise, "
    "statut_livraison, date_fermeture) VALUES (:client, NULL, NULL, NULL, :uid, :agent, :serveur, :snom, :caisse, "
    "'ferme', 'commande', :enc, :total, :remise, 'livre', NOW())");
// Throws at the first rule broken, with a sentence for the cashier. It needs the settled amounts
// as well as the input, because the last rule depends on what is still owed. A missing client id
// is accepted as a walk-in sale; an id that is present must be above zero.
void verifierSaisie(const VenteDirecte& v, const reglement::Reglement& r) {
    for (const LigneVente& l : v.lignes) {
        // A zero quantity would subtract nothing and look like a sale; a negative one would add stock.
        if (l.quantite <= Quantite())
            throw VenteRefuseeException(
                QStringLiteral("Quantité invalide pour \"%1\" : elle doit être supérieure à 0.").arg(l.produit.nom));
    }
    // The walk-in account could not be found or created (its stand-in has id 0): a debt recorded
    // against it would belong to nobody.
    if (v.clientId && *v.clientId <= 0)
        throw VenteRefuseeException(
            QStringLiteral("Le compte du client n'a pas pu être trouvé ni créé : la vente n'a pas été enregistrée. "
                           "Veuillez réessayer."));
    // Credit mode alone is not refused for a walk-in: the sale passes when the settlement leaves
    // nothing owing.
    if (!v.clientId && v.modePaiement == QLatin1String(vente::kModeCredit) && r.reste > Montant())
        throw VenteRefuseeException(QStringLiteral(
            "Une vente à crédit doit être rattachée à un compte client : la vente n'a pas été enregistrée."));
}

// Gathers the sale's amounts into one settlement. The total is worked out again from the lines and
// the discount, and the same result serves both the checks and the writes, so the debt tested is
// the debt recorded.
reglement::Reglement reglementDe(const VenteDirecte& v) {
    reglement::Entree e;
    e.total = vente::calculerMontants(v.lignes, v.montantRemise, Montant()).net;
    e.creditDisponible = v.soldeUtilise;
    e.recu = v.montantPaye;
    e.especes = v.montantEspeces;
    e.mobile = v.montantMobile;
    e.carte = v.montantCarte;
    e.garde = v.versCompte;
    e.credit = v.modePaiement == QLatin1String(vente::kModeCredit);
    return reglement::regler(e);
}

}  // namespace

// A failure is logged and gives an empty list, the same result as when no product is active.
QList<StockProduit> VenteService::getProduits(bool avecImage) {
    QList<StockProduit> produits;
    try {
        // The placeholder sits right after the last column, so the picture column must bring its
        // own leading comma; without pictures it becomes nothing and the SELECT stays valid.
        const DbResultat r = db_.query(
            QStringLiteral("SELECT id, nom, code_barre, reference, categorie, unite, emballage_id, fournisseur_id, "
                           "prix_achat, pv_standard, pv_special3, stock_actuel, stock_magasin, stock_reserve, "
                           "stock_minimum, vente_a_decouvert, actif, disponible_jour, created_at, updated_at, origine, "
                           "qte_par_casier, vendu_au_poids, code_balance%1 FROM tarifs WHERE actif = 1 ORDER BY nom")
                .arg(avecImage ? QStringLiteral(", image_data") : QString()));
        produits.reserve(r.lignes.size());
        for (const DbLigne& l : r.lignes) produits.append(StockProduit::fromJson(l));
    } catch (const std::exception& e) {
        journal::erreur("getProduits", e);
        return {};
    }
    return produits;
}

// An empty basket returns nothing before the right to sell is even checked. The rights check comes
// next and also supplies the author id written on both folios.
std::optional<VenteEnregistree> VenteService::saveVente(const VenteDirecte& v) {
    if (v.lignes.isEmpty()) return std::nullopt;
    const qint64 auteur = droits::exiger(session_, droits::kVenteEncaisser, QStringLiteral("d'enregistrer une vente"));
    // Must precede verifierSaisie, which reads the rest owed from it.
    const reglement::Reglement r = reglementDe(v);
    verifierSaisie(v, r);

    // Outside the transaction: the lock read must not hold the shared connection's transaction open.
    const std::optional<qint64> caisseId = session_.caisseId();
    // Placed before the try, so an exception from this check goes straight to the caller, past the
    // handlers below.
    CaisseLecture(db_).exigerCaisseLibre(caisseId);

    // The stored mode is derived from the till's mode and the three amounts, so it may differ from
    // v.modePaiement. Tests for credit use v.modePaiement, not this text.
    const QString mode = vente::modePaiementStocke(v.modePaiement, v.montantEspeces, v.montantMobile, v.montantCarte);
    // Without a client there is no account to draw on or add to, so the payment folio stores zero
    // for both the credit used and the overpayment kept, whatever the input holds.
    const bool avecClient = v.clientId.has_value();
    const SqlValeur client = v.clientId;
    const SqlValeur agent = nulSiVide(session_.userNomComplet());
    const SqlValeur caisse = caisseId;
    try {
        // The ids are filled in as the folios are created and returned only at the end; an
        // exception on the way means the caller never receives ids of a cancelled sale.
        return db_.transaction([&](SqlExecuteur& c) {
            VenteEnregistree ids;
            const DbResultat enc =
                c.executer(kInsererEncaissement, {{QStringLiteral("client"), client},
                                                  {QStringLiteral("uid"), auteur},
                                                  {QStringLiteral("agent"), agent},
                                                  {QStringLiteral("caisse"), caisse},
                                                  {QStringLiteral("total"), r.total},
                                                  {QStringLiteral("remise"), v.montantRemise},
                                                  {QStringLiteral("paye"), v.montantPaye},
                                                  {QStringLiteral("mode"), mode},
                                                  {QStringLiteral("vers"), avecClient ? v.versCompte : Montant()},
                                                  {QStringLiteral("solde"), avecClient ? v.soldeUtilise : Montant()}});
            // A generated id of 0 is treated as a failed insert. Stopping here keeps the order
            // folio from pointing at a payment that does not exist.
            if (enc.dernierId == 0) throw ErreurMetier(QStringLiteral("Encaissement non créé"));
            ids.encaissementId = qint64(enc.dernierId);
            // The INSERT does not set created_at, so the time is read back for the caller. If no
            // row returns, the time stays unset and the sale continues.
            const DbResultat quand = c.executer(QStringLiteral("SELECT created_at FROM folios WHERE id = :id"),
                                                {{QStringLiteral("id"), ids.encaissementId}});
            if (!quand.vide()) ids.createdAt = quand.lignes.first().dateHeure(QStringLiteral("created_at"));

            const DbResultat cmd = c.executer(kInsererCommande, {{QStringLiteral("client"), client},
                                                                 {QStringLiteral("uid"), auteur},
                                                                 {QStringLiteral("agent"), agent},
                                                                 {QStringLiteral("serveur"), v.serveurId},
                                                                 {QStringLiteral("snom"), nulSiVide(v.serveurNom)},
                                                                 {QStringLiteral("caisse"), caisse},
                                                                 {QStringLiteral("enc"), ids.encaissementId},
                                                                 {QStringLiteral("total"), r.total},
                                                                 {QStringLiteral("remise"), v.montantRemise}});
            if (cmd.dernierId == 0) throw ErreurMetier(QStringLiteral("Folio non créé"));
            ids.commandeId = qint64(cmd.dernierId);

            // Lines hang on the order folio, not on the payment folio. The function passed last
            // words the refusal when the stock falls short.
            ecrireLignesVente(c, ids.commandeId, v.lignes, QString::fromUtf8(mouvements::kMotifVente),
                              vente::messageStockInsuffisant);

            if (avecClient) {
                // Credit the client held is a negative balance: using it moves the balance up, only
                // while the stored credit covers it (the till may show a credit another sale used).
                const IssueSolde solde =
                    mouvementerSolde(c, *v.clientId,
                                     {.creditUtilise = v.soldeUtilise,
                                      .impaye = r.impaye(v.modePaiement == QLatin1String(vente::kModeCredit)),
                                      .detteReglee = Montant(),
                                      .garde = v.versCompte});
                // The folios and lines are already written at this point, so an outcome other than
                // success has to become an exception; simply returning would let the transaction
                // finish with the balance unmoved.
                if (solde == IssueSolde::creditDejaUtilise)
                    throw VenteRefuseeException(vente::messageCreditClientUtilise());
                // The earlier check only proved the id positive; an account that no longer exists
                // is found here.
                if (solde == IssueSolde::clientAbsent)
                    throw VenteRefuseeException(
                        QStringLiteral("Le compte client n°%1 n'existe plus : la vente n'a pas été enregistrée.")
                            .arg(*v.clientId));
            }

            // Payment rows hang on the payment folio and take the split worked out by the
            // settlement, not the amounts as typed at the till.
            ecrirePaiements(c, ids.encaissementId, r.total, r.parts);
            return ids;
        });
    } catch (const StockInsuffisantException&) {
        // Rethrown without logging, since it is an answer for the cashier. Without this clause the
        // last handler would catch it and the reason would be lost to the caller.
        throw;
    } catch (const VenteRefuseeException&) {
        throw;
    } catch (const DbErreur& e) {
        // The till says what a database failure means for the sale.
        journal::erreur("VenteService.saveVente", e);
        throw;
    } catch (const std::exception& e) {
        journal::erreur("VenteService.saveVente", e);
        // The caller gets the same empty result as for an empty basket; the cause is only in the
        // log.
        return std::nullopt;
    }
}

// The rights check stands outside the try: a missing right throws, while a failure of the update
// returns false.
bool VenteService::definirProduitsDuJour(const QList<qint64>& produitIds) {
    droits::exiger(session_, Droit::venteEncaisser, QStringLiteral("de choisir les produits du jour"));
    try {
        // An empty list needs its own statement, because IN () with nothing inside is not valid
        // SQL in MySQL.
        if (produitIds.isEmpty()) {
            db_.query(QStringLiteral("UPDATE tarifs SET disponible_jour = 0 WHERE actif = 1"));
            return true;
        }
        SqlParams params;
        const QString noms = listeParametres(QStringLiteral("id"), produitIds, params);
        // One statement both sets and clears. With ids 3 and 7, those two get 1 and the other
        // active products get 0, so there is no moment when the old choice is erased and the new
        // one not yet written. Inactive products keep their flag.
        db_.query(QStringLiteral("UPDATE tarifs SET disponible_jour = CASE WHEN id IN (%1) THEN 1 ELSE 0 END "
                                 "WHERE actif = 1")
                      .arg(noms),
                  params);
        return true;
    } catch (const std::exception& e) {
        journal::erreur("definirProduitsDuJour", e);
        return false;
    }
}
