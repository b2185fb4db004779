// Physical inventories: open, count, close (the counted differences enter the stock and the
// journal) and cancel. Only inventories in progress can be counted, closed or cancelled, so a
// difference is never applied twice and a closed count never disappears.

#include "services/stock/stock_service.h"

#include "models/mouvements_stock.h"
#include "services/commun/database_service.h"
#include "services/commun/ecriture_mouvement.h"
#include "services/stock/stock_service_interne.h"

namespace stockinterne {
namespace {

// Takes a stock count from opening to closing. Opening copies the stock of the active products
// into count lines, counting stores a quantity and its difference on a line, and closing adds the
// differences to tarifs and writes a movement for each one that is not zero. A count of both
// stocks is a pair of inventories sharing a groupe_id, which closing and cancelling handle as one
// inside a transaction. The status in the database is what the posts share: the writes that count,
// close or cancel repeat it in their WHERE clause, so an earlier read never decides alone.
const QString kEnCours = QStringLiteral("en_cours");
// Also the answer for an id that does not exist: it matches no row, just like an inventory already
// closed or cancelled.
const QString kPlusEnCours = QStringLiteral("Cet inventaire n'est plus en cours.");

// Has to pass before anything else uses the origin: exigerOriginesLibres takes whatever is not the
// warehouse for the shop. "combine" is only a request; creerInventaire turns it into one shop row
// and one warehouse row.
bool origineConnue(const QString& o) {
    return o == QLatin1String(mouvements::kBoutique) || o == QLatin1String(mouvements::kMagasin) ||
           o == QLatin1String("combine");
}

// Runs `modele` (%1: the members' ids) over a whole group; it must touch every member, each still in
// progress, else nothing of the transaction stays. Gives the members' id list for what follows.
QString appliquerAuGroupeEnCours(SqlExecuteur& c, const QList<qint64>& membres, const QString& modele, SqlParams& p) {
    // Fills p with the ids as a side effect. The caller keeps both p and the returned list, so a
    // following statement can name the same members.
    const QString liste = listeParametres(QStringLiteral("m"), membres, p);
    const DbResultat r = c.executer(modele.arg(liste), p);
    // For a pair, two ids are given; if one member is already closed, one row is affected, 1
    // differs from 2, and the throw undoes the change to the other member.
    if (r.lignesAffectees != quint64(membres.size())) throw ErreurMetier(kPlusEnCours);
    return liste;
}

// One count in progress per origin, whichever post opened it. The shop's row serialises the
// creations, so two posts cannot both find an origin free.
void exigerOriginesLibres(SqlExecuteur& c, const QString& origine) {
    // Must come before the sums below: a plain read made ahead of the lock could miss an inventory
    // another post is just creating. The lock lasts until the caller's transaction ends, so this
    // has to run inside one.
    c.executer(QStringLiteral("SELECT id FROM boutiques WHERE id = 1 FOR UPDATE"));
    // A row without an origin counts as the shop's, as it does at closing. With no inventory in
    // progress both sums are NULL, which is read as 0.
    const DbResultat r = c.executer(
        QStringLiteral("SELECT SUM(COALESCE(origine_stock, 'boutique') <> 'magasin') AS boutique, "
                       "SUM(origine_stock = 'magasin') AS magasin FROM inventaires WHERE statut = 'en_cours'"));
    const bool boutique = entierOpt(valeur(r, "boutique")).value_or(0) > 0;
    const bool magasin = entierOpt(valeur(r, "magasin")).value_or(0) > 0;
    const bool combine = origine == QLatin1String("combine");
    // A combined count wants both stocks: with only the shop busy it is refused as a whole, so
    // half a pair is never opened.
    const bool veutBoutique = combine || origine != QLatin1String(mouvements::kMagasin);
    const bool veutMagasin = combine || origine == QLatin1String(mouvements::kMagasin);
    const bool occupeBoutique = veutBoutique && boutique, occupeMagasin = veutMagasin && magasin;
    // Tested first, otherwise the shop's message alone would hide that the warehouse is busy too.
    if (occupeBoutique && occupeMagasin)
        throw InventaireEnCoursException(QStringLiteral("Boutique et Magasin ont déjà un inventaire en cours."));
    if (occupeBoutique) throw InventaireEnCoursException(QStringLiteral("Boutique a déjà un inventaire en cours."));
    if (occupeMagasin) throw InventaireEnCoursException(QStringLiteral("Magasin a déjà un inventaire en cours."));
}

}  // namespace
}  // namespace stockinterne

// Gives the id of the new inventory, or the shop's id for a combined count. Either id of the pair
// works for closing or cancelling, since _membresGroupe finds the other.
qint64 StockService::creerInventaire(const QString& origine) {
    // The acting user is the signed-in one, never a caller's choice.
    const std::optional<qint64> userId = session_ ? session_->userId() : std::nullopt;
    exiger(Droit::inventaire, "creerInventaire");
    using namespace stockinterne;
    if (!origineConnue(origine)) throw ErreurMetier(QStringLiteral("Origine d'inventaire inconnue : %1").arg(origine));
    try {
        return db_.transaction([&](SqlExecuteur& c) -> qint64 {
            exigerOriginesLibres(c, origine);
            if (origine != QLatin1String("combine")) return _creerUnInventaire(c, userId, origine);
            const qint64 boutique = _creerUnInventaire(c, userId, QString::fromLatin1(mouvements::kBoutique));
            const qint64 magasin = _creerUnInventaire(c, userId, QString::fromLatin1(mouvements::kMagasin));
            // The shop's id doubles as the group number, written on both rows: shop 41 and
            // warehouse 42 both get groupe_id 41. A single inventory keeps groupe_id NULL.
            c.executer(QStringLiteral("UPDATE inventaires SET groupe_id = :groupe WHERE id IN (:a, :b)"),
                       {{"groupe", boutique}, {"a", boutique}, {"b", magasin}});
            return boutique;
        });
    } catch (const InventaireEnCoursException&) {
        // A stock already being counted is an expected answer for the user, so it goes out without
        // a journal entry, unlike the failures below.
        throw;
    } catch (const std::exception& e) {
        journal::erreur("StockService.creerInventaire", e);
        throw;
    }
}

// Expects a single stock as origin, never "combine", because the origin selects the tarifs column
// that is copied. The lines cover the products active at this moment; one activated later gets no
// line here. The insert sets no stock_reel, and closing leaves out the lines where it is still
// NULL.
qint64 StockService::_creerUnInventaire(SqlExecuteur& c, std::optional<qint64> userId, const QString& origine) {
    using namespace stockinterne;
    const DbResultat r = c.executer(QStringLiteral("INSERT INTO inventaires (statut, origine_stock, notes, cree_par) "
                                                   "VALUES ('en_cours', :origine, '', :par)"),
                                    {{"origine", origine}, {"par", userId}});
    const qint64 id = qint64(r.dernierId);
    // One statement for every active product: the same rows as one insert each, without the round trips.
    c.executer(QStringLiteral("INSERT INTO lignes_inventaire (inventaire_id, boisson_id, stock_theorique) "
                              "SELECT :inventaire, id, COALESCE(%1, 0) FROM tarifs WHERE actif = 1 ORDER BY id")
                   .arg(mouvements::colonneStock(origine)),
               {{"inventaire", id}});
    return id;
}

// Measures the count against the stock of this moment, not the one copied at opening, and gives
// the difference back. Opened at 20 with 2 sold since, the live stock is 18; counting 17 stores
// 18, 17 and -1. If 5 more are sold before closing, the stock of 13 becomes 12, so sales after the
// count are kept.
Quantite StockService::majLigneInventaire(qint64 ligneId, Quantite quantiteComptee) {
    exiger(Droit::inventaire, "majLigneInventaire");
    using namespace stockinterne;
    // Zero is a valid count: it means the shelf is empty, while a line not counted stays NULL.
    if (quantiteComptee.estNegative())
        throw ErreurMetier(QStringLiteral("La quantité comptée ne peut pas être négative."));
    try {
        const DbResultat ligne =
            db_.query(QStringLiteral("SELECT l.boisson_id, i.origine_stock, i.statut FROM lignes_inventaire l "
                                     "JOIN inventaires i ON i.id = l.inventaire_id WHERE l.id = :id"),
                      {{"id", ligneId}});
        // An absent row or a NULL status gives no value, which also differs from kEnCours and is
        // refused.
        if (ligne.vide() || valeur(ligne, "statut") != kEnCours) throw ErreurMetier(kPlusEnCours);
        const QString colonne = mouvements::colonneStock(valeur(ligne, "origine_stock").value_or(QString()));
        const DbResultat produit =
            db_.query(QStringLiteral("SELECT %1 AS stock FROM tarifs WHERE id = :id").arg(colonne),
                      {{"id", ligne.lignes.first().entier("boisson_id")}});
        const Quantite actuel = quantiteOuZero(produit, "stock");
        const Quantite ecart = quantiteComptee - actuel;
        // The inventory may have been closed or cancelled by another post since the read.
        const DbResultat maj =
            db_.query(QStringLiteral("UPDATE lignes_inventaire l JOIN inventaires i ON i.id = l.inventaire_id "
                                     "SET l.stock_theorique = :theorique, l.stock_reel = :reel, l.ecart = :ecart "
                                     "WHERE l.id = :id AND i.statut = 'en_cours'"),
                      {{"theorique", actuel}, {"reel", quantiteComptee}, {"ecart", ecart}, {"id", ligneId}});
        if (maj.lignesAffectees == 0) throw ErreurMetier(kPlusEnCours);
        return ecart;
    } catch (const std::exception& e) {
        journal::erreur("StockService.majLigneInventaire", e);
        throw;
    }
}

// Gives the ids that must be closed or cancelled together. An inventory without a group, or an
// unknown id, comes back alone; the caller's status check then rejects the unknown one.
QList<qint64> StockService::_membresGroupe(SqlExecuteur& c, qint64 inventaireId) {
    using namespace stockinterne;
    const DbResultat r =
        c.executer(QStringLiteral("SELECT groupe_id FROM inventaires WHERE id = :id"), {{"id", inventaireId}});
    const auto groupe = entierOpt(valeur(r, "groupe_id"));
    if (!groupe) return {inventaireId};
    QList<qint64> membres;
    const DbResultat m =
        c.executer(QStringLiteral("SELECT id FROM inventaires WHERE groupe_id = :g ORDER BY id"), {{"g", *groupe}});
    for (const DbLigne& l : m.lignes)
        if (const auto id = entierOpt(l.valeur(QStringLiteral("id")))) membres.append(*id);
    // Keeps the list from ever being empty, as it becomes the content of an SQL IN (...).
    if (membres.isEmpty()) membres.append(inventaireId);
    return membres;
}

void StockService::cloturerInventaire(qint64 inventaireId) {
    exiger(Droit::inventaire, "cloturerInventaire");
    using namespace stockinterne;
    try {
        db_.transaction([&](SqlExecuteur& c) {
            // Read inside the transaction, so that the status change and the stock corrections
            // work on one list of members.
            const QList<qint64> membres = _membresGroupe(c, inventaireId);
            SqlParams p;
            // A second closing finds no member in progress and changes nothing.
            appliquerAuGroupeEnCours(c, membres,
                                     QStringLiteral("UPDATE inventaires SET statut = 'cloture', cloture_at = NOW() "
                                                    "WHERE id IN (%1) AND statut = 'en_cours'"),
                                     p);
            // Runs after the status change: from then on majLigneInventaire's guarded update no
            // longer matches these lines. A failure on one member rolls back the whole pair.
            for (qint64 id : membres) _cloturerUnInventaire(c, id);
        });
    } catch (const std::exception& e) {
        journal::erreur("StockService.cloturerInventaire", e);
        throw;
    }
}

// Expects the caller to have set the status already and to hold the transaction open; it checks
// neither.
void StockService::_cloturerUnInventaire(SqlExecuteur& c, qint64 inventaireId) {
    using namespace stockinterne;
    const DbResultat inv =
        c.executer(QStringLiteral("SELECT origine_stock FROM inventaires WHERE id = :id"), {{"id", inventaireId}});
    const QString origine = valeur(inv, "origine_stock").value_or(QString::fromLatin1(mouvements::kBoutique));
    const QString colonne = mouvements::colonneStock(origine);
    const DbResultat lignes =
        c.executer(QStringLiteral("SELECT boisson_id, ecart FROM lignes_inventaire WHERE inventaire_id = :id "
                                  "AND stock_reel IS NOT NULL ORDER BY id"),
                   {{"id", inventaireId}});
    for (const DbLigne& l : lignes.lignes) {
        const qint64 produit = entierOpt(l.valeur(QStringLiteral("boisson_id"))).value_or(0);
        const Quantite ecart = l.quantite(QStringLiteral("ecart"));
        // A count that matched the stock leaves neither an update nor a movement.
        if (produit == 0 || ecart.estNulle()) continue;
        // The lock keeps the stock still until the commit, so the before and after values in the
        // journal agree with the update.
        const DbResultat avantR = c.executer(
            QStringLiteral("SELECT %1 AS stock FROM tarifs WHERE id = :id FOR UPDATE").arg(colonne), {{"id", produit}});
        const Quantite avant = quantiteOuZero(avantR, "stock");
        c.executer(QStringLiteral("UPDATE tarifs SET %1 = %1 + :ecart WHERE id = :id").arg(colonne),
                   {{"ecart", ecart}, {"id", produit}});
        EcritureMouvement m;
        m.boissonId = produit;
        m.type = QString::fromLatin1(mouvements::kInventaire);
        // The journal holds the size of the correction and leaves its direction to the motif. With
        // a stock of 10 and a difference of -3, it gets quantity 3, before 10 and after 7.
        // getCorrectionsInventaire relies on that motif to tell shortages from surpluses.
        m.quantite = ecart.estNegative() ? -ecart : ecart;
        m.stockAvant = avant;
        m.stockApres = avant + ecart;
        m.motif = mouvements::motifInventaire(!ecart.estNegative());
        m.origineStock = origine;
        m.reference = mouvements::referenceInventaire(inventaireId);
        ecrireMouvement(c, m);
    }
}

// Deletes the inventory with its lines, and its partner's for a pair. No stock has to be put back,
// because counting writes only to the lines.
void StockService::annulerInventaire(qint64 inventaireId) {
    exiger(Droit::inventaire, "annulerInventaire");
    using namespace stockinterne;
    try {
        db_.transaction([&](SqlExecuteur& c) {
            const QList<qint64> membres = _membresGroupe(c, inventaireId);
            SqlParams p;
            const QString liste = appliquerAuGroupeEnCours(
                c, membres, QStringLiteral("DELETE FROM inventaires WHERE id IN (%1) AND statut = 'en_cours'"), p);
            // Comes after the guarded delete, so lines go only once every member has proved to be
            // in progress. The list and p are those filled by that first delete.
            c.executer(QStringLiteral("DELETE FROM lignes_inventaire WHERE inventaire_id IN (%1)").arg(liste), p);
        });
    } catch (const std::exception& e) {
        journal::erreur("StockService.annulerInventaire", e);
        throw;
    }
}
