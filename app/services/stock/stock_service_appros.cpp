// Supplier orders, stock side: purchase orders, receptions, direct orders, cancellation and
// reopening of pending orders, and the cancellation and rewrite of received orders. Each write moves
// stock, purchase prices, crate counters and the supplier's balance and ledger in one transaction.

#include "services/stock/stock_service.h"

#include "models/mouvements_stock.h"
#include "services/commun/database_service.h"
#include "services/commun/ecriture_mouvement.h"
#include "services/stock/stock_service_interne.h"

#include <QMap>

namespace stockinterne {
namespace {

// Ledger reasons written by the stock side of supplier orders.
const QString kMotifDebitReception = QStringLiteral("Réception commande stock");
// Another post moved the order first: nothing is written.
const QString kCommandeNonEnAttente = QStringLiteral("Cette commande n'est plus en attente : rien n'est reçu.");
// Shared by the two cancellations, annulerAppro and annulerCommandeRecue: each throws it when its
// guarded status update changed no row.
const QString kCommandeChangee = QStringLiteral("Cette commande a changé d'état entre-temps : rien n'est annulé.");
const QString kMotifDebitDirecte = QStringLiteral("Commande directe (marchandise reçue)");
const QString kMotifAnnulationCommande = QStringLiteral("Annulation commande");
// Gives the wording of the payment row in the supplier's ledger. "credit" reads "crédit"; whatever
// else is passed, an empty mode included, reads "comptant". The mode has no effect on amounts.
QString motifPaiementDirecte(const QString& mode) {
    return QStringLiteral("Paiement commande directe (%1)")
        .arg(mode == QLatin1String("credit") ? QStringLiteral("crédit") : QStringLiteral("comptant"));
}

// Adds to the supplier's running counts for one packaging type, creating the row on first use. The
// upsert needs a unique key over supplier and packaging: without one, each call would insert
// another row instead of adding. A side passed as {} adds 0 and so stays as it was: a row at 10
// sent and 2 returned, called with 4 and {}, becomes 14 and 2.
void ajouterEmballagesFournisseur(SqlExecuteur& c, qint64 fournisseurId, qint64 emballageId, Quantite envoyees,
                                  Quantite retournees) {
    c.executer(QStringLiteral("INSERT INTO fournisseur_emballages (fournisseur_id, emballage_id, qte_envoyees, "
                              "qte_retournees) VALUES (:f, :e, :env, :ret) ON DUPLICATE KEY UPDATE "
                              "qte_envoyees = qte_envoyees + VALUES(qte_envoyees), "
                              "qte_retournees = qte_retournees + VALUES(qte_retournees)"),
               {{"f", fournisseurId}, {"e", emballageId}, {"env", envoyees}, {"ret", retournees}});
}

// Same upsert as for the supplier, kept per order. These rows are what rendreEmballagesCommande
// and modifierCommandeRecue read later to know how many crates to take back off the supplier's
// counts, so both counts have to move together. It needs a unique key over order and packaging.
void ajouterEmballagesAppro(SqlExecuteur& c, qint64 approId, qint64 emballageId, Quantite envoyees,
                            Quantite retournees) {
    c.executer(QStringLiteral("INSERT INTO appro_emballages (appro_id, emballage_id, qte_envoyees, qte_retournees) "
                              "VALUES (:a, :e, :env, :ret) ON DUPLICATE KEY UPDATE "
                              "qte_envoyees = qte_envoyees + VALUES(qte_envoyees), "
                              "qte_retournees = qte_retournees + VALUES(qte_retournees)"),
               {{"a", approId}, {"e", emballageId}, {"env", envoyees}, {"ret", retournees}});
}

// Crates that came in with a line of the order.
void compterEmballagesRecus(SqlExecuteur& c, qint64 approId, std::optional<qint64> fournisseur,
                            std::optional<qint64> emballageId, Quantite caisses) {
    // A line received at 0, or a product without packaging, leaves no row in either count.
    if (!(caisses > Quantite()) || !emballageId) return;
    // An order may have no supplier. Its crates are then counted on the order alone.
    if (fournisseur) ajouterEmballagesFournisseur(c, *fournisseur, *emballageId, caisses, {});
    ajouterEmballagesAppro(c, approId, *emballageId, caisses, {});
}

// Empties handed back: out of the warehouse (never below 0), onto the supplier's and the order's counts.
void compterEmballagesRendus(SqlExecuteur& c, qint64 approId, std::optional<qint64> fournisseur,
                             const QList<EmballageRendu>& rendus) {
    // The list comes from the caller as it is: entries at 0 or below are skipped, and two entries
    // for the same packaging add up through the upserts.
    for (const EmballageRendu& r : rendus) {
        if (!(r.quantite > Quantite())) continue;
        // The floor is applied by the database on the current value. With 5 in the warehouse and 8
        // handed back, the warehouse goes to 0 while the counts below take all 8. A packaging
        // without a warehouse row updates nothing here.
        c.executer(QStringLiteral("UPDATE stock_emballages SET qte_magasin = GREATEST(qte_magasin - :q, 0) "
                                  "WHERE emballage_id = :e"),
                   {{"q", r.quantite}, {"e", r.emballageId}});
        // The received side is passed as {}, so the crates sent stay unchanged.
        if (fournisseur) ajouterEmballagesFournisseur(c, *fournisseur, r.emballageId, {}, r.quantite);
        ajouterEmballagesAppro(c, approId, r.emballageId, {}, r.quantite);
    }
}

// Builds the refusal shared by the check on new input and the one on stored rows. The decimal
// point is turned into the comma French readers expect, as in "2,5".
QString refusCaissesPartielles(const QString& emballage, Quantite q) {
    return QStringLiteral("%1 : le nombre d'emballages rendus doit être un nombre entier (%2).")
        .arg(emballage, q.texte().replace(u'.', u','));
}

// The packaging's name for a refusal; its number when it has none.
QString nomEmballage(DatabaseService& db, qint64 emballageId) {
    // Reads through the service's database rather than a transaction's executor, because both
    // callers run before their transaction opens.
    const auto nom =
        valeur(db.query(QStringLiteral("SELECT nom FROM emballages WHERE id = :e"), {{"e", emballageId}}), "nom");
    // A missing row, a NULL name and a blank one all end in the number, so the refusal still tells
    // which packaging is meant.
    return nom && !nom->trimmed().isEmpty() ? nom->trimmed() : QStringLiteral("Emballage n° %1").arg(emballageId);
}

// Crates leave the warehouse and reach the supplier whole: the supplier's counts hold whole numbers, and
// a part of a crate would set the two sides apart. Checked before anything is written.
void refuserCaissesPartielles(DatabaseService& db, const QList<EmballageRendu>& rendus) {
    // Stops at the first partial quantity, so the message names one packaging even when several
    // are wrong. Entries at 0 or below pass here and are skipped later by compterEmballagesRendus.
    for (const EmballageRendu& r : rendus)
        if (r.quantite > Quantite() && !r.quantite.estEntiere())
            throw ErreurMetier(refusCaissesPartielles(nomEmballage(db, r.emballageId), r.quantite));
}

// Appends one row to the supplier's ledger without touching the balance, so callers pair it with
// changerSolde. The direction of the amount is carried by the type: "debit" raises the debt,
// "paiement" and "annulation" lower it. The reference ties the row to its order, and
// annulerDetteCommande finds what is owed through type and reference, so both must keep these
// exact values.
void ecrireGrandLivre(SqlExecuteur& c, qint64 fournisseurId, const QString& type, Montant montant, const QString& motif,
                      const QString& reference, std::optional<qint64> creePar) {
    c.executer(QStringLiteral("INSERT INTO fournisseur_transactions (fournisseur_id, type, montant, motif, ref_source, "
                              "cree_par) VALUES (:f, :type, :montant, :motif, :ref, :par)"),
               {{"f", fournisseurId},
                {"type", type},
                {"montant", montant},
                {"motif", motif},
                {"ref", reference},
                {"par", creePar}});
}

// A positive delta raises what is owed to the supplier, a negative one lowers it. The sum is done
// by the database on the current value, so amounts posted at the same moment from two posts both
// count.
void changerSolde(SqlExecuteur& c, qint64 fournisseurId, Montant delta) {
    c.executer(QStringLiteral("UPDATE fournisseurs SET solde_credit = solde_credit + :delta WHERE id = :f"),
               {{"delta", delta}, {"f", fournisseurId}});
}

// The order's goods went into the warehouse when its latest reception movement says so; a reopened
// order received again went into the shop, whatever its first reception did.
bool commandeAuMagasin(SqlExecuteur& c, qint64 approId) {
    // The highest id decides, not a date. An order without any reception movement gives no type,
    // which compares unequal and so counts as the shop.
    const DbResultat r = c.executer(
        QStringLiteral("SELECT type_mouvement FROM mouvements_stock WHERE reference = :ref ORDER BY id DESC LIMIT 1"),
        {{"ref", mouvements::referenceAppro(approId)}});
    return valeur(r, "type_mouvement") == QLatin1String(mouvements::kEntreeMagasin);
}

// Units of each product that the order still holds in stock: what its reception movements brought
// in, less the reversals of an earlier cancellation made after them. Orders without reception
// movements (imported) count their received lines. Products no longer in the catalogue are left out.
QMap<qint64, Quantite> unitesEnCours(SqlExecuteur& c, qint64 approId) {
    // Receptions and reversals carry two different references, so they can be summed apart.
    // Example: 72 units received, cancelled (reversal of 72), reopened and received again with 48.
    // The receptions add up to 120, less 72 leaves 48, which is what the second reception brought
    // in.
    const QString ref = mouvements::referenceAppro(approId);
    QMap<qint64, Quantite> base;
    QMap<qint64, qint64> premiereEntree;
    const DbResultat journal =
        c.executer(QStringLiteral("SELECT COUNT(*) AS n FROM mouvements_stock WHERE reference = :ref"), {{"ref", ref}});
    // Counted without the join to the catalogue on purpose: an order whose products have all left
    // the catalogue still has a journal, and must not fall back on its received lines.
    const bool avecJournal = entierOpt(valeur(journal, "n")).value_or(0) > 0;
    if (avecJournal) {
        const DbResultat e = c.executer(
            QStringLiteral("SELECT m.boisson_id, SUM(m.quantite) AS q, MIN(m.id) AS premier FROM mouvements_stock m "
                           "JOIN tarifs t ON t.id = m.boisson_id WHERE m.reference = :ref GROUP BY m.boisson_id"),
            {{"ref", ref}});
        for (const DbLigne& l : e.lignes) {
            base[l.entier(QStringLiteral("boisson_id"))] = l.quantite(QStringLiteral("q"));
            // The lowest movement id of the product marks where the current history begins;
            // reversals are compared with it below.
            premiereEntree[l.entier(QStringLiteral("boisson_id"))] = l.entier(QStringLiteral("premier"));
        }
    } else {
        // Lines are held in crates, so they are converted to units: 3 crates with a factor of 24
        // give 72.
        const DbResultat lignes = c.executer(
            QStringLiteral("SELECT l.boisson_id, l.qte_recue, t.qte_par_casier FROM lignes_approvisionnement l "
                           "JOIN tarifs t ON t.id = l.boisson_id WHERE l.appro_id = :a ORDER BY l.id"),
            {{"a", approId}});
        for (const DbLigne& l : lignes.lignes) {
            const Quantite u =
                l.quantite(QStringLiteral("qte_recue")) * facteurCasier(l.quantite(QStringLiteral("qte_par_casier")));
            // Two lines of the same product add up under one key.
            if (u > Quantite()) base[l.entier(QStringLiteral("boisson_id"))] += u;
        }
    }
    const DbResultat annulations =
        c.executer(QStringLiteral("SELECT id, boisson_id, quantite FROM mouvements_stock WHERE reference = :ref"),
                   {{"ref", mouvements::referenceAnnulationAppro(approId)}});
    // Reversals are stored as positive quantities, hence the subtraction. One for a product that
    // has no entry in the map is skipped, otherwise indexing would create a negative entry.
    for (const DbLigne& l : annulations.lignes) {
        const qint64 produit = l.entier(QStringLiteral("boisson_id"));
        if (!base.contains(produit)) continue;
        // A reversal older than the movements now on record belongs to a reception they replaced.
        if (avecJournal && l.entier(QStringLiteral("id")) < premiereEntree.value(produit)) continue;
        // modifierCommandeRecue deletes the reception movements and writes new ones with higher
        // ids, but leaves older reversals in place. Example: reversal 20 and rewritten entry 35
        // for 48 units; 20 is below 35, so it was skipped above and 48 stay. Subtracting it would
        // leave units behind at the next cancellation. Without a journal there is nothing to
        // compare with, so each reversal is taken off.
        base[produit] -= l.quantite(QStringLiteral("quantite"));
    }
    // Products brought back to 0 are dropped, so callers neither update them nor write a reversal
    // of nothing.
    QMap<qint64, Quantite> out;
    for (auto it = base.cbegin(); it != base.cend(); ++it)
        if (it.value() > Quantite()) out.insert(it.key(), it.value());
    return out;
}

// Puts back the purchase price in force before each received line that recorded one.
void restaurerPrixPrecedents(SqlExecuteur& c, qint64 approId) {
    // Must run while the order's lines still exist, since the former price is stored on them:
    // modifierCommandeRecue calls it before deleting them.
    const DbResultat lignes = c.executer(
        QStringLiteral(
            "SELECT l.boisson_id, l.qte_recue, l.pa_precedent, t.qte_par_casier FROM lignes_approvisionnement l "
            "JOIN tarifs t ON t.id = l.boisson_id WHERE l.appro_id = :a ORDER BY l.id"),
        {{"a", approId}});
    for (const DbLigne& l : lignes.lignes) {
        // NULL means that no former price was recorded; the current price is then left as it is.
        if (l.estNull(QStringLiteral("pa_precedent"))) continue;
        const Quantite u =
            l.quantite(QStringLiteral("qte_recue")) * facteurCasier(l.quantite(QStringLiteral("qte_par_casier")));
        // A line that brought in no units did not change the price in entrerEnStock, so there is
        // nothing to put back.
        if (!(u > Quantite())) continue;
        c.executer(QStringLiteral("UPDATE tarifs SET prix_achat = :pa WHERE id = :id"),
                   {{"pa", l.montant(QStringLiteral("pa_precedent"))}, {"id", l.entier(QStringLiteral("boisson_id"))}});
    }
}

// What a reception needs to know of a product before changing it. The defaults describe a product
// not found: stock 0, no price and a factor of 1, which keeps the division of the crate price by
// the factor valid.
struct ProduitLu {
    bool existe = false;
    Quantite stock;
    std::optional<Montant> prixAchat;
    Quantite facteur = Quantite::entiere(1);
    std::optional<qint64> emballageId;
};

// The product's column, price, crate factor and packaging, locked for the rest of the transaction.
ProduitLu lireProduit(SqlExecuteur& c, qint64 produitId, const QString& colonne) {
    // The column name is inserted into the text because a column cannot be a bound parameter;
    // callers take it from mouvements::colonneStock and not from user input. The lock is what
    // makes the quantity read here still true when the journal row records it as "before".
    const DbResultat r = c.executer(
        QStringLiteral("SELECT %1 AS stock, prix_achat, qte_par_casier, emballage_id FROM tarifs WHERE id = :id "
                       "FOR UPDATE")
            .arg(colonne),
        {{"id", produitId}});
    ProduitLu p;
    if (r.vide()) return p;
    const DbLigne& l = r.lignes.first();
    p.existe = true;
    p.stock = l.quantite(QStringLiteral("stock"));
    // A NULL price stays empty rather than becoming 0, so that pa_precedent is stored as NULL and
    // restaurerPrixPrecedents leaves the price alone instead of setting it to 0.
    if (!l.estNull(QStringLiteral("prix_achat"))) p.prixAchat = l.montant(QStringLiteral("prix_achat"));
    p.facteur = facteurCasier(l.quantite(QStringLiteral("qte_par_casier")));
    p.emballageId = entierOpt(l.valeur(QStringLiteral("emballage_id")));
    return p;
}

// Adds the units to the column; the purchase price follows only a line that brought goods in at a
// price, so a line left at 0 (quantity or price) never wipes the product's price.
void entrerEnStock(SqlExecuteur& c, qint64 produitId, const QString& colonne, Quantite unitesRecues, Montant prix,
                   Quantite facteur) {
    // Orders are priced per crate and products per unit, so the price is divided by the factor: a
    // crate at 4800 holding 24 units sets a purchase price of 200.
    if (prix > Montant() && unitesRecues > Quantite()) {
        c.executer(QStringLiteral("UPDATE tarifs SET %1 = %1 + :u, prix_achat = :pa WHERE id = :id").arg(colonne),
                   {{"u", unitesRecues}, {"pa", prix / facteur}, {"id", produitId}});
    } else {
        // The relative update also runs for 0 units, where it leaves the stock unchanged.
        c.executer(QStringLiteral("UPDATE tarifs SET %1 = %1 + :u WHERE id = :id").arg(colonne),
                   {{"u", unitesRecues}, {"id", produitId}});
    }
}

// A line received at once (direct order, rewritten order): line, stock, price, journal, crates.
Montant ecrireLigneRecue(SqlExecuteur& c, qint64 approId, std::optional<qint64> fournisseur, bool magasin,
                         const LigneRecue& ligne, const QString& motif, std::optional<qint64> userId,
                         const QString& agentNom) {
    // Handles one line from end to end and returns its amount, which the caller adds to the
    // order's total. Needs an open transaction and an order row that exists already. Example: 3
    // crates at 4800 with a factor of 24 give an amount of 14400, 72 units in stock and a unit
    // price of 200.
    const QString colonne = mouvements::colonneStock(magasin);
    // Read before anything is written: the stock gives the journal's "before" value, and the price
    // is the one to put back if the order is cancelled or rewritten.
    const ProduitLu p = lireProduit(c, ligne.produitId, colonne);
    const Quantite u = ligne.quantite * p.facteur;
    const Montant montant = ligne.prixUnitaire * ligne.quantite;
    // Goods arrive at once, so ordered and received quantities take the same value. pa_precedent
    // has to hold the price from before entrerEnStock, which may replace it in the next step.
    c.executer(QStringLiteral("INSERT INTO lignes_approvisionnement (appro_id, boisson_id, quantite, qte_recue, "
                              "prix_unitaire, montant, pa_precedent) VALUES (:a, :p, :q, :q, :prix, :montant, :pa)"),
               {{"a", approId},
                {"p", ligne.produitId},
                {"q", ligne.quantite},
                {"prix", ligne.prixUnitaire},
                {"montant", montant},
                {"pa", p.prixAchat}});
    entrerEnStock(c, ligne.produitId, colonne, u, ligne.prixUnitaire, p.facteur);
    EcritureMouvement m;
    m.boissonId = ligne.produitId;
    m.type = QString::fromLatin1(magasin ? mouvements::kEntreeMagasin : mouvements::kEntree);
    m.quantite = u;
    m.stockAvant = p.stock;
    // Computed from the value read under the lock instead of being read again; the two agree
    // because no other transaction can change the row in between.
    m.stockApres = p.stock + u;
    m.motif = motif;
    // This reference is how later operations find the movement again: unitesEnCours to know what
    // to take out, commandeAuMagasin to know where from.
    m.reference = mouvements::referenceAppro(approId);
    m.createdBy = userId;
    m.agentNom = agentNom;
    ecrireMouvement(c, m);
    // Counts crates, not units: 3 for the 72 units of the example.
    compterEmballagesRecus(c, approId, fournisseur, p.emballageId, ligne.quantite);
    return montant;
}

// A part of a crate handed back (stored before counts were kept whole) cannot be taken off the
// supplier's whole count: the order is left as it is.
void exigerCaissesEntieres(DatabaseService& db, qint64 approId) {
    // Looks for one returned count with a fraction: 2.5 differs from its floor 2 and is found, 3
    // is not. Rows are ordered by packaging, so repeating the attempt names the same one.
    const DbResultat partiels =
        db.query(QStringLiteral("SELECT emballage_id, qte_retournees FROM appro_emballages WHERE appro_id = :a "
                                "AND qte_retournees <> FLOOR(qte_retournees) ORDER BY emballage_id LIMIT 1"),
                 {{"a", approId}});
    if (!partiels.vide()) {
        const DbLigne& l = partiels.lignes.first();
        throw ErreurMetier(refusCaissesPartielles(nomEmballage(db, l.entier(QStringLiteral("emballage_id"))),
                                                  l.quantite(QStringLiteral("qte_retournees"))));
    }
}

// Takes the order's units still in stock back out of the column they entered, each product locked.
void retirerUnitesRecues(SqlExecuteur& c, qint64 approId) {
    // The column is decided once for the whole order, from its latest reception movement, and then
    // used for each of its products.
    const bool magasin = commandeAuMagasin(c, approId);
    const QString colonne = mouvements::colonneStock(magasin);
    const QMap<qint64, Quantite> enCours = unitesEnCours(c, approId);
    // A QMap is walked in ascending key order, so two cancellations sharing products lock them in
    // the same order rather than waiting on each other.
    for (auto it = enCours.cbegin(); it != enCours.cend(); ++it) {
        const DbResultat avantR =
            c.executer(QStringLiteral("SELECT %1 AS stock FROM tarifs WHERE id = :id FOR UPDATE").arg(colonne),
                       {{"id", it.key()}});
        // This value serves the journal. The update that follows is relative and has no floor:
        // with 72 units to take out and 50 left, the journal row shows 50 before and -22 after.
        const Quantite avant = quantiteOuZero(avantR, "stock");
        c.executer(QStringLiteral("UPDATE tarifs SET %1 = %1 - :u WHERE id = :id").arg(colonne),
                   {{"u", it.value()}, {"id", it.key()}});
        EcritureMouvement m;
        m.boissonId = it.key();
        m.type = QString::fromLatin1(mouvements::kSortie);
        m.quantite = it.value();
        m.stockAvant = avant;
        m.stockApres = avant - it.value();
        m.motif = mouvements::motifAnnulationCommande(approId);
        // The warehouse is named, so the reversal of a warehouse order is not read as a shop exit.
        if (magasin) m.origineStock = QString::fromLatin1(mouvements::kMagasin);
        // Uses the cancellation reference, not the reception's. unitesEnCours subtracts rows under
        // this one and adds those under the other, so mixing them would count the reversal as
        // goods received.
        m.reference = mouvements::referenceAnnulationAppro(approId);
        ecrireMouvement(c, m);
    }
}

// The crates of the order come off the supplier's counters, those handed back return to the warehouse.
void rendreEmballagesCommande(SqlExecuteur& c, qint64 approId, std::optional<qint64> fournisseur) {
    const DbResultat emballages = c.executer(
        QStringLiteral("SELECT emballage_id, qte_envoyees, qte_retournees FROM appro_emballages WHERE appro_id = :a"),
        {{"a", approId}});
    for (const DbLigne& e : emballages.lignes) {
        // A row without packaging reads as 0 and is skipped: it matches no counter.
        const qint64 emballage = entierOpt(e.valeur(QStringLiteral("emballage_id"))).value_or(0);
        if (emballage == 0) continue;
        const Quantite envoyees = e.quantite(QStringLiteral("qte_envoyees"));
        const Quantite retournees = e.quantite(QStringLiteral("qte_retournees"));
        // Both sides come off the supplier in one update, with a floor of 0 for each. A supplier
        // at 10 sent and 2 returned, for an order of 4 and 2, ends at 6 and 0.
        if (fournisseur && (envoyees > Quantite() || retournees > Quantite())) {
            c.executer(QStringLiteral("UPDATE fournisseur_emballages SET "
                                      "qte_envoyees = GREATEST(qte_envoyees - :env, 0), "
                                      "qte_retournees = GREATEST(qte_retournees - :ret, 0) "
                                      "WHERE fournisseur_id = :f AND emballage_id = :e"),
                       {{"env", envoyees}, {"ret", retournees}, {"f", *fournisseur}, {"e", emballage}});
        }
        // Crates go back to the warehouse whether or not the order has a supplier, as
        // compterEmballagesRendus had taken them out in both cases.
        if (retournees > Quantite()) {
            c.executer(QStringLiteral("UPDATE stock_emballages SET qte_magasin = qte_magasin + :q "
                                      "WHERE emballage_id = :e"),
                       {{"q", retournees}, {"e", emballage}});
        }
    }
    // The order's counts have been undone, so they are removed. If they stayed, an order reopened
    // and received again would add to them, and its next cancellation would take the first crates
    // off a second time.
    c.executer(QStringLiteral("DELETE FROM appro_emballages WHERE appro_id = :a"), {{"a", approId}});
}

// What the order still owes: its debits less its payments less what an earlier cancellation already
// took off.
void annulerDetteCommande(SqlExecuteur& c, qint64 approId, qint64 fournisseur) {
    // Debits count positive, payments and earlier cancellations negative. Example: a debit of
    // 14400 and a payment of 10000 leave 4400, which is cancelled. If the order is reopened and
    // received again for 9600, the sum is 24000 - 10000 - 4400 = 9600, the second reception alone.
    const DbResultat r = c.executer(
        QStringLiteral("SELECT COALESCE(SUM(CASE WHEN type = 'debit' AND ref_source = :ref THEN montant "
                       "WHEN type = 'paiement' AND ref_source = :ref THEN -montant "
                       "WHEN type = 'annulation' AND ref_source = :annul THEN -montant ELSE 0 END), 0) AS net "
                       "FROM fournisseur_transactions WHERE fournisseur_id = :f "
                       "AND ref_source IN (:ref, :annul)"),
        {{"ref", mouvements::referenceAppro(approId)},
         {"annul", mouvements::referenceAnnulationAppro(approId)},
         {"f", fournisseur}});
    const Montant net = Montant::lireOuZero(valeur(r, "net").value_or(QString()));
    // An order paid in full, or one that never billed anything, gives 0 and writes neither a
    // balance change nor a ledger row.
    if (!net.estNul()) {
        // The balance moves by the opposite of the amount written in the ledger. The row is stored
        // as a plus amount when debt is removed; if payments exceed debits, the net is negative,
        // the balance goes up and the row keeps its minus sign, so the next sum still comes out
        // right.
        changerSolde(c, fournisseur, -net);
        ecrireGrandLivre(c, fournisseur, QStringLiteral("annulation"), net, kMotifAnnulationCommande,
                         mouvements::referenceAnnulationAppro(approId), std::nullopt);
    }
}

}  // namespace
}  // namespace stockinterne

// Stores a pending order with its lines and returns its id. It moves no stock and leaves the
// supplier's balance and ledger alone: both change at reception, on the quantities actually
// received.
qint64 StockService::saveAppro(std::optional<qint64> fournisseurId, const QList<LigneCommande>& lignes,
                               const QString& notes) {
    exiger(Droit::bonCommande, "saveAppro");
    using namespace stockinterne;
    try {
        return db_.transaction([&](SqlExecuteur& c) {
            // Checked for the whole list before the first insert. A throw inside the transaction
            // would undo the rows anyway, but this way none is written.
            for (const LigneCommande& l : lignes) refuserNegatif(l.qteCommandee);
            const DbResultat r =
                c.executer(QStringLiteral("INSERT INTO approvisionnements (fournisseur_id, statut, notes) "
                                          "VALUES (:f, 'en_attente', :notes)"),
                           {{"f", fournisseurId}, {"notes", notes}});
            // The lines need the order's id, so the order goes in first and its total is filled in
            // once the lines have been summed.
            const qint64 id = qint64(r.dernierId);
            Montant total;
            for (const LigneCommande& l : lignes) {
                // A line without a price is accepted at 0 and adds nothing: 2 crates at 5000 and 3
                // without a price give a total of 10000.
                const Montant prix = l.prixUnitaire.value_or(Montant());
                const Montant montant = prix * l.qteCommandee;
                c.executer(
                    QStringLiteral("INSERT INTO lignes_approvisionnement (appro_id, boisson_id, quantite, "
                                   "prix_unitaire, montant) VALUES (:a, :p, :q, :prix, :montant)"),
                    {{"a", id}, {"p", l.produitId}, {"q", l.qteCommandee}, {"prix", prix}, {"montant", montant}});
                total += montant;
            }
            c.executer(QStringLiteral("UPDATE approvisionnements SET montant_total = :t WHERE id = :id"),
                       {{"t", total}, {"id", id}});
            return id;
        });
    } catch (const std::exception& e) {
        // Logged here and thrown on, so the caller still learns that nothing was stored.
        journal::erreur("StockService.saveAppro", e);
        throw;
    }
}

// Turns a pending order into a received one in the shop. Inside the transaction the guarded status
// change comes first, then the lines with their stock, the crates handed back, the total and
// finally the supplier's debt. Any throw along the way undoes the status too, so the order can be
// received again.
void StockService::recevoirAppro(qint64 approId, const QString& dateReception,
                                 const QList<EmballageRendu>& emballagesRendus,
                                 const QList<LigneReception>& lignesRecues) {
    // The acting user (id and name) is the signed-in one, never a caller's choice.
    const std::optional<qint64> userId = session_ ? session_->userId() : std::nullopt;
    const QString agentNom = _agentNom();
    // The right is checked before the first query and before any lock is taken.
    exiger(Droit::receptionnerCommande, "recevoirAppro");
    using namespace stockinterne;
    // Has to precede the transaction: the status is not changed yet, so a refusal leaves the order
    // pending and untouched.
    refuserCaissesPartielles(db_, emballagesRendus);
    try {
        const QString date = dateValide(dateReception);
        for (const LigneReception& l : lignesRecues) refuserNegatif(l.qteRecue);
        db_.transaction([&](SqlExecuteur& c) {
            // Only a pending order is received; the row lock makes a second reception wait, then find none.
            const DbResultat statut =
                c.executer(QStringLiteral("UPDATE approvisionnements SET statut = 'recu', date_livraison = :date "
                                          "WHERE id = :id AND statut = 'en_attente'"),
                           {{"date", date}, {"id", approId}});
            // Zero rows covers an unknown id as well as an order already received or cancelled.
            if (statut.lignesAffectees == 0) throw ErreurMetier(kCommandeNonEnAttente);
            // The supplier may be NULL. Stock still moves then, but the supplier's counters,
            // balance and ledger are passed over.
            const auto fournisseur = entierOpt(
                valeur(c.executer(QStringLiteral("SELECT fournisseur_id FROM approvisionnements WHERE id = :id"),
                                  {{"id", approId}}),
                       "fournisseur_id"));
            // A purchase order goes into the shop; reaching the warehouse at reception is possible
            // through enregistrerCommandeDirecte with versMagasin.
            const QString colonne = mouvements::colonneStock(false);
            Montant total;
            for (const LigneReception& l : lignesRecues) {
                const DbResultat ligne = c.executer(
                    QStringLiteral(
                        "SELECT boisson_id FROM lignes_approvisionnement WHERE id = :ligne AND appro_id = :a"),
                    {{"ligne", l.ligneId}, {"a", approId}});
                // The id sent by the caller is looked up together with the order's id, so a line
                // that does not belong here gives 0.
                const qint64 produit = entierOpt(valeur(ligne, "boisson_id")).value_or(0);
                // A line of another order is neither stocked nor billed.
                if (produit == 0) continue;
                // The debt follows what was received, not what was ordered: 10 crates ordered and
                // 8 received at 5000 bill 40000.
                total += l.prixUnitaire * l.qteRecue;
                // The ordered quantity is not overwritten, so the difference between ordered and
                // received can still be read from the line.
                c.executer(QStringLiteral("UPDATE lignes_approvisionnement SET qte_recue = :q, prix_unitaire = :prix, "
                                          "montant = :montant WHERE id = :ligne AND appro_id = :a"),
                           {{"q", l.qteRecue},
                            {"prix", l.prixUnitaire},
                            {"montant", l.prixUnitaire * l.qteRecue},
                            {"ligne", l.ligneId},
                            {"a", approId}});
                // Locks the product and reads its stock before entrerEnStock adds to it; reversed,
                // the journal would show the new stock as the "before" value.
                const ProduitLu p = lireProduit(c, produit, colonne);
                // Crates become units here; the line and the crate counts keep crates, stock and
                // journal hold units.
                const Quantite u = l.qteRecue * p.facteur;
                entrerEnStock(c, produit, colonne, u, l.prixUnitaire, p.facteur);
                EcritureMouvement m;
                m.boissonId = produit;
                m.type = QString::fromLatin1(mouvements::kEntree);
                m.quantite = u;
                m.stockAvant = p.stock;
                m.stockApres = p.stock + u;
                m.motif = QString::fromUtf8(mouvements::kMotifReceptionAppro);
                m.reference = mouvements::referenceAppro(approId);
                m.createdBy = userId;
                m.agentNom = agentNom;
                ecrireMouvement(c, m);
                compterEmballagesRecus(c, approId, fournisseur, p.emballageId, l.qteRecue);
            }
            compterEmballagesRendus(c, approId, fournisseur, emballagesRendus);
            // Replaces the total estimated when the order was placed. modifierCommandeRecue later
            // uses it as the amount already billed.
            c.executer(QStringLiteral("UPDATE approvisionnements SET montant_total = :t WHERE id = :id"),
                       {{"t", total}, {"id", approId}});
            // An order received for nothing leaves no debit behind. The balance and its ledger row
            // are written together, in the same transaction as the stock.
            if (fournisseur && total > Montant()) {
                changerSolde(c, *fournisseur, total);
                ecrireGrandLivre(c, *fournisseur, QStringLiteral("debit"), total, kMotifDebitReception,
                                 mouvements::referenceAppro(approId), userId);
            }
        });
    } catch (const std::exception& e) {
        journal::echec("recevoirAppro", e);
        throw;
    }
}

// Creates an order that is received from the start, without passing through the pending state:
// order row, lines with their stock, crates handed back, total, debit, then payment. Returns the
// new order's id.
qint64 StockService::enregistrerCommandeDirecte(const QString& date, const QList<EmballageRendu>& emballagesRendus,
                                                qint64 fournisseurId, const QList<LigneRecue>& lignes,
                                                const QString& modePaiement, Montant montantPaye, bool versMagasin) {
    // The acting user (id and name) is the signed-in one, never a caller's choice.
    const std::optional<qint64> userId = session_ ? session_->userId() : std::nullopt;
    const QString agentNom = _agentNom();
    exiger(Droit::enregistrerCommande, "enregistrerCommandeDirecte");
    using namespace stockinterne;
    refuserCaissesPartielles(db_, emballagesRendus);
    try {
        const QString jour = dateValide(date);
        for (const LigneRecue& l : lignes) refuserNegatif(l.quantite);
        return db_.transaction([&](SqlExecuteur& c) {
            // The lock both proves that the supplier exists and holds its row until the commit, so
            // two direct orders for the same supplier follow one another.
            const DbResultat f = c.executer(QStringLiteral("SELECT id FROM fournisseurs WHERE id = :f FOR UPDATE"),
                                            {{"f", fournisseurId}});
            if (f.vide()) throw ErreurMetier(QStringLiteral("Fournisseur introuvable."));
            const DbResultat r = c.executer(
                QStringLiteral(
                    "INSERT INTO approvisionnements (fournisseur_id, statut, notes, date_livraison, cree_par) "
                    "VALUES (:f, 'recu', '', :date, :par)"),
                {{"f", fournisseurId}, {"date", jour}, {"par", userId}});
            // Needed before the lines: movements, crate counts and ledger rows all refer to it.
            const qint64 id = qint64(r.dernierId);
            const QString motif = QString::fromUtf8(versMagasin ? mouvements::kMotifCommandeDirecteMagasin
                                                                : mouvements::kMotifCommandeDirecte);
            // Summed from the amounts ecrireLigneRecue returns, so the total matches what the
            // lines store.
            Montant total;
            for (const LigneRecue& l : lignes)
                total += ecrireLigneRecue(c, id, fournisseurId, versMagasin, l, motif, userId, agentNom);
            compterEmballagesRendus(c, id, fournisseurId, emballagesRendus);
            c.executer(QStringLiteral("UPDATE approvisionnements SET montant_total = :t WHERE id = :id"),
                       {{"t", total}, {"id", id}});
            const QString ref = mouvements::referenceAppro(id);
            // The whole amount is billed even when it is paid on the spot. Debit and payment stay
            // two rows, from which annulerDetteCommande works out what is left to cancel.
            if (total > Montant()) {
                changerSolde(c, fournisseurId, total);
                ecrireGrandLivre(c, fournisseurId, QStringLiteral("debit"), total, kMotifDebitDirecte, ref, userId);
            }
            // A payment of 0 or less is ignored. With a total of 14400 and 10000 paid, the balance
            // rises by 14400, then drops by 10000, and 4400 remain owed.
            if (montantPaye > Montant()) {
                // The total is known only after the lines are written, so the check comes this
                // late and relies on the throw to undo the order, its stock and its debit. Paying
                // the exact total is accepted.
                if (total < montantPaye)
                    throw ErreurMetier(QStringLiteral("Le montant payé dépasse le montant de la commande."));
                changerSolde(c, fournisseurId, -montantPaye);
                ecrireGrandLivre(c, fournisseurId, QStringLiteral("paiement"), montantPaye,
                                 motifPaiementDirecte(modePaiement), ref, userId);
            }
            return id;
        });
    } catch (const std::exception& e) {
        journal::echec("enregistrerCommandeDirecte", e);
        throw;
    }
}

// Cancels an order that has not been received, by its status alone: it brought in no goods and
// created no debt, so nothing else has to be undone.
void StockService::annulerAppro(qint64 approId) {
    exiger(Droit::annulerCommande, "annulerAppro");
    using namespace stockinterne;
    qint64 changees = 0;
    try {
        // Nothing changes for a received order (its own cancellation) or one already cancelled.
        changees = db_.query(QStringLiteral("UPDATE approvisionnements SET statut = 'annule' WHERE id = :id "
                                            "AND statut NOT IN ('recu', 'partiel', 'annule')"),
                             {{"id", approId}})
                       .lignesAffectees;
    } catch (const std::exception& e) {
        journal::echec("annulerAppro", e);
        throw;
    }
    // No row changed means an unknown order, one received or partly received, or one cancelled
    // already. The condition in the update decides, so of two posts cancelling at once, one
    // succeeds and the other ends here.
    if (changees == 0) throw ErreurMetier(kCommandeChangee);
}

// Puts a cancelled order back to pending, so that recevoirAppro accepts it again. It may have been
// received before it was cancelled: annulerCommandeRecue leaves the same status, and the stock and
// debt it undid are not restored here but come back with the new reception.
void StockService::reprendreAppro(qint64 approId) {
    exiger(Droit::reprendreCommande, "reprendreAppro");
    using namespace stockinterne;
    qint64 changees = 0;
    try {
        changees =
            db_.query(QStringLiteral(
                          "UPDATE approvisionnements SET statut = 'en_attente' WHERE id = :id AND statut = 'annule'"),
                      {{"id", approId}})
                .lignesAffectees;
    } catch (const std::exception& e) {
        journal::echec("reprendreAppro", e);
        throw;
    }
    // Also reached for an unknown id, or when another post reopened the order first.
    if (changees == 0) throw ErreurMetier(QStringLiteral("Cette commande n'est plus annulée : rien n'est repris."));
}

// Undoes a reception: units out of the column they entered, former purchase prices, crates, then
// the debt still open. The order keeps its lines, and its reception movements stay in the journal
// next to the reversals, which unitesEnCours relies on if the order is received again.
void StockService::annulerCommandeRecue(qint64 approId) {
    exiger(Droit::annulerCommande, "annulerCommandeRecue");
    using namespace stockinterne;
    // Runs ahead of the transaction, so an order with a partial crate is refused before its status
    // changes.
    exigerCaissesEntieres(db_, approId);
    try {
        db_.transaction([&](SqlExecuteur& c) {
            // The status change comes first: it is the guard, and its row lock keeps a second
            // cancellation (or a rewrite) waiting until this one is committed.
            const DbResultat statut =
                c.executer(QStringLiteral("UPDATE approvisionnements SET statut = 'annule' WHERE id = :id "
                                          "AND statut IN ('recu', 'partiel')"),
                           {{"id", approId}});
            if (statut.lignesAffectees == 0) throw ErreurMetier(kCommandeChangee);
            const auto fournisseur = entierOpt(
                valeur(c.executer(QStringLiteral("SELECT fournisseur_id FROM approvisionnements WHERE id = :id"),
                                  {{"id", approId}}),
                       "fournisseur_id"));
            retirerUnitesRecues(c, approId);
            restaurerPrixPrecedents(c, approId);
            // Reads the order's crate rows and then deletes them, so anything that needs these
            // counts must come before it.
            rendreEmballagesCommande(c, approId, fournisseur);
            if (fournisseur) annulerDetteCommande(c, approId, *fournisseur);
        });
    } catch (const std::exception& e) {
        journal::echec("annulerCommandeRecue", e);
        throw;
    }
}

// Replaces the lines of a received order in three stages: take out what it brought in, delete its
// lines and movements, write the new lines as a direct reception would. The order stays in the
// place it first went to, shop or warehouse, and its crates handed back and payments are not
// changed.
void StockService::modifierCommandeRecue(qint64 approId, const QList<LigneRecue>& lignes) {
    const std::optional<qint64> userId = session_ ? session_->userId() : std::nullopt;
    const QString agentNom = _agentNom();
    exiger(Droit::modifierCommande, "modifierCommandeRecue");
    using namespace stockinterne;
    try {
        for (const LigneRecue& l : lignes) refuserNegatif(l.quantite);
        db_.transaction([&](SqlExecuteur& c) {
            // Locked read: a cancellation or another rewrite from another post waits for this one.
            const DbResultat commande = c.executer(
                QStringLiteral("SELECT fournisseur_id, montant_total, statut FROM approvisionnements WHERE id = :id "
                               "FOR UPDATE"),
                {{"id", approId}});
            // An unknown order gives an empty status and is refused like one that is no longer
            // received.
            const QString statut = valeur(commande, "statut").value_or(QString());
            if (statut != QLatin1String("recu") && statut != QLatin1String("partiel"))
                throw ErreurMetier(QStringLiteral("Cette commande n'est plus reçue : rien n'est modifié."));
            const auto fournisseur = entierOpt(valeur(commande, "fournisseur_id"));
            // Kept before it is overwritten below: the balance is corrected by the difference
            // between the new total and this one.
            const Montant ancienTotal = Montant::lireOuZero(valeur(commande, "montant_total").value_or(QString()));
            // Has to be read before the movements are deleted; afterwards nothing would tell the
            // warehouse from the shop, and the new lines would go to the shop.
            const bool magasin = commandeAuMagasin(c, approId);
            const QString colonne = mouvements::colonneStock(magasin);

            // Also depends on the movements about to be deleted. No reversal is journalled here,
            // as the rows being undone disappear. Since the units leave first, the new rows start
            // from the stock without this order: with 100 in stock, 72 of them from the order, and
            // 48 now received, the new row reads 28 before and 76 after.
            const QMap<qint64, Quantite> enCours = unitesEnCours(c, approId);
            for (auto it = enCours.cbegin(); it != enCours.cend(); ++it)
                c.executer(QStringLiteral("UPDATE tarifs SET %1 = %1 - :u WHERE id = :id").arg(colonne),
                           {{"u", it.value()}, {"id", it.key()}});
            // Comes before the new lines so that each product's price is back to its earlier value
            // when ecrireLigneRecue records it as pa_precedent. Otherwise a later cancellation
            // would restore a price set by this very order.
            restaurerPrixPrecedents(c, approId);

            const DbResultat emballages = c.executer(
                QStringLiteral("SELECT emballage_id, qte_envoyees FROM appro_emballages WHERE appro_id = :a"),
                {{"a", approId}});
            for (const DbLigne& e : emballages.lignes) {
                const qint64 emballage = entierOpt(e.valeur(QStringLiteral("emballage_id"))).value_or(0);
                const Quantite envoyees = e.quantite(QStringLiteral("qte_envoyees"));
                // Rows that hold nothing but crates handed back need no change and are passed
                // over.
                if (emballage == 0 || !(envoyees > Quantite())) continue;
                if (fournisseur)
                    c.executer(QStringLiteral("UPDATE fournisseur_emballages SET "
                                              "qte_envoyees = GREATEST(qte_envoyees - :env, 0) "
                                              "WHERE fournisseur_id = :f AND emballage_id = :e"),
                               {{"env", envoyees}, {"f", *fournisseur}, {"e", emballage}});
                // Set to 0 instead of deleting the row, because the same row holds the crates
                // handed back, which the rewrite keeps. The new lines then count up from 0 through
                // the upsert.
                c.executer(QStringLiteral("UPDATE appro_emballages SET qte_envoyees = 0 WHERE appro_id = :a "
                                          "AND emballage_id = :e"),
                           {{"a", approId}, {"e", emballage}});
            }
            // Everything that reads the old lines, received quantities and former prices alike, is
            // finished by now.
            c.executer(QStringLiteral("DELETE FROM lignes_approvisionnement WHERE appro_id = :a"), {{"a", approId}});
            // Removes the reception movements alone; reversals of an earlier cancellation have
            // their own reference and stay. The movements written next get higher ids, which is
            // how unitesEnCours recognises those reversals as outdated.
            c.executer(QStringLiteral("DELETE FROM mouvements_stock WHERE reference = :ref"),
                       {{"ref", mouvements::referenceAppro(approId)}});

            const QString motif = QString::fromUtf8(magasin ? mouvements::kMotifCommandeModifieeMagasin
                                                            : mouvements::kMotifCommandeModifiee);
            // An empty list is accepted: the order then stays received with no lines and a total
            // of 0.
            Montant total;
            for (const LigneRecue& l : lignes)
                total += ecrireLigneRecue(c, approId, fournisseur, magasin, l, motif, userId, agentNom);
            c.executer(QStringLiteral("UPDATE approvisionnements SET montant_total = :t WHERE id = :id"),
                       {{"t", total}, {"id", approId}});

            if (fournisseur) {
                const Montant difference = total - ancienTotal;
                // The old total is already in the balance, so the difference is enough: from 14400
                // to 9600 the balance moves by -4800. Payments made stay counted.
                if (!difference.estNul()) changerSolde(c, *fournisseur, difference);
                // The latest debit is the one of the reception now in force.
                const DbResultat debit = c.executer(
                    QStringLiteral("SELECT id FROM fournisseur_transactions WHERE ref_source = :ref AND type = 'debit' "
                                   "ORDER BY id DESC LIMIT 1"),
                    {{"ref", mouvements::referenceAppro(approId)}});
                // The debit row is corrected in place rather than completed by a second one, so
                // the ledger shows the order at its new amount and annulerDetteCommande sums the
                // right debt.
                if (const auto debitId = entierOpt(valeur(debit, "id"))) {
                    c.executer(QStringLiteral("UPDATE fournisseur_transactions SET montant = :t WHERE id = :id"),
                               {{"t", total}, {"id", *debitId}});
                } else if (total > Montant()) {
                    // Reached when the order has no debit yet, as after a reception whose total
                    // was 0. The row carries no author.
                    ecrireGrandLivre(c, *fournisseur, QStringLiteral("debit"), total, kMotifDebitDirecte,
                                     mouvements::referenceAppro(approId), std::nullopt);
                }
            }
        });
    } catch (const std::exception& e) {
        // By the time this runs the transaction has been left by the throw, so the order keeps its
        // former lines, stock and balance.
        journal::echec("modifierCommandeRecue", e);
        throw;
    }
}
