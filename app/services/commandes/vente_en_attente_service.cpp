/*
 * Records, cancels and lists orders kept as folios with the status 'en_attente'. Creation checks
 * the session and the basket, then sends the folio, its lines and their stock changes as one SQL
 * block; cancellation sets the status to 'annule' and puts the delivered quantities back in the
 * shop stock. The status is the shared guard: the lists and the cancellation both require
 * 'en_attente', so an order that has left it is no longer listed and cannot be restocked twice.
 * The column commande_imprimee_auto_at separates waiter orders still to print from those already
 * printed.
 */
#include "services/commandes/vente_en_attente_service.h"

#include "models/mouvements_stock.h"
#include "platform/journal.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"
#include "services/commun/ecriture_lignes_vente.h"
#include "services/commun/ecriture_mouvement.h"

namespace {

constexpr int kModuleServeur = 14;  // the waiter's ordering screen

// Status, folio type and delivery state are fixed in the text, so a folio created here starts out
// pending and already delivered. The named parameters must match the keys bound in
// creerVenteEnAttente.
const QString kInsererFolio = QStringLiteral(
    "INSERT INTO folios (client_id, client_nom_cache, client_tel_cache, cree_par, agent_nom_cache, serveur_id, "
    "serveur_nom_cache, origine_commande, caisse_cible_id, statut, type_folio, montant_total, statut_livraison) "
    "VALUES (:client, :cnom, :ctel, :uid, :agent, :serveur, :snom, :origine, :cible, 'en_attente', 'commande', "
    ":total, 'livre')");

// The one query of the waiter screens; the three reads differ by filter, order and limit only.
const QString kCommandes = QStringLiteral(
    "SELECT f.id, f.created_at, f.montant_total, f.origine_commande, f.commande_imprimee_auto_at, "
    "COALESCE(c.nom, f.client_nom_cache, 'Client de passage') AS client_nom, "
    "(SELECT COUNT(*) FROM folio_lignes fl WHERE fl.folio_id = f.id) AS nb_lignes, "
    "COALESCE(f.agent_nom_cache, u.nom, '') AS cree_par_nom, "
    "COALESCE(f.serveur_nom_cache, s.nom, '') AS serveur_nom, COALESCE(s.login, '') AS serveur_login "
    "FROM folios f LEFT JOIN clients c ON c.id = f.client_id LEFT JOIN utilisateurs u ON u.id = f.cree_par "
    "LEFT JOIN utilisateurs s ON s.id = f.serveur_id WHERE f.statut = 'en_attente' AND %1 ORDER BY %2");

QString messageStockInsuffisantAttente(const QString& produit) {
    return QStringLiteral(
               "Stock insuffisant pour \"%1\" — quelqu'un vient peut-être de vendre le reste. "
               "Veuillez réessayer.")
        .arg(produit);
}

// This sentence and the next are returned in a ResultatAnnulation for the screen to show; they are
// not thrown.
const QString kMessageErreurAnnulation = QStringLiteral("Erreur lors de l'annulation.");
const QString kMessagePropres = QStringLiteral("Vous ne pouvez annuler que vos propres opérations.");

}  // namespace

// All checks run before the block is built, so a refusal leaves the database untouched. The empty
// basket is tested first and returns nothing even when nobody is signed in.
std::optional<qint64> VenteEnAttenteService::creerVenteEnAttente(const NouvelleVenteEnAttente& v) {
    if (v.lignes.isEmpty()) return std::nullopt;
    const auto connecte = session_.userId();
    if (!connecte) throw DroitRefuseException(QStringLiteral("Aucun utilisateur connecté."));
    // A cashier records it from the till, a waiter from the ordering screen.
    if (!session_.hasSousAccess(droits::kVenteEncaisser) && !session_.hasAccess(kModuleServeur))
        throw DroitRefuseException(QStringLiteral("Vous n'avez pas le droit d'enregistrer une commande."));
    for (const LigneVente& l : v.lignes) {
        // A zero quantity would subtract nothing and a negative one would add stock.
        if (l.quantite <= Quantite())
            throw VenteRefuseeException(
                QStringLiteral("Quantité invalide pour \"%1\" : elle doit être supérieure à 0.").arg(l.produit.nom));
    }
    // Summed here because NouvelleVenteEnAttente carries no total of its own.
    Montant total;
    for (const LigneVente& l : v.lignes) total += l.montant();
    // A waiter's own order is theirs; a cashier may name the waiter who served.
    const bool parServeur = v.origineCommande == QLatin1String("serveur");
    // The id and the name switch on the same flag, so the stored pair describes one person.
    // Cashier 3 naming waiter 7 stores cree_par 3 and serveur_id 7; waiter 7 sending an order
    // stores 7 in both, and the serveurId and serveurNom passed in are ignored.
    const std::optional<qint64> serveurId = parServeur ? connecte : v.serveurId;
    const QString serveurNom = parServeur ? session_.userNomComplet() : v.serveurNom;

    // The folio, its lines and the stock they take: one transaction, one block.
    BlocSql b;
    // Empty names are bound as NULL because COALESCE in kCommandes only skips NULL: an empty text
    // would be displayed as it is instead of giving way to the user's current name or 'Client de
    // passage'.
    b.ecrire(kInsererFolio, {{QStringLiteral("client"), v.clientId},
                             {QStringLiteral("cnom"), nulSiVide(v.clientNom)},
                             {QStringLiteral("ctel"), nulSiVide(v.clientTelCache)},
                             {QStringLiteral("uid"), *connecte},
                             {QStringLiteral("agent"), nulSiVide(session_.userNomComplet())},
                             {QStringLiteral("serveur"), serveurId},
                             {QStringLiteral("snom"), nulSiVide(serveurNom)},
                             {QStringLiteral("origine"), v.origineCommande},
                             {QStringLiteral("cible"), v.caisseCibleId},
                             {QStringLiteral("total"), total}});
    // Stands for the id the server will assign, which is not known yet in C++. It has to be kept
    // right after the folio insert, since the lines refer to it and the closing SELECT returns it.
    const IdBloc folio = b.garderId(QStringLiteral("folio"));
    ecrireLignesVente(b, folio, v.lignes, QString::fromUtf8(mouvements::kMotifVenteEnAttente));
    b.lire(QStringLiteral("SELECT %1 AS folio").arg(folio.sql()));
    try {
        // The rows that come back are those of the closing SELECT: one row with the new folio id.
        // No row, or an id of 0 or less, becomes a DbErreur that the last catch logs and rethrows.
        const DbResultat ecrit = db_.transactionBloc(b);
        // Not read back: the screen says its own sentence, as for any failure of the database.
        if (ecrit.vide() || ecrit.lignes.first().entier(QStringLiteral("folio")) <= 0)
            throw DbErreur(DbErreur::Genre::refusee, QStringLiteral("Folio non créé"));
        return ecrit.lignes.first().entier(QStringLiteral("folio"));
    } catch (const RefusBloc& refus) {
        // Rolled back; the product is named from the stock as it is now.
        if (refus.refus() == QLatin1String(kRefusStock))
            throw StockInsuffisantException(
                messageStockInsuffisantAttente(produitNonCouvert(db_.executeur(), v.lignes)));
        // A guard the order does not explain: the database refused the write.
        journal::erreur("VenteEnAttenteService.creerVenteEnAttente", refus);
        // A RefusBloc does not leave this method as such: it becomes either the stock exception or
        // this DbErreur. An exception thrown from a catch block skips the catch that follows, so
        // this one is logged once.
        throw DbErreur(DbErreur::Genre::refusee, refus.message());
    } catch (const std::exception& e) {
        // The screen says what a database failure means for the order.
        journal::erreur("VenteEnAttenteService.creerVenteEnAttente", e);
        throw;
    }
}

ResultatAnnulation VenteEnAttenteService::annulerVenteEnAttente(qint64 folioId, bool force, bool caisseDuDemandeur) {
    // Kept outside the try so that its DroitRefuseException reaches the caller; inside, the catch
    // at the end would turn it into the general error sentence.
    const qint64 userId = droits::exigerUnDe(session_, {Droit::encaisserVentesEnAttente, Droit::journalCommandes},
                                             QStringLiteral("d'annuler une vente en attente"));
    // Empty when the caller did not ask for it or when the session has no register; no targeted
    // order can then match through its register.
    const std::optional<qint64> demandeurCaisseId = caisseDuDemandeur ? session_.caisseId() : std::optional<qint64>();
    // Forcing without being an administrator is not allowed.
    const bool forcer = force && session_.estAdmin();
    try {
        // A force request from someone who is not an administrator is not refused as such: it
        // simply goes through the ordinary ownership check.
        if (!forcer) {
            const DbResultat r = db_.query(
                QStringLiteral("SELECT cree_par, origine_commande, caisse_cible_id FROM folios WHERE id = :id"),
                {{QStringLiteral("id"), folioId}});
            if (r.lignes.isEmpty()) return {QStringLiteral("Vente introuvable."), false};
            const DbLigne& l = r.lignes.first();
            // A folio without a recorded author matches nobody, whatever number a null column
            // would read as.
            const bool createur =
                !l.estNull(QStringLiteral("cree_par")) && l.entier(QStringLiteral("cree_par")) == userId;
            const bool commandeServeur = l.texte(QStringLiteral("origine_commande")) == u"serveur";
            const bool sansCible = l.estNull(QStringLiteral("caisse_cible_id"));
            const bool cibleDuDemandeur =
                !sansCible && demandeurCaisseId && l.entier(QStringLiteral("caisse_cible_id")) == *demandeurCaisseId;
            // The creator may cancel, and so may others for a waiter's order that has no target
            // register or targets theirs. For an order aimed at register 2, a user on register 2
            // passes with caisseDuDemandeur set, while one on register 3 gets kMessagePropres. An
            // order of another origin is left to its creator.
            if (!createur && !(commandeServeur && (sansCible || cibleDuDemandeur))) return {kMessagePropres, false};
        }
        db_.transaction([&](SqlExecuteur& c) {
            // The status test inside the UPDATE lets one cancellation through: a second one
            // changes 0 rows and throws before any stock moves. Keep it ahead of the restocking,
            // because the read above runs outside this transaction and does not look at the
            // status.
            const DbResultat maj = c.executer(
                QStringLiteral("UPDATE folios SET statut = 'annule' WHERE id = :id AND statut = 'en_attente'"),
                {{QStringLiteral("id"), folioId}});
            // Throwing rolls the transaction back. This sentence goes to the log only, as the
            // caller receives kMessageErreurAnnulation.
            if (maj.lignesAffectees == 0) throw ErreurMetier(QStringLiteral("Vente introuvable ou déjà traitée"));
            const DbResultat lignes = c.executer(
                QStringLiteral("SELECT boisson_id, qte_livree FROM folio_lignes WHERE folio_id = :id ORDER BY id"),
                {{QStringLiteral("id"), folioId}});
            // One reference built from the folio id, shared by all the movements of this
            // cancellation.
            const QString reference = mouvements::referenceAnnulationVente(folioId);
            for (const DbLigne& l : lignes.lignes) {
                const Quantite q = l.quantite(QStringLiteral("qte_livree"));
                // What returns is the delivered quantity, so a line with nothing delivered is
                // skipped, as is one without a product, which has no stock to raise.
                if (q <= Quantite() || l.estNull(QStringLiteral("boisson_id"))) continue;
                const qint64 produit = l.entier(QStringLiteral("boisson_id"));
                // No stock guard is needed: q is above 0 here, so the stock can only rise. Stock
                // and movement go through the same executor c and are therefore committed or
                // rolled back together.
                changerStock(c, produit, ColonneStock::boutique, q, GardeStock::sansControle);
                ecrireMouvement(c, mouvementSimple(produit, QString::fromLatin1(mouvements::kEntree), q,
                                                   QString::fromUtf8(mouvements::kMotifAnnulationVenteEnAttente),
                                                   reference, std::nullopt, QString()));
            }
            return 0;
        });
        return {std::nullopt, true};
    } catch (const std::exception& e) {
        journal::erreur("annulerVenteEnAttente", e);
        return {kMessageErreurAnnulation, false};
    }
}

// Rebuilds the basket of a folio. Product details come from tarifs as they are now, but quantity,
// price and lot flag come from the line: an item ordered at 500 stays at 500 after its tariff
// rises to 550. The inner join leaves out a line whose product has no row in tarifs. A failed read
// is logged and rethrown, so an empty list means that no line matched.
QList<LigneVente> VenteEnAttenteService::getLignesVente(qint64 folioId) {
    QList<LigneVente> lignes;
    try {
        const DbResultat r = db_.query(
            QStringLiteral("SELECT t.id, t.nom, t.code_barre, t.reference, t.categorie, t.unite, t.emballage_id, "
                           "t.fournisseur_id, t.prix_achat, t.pv_standard, t.pv_special3, t.stock_actuel, "
                           "t.stock_magasin, t.stock_reserve, t.stock_minimum, t.vente_a_decouvert, t.actif, "
                           "t.disponible_jour, t.created_at, t.updated_at, t.origine, t.qte_par_casier, "
                           "t.vendu_au_poids, t.code_balance, fl.quantite AS ligne_quantite, "
                           "fl.prix_unitaire AS ligne_prix, fl.vente_en_lot AS ligne_lot "
                           "FROM folio_lignes fl JOIN tarifs t ON t.id = fl.boisson_id WHERE fl.folio_id = :id"),
            {{QStringLiteral("id"), folioId}});
        lignes.reserve(r.lignes.size());
        for (const DbLigne& l : r.lignes) {
            LigneVente v;
            // The whole row is handed over, which is why the line's own columns carry the ligne_
            // prefix: it keeps them apart from the product's.
            v.produit = StockProduit::fromJson(l);
            v.quantite = l.quantite(QStringLiteral("ligne_quantite"));
            v.prixUnitaire = l.montant(QStringLiteral("ligne_prix"));
            // The flag is compared as text, and anything other than "1" counts as a sale by the
            // unit.
            v.venteEnLot = l.texte(QStringLiteral("ligne_lot")) == u"1";
            lignes.append(v);
        }
    } catch (const std::exception& e) {
        journal::erreur("getLignesVente", e);
        throw;
    }
    return lignes;
}

// filtre and ordre are pasted into the SQL text, so they must stay literals written in this class;
// values go through params. Passing both to a single arg call replaces %1 and %2 in one pass. The
// name operation only labels the log entry, and the exception is passed on to the caller.
QList<CommandeServeur> VenteEnAttenteService::lireCommandes(const QString& filtre, const QString& ordre,
                                                            const SqlParams& params, const char* operation) {
    QList<CommandeServeur> commandes;
    try {
        const DbResultat r = db_.query(kCommandes.arg(filtre, ordre), params);
        commandes.reserve(r.lignes.size());
        for (const DbLigne& l : r.lignes) commandes.append(CommandeServeur::fromJson(l));
    } catch (const std::exception& e) {
        journal::erreur(operation, e);
        throw;
    }
    return commandes;
}

// One WHERE with OR, so an order the user both created and served appears once. The id settles the
// order of folios created at the same instant.
QList<CommandeServeur> VenteEnAttenteService::getMesCommandesServeur(qint64 userId) {
    return lireCommandes(QStringLiteral("(f.cree_par = :uid OR f.serveur_id = :uid)"),
                         QStringLiteral("f.created_at DESC, f.id DESC"), {{QStringLiteral("uid"), userId}},
                         "getMesCommandesServeur");
}

// Oldest first, so that orders can be printed in the order they arrived.
QList<CommandeServeur> VenteEnAttenteService::getCommandesServeurAImprimer() {
    return lireCommandes(QStringLiteral("f.origine_commande = 'serveur' AND f.commande_imprimee_auto_at IS NULL"),
                         QStringLiteral("f.created_at ASC, f.id ASC"), {}, "getCommandesServeurAImprimer");
}

// The LIMIT travels in the ordre argument because the query ends with it. An order leaves this
// list as soon as it is no longer pending, even if it was printed recently.
QList<CommandeServeur> VenteEnAttenteService::getCommandesServeurImprimees() {
    return lireCommandes(QStringLiteral("f.origine_commande = 'serveur' AND f.commande_imprimee_auto_at IS NOT NULL"),
                         QStringLiteral("f.commande_imprimee_auto_at DESC, f.id DESC LIMIT 50"), {},
                         "getCommandesServeurImprimees");
}

// The time is the database server's, not the workstation's. The update does not test for an
// earlier mark: a second call replaces the time and moves the order back to the top of the printed
// list.
void VenteEnAttenteService::marquerCommandeImprimeeAuto(qint64 folioId) {
    try {
        db_.query(QStringLiteral("UPDATE folios SET commande_imprimee_auto_at = NOW() WHERE id = :id"),
                  {{QStringLiteral("id"), folioId}});
    } catch (const std::exception& e) {
        journal::erreur("marquerCommandeImprimeeAuto", e);
    }
}
