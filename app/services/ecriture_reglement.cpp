/*
 * Writes the payment rows of a settlement and moves the client's balance, where a negative balance
 * is credit. Refusals come back as return values read from the matched row count, so the caller
 * must test them and roll back.
 */
#include "services/ecriture_reglement.h"

#include <utility>

void ecrirePaiements(SqlExecuteur& c, qint64 folioId, Montant totalNet, const QList<vente::PartPaiement>& parts) {
    static const QString kInserer = QStringLiteral(
        "INSERT INTO paiements (folio_id, montant, montant_paye, mode_reglement) VALUES (:folio, :total, :part, "
        ":mode)");
    // A net total of 100 paid as 60 and 40 gives two rows, both with montant 100; only
    // montant_paye may be summed.
    for (const vente::PartPaiement& p : parts)
        c.executer(kInserer, {{QStringLiteral("folio"), folioId},
                              {QStringLiteral("total"), totalNet},
                              {QStringLiteral("part"), p.montant},
                              {QStringLiteral("mode"), p.mode}});
}

bool ajouterAuSoldeClient(SqlExecuteur& c, qint64 clientId, Montant montant) {
    const DbResultat r = c.executer(QStringLiteral("UPDATE clients SET solde = solde + :montant WHERE id = :client"),
                                    {{QStringLiteral("client"), clientId}, {QStringLiteral("montant"), montant}});
    return r.lignesAffectees > 0;
}

bool utiliserCreditClient(SqlExecuteur& c, qint64 clientId, Montant credit) {
    // The check and the write are one statement, so no other sale can slip between them. With a
    // balance of -50, a credit of 30 leaves -20, while 60 matches no row.
    const DbResultat r = c.executer(
        QStringLiteral("UPDATE clients SET solde = solde + :credit WHERE id = :client AND -solde >= :credit"),
        {{QStringLiteral("client"), clientId}, {QStringLiteral("credit"), credit}});
    return r.lignesAffectees > 0;
}

IssueSolde mouvementerSolde(SqlExecuteur& c, qint64 clientId, const MouvementsSolde& m) {
    // The order matters: at -30, spending 30 and then adding 10 unpaid ends at 10, but adding
    // first would leave only 20 of credit and refuse.
    if (m.creditUtilise > Montant() && !utiliserCreditClient(c, clientId, m.creditUtilise))
        return IssueSolde::creditDejaUtilise;
    // Each amount moves only above 0: the debt and the amount kept come off the balance.
    for (const auto& [montant, signe] : {std::pair{m.impaye, 1}, std::pair{m.detteReglee, -1}, std::pair{m.garde, -1}})
        if (montant > Montant() && !ajouterAuSoldeClient(c, clientId, signe > 0 ? montant : -montant))
            return IssueSolde::clientAbsent;
    return IssueSolde::ecrit;
}
