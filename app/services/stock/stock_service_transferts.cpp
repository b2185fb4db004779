// Warehouse-to-shop transfers: the transfer document, its cancellation (once, by its author or an
// administrator or manager), the history pages and the detail of one transfer.

#include "services/stock/stock_service.h"

#include "models/mouvements_stock.h"
#include "services/commun/database_service.h"
#include "services/commun/ecriture_mouvement.h"
#include "services/commun/session_utilisateur.h"
#include "services/stock/stock_service_interne.h"

namespace stockinterne {
namespace {

// 3 → "3.0", 2.5 → "2.5".
// "6" when whole, "2,5" otherwise, as a sentence in French writes it.
QString quantiteAvertissement(Quantite q) { return q.texte().replace(u'.', u','); }

// LIKE text taken literally: its own wildcards and escapes lose their meaning.
QString motifRecherche(const QString& texte) {
    // The backslash has to be doubled first. Done last, it would also double those just put before
    // % and _, and make the wildcards active again. A search for 50%_a becomes %50\%\_a%.
    QString t = texte;
    t.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    return QLatin1Char('%') + t + QLatin1Char('%');
}

}  // namespace
}  // namespace stockinterne

// Moves the lines that can be served and reports the others as warnings, so success means the
// transaction went through, not that every line moved. A failure inside the try is logged and
// answered with success false instead of an exception. What exiger throws stands outside it and
// reaches the caller.
ResultatTransfert StockService::transfererVersBoutique(const QString& date, const QList<LigneTransfert>& lignes) {
    // The acting user (id and name) is the signed-in one, never a caller's choice.
    const std::optional<qint64> userId = session_ ? session_->userId() : std::nullopt;
    const QString agentNom = _agentNom();
    exiger(Droit::transfertMagasin, "transfererVersBoutique");
    using namespace stockinterne;
    ResultatTransfert res;
    try {
        // Checked before the transaction opens. The same text dates the document and its
        // movements.
        const QString jour = dateValide(date);
        db_.transaction([&](SqlExecuteur& c) {
            const DbResultat r =
                c.executer(QStringLiteral("INSERT INTO transferts (cree_par, created_at) VALUES (:par, :date)"),
                           {{"par", userId}, {"date", jour}});
            // The document is inserted before its products are handled because each line row needs
            // this id.
            const qint64 id = qint64(r.dernierId);
            for (const LigneTransfert& l : lignes) {
                const Quantite q = l.quantite;
                // A zero, negative or unknown line is passed over without a warning; only a lack
                // of stock produces one.
                if (!(q > Quantite())) continue;
                // The lock holds the product until the commit, so s is still right when the
                // movement and the line are written. A product listed twice is read again after
                // its first line: with 10 in the warehouse and two lines of 6, the first leaves 4
                // and the second is refused.
                const DbResultat p = c.executer(
                    QStringLiteral("SELECT nom, stock_magasin, pv_standard FROM tarifs WHERE id = :id FOR UPDATE"),
                    {{"id", l.produitId}});
                if (p.vide()) continue;
                const QString nom = valeur(p, "nom").value_or(QStringLiteral("Produit #%1").arg(l.produitId));
                const Quantite s = quantiteOuZero(p, "stock_magasin");
                // There is no partial transfer: asking for 10 when 4 remain moves nothing and
                // names both figures in the warning.
                if (q > s) {
                    if (s > Quantite())
                        res.avertissements << QStringLiteral(
                                                  "%1 : %2 demandé, seulement %3 encore disponible au moment du "
                                                  "transfert — ignoré.")
                                                  .arg(nom, quantiteAvertissement(q), quantiteAvertissement(s));
                    else
                        res.avertissements << nom + QStringLiteral(" : plus aucun stock magasin disponible — ignoré.");
                    continue;
                }
                // Guarded: the warehouse never goes below 0, whatever another post did meanwhile.
                if (c.executer(
                         QStringLiteral("UPDATE tarifs SET stock_magasin = stock_magasin - :q, "
                                        "stock_actuel = stock_actuel + :q WHERE id = :id AND stock_magasin >= :q"),
                         {{"q", q}, {"id", l.produitId}})
                        .lignesAffectees == 0) {
                    res.avertissements << nom + QStringLiteral(" : plus aucun stock magasin disponible — ignoré.");
                    continue;
                }
                EcritureMouvement m;
                m.boissonId = l.produitId;
                m.type = QString::fromLatin1(mouvements::kTransfertMagasin);
                m.quantite = q;
                // Before and after are the warehouse's figures, not the shop's, here and in the
                // transfer line below.
                m.stockAvant = s;
                m.stockApres = s - q;
                m.motif = QString::fromUtf8(mouvements::kMotifTransfert);
                m.createdBy = userId;
                m.agentNom = agentNom;
                m.createdAt = jour;
                ecrireMouvement(c, m);
                // Name and price are copied into the line, so the detail and the name search keep
                // showing them as they were at the transfer. An absent or unreadable price is
                // stored as NULL.
                const auto pv = valeur(p, "pv_standard");
                c.executer(QStringLiteral("INSERT INTO transferts_lignes (transfert_id, boisson_id, nom_produit_cache, "
                                          "quantite, stock_avant, stock_apres, prix_unitaire) "
                                          "VALUES (:t, :p, :nom, :q, :avant, :apres, :prix)"),
                           {{"t", id},
                            {"p", l.produitId},
                            {"nom", nom},
                            {"q", q},
                            {"avant", s},
                            {"apres", s - q},
                            {"prix", pv ? Montant::lire(*pv) : std::nullopt}});
            }
        });
        res.success = true;
    } catch (const std::exception& e) {
        journal::echec("transfererVersBoutique", e);
        res.success = false;
    }
    return res;
}

// Refusals and errors come back as a message with false; only exiger stands outside the try. The
// first checks give a quick, precise answer, and those repeated inside the transaction decide.
ResultatAnnulation StockService::annulerTransfert(qint64 transfertId) {
    exiger(Droit::transfertMagasin, "annulerTransfert");
    const SessionUtilisateur& session = *session_;
    using namespace stockinterne;
    const ResultatAnnulation dejaAnnule{QStringLiteral("Ce transfert est déjà annulé."), false};
    try {
        const DbResultat t = db_.query(QStringLiteral("SELECT cree_par, annule_at FROM transferts WHERE id = :id"),
                                       {{"id", transfertId}});
        if (t.vide()) return {QStringLiteral("Transfert introuvable."), false};
        // A value in annule_at is what marks a transfer as cancelled; NULL reads as no value here.
        if (valeur(t, "annule_at")) return dejaAnnule;
        if (const auto refus = refusAnnulation(session, t, "cree_par")) return {*refus, false};
        const DbResultat lignes = db_.query(
            QStringLiteral("SELECT boisson_id, quantite FROM transferts_lignes WHERE transfert_id = :id ORDER BY id"),
            {{"id", transfertId}});
        // Leaves before the transfer is marked, so a document without lines does not become
        // cancelled.
        if (lignes.vide()) return {QStringLiteral("Aucune ligne à annuler."), false};
        // The transaction gives false for two different reasons. This variable, outside the
        // lambda, keeps the author refusal apart from a transfer another post cancelled first.
        std::optional<QString> refusDedans;
        const bool fait = db_.transaction([&](SqlExecuteur& c) {
            // The author rule again, on the row locked by this transaction.
            const DbResultat verrou = c.executer(
                QStringLiteral("SELECT cree_par FROM transferts WHERE id = :id FOR UPDATE"), {{"id", transfertId}});
            refusDedans = refusAnnulation(session, verrou, "cree_par");
            if (refusDedans) return false;
            // Marks the transfer before any stock moves. When two posts cancel at once, the second
            // gets false here and leaves without adding the goods again.
            if (!annulerUneFois(c, QStringLiteral("transferts"), transfertId, session.userId())) return false;
            for (const DbLigne& l : lignes.lignes) {
                const qint64 produit = entierOpt(l.valeur(QStringLiteral("boisson_id"))).value_or(0);
                const Quantite q = l.quantite(QStringLiteral("quantite"));
                if (produit == 0 || q.estNulle()) continue;
                // The reverse of the transfer's update, in a single statement so that the goods
                // leave one stock as they enter the other: 6 transferred adds 6 to the warehouse
                // and takes 6 from the shop.
                c.executer(QStringLiteral("UPDATE tarifs SET stock_magasin = stock_magasin + :q, "
                                          "stock_actuel = stock_actuel - :q WHERE id = :id"),
                           {{"q", q}, {"id", produit}});
                EcritureMouvement m;
                m.boissonId = produit;
                m.type = QString::fromLatin1(mouvements::kEntree);
                m.quantite = q;
                m.motif = QString::fromLatin1(mouvements::kMotifAnnulationTransfert);
                // The goods go back into the warehouse.
                m.origineStock = QString::fromLatin1(mouvements::kMagasin);
                // Ties the movement to the transfer it undoes, since the entry type alone does not
                // say where the goods came from.
                m.reference = mouvements::referenceAnnulationTransfert(transfertId);
                ecrireMouvement(c, m);
            }
            return true;
        });
        // Has to be looked at before fait, which is false in this case too and would wrongly
        // answer "already cancelled".
        if (refusDedans) return {*refusDedans, false};
        if (!fait) return dejaAnnule;
        return {std::nullopt, true};
    } catch (const std::exception& e) {
        journal::erreur("annulerTransfert", e);
        return {QStringLiteral("Erreur lors de l'annulation."), false};
    }
}

// Gives one page of the period, newest first, with the number of matching transfers in total.
// Cancelled transfers stay in the list and carry their annule_at.
PageTransferts StockService::getHistoriqueTransferts(const QDate& premierJour, const QDate& dernierJour, int page,
                                                     const QString& recherche) {
    using namespace stockinterne;
    try {
        if (!premierJour.isValid() || !dernierJour.isValid()) throw ErreurMetier(QStringLiteral("Période invalide."));
        SqlParams p{{"debut", debutJour(premierJour)}, {"fin", lendemain(dernierJour)}};
        QString where = QStringLiteral("WHERE t.created_at >= :debut AND t.created_at < :fin");
        const QString texte = recherche.trimmed();
        // EXISTS rather than a join, so a transfer with several matching products is listed and
        // counted once. The search looks at the name stored at the transfer, so a product renamed
        // since is found under its old name.
        if (!texte.isEmpty()) {
            where += QStringLiteral(
                " AND EXISTS (SELECT 1 FROM transferts_lignes lr WHERE lr.transfert_id = t.id "
                "AND lr.nom_produit_cache LIKE :recherche)");
            p.insert(QStringLiteral("recherche"), motifRecherche(texte));
        }
        PageTransferts res;
        // Uses the same condition as the page query, so total matches what the pages hold. The
        // limit and offset are added to p only afterwards, because this statement has no place for
        // them.
        const DbResultat total = db_.query(QStringLiteral("SELECT COUNT(*) AS n FROM transferts t ") + where, p);
        res.total = int(entierOpt(valeur(total, "n")).value_or(0));
        p.insert(QStringLiteral("limite"), kPageTransferts);
        // Pages start at 1: page 3 skips two full pages, and 0 or a negative number gives the
        // first. The product is computed in 64 bits, so a very large page number does not overflow
        // an int.
        p.insert(QStringLiteral("decalage"), qint64(std::max(page, 1) - 1) * kPageTransferts);
        // The name stored on the transfer goes before the user's current one, and the LEFT JOIN
        // keeps transfers without a known author. The subqueries count and add up the lines
        // without multiplying the transfer rows.
        const DbResultat rows = db_.query(
            QStringLiteral("SELECT t.id, t.notes, t.created_at, t.cree_par, t.annule_at, "
                           "COALESCE(t.agent_texte, u.nom) AS agent_nom, "
                           "(SELECT COUNT(*) FROM transferts_lignes l WHERE l.transfert_id = t.id) AS nb_produits, "
                           "(SELECT COALESCE(SUM(l.quantite), 0) FROM transferts_lignes l WHERE l.transfert_id = t.id) "
                           "AS total_quantite FROM transferts t LEFT JOIN utilisateurs u ON u.id = t.cree_par ") +
                where + QStringLiteral(" ORDER BY t.created_at DESC, t.id DESC LIMIT :limite OFFSET :decalage"),
            p);
        for (const DbLigne& l : rows.lignes) res.transferts.append(Transfert::fromJson(l));
        return res;
    } catch (const std::exception& e) {
        journal::erreur("StockService.getHistoriqueTransferts", e);
        throw;
    }
}

// Lines in the order they were recorded, with the name, stocks and price kept at that time. An
// unknown transfer gives an empty list, not an error.
QList<TransfertLigne> StockService::getDetailTransfert(qint64 transfertId) {
    using namespace stockinterne;
    try {
        QList<TransfertLigne> out;
        const DbResultat r =
            db_.query(QStringLiteral(
                          "SELECT id, boisson_id, nom_produit_cache, quantite, stock_avant, stock_apres, prix_unitaire "
                          "FROM transferts_lignes WHERE transfert_id = :id ORDER BY id"),
                      {{"id", transfertId}});
        for (const DbLigne& l : r.lignes) out.append(TransfertLigne::fromJson(l));
        return out;
    } catch (const std::exception& e) {
        journal::erreur("StockService.getDetailTransfert", e);
        throw;
    }
}
