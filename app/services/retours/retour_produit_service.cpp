/*
 * Records customer returns, cancels them and reads them back for lists, summaries and tickets. A
 * return is a group of rows in `retour_produit`, one per product, sharing the id of the first row
 * as groupe_id, and the other methods find it by that number. Saving puts the goods into the shop
 * stock, writes the movements and, for an account refund, lowers the client's balance; cancelling
 * marks the group and reverses those effects. Both go through the register's write gate and weigh
 * the return's time against register closings. The history list and its summary share one filter
 * builder, so they select the same rows.
 */
#include "services/retours/retour_produit_service.h"

#include "models/lecture_ligne.h"
#include "models/mouvements_stock.h"
#include "platform/journal.h"
#include "services/caisse/ecriture_caisse.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"
#include "services/commun/ecriture_mouvement.h"
#include "services/commun/ecriture_reglement.h"

#include <algorithm>
#include <limits>

namespace {

// Every return of a group shares this status; NULL reads as valid.
bool estAnnule(const DbLigne& l) { return l.texte(QStringLiteral("statut")) == QLatin1String(retours::kAnnule); }

// Needs a query that joins `clients` under the alias c. With a left join, a return without a
// client, or whose client was deleted, gets the fixed text.
const QString kNomClient = QStringLiteral("COALESCE(c.nom, 'Client de passage')");

}  // namespace

RetourProduitService::RetourProduitService(DatabaseService& db, const SessionUtilisateur& session,
                                           const Horloge& horloge)
    : db_(db), session_(session), horloge_(horloge) {}

// Returns the group number, or nothing for an empty list. Input is checked in full before the
// write block opens, so a bad third line does not leave the first two stored. Refusals made before
// the try are thrown without a journal entry; those raised inside the write are logged and
// rethrown.
std::optional<qint64> RetourProduitService::saveRetour(std::optional<qint64> clientId, const QDate& jour,
                                                       const QList<LigneRetour>& lignes, const QString& mode,
                                                       const QString& notes, std::optional<qint64> serveurId,
                                                       const QString& serveurNom) {
    // Comes before the check of the user's right, so an empty list yields nothing whoever is
    // signed in.
    if (lignes.isEmpty()) return std::nullopt;
    const qint64 userId = droits::exiger(session_, Droit::retourProduit, QStringLiteral("d'enregistrer un retour"));
    // The two accepted modes drive the rest: cash is tested against the latest closing, account
    // moves the client's balance.
    if (mode != QLatin1String(retours::kEspeces) && mode != QLatin1String(retours::kCompte))
        throw RetourRefuseException(QStringLiteral("Mode de remboursement inconnu."));
    Montant total;
    for (const LigneRetour& l : lignes) {
        // A zero or negative quantity refuses the whole return, where a product exchange would
        // just drop the line.
        if (l.quantite <= Quantite())
            throw RetourRefuseException(
                QStringLiteral("La quantité retournée de « %1 » doit être positive.").arg(l.produit.nom));
        // A price of zero is allowed; it brings the goods back into stock without refunding
        // anything.
        if (l.prixUnitaire < Montant())
            throw RetourRefuseException(
                QStringLiteral("Le prix unitaire de « %1 » ne peut pas être négatif.").arg(l.produit.nom));
        // Used for the account movement alone. It sums the same price times quantity stored on
        // each row, which is what annulerRetour adds up again when reversing.
        total += l.prixUnitaire * l.quantite;
    }
    const std::optional<qint64> caisseId = session_.caisseId();

    // The day the cashier picked, at the moment of validation (whole seconds, as the column keeps them).
    // A return of the server's day is kept inside the server's clock, as the closings are, whatever the
    // post's clock says: never after the server's now (a post running ahead would put it after a closing
    // that counted it), never at or before the register's latest closing (a post running behind would
    // put it before a closing that did not). An earlier day keeps that day.
    const QDateTime maintenant = horloge_.maintenant();
    // Dropping the milliseconds matters for the comparisons below: a time such as 18:00:00.400
    // would count as after a closing at 18:00:00, yet be stored as the same second.
    const QTime heure = QTime(maintenant.time().hour(), maintenant.time().minute(), maintenant.time().second());
    const QString note = notes.trimmed();
    try {
        return caisse::ecrire(db_, caisseId, [&](SqlExecuteur& c) {
            // Read inside the write block, so the bounds below rest on the server's time at the
            // moment of writing, not on the time the screen was opened.
            const QDateTime serveur = caisse::maintenantServeur(c);
            // An invalid day falls back to the server's date. The time of day comes from this post
            // in both cases, which is why it may need correcting.
            QDateTime quand(jour.isValid() ? jour : serveur.date(), heure);
            // Without a register there is no closing to respect, and neither the shift nor the
            // cash refusal below applies.
            const std::optional<QDateTime> arret =
                caisseId ? CaisseLecture::dernierArret(c, *caisseId) : std::optional<QDateTime>();
            if (!(quand.date() < serveur.date())) {
                // With the server at 14:05:00 and a post at 14:20:00, the return is dated
                // 14:05:00. A day picked in the future is brought back to the server's now as
                // well. In the other direction, with a closing at 18:00:00, the server at 18:00:05
                // and a post at 17:55:00, the time becomes 18:00:01. An account refund on an
                // earlier day passes through unchanged, even before a closing, as the refusal
                // below concerns cash.
                quand = std::min(quand, serveur);
                // The gate refused the closing's own second: the one after it is still the server's past.
                if (arret && !(quand > *arret)) quand = std::min(arret->addSecs(1), serveur);
            }
            // A cash refund dated at or before the register's latest closing would fall in no session.
            if (mode == QLatin1String(retours::kEspeces) && arret && !(quand > *arret))
                throw RetourRefuseException(
                    QStringLiteral("La caisse a été arrêtée le %1 : un remboursement en espèces ne peut plus "
                                   "être daté avant cet arrêt. Choisissez une date postérieure.")
                        .arg(arret->toString(QStringLiteral("dd/MM/yyyy à HH:mm:ss"))));
            // Empty for the first insert, since the group number is that row's own id and is not
            // known yet. Rows 41, 42 and 43 all end up with groupe_id 41.
            std::optional<qint64> groupe;
            for (const LigneRetour& l : lignes) {
                // The fields other than the product, quantity, price and amount are the same on
                // each row of the group. annulerRetour relies on this when it reads the register,
                // author, mode, client and date from the first row alone.
                const DbResultat r = c.executer(
                    QStringLiteral(
                        "INSERT INTO retour_produit (groupe_id, client_id, boisson_id, quantite, "
                        "prix_unitaire, montant, mode_remboursement, notes, caisse_id, cree_par, serveur_id, "
                        "serveur_nom_cache, created_at) VALUES (:groupe, :client, :boisson, :quantite, "
                        ":prix, :montant, :mode, :notes, :caisse, :cp, :serveur, :snom, :date)"),
                    {{QStringLiteral("groupe"), groupe},
                     {QStringLiteral("client"), clientId},
                     {QStringLiteral("boisson"), l.produit.id},
                     {QStringLiteral("quantite"), l.quantite},
                     {QStringLiteral("prix"), l.prixUnitaire},
                     {QStringLiteral("montant"), l.prixUnitaire * l.quantite},
                     {QStringLiteral("mode"), mode},
                     {QStringLiteral("notes"), note},
                     {QStringLiteral("caisse"), caisseId},
                     {QStringLiteral("cp"), userId},
                     {QStringLiteral("serveur"), serveurId},
                     {QStringLiteral("snom"), nulSiVide(serveurNom.trimmed())},
                     {QStringLiteral("date"), quand}});
                const qint64 id = qint64(r.dernierId);
                // Runs once, on the first row, which is then updated to point to itself.
                // getTicketPourReimpression depends on this: it looks up the row whose id equals
                // the group number.
                if (!groupe) {
                    groupe = id;
                    c.executer(QStringLiteral("UPDATE retour_produit SET groupe_id = :id WHERE id = :id"),
                               {{QStringLiteral("id"), id}});
                }
                // Goods coming back are added without a stock check, so the result is not tested.
                changerStock(c, l.produit.id, ColonneStock::boutique, l.quantite, GardeStock::sansControle);
                // The reference uses the row's own id, so each product of a group has its own
                // reference, whereas a cancellation uses the group number for all its movements.
                ecrireMouvement(c, mouvementSimple(l.produit.id, QString::fromLatin1(mouvements::kEntree), l.quantite,
                                                   QString::fromUtf8(mouvements::kMotifRetourClient),
                                                   mouvements::referenceRetour(id), userId, session_.userNomComplet()));
            }
            // The negative sign lowers what the client owes: a return of 3000 moves the balance by
            // -3000, and cancelling it moves it by +3000. A cash return leaves the balance alone.
            if (mode == QLatin1String(retours::kCompte) && clientId && total > Montant())
                mouvementerSolde(c, *clientId, -total);
            return groupe;
        });
    } catch (const std::exception& e) {
        journal::erreur("RetourProduitService.saveRetour", e);
        throw;
    }
}

// Refusals come back as a message with false, and success as no message with true. A missing right
// is the exception: it is checked outside the try and thrown.
ResultatAnnulationRetour RetourProduitService::annulerRetour(qint64 groupeId) {
    const qint64 userId = droits::exiger(session_, Droit::annulerRetour, QStringLiteral("d'annuler un retour"));
    // The default result, returned both for an unknown group and for a failure that was logged, so
    // the caller gets the same answer in the two cases.
    ResultatAnnulationRetour refus;
    try {
        // Read before the write block because the register to open it with is found in these rows.
        // The state seen here may be out of date by then, so the status is judged again inside.
        const DbResultat groupe =
            db_.query(QStringLiteral("SELECT * FROM retour_produit WHERE groupe_id = :g ORDER BY id"),
                      {{QStringLiteral("g"), groupeId}});
        if (groupe.vide()) return refus;
        const DbLigne& premier = groupe.lignes.first();
        // A quick answer for the common case; the update inside the write block is what decides
        // between two posts.
        if (estAnnule(premier)) return {QStringLiteral("Ce retour est déjà annulé."), false};
        // An administrator may cancel anyone's return, other users just their own. An author that
        // is missing or not a number counts as someone else's.
        if (!session_.estAdmin()) {
            bool ok = false;
            const qint64 auteur = premier.texte(QStringLiteral("cree_par")).toLongLong(&ok);
            if (!ok || auteur != userId)
                return {QStringLiteral("Vous ne pouvez annuler que vos propres opérations."), false};
        }
        // The register is the one the return was recorded on, not the one of the user cancelling
        // it. A NULL or unreadable value means no register.
        bool caisseLue = false;
        const qint64 caisseLu = premier.texte(QStringLiteral("caisse_id")).toLongLong(&caisseLue);
        const std::optional<qint64> caisse = caisseLue ? std::optional(caisseLu) : std::nullopt;
        const QDateTime lue = premier.dateHeure(QStringLiteral("created_at"));
        // An unreadable date is replaced by the present time, and that value is what the closing
        // test below receives.
        const QDateTime date = lue.isValid() ? lue : horloge_.maintenant();
        // The client's row is read again with FOR UPDATE before being charged. The lock holds
        // until the transaction ends, so the client cannot be deleted between that check and the
        // change of balance.
        const std::optional<QString> client = premier.valeur(QStringLiteral("client_id"));
        const bool compte = premier.texte(QStringLiteral("mode_remboursement")) == QLatin1String(retours::kCompte);
        Montant total;
        // Adds the stored amounts instead of multiplying prices again, so the reversal matches
        // what was recorded.
        for (const DbLigne& l : groupe.lignes) total += l.montant(QStringLiteral("montant"));

        // The return's register first: a closing either counted the return or comes after this.
        return caisse::ecrire(db_, caisse, [&](SqlExecuteur& c) -> ResultatAnnulationRetour {
            // Tested inside the write block, once the register is held, and before anything is
            // changed: a return already counted by a closing must keep its figures.
            if (CaisseLecture::operationCouverte(c, caisse, date))
                return {QStringLiteral(
                            "Ce retour a déjà été pris en compte par un arrêt de caisse, il ne peut plus être annulé."),
                        false};
            // Judged by the rows it changed: of two posts cancelling at once, only the first reverses.
            const DbResultat marque =
                c.executer(QStringLiteral("UPDATE retour_produit SET statut = 'annule' WHERE groupe_id = :g "
                                          "AND COALESCE(statut, 'valide') <> 'annule'"),
                           {{QStringLiteral("g"), groupeId}});
            // Zero rows changed means another post marked the group after it was read above.
            // Leaving here, ahead of the loop, is what stops the stock and the balance from being
            // reversed twice.
            if (marque.lignesAffectees == 0) return {QStringLiteral("Ce retour est déjà annulé."), false};
            for (const DbLigne& l : groupe.lignes) {
                const qint64 produit = l.entier(QStringLiteral("boisson_id"));
                const Quantite q = l.quantite(QStringLiteral("quantite"));
                // A row without a product or with no quantity has no stock to take back; its
                // amount still counts in the total.
                if (produit == 0 || q.estNulle()) continue;
                // What came back goes out again, whatever was sold since.
                changerStock(c, produit, ColonneStock::boutique, -q, GardeStock::sansControle);
                // The movement takes the positive quantity, since kSortie already gives the
                // direction, while the stock change takes the negated one.
                ecrireMouvement(c, mouvementSimple(produit, QString::fromLatin1(mouvements::kSortie), q,
                                                   QString::fromUtf8(mouvements::kMotifAnnulationRetour),
                                                   mouvements::referenceAnnulationRetour(groupeId), userId,
                                                   session_.userNomComplet()));
            }
            // A client deleted since has no account left to charge back.
            if (compte && client && total > Montant() &&
                !c.executer(QStringLiteral("SELECT id FROM clients WHERE id = :id FOR UPDATE"),
                            {{QStringLiteral("id"), *client}})
                     .vide())
                mouvementerSolde(c, client->toLongLong(), total);
            return {std::nullopt, true};
        });
    } catch (const CaisseVerrouilleeException& e) {
        // A locked register is an expected refusal, so its message is handed to the user. The
        // other failures are logged and answered with the default result, not rethrown as
        // saveRetour does.
        journal::erreur("RetourProduitService.annulerRetour", e);
        return {e.message(), false};
    } catch (const std::exception& e) {
        journal::erreur("RetourProduitService.annulerRetour", e);
        return refus;
    }
}

// Inactive clients are left out, so no new return can be put on their account from this list;
// their past returns still show their name, as the history does not test `actif`.
QList<Client> RetourProduitService::getClients() {
    try {
        const DbResultat r = db_.query(QStringLiteral(
            "SELECT id, nom, telephone, adresse, type_client, solde, actif FROM clients WHERE actif = 1 ORDER BY nom"));
        QList<Client> clients;
        for (const DbLigne& l : r.lignes) clients.append(Client::fromJson(l));
        return clients;
    } catch (const std::exception& e) {
        journal::erreur("RetourProduitService.getClients", e);
        throw;
    }
}

// Inactive products are left out of the choice, though old returns still display them through
// getDetailRetour.
QList<StockProduit> RetourProduitService::getProduits() {
    try {
        const DbResultat r = db_.query(
            QStringLiteral("SELECT id, nom, code_barre, reference, categorie, unite, emballage_id, fournisseur_id, "
                           "prix_achat, pv_standard, pv_special3, stock_actuel, stock_magasin, stock_reserve, "
                           "stock_minimum, vente_a_decouvert, actif, disponible_jour, created_at, updated_at, origine, "
                           "qte_par_casier, vendu_au_poids, code_balance FROM tarifs WHERE actif = 1 ORDER BY nom"));
        QList<StockProduit> produits;
        for (const DbLigne& l : r.lignes) produits.append(StockProduit::fromJson(l));
        return produits;
    } catch (const std::exception& e) {
        journal::erreur("RetourProduitService.getProduits", e);
        throw;
    }
}

// Built from the returns themselves and not from the user table, so it offers those who have at
// least one return, including users deleted since.
QList<ServeurRetour> RetourProduitService::getServeursAyantRetour() {
    try {
        const DbResultat r = db_.query(QStringLiteral(
            "SELECT r.serveur_id AS id, COALESCE(r.serveur_nom_cache, u.nom) AS nom FROM retour_produit r "
            "LEFT JOIN utilisateurs u ON u.id = r.serveur_id WHERE r.serveur_id IS NOT NULL "
            "GROUP BY r.serveur_id, COALESCE(r.serveur_nom_cache, u.nom) ORDER BY nom"));
        QList<ServeurRetour> serveurs;
        for (const DbLigne& l : r.lignes) {
            const qint64 id = l.entier(QStringLiteral("id"));
            const QString nom = l.texte(QStringLiteral("nom"));
            // The name stored with the return comes first, then the user's present name. When both
            // are missing the id is shown, for example "Serveur #12", so the entry can still be
            // picked as a filter.
            serveurs.append({id, nom.isEmpty() ? QStringLiteral("Serveur #%1").arg(id) : nom});
        }
        return serveurs;
    } catch (const std::exception& e) {
        journal::erreur("RetourProduitService.getServeursAyantRetour", e);
        throw;
    }
}

// Returns the conditions as text and adds their values to `p`, so the two must go to the same
// query. That query must name `retour_produit` r and join `clients` as c. The values are bound;
// the text itself is made of fixed pieces.
QString RetourProduitService::_clauseWhereRetour(const QString& recherche, const QDateTime& debut, const QDate& fin,
                                                 const QString& mode, std::optional<qint64> serveurId,
                                                 const QString& statut, SqlParams& p) const {
    QStringList c{QStringLiteral("r.created_at BETWEEN :debut AND :fin")};
    p.insert(QStringLiteral("debut"), debut);
    // BETWEEN includes both ends, so the last day is taken up to its final second, which is as
    // fine as saveRetour stores. The start is a full date and time and can fall within a day.
    p.insert(QStringLiteral("fin"), QDateTime(fin, QTime(23, 59, 59)));
    if (serveurId) {
        c << QStringLiteral("r.serveur_id = :serveur");
        p.insert(QStringLiteral("serveur"), *serveurId);
    }
    if (mode != QLatin1String(retours::kTous)) {
        // A row without a mode counts as cash here, matching the default getRetours gives it for
        // display.
        c << QStringLiteral("COALESCE(r.mode_remboursement, 'especes') = :mode");
        p.insert(QStringLiteral("mode"), mode);
    }
    if (statut != QLatin1String(retours::kTous)) {
        // Likewise a NULL status is treated as valid, so older or unmarked rows appear under that
        // filter.
        c << QStringLiteral("COALESCE(r.statut, 'valide') = :statut");
        p.insert(QStringLiteral("statut"), statut);
    }
    const QString t = recherche.trimmed();
    if (!t.isEmpty()) {
        // The text may stand anywhere in the client's name or telephone. For a return without a
        // client the search runs on the fixed name, so typing "passage" finds them.
        QString s = kNomClient + QStringLiteral(" LIKE :motif OR COALESCE(c.telephone, '') LIKE :motif");
        p.insert(QStringLiteral("motif"), QLatin1Char('%') + t + QLatin1Char('%'));
        bool entier = false;
        const qint64 n = t.toLongLong(&entier);
        // A whole number also matches the return's number: "125" finds return 125 as well as
        // telephones containing 125, while "12a" searches text alone.
        if (entier) {
            s += QStringLiteral(" OR r.groupe_id = :numero");
            p.insert(QStringLiteral("numero"), n);
        }
        // The parentheses are needed because AND binds tighter than OR: without them a matching
        // telephone would bring back returns outside the dates and other filters.
        c << QLatin1Char('(') + s + QLatin1Char(')');
    }
    return c.join(QStringLiteral(" AND "));
}

// Gives one entry per return, newest first. Filters act on rows before grouping, but the rows of a
// group share the filtered fields, so a group is kept or dropped whole and its sum stays complete.
QList<LigneHistoriqueRetour> RetourProduitService::getRetours(const QString& recherche, const QDateTime& debut,
                                                              const QDate& fin, const QString& mode, int taillePage,
                                                              std::optional<qint64> serveurId, const QString& statut,
                                                              qint64 page) {
    try {
        SqlParams p;
        // The amount is summed over the group. MIN and MAX on the date, mode and status just pick
        // the value its rows have in common.
        QString sql = QStringLiteral("SELECT r.groupe_id AS id, MIN(r.created_at) AS created_at, ") + kNomClient +
                      QStringLiteral(
                          " AS client_nom, COALESCE(c.telephone, '') AS client_tel, SUM(r.montant) AS montant, "
                          "MAX(r.mode_remboursement) AS mode, MAX(r.statut) AS statut, "
                          "COALESCE(MAX(r.serveur_nom_cache), MAX(u.nom)) AS serveur_nom FROM retour_produit r "
                          "LEFT JOIN clients c ON c.id = r.client_id LEFT JOIN utilisateurs u ON u.id = r.serveur_id "
                          "WHERE ") +
                      _clauseWhereRetour(recherche, debut, fin, mode, serveurId, statut, p) +
                      QStringLiteral(" GROUP BY r.groupe_id ORDER BY MIN(r.created_at) DESC");
        // A page size below 1 means no limit, and the full list is returned whatever the page
        // number.
        if (taillePage >= 1) {
            // Pages count from 1 and lower values are read as the first: page 3 with a size of 20
            // skips 40 rows, page 0 skips none. The cap keeps the product below within 64 bits,
            // since 2147483648 times the largest int stays under 2 to the power 62.
            const qint64 pages = std::min<qint64>(std::max<qint64>(page, 1) - 1, 2147483648LL);
            sql += QStringLiteral(" LIMIT :taille OFFSET :saut");
            p.insert(QStringLiteral("taille"), qint64(taillePage));
            p.insert(QStringLiteral("saut"), pages * taillePage);
        }
        const DbResultat r = db_.query(sql, p);
        QList<LigneHistoriqueRetour> liste;
        liste.reserve(r.lignes.size());
        for (const DbLigne& l : r.lignes) {
            bool ok = false;
            LigneHistoriqueRetour h;
            h.id = l.texte(QStringLiteral("id")).toLongLong(&ok);
            // Raises an error instead of listing a return as number 0, which could then not be
            // opened or cancelled.
            if (!ok) throw ErreurMetier(QStringLiteral("Numéro de retour illisible"));
            const QDateTime d = l.dateHeure(QStringLiteral("created_at"));
            h.createdAt = d.isValid() ? d : horloge_.maintenant();
            h.heure = h.createdAt.toString(QStringLiteral("HH:mm"));
            // The second argument is the text used when the column has no value, so an entry with
            // missing fields reads as a valid cash return by a passing client.
            h.clientNom = l.texte(QStringLiteral("client_nom"), QString::fromLatin1(retours::kClientDePassage));
            h.clientTel = l.texte(QStringLiteral("client_tel"));
            h.montantTotal = l.montant(QStringLiteral("montant"));
            h.modeRemboursement = l.texte(QStringLiteral("mode"), QString::fromLatin1(retours::kEspeces));
            h.statut = l.texte(QStringLiteral("statut"), QString::fromLatin1(retours::kValide));
            // Kept optional: no value means that no server name is known, and no text is made up
            // for it.
            h.serveurNom = l.valeur(QStringLiteral("serveur_nom"));
            liste.append(h);
        }
        return liste;
    } catch (const std::exception& e) {
        journal::erreur("RetourProduitService.getRetours", e);
        throw;
    }
}

// Takes the same filters as getRetours but no page, so its figures cover the whole selection and
// not just the page on screen.
ResumeRetours RetourProduitService::getRetoursResume(const QString& recherche, const QDateTime& debut, const QDate& fin,
                                                     const QString& mode, std::optional<qint64> serveurId,
                                                     const QString& statut) {
    try {
        SqlParams p;
        // The inner query reduces each return to one row before counting: a return of three
        // products counts once, with its three amounts added. COALESCE turns the empty sum of a
        // search without results into 0.
        const DbResultat r = db_.query(
            QStringLiteral("SELECT COUNT(*) AS total, COALESCE(SUM(g.montant), 0) AS montant FROM (SELECT r.groupe_id, "
                           "SUM(r.montant) AS montant FROM retour_produit r LEFT JOIN clients c ON c.id = r.client_id "
                           "WHERE ") +
                _clauseWhereRetour(recherche, debut, fin, mode, serveurId, statut, p) +
                QStringLiteral(" GROUP BY r.groupe_id) g"),
            p);
        if (r.vide()) return {};
        return {r.lignes.first().montant(QStringLiteral("montant")), r.lignes.first().entier(QStringLiteral("total"))};
    } catch (const std::exception& e) {
        journal::erreur("RetourProduitService.getRetoursResume", e);
        throw;
    }
}

// Lines come in the order they were saved. An unknown group gives an empty list, not an error.
QList<LigneRetour> RetourProduitService::getDetailRetour(qint64 groupeId) {
    try {
        // The quantity and price are those stored at the time of the return, while the name and
        // the quantity per crate are the product's present ones. A deleted product keeps its line,
        // with a fixed name and 0 per crate.
        const DbResultat r =
            db_.query(QStringLiteral("SELECT COALESCE(t.nom, 'Produit supprimé') AS nom, r.quantite, r.prix_unitaire, "
                                     "COALESCE(t.qte_par_casier, 0) AS qte_par_casier FROM retour_produit r "
                                     "LEFT JOIN tarifs t ON t.id = r.boisson_id WHERE r.groupe_id = :g ORDER BY r.id"),
                      {{QStringLiteral("g"), groupeId}});
        QList<LigneRetour> lignes;
        for (const DbLigne& l : r.lignes)
            lignes.append({StockProduit::sansLigne(l.texte(QStringLiteral("nom")), l.quantite("qte_par_casier")),
                           l.quantite(QStringLiteral("quantite")), l.montant(QStringLiteral("prix_unitaire"))});
        return lignes;
    } catch (const std::exception& e) {
        journal::erreur("RetourProduitService.getDetailRetour", e);
        throw;
    }
}

std::optional<RetourTicketData> RetourProduitService::getTicketPourReimpression(qint64 groupeId,
                                                                                const ConfigCave& config,
                                                                                const QString& caissierParDefaut) {
    try {
        // Looks for the row whose id is the group number, which is the first row of the group. The
        // number of a later row finds that row here, but no lines in getDetailRetour, which
        // searches by groupe_id.
        const DbResultat r =
            db_.query(QStringLiteral("SELECT r.created_at, r.mode_remboursement, r.notes, ") + kNomClient +
                          QStringLiteral(
                              " AS client_nom, COALESCE(u.login, '') AS login, "
                              "COALESCE(r.serveur_nom_cache, s.login) AS serveur FROM retour_produit r "
                              "LEFT JOIN clients c ON c.id = r.client_id LEFT JOIN utilisateurs u ON u.id = r.cree_par "
                              "LEFT JOIN utilisateurs s ON s.id = r.serveur_id WHERE r.id = :g LIMIT 1"),
                      {{QStringLiteral("g"), groupeId}});
        if (r.vide()) return std::nullopt;
        const DbLigne& l = r.lignes.first();
        RetourTicketData t;
        t.id = groupeId;
        t.clientNom = l.texte(QStringLiteral("client_nom"), QString::fromLatin1(retours::kClientDePassage));
        const QDateTime d = l.dateHeure(QStringLiteral("created_at"));
        t.createdAt = d.isValid() ? d : horloge_.maintenant();
        // A second read fetches the products. If it fails, the error is logged there and again
        // here before reaching the caller, so no ticket is returned without its lines.
        t.lignes = getDetailRetour(groupeId);
        t.config = config;
        const QString login = l.texte(QStringLiteral("login"));
        // The cashier is the one who recorded the return; the name supplied by the caller serves
        // when that user or his login is missing.
        t.caissier = login.isEmpty() ? caissierParDefaut : login;
        const QString serveur = l.texte(QStringLiteral("serveur"));
        // Left unset when neither a stored name nor a login exists, so the ticket can tell a
        // missing server from a named one.
        if (!serveur.isEmpty()) t.serveurNom = serveur;
        t.modeRemboursement = l.texte(QStringLiteral("mode_remboursement"), QString::fromLatin1(retours::kEspeces));
        t.notes = l.texte(QStringLiteral("notes"));
        return t;
    } catch (const std::exception& e) {
        journal::erreur("RetourProduitService.getTicketPourReimpression", e);
        throw;
    }
}
