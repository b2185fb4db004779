#include "services/vente/vente_service.h"

#include "models/mouvements_stock.h"
#include "platform/journal.h"
#include "services/caisse/ecriture_caisse.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"
#include "services/commun/ecriture_lignes_vente.h"
#include "services/commun/ecriture_reglement.h"
#include "services/commun/reglement.h"

namespace {

const QString kInsererEncaissementVente = QStringLiteral(
    "INSERT INTO folios (client_id, client_affinite_id, client_nom_cache, client_tel_cache, cree_par, agent_nom_cache, "
    "caisse_id, statut, type_folio, montant_total, remise, montant_paye, mode_paiement, vers_compte, solde_utilise, "
    "date_fermeture, date_encaissement) SELECT :client, NULL, NULL, NULL, :uid, :agent, :caisse, 'ferme', "
    "'encaissement', :total, :remise, :paye, :mode, :vers, :solde, NOW(), NOW() FROM DUAL");
const QString kInsererCommande = QStringLiteral(
    "INSERT INTO folios (client_id, client_affinite_id, client_nom_cache, client_tel_cache, cree_par, agent_nom_cache, "
    "serveur_id, serveur_nom_cache, caisse_id, statut, type_folio, encaissement_id, montant_total, remise, "
    "statut_livraison, date_fermeture) VALUES (:client, NULL, NULL, NULL, :uid, :agent, :serveur, :snom, :caisse, "
    "'ferme', 'commande', %1, :total, :remise, 'livre', NOW())");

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
    if (!v.clientId && v.modePaiement == QLatin1String(vente::kModeCredit) && r.reste > Montant())
        throw VenteRefuseeException(QStringLiteral(
            "Une vente à crédit doit être rattachée à un compte client : la vente n'a pas été enregistrée."));
}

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

QList<StockProduit> VenteService::getProduits(bool avecImage) {
    QList<StockProduit> produits;
    try {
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
        throw;
    }
    return produits;
}

std::optional<VenteEnregistree> VenteService::saveVente(const VenteDirecte& v) {
    if (v.lignes.isEmpty()) return std::nullopt;
    const qint64 auteur = droits::exiger(session_, droits::kVenteEncaisser, QStringLiteral("d'enregistrer une vente"));
    const reglement::Reglement r = reglementDe(v);
    verifierSaisie(v, r);

    const QString mode = vente::modePaiementStocke(v.modePaiement, v.montantEspeces, v.montantMobile, v.montantCarte);
    const bool avecClient = v.clientId.has_value();
    const SqlValeur client = v.clientId;
    const SqlValeur agent = nulSiVide(session_.userNomComplet());
    const std::optional<qint64> caisseId = session_.caisseId();
    const SqlValeur caisse = caisseId;

    // The whole sale is one transaction sent as one block behind the register's gate: the two folios, the
    // lines with the stock they take, the client's balance and the payment rows. Each guarded write stops
    // it, rolled back, when it found fewer rows than it must.
    const auto remplir = [&](BlocSql& b) {
        b.ecrire(kInsererEncaissementVente, {{QStringLiteral("client"), client},
                                             {QStringLiteral("uid"), auteur},
                                             {QStringLiteral("agent"), agent},
                                             {QStringLiteral("caisse"), caisse},
                                             {QStringLiteral("total"), r.total},
                                             {QStringLiteral("remise"), v.montantRemise},
                                             {QStringLiteral("paye"), v.montantPaye},
                                             {QStringLiteral("mode"), mode},
                                             {QStringLiteral("vers"), avecClient ? v.versCompte : Montant()},
                                             {QStringLiteral("solde"), avecClient ? v.soldeUtilise : Montant()}});
        const IdBloc encaissement = b.garderId(QStringLiteral("encaissement"));
        b.ecrire(kInsererCommande.arg(encaissement.sql()), {{QStringLiteral("client"), client},
                                                            {QStringLiteral("uid"), auteur},
                                                            {QStringLiteral("agent"), agent},
                                                            {QStringLiteral("serveur"), v.serveurId},
                                                            {QStringLiteral("snom"), nulSiVide(v.serveurNom)},
                                                            {QStringLiteral("caisse"), caisse},
                                                            {QStringLiteral("total"), r.total},
                                                            {QStringLiteral("remise"), v.montantRemise}});
        const IdBloc commande = b.garderId(QStringLiteral("commande"));
        ecrireLignesVente(b, commande, v.lignes, QString::fromUtf8(mouvements::kMotifVente));
        // Credit the client held is a negative balance: using it moves the balance up, only while the
        // stored credit covers it (the till may show a credit another sale used).
        if (avecClient)
            mouvementerSolde(b, *v.clientId,
                             {.creditUtilise = v.soldeUtilise,
                              .impaye = r.impaye(v.modePaiement == QLatin1String(vente::kModeCredit)),
                              .detteReglee = Montant(),
                              .garde = v.versCompte});
        ecrirePaiements(b, encaissement, r.total, r.parts);
        // The change the walk-in leaves: its note stands or falls with the sale.
        std::optional<IdBloc> avoir;
        if (!avecClient && v.avoirMonnaie && v.avoirMonnaie->montant > Montant())
            avoir = ecrireAvoirMonnaie(b, *v.avoirMonnaie, encaissement, session_);
        // The stored time, for the receipt.
        b.lire(QStringLiteral("SELECT %1 AS encaissement, %2 AS commande, %3 AS avoir, created_at FROM folios "
                              "WHERE id = %1")
                   .arg(encaissement.sql(), commande.sql(), avoir ? avoir->sql() : QStringLiteral("NULL")));
    };

    try {
        const DbResultat ecrit = caisse::ecrireBloc(db_, caisseId, remplir);
        // Not read back: the till says its own sentence, as for any failure of the database.
        if (ecrit.vide()) throw DbErreur(DbErreur::Genre::refusee, QStringLiteral("Folio non créé"));
        const DbLigne& l = ecrit.lignes.first();
        VenteEnregistree ids;
        ids.encaissementId = l.entier(QStringLiteral("encaissement"));
        ids.commandeId = l.entier(QStringLiteral("commande"));
        ids.createdAt = l.dateHeure(QStringLiteral("created_at"));
        if (!l.estNull(QStringLiteral("avoir"))) ids.avoirId = l.entier(QStringLiteral("avoir"));
        return ids;
    } catch (const RefusBloc& refus) {
        // Rolled back: the refusal is said in the till's words, with what is read now.
        if (refus.refus() == QLatin1String(kRefusStock))
            throw StockInsuffisantException(
                vente::messageStockInsuffisant(produitNonCouvert(db_.executeur(), v.lignes)));
        if (refus.refus() == QLatin1String(kRefusCreditUtilise))
            throw VenteRefuseeException(vente::messageCreditClientUtilise());
        if (refus.refus() == QLatin1String(kRefusClientAbsent))
            throw VenteRefuseeException(
                QStringLiteral("Le compte client n°%1 n'existe plus : la vente n'a pas été enregistrée.")
                    .arg(*v.clientId));
        // A guard of its own the sale does not explain: the database refused the write.
        journal::erreur("VenteService.saveVente", refus);
        throw DbErreur(DbErreur::Genre::refusee, refus.message());
    } catch (const std::exception& e) {
        // The register being closed, the database's failure: logged, then said by the till.
        journal::erreur("VenteService.saveVente", e);
        throw;
    }
}

void VenteService::definirProduitsDuJour(const QList<qint64>& produitIds) {
    droits::exiger(session_, Droit::venteEncaisser, QStringLiteral("de choisir les produits du jour"));
    try {
        if (produitIds.isEmpty()) {
            db_.query(QStringLiteral("UPDATE tarifs SET disponible_jour = 0 WHERE actif = 1"));
            return;
        }
        SqlParams params;
        const QString noms = listeParametres(QStringLiteral("id"), produitIds, params);
        db_.query(QStringLiteral("UPDATE tarifs SET disponible_jour = CASE WHEN id IN (%1) THEN 1 ELSE 0 END "
                                 "WHERE actif = 1")
                      .arg(noms),
                  params);
    } catch (const std::exception& e) {
        journal::erreur("VenteService.definirProduitsDuJour", e);
        throw;
    }
}
