/*
 * Appends one row to the stock-movement journal through the caller's executor, so the row stands
 * or falls with the caller's transaction; the stock itself is not touched here.
 */
#include "services/ecriture_mouvement.h"

void ecrireMouvement(SqlExecuteur& c, const EcritureMouvement& m) {
    // The date falls back to the server's NOW() when the caller gives none. The other optional
    // fields have no such fallback in the statement.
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
