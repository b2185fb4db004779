// Defective goods (one product from the stock screen, or a withdrawal document of several lines),
// the cancellation of a document, and the manual correction of one stock figure.

#include "services/stock/stock_service.h"

#include "models/mouvements_stock.h"
#include "services/commun/database_service.h"
#include "services/commun/ecriture_mouvement.h"
#include "services/commun/session_utilisateur.h"
#include "services/stock/stock_service_interne.h"

// Takes defective goods out of stock, puts them back when a withdrawal document is cancelled, and
// overwrites a stock figure by hand. Each change to tarifs runs in one transaction with an
// ecrireMouvement call, so the figure and its history move together. saveMouvement withdraws one
// product from stock_actuel without a document; validerRetraitDefectueux writes a header in
// retraits_defectueux and ties its movements to it by retraitId, which annulerRetraitDefectueux
// follows to restore the quantities. Rights are checked before any stock is touched. Failures
// while writing are logged and rethrown, except in the cancellation, which returns a message.
Quantite StockService::saveMouvement(const QString& motif, qint64 produitId, Quantite quantite) {
    // The acting user (id and name) is the signed-in one, never a caller's choice.
    const std::optional<qint64> userId = session_ ? session_->userId() : std::nullopt;
    const QString agentNom = _agentNom();
    exiger(Droit::retraitDefectueux, "saveMouvement");
    using namespace stockinterne;
    try {
        refuserNegatif(quantite);
        return db_.transaction([&](SqlExecuteur& c) {
            // The row lock lasts until the transaction ends, so the figure checked here is still
            // the one the UPDATE lowers and the movement records.
            const DbResultat r = c.executer(QStringLiteral("SELECT stock_actuel FROM tarifs WHERE id = :id FOR UPDATE"),
                                            {{"id", produitId}});
            if (r.vide()) throw ErreurMetier(QStringLiteral("Produit introuvable."));
            const Quantite stock = quantiteOuZero(r, "stock_actuel");
            // Taking the whole stock is allowed: with 5 in stock, 5 leaves 0, while 6 gives -1 and
            // throws before anything is written.
            if ((stock - quantite).estNegative())
                throw ErreurMetier(QStringLiteral("Stock insuffisant pour ce retrait."));
            c.executer(QStringLiteral("UPDATE tarifs SET stock_actuel = stock_actuel - :q WHERE id = :id"),
                       {{"q", quantite}, {"id", produitId}});
            EcritureMouvement m;
            m.boissonId = produitId;
            m.type = QString::fromLatin1(mouvements::kDefectueux);
            m.quantite = quantite;
            m.stockAvant = stock;
            m.stockApres = stock - quantite;
            m.motif = motif;
            m.createdBy = userId;
            m.agentNom = agentNom;
            ecrireMouvement(c, m);
            return stock - quantite;
        });
    } catch (const std::exception& e) {
        journal::erreur("saveMouvement", e);
        throw;
    }
}

// All lines share one transaction with the header: a line that lacks stock throws out of it, so
// the document is recorded whole or not at all.
void StockService::validerRetraitDefectueux(const QString& date, const QList<LigneRetraitDefectueux>& lignes) {
    // The acting user (id and name) is the signed-in one, never a caller's choice.
    const std::optional<qint64> userId = session_ ? session_->userId() : std::nullopt;
    const QString agentNom = _agentNom();
    exiger(Droit::retraitDefectueux, "validerRetraitDefectueux");
    using namespace stockinterne;
    // Without this check a header with no movements would be stored, and annulerRetraitDefectueux
    // would find nothing to restore for it.
    if (lignes.isEmpty()) throw ErreurMetier(QStringLiteral("Aucune ligne à retirer."));
    try {
        const QString jour = dateValide(date);
        // A negative quantity would pass the stock test and raise the stock when subtracted, so
        // every line is checked before the transaction opens.
        for (const LigneRetraitDefectueux& l : lignes) refuserNegatif(l.quantite);
        db_.transaction([&](SqlExecuteur& c) {
            const DbResultat r =
                c.executer(QStringLiteral("INSERT INTO retraits_defectueux (created_by, agent_texte, created_at) "
                                          "VALUES (:par, :agent, :date)"),
                           {{"par", userId}, {"agent", nulSiVide(agentNom)}, {"date", jour}});
            // The header must be inserted first, because each movement below carries its id.
            const qint64 retraitId = qint64(r.dernierId);
            for (const LigneRetraitDefectueux& l : lignes) {
                // The stock is read again for each line, so a product listed twice is checked
                // against what the earlier line left: with 10 in stock, lines of 6 and 5 leave 4,
                // then fail.
                const DbResultat p = c.executer(
                    QStringLiteral("SELECT stock_actuel, stock_magasin FROM tarifs WHERE id = :id FOR UPDATE"),
                    {{"id", l.produitId}});
                const Quantite boutique = quantiteOuZero(p, "stock_actuel");
                const Quantite source = l.depuisMagasin ? quantiteOuZero(p, "stock_magasin") : boutique;
                if (source < l.quantite)
                    throw ErreurMetier(QStringLiteral("Stock insuffisant pour %1.").arg(l.produitId));
                const QString colonne = mouvements::colonneStock(l.depuisMagasin);
                // A column name cannot be a bound parameter, so arg() puts it in all three places.
                // The WHERE repeats the stock test in the statement itself, and zero affected rows
                // aborts the whole document.
                if (c.executer(
                         QStringLiteral("UPDATE tarifs SET %1 = %1 - :q WHERE id = :id AND %1 >= :q").arg(colonne),
                         {{"q", l.quantite}, {"id", l.produitId}})
                        .lignesAffectees == 0)
                    throw ErreurMetier(QStringLiteral("Stock insuffisant pour %1.").arg(l.produitId));
                EcritureMouvement m;
                m.boissonId = l.produitId;
                m.type = QString::fromLatin1(mouvements::kDefectueux);
                m.quantite = l.quantite;
                // Before and after always describe the shop column.
                m.stockAvant = boutique;
                // With 10 in the shop, withdrawing 4 from the shop records 10 then 6; withdrawing
                // 4 from the other stock records 10 then 10, and origineStock tells which column
                // really moved.
                m.stockApres = l.depuisMagasin ? boutique : boutique - l.quantite;
                m.motif = l.motif;
                m.origineStock = QString::fromLatin1(l.depuisMagasin ? mouvements::kMagasin : mouvements::kBoutique);
                m.retraitId = retraitId;
                m.createdBy = userId;
                m.agentNom = agentNom;
                m.createdAt = jour;
                ecrireMouvement(c, m);
            }
        });
    } catch (const std::exception& e) {
        journal::erreur("validerRetraitDefectueux", e);
        throw;
    }
}

// Covers single withdrawals and document lines alike, since both are written as kDefectueux.
// Cancellations are written as kEntree, so they are not requested here.
QList<StockMouvement> StockService::getMouvementsDefectueux() {
    QList<StockMouvement> out;
    for (const DbLigne& l : getMouvements(QString::fromLatin1(mouvements::kDefectueux)))
        out.append(StockMouvement::fromJson(l));
    return out;
}

// Refusals come back as a message with false. An exception inside the try is logged and becomes a
// general message instead of reaching the caller.
ResultatAnnulation StockService::annulerRetraitDefectueux(qint64 retraitId) {
    exiger(Droit::retraitDefectueux, "annulerRetraitDefectueux");
    const SessionUtilisateur& session = *session_;
    using namespace stockinterne;
    const ResultatAnnulation dejaAnnule{QStringLiteral("Ce retrait est déjà annulé."), false};
    try {
        // This read takes no lock and only gives an early answer; the decision that counts is made
        // again inside the transaction.
        const DbResultat r =
            db_.query(QStringLiteral("SELECT created_by, annule_at FROM retraits_defectueux WHERE id = :id"),
                      {{"id", retraitId}});
        if (r.vide()) return {QStringLiteral("Retrait introuvable."), false};
        if (valeur(r, "annule_at")) return dejaAnnule;
        if (const auto refus = refusAnnulation(session, r, "created_by")) return {*refus, false};
        // The type literal must match the value of kDefectueux, or no line is found. Movements
        // from saveMouvement have no retraitId set, so they cannot be cancelled through here.
        const DbResultat lignes =
            db_.query(QStringLiteral("SELECT boisson_id, quantite, origine_stock FROM mouvements_stock "
                                     "WHERE type_mouvement = 'defectueux' AND retrait_id = :id ORDER BY id"),
                      {{"id", retraitId}});
        if (lignes.vide()) return {QStringLiteral("Aucune ligne à annuler."), false};
        // Carries the refusal message out of the lambda, whose false result can also mean that the
        // document was already cancelled.
        std::optional<QString> refusDedans;
        const bool fait = db_.transaction([&](SqlExecuteur& c) {
            // The author rule again, on the row locked by this transaction.
            const DbResultat verrou =
                c.executer(QStringLiteral("SELECT created_by FROM retraits_defectueux WHERE id = :id FOR UPDATE"),
                           {{"id", retraitId}});
            refusDedans = refusAnnulation(session, verrou, "created_by");
            if (refusDedans) return false;
            // Marking the document comes before any stock is returned, so a second cancellation
            // stops here and cannot add the quantities twice.
            if (!annulerUneFois(c, QStringLiteral("retraits_defectueux"), retraitId, session.userId())) return false;
            for (const DbLigne& l : lignes.lignes) {
                const qint64 produit = entierOpt(l.valeur(QStringLiteral("boisson_id"))).value_or(0);
                const Quantite q = l.quantite(QStringLiteral("quantite"));
                // A null product becomes 0 above; such a line, or one with no quantity, has
                // nothing to give back and does not block the others.
                if (produit == 0 || q.estNulle()) continue;
                // Any origin other than kMagasin, an empty one included, returns to the shop
                // column.
                const bool magasin = l.texte(QStringLiteral("origine_stock")) == QLatin1String(mouvements::kMagasin);
                c.executer(QStringLiteral("UPDATE tarifs SET %1 = %1 + :q WHERE id = :id")
                               .arg(mouvements::colonneStock(magasin)),
                           {{"q", q}, {"id", produit}});
                EcritureMouvement m;
                m.boissonId = produit;
                m.type = QString::fromLatin1(mouvements::kEntree);
                m.quantite = q;
                m.motif = QString::fromUtf8(mouvements::kMotifAnnulationRetraitDefectueux);
                m.origineStock = QString::fromLatin1(magasin ? mouvements::kMagasin : mouvements::kBoutique);
                m.reference = mouvements::referenceAnnulationRetrait(retraitId);
                ecrireMouvement(c, m);
            }
            return true;
        });
        // Must be tested before fait, which is false in this case too and would give the wrong
        // message.
        if (refusDedans) return {*refusDedans, false};
        if (!fait) return dejaAnnule;
        return {std::nullopt, true};
    } catch (const std::exception& e) {
        journal::erreur("annulerRetraitDefectueux", e);
        return {QStringLiteral("Erreur lors de l'annulation."), false};
    }
}

// Sets an absolute figure rather than adding to the old one. Any cote other than kMagasin selects
// the shop column.
Quantite StockService::corrigerStockManuel(const QString& cote, const QString& motif, qint64 produitId,
                                           Quantite nouvelleQuantite) {
    using namespace stockinterne;
    // The support account, and whoever holds the "Corrections" sub-right: the shop's first
    // administrator gives its products their opening stock this way.
    if (!session_ || !session_->userId()) throw DroitRefuseException(QStringLiteral("Aucun utilisateur connecté."));
    const SessionUtilisateur& session = *session_;
    if (!droits::estSupport(session) && !droits::possede(&session, Droit::corrections))
        throw DroitRefuseException(QStringLiteral("La correction manuelle du stock demande le droit « Corrections »."));
    try {
        refuserNegatif(nouvelleQuantite);
        const bool magasin = cote == QLatin1String(mouvements::kMagasin);
        const QString colonne = mouvements::colonneStock(magasin);
        return db_.transaction([&](SqlExecuteur& c) {
            // Locking the row keeps the old figure recorded in the movement equal to the one being
            // overwritten.
            const DbResultat r =
                c.executer(QStringLiteral("SELECT %1 AS stock FROM tarifs WHERE id = :id FOR UPDATE").arg(colonne),
                           {{"id", produitId}});
            if (r.vide()) throw ErreurMetier(QStringLiteral("Produit introuvable."));
            const Quantite ancienne = quantiteOuZero(r, "stock");
            c.executer(QStringLiteral("UPDATE tarifs SET %1 = :n WHERE id = :id").arg(colonne),
                       {{"n", nouvelleQuantite}, {"id", produitId}});
            const Quantite difference = nouvelleQuantite - ancienne;
            EcritureMouvement m;
            m.boissonId = produitId;
            m.type = QString::fromLatin1(mouvements::kCorrectionManuelle);
            // The movement stores the size of the change without its sign: going from 12 to 5
            // records 7, and only before and after show the direction.
            m.quantite = difference.estNegative() ? -difference : difference;
            // Unlike in document withdrawals, before and after describe the corrected column,
            // whichever it is.
            m.stockAvant = ancienne;
            m.stockApres = nouvelleQuantite;
            m.motif = motif;
            m.origineStock = QString::fromLatin1(magasin ? mouvements::kMagasin : mouvements::kBoutique);
            m.createdBy = session.userId();
            m.agentNom = session.userNomComplet();
            ecrireMouvement(c, m);
            return nouvelleQuantite;
        });
    } catch (const std::exception& e) {
        journal::erreur("corrigerStockManuel", e);
        throw;
    }
}
