/*
 * Holds the two halves of a stock change, the journal row and the move of the stock column.
 * Neither calls the other, so a caller that needs both must make both calls, in its own
 * transaction. Both statements go to the executor at once instead of waiting in a block.
 */
#include "services/commun/ecriture_mouvement.h"

// The fields not set here stay empty: no stock before or after, no origin, no withdrawal. The
// reference is always set, even when the text given is empty.
EcritureMouvement mouvementSimple(qint64 produit, const QString& type, Quantite quantite, const QString& motif,
                                  const QString& reference, std::optional<qint64> auteur, const QString& agent) {
    EcritureMouvement m;
    m.boissonId = produit;
    m.type = type;
    m.quantite = quantite;
    m.motif = motif;
    m.reference = reference;
    m.createdBy = auteur;
    m.agentNom = agent;
    return m;
}

void ecrireMouvement(SqlExecuteur& c, const EcritureMouvement& m) {
    // COALESCE lets a caller give the operation's own date; without one the row takes the server's
    // time.
    c.executer(QStringLiteral(
                   "INSERT INTO mouvements_stock (boisson_id, type_mouvement, quantite, stock_avant, stock_apres, "
                   "motif, origine_stock, reference, retrait_id, prix_unitaire_retrait, created_by, agent_nom_cache, "
                   "created_at) VALUES (:boisson, :type, :quantite, :avant, :apres, :motif, :origine, :reference, "
                   ":retrait, :prix_retrait, :par, :agent, COALESCE(:date, NOW()))"),
               {{"boisson", m.boissonId},
                {"type", m.type},
                {"quantite", m.quantite},
                {"avant", m.stockAvant},
                {"apres", m.stockApres},
                {"motif", m.motif},
                {"origine", m.origineStock},
                {"reference", m.reference},
                {"retrait", m.retraitId},
                {"prix_retrait", m.prixUnitaireRetrait},
                {"par", m.createdBy},
                {"agent", nulSiVide(m.agentNom)},
                {"date", m.createdAt}});
}

bool changerStock(SqlExecuteur& c, qint64 produit, ColonneStock colonne, Quantite ecart, GardeStock garde) {
    // Fixed column names only: nothing of the caller's reaches the statement's text.
    const char* nom = colonne == ColonneStock::boutique  ? "stock_actuel"
                      : colonne == ColonneStock::magasin ? "stock_magasin"
                                                         : "stock_reserve";
    QString sql = QStringLiteral("UPDATE tarifs SET %1 = %1 + :e WHERE id = :id").arg(QLatin1String(nom));
    // Test and change are one statement, so no other sale can slip in between. From 5, an ecart of
    // -5 passes and leaves 0, while -6 matches no row. The result is what counts: a column at -4
    // also refuses +3.
    if (garde == GardeStock::jamaisNegatif) sql += QStringLiteral(" AND %1 + :e >= 0").arg(QLatin1String(nom));
    return c.executer(sql, {{QStringLiteral("e"), ecart}, {QStringLiteral("id"), produit}}).lignesAffectees > 0;
}
