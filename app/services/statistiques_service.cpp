/*
 * Turns the shop's sales, payment, credit note, expense and salary tables into figures for a
 * chosen period. Each public read converts two inclusive dates into a half-open range, builds its
 * SQL from the shared text fragments below, and copies the rows into plain result structs. Those
 * fragments fix the table aliases (f for folios, a for avoirs), so a query that reuses one must
 * name its tables the same way. A database exception is logged and answered with an empty result,
 * so callers don't have to catch anything.
 */
#include "services/statistiques_service.h"

#include "platform/journal.h"
#include "services/database_service.h"

#include <QMap>

#include <algorithm>

namespace {

// Serves both to bind dates and to read day keys back. Year, month and day come in that order with
// leading zeros, so sorting the text sorts the dates.
const QString kJour = QStringLiteral("yyyy-MM-dd");

// Both dates are inclusive for the caller, but :fin is bound to the following day and compared
// with <. For the 1st to the 3rd, :fin is the 4th, so a sale at 23:59:59 on the 3rd still counts
// whatever its time part.
SqlParams bornes(const QDate& debut, const QDate& fin) {
    return {{QStringLiteral("debut"), debut.toString(kJour)},
            {QStringLiteral("fin"), StatistiquesService::_dNext(fin)}};
}

// A sale document: any folio not cancelled; an order: a sale document of type "commande".
const QString kPeriodeFolio = QStringLiteral("f.statut <> 'annule' AND f.created_at >= :debut AND f.created_at < :fin");
// Built from kPeriodeFolio, so it must stay below it: constants of one source file are initialised
// in the order they are written.
const QString kCommandes = QStringLiteral("f.type_folio = 'commande' AND ") + kPeriodeFolio;

// Credit notes that an exchange made carry no money of their own.
const QString kAvoirHorsEchange = QStringLiteral(
    "NOT EXISTS (SELECT 1 FROM avoirs_boissons_echanges xb WHERE xb.avoir_id = a.id) "
    "AND NOT EXISTS (SELECT 1 FROM echanges_produits xp WHERE xp.avoir_id = a.id)");

// The period's order lines summed per product, before any product is joined (a year holds hundreds
// of thousands of lines and a few hundred products).
const QString kLignesParProduit =
    QStringLiteral(
        "SELECT l.boisson_id, SUM(l.quantite) AS qte, SUM(l.montant) AS ca FROM folio_lignes l JOIN folios f "
        "ON f.id = l.folio_id WHERE ") +
    kCommandes + QStringLiteral(" GROUP BY l.boisson_id");

// The range test for a table dated by its own created_at. Unlike kPeriodeFolio it has no status
// filter; a table that can hold cancelled rows needs that condition added, as ecartGeneral does.
QString periode(const QString& alias) {
    return QStringLiteral("%1.created_at >= :debut AND %1.created_at < :fin").arg(alias);
}

// The sums read through this helper have no GROUP BY, so they return one row even over empty
// tables. The empty row is only a fallback.
DbLigne premiere(const DbResultat& r) { return r.lignes.isEmpty() ? DbLigne() : r.lignes.first(); }

}  // namespace

QString StatistiquesService::_dNext(const QDate& fin) { return fin.addDays(1).toString(kJour); }

// Start of the period of equal length that ends the day before debut. For the 10th to the 16th,
// daysTo gives 6, plus 1 makes 7 days, so the result is the 3rd and the previous period runs from
// the 3rd to the 9th.
QDate StatistiquesService::debutPrecedent(const QDate& debut, const QDate& fin) {
    return debut.addDays(-(debut.daysTo(fin) + 1));
}

// Needs a "jour" column in the result. Rows of the same day are added together rather than
// overwritten.
QHash<QString, Montant> StatistiquesService::_mapParJour(const DbResultat& r, const QString& colonne) {
    QHash<QString, Montant> m;
    for (const DbLigne& l : r.lignes) m[l.texte(QStringLiteral("jour"))] += l.montant(colonne);
    return m;
}

// A missing mode counts as cash. Several stored spellings lead to one label, so rows already
// grouped by SQL can collide afterwards; getModesPaiement merges them for that reason.
QString StatistiquesService::normaliserMode(const std::optional<QString>& mode) {
    if (!mode || *mode == u"cash") return QStringLiteral("especes");
    if (*mode == u"mobile_money") return QStringLiteral("mobile");
    return *mode;
}

// Fills the struct query by query. If one of them throws, the partly filled k is dropped and a
// default StatKpis is returned, so the caller doesn't see a mix of real and missing figures.
StatKpis StatistiquesService::getKpis(const QDate& debut, const QDate& fin) {
    try {
        const SqlParams p = bornes(debut, fin);
        // un takes its own parameters because some figures describe the present and bind no dates.
        // somme is the shortcut for the period's bounds and expects the amount in a column named
        // v.
        auto un = [&](const QString& sql, const SqlParams& params) { return premiere(db_.query(sql, params)); };
        auto somme = [&](const QString& sql) { return un(sql, p).montant(QStringLiteral("v")); };
        StatKpis k;
        // The orders of both periods and the amounts put on account, in one pass over the documents.
        const DbLigne c =
            un(QStringLiteral(
                   "SELECT COALESCE(SUM(CASE WHEN f.type_folio = 'commande' AND f.created_at >= :debut THEN "
                   "f.montant_total END), 0) AS ca, COALESCE(SUM(f.type_folio = 'commande' AND f.created_at >= "
                   ":debut), 0) AS nb, COALESCE(SUM(CASE WHEN f.type_folio = 'commande' AND f.created_at < :debut "
                   "THEN f.montant_total END), 0) AS ca_prec, COALESCE(SUM(f.type_folio = 'commande' AND "
                   "f.created_at < :debut), 0) AS nb_prec, COALESCE(SUM(CASE WHEN f.created_at >= :debut THEN "
                   "f.vers_compte END), 0) AS vc FROM folios f WHERE f.statut <> 'annule' AND f.created_at >= "
                   ":precedent AND f.created_at < :fin"),
               {{QStringLiteral("debut"), debut.toString(kJour)},
                {QStringLiteral("fin"), _dNext(fin)},
                {QStringLiteral("precedent"), debutPrecedent(debut, fin).toString(kJour)}});
        // The query reads from :precedent to :fin and the CASE tests split the rows at :debut. An
        // order of 100 dated before :debut adds 100 to ca_prec and 1 to nb_prec, and nothing to ca
        // or nb. vers_compte is summed over every document type that is not cancelled, not just
        // orders.
        k.caTtc = c.montant(QStringLiteral("ca"));
        k.nbVentes = c.entier(QStringLiteral("nb"));
        k.caTtcPrecedent = c.montant(QStringLiteral("ca_prec"));
        k.nbVentesPrecedent = c.entier(QStringLiteral("nb_prec"));
        k.versCompte = c.montant(QStringLiteral("vc"));
        // Payments are dated by their folio, not by themselves: money received later for a sale
        // counts in the period of that sale. getVentesParJour follows the same rule.
        k.encaisse = somme(QStringLiteral("SELECT COALESCE(SUM(p.montant_paye), 0) AS v FROM paiements p "
                                          "JOIN folios f ON f.id = p.folio_id WHERE ") +
                           kPeriodeFolio);
        k.retours = somme(QStringLiteral("SELECT COALESCE(SUM(r.montant), 0) AS v FROM retour_produit r WHERE ") +
                          periode("r"));
        // One read for both kinds of expense. A row of another type adds to neither sum.
        const DbLigne d = un(QStringLiteral("SELECT COALESCE(SUM(CASE WHEN d.type = 'caisse' THEN d.montant END), 0) "
                                            "AS caisse, COALESCE(SUM(CASE WHEN d.type = 'comptable' THEN d.montant "
                                            "END), 0) AS comptable FROM depenses d WHERE ") +
                                 periode("d"),
                             p);
        k.depensesCaisse = d.montant(QStringLiteral("caisse"));
        k.depensesComptables = d.montant(QStringLiteral("comptable"));
        k.versementsClients = somme(
            QStringLiteral("SELECT COALESCE(SUM(v.montant), 0) AS v FROM versements_client v WHERE ") + periode("v"));
        // kAvoirHorsEchange refers to a.id, hence the alias a.
        k.avoirsCrees = somme(QStringLiteral("SELECT COALESCE(SUM(a.montant), 0) AS v FROM avoirs a WHERE ") +
                              periode("a") + QStringLiteral(" AND ") + kAvoirHorsEchange);
        // Dated by the payment, so it can include payments on credit notes created before the
        // period.
        k.avoirsPayes = somme(
            QStringLiteral("SELECT COALESCE(SUM(ap.montant), 0) AS v FROM avoirs_paiements ap WHERE ") + periode("ap"));
        // The balances as they stand now, whatever the period. Negative balances are left out
        // instead of being netted: balances of 100 and -30 give 100, not 70.
        k.creancesActuelles = un(QStringLiteral("SELECT (SELECT COALESCE(SUM(solde), 0) FROM clients WHERE solde > 0) "
                                                "+ (SELECT COALESCE(SUM(solde), 0) FROM clients_affinite WHERE solde "
                                                "> 0) AS v"),
                                 {})
                                  .montant(QStringLiteral("v"));
        // Cash advances, minus cash repayments of advances, plus net salaries. With 500 advanced,
        // 200 repaid and 1000 of salaries the result is 1300. It can be negative when repayments
        // exceed the rest.
        k.depensesPersonnel = somme(QStringLiteral(
            "SELECT (SELECT COALESCE(SUM(s.montant), 0) FROM avances_salaire s WHERE s.type = 'caisse' AND "
            "s.created_at >= :debut AND s.created_at < :fin) - (SELECT COALESCE(SUM(r.montant), 0) FROM "
            "remboursements_avance r WHERE r.type = 'caisse' AND r.created_at >= :debut AND r.created_at < :fin) + "
            "(SELECT COALESCE(SUM(sp.montant_net), 0) FROM salaires_paiements sp WHERE sp.created_at >= :debut AND "
            "sp.created_at < :fin) AS v"));
        // Adds the two families of exchange, deposits and products, whose tables share the same
        // shape. Rows are dated by the exchange they belong to. Table names can't be bound as
        // parameters, so they are inserted as text and must be literals from this code.
        auto echanges = [&](const QString& consignation, const QString& produit) {
            return somme(QStringLiteral("SELECT (SELECT COALESCE(SUM(x.montant), 0) FROM %1 x JOIN "
                                        "avoirs_boissons_echanges e ON e.id = x.echange_id WHERE e.created_at >= "
                                        ":debut AND e.created_at < :fin) + (SELECT COALESCE(SUM(y.montant), 0) FROM "
                                        "%2 y JOIN echanges_produits e2 ON e2.id = y.echange_id WHERE e2.created_at "
                                        ">= :debut AND e2.created_at < :fin) AS v")
                             .arg(consignation, produit));
        };
        // The daily view counts these settlement tables as money in and the refund tables below as
        // money out; keep the two views in step when adding a table.
        k.complementsEchanges = echanges(QStringLiteral("avoirs_boissons_echange_reglements"),
                                         QStringLiteral("echanges_produits_reglements"));
        k.remboursementsEchanges = echanges(QStringLiteral("avoirs_boissons_echange_remboursements"),
                                            QStringLiteral("echanges_produits_remboursements"));
        // The inner COALESCE calls matter: a single NULL column would make the whole row's sum
        // NULL and drop its other gaps. Signs are kept, so -50 and +20 give -30.
        k.ecartGeneral =
            somme(QStringLiteral("SELECT COALESCE(SUM(COALESCE(ca.ecart_especes, 0) + COALESCE(ca.ecart_mobile, 0) + "
                                 "COALESCE(ca.ecart_carte, 0) + COALESCE(ca.manque_surplus_stock, 0)), 0) AS v FROM "
                                 "caisses_arrets ca WHERE ca.statut <> 'annule' AND ") +
                  periode("ca"));
        // Present state, no dates. 10 units of which 4 are consumed, at 250 each, leave 6 x 250 =
        // 1500. Rounding comes after the sum so that row errors don't add up.
        k.consignationsEnCours = un(QStringLiteral("SELECT COALESCE(ROUND(SUM((ab.quantite - ab.quantite_consommee) * "
                                                   "COALESCE(ab.prix_unitaire, 0)), 2), 0) AS v FROM avoirs_boissons "
                                                   "ab WHERE ab.quantite > ab.quantite_consommee"),
                                    {})
                                     .montant(QStringLiteral("v"));
        // Payments are summed per credit note before the join; joined directly, a note with two
        // payments would be counted twice. A note of 100 paid 30 then 20 leaves 50. GREATEST keeps
        // an overpaid note at 0 so it can't reduce the others, and the LEFT JOIN keeps notes with
        // no payment.
        k.avoirsEnCours = un(QStringLiteral("SELECT COALESCE(SUM(GREATEST(0, a.montant - COALESCE(pa.total, 0))), 0) "
                                            "AS v FROM avoirs a LEFT JOIN (SELECT avoir_id, SUM(montant) AS total "
                                            "FROM avoirs_paiements GROUP BY avoir_id) pa ON pa.avoir_id = a.id"),
                             {})
                              .montant(QStringLiteral("v"));
        // Uses the purchase price held in tarifs today, not the one at the time of sale, so
        // changing a price also changes the margin of past periods. 12 units sold for 6000 and
        // bought at 350 give 6000 - 4200 = 1800.
        k.beneficeVentes =
            somme(QStringLiteral("SELECT COALESCE(ROUND(SUM(s.ca - s.qte * t.prix_achat), 2), 0) AS v FROM (") +
                  kLignesParProduit + QStringLiteral(") s JOIN tarifs t ON t.id = s.boisson_id"));
        // Must come after the four figures it uses. 1800 of margin with expenses of 300, 200 and
        // 100 gives 1200.
        k.beneficeNet = k.beneficeVentes - k.depensesCaisse - k.depensesComptables - k.depensesPersonnel;
        return k;
    } catch (const std::exception& e) {
        journal::erreur("StatistiquesService.getKpis", e);
        return {};
    }
}

// Joins three sources: payments by mode, the unpaid part of credit sales, and customer deposits.
// The credit branch has no GROUP BY, so it returns a row even with no credit sale, and a
// successful call holds at least that entry.
QList<StatModePaiement> StatistiquesService::getModesPaiement(const QDate& debut, const QDate& fin) {
    try {
        // UNION ALL is needed: cash payments and cash deposits with the same count and amount
        // would be identical rows, and UNION would drop one. COUNT(DISTINCT) counts a folio paid
        // in two instalments of one mode once.
        const DbResultat r = db_.query(
            QStringLiteral("SELECT p.mode_reglement AS mode, COUNT(DISTINCT p.folio_id) AS nb, "
                           "COALESCE(SUM(p.montant_paye), 0) AS montant FROM paiements p JOIN folios f ON f.id = "
                           "p.folio_id WHERE ") +
                kPeriodeFolio +
                QStringLiteral(
                    " GROUP BY p.mode_reglement "
                    "UNION ALL SELECT 'credit', COUNT(*), COALESCE(SUM(f.montant_total - COALESCE(f.montant_paye, "
                    "0)), 0) FROM folios f WHERE f.mode_paiement = 'credit' AND f.montant_total > "
                    "COALESCE(f.montant_paye, 0) AND ") +
                kPeriodeFolio +
                QStringLiteral(" UNION ALL SELECT COALESCE(v.mode_paiement, 'especes'), COUNT(*), "
                               "COALESCE(SUM(v.montant), 0) FROM versements_client v WHERE ") +
                periode("v") + QStringLiteral(" GROUP BY COALESCE(v.mode_paiement, 'especes') ORDER BY montant DESC"),
            bornes(debut, fin));
        QList<StatModePaiement> modes;
        for (const DbLigne& l : r.lignes) {
            const QString mode = normaliserMode(l.valeur(QStringLiteral("mode")));
            auto it =
                std::find_if(modes.begin(), modes.end(), [&](const StatModePaiement& m) { return m.mode == mode; });
            // insert returns an iterator to the new entry, which the additions below use; the old
            // one may no longer be valid once the list has grown.
            if (it == modes.end()) it = modes.insert(modes.end(), StatModePaiement{mode, {}, 0});
            it->montant += l.montant(QStringLiteral("montant"));
            it->nb += l.entier(QStringLiteral("nb"));
        }
        // The SQL order was set before the merge. Cash rows of 300 and 200 become 500 and must now
        // pass a mobile row of 400. Equal amounts keep the order in which they were first met.
        std::stable_sort(modes.begin(), modes.end(),
                         [](const StatModePaiement& a, const StatModePaiement& b) { return a.montant > b.montant; });
        return modes;
    } catch (const std::exception& e) {
        journal::erreur("StatistiquesService.getModesPaiement", e);
        return {};
    }
}

// The limit applies after the join with tarifs, so a product missing from tarifs doesn't use up
// one of the ten places. The id settles equal turnovers and keeps the list steady between two
// reads.
QList<StatProduit> StatistiquesService::getTopProduits(const QDate& debut, const QDate& fin) {
    try {
        const DbResultat r =
            db_.query(QStringLiteral("SELECT t.id, t.nom, COALESCE(t.categorie, '') AS categorie, s.qte, s.ca FROM (") +
                          kLignesParProduit +
                          QStringLiteral(") s JOIN tarifs t ON t.id = s.boisson_id ORDER BY s.ca DESC, t.id LIMIT 10"),
                      bornes(debut, fin));
        QList<StatProduit> produits;
        produits.reserve(r.lignes.size());
        // Values are given by position and must follow the field order of StatProduit.
        for (const DbLigne& l : r.lignes)
            produits.append({l.texte(QStringLiteral("nom")), l.texte(QStringLiteral("categorie")),
                             l.quantite(QStringLiteral("qte")), l.montant(QStringLiteral("ca"))});
        return produits;
    } catch (const std::exception& e) {
        journal::erreur("StatistiquesService.getTopProduits", e);
        return {};
    }
}

// Reads orders, payments, other money in and money out separately, then merges them by day. A day
// with no row in any of them is absent from the result, not returned as zeros.
QList<StatCaveJour> StatistiquesService::getVentesParJour(const QDate& debut, const QDate& fin) {
    try {
        const SqlParams p = bornes(debut, fin);
        const DbResultat commandes = db_.query(
            QStringLiteral("SELECT DATE(f.created_at) AS jour, COUNT(*) AS nb, COALESCE(SUM(f.montant_total), 0) AS "
                           "ca FROM folios f WHERE ") +
                kCommandes + QStringLiteral(" GROUP BY DATE(f.created_at) ORDER BY jour"),
            p);
        // Kept out of the money-in union because the payments are also shown in a column of their
        // own.
        const QString paiementsParJour =
            QStringLiteral(
                "SELECT DATE(f.created_at) AS jour, SUM(p.montant_paye) AS montant FROM paiements p JOIN "
                "folios f ON f.id = p.folio_id WHERE ") +
            kPeriodeFolio + QStringLiteral(" GROUP BY DATE(f.created_at)");
        const DbResultat paiements = db_.query(paiementsParJour, p);
        // One SELECT giving a total per day for a table dated by its own created_at. montant is an
        // SQL expression, so it may carry a minus sign. Each text piece is filled in before being
        // joined, so one piece's placeholders can't take another's values.
        auto parJour = [](const QString& table, const QString& alias, const QString& montant,
                          const QString& condition = {}) {
            return QStringLiteral("SELECT DATE(%2.created_at) AS jour, SUM(%3) AS montant FROM %1 %2 WHERE ")
                       .arg(table, alias, montant) +
                   periode(alias) + (condition.isEmpty() ? QString() : QStringLiteral(" AND ") + condition) +
                   QStringLiteral(" GROUP BY DATE(%1.created_at)").arg(alias);
        };
        // The day is that of the exchange header, as in getKpis, not that of the settlement row.
        auto parEchange = [](const QString& table, const QString& entete) {
            return QStringLiteral(
                       "SELECT DATE(e.created_at) AS jour, SUM(x.montant) AS montant FROM %1 x JOIN %2 e "
                       "ON e.id = x.echange_id WHERE ")
                       .arg(table, entete) +
                   periode("e") + QStringLiteral(" GROUP BY DATE(e.created_at)");
        };
        // UNION ALL keeps two sources that have the same total on the same day: 500 and 500 must
        // give 1000, where UNION would leave 500. The outer GROUP BY then yields one row per day.
        auto union_ = [](const QStringList& parts) {
            return QStringLiteral("SELECT jour, SUM(montant) AS montant FROM (") +
                   parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") u GROUP BY jour");
        };
        const DbResultat entrees = db_.query(
            union_(
                {parJour(QStringLiteral("avoirs"), QStringLiteral("a"), QStringLiteral("a.montant"), kAvoirHorsEchange),
                 QStringLiteral("SELECT DATE(f.created_at) AS jour, SUM(f.vers_compte) AS montant FROM folios f "
                                "WHERE ") +
                     kPeriodeFolio + QStringLiteral(" GROUP BY DATE(f.created_at)"),
                 parJour(QStringLiteral("versements_client"), QStringLiteral("v"), QStringLiteral("v.montant")),
                 parEchange(QStringLiteral("avoirs_boissons_echange_reglements"),
                            QStringLiteral("avoirs_boissons_echanges")),
                 parEchange(QStringLiteral("echanges_produits_reglements"), QStringLiteral("echanges_produits"))}),
            p);
        // Repayments of advances enter with a minus sign: 500 advanced and 200 repaid on one day
        // count as 300 out. A day with nothing but a repayment therefore has a negative amount.
        const DbResultat sorties = db_.query(
            union_(
                {parJour(QStringLiteral("retour_produit"), QStringLiteral("r"), QStringLiteral("r.montant")),
                 parJour(QStringLiteral("depenses"), QStringLiteral("d"), QStringLiteral("d.montant"),
                         QStringLiteral("d.type IN ('caisse', 'comptable')")),
                 parJour(QStringLiteral("avoirs_paiements"), QStringLiteral("ap"), QStringLiteral("ap.montant")),
                 parJour(QStringLiteral("avances_salaire"), QStringLiteral("s"), QStringLiteral("s.montant"),
                         QStringLiteral("s.type = 'caisse'")),
                 parJour(QStringLiteral("remboursements_avance"), QStringLiteral("ra"), QStringLiteral("-ra.montant"),
                         QStringLiteral("ra.type = 'caisse'")),
                 parJour(QStringLiteral("salaires_paiements"), QStringLiteral("sp"), QStringLiteral("sp.montant_net")),
                 parEchange(QStringLiteral("avoirs_boissons_echange_remboursements"),
                            QStringLiteral("avoirs_boissons_echanges")),
                 parEchange(QStringLiteral("echanges_produits_remboursements"), QStringLiteral("echanges_produits"))}),
            p);

        QHash<QString, qint64> nb;
        const QHash<QString, Montant> ca = _mapParJour(commandes, QStringLiteral("ca"));
        for (const DbLigne& l : commandes.lignes) nb[l.texte(QStringLiteral("jour"))] += l.entier(QStringLiteral("nb"));
        const QHash<QString, Montant> paye = _mapParJour(paiements, QStringLiteral("montant"));
        // Money in: the day's payments (read once) and the rest.
        QHash<QString, Montant> in = _mapParJour(entrees, QStringLiteral("montant"));
        // Payments of 1000 and other receipts of 200 give 1200 in, while paye still holds 1000 for
        // its own column.
        for (auto it = paye.cbegin(); it != paye.cend(); ++it) in[it.key()] += it.value();
        const QHash<QString, Montant> out = _mapParJour(sorties, QStringLiteral("montant"));
        QMap<QString, bool> jours;  // sorted as text, which is date order
        // Payment days need no loop of their own: they were added to in just above.
        for (const QString& j : ca.keys()) jours.insert(j, true);
        for (const QString& j : in.keys()) jours.insert(j, true);
        for (const QString& j : out.keys()) jours.insert(j, true);
        QList<StatCaveJour> rangs;
        rangs.reserve(jours.size());
        for (auto it = jours.cbegin(); it != jours.cend(); ++it) {
            const QString& j = it.key();
            // A key that is not a date, such as the text of a NULL day, is shown on the first day
            // so that its amounts stay in the list.
            QDate d = QDate::fromString(j, kJour);
            if (!d.isValid()) d = debut;
            // value() gives a default for a day missing from one source and, unlike operator[],
            // adds nothing to the map. The order follows the fields of StatCaveJour.
            rangs.append({d, nb.value(j), ca.value(j), paye.value(j), in.value(j), out.value(j)});
        }
        return rangs;
    } catch (const std::exception& e) {
        journal::erreur("StatistiquesService.getVentesParJour", e);
        return {};
    }
}
