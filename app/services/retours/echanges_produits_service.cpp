/*
 * Records a product swap at the till and reads it back for its ticket. The write path filters and
 * checks the input first, then runs one write block: the head row gives the id, the lines carry
 * that id and add to the totals, the difference is settled from those totals, and the head row is
 * completed last. A single result object passes through these steps, each filling the fields the
 * next one reads, so their order matters. The ticket path rebuilds the same picture from the
 * stored rows, using the sign of the stored difference to find the payment split.
 */
#include "services/retours/echanges_produits_service.h"

#include "models/avoir.h"
#include "models/mouvements_stock.h"
#include "models/vente.h"
#include "platform/journal.h"
#include "services/caisse/ecriture_caisse.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"
#include "services/commun/ecriture_mouvement.h"

namespace {

const Montant kBande = Montant::centimes(0);  // amounts are hundredths: "above 0.001" is "above 0"

// Keeps the lines with a quantity above zero, in their order. Zero and negative quantities are
// dropped silently, so a negative one cannot turn a stock entry into an exit further on.
QList<LigneEchangeProduit> lignesGardees(const QList<LigneEchangeProduit>& lignes) {
    QList<LigneEchangeProduit> r;
    for (const LigneEchangeProduit& l : lignes)
        if (l.quantite > Quantite()) r.append(l);
    return r;
}

// The match is exact and case-sensitive: "carte" passes, "Carte" does not.
bool modePaiementConnu(const QString& m) { return m == u"especes" || m == u"mobile" || m == u"carte"; }

// Who records an exchange, as its rows name them.
struct AuteurEchangeProduit {
    // The name and the register text are stored beside the ids, so the exchange row can still name
    // its author if the user's record is gone.
    qint64 userId = 0;
    QString agent;
    // Empty when the session has no register; the exchange is then recorded without one.
    std::optional<qint64> caisseId;
    QString caisseNom;
};

// Runs first because the lines, the stock movements and the split all need the id it returns. The
// totals are left out here: they are known once the lines are written, and cloreEchangeProduits
// sets them.
qint64 ouvrirEchangeProduits(SqlExecuteur& c, const QString& nom, const AuteurEchangeProduit& auteur) {
    const DbResultat entete =
        c.executer(QStringLiteral("INSERT INTO echanges_produits (client_nom, cree_par, agent_nom_cache, "
                                  "caisse_id, caisse_texte) VALUES (:nom, :cp, :anom, :caisse, :ctxt)"),
                   {{QStringLiteral("nom"), nom},
                    {QStringLiteral("cp"), auteur.userId},
                    {QStringLiteral("anom"), nulSiVide(auteur.agent)},
                    {QStringLiteral("caisse"), auteur.caisseId},
                    {QStringLiteral("ctxt"), nulSiVide(auteur.caisseNom)}});
    return qint64(entete.dernierId);
}

// Both sides of the exchange share this table, and `sens` tells them apart. The amount is computed
// here as price times quantity, the same product the callers add to their totals, so the head row
// agrees with the sum of its lines.
void ecrireLigneEchangeProduit(SqlExecuteur& c, qint64 echange, const LigneEchangeProduit& l, const char* sens) {
    c.executer(QStringLiteral("INSERT INTO echanges_produits_lignes (echange_id, sens, boisson_id, "
                              "quantite, prix_unitaire, montant) VALUES (:e, :sens, :b, :q, :pu, :m)"),
               {{QStringLiteral("e"), echange},
                {QStringLiteral("sens"), QString::fromLatin1(sens)},
                {QStringLiteral("b"), l.boissonId},
                {QStringLiteral("q"), l.quantite},
                {QStringLiteral("pu"), l.prixUnitaire},
                {QStringLiteral("m"), l.prixUnitaire * l.quantite}});
}

// What the customer gives back goes into the shop stock.
void reprendreProduitDonne(SqlExecuteur& c, ResultatEchangeProduit& r, const LigneEchangeProduit& l,
                           const QString& reference, const AuteurEchangeProduit& auteur) {
    ecrireLigneEchangeProduit(c, r.id, l, echanges::kDonne);
    // The result is not tested, unlike in sortirProduitRecu: goods coming in have no shortage to
    // refuse.
    changerStock(c, l.boissonId, ColonneStock::boutique, l.quantite, GardeStock::sansControle);
    ecrireMouvement(
        c, mouvementSimple(l.boissonId, QString::fromLatin1(mouvements::kEntree), l.quantite,
                           QString::fromUtf8(mouvements::kMotifEchangeRetour), reference, auteur.userId, auteur.agent));
    // Adds to the running total, so two lines of 2 x 500 and 1 x 300 leave 1300 as the value
    // given.
    r.valeurDonnee += l.prixUnitaire * l.quantite;
}

// What the customer takes leaves it, never below zero.
void sortirProduitRecu(SqlExecuteur& c, ResultatEchangeProduit& r, const LigneEchangeProduit& l,
                       const QString& reference, const AuteurEchangeProduit& auteur) {
    // The line is written before the stock is checked. That is sound because the exception below
    // leaves the write block, which takes this row back too.
    ecrireLigneEchangeProduit(c, r.id, l, echanges::kRecu);
    if (!changerStock(c, l.boissonId, ColonneStock::boutique, -l.quantite, GardeStock::jamaisNegatif))
        throw StockInsuffisantException(
            QStringLiteral("Stock insuffisant pour le produit repris — veuillez rafraîchir et réessayer."));
    // The stock change gets the negated quantity, but the movement gets the positive one, its
    // direction being carried by kSortie.
    ecrireMouvement(
        c, mouvementSimple(l.boissonId, QString::fromLatin1(mouvements::kSortie), l.quantite,
                           QString::fromUtf8(mouvements::kMotifEchangeRepris), reference, auteur.userId, auteur.agent));
    r.valeurRecue += l.prixUnitaire * l.quantite;
}

// The difference received, refunded, or kept as a credit note the shop owes.
void reglerDifferenceProduits(SqlExecuteur& c, ResultatEchangeProduit& r, const ReglementEchange& reglement,
                              bool avecAvoir, const QString& nom, const AuteurEchangeProduit& auteur) {
    // Writes one row per mode with an amount above zero. The table name is put into the text
    // because SQL cannot bind an identifier; it comes from the two literals below, while the
    // values are bound.
    auto partage = [&](const QString& table) {
        for (const auto& [mode, montant] : reglement)
            if (montant > kBande)
                c.executer(
                    QStringLiteral("INSERT INTO %1 (echange_id, mode_paiement, montant) "
                                   "VALUES (:e, :mode, :m)")
                        .arg(table),
                    {{QStringLiteral("e"), r.id}, {QStringLiteral("mode"), mode}, {QStringLiteral("m"), montant}});
    };
    // The sign picks the case. Taking 1500 against 1000 given leaves 500 to receive; taking 600
    // against 1000 leaves -400, which is refunded, or becomes a credit note of 400 when
    // `avecAvoir` is set. An equal swap writes nothing here. `avecAvoir` has no effect on a
    // positive difference, and the split is not used for a credit note.
    if (r.difference > kBande) {
        partage(QStringLiteral("echanges_produits_reglements"));
    } else if (r.difference < -kBande && !avecAvoir) {
        partage(QStringLiteral("echanges_produits_remboursements"));
    } else if (r.difference < -kBande) {
        // The amount is stored positive, hence the negation: a difference of -400 gives a credit
        // note of 400.
        const DbResultat a =
            c.executer(QStringLiteral("INSERT INTO avoirs (client_nom, montant, motif, notes, cree_par, "
                                      "caisse_id) VALUES (:nom, :m, :motif, '', :cp, :caisse)"),
                       {{QStringLiteral("nom"), nom},
                        {QStringLiteral("m"), -r.difference},
                        {QStringLiteral("motif"), QString::fromUtf8(echanges::kMotifAvoir)},
                        {QStringLiteral("cp"), auteur.userId},
                        {QStringLiteral("caisse"), auteur.caisseId}});
        // A temporary Avoir holding just the id is enough to format the number.
        // getEchangePourTicket does the same, so a ticket read later shows the number returned
        // here.
        Avoir numero;
        numero.id = qint64(a.dernierId);
        r.avoirId = numero.id;
        r.avoirNumero = numero.numeroTicket();
    }
}

// The head row gets its totals, and the exchange its stored time.
void cloreEchangeProduits(SqlExecuteur& c, ResultatEchangeProduit& r) {
    // Must come after the difference is settled, since avoir_id is known only then. It stays empty
    // when no credit note was made.
    c.executer(QStringLiteral("UPDATE echanges_produits SET valeur_donnee = :vd, valeur_recue = :vr, "
                              "difference = :d, avoir_id = :a WHERE id = :id"),
               {{QStringLiteral("vd"), r.valeurDonnee},
                {QStringLiteral("vr"), r.valeurRecue},
                {QStringLiteral("d"), r.difference},
                {QStringLiteral("a"), r.avoirId},
                {QStringLiteral("id"), r.id}});
    // The insert of the head row names no created_at, so the stored value is read back rather than
    // taken from this post's clock.
    const DbResultat cree = c.executer(QStringLiteral("SELECT created_at FROM echanges_produits WHERE id = :id"),
                                       {{QStringLiteral("id"), r.id}});
    if (!cree.vide()) r.date = cree.lignes.first().dateHeure(QStringLiteral("created_at"));
}

}  // namespace

// Checks run before the write block is opened, so a refused mode or price leaves no row behind.
// They also stand outside the try, so those refusals are not written to the journal.
std::optional<ResultatEchangeProduit> EchangesProduitsService::echangerProduits(
    const QString& clientNom, const QList<LigneEchangeProduit>& donnesBruts,
    const QList<LigneEchangeProduit>& recusBruts, const ReglementEchange& reglement, bool avecAvoir) {
    // Filtering comes before the emptiness test: two lists holding just zero quantities count as
    // nothing to record, and the call ends before the user's right is even examined.
    const QList<LigneEchangeProduit> donnes = lignesGardees(donnesBruts), recus = lignesGardees(recusBruts);
    if (donnes.isEmpty() && recus.isEmpty()) return std::nullopt;
    const qint64 userId = droits::exiger(session_, Droit::venteEncaisser, QStringLiteral("d'enregistrer un échange"));
    // Each entry of the split is checked, including those whose amount is zero and which would not
    // be stored.
    for (const auto& [mode, montant] : reglement)
        if (!modePaiementConnu(mode)) throw ErreurMetier(QStringLiteral("Mode de paiement inconnu : %1").arg(mode));
    // Zero is accepted, for a product swapped at no value.
    for (const LigneEchangeProduit& l : donnes + recus)
        if (l.prixUnitaire < Montant())
            throw ErreurMetier(QStringLiteral("Un prix unitaire ne peut pas être négatif."));
    const std::optional<qint64> caisseId = session_.caisseId();

    // A blank name, or one made of spaces, is stored as "Ordinaire"; the same name goes on the
    // credit note.
    const QString nom = clientNom.trimmed().isEmpty() ? QStringLiteral("Ordinaire") : clientNom.trimmed();
    const AuteurEchangeProduit auteur{userId, session_.userNomComplet(), caisseId, session_.caisseNom()};
    try {
        return caisse::ecrire(db_, caisseId, [&](SqlExecuteur& c) {
            ResultatEchangeProduit r;
            r.id = ouvrirEchangeProduits(c, nom, auteur);
            // Built from the new id and shared by the stock movements of both sides, which ties
            // them to this exchange.
            const QString reference = mouvements::referenceEchangeProduit(r.id);
            // Goods given back enter the stock before those taken leave it. With 0 in stock, a
            // customer returning 2 and taking 2 of the same product is served; in the reverse
            // order the exit would be refused.
            for (const LigneEchangeProduit& l : donnes) reprendreProduitDonne(c, r, l, reference, auteur);
            for (const LigneEchangeProduit& l : recus) sortirProduitRecu(c, r, l, reference, auteur);
            // Taken minus given: above zero the customer owes the shop, below zero the shop owes
            // him.
            r.difference = r.valeurRecue - r.valeurDonnee;
            reglerDifferenceProduits(c, r, reglement, avecAvoir, nom, auteur);
            cloreEchangeProduits(c, r);
            return std::optional(r);
        });
    } catch (const StockInsuffisantException&) {
        // A shortage is an ordinary outcome at the till, so it reaches the caller without a
        // journal entry. This handler has to stay ahead of the general one, which logs.
        throw;
    } catch (const std::exception& e) {
        journal::erreur("EchangesProduitsService.echangerProduits", e);
        throw;
    }
}

std::optional<EchangeTicketData> EchangesProduitsService::getEchangePourTicket(qint64 id, const ConfigCave& config) {
    try {
        // The agent shown is the user's present login, then the name stored with the exchange,
        // then an empty text. The left join keeps the exchange readable when its user no longer
        // exists.
        const DbResultat e = db_.query(
            QStringLiteral("SELECT e.id, e.client_nom, e.difference, e.avoir_id, e.created_at, "
                           "COALESCE(NULLIF(u.login, ''), e.agent_nom_cache, '') AS agent FROM echanges_produits e "
                           "LEFT JOIN utilisateurs u ON u.id = e.cree_par WHERE e.id = :id"),
            {{QStringLiteral("id"), id}});
        if (e.vide()) return std::nullopt;
        const DbLigne& l = e.lignes.first();
        EchangeTicketData t;
        t.config = config;
        t.agent = l.texte(QStringLiteral("agent"));
        t.date = l.dateHeure(QStringLiteral("created_at"));
        t.echange.id = id;
        t.echange.clientNom = l.texte(QStringLiteral("client_nom"));
        t.echange.difference = l.montant(QStringLiteral("difference"));
        // A missing or empty avoir_id means no credit note, and the number on the ticket stays
        // unset.
        if (const auto a = l.valeur(QStringLiteral("avoir_id")); a && !a->isEmpty()) {
            Avoir numero;
            numero.id = a->toLongLong();
            t.echange.avoirNumero = numero.numeroTicket();
        }
        // Quantities and prices are those stored with the exchange; the product name alone comes
        // from `tarifs`, with a fixed text when the product is gone. Sorting by id restores the
        // order of entry.
        const DbResultat lignes = db_.query(
            QStringLiteral("SELECT l.sens, COALESCE(t.nom, 'Produit supprimé') AS nom, l.prix_unitaire, l.quantite "
                           "FROM echanges_produits_lignes l LEFT JOIN tarifs t ON t.id = l.boisson_id "
                           "WHERE l.echange_id = :id ORDER BY l.id"),
            {{QStringLiteral("id"), id}});
        // Lines marked kDonne go to the returned side, and those with another direction to the
        // taken side.
        for (const DbLigne& x : lignes.lignes) {
            const LigneEchange le{x.texte(QStringLiteral("nom")), x.montant(QStringLiteral("prix_unitaire")),
                                  x.quantite(QStringLiteral("quantite"))};
            (x.texte(QStringLiteral("sens")) == QLatin1String(echanges::kDonne) ? t.echange.lignesRendues
                                                                                : t.echange.lignesReprises)
                .append(le);
        }
        // The split written for a difference received or refunded, in the order it was written.
        const QString table = t.echange.difference > Montant() ? QStringLiteral("echanges_produits_reglements")
                                                               : QStringLiteral("echanges_produits_remboursements");
        const DbResultat split = db_.query(
            QStringLiteral("SELECT mode_paiement, montant FROM %1 WHERE echange_id = :id ORDER BY id").arg(table),
            {{QStringLiteral("id"), id}});
        for (const DbLigne& x : split.lignes)
            t.echange.reglement.append(
                {x.texte(QStringLiteral("mode_paiement")), x.montant(QStringLiteral("montant"))});
        return t;
    } catch (const std::exception& e) {
        journal::erreur("EchangesProduitsService.getEchangePourTicket", e);
        throw;
    }
}
