/*
 * Reads and writes the products, categories and images of the stock screens, and holds the SQL
 * text and cancellation helpers that the stock code shares. A write first checks the session's
 * right, then validates its input, then runs its SQL; getData gathers everything the screen shows
 * into one struct. Most failures are logged here and thrown again for the screen to report.
 * deleteCategorie instead answers with a result, and the image methods let exceptions pass without
 * logging them.
 */
#include "services/stock/stock_service.h"

#include "core/utils/bornes_saisie.h"
#include "core/utils/redimensionner_image.h"
#include "services/commun/database_service.h"
#include "services/commun/session_utilisateur.h"
#include "services/stock/stock_service_interne.h"

#include <QHash>

namespace stockinterne {

// The journal read of the stock screens and the movement report: every column plus the joined
// product, author and withdrawal texts.
const QString& requeteMouvements() {
    // Built at the first call and shared afterwards. The text ends with a space so that callers
    // can append WHERE or ORDER BY directly. The author is the name stored on the movement, else
    // the withdrawal's text, else the user's current name, else empty; NULLIF turns empty texts
    // into NULL so that COALESCE moves on to the next. The LEFT JOINs keep a movement whose
    // product or user is gone.
    static const QString requete = QStringLiteral(
        "SELECT m.*, COALESCE(t.nom, '') AS produit_nom, COALESCE(t.unite, 'unité') AS produit_unite, "
        "COALESCE(NULLIF(m.agent_nom_cache, ''), NULLIF(r.agent_texte, ''), "
        "NULLIF(CONCAT_WS(' ', NULLIF(u.prenom, ''), NULLIF(u.nom, '')), ''), '') AS user_nom, "
        "COALESCE(r.agent_texte, '') AS agent_texte, r.annule_at AS retrait_annule_at "
        "FROM mouvements_stock m "
        "LEFT JOIN tarifs t ON t.id = m.boisson_id "
        "LEFT JOIN utilisateurs u ON u.id = m.created_by "
        "LEFT JOIN retraits_defectueux r ON r.id = m.retrait_id ");
    return requete;
}

// Returns nothing when the cancellation is allowed, otherwise the sentence to show. Managers and
// administrators may cancel anyone's operation, so the author isn't even read for them. For other
// users r must contain the column named by colonneAuteur.
std::optional<QString> refusAnnulation(const SessionUtilisateur& session, const DbResultat& r,
                                       const char* colonneAuteur) {
    if (session.estGerantOuAdmin()) return std::nullopt;
    const auto auteur = entierOpt(valeur(r, colonneAuteur));
    const auto userId = session.userId();
    // Both ids must be present before they are compared: two empty optionals would be equal, and
    // an operation without an author would then be open to a session without a user. Author 7 and
    // user 7 pass; author 7 and user 9 are refused.
    if (!auteur || !userId || *auteur != *userId)
        return QStringLiteral("Vous ne pouvez annuler que vos propres opérations.");
    return std::nullopt;
}

// The test and the mark are one UPDATE, so when two stations cancel the same row only one of them
// gets true. False means already cancelled or no such id, and the caller must then not reverse the
// stock a second time. The table name is inserted as text, so it must come from code and not from
// input.
bool annulerUneFois(SqlExecuteur& c, const QString& table, qint64 id, std::optional<qint64> par) {
    return c.executer(QStringLiteral("UPDATE %1 SET annule_at = NOW(), annule_par = :par "
                                     "WHERE id = :id AND annule_at IS NULL")
                          .arg(table),
                      {{"par", par}, {"id", id}})
               .lignesAffectees != 0;
}

}  // namespace stockinterne

namespace stockinterne {
namespace {

// Needs utilisateurs joined under the alias u. CONCAT_WS skips NULL parts, so a user without a
// first name gets no leading space, and a row without a user gives an empty text.
const QString kNomUtilisateur = QStringLiteral("COALESCE(CONCAT_WS(' ', NULLIF(u.prenom, ''), NULLIF(u.nom, '')), '')");

const QString kProduitIntrouvable = QStringLiteral("Produit introuvable.");
const QString kAucunProduit = QStringLiteral("Aucun produit choisi.");

// A product gone meanwhile took no write: the screen says its own sentence, as for any failure of the
// database.
void majUnProduit(DatabaseService& db, const char* operation, const QString& sql, const SqlParams& params) {
    try {
        // Thrown inside the try so that the catch below logs it like any database error. This
        // relies on found rows being counted: writing the value a product already has still gives
        // 1.
        if (db.query(sql, params).lignesAffectees == 0) throw DbErreur(DbErreur::Genre::refusee, kProduitIntrouvable);
    } catch (const std::exception& e) {
        journal::erreur(operation, e);
        throw;
    }
}

}  // namespace
}  // namespace stockinterne

// Writers call this before their try block, so a refusal is logged once, here, and not again by
// their catch.
void StockService::exiger(Droit droit, const char* operation) const {
    if (droits::possede(session_, droit)) return;
    journal::ecrire(
        QStringLiteral("StockService.%1: droit %2 refusé").arg(QLatin1String(operation)).arg(codeDroit(droit)));
    // session_ can be null, so it is tested before it is used. A missing user gets a different
    // message from a user who lacks the right.
    if (!session_ || !session_->userId()) throw DroitRefuseException(QStringLiteral("Aucun utilisateur connecté."));
    throw DroitRefuseException(kDroitRefuse);
}

// Reads the shop with the lowest id. Any value other than the text 1 means inactive. A failed read
// is thrown, so it can't be mistaken for an inactive store.
bool StockService::getMagasinActif() {
    using namespace stockinterne;
    try {
        const DbResultat r = db_.query(QStringLiteral("SELECT magasin_actif FROM boutiques ORDER BY id LIMIT 1"));
        return valeur(r, "magasin_actif") == QStringLiteral("1");
    } catch (const std::exception& e) {
        journal::erreur("StockService.getMagasinActif", e);
        throw;
    }
}

// Returns a filled value or throws; no path here gives an empty optional. Products and suppliers
// are read in full, while the histories are capped at the latest 100 deliveries, 200 movements and
// 20 inventories.
std::optional<DonneesStock> StockService::getData() {
    using namespace stockinterne;
    try {
        DonneesStock d;
        const DbResultat produits =
            db_.query(QStringLiteral("SELECT * FROM tarifs WHERE actif = 1 ORDER BY categorie, nom"));
        d.produits.reserve(produits.lignes.size());
        for (const DbLigne& l : produits.lignes) d.produits.append(StockProduit::fromJson(l));

        d.fournisseurs = db_.query(QStringLiteral("SELECT * FROM fournisseurs WHERE actif = 1 ORDER BY nom")).lignes;

        // The id breaks ties between deliveries created in the same second, so the cut at 100 is
        // the same on every read.
        const DbResultat appros =
            db_.query(QStringLiteral("SELECT a.*, COALESCE(f.nom, '') AS fournisseur_nom, %1 AS cree_par_nom "
                                     "FROM approvisionnements a LEFT JOIN fournisseurs f ON f.id = a.fournisseur_id "
                                     "LEFT JOIN utilisateurs u ON u.id = a.cree_par "
                                     "ORDER BY a.created_at DESC, a.id DESC LIMIT 100")
                          .arg(kNomUtilisateur));
        // Without deliveries the IN list would be empty, which is invalid SQL. Otherwise one query
        // fetches the lines of all the deliveries, instead of one query per delivery.
        if (!appros.vide()) {
            QList<qint64> ids;
            for (const DbLigne& a : appros.lignes) ids.append(a.entier("id"));
            SqlParams p;
            // The returned text goes into the IN clause while p receives the matching values, so
            // both must go to the same query.
            const QString liste = listeParametres(QStringLiteral("a"), ids, p);
            const DbResultat lignes = db_.query(
                QStringLiteral("SELECT l.*, COALESCE(t.nom, '') AS produit_nom, COALESCE(t.unite, 'unité') AS "
                               "produit_unite, COALESCE(t.qte_par_casier, 0) AS produit_par_casier, "
                               "t.prix_achat AS produit_prix_achat "
                               "FROM lignes_approvisionnement l LEFT JOIN tarifs t ON t.id = l.boisson_id "
                               "WHERE l.appro_id IN (%1) ORDER BY l.id")
                    .arg(liste),
                p);
            // Lines arrive sorted by id and are appended in turn, so each delivery keeps its entry
            // order.
            QHash<qint64, QList<DbLigne>> parAppro;
            for (const DbLigne& l : lignes.lignes) parAppro[l.entier("appro_id")].append(l);
            // Walking the deliveries rather than the hash keeps them newest first. value() returns
            // an empty list for a delivery without lines, which is still shown.
            for (const DbLigne& a : appros.lignes)
                d.appros.append(StockAppro::fromJson(a, parAppro.value(a.entier("id"))));
        }

        const DbResultat mouvements =
            db_.query(requeteMouvements() + QStringLiteral("ORDER BY m.created_at DESC, m.id DESC LIMIT 200"));
        for (const DbLigne& l : mouvements.lignes) d.mouvements.append(StockMouvement::fromJson(l));

        const DbResultat inventaires = db_.query(QStringLiteral("SELECT i.*, %1 AS created_by_nom FROM inventaires i "
                                                                "LEFT JOIN utilisateurs u ON u.id = i.cree_par "
                                                                "ORDER BY i.created_at DESC, i.id DESC LIMIT 20")
                                                     .arg(kNomUtilisateur));
        // Same steps as for the deliveries: skip when empty, read all the lines at once, group
        // them by parent. Here the lines are sorted by product name, and the purchase price comes
        // from the product as it is now, not from the inventory.
        if (!inventaires.vide()) {
            QList<qint64> ids;
            for (const DbLigne& i : inventaires.lignes) ids.append(i.entier("id"));
            SqlParams p;
            const QString liste = listeParametres(QStringLiteral("i"), ids, p);
            const DbResultat lignes = db_.query(
                QStringLiteral("SELECT l.*, COALESCE(t.nom, '') AS produit_nom, COALESCE(t.unite, 'unité') AS "
                               "produit_unite, COALESCE(t.prix_achat, 0) AS prix_achat_moyen, "
                               "COALESCE(t.categorie, '') AS categorie FROM lignes_inventaire l "
                               "LEFT JOIN tarifs t ON t.id = l.boisson_id WHERE l.inventaire_id IN (%1) "
                               "ORDER BY produit_nom, l.id")
                    .arg(liste),
                p);
            QHash<qint64, QList<DbLigne>> parInventaire;
            for (const DbLigne& l : lignes.lignes) parInventaire[l.entier("inventaire_id")].append(l);
            for (const DbLigne& i : inventaires.lignes)
                d.inventaires.append(StockInventaire::fromJson(i, parInventaire.value(i.entier("id"))));
        }
        return d;
    } catch (const std::exception& e) {
        journal::erreur("StockService.getData", e);
        throw;
    }
}

// The order is the database's own text sorting. Failures are thrown, so an empty list does mean
// that there is no category.
QList<StockCategorie> StockService::getCategories() {
    using namespace stockinterne;
    try {
        QList<StockCategorie> out;
        for (const DbLigne& l : db_.query(QStringLiteral("SELECT id, nom FROM categories ORDER BY nom")).lignes)
            out.append({l.entier("id"), l.texte("nom")});
        return out;
    } catch (const std::exception& e) {
        journal::erreur("StockService.getCategories", e);
        throw;
    }
}

// The presence of p.id decides everything: without it the product is inserted under the right to
// create and the new id is returned; with it the row is updated under the right to modify and the
// same id is returned. The unit is set to 'unité' in both cases.
qint64 StockService::saveProduit(const SaisieProduit& p) {
    exiger(p.id ? Droit::modifierProduit : Droit::nouveauProduit, "saveProduit");
    using namespace stockinterne;
    if (p.qteParCasier.estNegative() || p.stockMinimum.estNegative())
        throw ErreurMetier(QStringLiteral("La quantité par casier et le stock minimum ne peuvent pas être négatifs."));
    // Logged here because this runs before the try block, whose catch would otherwise do it.
    if (const auto refus = refusProduit(p)) {
        journal::ecrire(QStringLiteral("StockService.saveProduit: ") + refus->texte);
        throw ErreurMetier(refus->texte);
    }
    try {
        // One set serves both statements, so a column added to the product must be added here and
        // in the INSERT and the UPDATE.
        const SqlParams params{{"id", p.id},
                               {"nom", p.nom},
                               {"categorie", p.categorie},
                               {"code_barre", nulSiVide(p.codeBarre)},
                               {"casier", p.qteParCasier},
                               {"emballage", p.emballageId},
                               {"minimum", p.stockMinimum},
                               {"prix_achat", p.prixAchat},
                               {"pv", p.pvStandard}};
        if (!p.id) {
            const DbResultat r = db_.query(
                QStringLiteral("INSERT INTO tarifs (nom, categorie, unite, code_barre, qte_par_casier, emballage_id, "
                               "stock_minimum, prix_achat, pv_standard) VALUES (:nom, :categorie, 'unité', "
                               ":code_barre, :casier, :emballage, :minimum, :prix_achat, :pv)"),
                params);
            return qint64(r.dernierId);
        }
        // Found rows are counted, so 0 means the product was deleted meanwhile, not "unchanged".
        const DbResultat r = db_.query(
            QStringLiteral("UPDATE tarifs SET nom = :nom, categorie = :categorie, unite = 'unité', "
                           "code_barre = :code_barre, qte_par_casier = :casier, emballage_id = :emballage, "
                           "stock_minimum = :minimum, prix_achat = :prix_achat, pv_standard = :pv WHERE id = :id"),
            params);
        if (r.lignesAffectees == 0) throw ErreurMetier(kProduitIntrouvable);
        // p.id has a value at this point, since the insert branch has already returned.
        return *p.id;
    } catch (const std::exception& e) {
        journal::erreur("StockService.saveProduit", e);
        throw;
    }
}

// Answers with the first refusal and the label of its field, so the screen can point at the right
// input. The figures 14 and 12 are the total digits of the columns: DECIMAL(14,2) leaves 12 digits
// before the point, DECIMAL(12,3) leaves 9. If a column changes, its figure here must change too.
std::optional<RefusChampProduit> StockService::refusProduit(const SaisieProduit& p) {
    // tarifs: prix_achat and pv_standard DECIMAL(14,2), stock_minimum DECIMAL(14,3), qte_par_casier
    // DECIMAL(12,3).
    const std::pair<QString, std::optional<QString>> champs[] = {
        {QStringLiteral("Désignation"), bornes::refusControle(QStringLiteral("Désignation"), p.nom)},
        {QStringLiteral("Prix d'achat"), bornes::refusMontant(QStringLiteral("Prix d'achat"), p.prixAchat, 14)},
        {QStringLiteral("Prix de vente"), bornes::refusMontant(QStringLiteral("Prix de vente"), p.pvStandard, 14)},
        {QStringLiteral("Quantité par casier"),
         bornes::refusQuantite(QStringLiteral("Quantité par casier"), p.qteParCasier, 12)},
        {QStringLiteral("Stock minimum"), bornes::refusQuantite(QStringLiteral("Stock minimum"), p.stockMinimum, 14)}};
    // All the checks have already run when the array was built; its order only decides which
    // refusal is reported when several fields are wrong.
    for (const auto& [champ, refus] : champs)
        if (refus) return RefusChampProduit{champ, *refus};
    return std::nullopt;
}

// Removes the row itself rather than clearing actif, so undoing it needs the copy of the product
// that restaurerProduits takes. An id that no longer exists is not an error.
void StockService::supprimerProduit(qint64 produitId) {
    exiger(Droit::supprimerProduit, "supprimerProduit");
    using namespace stockinterne;
    try {
        db_.query(QStringLiteral("DELETE FROM tarifs WHERE id = :id"), {{"id", produitId}});
    } catch (const std::exception& e) {
        journal::erreur("StockService.supprimerProduit", e);
        throw;
    }
}

void StockService::supprimerProduitsLot(const QList<qint64>& produitIds) {
    exiger(Droit::supprimerProduit, "supprimerProduitsLot");
    using namespace stockinterne;
    // An empty list would produce IN (), which is invalid SQL, so it is refused with a readable
    // sentence first.
    if (produitIds.isEmpty()) throw ErreurMetier(kAucunProduit);
    try {
        SqlParams p;
        const QString liste = listeParametres(QStringLiteral("p"), produitIds, p);
        db_.query(QStringLiteral("DELETE FROM tarifs WHERE id IN (%1)").arg(liste), p);
    } catch (const std::exception& e) {
        journal::erreur("StockService.supprimerProduitsLot", e);
        throw;
    }
}

// The undo of the two deletions above, under the same right as they need. Products come back
// active.
void StockService::restaurerProduits(const QList<StockProduit>& produits) {
    exiger(Droit::supprimerProduit, "restaurerProduits");
    using namespace stockinterne;
    if (produits.isEmpty()) throw ErreurMetier(kAucunProduit);
    try {
        // All the products go in one transaction: if one insert fails, for instance because its id
        // exists again, none is restored. The inserts must go through c, not db_, to belong to it.
        db_.transaction([&](SqlExecuteur& c) {
            for (const StockProduit& p : produits) {
                // The original id is written back on purpose. Order lines, movements and inventory
                // lines refer to products by that number, so they find their product again.
                c.executer(
                    QStringLiteral(
                        "INSERT INTO tarifs (id, nom, reference, categorie, unite, qte_par_casier, code_barre, "
                        "prix_achat, stock_actuel, stock_magasin, stock_minimum, pv_standard, fournisseur_id, origine, "
                        "vente_a_decouvert, actif) VALUES (:id, :nom, :reference, :categorie, :unite, :casier, "
                        ":code_barre, :prix_achat, :stock, :magasin, :minimum, :pv, :fournisseur, :origine, "
                        ":decouvert, 1)"),
                    {{"id", p.id},
                     {"nom", p.nom},
                     {"reference", p.reference},
                     {"categorie", p.categorie},
                     {"unite", p.unite},
                     {"casier", p.qteParCasier},
                     {"code_barre", nulSiVide(p.codeBarre)},
                     {"prix_achat", p.prixAchat},
                     {"stock", p.stockActuel},
                     {"magasin", p.stockMagasin},
                     {"minimum", p.stockMinimum},
                     {"pv", p.pvStandard},
                     {"fournisseur", p.fournisseurId},
                     {"origine", p.origine},
                     {"decouvert", p.venteADecouvert ? 1 : 0}});
            }
        });
    } catch (const std::exception& e) {
        journal::erreur("StockService.restaurerProduits", e);
        throw;
    }
}

void StockService::addCategorie(const QString& nom) {
    exiger(Droit::categories, "addCategorie");
    using namespace stockinterne;
    // The trimmed copy serves only to refuse a blank name; the name is stored as received.
    if (nom.trimmed().isEmpty()) throw ErreurMetier(QStringLiteral("Le nom de la catégorie est obligatoire."));
    if (const auto refus = bornes::refusControle(QStringLiteral("Nom"), nom)) throw ErreurMetier(*refus);
    try {
        db_.query(QStringLiteral("INSERT INTO categories (nom) VALUES (:nom)"), {{"nom", nom}});
    } catch (const std::exception& e) {
        journal::erreur("StockService.addCategorie", e);
        throw;
    }
}

// Products hold their category by name, while the category row is deleted by id, so the caller
// must pass the id and name of the same category. The result tells three cases apart: {true,
// false} still in use, {false, true} deleted, {false, false} failed.
SuppressionCategorie StockService::deleteCategorie(qint64 categorieId, const QString& nom) {
    exiger(Droit::categories, "deleteCategorie");
    using namespace stockinterne;
    try {
        const DbResultat r = db_.query(
            QStringLiteral("SELECT COUNT(*) AS n FROM tarifs WHERE categorie = :nom AND actif = 1"), {{"nom", nom}});
        // Just active products block the deletion; an inactive one may keep the name of a category
        // that is gone.
        if (entierOpt(valeur(r, "n")).value_or(0) > 0) return {true, false};
        db_.query(QStringLiteral("DELETE FROM categories WHERE id = :id"), {{"id", categorieId}});
        return {false, true};
    } catch (const std::exception& e) {
        journal::erreur("StockService.deleteCategorie", e);
        // Unlike the other writes, the error stops here, so the caller must look at the result to
        // notice it.
        return {false, false};
    }
}

void StockService::setCodeBalance(qint64 produitId, const QString& code) {
    exiger(Droit::modifierProduit, "setCodeBalance");
    using namespace stockinterne;
    // majUnProduit throws when the product is gone, so returning normally means the row was found.
    majUnProduit(db_, "setCodeBalance", QStringLiteral("UPDATE tarifs SET code_balance = :code WHERE id = :id"),
                 {{"code", nulSiVide(code)}, {"id", produitId}});
}

void StockService::setVenduAuPoids(qint64 produitId, bool venduAuPoids) {
    exiger(Droit::modifierProduit, "setVenduAuPoids");
    using namespace stockinterne;
    majUnProduit(db_, "setVenduAuPoids", QStringLiteral("UPDATE tarifs SET vendu_au_poids = :v WHERE id = :id"),
                 {{"v", venduAuPoids ? 1 : 0}, {"id", produitId}});
}

void StockService::setVenteADecouvert(qint64 produitId, bool venteADecouvert) {
    exiger(Droit::modifierProduit, "setVenteADecouvert");
    using namespace stockinterne;
    majUnProduit(db_, "setVenteADecouvert", QStringLiteral("UPDATE tarifs SET vente_a_decouvert = :v WHERE id = :id"),
                 {{"v", venteADecouvert ? 1 : 0}, {"id", produitId}});
}

// Doesn't go through majUnProduit because no affected row is normal here: a shop may have no
// active product. Inactive products keep their setting.
void StockService::setTousVenteADecouvert(bool venteADecouvert) {
    exiger(Droit::modifierProduit, "setTousVenteADecouvert");
    using namespace stockinterne;
    try {
        db_.query(QStringLiteral("UPDATE tarifs SET vente_a_decouvert = :v WHERE actif = 1"),
                  {{"v", venteADecouvert ? 1 : 0}});
    } catch (const std::exception& e) {
        journal::erreur("setTousVenteADecouvert", e);
        throw;
    }
}

// Resizes the picture, stores it as base64 text in the product row and returns that same text, so
// the screen can show it without reading it again. A caller may supply its own resizing function;
// when it is empty the default one is used.
QString StockService::uploaderImageProduit(qint64 produitId, const QByteArray& image,
                                           const RedimensionneurImage& redimensionner) {
    droits::exiger(session_, Droit::modifierProduit, QStringLiteral("de modifier les produits"));
    using namespace stockinterne;
    // Done before the write, so a picture that makes the resizing throw leaves the stored one in
    // place.
    const QByteArray jpeg = redimensionner ? redimensionner(image) : redimensionnerImage(image);
    // Base64 uses plain ASCII characters, so the Latin-1 conversion loses nothing. The text is a
    // third larger than the picture: 30000 bytes become 40000 characters.
    const QString base64 = QString::fromLatin1(jpeg.toBase64());
    const DbResultat r = db_.query(QStringLiteral("UPDATE tarifs SET image_data = :image WHERE id = :id"),
                                   {{"image", base64}, {"id", produitId}});
    if (r.lignesAffectees == 0) throw ErreurMetier(QStringLiteral("Produit introuvable."));
    return base64;
}

// The number of affected rows isn't checked: a product that is gone or has no picture already
// matches the wanted state.
void StockService::supprimerImageProduit(qint64 produitId) {
    droits::exiger(session_, Droit::modifierProduit, QStringLiteral("de modifier les produits"));
    using namespace stockinterne;
    db_.query(QStringLiteral("UPDATE tarifs SET image_data = NULL WHERE id = :id"), {{"id", produitId}});
}
