#include "services/ecriture_lignes_vente.h"

#include "models/mouvements_stock.h"

void ecrireLignesVente(SqlExecuteur& c, qint64 folioId, const QList<LigneVente>& lignes, const QString& motif,
                       const std::function<QString(const QString&)>& messageStock) {
    static const QString kInsererLigne = QStringLiteral(
        "INSERT INTO folio_lignes (folio_id, boisson_id, type, description, quantite, qte_livree, prix_unitaire, "
        "montant, vente_en_lot) VALUES (:folio, :produit, 'boisson', :description, :q, :q, :prix, :montant, :lot)");
    // The database's own flag decides whether the guard applies: the caller's copy may be stale.
    static const QString kDecrementerStock = QStringLiteral(
        "UPDATE tarifs SET stock_actuel = stock_actuel - :q WHERE id = :produit "
        "AND (vente_a_decouvert = 1 OR stock_actuel >= :q)");
    static const QString kInsererMouvement = QStringLiteral(
        "INSERT INTO mouvements_stock (boisson_id, type_mouvement, quantite, motif, reference) "
        "VALUES (:produit, :type, :q, :motif, :ref)");
    const QString reference = mouvements::referenceVente(folioId);
    for (const LigneVente& l : lignes) {
        c.executer(kInsererLigne, {{QStringLiteral("folio"), folioId},
                                   {QStringLiteral("produit"), l.produit.id},
                                   {QStringLiteral("description"), l.produit.nom},
                                   {QStringLiteral("q"), l.quantite},
                                   {QStringLiteral("prix"), l.prixUnitaire},
                                   {QStringLiteral("montant"), l.montant()},
                                   {QStringLiteral("lot"), l.venteEnLot ? 1 : 0}});
        const DbResultat stock = c.executer(
            kDecrementerStock, {{QStringLiteral("produit"), l.produit.id}, {QStringLiteral("q"), l.quantite}});
        if (stock.lignesAffectees == 0) throw StockInsuffisantException(messageStock(l.produit.nom));
        c.executer(kInsererMouvement, {{QStringLiteral("produit"), l.produit.id},
                                       {QStringLiteral("type"), QString::fromLatin1(mouvements::kSortie)},
                                       {QStringLiteral("q"), l.quantite},
                                       {QStringLiteral("motif"), motif},
                                       {QStringLiteral("ref"), reference}});
    }
}

bool utiliserCreditClient(SqlExecuteur& c, qint64 clientId, Montant credit) {
    const DbResultat r = c.executer(
        QStringLiteral("UPDATE clients SET solde = solde + :credit WHERE id = :client AND -solde >= :credit"),
        {{QStringLiteral("client"), clientId}, {QStringLiteral("credit"), credit}});
    return r.lignesAffectees > 0;
}
