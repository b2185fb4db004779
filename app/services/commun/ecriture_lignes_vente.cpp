/*
 * Turns a basket into three writes on the caller's block: one UPDATE that takes the stock, one
 * INSERT for the document's lines and one for their movements. The stock is reckoned per distinct
 * product, while lines and movements keep one row per basket line. When the block has stopped on
 * kRefusStock and the transaction is rolled back, a separate read names the product to show. Both
 * paths add up the basket through the same helper, so they judge the same quantities.
 */
#include "services/commun/ecriture_lignes_vente.h"

#include "models/mouvements_stock.h"

#include <QHash>
#include <QStringList>

namespace {

// What the basket takes of each product, the products in the order of their first line.
struct Besoins {
    // Kept beside the hash because QHash has no order of its own; the position here numbers the
    // SQL parameters.
    QList<qint64> produits;
    QHash<qint64, Quantite> quantites;
    explicit Besoins(const QList<LigneVente>& lignes) {
        for (const LigneVente& l : lignes) {
            // Tested before the next line, whose operator[] creates the missing entry; the other
            // way round, no product would ever be listed.
            if (!quantites.contains(l.produit.id)) produits << l.produit.id;
            quantites[l.produit.id] += l.quantite;
        }
    }
};

}  // namespace

// An empty basket adds nothing to the block, since an empty list would give malformed IN and
// VALUES clauses.
void ecrireLignesVente(BlocSql& b, const IdBloc& folio, const QList<LigneVente>& lignes, const QString& motif) {
    if (lignes.isEmpty()) return;
    const Besoins besoins(lignes);
    SqlParams ps;
    const QString liste = listeParametres(QStringLiteral("s"), besoins.produits, ps);
    QString moins = QStringLiteral("CASE id");
    for (qsizetype i = 0; i < besoins.produits.size(); ++i) {
        // Index i must pair :b with the :s that listeParametres made from the same list. Products
        // 7 and 9 taking 3 and 2 give CASE id WHEN :s0 THEN :b0 WHEN :s1 THEN :b1 END, which takes
        // 3 from product 7 and 2 from product 9.
        ps.insert(QStringLiteral("b") + QString::number(i), besoins.quantites.value(besoins.produits.at(i)));
        moins += QStringLiteral(" WHEN :s%1 THEN :b%1").arg(i);
    }
    moins += QStringLiteral(" END");
    // Each product goes down once by all its lines, first, so that nothing else is written for a basket
    // the stock does not cover. The database's own flag decides whether the guard applies (the caller's
    // copy may be stale); the rows it matched judge it.
    b.ecrire(QStringLiteral("UPDATE tarifs SET stock_actuel = stock_actuel - %1 WHERE id IN (%2) "
                            "AND (vente_a_decouvert = 1 OR stock_actuel >= %1)")
                 .arg(moins, liste),
             ps, besoins.produits.size(), QString::fromLatin1(kRefusStock));

    // Two separate sets, because both INSERTs use the names p0, q0 and so on for their own rows.
    SqlParams pl;
    SqlParams pm{{QStringLiteral("type"), QString::fromLatin1(mouvements::kSortie)},
                 {QStringLiteral("motif"), motif},
                 {QStringLiteral("ref"), mouvements::prefixeReferenceVente()}};
    QStringList rangsLignes, rangsMouvements;
    for (qsizetype i = 0; i < lignes.size(); ++i) {
        const LigneVente& l = lignes.at(i);
        const QString n = QString::number(i);
        pl.insert(QStringLiteral("p") + n, l.produit.id);
        pl.insert(QStringLiteral("d") + n, l.produit.nom);
        pl.insert(QStringLiteral("q") + n, l.quantite);
        pl.insert(QStringLiteral("u") + n, l.prixUnitaire);
        pl.insert(QStringLiteral("m") + n, l.montant());
        pl.insert(QStringLiteral("l") + n, l.venteEnLot ? 1 : 0);
        // The same :q fills quantite and qte_livree, so a line is recorded as fully delivered from
        // the start.
        rangsLignes << QStringLiteral("(%2, :p%1, 'boisson', :d%1, :q%1, :q%1, :u%1, :m%1, :l%1)").arg(n, folio.sql());
        pm.insert(QStringLiteral("p") + n, l.produit.id);
        pm.insert(QStringLiteral("q") + n, l.quantite);
        rangsMouvements << QStringLiteral("(:p%1, :type, :q%1, :motif, CONCAT(:ref, %2))").arg(n, folio.sql());
    }
    b.ecrire(QStringLiteral("INSERT INTO folio_lignes (folio_id, boisson_id, type, description, quantite, "
                            "qte_livree, prix_unitaire, montant, vente_en_lot) VALUES ") +
                 rangsLignes.join(QStringLiteral(", ")),
             pl);
    b.ecrire(QStringLiteral("INSERT INTO mouvements_stock (boisson_id, type_mouvement, quantite, motif, reference) "
                            "VALUES ") +
                 rangsMouvements.join(QStringLiteral(", ")),
             pm);
}

// Compares the stock with the product's total over the basket, not line by line: two lines of 3
// against a stock of 5 are refused, as 6 is more than 5, though each line alone would fit.
QString produitNonCouvert(SqlExecuteur& c, const QList<LigneVente>& lignes) {
    if (lignes.isEmpty()) return {};
    const Besoins besoins(lignes);
    SqlParams ps;
    const QString liste = listeParametres(QStringLiteral("s"), besoins.produits, ps);
    const DbResultat stock = c.executer(
        QStringLiteral("SELECT id, stock_actuel, vente_a_decouvert FROM tarifs WHERE id IN (%1)").arg(liste), ps);
    QHash<qint64, bool> couvert;
    for (const DbLigne& r : stock.lignes) {
        const qint64 id = r.entier(QStringLiteral("id"));
        couvert.insert(id, r.drapeau(QStringLiteral("vente_a_decouvert")) ||
                               r.quantite(QStringLiteral("stock_actuel")) >= besoins.quantites.value(id));
    }
    // A product gone is not covered.
    for (const LigneVente& l : lignes)
        if (!couvert.value(l.produit.id, false)) return l.produit.nom;
    return lignes.first().produit.nom;
}
