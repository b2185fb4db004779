/*
 * Rebuilds the data of a past sale's receipt or order slip from the database, so that it can be
 * printed again; it only reads. Both getters load the folio's head with one shared query, then its
 * lines through lignes(), and fill a plain structure. The receipt also works out figures that are
 * not stored as such: cash handed over, credit kept and change given. Those steps depend on each
 * other, so their order matters. An unknown folio and a failure both give an empty result, but
 * only the failure is logged.
 */
#include "services/historique_vente_service.h"

#include "platform/erreurs.h"
#include "platform/journal.h"
#include "services/database_service.h"

#include <algorithm>

namespace historiquevente {

// The left joins keep the folio when its client or its user is missing. COALESCE is needed inside
// CONCAT because one null part would make the whole name null; with no user the name comes out
// empty, which triggers the fallbacks in the getters.
const QString kFolio = QStringLiteral(
    "SELECT f.id, f.type_folio, f.client_nom_cache, f.client_tel_cache, f.client_id, f.agent_nom_cache, "
    "f.serveur_nom_cache, f.montant_total, f.remise, f.montant_paye, f.mode_paiement, f.vers_compte, "
    "f.solde_utilise, f.created_at, c.nom AS client_nom, c.telephone AS client_tel, "
    "TRIM(CONCAT(COALESCE(u.prenom, ''), ' ', COALESCE(u.nom, ''))) AS caissier_nom, COALESCE(u.login, '') AS "
    "caissier_login "
    "FROM folios f LEFT JOIN clients c ON c.id = f.client_id LEFT JOIN utilisateurs u ON u.id = f.cree_par "
    "WHERE f.id = :id");

// %1 receives the WHERE condition, a fixed fragment that must use :id, the one value bound.
// Sorting by folio and then by line keeps each folio's lines together when a payment covers
// several.
const QString kLignes = QStringLiteral(
    "SELECT t.id, t.nom, t.code_barre, t.reference, t.categorie, t.unite, t.emballage_id, t.fournisseur_id, "
    "t.prix_achat, t.pv_standard, t.pv_special3, t.stock_actuel, t.stock_magasin, t.stock_reserve, "
    "t.stock_minimum, t.vente_a_decouvert, t.actif, t.disponible_jour, t.created_at, t.updated_at, t.origine, "
    "t.qte_par_casier, t.vendu_au_poids, t.code_balance, COALESCE(t.nom, fl.description) AS ligne_nom, "
    "fl.quantite AS ligne_quantite, fl.prix_unitaire AS ligne_prix, fl.vente_en_lot AS ligne_lot "
    "FROM folio_lignes fl LEFT JOIN tarifs t ON t.id = fl.boisson_id WHERE %1 ORDER BY fl.folio_id, fl.id");

// The name stored on the folio wins over the client's present one, so renaming a client does not
// change an old receipt. The walk-in label serves when neither exists.
QString nomClient(const DbLigne& f) {
    const QString cache = f.texte(QStringLiteral("client_nom_cache"));
    if (!cache.isEmpty()) return cache;
    return f.texte(QStringLiteral("client_nom"), QStringLiteral("Client de passage"));
}

}  // namespace historiquevente

// One row feeds both the product and the sold line; the ligne_ aliases keep the sale's name,
// quantity and price apart from the product's own columns. Exceptions pass through to the getters,
// which catch them.
QList<LigneVente> HistoriqueVenteService::lignes(const QString& condition, qint64 folioId) {
    const DbResultat r = db_.query(historiquevente::kLignes.arg(condition), {{QStringLiteral("id"), folioId}});
    QList<LigneVente> l;
    l.reserve(r.lignes.size());
    for (const DbLigne& x : r.lignes) {
        LigneVente v;
        v.produit = StockProduit::fromJson(x);
        // A product deleted since keeps the name the line was sold under.
        v.produit.nom = x.texte(QStringLiteral("ligne_nom"));
        v.quantite = x.quantite(QStringLiteral("ligne_quantite"));
        v.prixUnitaire = x.montant(QStringLiteral("ligne_prix"));
        v.venteEnLot = x.texte(QStringLiteral("ligne_lot")) == u"1";
        l.append(v);
    }
    return l;
}

// `caissier` is the last resort for the name, and `boutique` supplies the shop block, as neither
// is read from the folio.
std::optional<RecuVenteData> HistoriqueVenteService::getRecuPourReimpression(qint64 folioId, const ConfigCave& boutique,
                                                                             const QString& caissier) {
    try {
        const DbResultat r = db_.query(historiquevente::kFolio, {{QStringLiteral("id"), folioId}});
        if (r.vide()) return std::nullopt;
        const DbLigne& f = r.lignes.first();
        RecuVenteData d;
        d.id = folioId;
        d.clientNom = historiquevente::nomClient(f);
        d.clientTel = f.texte(QStringLiteral("client_tel_cache"));
        if (d.clientTel.isEmpty()) d.clientTel = f.texte(QStringLiteral("client_tel"));
        d.createdAt = f.dateHeure(QStringLiteral("created_at"));
        // A payment folio takes its lines from the folios whose encaissement_id points to it; any
        // other type has its own. The flag also decides below whether payments are read.
        const bool paiement = f.texte(QStringLiteral("type_folio")) == u"encaissement";
        d.lignes =
            paiement
                ? lignes(QStringLiteral("fl.folio_id IN (SELECT id FROM folios WHERE encaissement_id = :id)"), folioId)
                : lignes(QStringLiteral("fl.folio_id = :id"), folioId);
        d.modePaiement = f.texte(QStringLiteral("mode_paiement"));
        d.totalRegler = f.montant(QStringLiteral("montant_total"));
        d.remise = f.montant(QStringLiteral("remise"));
        d.montantPaye = f.montant(QStringLiteral("montant_paye"));
        d.versCompte = f.montant(QStringLiteral("vers_compte"));
        d.soldeUtilise = f.montant(QStringLiteral("solde_utilise"));
        // No client id means a walk-in; the credit note lookup below depends on this being set
        // first.
        d.clientStandard = f.estNull(QStringLiteral("client_id"));
        if (paiement) {
            // What each mode kept (montant is the folio's total, repeated on every row).
            const DbResultat p = db_.query(
                QStringLiteral("SELECT mode_reglement, SUM(montant_paye) AS total FROM paiements WHERE folio_id = :id "
                               "GROUP BY mode_reglement"),
                {{QStringLiteral("id"), folioId}});
            // A mode other than "mobile" or "carte" counts as cash, so no recorded payment drops
            // out of the split.
            for (const DbLigne& x : p.lignes) {
                const QString mode = x.texte(QStringLiteral("mode_reglement"));
                const Montant m = x.montant(QStringLiteral("total"));
                if (mode == u"mobile")
                    d.mobile += m;
                else if (mode == u"carte")
                    d.carte += m;
                else
                    d.especes += m;
            }
            // The change came off the cash part first: the receipt shows the cash handed over, as the
            // one printed at the sale did.
            const Montant garde = d.montantPaye - d.especes - d.mobile - d.carte;
            // For a sale of 9500 paid with a 10000 note, the payments keep 9500 and the folio says
            // 10000: the 500 missing goes back to cash, which shows 10000, and the change comes
            // out as 500. A negative gap leaves the cash as it is.
            if (garde > Montant()) d.especes += garde;
            // A walk-in's change kept as a credit note is stored on the note, not on the folio.
            if (d.clientStandard) {
                // The note is found by its exact reason text, so this wording must stay identical
                // to the one stored with it. The sum has to join versCompte before the change is
                // computed: if the 500 of a 10000 payment for 9500 became a credit note, the
                // change is 0 and not 500.
                const DbResultat avoir = db_.query(
                    QStringLiteral("SELECT COALESCE(SUM(montant), 0) AS total FROM avoirs WHERE folio_id = :id "
                                   "AND motif = :motif"),
                    {{QStringLiteral("id"), folioId},
                     {QStringLiteral("motif"), QStringLiteral("Trop perçu — vente N°") + QString::number(folioId)}});
                if (!avoir.vide()) d.versCompte += avoir.lignes.first().montant(QStringLiteral("total"));
            }
        }
        // The change is not stored: what was paid beyond the net and beyond what was kept.
        d.montantRendu = std::max(Montant(), d.montantPaye + d.soldeUtilise - d.totalRegler - d.versCompte);
        d.config = boutique;
        // The name comes from the user who created the folio, then from the one stored on it, then
        // from the caller; the first non-empty one is kept.
        d.caissier = f.texte(QStringLiteral("caissier_nom"));
        if (d.caissier.isEmpty()) d.caissier = f.texte(QStringLiteral("agent_nom_cache"));
        if (d.caissier.isEmpty()) d.caissier = caissier;
        d.caissierLogin = f.texte(QStringLiteral("caissier_login"));
        return d;
    } catch (const std::exception& e) {
        journal::erreur("getRecuPourReimpression", e);
        return std::nullopt;
    }
}

// Lines come from the folio itself whatever its type, and no payment is read. The mobile payment
// codes are the caller's, passed on unchanged.
std::optional<BonCommandeVenteData> HistoriqueVenteService::getBonCommandePourReimpression(
    qint64 folioId, const ConfigCave& boutique, const QList<CodePaiementMobile>& codes, const QString& caissier) {
    try {
        const DbResultat r = db_.query(historiquevente::kFolio, {{QStringLiteral("id"), folioId}});
        if (r.vide()) return std::nullopt;
        const DbLigne& f = r.lignes.first();
        BonCommandeVenteData b;
        b.id = folioId;
        b.clientNom = historiquevente::nomClient(f);
        b.createdAt = f.dateHeure(QStringLiteral("created_at"));
        b.lignes = lignes(QStringLiteral("fl.folio_id = :id"), folioId);
        b.config = boutique;
        b.caissier = f.texte(QStringLiteral("caissier_nom"));
        if (b.caissier.isEmpty()) b.caissier = f.texte(QStringLiteral("agent_nom_cache"));
        if (b.caissier.isEmpty()) b.caissier = caissier;
        const QString serveur = f.texte(QStringLiteral("serveur_nom_cache"));
        // Left untouched when no server was recorded, so the slip's data keeps its default instead
        // of an empty name.
        if (!serveur.isEmpty()) b.serveurNom = serveur;
        b.codesPaiementMobile = codes;
        return b;
    } catch (const std::exception& e) {
        journal::erreur("getBonCommandePourReimpression", e);
        return std::nullopt;
    }
}
