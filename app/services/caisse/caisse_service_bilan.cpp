// The product balance reads of the register service: a stored balance found by its days, the
// running balance since the latest stored one, and the reference of that latest one.

#include "services/caisse/caisse_service.h"

#include "models/lecture_ligne.h"
#include "platform/dates_stockage.h"
#include "platform/journal.h"
#include "services/commun/database_service.h"

#include <QHash>
#include <QStringList>

namespace {

// A balance is stored as one row per product, all with the same created_at, so a single row is
// enough to find the latest one. The id only settles equal times. The running balance and
// getDerniereDateCorrection share this text and so agree on which balance is the latest.
const QString kDernierBilan = QStringLiteral(
    "SELECT created_at, jour_concerne FROM bilan_produits_correction "
    "ORDER BY created_at DESC, id DESC LIMIT 1");

// Sums the exchange lines of one direction per product, over both kinds of exchange. UNION ALL
// matters: a plain UNION merges identical rows, so two separate lines of product 7 with quantity 2
// and amount 500 would count as 2 instead of 4.
DbResultat bilanEchanges(DatabaseService& db, const QString& sens, const QString& debut) {
    return db.query(
        QStringLiteral("SELECT id, SUM(qte) AS qte, SUM(montant) AS montant FROM ("
                       "SELECT l.boisson_id AS id, l.quantite AS qte, l.montant AS montant "
                       "FROM echanges_produits_lignes l JOIN echanges_produits e ON e.id = l.echange_id "
                       "WHERE l.sens = :sens AND e.created_at >= :debut "
                       "UNION ALL "
                       "SELECT l.boisson_id AS id, l.quantite AS qte, l.montant AS montant "
                       "FROM avoirs_boissons_echange_lignes l JOIN avoirs_boissons_echanges e ON e.id = l.echange_id "
                       "WHERE l.sens = :sens AND e.created_at >= :debut"
                       ") u GROUP BY id"),
        {{"sens", sens}, {"debut", debut}});
}

}  // namespace

Quantite CaisseLecture::_quantiteLue(const std::optional<QString>& v) {
    return Quantite::lireOuZero(v.value_or(QStringLiteral("0")));
}

Montant CaisseLecture::_montantLu(const std::optional<QString>& v) {
    return Montant::lireOuZero(v.value_or(QStringLiteral("0")));
}

// Works in two steps: the filters first pick one stored instant, then every row stamped with that
// instant is read as the balance. Filtering the rows directly by day would mix the products of
// several balances made on the same day.
QList<RapportStockLigne> CaisseLecture::getBilanProduits(std::optional<QDateTime> dateArret,
                                                         std::optional<QDate> jourConcerne) {
    try {
        if (!dateArret && !jourConcerne) return _calculerBilanEnCours();

        // Fixed fragments only; the days travel as parameters. Only the calendar day of the
        // closing date counts, never its time.
        QStringList conditions;
        // Each filter adds its condition together with its parameter, so the text and the bound
        // values stay in step. At least one filter is present at this point, so the WHERE clause
        // cannot end up empty.
        SqlParams params;
        if (jourConcerne) {
            conditions << QStringLiteral("DATE(jour_concerne) = :jc");
            params.insert(QStringLiteral("jc"), datesstockage::jour(*jourConcerne));
        }
        if (dateArret) {
            conditions << QStringLiteral("DATE(created_at) = :da");
            params.insert(QStringLiteral("da"), datesstockage::jour(dateArret->date()));
        }
        const DbResultat choisi = db_.query(QStringLiteral("SELECT created_at FROM bilan_produits_correction WHERE %1 "
                                                           "ORDER BY created_at DESC, id DESC LIMIT 1")
                                                .arg(conditions.join(QStringLiteral(" AND "))),
                                            params);
        if (choisi.vide()) return {};
        const std::optional<QString> cree = choisi.lignes.first().valeur(QStringLiteral("created_at"));
        if (!cree) return {};

        // The stored instant goes back as the text just read, so the comparison is exact. The LEFT
        // JOIN keeps the rows of products that tarifs no longer holds, with a price of 0. The
        // price is the one tarifs holds now, since the balance row itself is written without any.
        const DbResultat r = db_.query(
            QStringLiteral("SELECT b.*, COALESCE(t.pv_standard, 0) AS pv_standard FROM bilan_produits_correction b "
                           "LEFT JOIN tarifs t ON t.id = b.boisson_id WHERE b.created_at = :cree "
                           "ORDER BY b.nom_produit_cache, b.id"),
            {{"cree", *cree}});
        QList<RapportStockLigne> lignes;
        lignes.reserve(r.lignes.size());
        for (const DbLigne& l : r.lignes) {
            auto v = [&l](const char* c) { return l.valeur(QString::fromLatin1(c)); };
            RapportStockLigne x;
            x.nom = v("nom_produit_cache").value_or(QString());
            x.stockInitial = _quantiteLue(v("stock_initial"));
            x.stockConsigneInitial = _quantiteLue(v("stock_consigne_initial"));
            x.qteEntree = _quantiteLue(v("qte_entree"));
            x.qteVendue = _quantiteLue(v("qte_vendue"));
            x.qteDefectueux = _quantiteLue(v("qte_defectueux"));
            x.qteRetour = _quantiteLue(v("qte_retour"));
            x.qteEchangeEntree = _quantiteLue(v("qte_echange_entree"));
            x.qteEchangeSortie = _quantiteLue(v("qte_echange_sortie"));
            x.montantVendu = _montantLu(v("montant_vendu"));
            x.montantEchange = _montantLu(v("montant_echange"));
            x.pvStandard = _montantLu(v("pv_standard"));
            x.stockFinal = _quantiteLue(v("stock_final"));
            x.stockConsigneFinal = _quantiteLue(v("stock_consigne_final"));
            lignes << x;
        }
        return lignes;
    } catch (const std::exception& e) {
        // Logged under the method's name, then passed on: an empty list from the filtered reading
        // means that no balance matched, not that the reading failed.
        journal::erreur("CaisseService.getBilanProduits", e);
        throw;
    }
}

QList<RapportStockLigne> CaisseLecture::_calculerBilanEnCours() {
    // The period starts, inclusive, at the latest stored balance, so that no movement counts in two
    // consecutive periods; it has no upper bound.
    const DbResultat dernier = db_.query(kDernierBilan);
    // Starting point when no balance is stored yet. The initial stocks then stay empty, and each
    // product shows the default quantity as its initial stock.
    QString debut = QStringLiteral("2000-01-01 00:00:00");
    QHash<qint64, Quantite> initial, consigneInitial;
    bool avecBilan = false;
    if (!dernier.vide()) {
        const DbLigne& l = dernier.lignes.first();
        // The balance's stored instant itself bounds the period, as the server compares it.
        if (const auto cree = l.valeur(QStringLiteral("created_at"))) {
            debut = *cree;
            avecBilan = true;
            // The final stocks of the latest balance become the initial stocks of the running
            // period. All its rows carry the same created_at, so this one value brings back the
            // whole balance.
            const DbResultat prec = db_.query(
                QStringLiteral("SELECT boisson_id, stock_final, stock_consigne_final FROM bilan_produits_correction "
                               "WHERE created_at = :cree"),
                {{"cree", *cree}});
            for (const DbLigne& p : prec.lignes) {
                const qint64 id = lecture::entier(p, {"boisson_id"});
                initial.insert(id, _quantiteLue(p.valeur(QStringLiteral("stock_final"))));
                consigneInitial.insert(id, _quantiteLue(p.valeur(QStringLiteral("stock_consigne_final"))));
            }
        }
    }
    const SqlParams periode{{"debut", debut}};

    // This list decides which products appear. The sums below also cover inactive products, but
    // these are never looked up and so drop out of the result.
    const DbResultat produits = db_.query(QStringLiteral(
        "SELECT id, nom, stock_actuel, stock_reserve, pv_standard FROM tarifs WHERE actif = 1 ORDER BY nom"));
    // Every sale order counts, whatever its status.
    const DbResultat ventes =
        db_.query(QStringLiteral("SELECT fl.boisson_id AS id, SUM(fl.quantite) AS qte, SUM(fl.montant) AS montant "
                                 "FROM folio_lignes fl JOIN folios f ON f.id = fl.folio_id "
                                 "WHERE f.type_folio = 'commande' AND f.created_at >= :debut GROUP BY fl.boisson_id"),
                  periode);
    const DbResultat defectueux =
        db_.query(QStringLiteral("SELECT boisson_id AS id, SUM(quantite) AS qte FROM mouvements_stock "
                                 "WHERE type_mouvement = 'defectueux' AND created_at >= :debut GROUP BY boisson_id"),
                  periode);
    // Received crates turned into units, whatever stock they went to.
    const DbResultat receptions =
        db_.query(QStringLiteral("SELECT la.boisson_id AS id, SUM(COALESCE(la.qte_recue, 0) * "
                                 "CASE WHEN t.qte_par_casier > 0 THEN t.qte_par_casier ELSE 1 END) AS qte "
                                 "FROM lignes_approvisionnement la JOIN approvisionnements a ON a.id = la.appro_id "
                                 "JOIN tarifs t ON t.id = la.boisson_id "
                                 "WHERE a.statut IN ('recu', 'partiel') "
                                 "AND COALESCE(a.date_livraison, a.created_at) >= :debut GROUP BY la.boisson_id"),
                  periode);
    // Only returns with the status 'valide' count; one in any other status leaves the balance
    // unchanged until it gets there.
    const DbResultat retours =
        db_.query(QStringLiteral("SELECT boisson_id AS id, SUM(quantite) AS qte FROM retour_produit "
                                 "WHERE statut = 'valide' AND created_at >= :debut GROUP BY boisson_id"),
                  periode);
    const DbResultat donne = bilanEchanges(db_, QStringLiteral("donne"), debut);
    const DbResultat recu = bilanEchanges(db_, QStringLiteral("recu"), debut);

    // Each result is indexed by product id, so the loop below needs no further query. A product
    // without a movement of some kind is missing from that index and gets the default value.
    const auto qVendue = lecture::quantitesParId(ventes), qDefect = lecture::quantitesParId(defectueux),
               qEntree = lecture::quantitesParId(receptions), qRetour = lecture::quantitesParId(retours),
               qDonne = lecture::quantitesParId(donne), qRecu = lecture::quantitesParId(recu);
    const auto mVendu = lecture::montantsParId(ventes), mDonne = lecture::montantsParId(donne),
               mRecu = lecture::montantsParId(recu);

    QList<RapportStockLigne> lignes;
    lignes.reserve(produits.lignes.size());
    for (const DbLigne& p : produits.lignes) {
        const qint64 id = lecture::entier(p, {"id"});
        RapportStockLigne x;
        x.nom = p.valeur(QStringLiteral("nom")).value_or(QString());
        // A product the latest balance lacks (new, or inactive then) has no initial stock here.
        if (avecBilan && initial.contains(id)) {
            x.stockInitial = initial.value(id);
            x.stockConsigneInitial = consigneInitial.value(id);
        }
        x.qteEntree = qEntree.value(id);
        x.qteVendue = qVendue.value(id);
        x.qteDefectueux = qDefect.value(id);
        x.qteRetour = qRetour.value(id);
        // The 'donne' lines feed the incoming exchange column and the 'recu' lines the outgoing
        // one. ecrireBilan stores its columns with the same mapping; changing it on one side only
        // would make the running and the stored balances disagree.
        x.qteEchangeEntree = qDonne.value(id);
        x.qteEchangeSortie = qRecu.value(id);
        x.montantVendu = mVendu.value(id);
        // Signed amount: with 1500 on the 'donne' side and 2000 on the 'recu' side, the product
        // shows -500.
        x.montantEchange = mDonne.value(id) - mRecu.value(id);
        x.pvStandard = _montantLu(p.valeur(QStringLiteral("pv_standard")));
        // The final stocks are those recorded in tarifs at this moment, not the initial stock plus
        // the movements. The two can differ, for instance for a product that the latest balance
        // lacks and whose initial stock is therefore empty.
        x.stockFinal = _quantiteLue(p.valeur(QStringLiteral("stock_actuel")));
        x.stockConsigneFinal = _quantiteLue(p.valeur(QStringLiteral("stock_reserve")));
        lignes << x;
    }
    return lignes;
}

// Gives the instant and the concerned day of the latest stored balance. Without a balance or a
// readable instant there is no reference at all, whereas a missing day only leaves jourConcerne
// unset.
std::optional<ReferenceBilan> CaisseLecture::getDerniereDateCorrection() {
    try {
        const DbResultat r = db_.query(kDernierBilan);
        if (r.vide()) return std::nullopt;
        const DbLigne& l = r.lignes.first();
        const auto date = lecture::dateHeure(l, {"created_at"});
        if (!date) return std::nullopt;
        ReferenceBilan ref{*date, std::nullopt};
        if (const QDate j = l.date(QStringLiteral("jour_concerne")); j.isValid()) ref.jourConcerne = j;
        return ref;
    } catch (const std::exception& e) {
        journal::erreur("CaisseService.getDerniereDateCorrection", e);
        throw;
    }
}
