/*
 * Lists the sales waiting to be paid, lets one user reserve a sale, and settles a group of sales
 * with a single payment. A reservation lives in the folio row as a user id and a server timestamp,
 * and lapses by age if it is not released. A cashing goes from encaisser, which settles the client
 * and whether change is owed, to _encaisserGroupe, which checks rights and amounts and opens the
 * write. Inside that write the sales are closed first, their stored total is settled next, and the
 * balance, payment folio and payment rows come last.
 */
#include "services/encaissement/caisse_encaissement_service.h"

#include "core/utils/bornes_saisie.h"
#include "platform/journal.h"
#include "services/retours/avoirs_service.h"
#include "services/caisse/ecriture_caisse.h"
#include "services/clients/clients_service.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"
#include "services/commun/echec_enregistrement.h"
#include "services/commun/ecriture_avoir.h"
#include "services/commun/ecriture_lignes_vente.h"
#include "services/commun/ecriture_reglement.h"
#include "services/commun/reglement.h"

#include <QSet>

#include <algorithm>

namespace {

// A lock is live while it was taken or renewed within the last 10 minutes of the server's clock.
const QString kVerrouVivant = QStringLiteral("f.verrouillee_depuis >= NOW() - INTERVAL 10 MINUTE");

// The payment folio is inserted already closed, with both dates from the server's clock, so the
// list of pending sales does not pick it up.
const QString kInsererEncaissement = QStringLiteral(
    "INSERT INTO folios (client_id, client_nom_cache, cree_par, agent_nom_cache, caisse_id, statut, type_folio, "
    "montant_total, remise, montant_paye, mode_paiement, vers_compte, solde_utilise, dette_reglee, date_fermeture, "
    "date_encaissement) VALUES (:client, :cnom, :uid, :agent, :caisse, 'ferme', 'encaissement', :total, :remise, "
    ":paye, :mode, :vers, :solde, :dette, NOW(), NOW())");
// Who cashes in, as the payment folio names them.
struct AuteurEncaissement {
    qint64 userId = 0;
    QString nom;
    // Empty when the session has no till; the folio is then written without one.
    std::optional<qint64> caisseId;
};

// Drops repeated ids and keeps the order of first appearance. The close compares the number of ids
// with the number of rows changed: 7, 7, 9 would count three ids for two rows and be refused as
// already handled.
QList<qint64> ventesDistinctes(const QList<qint64>& venteIds) {
    QList<qint64> ids;
    QSet<qint64> vus;
    for (qint64 id : venteIds)
        if (!vus.contains(id)) {
            vus.insert(id);
            ids.append(id);
        }
    return ids;
}

// Checked before the transaction opens, so a negative amount is refused before any sale is closed.
void exigerMontantsPositifs(const EncaissementGroupe& g) {
    for (const Montant m : {g.detteReglee, g.montantCarte, g.montantEspeces, g.montantMobile, g.montantPaye, g.remise,
                            g.soldeUtilise, g.versCompte})
        if (m < Montant()) throw EncaissementException(QStringLiteral("Un montant de l'encaissement est négatif."));
}

// The status-guarded close: one sale no longer pending and the whole group is left to whoever took it.
void fermerVentesGroupe(SqlExecuteur& c, const QString& in, const SqlParams& pIds, qsizetype nombre) {
    // Runs before the total is read: the update locks the rows it changes, so the sum that follows
    // is taken on sales this transaction holds. With three ids and only two still pending, the
    // count is 2 and the exception abandons all three. The reservation is not looked at here; the
    // status alone decides.
    const DbResultat ferme =
        c.executer(QStringLiteral("UPDATE folios SET statut = 'ferme' WHERE id IN (%1) AND statut = 'en_attente' "
                                  "AND type_folio = 'commande'")
                       .arg(in),
                   pIds);
    if (ferme.lignesAffectees != quint64(nombre)) throw VentesDejaTraiteesException();
}

// The settlement of the sales' stored total, refused when its rest or its kept change has no account.
reglement::Reglement reglerGroupe(SqlExecuteur& c, const QString& in, const SqlParams& pIds,
                                  const EncaissementGroupe& g, bool credit) {
    const bool avecClient = g.clientId.has_value();
    // The amount due comes from the stored folios, not from a figure sent by the screen.
    const DbResultat somme = c.executer(
        QStringLiteral("SELECT COALESCE(SUM(montant_total), 0) AS total FROM folios WHERE id IN (%1)").arg(in), pIds);
    const Montant total = somme.lignes.isEmpty() ? Montant() : somme.lignes.first().montant(QStringLiteral("total"));
    reglement::Entree e;
    // The discount cannot push the total below 0: 100 less 130 gives 0. The inner max keeps the
    // upper bound from falling under the lower one, which std::clamp requires; a stored total of
    // -5 therefore gives 0.
    e.total = std::clamp(total - g.remise, Montant(), std::max(total, Montant()));
    e.creditDisponible = g.soldeUtilise;
    e.detteIncluse = g.detteReglee;
    e.recu = g.montantPaye;
    e.especes = g.montantEspeces;
    e.mobile = g.montantMobile;
    e.carte = g.montantCarte;
    e.garde = g.versCompte;
    e.credit = credit;
    const reglement::Reglement r = reglement::regler(e);
    // An unpaid rest that no account carries would be a debt of nobody's.
    if (credit && !avecClient && r.reste > Montant())
        throw EncaissementException(QStringLiteral(
            "Un encaissement à crédit doit être rattaché à un compte client : il n'a pas été enregistré."));
    // What stays on account comes out of what was handed over beyond the amount due.
    if (avecClient && g.versCompte > r.tropPercu)
        throw EncaissementException(
            QStringLiteral("Le montant mis sur le compte dépasse ce que le client a versé en trop : l'encaissement n'a "
                           "pas été enregistré."));
    return r;
}

// The balance, the payment folio, its link to the sales, its payment rows and the walk-in's change credit
// note in one block.
EncaissementEcrit ecrireEncaissement(SqlExecuteur& c, const QString& in, const SqlParams& pIds,
                                     const EncaissementGroupe& g, const reglement::Reglement& r,
                                     const AuteurEncaissement& auteur, const std::optional<AvoirMonnaie>& avoirMonnaie,
                                     const SessionUtilisateur& session) {
    const bool credit = g.modePaiement == QLatin1String(vente::kModeCredit);
    const QString mode = vente::modePaiementStocke(g.modePaiement, g.montantEspeces, g.montantMobile, g.montantCarte);
    const bool avecClient = g.clientId.has_value();
    const Montant net = r.total;
    // The statements below are gathered in the block and reach the server together at executer. An
    // id created on the way is not yet known here, which is why it is passed on as an SQL
    // expression instead of a number.
    BlocSql bloc;
    // The credit shown may have been used by another sale meanwhile.
    if (avecClient)
        mouvementerSolde(bloc, *g.clientId,
                         {.creditUtilise = g.soldeUtilise,
                          .impaye = r.impaye(credit),
                          .detteReglee = g.detteReglee,
                          .garde = g.versCompte});
    // Without a client no balance moves, so the three account columns are written as 0 whatever
    // the request held; the folio then agrees with what was really moved.
    bloc.ecrire(kInsererEncaissement, {{QStringLiteral("client"), g.clientId},
                                       {QStringLiteral("cnom"), nulSiVide(g.clientNom.trimmed())},
                                       {QStringLiteral("uid"), auteur.userId},
                                       {QStringLiteral("agent"), nulSiVide(auteur.nom)},
                                       {QStringLiteral("caisse"), auteur.caisseId},
                                       {QStringLiteral("total"), net},
                                       {QStringLiteral("remise"), g.remise},
                                       {QStringLiteral("paye"), g.montantPaye},
                                       {QStringLiteral("mode"), mode},
                                       {QStringLiteral("vers"), avecClient ? g.versCompte : Montant()},
                                       {QStringLiteral("solde"), avecClient ? g.soldeUtilise : Montant()},
                                       {QStringLiteral("dette"), avecClient ? g.detteReglee : Montant()}});
    // Kept right after the folio's insert, because the link to the sales, the payment rows, the
    // credit note and the final read all refer to it.
    const IdBloc encaissement = bloc.garderId(QStringLiteral("encaissement"));
    bloc.ecrire(QStringLiteral("UPDATE folios SET encaissement_id = %1 WHERE id IN (%2)").arg(encaissement.sql(), in),
                pIds);
    ecrirePaiements(bloc, encaissement, net, r.parts);
    std::optional<IdBloc> avoir;
    // Only a walk-in gets a note for the change; a client with an account has the same amount
    // moved on the balance above.
    if (!avecClient && avoirMonnaie && avoirMonnaie->montant > Montant())
        avoir = ecrireAvoirMonnaie(bloc, *avoirMonnaie, encaissement, session);
    // Brings both new ids back in one row, with a NULL in the second column when no note was
    // written.
    bloc.lire(QStringLiteral("SELECT %1 AS encaissement, %2 AS avoir")
                  .arg(encaissement.sql(), avoir ? avoir->sql() : QStringLiteral("NULL")));
    DbResultat ecrit;
    try {
        ecrit = bloc.executer(c);
    } catch (const RefusBloc& refus) {
        // A refusal other than the spent credit is reported as a missing client account. A new
        // kind of refusal added to the block would need its own branch here.
        if (refus.refus() == QLatin1String(kRefusCreditUtilise))
            throw EncaissementException(vente::messageCreditClientUtilise());
        throw EncaissementException(
            QStringLiteral("Le compte client n°%1 n'existe plus : l'encaissement n'a pas été enregistré.")
                .arg(g.clientId.value_or(0)));
    }
    EncaissementEcrit e;
    e.id = ecrit.vide() ? 0 : ecrit.lignes.first().entier(QStringLiteral("encaissement"));
    // Thrown while still inside the caller's write, so a payment without an id is not returned as
    // a success.
    if (e.id <= 0) throw EncaissementException(QStringLiteral("Encaissement non créé"));
    if (!ecrit.lignes.first().estNull(QStringLiteral("avoir")))
        e.avoirId = ecrit.lignes.first().entier(QStringLiteral("avoir"));
    return e;
}

}  // namespace

QList<VenteAEncaisser> CaisseEncaissementService::getVentesEnAttente(std::optional<qint64> caisseId,
                                                                     const QString& routage) {
    QList<VenteAEncaisser> ventes;
    try {
        SqlParams params;
        QString filtre;
        // With "choisie", a till sees the sales aimed at it and those aimed at no till, and a
        // session without a till sees only the latter. Any other routing value leaves the list
        // unfiltered.
        if (routage == u"choisie") {
            if (caisseId) {
                filtre = QStringLiteral(" AND (f.caisse_cible_id = :caisse OR f.caisse_cible_id IS NULL)");
                params.insert(QStringLiteral("caisse"), *caisseId);
            } else {
                filtre = QStringLiteral(" AND f.caisse_cible_id IS NULL");
            }
        }
        // The live-lock test stands both in the CASE and in the join, so an expired reservation
        // shows neither an id nor a name. The oldest sales come first, and the id settles equal
        // times so the order stays stable.
        const DbResultat r = db_.query(
            QStringLiteral(
                "SELECT f.id, f.created_at, f.montant_total, "
                "COALESCE(c.nom, f.client_nom_cache, 'Client de passage') AS client_nom, "
                "CASE WHEN %1 THEN f.verrouillee_par END AS verrouillee_par, "
                "v.nom AS verrouillee_par_nom, COALESCE(f.agent_nom_cache, u.nom) AS vendeur_nom, "
                "COALESCE(f.serveur_nom_cache, s.nom) AS serveur_nom "
                "FROM folios f LEFT JOIN clients c ON c.id = f.client_id "
                "LEFT JOIN utilisateurs v ON v.id = f.verrouillee_par AND %1 "
                "LEFT JOIN utilisateurs u ON u.id = f.cree_par LEFT JOIN utilisateurs s ON s.id = f.serveur_id "
                "WHERE f.statut = 'en_attente'%2 ORDER BY f.created_at ASC, f.id ASC")
                .arg(kVerrouVivant, filtre),
            params);
        ventes.reserve(r.lignes.size());
        for (const DbLigne& l : r.lignes) ventes.append(VenteAEncaisser::fromJson(l));
    } catch (const std::exception& e) {
        journal::erreur("getVentesEnAttente", e);
        throw;
    }
    return ventes;
}

// Reserves the sale with one conditional update instead of a read followed by a write, so two
// users asking together cannot both get it. Missing rights throw, while a refused or failed
// selection comes back as false with a sentence to show.
ResultatSelection CaisseEncaissementService::selectionner(qint64 folioId) {
    const qint64 userId =
        droits::exiger(session_, Droit::encaisserVentesEnAttente, QStringLiteral("d'encaisser les ventes en attente"));
    try {
        // The row is taken when it is free, already held by this user, undated or expired. A
        // colleague's lock from 10:00 still refuses at 10:05 and gives way at 10:11. The undated
        // case needs its own test, because NOT of a comparison with NULL is NULL, not true.
        const DbResultat maj =
            db_.query(QStringLiteral("UPDATE folios f SET f.verrouillee_par = :uid, f.verrouillee_depuis = NOW() "
                                     "WHERE f.id = :id AND f.statut = 'en_attente' AND (f.verrouillee_par IS NULL "
                                     "OR f.verrouillee_par = :uid OR f.verrouillee_depuis IS NULL OR NOT (%1))")
                          .arg(kVerrouVivant),
                      {{QStringLiteral("id"), folioId}, {QStringLiteral("uid"), userId}});
        if (maj.lignesAffectees > 0) return {true, {}};
        // Reached only when the update changed nothing; this read just finds the reason to show.
        const DbResultat r = db_.query(
            QStringLiteral("SELECT f.statut, u.nom FROM folios f LEFT JOIN utilisateurs u ON u.id = f.verrouillee_par "
                           "WHERE f.id = :id"),
            {{QStringLiteral("id"), folioId}});
        if (r.lignes.isEmpty()) return {false, QStringLiteral("Cette vente n'existe plus.")};
        const DbLigne& l = r.lignes.first();
        if (l.texte(QStringLiteral("statut")) != u"en_attente")
            return {false, QStringLiteral("Cette vente vient d'être traitée (encaissée ou annulée).")};
        // The name is empty when the holder has no matching user row, hence the neutral wording.
        const QString nom = l.texte(QStringLiteral("nom"));
        return {false, QStringLiteral("Cette vente est en cours de traitement par %1.")
                           .arg(nom.isEmpty() ? QStringLiteral("un collègue") : nom)};
    } catch (const std::exception& e) {
        journal::erreur("selectionner", e);
        return {false, QStringLiteral("Erreur lors de la sélection.")};
    }
}

void CaisseEncaissementService::deselectionner(qint64 folioId) {
    const qint64 userId =
        droits::exiger(session_, Droit::encaisserVentesEnAttente, QStringLiteral("d'encaisser les ventes en attente"));
    try {
        // The user condition keeps one user from releasing a colleague's lock. A database failure
        // is only logged, since a lock left behind expires by itself after 10 minutes.
        db_.query(QStringLiteral("UPDATE folios SET verrouillee_par = NULL, verrouillee_depuis = NULL "
                                 "WHERE id = :id AND verrouillee_par = :uid"),
                  {{QStringLiteral("id"), folioId}, {QStringLiteral("uid"), userId}});
    } catch (const std::exception& e) {
        journal::erreur("deselectionner", e);
    }
}

std::optional<qint64> CaisseEncaissementService::encaisserGroupe(const EncaissementGroupe& g) {
    // This entry prepares no credit note, so change left by a walk-in gets none through it.
    const auto e = _encaisserGroupe(g, std::nullopt);
    return e ? std::optional<qint64>(e->id) : std::nullopt;
}

std::optional<EncaissementEcrit> CaisseEncaissementService::_encaisserGroupe(
    const EncaissementGroupe& g, const std::optional<AvoirMonnaie>& avoirMonnaie) {
    const QList<qint64> ids = ventesDistinctes(g.venteIds);
    // An empty group ends here, before the rights check, with no result and no exception.
    if (ids.isEmpty()) return std::nullopt;
    const qint64 auteur = droits::exiger(session_, droits::kEncaisserVentesEnAttente,
                                         QStringLiteral("d'encaisser les ventes en attente"));
    exigerMontantsPositifs(g);

    // Read once, so the till given to the write and the till stored on the folio are the same.
    const std::optional<qint64> caisseId = session_.caisseId();

    const bool credit = g.modePaiement == QLatin1String(vente::kModeCredit);
    try {
        return caisse::ecrire(db_, caisseId, [&](SqlExecuteur& c) -> std::optional<EncaissementEcrit> {
            SqlParams pIds;
            const QString in = listeParametres(QStringLiteral("v"), ids, pIds);
            // The order is fixed: close the sales, settle their total, then write the payment.
            // Each step relies on the one before, and an exception from any of them leaves the
            // lambda instead of returning a result.
            fermerVentesGroupe(c, in, pIds, ids.size());
            const reglement::Reglement r = reglerGroupe(c, in, pIds, g, credit);
            return ecrireEncaissement(c, in, pIds, g, r, {auteur, session_.userNomComplet(), caisseId}, avoirMonnaie,
                                      session_);
        });
    } catch (const VentesDejaTraiteesException& e) {
        // The first matching handler wins, so those that rethrow unchanged must stay above the
        // general ErreurMetier one, which would otherwise change their type.
        journal::erreur("CaisseEncaissementService.encaisserGroupe", e);
        throw;
    } catch (const EncaissementException& e) {
        journal::erreur("CaisseEncaissementService.encaisserGroupe", e);
        throw;
    } catch (const CaisseVerrouilleeException& e) {
        journal::erreur("CaisseEncaissementService.encaisserGroupe", e);
        throw;
    } catch (const DbErreur& e) {
        // The screen says what a database failure means for the cashing; the server's text is logged.
        journal::erreur("CaisseEncaissementService.encaisserGroupe", e);
        throw;
    } catch (const ErreurMetier& e) {
        journal::erreur("CaisseEncaissementService.encaisserGroupe", e);
        // Other business refusals take the cashing's own type and keep their sentence, so callers
        // can handle them alike.
        throw EncaissementException(e.message());
    } catch (const std::exception& e) {
        // No sentence of ours: the screen says the cashing failed, the text stays in the log.
        journal::erreur("CaisseEncaissementService.encaisserGroupe", e);
        throw;
    }
}

// Takes the group by value because a credit cashing may fill in its client id below.
ResultatEncaissement CaisseEncaissementService::encaisser(EncaissementGroupe g, const Horloge& horloge) {
    ResultatEncaissement r;
    const bool credit = g.modePaiement == QLatin1String(vente::kModeCredit);
    // The typed name is printed on the receipt and the credit note.
    if (const auto refus = bornes::refusControle(QStringLiteral("Nom du client"), g.clientNom.trimmed()))
        throw EncaissementException(*refus);
    if (credit && !g.clientId && !g.venteIds.isEmpty()) {
        // A client without a stored id would leave the unpaid rest on no account.
        try {
            // Runs before the cashing's transaction opens. From here on the group counts as having
            // an account, so the unpaid rest can be added to this client's balance.
            g.clientId = ClientsService(db_, session_).trouverOuCreerClient(g.clientNom, QString()).id;
        } catch (const DbErreur& e) {
            // A link gone is said as such; any other failure is the cashing's own refusal.
            if (enregistrement::estInjoignable(e)) throw;
            throw EncaissementException(QStringLiteral(
                "Le compte du client n'a pas pu être créé : l'encaissement à crédit n'a pas été enregistré."));
        }
    }
    // The change a walk-in leaves with the shop: its note is written in the cashing's transaction.
    r.avoirDu = !credit && g.versCompte > Montant() && !g.clientId;
    AvoirsService avoirs(db_, session_, horloge);
    std::optional<AvoirMonnaie> avoir;
    // Nothing is prepared for an empty group, since no payment will follow to attach the note to.
    if (r.avoirDu && !g.venteIds.isEmpty()) avoir = avoirs.preparerAvoirMonnaie(g.clientNom, g.versCompte);
    const auto ecrit = _encaisserGroupe(g, avoir);
    // The empty group: the result goes back without a payment id, though avoirDu may already be
    // set.
    if (!ecrit) return r;
    r.id = ecrit->id;
    // Reading avoir is valid here: a note id comes back only when a prepared note was passed in.
    if (ecrit->avoirId) r.avoir = avoirs.lireAvoirMonnaie(*ecrit->avoirId, *avoir, ecrit->id);
    return r;
}
