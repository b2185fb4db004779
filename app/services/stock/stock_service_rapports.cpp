// Stock reports: the movement journal with its filters, the product flows of a period (sales,
// defective goods, receptions) and the inventory corrections of a period. Read-only.

#include "services/stock/stock_service.h"

#include "models/mouvements_stock.h"
#include "services/commun/database_service.h"
#include "services/stock/stock_service_interne.h"

#include <QMap>

#include <algorithm>

namespace stockinterne {
namespace {

// Builds reports by letting SQL sum the rows of a period, then merging the results by category and
// product in nested maps. The product flow report runs up to three queries into one shared
// accumulator, and categoriesSorties turns that into sorted lists with totals. The correction
// report merges two passes of one query in the same way. Periods include both end days, through a
// range that stops before midnight of the day after the last. Values computed here use the
// product's current standard price, while sale and reception amounts are summed from their own
// lines.
const QString kSansCategorie = QStringLiteral("Sans catégorie");

// What the sales, defective and reception queries found for one product. Both prices are those
// tarifs holds now; the prices actually charged or paid are in the lines of ventes and receptions.
struct ProduitSortiAcc {
    qint64 id = 0;
    QString nom;
    QString unite;
    Montant prixStandard;
    Montant prixAchat;
    QList<ProduitSortiLignePrix> ventes;
    Quantite defectueux;
    QList<ProduitSortiLigneAchat> receptions;
};

// Shortages and surpluses stay in separate sums, both as positive quantities, so that a product
// with one of each shows both instead of their balance.
struct CorrectionAcc {
    qint64 id = 0;
    QString nom;
    QString unite;
    Montant prixStandard;
    Quantite manquant;
    Quantite excedent;
};

// The product columns every period row carries.
const QString kColonnesProduit = QStringLiteral(
    "t.id AS id, t.nom AS nom, COALESCE(t.unite, 'unité') AS unite, COALESCE(t.categorie, 'Sans catégorie') AS "
    "categorie, t.pv_standard AS pv_standard, t.prix_achat AS prix_achat");

// Serves the reception lines as well as the sale lines in categoriesSorties.
bool parPrix(const ProduitSortiLignePrix& a, const ProduitSortiLignePrix& b) { return a.prix < b.prix; }

// category → product id → accumulator; QMap keeps the categories in code-point order.
struct ProduitsSortisAcc {
    QMap<QString, QMap<qint64, ProduitSortiAcc>> groupes;

    // Finds the product's accumulator or creates it from this row. Name, unit and prices come from
    // the first row met; later rows only add their figures through the returned reference. That is
    // why each query passed through here must select kColonnesProduit.
    ProduitSortiAcc& produit(const DbLigne& l) {
        // The fallback has the same wording as the SQL default in kColonnesProduit. With two
        // different texts, products without a category could be split over two groups.
        const QString categorie = l.texte(QStringLiteral("categorie"), kSansCategorie);
        const qint64 id = l.entier(QStringLiteral("id"));
        auto& produits = groupes[categorie];
        auto it = produits.find(id);
        if (it == produits.end()) {
            ProduitSortiAcc a;
            a.id = id;
            a.nom = l.texte(QStringLiteral("nom"));
            a.unite = l.texte(QStringLiteral("unite"));
            a.prixStandard = l.montant(QStringLiteral("pv_standard"));
            a.prixAchat = l.montant(QStringLiteral("prix_achat"));
            it = produits.insert(id, a);
        }
        return *it;
    }
};

// Sale lines live on the order documents; a payment document that carried copies of its orders'
// lines would count them twice, and a cancelled order sold nothing. The lines are summed before the
// products are joined: a year holds some 200 000 of them.
void lireVentesSorties(DatabaseService& db, const SqlParams& periode, ProduitsSortisAcc& groupes) {
    // Grouped by product and price, so a price change within the period gives separate lines: 10
    // sold at 500 and 4 at 450 stay two rows. The amount is the sum of the stored line amounts,
    // not price times quantity.
    const DbResultat r =
        db.query(QStringLiteral("SELECT %1, s.prix AS prix, s.qte AS qte, s.montant AS montant FROM ("
                                "SELECT fl.boisson_id, fl.prix_unitaire AS prix, SUM(fl.quantite) AS qte, "
                                "SUM(fl.montant) AS montant FROM folio_lignes fl JOIN folios f ON f.id = fl.folio_id "
                                "WHERE f.type_folio = 'commande' AND f.statut <> 'annule' "
                                "AND f.created_at >= :debut AND f.created_at < :fin "
                                "GROUP BY fl.boisson_id, fl.prix_unitaire) s "
                                "JOIN tarifs t ON t.id = s.boisson_id")
                     .arg(kColonnesProduit),
                 periode);
    // Appending is enough, since the query gives a product and price pair only once.
    for (const DbLigne& l : r.lignes)
        groupes.produit(l).ventes.append({l.montant(QStringLiteral("prix")), l.quantite(QStringLiteral("qte")),
                                          l.montant(QStringLiteral("montant"))});
}

void lireDefectueuxSortis(DatabaseService& db, const SqlParams& periode, ProduitsSortisAcc& groupes) {
    // Gives one row per product, with no price; categoriesSorties values the quantity later.
    const DbResultat r = db.query(QStringLiteral("SELECT %1, SUM(m.quantite) AS qte FROM mouvements_stock m "
                                                 "JOIN tarifs t ON t.id = m.boisson_id "
                                                 "WHERE m.type_mouvement = 'defectueux' AND m.created_at >= :debut "
                                                 "AND m.created_at < :fin GROUP BY t.id")
                                      .arg(kColonnesProduit),
                                  periode);
    for (const DbLigne& l : r.lignes) groupes.produit(l).defectueux += l.quantite(QStringLiteral("qte"));
}

void lireReceptionsEntrees(DatabaseService& db, const SqlParams& periode, ProduitsSortisAcc& groupes) {
    // Quantities are received in crates and reported in units, by the same rule as facteurCasier:
    // 3 crates of 24 give 72, while a crate size of 0 or NULL leaves 3. A reception belongs to the
    // day of its delivery, or of its creation when no delivery date is set. Only the statuses
    // 'recu' and 'partiel' count.
    const DbResultat r =
        db.query(QStringLiteral("SELECT %1, l.prix_unitaire AS prix, "
                                "SUM(COALESCE(l.qte_recue, 0) * CASE WHEN t.qte_par_casier > 0 THEN t.qte_par_casier "
                                "ELSE 1 END) AS qte, SUM(l.montant) AS montant "
                                "FROM lignes_approvisionnement l JOIN approvisionnements a ON a.id = l.appro_id "
                                "JOIN tarifs t ON t.id = l.boisson_id "
                                "WHERE a.statut IN ('recu', 'partiel') "
                                "AND COALESCE(a.date_livraison, a.created_at) >= :debut "
                                "AND COALESCE(a.date_livraison, a.created_at) < :fin "
                                "GROUP BY t.id, l.prix_unitaire")
                     .arg(kColonnesProduit),
                 periode);
    // A product bought at two prices gets two lines here, sorted by price later.
    for (const DbLigne& l : r.lignes)
        groupes.produit(l).receptions.append({l.montant(QStringLiteral("prix")), l.quantite(QStringLiteral("qte")),
                                              l.montant(QStringLiteral("montant"))});
}

// Each category with its products by name, their price lines by price and its totals.
QList<ProduitSortiCategorie> categoriesSorties(const ProduitsSortisAcc& acc) {
    QList<ProduitSortiCategorie> out;
    for (auto c = acc.groupes.cbegin(); c != acc.groupes.cend(); ++c) {
        ProduitSortiCategorie cat;
        cat.categorie = c.key();
        // Products come out of the map by id, an order the stable sort below falls back on.
        for (const ProduitSortiAcc& a : c.value()) {
            ProduitSortiProduit p;
            p.id = a.id;
            p.nom = a.nom;
            p.prixStandard = a.prixStandard;
            p.paMoyenActuel = a.prixAchat;
            p.lignesVente = a.ventes;
            std::sort(p.lignesVente.begin(), p.lignesVente.end(), parPrix);
            // Gives a product that only had defective goods or receptions one default line, so
            // that lignesVente is never empty. The totals below read a.ventes instead, which this
            // line does not enter.
            if (p.lignesVente.isEmpty()) p.lignesVente.append(ProduitSortiLignePrix{});
            p.qteDefectueux = a.defectueux;
            p.lignesReception = a.receptions;
            std::sort(p.lignesReception.begin(), p.lignesReception.end(), parPrix);
            for (const auto& v : a.ventes) cat.totalVentes += v.montant;
            for (const auto& r : a.receptions) cat.totalReceptions += r.montant;
            // Defective goods carry no price of their own, so they are valued at the current
            // standard price: 4 units at 500 add 2000.
            cat.valeurDefectueux += a.prixStandard * a.defectueux;
            cat.produits.append(p);
        }
        // Stable, so products of the same name stay in id order. The comparison goes by character
        // code, not by French alphabetical rules: "Écume" comes after "Zeste".
        std::stable_sort(cat.produits.begin(), cat.produits.end(),
                         [](const ProduitSortiProduit& a, const ProduitSortiProduit& b) { return a.nom < b.nom; });
        out.append(cat);
    }
    return out;
}

}  // namespace
}  // namespace stockinterne

// Each filter is optional and those given are combined with AND. An invalid date counts as no
// bound here, whereas the period reports below refuse it.
QList<DbLigne> StockService::getMouvements(const std::optional<QString>& type, const std::optional<QDate>& debut,
                                           const std::optional<QDate>& fin, std::optional<qint64> produitId) {
    using namespace stockinterne;
    try {
        QStringList conditions;
        SqlParams p;
        // Day bounds as a half-open range on created_at, so the date indexes serve the filter.
        if (debut && debut->isValid()) {
            conditions << QStringLiteral("m.created_at >= :debut");
            p.insert(QStringLiteral("debut"), debutJour(*debut));
        }
        // The last day is included whole: with 31 March as fin, the bound is before 1 April at
        // 00:00:00.
        if (fin && fin->isValid()) {
            conditions << QStringLiteral("m.created_at < :fin");
            p.insert(QStringLiteral("fin"), lendemain(*fin));
        }
        if (produitId) {
            conditions << QStringLiteral("m.boisson_id = :produit");
            p.insert(QStringLiteral("produit"), *produitId);
        }
        if (type) {
            conditions << QStringLiteral("m.type_mouvement = :type");
            p.insert(QStringLiteral("type"), *type);
        }
        // WHERE or ORDER BY is glued straight onto this text, so it has to end with a space or
        // line break. The conditions use its alias m.
        QString sql = requeteMouvements();
        if (!conditions.isEmpty()) sql += QStringLiteral("WHERE ") + conditions.join(QStringLiteral(" AND ")) + u' ';
        // The id settles the order of movements created at the same instant. The limit keeps the
        // 1000 newest, so a wide period can lose its oldest movements without notice to the
        // caller.
        sql += QStringLiteral("ORDER BY m.created_at DESC, m.id DESC LIMIT 1000");
        return db_.query(sql, p).lignes;
    } catch (const std::exception& e) {
        journal::erreur("getMouvements", e);
        throw;
    }
}

// The same filters, order and limit as getMouvements, with the rows turned into typed movements.
// It needs no handler of its own, as getMouvements already logs a failed query.
QList<StockMouvement> StockService::lireMouvementsListe(const std::optional<QString>& type,
                                                        const std::optional<QDate>& debut,
                                                        const std::optional<QDate>& fin,
                                                        std::optional<qint64> produitId) {
    QList<StockMouvement> r;
    for (const DbLigne& l : getMouvements(type, debut, fin, produitId)) r << StockMouvement::fromJson(l);
    return r;
}

// The three flags choose which queries run. A product appears as soon as one of them finds it, and
// the parts not asked for stay at zero or empty.
QList<ProduitSortiCategorie> StockService::getProduitsSortis(const QDate& debut, const QDate& fin, bool avecDefectueux,
                                                             bool avecReceptions, bool avecVentes) {
    using namespace stockinterne;
    // With nothing asked for, the answer is empty before the dates are even checked.
    if (!avecDefectueux && !avecReceptions && !avecVentes) return {};
    try {
        if (!debut.isValid() || !fin.isValid()) throw ErreurMetier(QStringLiteral("Période invalide."));
        const SqlParams periode{{"debut", debutJour(debut)}, {"fin", lendemain(fin)}};
        ProduitsSortisAcc groupes;
        // The three readers add to the same accumulator, so a product both sold and received in
        // the period ends up as a single entry. Their order does not change the figures.
        if (avecVentes) lireVentesSorties(db_, periode, groupes);
        if (avecDefectueux) lireDefectueuxSortis(db_, periode, groupes);
        if (avecReceptions) lireReceptionsEntrees(db_, periode, groupes);
        return categoriesSorties(groupes);
    } catch (const std::exception& e) {
        journal::erreur("getProduitsSortis", e);
        throw;
    }
}

// Sums what closed inventories wrote to the movement journal, so a count still in progress does
// not show here.
QList<CorrectionCategorie> StockService::getCorrectionsInventaire(const QDate& debut, const QDate& fin) {
    using namespace stockinterne;
    try {
        if (!debut.isValid() || !fin.isValid()) throw ErreurMetier(QStringLiteral("Période invalide."));
        QMap<QString, QMap<qint64, CorrectionAcc>> groupes;
        // One text serves both passes; only :motif changes. The quantities in the journal are
        // positive, so the motif is the only thing that separates a shortage from a surplus.
        const QString sql = QStringLiteral(
                                "SELECT %1, SUM(m.quantite) AS qte FROM mouvements_stock m "
                                "JOIN tarifs t ON t.id = m.boisson_id "
                                "WHERE m.type_mouvement = 'inventaire' AND m.motif LIKE :motif "
                                "AND m.created_at >= :debut AND m.created_at < :fin GROUP BY t.id")
                                .arg(kColonnesProduit);
        // The second pass must find the entries of the first, otherwise a product with both kinds
        // would be listed twice. Missing 3 in the shop and having 3 too many in the warehouse
        // gives one product with 3 on each side.
        for (const bool manquant : {true, false}) {
            const QString fragment =
                QString::fromUtf8(manquant ? mouvements::kFragmentManquant : mouvements::kFragmentExcedent);
            // The fragment is searched anywhere in the motif, so the text around it can vary, but
            // a motif without either fragment falls out of the report.
            const DbResultat r = db_.query(sql, {{"motif", QLatin1Char('%') + fragment + QLatin1Char('%')},
                                                 {"debut", debutJour(debut)},
                                                 {"fin", lendemain(fin)}});
            for (const DbLigne& l : r.lignes) {
                auto& produits = groupes[l.texte(QStringLiteral("categorie"), kSansCategorie)];
                const qint64 id = l.entier(QStringLiteral("id"));
                auto it = produits.find(id);
                // Created in whichever pass meets the product first; the other quantity then stays
                // at zero.
                if (it == produits.end()) {
                    CorrectionAcc a;
                    a.id = id;
                    a.nom = l.texte(QStringLiteral("nom"));
                    a.unite = l.texte(QStringLiteral("unite"));
                    a.prixStandard = l.montant(QStringLiteral("pv_standard"));
                    it = produits.insert(id, a);
                }
                (manquant ? it->manquant : it->excedent) += l.quantite(QStringLiteral("qte"));
            }
        }
        QList<CorrectionCategorie> out;
        for (auto c = groupes.cbegin(); c != groupes.cend(); ++c) {
            CorrectionCategorie cat;
            cat.categorie = c.key();
            for (const CorrectionAcc& a : c.value()) {
                CorrectionProduit p;
                p.nom = a.nom;
                p.qteManquant = a.manquant;
                p.valeurManquant = a.prixStandard * a.manquant;
                p.qteExcedent = a.excedent;
                p.valeurExcedent = a.prixStandard * a.excedent;
                // Positive when the surpluses are worth more. At a price of 500, 3 missing and 1
                // too many give 500 - 1500 = -1000.
                cat.valeurNette += p.valeurExcedent - p.valeurManquant;
                cat.produits.append(p);
            }
            // Sorted like the products of categoriesSorties: by name, then by id because the sort
            // is stable.
            std::stable_sort(cat.produits.begin(), cat.produits.end(),
                             [](const CorrectionProduit& a, const CorrectionProduit& b) { return a.nom < b.nom; });
            out.append(cat);
        }
        return out;
    } catch (const std::exception& e) {
        journal::erreur("getCorrectionsInventaire", e);
        throw;
    }
}
