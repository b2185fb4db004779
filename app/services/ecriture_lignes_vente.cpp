#include "services/ecriture_lignes_vente.h"

#include "models/mouvements_stock.h"

#include <QHash>
#include <QStringList>

void ecrireLignesVente(SqlExecuteur& c, qint64 folioId, const QList<LigneVente>& lignes, const QString& motif,
                       const std::function<QString(const QString&)>& messageStock) {
    if (lignes.isEmpty()) return;
    // A few statements whatever the number of lines (each a round trip to the server): the products'
    // rows locked and read, then the lines, the decrements and the movements each in one statement.
    QList<qint64> produits;
    QHash<qint64, Quantite> besoin;
    for (const LigneVente& l : lignes) {
        if (!besoin.contains(l.produit.id)) produits << l.produit.id;
        besoin[l.produit.id] += l.quantite;
    }
    SqlParams ps;
    const QString liste = listeParametres(QStringLiteral("s"), produits, ps);

    // The database's own flag decides whether the guard applies: the caller's copy may be stale. The
    // rows stay locked to the end of the transaction, so the stock read is the stock decremented.
    const DbResultat stock = c.executer(
        QStringLiteral("SELECT id, stock_actuel, vente_a_decouvert FROM tarifs WHERE id IN (%1) FOR UPDATE").arg(liste),
        ps);
    QHash<qint64, bool> couvert;
    for (const DbLigne& r : stock.lignes)
        couvert.insert(r.entier(QStringLiteral("id")),
                       r.drapeau(QStringLiteral("vente_a_decouvert")) ||
                           r.quantite(QStringLiteral("stock_actuel")) >= besoin.value(r.entier(QStringLiteral("id"))));
    // The first line whose product the stock no longer covers names it (a product gone is not covered).
    for (const LigneVente& l : lignes)
        if (!couvert.value(l.produit.id, false)) throw StockInsuffisantException(messageStock(l.produit.nom));

    SqlParams pl{{QStringLiteral("folio"), folioId}};
    SqlParams pm{{QStringLiteral("type"), QString::fromLatin1(mouvements::kSortie)},
                 {QStringLiteral("motif"), motif},
                 {QStringLiteral("ref"), mouvements::referenceVente(folioId)}};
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
        rangsLignes << QStringLiteral("(:folio, :p%1, 'boisson', :d%1, :q%1, :q%1, :u%1, :m%1, :l%1)").arg(i);
        pm.insert(QStringLiteral("p") + n, l.produit.id);
        pm.insert(QStringLiteral("q") + n, l.quantite);
        rangsMouvements << QStringLiteral("(:p%1, :type, :q%1, :motif, :ref)").arg(i);
    }
    c.executer(QStringLiteral("INSERT INTO folio_lignes (folio_id, boisson_id, type, description, quantite, "
                              "qte_livree, prix_unitaire, montant, vente_en_lot) VALUES ") +
                   rangsLignes.join(QStringLiteral(", ")),
               pl);

    // Each product goes down once by all its lines, still guarded: judged by the rows it matched.
    QString moins = QStringLiteral("CASE id");
    for (qsizetype i = 0; i < produits.size(); ++i) {
        ps.insert(QStringLiteral("b") + QString::number(i), besoin.value(produits.at(i)));
        moins += QStringLiteral(" WHEN :s%1 THEN :b%1").arg(i);
    }
    moins += QStringLiteral(" END");
    const DbResultat baisse =
        c.executer(QStringLiteral("UPDATE tarifs SET stock_actuel = stock_actuel - %1 WHERE id IN (%2) "
                                  "AND (vente_a_decouvert = 1 OR stock_actuel >= %1)")
                       .arg(moins, liste),
                   ps);
    if (baisse.lignesAffectees < quint64(produits.size()))
        throw StockInsuffisantException(messageStock(lignes.first().produit.nom));

    c.executer(QStringLiteral("INSERT INTO mouvements_stock (boisson_id, type_mouvement, quantite, motif, reference) "
                              "VALUES ") +
                   rangsMouvements.join(QStringLiteral(", ")),
               pm);
}
