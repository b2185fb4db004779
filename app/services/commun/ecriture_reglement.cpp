/*
 * Writes the payment rows of a folio and moves the client's balance, where a negative balance is
 * credit in the client's favour. The block versions only add statements for the caller to run,
 * while the last overload builds and runs a block of its own.
 */
#include "services/commun/ecriture_reglement.h"

#include <QStringList>

#include <utility>

void ecrirePaiements(BlocSql& b, const IdBloc& folio, Montant totalNet, const QList<vente::PartPaiement>& parts) {
    if (parts.isEmpty()) return;
    SqlParams p{{QStringLiteral("total"), totalNet}};
    QStringList rangs;
    // A net of 1000 paid 600 and 400 gives two rows, both with montant 1000; only montant_paye
    // adds up to the sum paid.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString n = QString::number(i);
        p.insert(QStringLiteral("part") + n, parts.at(i).montant);
        p.insert(QStringLiteral("mode") + n, parts.at(i).mode);
        rangs << QStringLiteral("(%2, :total, :part%1, :mode%1)").arg(n, folio.sql());
    }
    b.ecrire(QStringLiteral("INSERT INTO paiements (folio_id, montant, montant_paye, mode_reglement) VALUES ") +
                 rangs.join(QStringLiteral(", ")),
             p);
}

void mouvementerSolde(BlocSql& b, qint64 clientId, const MouvementsSolde& m) {
    // With a balance of -500, using 300 passes and leaves -200; using 600 matches no row, and the
    // block stops with kRefusCreditUtilise.
    if (m.creditUtilise > Montant())
        b.ecrire(QStringLiteral("UPDATE clients SET solde = solde + :credit WHERE id = :client AND -solde >= :credit"),
                 {{QStringLiteral("client"), clientId}, {QStringLiteral("credit"), m.creditUtilise}}, 1,
                 QString::fromLatin1(kRefusCreditUtilise));
    // Each amount moves only above 0: the debt and the amount kept come off the balance.
    for (const auto& [montant, signe] : {std::pair{m.impaye, 1}, std::pair{m.detteReglee, -1}, std::pair{m.garde, -1}})
        if (montant > Montant())
            b.ecrire(
                QStringLiteral("UPDATE clients SET solde = solde + :montant WHERE id = :client"),
                {{QStringLiteral("client"), clientId}, {QStringLiteral("montant"), signe > 0 ? montant : -montant}}, 1,
                QString::fromLatin1(kRefusClientAbsent));
}

void mouvementerSolde(SqlExecuteur& c, qint64 clientId, Montant ecart) {
    // Zero returns before any query, so a missing client goes unnoticed in that case.
    if (ecart.estNul()) return;
    BlocSql b;
    b.ecrire(QStringLiteral("UPDATE clients SET solde = solde + :montant WHERE id = :client"),
             {{QStringLiteral("client"), clientId}, {QStringLiteral("montant"), ecart}}, 1,
             QString::fromLatin1(kRefusClientAbsent));
    b.executer(c);
}
