/*
 * Reads the sales history from the folios table, rebuilds receipts and order slips for reprinting,
 * and cancels cashings. The SQL fragments at the top rely on shared aliases (f, c, ca, dd) and are
 * assembled by the methods; the list and its totals use the same filter and joins, so they cover
 * the same sales. The readings log an error and throw it again. The cancellation checks first
 * outside a transaction, then repeats the decisive checks inside the register's write, where an
 * exception undoes the whole, and answers with a result instead of the error.
 */
#include "services/journaux/historique_vente_service.h"

#include "platform/erreurs.h"
#include "platform/journal.h"
#include "services/caisse/ecriture_caisse.h"
#include "services/commun/ecriture_reglement.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"

#include <QStringList>

#include <algorithm>

namespace {

using historiquevente::kClientDePassage;

// The client columns every folio read takes; the names are chosen in C++ (first one not empty).
const QString kClients = QStringLiteral(
    "c.nom AS c_nom, ca.nom AS ca_nom, f.client_nom_cache, c.telephone AS c_tel, ca.telephone AS ca_tel, "
    "f.client_tel_cache");
// Left joins, so a sale with no account of either kind stays in the result with empty client
// columns. The aliases c and ca are the ones kClients and the search texts name.
const QString kJointureClients = QStringLiteral(
    "LEFT JOIN clients c ON c.id = f.client_id LEFT JOIN clients_affinite ca ON ca.id = f.client_affinite_id");
// What each credit cashing still owes today. Its own rest (its due: the net less the client's credit
// used, plus the earlier debt it took over, less its advance) as far as its client's account still
// owes it: the account's payments settle its oldest debts first, so the account's debt is laid on its
// newest credit cashings. An account removed (settled) owes nothing; a cashing without an account
// keeps its own rest. The list's badge, its "Réglé" filter and the printed list all read this.
const QString kDuAujourdhui = QStringLiteral(
    "LEFT JOIN (SELECT x.id, CASE WHEN x.client_id IS NULL THEN x.reste ELSE LEAST(x.reste, GREATEST(0, "
    "GREATEST(0, COALESCE(cl.solde, 0)) - COALESCE(SUM(x.reste) OVER (PARTITION BY x.client_id ORDER BY "
    "x.created_at DESC, x.id DESC ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING), 0))) END AS du "
    "FROM (SELECT id, client_id, created_at, GREATEST(0, ROUND(ROUND(GREATEST(0, montant_total)) - "
    "LEAST(GREATEST(0, solde_utilise), ROUND(GREATEST(0, montant_total))) + GREATEST(0, dette_reglee)) - "
    "montant_paye) AS reste FROM folios WHERE type_folio = 'encaissement' AND mode_paiement = 'credit' AND "
    "statut <> 'annule') x LEFT JOIN clients cl ON cl.id = x.client_id) dd ON dd.id = f.id ");

// The single test that decides whether dd is joined. The selected column, the join and the "ferme"
// filter all go through it, because naming dd.du without the join would make the query fail.
bool estEncaissement(const FiltreVentes& f) { return f.typeFolio == QLatin1String(historiquevente::kEncaissement); }
// Example of what the join computes: an account owes 5000 and has two credit cashings, the newest
// with a rest of 3000 and an older one of 4000. The newest owes min(3000, 5000) = 3000; the older
// gets what remains, min(4000, 5000 - 3000) = 2000.
QString jointureDu(const FiltreVentes& f) {
    return estEncaissement(f) ? QStringLiteral(" ") + kDuAujourdhui : QString();
}

// What the search compares: the account's name, never the walk-in's typed one.
const QString kNomRecherche = QStringLiteral(
    "COALESCE(NULLIF(c.nom, ''), NULLIF(ca.nom, '') COLLATE utf8mb4_uca1400_ai_ci, 'Client de passage')");
// Falls back to an empty text so that LIKE compares a text and not NULL. As with the name, the
// number cached on the folio is not searched, although telAffiche may show it.
const QString kTelRecherche = QStringLiteral("COALESCE(NULLIF(c.telephone, ''), NULLIF(ca.telephone, ''), '')");

// The order of the list is the order of preference; the default is returned only when all the
// texts are empty.
QString premierNonVide(std::initializer_list<QString> textes, const QString& defaut = {}) {
    for (const QString& t : textes)
        if (!t.isEmpty()) return t;
    return defaut;
}

// Needs a row selected with kClients. Unlike the search text above, it also accepts the name
// cached on the folio before falling back to the walk-in label.
QString nomAffiche(const DbLigne& f) {
    return premierNonVide({f.texte(QStringLiteral("c_nom")), f.texte(QStringLiteral("ca_nom")),
                           f.texte(QStringLiteral("client_nom_cache"))},
                          QString::fromLatin1(kClientDePassage));
}

QString telAffiche(const DbLigne& f) {
    return premierNonVide({f.texte(QStringLiteral("c_tel")), f.texte(QStringLiteral("ca_tel")),
                           f.texte(QStringLiteral("client_tel_cache"))});
}

// A text that is not a whole number gives no value, so an absent reference is told apart from an
// id of 0.
std::optional<qint64> entierOptionnel(const DbLigne& l, const QString& colonne) {
    bool ok = false;
    const qint64 n = l.texte(colonne).toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// Returns the condition text and puts its values into p, so the two must go to the same query.
// That query must use the alias f, carry kJointureClients for the search, and add jointureDu(f)
// for closed cashings.
QString clauseFiltre(const FiltreVentes& f, SqlParams& p) {
    QStringList c{QStringLiteral("f.type_folio = :type"), QStringLiteral("f.created_at BETWEEN :debut AND :fin")};
    p.insert(QStringLiteral("type"), f.typeFolio);
    p.insert(QStringLiteral("debut"), f.debut);
    // The end date is a day, and BETWEEN includes its bounds: the last second of that day is used
    // so that the sales of the final day are counted.
    p.insert(QStringLiteral("fin"), QDateTime(f.fin, QTime(23, 59, 59)));
    if (f.modePaiement && *f.modePaiement != QLatin1String(historiquevente::kTous)) {
        // Imported sales store a cash payment as "cash": both read as cash.
        if (*f.modePaiement == u"especes") {
            c << QStringLiteral("f.mode_paiement IN (:mode, :cash)");
            p.insert(QStringLiteral("cash"), QStringLiteral("cash"));
        } else {
            c << QStringLiteral("f.mode_paiement = :mode");
        }
        p.insert(QStringLiteral("mode"), *f.modePaiement);
    }
    if (f.statut != QLatin1String(historiquevente::kTous)) {
        c << QStringLiteral("f.statut = :statut");
        p.insert(QStringLiteral("statut"), f.statut);
        // A closed cashing is settled only once nothing of it is owed any more.
        if (estEncaissement(f) && f.statut == u"ferme") c << QStringLiteral("COALESCE(dd.du, 0) <= 0");
    }
    // Absent means no restriction on the server, so the clause and its parameter are added
    // together or not at all.
    if (f.serveurId) {
        c << QStringLiteral("f.serveur_id = :serveur");
        p.insert(QStringLiteral("serveur"), *f.serveurId);
    }
    const QString t = f.recherche.trimmed();
    if (!t.isEmpty()) {
        // The same :motif serves the name and the phone. It is wrapped in "%" on both sides, so
        // the text may stand anywhere in either.
        QString s = kNomRecherche + QStringLiteral(" LIKE :motif OR ") + kTelRecherche + QStringLiteral(" LIKE :motif");
        p.insert(QStringLiteral("motif"), QLatin1Char('%') + t + QLatin1Char('%'));
        // Digits too many for a number compare no id: toLongLong refuses them.
        bool entier = false;
        const qint64 n = t.toLongLong(&entier);
        if (entier) {
            s += QStringLiteral(" OR f.id = :numero");
            p.insert(QStringLiteral("numero"), n);
        }
        // The parentheses keep the OR terms together. Without them, AND would bind tighter and a
        // matching phone or number would bring in sales outside the dates and the type.
        c << QLatin1Char('(') + s + QLatin1Char(')');
    }
    return c.join(QStringLiteral(" AND "));
}

// The left join keeps lines whose product no longer exists; their produit_id is then NULL, which
// details() tests. The text ends with a space because a condition is appended to it.
const QString kDetail = QStringLiteral(
    "SELECT fl.description, t.id AS produit_id, t.nom AS produit_nom, t.qte_par_casier, fl.quantite, "
    "fl.prix_unitaire, fl.montant, fl.vente_en_lot FROM folio_lignes fl LEFT JOIN tarifs t ON t.id = fl.boisson_id ");

// The product's columns keep their own names because StockProduit::fromJson is handed the whole
// row. The values of the sale itself carry the prefix ligne_, so that the price sold at is not
// confused with the product's current ones.
const QString kLignes = QStringLiteral(
    "SELECT t.id, t.nom, t.code_barre, t.reference, t.categorie, t.unite, t.emballage_id, t.fournisseur_id, "
    "t.prix_achat, t.pv_standard, t.pv_special3, t.stock_actuel, t.stock_magasin, t.stock_reserve, "
    "t.stock_minimum, t.vente_a_decouvert, t.actif, t.disponible_jour, t.created_at, t.updated_at, t.origine, "
    "t.qte_par_casier, t.vendu_au_poids, t.code_balance, COALESCE(t.nom, fl.description) AS ligne_nom, "
    "fl.quantite AS ligne_quantite, fl.prix_unitaire AS ligne_prix, fl.vente_en_lot AS ligne_lot "
    "FROM folio_lignes fl LEFT JOIN tarifs t ON t.id = fl.boisson_id ");

// The lines of every order a cashing settled, order after order.
const QString kDesCommandes =
    QStringLiteral("JOIN folios o ON o.id = fl.folio_id WHERE o.encaissement_id = :id ORDER BY o.id, fl.id");
// Takes its folio from :id, like kDesCommandes, so details() and lignes() can receive either one
// with the same parameter.
const QString kDuFolio = QStringLiteral("WHERE fl.folio_id = :id ORDER BY fl.id");

// %1 receives the client columns and %2 their joins. The WHERE clause stands last so that a caller
// can append one more AND condition, as the order slip does.
const QString kFolio = QStringLiteral(
    "SELECT f.id, f.type_folio, f.client_id, f.client_affinite_id, f.agent_nom_cache, f.serveur_nom_cache, "
    "f.montant_total, f.remise, f.montant_paye, f.mode_paiement, f.vers_compte, f.solde_utilise, f.created_at, "
    "%1, TRIM(CONCAT(COALESCE(u.prenom, ''), ' ', COALESCE(u.nom, ''))) AS caissier_nom, u.login AS caissier_login, "
    "s.login AS serveur_login FROM folios f %2 LEFT JOIN utilisateurs u ON u.id = f.cree_par "
    "LEFT JOIN utilisateurs s ON s.id = f.serveur_id WHERE f.id = :id");

// A refusal found inside the transaction: everything is rolled back and the message shown.
struct RefusAnnulation : ErreurMetier {
    using ErreurMetier::ErreurMetier;
};
// The cashing was cancelled by another post between the guards and the update.
struct DejaAnnule : ErreurMetier {
    DejaAnnule() : ErreurMetier(QStringLiteral("Encaissement déjà annulé")) {}
};

// These two refusals are used twice: in the early check before the transaction and again under the
// lock in supprimerAvoirEncaissement.
const QString kAvoirUtilise = QStringLiteral(
    "Un avoir créé pendant cet encaissement a déjà été utilisé par le client, il ne peut plus être annulé.");
const QString kAvoirDeclasse =
    QStringLiteral("Un avoir créé pendant cet encaissement a été déclassé, il ne peut plus être annulé.");
const Montant kSeuilPaye = Montant::centimes(0);  // payouts are in hundredths: above 0.001 is above 0

// Rows touched by their keys only: posts cancelling other cashings lock no range in common.
void ecrireParCles(SqlExecuteur& c, const SqlParams& pId, const QString& lecture, const QString& ecriture) {
    // Reads the ids first, then writes with them in the place of %1. The write text must therefore
    // contain %1.
    QList<qint64> cles;
    for (const DbLigne& l : c.executer(lecture, pId).lignes) cles << l.entier(QStringLiteral("id"));
    // No key means nothing to write, and an empty IN () would be a syntax error.
    if (cles.isEmpty()) return;
    // Starts as a copy of pId because the write repeats :id beside the keys, which leaves alone a
    // row that no longer belongs to the cashing.
    SqlParams p = pId;
    c.executer(ecriture.arg(listeParametres(QStringLiteral("k"), cles, p)), p);
}

// The change credit note a cashing made, deleted with it unless paid out or written off meanwhile.
void supprimerAvoirEncaissement(SqlExecuteur& c, qint64 avoir) {
    // Locked as a payout locks it, then its payouts read again: one paid out meanwhile stays.
    const SqlParams pAvoir{{QStringLiteral("avoir"), avoir}};
    const DbResultat verrou =
        c.executer(QStringLiteral("SELECT declasse_at FROM avoirs WHERE id = :avoir FOR UPDATE"), pAvoir);
    // A note that no longer exists needs no deletion, and the cancellation goes on. Otherwise the
    // two checks come before the DELETE, and each throws so that the status, balance and payment
    // writes already made are rolled back with it.
    if (!verrou.vide()) {
        if (!verrou.lignes.first().estNull(QStringLiteral("declasse_at"))) throw RefusAnnulation(kAvoirDeclasse);
        const DbResultat payes =
            c.executer(QStringLiteral("SELECT COALESCE(SUM(montant), 0) AS paye FROM avoirs_paiements "
                                      "WHERE avoir_id = :avoir FOR UPDATE"),
                       pAvoir);
        if (!payes.vide() && payes.lignes.first().montant(QStringLiteral("paye")) > kSeuilPaye)
            throw RefusAnnulation(kAvoirUtilise);
        c.executer(QStringLiteral("DELETE FROM avoirs WHERE id = :avoir"), pAvoir);
    }
}

}  // namespace

// Builds one query from the filter and turns each row into a LigneHistorique. The sort on the id
// after the date gives sales of the same instant a fixed order, so they do not jump from one page
// to another.
QList<LigneHistorique> HistoriqueVenteService::getVentes(const FiltreVentes& filtre, int taillePage, qint64 page) {
    try {
        SqlParams p;
        QString sql =
            QStringLiteral(
                "SELECT f.id, f.created_at, %1, f.montant_total, f.remise, f.montant_paye, f.mode_paiement, "
                "f.statut, f.client_id, f.client_affinite_id, f.vers_compte, f.solde_utilise, f.dette_reglee, "
                "f.statut_livraison, f.encaissement_id, f.serveur_nom_cache, u.nom AS serveur_nom, %3 AS du "
                "FROM folios f %2 "
                "LEFT JOIN utilisateurs u ON u.id = f.serveur_id WHERE ")
                .arg(kClients, kJointureClients + jointureDu(filtre),
                     estEncaissement(filtre) ? QStringLiteral("COALESCE(dd.du, 0)") : QStringLiteral("0")) +
            clauseFiltre(filtre, p) + QStringLiteral(" ORDER BY f.created_at DESC, f.id DESC");
        // A page size below 1 means no paging: the whole filtered list is returned.
        if (taillePage >= 1) {
            // Pages count from 1, and 0 or a negative number is read as the first. Page 3 with 50
            // rows gives saut = 2 and an offset of 100. The cap of 2^31 keeps the product with the
            // page size within 64 bits.
            const qint64 saut = std::min<qint64>(std::max<qint64>(page, 1) - 1, 1LL << 31);
            sql += QStringLiteral(" LIMIT :taille OFFSET :saut");
            p.insert(QStringLiteral("taille"), qint64(taillePage));
            p.insert(QStringLiteral("saut"), saut * taillePage);
        }
        const DbResultat r = db_.query(sql, p);
        QList<LigneHistorique> liste;
        liste.reserve(r.lignes.size());
        for (const DbLigne& l : r.lignes) {
            LigneHistorique h;
            bool ok = false;
            h.id = l.texte(QStringLiteral("id")).toLongLong(&ok);
            // A failed conversion leaves 0 in h.id; the whole reading stops here so that no sale
            // is listed under a number that is not its own.
            if (!ok) throw ErreurMetier(QStringLiteral("Numéro de folio illisible"));
            const QDateTime d = l.dateHeure(QStringLiteral("created_at"));
            // An unreadable date is replaced by the current time, so the hour shown below is still
            // a valid one.
            h.createdAt = d.isValid() ? d : horloge_.maintenant();
            h.heure = h.createdAt.toString(QStringLiteral("HH:mm"));
            h.clientNom = nomAffiche(l);
            h.clientTel = telAffiche(l);
            h.montantTotal = l.montant(QStringLiteral("montant_total"));
            h.montantPaye = l.montant(QStringLiteral("montant_paye"));
            h.modePaiement = l.texte(QStringLiteral("mode_paiement"));
            h.statut = l.texte(QStringLiteral("statut"));
            h.clientId = entierOptionnel(l, QStringLiteral("client_id"));
            h.clientAffiniteId = entierOptionnel(l, QStringLiteral("client_affinite_id"));
            h.versCompte = l.montant(QStringLiteral("vers_compte"));
            h.remise = l.montant(QStringLiteral("remise"));
            h.soldeUtilise = l.montant(QStringLiteral("solde_utilise"));
            h.detteReglee = l.montant(QStringLiteral("dette_reglee"));
            // Computed by the query, not stored. Lists of another folio type select a constant 0
            // in its place.
            h.resteDu = l.montant(QStringLiteral("du"));
            // The name stored at the time of the sale comes first, so renaming the server's
            // account does not alter old sales.
            const QString serveur =
                premierNonVide({l.texte(QStringLiteral("serveur_nom_cache")), l.texte(QStringLiteral("serveur_nom"))});
            if (!serveur.isEmpty()) h.serveurNom = serveur;
            h.statutLivraison = l.valeur(QStringLiteral("statut_livraison"));
            h.encaissementId = entierOptionnel(l, QStringLiteral("encaissement_id"));
            liste.append(h);
        }
        return liste;
    } catch (const std::exception& e) {
        journal::erreur("HistoriqueVenteService.getVentes", e);
        throw;
    }
}

ResumeVentes HistoriqueVenteService::getVentesResume(const FiltreVentes& filtre) {
    try {
        // Uses the joins and filter of getVentes. No joined column is selected, but the search and
        // the "ferme" filter name them. Each join is on an id, so a sale is counted once as long
        // as those ids are unique.
        SqlParams p;
        const DbResultat r = db_.query(
            QStringLiteral("SELECT COUNT(*) AS total, COALESCE(SUM(f.montant_total), 0) AS montant FROM folios f %1 "
                           "WHERE ")
                    .arg(kJointureClients + jointureDu(filtre)) +
                clauseFiltre(filtre, p),
            p);
        if (r.vide()) return {};
        // The amount comes first and the count second, the reverse of their order in the SELECT.
        return {r.lignes.first().montant(QStringLiteral("montant")), r.lignes.first().entier(QStringLiteral("total"))};
    } catch (const std::exception& e) {
        journal::erreur("HistoriqueVenteService.getVentesResume", e);
        throw;
    }
}

QList<LigneDetail> HistoriqueVenteService::details(const QString& condition, qint64 folioId) {
    const DbResultat r = db_.query(kDetail + condition, {{QStringLiteral("id"), folioId}});
    QList<LigneDetail> l;
    l.reserve(r.lignes.size());
    for (const DbLigne& x : r.lignes) {
        LigneDetail d;
        // A product deleted since keeps the name the line was sold under.
        d.description = x.estNull(QStringLiteral("produit_id")) ? x.texte(QStringLiteral("description"))
                                                                : x.texte(QStringLiteral("produit_nom"));
        // A quantity that cannot be read counts as 1, the same fallback as in lignes(), so the
        // detail and the reprint agree.
        d.quantite = Quantite::lire(x.texte(QStringLiteral("quantite"))).value_or(Quantite::entiere(1));
        d.prixUnitaire = x.montant(QStringLiteral("prix_unitaire"));
        d.montant = x.montant(QStringLiteral("montant"));
        d.venteEnLot = x.texte(QStringLiteral("vente_en_lot")) == u"1";
        d.qteParCasier = x.quantite(QStringLiteral("qte_par_casier"));
        l.append(d);
    }
    return l;
}

QList<LigneDetail> HistoriqueVenteService::getDetail(qint64 folioId) {
    try {
        // Reads the lines attached to the folio itself, as for an order. A cashing's lines are
        // reached through its orders, by the method below.
        return details(kDuFolio, folioId);
    } catch (const std::exception& e) {
        journal::erreur("HistoriqueVenteService.getDetail", e);
        throw;
    }
}

QList<LigneDetail> HistoriqueVenteService::getDetailEncaissement(qint64 encaissementId) {
    try {
        // Finds the lines through the orders' encaissement_id. Cancelling a cashing sets that link
        // to NULL, so a cancelled one has no lines here any more.
        return details(kDesCommandes, encaissementId);
    } catch (const std::exception& e) {
        journal::erreur("HistoriqueVenteService.getDetailEncaissement", e);
        throw;
    }
}

PaiementDetail HistoriqueVenteService::getPaiementDetail(qint64 folioId) {
    try {
        // Sums per payment mode in the database, so several payments by the same means come back
        // as one row.
        const DbResultat p = db_.query(
            QStringLiteral("SELECT mode_reglement, SUM(montant_paye) AS total FROM paiements WHERE folio_id = :id "
                           "GROUP BY mode_reglement"),
            {{QStringLiteral("id"), folioId}});
        PaiementDetail d;
        for (const DbLigne& x : p.lignes) {
            const QString mode = x.texte(QStringLiteral("mode_reglement"));
            const Montant m = x.montant(QStringLiteral("total"));
            // Only "mobile" and "carte" have their own totals. Every other stored mode, "especes"
            // and "cash" alike, goes to cash, so no payment drops out of the split.
            if (mode == u"mobile")
                d.mobile += m;
            else if (mode == u"carte")
                d.carte += m;
            else
                d.especes += m;
        }
        return d;
    } catch (const std::exception& e) {
        journal::erreur("HistoriqueVenteService.getPaiementDetail", e);
        throw;
    }
}

QList<ServeurCommande> HistoriqueVenteService::getServeursAyantCommande() {
    try {
        // Grouped by id and name together: a server whose orders were stored under two names
        // appears once for each. The collation is forced on the account name so that COALESCE can
        // mix it with the cached one.
        const DbResultat r = db_.query(QStringLiteral(
            "SELECT f.serveur_id AS id, COALESCE(f.serveur_nom_cache, u.nom COLLATE utf8mb4_general_ci) AS nom "
            "FROM folios f LEFT JOIN utilisateurs u ON u.id = f.serveur_id "
            "WHERE f.type_folio = 'commande' AND f.serveur_id IS NOT NULL GROUP BY f.serveur_id, "
            "COALESCE(f.serveur_nom_cache, u.nom COLLATE utf8mb4_general_ci) ORDER BY nom, id"));
        QList<ServeurCommande> s;
        for (const DbLigne& l : r.lignes) {
            ServeurCommande c;
            c.id = l.entier(QStringLiteral("id"));
            c.nom = l.texte(QStringLiteral("nom"));
            // Gives a nameless server a label that can still be told apart, for instance "Serveur
            // #12".
            if (c.nom.isEmpty()) c.nom = QStringLiteral("Serveur #") + QString::number(c.id);
            s.append(c);
        }
        // By the name shown: a server without one sorts under "Serveur #…".
        std::stable_sort(s.begin(), s.end(), [](const ServeurCommande& a, const ServeurCommande& b) {
            return QString::localeAwareCompare(a.nom, b.nom) < 0;
        });
        return s;
    } catch (const std::exception& e) {
        journal::erreur("HistoriqueVenteService.getServeursAyantCommande", e);
        throw;
    }
}

// ---------------------------------------------------------------- reprints

QList<LigneVente> HistoriqueVenteService::lignes(const QString& condition, qint64 folioId) {
    // Takes the same conditions as details() but fills whole products, the form the ticket
    // builders expect.
    const DbResultat r = db_.query(kLignes + condition, {{QStringLiteral("id"), folioId}});
    QList<LigneVente> l;
    l.reserve(r.lignes.size());
    for (const DbLigne& x : r.lignes) {
        LigneVente v;
        v.produit = StockProduit::fromJson(x);
        // Made for printing only: the stock figures of today are no part of the sale.
        v.produit.id = 0;
        // Replaces the name read by fromJson with ligne_nom, which falls back to the line's own
        // description when the product no longer exists.
        v.produit.nom = x.texte(QStringLiteral("ligne_nom"));
        v.quantite = Quantite::lire(x.texte(QStringLiteral("ligne_quantite"))).value_or(Quantite::entiere(1));
        // The price stored on the line, not the product's price today, so the reprint shows what
        // was charged.
        v.prixUnitaire = x.montant(QStringLiteral("ligne_prix"));
        v.venteEnLot = x.texte(QStringLiteral("ligne_lot")) == u"1";
        l.append(v);
    }
    return l;
}

std::optional<RecuVenteData> HistoriqueVenteService::getRecuPourReimpression(qint64 folioId, const ConfigCave& boutique,
                                                                             const QString& caissier) {
    try {
        const DbResultat r = db_.query(kFolio.arg(kClients, kJointureClients), {{QStringLiteral("id"), folioId}});
        // No value means that the folio does not exist; a database error is thrown instead, so the
        // caller can tell the two apart.
        if (r.vide()) return std::nullopt;
        const DbLigne& f = r.lignes.first();
        RecuVenteData d;
        d.id = folioId;
        d.clientNom = nomAffiche(f);
        d.clientTel = telAffiche(f);
        d.createdAt = f.dateHeure(QStringLiteral("created_at"));
        if (!d.createdAt.isValid()) d.createdAt = horloge_.maintenant();
        const bool paiement = f.texte(QStringLiteral("type_folio")) == u"encaissement";
        // A cashing holds no lines of its own here: they are gathered from the orders it settled.
        // Another folio prints the lines attached to it.
        d.lignes = lignes(paiement ? kDesCommandes : kDuFolio, folioId);
        d.modePaiement = f.texte(QStringLiteral("mode_paiement"), QStringLiteral("cash"));
        d.totalRegler = f.montant(QStringLiteral("montant_total"));
        d.remise = f.montant(QStringLiteral("remise"));
        d.montantPaye = f.montant(QStringLiteral("montant_paye"));
        d.versCompte = f.montant(QStringLiteral("vers_compte"));
        d.soldeUtilise = f.montant(QStringLiteral("solde_utilise"));
        // A walk-in has neither kind of account. The flag decides below whether a credit note is
        // looked up, and on the receipt whether the kept change is labelled "Avoir" or "Vers
        // compte".
        d.clientStandard = f.estNull(QStringLiteral("client_id")) && f.estNull(QStringLiteral("client_affinite_id"));
        if (paiement) {
            const PaiementDetail split = getPaiementDetail(folioId);
            d.especes = split.especes;
            d.mobile = split.mobile;
            d.carte = split.carte;
            // The change came off the cash part first: the receipt shows the cash handed over, as the
            // one printed at the sale did.
            const Montant garde = d.montantPaye - d.especes - d.mobile - d.carte;
            // With 10000 paid on the folio and payment rows of 5500 in cash and 2000 by mobile,
            // garde is 2500, and the receipt shows 8000 in cash and 2000 by mobile.
            if (garde > Montant()) d.especes += garde;
            // A walk-in's change kept as a credit note is stored on the note, not on the folio.
            if (d.clientStandard) {
                // The reason must match to the letter the text the note was saved with, here "Trop
                // perçu — vente N°" followed by the folio number. Changing the wording on one side
                // only would make the kept change disappear from reprints.
                const DbResultat avoir = db_.query(
                    QStringLiteral("SELECT COALESCE(SUM(montant), 0) AS total FROM avoirs WHERE folio_id = :id "
                                   "AND motif = :motif"),
                    {{QStringLiteral("id"), folioId},
                     {QStringLiteral("motif"), QStringLiteral("Trop perçu — vente N°") + QString::number(folioId)}});
                // Must be added before the change is computed below. With a net of 7500, 10000
                // paid, no credit used and a note of 1000, the change is 10000 - 7500 - 1000 =
                // 1500; without the note it would show 2500.
                if (!avoir.vide()) d.versCompte += avoir.lignes.first().montant(QStringLiteral("total"));
            }
        }
        // The change is not stored: what was paid beyond the net and beyond what was kept. A credit sale
        // gives none back: what it was paid beyond the net is an advance.
        d.montantRendu = d.modePaiement == u"credit"
                             ? Montant()
                             : std::max(Montant(), d.montantPaye + d.soldeUtilise - d.totalRegler - d.versCompte);
        d.config = boutique;
        const std::optional<QString> agent = f.valeur(QStringLiteral("agent_nom_cache"));
        // The account's name is used only when no agent name was stored. One stored as an empty
        // text skips it and goes straight to the caissier argument.
        d.caissier = premierNonVide({agent ? *agent : f.texte(QStringLiteral("caissier_nom"))}, caissier);
        d.caissierLogin = f.texte(QStringLiteral("caissier_login"));
        return d;
    } catch (const std::exception& e) {
        journal::erreur("getRecuPourReimpression", e);
        throw;
    }
}

std::optional<BonCommandeVenteData> HistoriqueVenteService::getBonCommandePourReimpression(
    qint64 folioId, const ConfigCave& boutique, const QList<CodePaiementMobile>& codes, const QString& caissier) {
    try {
        // The type condition makes the number of a cashing answer nothing, so it cannot be
        // reprinted as an order slip.
        const DbResultat r =
            db_.query(kFolio.arg(kClients, kJointureClients) + QStringLiteral(" AND f.type_folio = 'commande'"),
                      {{QStringLiteral("id"), folioId}});
        if (r.vide()) return std::nullopt;
        const DbLigne& f = r.lignes.first();
        BonCommandeVenteData b;
        b.id = folioId;
        b.clientNom = nomAffiche(f);
        b.createdAt = f.dateHeure(QStringLiteral("created_at"));
        if (!b.createdAt.isValid()) b.createdAt = horloge_.maintenant();
        b.lignes = lignes(kDuFolio, folioId);
        b.config = boutique;
        // Each fallback only for a name never stored.
        const std::optional<QString> agent = f.valeur(QStringLiteral("agent_nom_cache"));
        // Falls back to the login here, where the receipt falls back to the full name, since the
        // slip has no separate login field filled.
        b.caissier = premierNonVide({agent ? *agent : f.texte(QStringLiteral("caissier_login"))}, caissier);
        const std::optional<QString> serveurCache = f.valeur(QStringLiteral("serveur_nom_cache"));
        // A server name stored as empty is kept as it is and leaves serveurNom unset; the login is
        // read only when nothing was stored.
        const QString serveur = serveurCache ? *serveurCache : f.texte(QStringLiteral("serveur_login"));
        if (!serveur.isEmpty()) b.serveurNom = serveur;
        b.codesPaiementMobile = codes;
        return b;
    } catch (const std::exception& e) {
        journal::erreur("getBonCommandePourReimpression", e);
        throw;
    }
}

// ---------------------------------------------------------------- cancellation

ResultatAnnulation HistoriqueVenteService::annulerEncaissement(qint64 encaissementId) {
    // Called before the try block, so an exception from the rights check reaches the caller
    // instead of being turned into an empty result by the handlers at the end.
    const qint64 userId =
        droits::exiger(session_, Droit::annulerEncaissement, QStringLiteral("d'annuler un encaissement"));
    const bool gerant = session_->estGerantOuAdmin();
    // The method answers in three ways: a text with false for a refusal to show, an empty result
    // when there is nothing to cancel or an unexpected error was logged, and no text with true
    // once the cancellation is done.
    const auto refus = [](const QString& m) { return ResultatAnnulation{m, false}; };
    try {
        const SqlParams pId{{QStringLiteral("id"), encaissementId}};
        const DbResultat r = db_.query(
            QStringLiteral("SELECT id, statut, cree_par, caisse_id, date_encaissement, created_at, client_id, "
                           "mode_paiement, montant_total, montant_paye, vers_compte, solde_utilise, dette_reglee "
                           "FROM folios WHERE id = :id AND type_folio = 'encaissement'"),
            pId);
        if (r.vide()) return {};
        const DbLigne& f = r.lignes.first();
        if (f.texte(QStringLiteral("statut")) == QLatin1String(historiquevente::kAnnule)) return {};
        // Someone who is not a manager may cancel only what they created. A cashing without a
        // stored creator compares as different and is refused too.
        if (!gerant && entierOptionnel(f, QStringLiteral("cree_par")) != userId)
            return refus(QStringLiteral("Vous ne pouvez annuler que vos propres opérations."));

        const std::optional<qint64> caisse = entierOptionnel(f, QStringLiteral("caisse_id"));
        // The moment of cashing places the operation before or after a closing. The creation date
        // stands in when it is NULL, and the current time when the date cannot be read.
        QDateTime quand =
            f.dateHeure(f.estNull(QStringLiteral("date_encaissement")) ? QStringLiteral("created_at")
                                                                       : QStringLiteral("date_encaissement"));
        if (!quand.isValid()) quand = horloge_.maintenant();
        const QString couvert = QStringLiteral(
            "Cet encaissement a déjà été pris en compte par un arrêt de caisse, il ne peut plus être annulé.");
        // An early answer that avoids opening a transaction. It does not settle the matter, since
        // a closing may be made just after it; the same question is asked again inside the write.
        if (CaisseLecture(db_).operationDejaArretee(caisse, quand)) return refus(couvert);

        const std::optional<qint64> client = entierOptionnel(f, QStringLiteral("client_id"));
        const bool credit = f.texte(QStringLiteral("mode_paiement")) == u"credit";
        const Montant total = f.montant(QStringLiteral("montant_total"));
        const Montant paye = f.montant(QStringLiteral("montant_paye"));
        const Montant vers = f.montant(QStringLiteral("vers_compte"));
        const Montant solde = f.montant(QStringLiteral("solde_utilise"));
        const Montant dette = f.montant(QStringLiteral("dette_reglee"));

        const DbResultat avoirs = db_.query(
            QStringLiteral("SELECT a.id, a.declasse_at, COALESCE((SELECT SUM(p.montant) FROM avoirs_paiements p "
                           "WHERE p.avoir_id = a.id), 0) AS paye FROM avoirs a WHERE a.folio_id = :id ORDER BY a.id"),
            pId);
        std::optional<qint64> avoir;
        if (!avoirs.vide()) {
            const DbLigne& a = avoirs.lignes.first();
            // The same two refusals that supprimerAvoirEncaissement makes under its lock, made
            // here first so that the usual case is answered before anything is written.
            if (a.montant(QStringLiteral("paye")) > kSeuilPaye) return refus(kAvoirUtilise);
            if (!a.estNull(QStringLiteral("declasse_at"))) return refus(kAvoirDeclasse);
            avoir = a.entier(QStringLiteral("id"));
        }

        // What the cashing did to the balance, undone: the client's credit it used, the unpaid rest of a
        // credit (counted as the cashing counted it, after that credit and the earlier debt it took),
        // the earlier debt it settled, the overpayment it kept.
        Montant correction = dette + vers - solde;
        // A positive balance is a debt. Example: total 10000, earlier debt 3000, no credit used,
        // 4000 paid. The correction starts at 3000, du is 13000 and its unpaid part 9000, so it
        // ends at -6000: the account goes from 9000 back to 3000. On a cash sale, 500 kept on the
        // account gives +500.
        if (credit) {
            const Montant du = std::max(Montant(), total - solde + dette);
            correction -= std::max(Montant(), du - paye);
        }

        // The cashing's register first: a closing either counted it or comes after its cancellation.
        caisse::ecrire(db_, caisse, [&](SqlExecuteur& c) {
            // Asked again through the transaction's own executor, as a closing may have been made
            // since the first check. It throws because a return would let the write go on.
            if (CaisseLecture::operationCouverte(c, caisse, quand)) throw RefusAnnulation(couvert);
            // Judged by its rows: of two posts cancelling at once, the second stops here.
            const DbResultat maj = c.executer(QStringLiteral("UPDATE folios SET statut = 'annule' WHERE id = :id "
                                                             "AND type_folio = 'encaissement' AND statut <> 'annule'"),
                                              pId);
            if (maj.lignesAffectees == 0) throw DejaAnnule{};
            // Puts the settled orders back to waiting and cuts their link, so they can be cashed
            // again.
            ecrireParCles(c, pId, QStringLiteral("SELECT id FROM folios WHERE encaissement_id = :id"),
                          QStringLiteral("UPDATE folios SET statut = 'en_attente', encaissement_id = NULL "
                                         "WHERE id IN (%1) AND encaissement_id = :id"));
            // A walk-in deleted once settled has no balance left to give back.
            if (client && !correction.estNul() &&
                !c.executer(QStringLiteral("SELECT id FROM clients WHERE id = :client FOR UPDATE"),
                            {{QStringLiteral("client"), *client}})
                     .vide())
                mouvementerSolde(c, *client, correction);
            // The payments go in the same transaction as the status, so a cancelled cashing does
            // not keep money in the payment split.
            ecrireParCles(c, pId, QStringLiteral("SELECT id FROM paiements WHERE folio_id = :id"),
                          QStringLiteral("DELETE FROM paiements WHERE id IN (%1) AND folio_id = :id"));
            // Last step, and one that can still refuse: its exception undoes the status, the
            // orders, the balance and the payments written above.
            if (avoir) supprimerAvoirEncaissement(c, *avoir);
        });
        // Reached only when the write returned without an exception.
        return {std::nullopt, true};
    } catch (const DejaAnnule& e) {
        journal::erreur("HistoriqueVenteService.annulerEncaissement", e);
        // Losing the race to another post gives the same empty answer as finding the cashing
        // already cancelled at the start. This handler and the next must stay ahead of the
        // std::exception one, which would otherwise catch them.
        return {};
    } catch (const RefusAnnulation& e) {
        journal::erreur("annulerEncaissement", e);
        return refus(texteErreur(e));
    } catch (const CaisseVerrouilleeException& e) {
        journal::erreur("annulerEncaissement", e);
        // A locked register is a refusal with its own message, not an unexpected error, so the
        // user sees the reason.
        return refus(e.message());
    } catch (const std::exception& e) {
        journal::erreur("annulerEncaissement", e);
        // Anything unforeseen is logged and answered with an empty result: no text to show and no
        // success.
        return {};
    }
}
