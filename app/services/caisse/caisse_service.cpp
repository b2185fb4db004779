/*
 * Finds the open session of a register, locks the register, closes that session and cancels
 * closings. A session is what the register recorded after its latest closing that is not
 * cancelled, so cancelling a closing hands its rows back to the open session. The expected order
 * is bloquerCaisse, getCaisseArret to show the totals, then fermerCaisseArret with those same
 * totals. That last step reads everything again inside its transaction and refuses if the lock has
 * lapsed or anything has moved. Closing renews the lock without releasing it: debloquerCaisse does
 * that.
 */
#include "services/caisse/caisse_service.h"

#include "models/lecture_ligne.h"
#include "platform/echec.h"
#include "platform/dates_stockage.h"
#include "platform/journal.h"
#include "services/caisse/correction_stock_service.h"
#include "services/caisse/ecriture_caisse.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"
#include "services/commun/echec_enregistrement.h"

#include <QHash>

// Gives the text to show when the register is being closed, else nullopt. No register and a failed
// read, which is logged, also give nullopt, so a caller cannot tell them from a free register.
std::optional<QString> CaisseLecture::caisseVerrouilleeMessage(std::optional<qint64> caisseId) {
    if (!caisseId) return std::nullopt;
    try {
        // The LEFT JOIN keeps a locked register in the result even when its holder has no user
        // row. The lock condition is a shared fragment pasted into the text; the id stays bound.
        const DbResultat r = db_.query(
            QStringLiteral("SELECT u.nom AS nom FROM caisses c LEFT JOIN utilisateurs u ON u.id = c.verrouillee_par "
                           "WHERE c.id = :id AND %1 LIMIT 1")
                .arg(caisse::conditionEnCloture()),
            {{QStringLiteral("id"), *caisseId}});
        if (r.vide()) return std::nullopt;
        return caisse::texteVerrou(r.lignes.first().texte(QStringLiteral("nom")));
    } catch (const std::exception& e) {
        journal::erreur("CaisseService.caisseVerrouilleeMessage", e);
        return std::nullopt;
    }
}

// The throwing form of the check above, for operations that must stop while a closing is under
// way. An operation without a register passes.
void CaisseLecture::exigerCaisseLibre(std::optional<qint64> caisseId) {
    if (auto message = caisseVerrouilleeMessage(caisseId)) throw CaisseVerrouilleeException(*message);
}

// ---------------------------------------------------------------- closing records

namespace {

// Every reader of a closing takes the same columns: NULL amounts read as 0, the agent and register
// names fall back to the joined rows.
const QString kColonnesArret = QStringLiteral(
    "SELECT a.id, a.periode_debut, a.periode_fin, a.created_at, a.nb_transactions, a.cree_par, a.caisse_id, "
    "COALESCE(a.statut, 'actif') AS statut, "
    "COALESCE(a.sys_especes, 0) AS sys_especes, COALESCE(a.avoirs_crees, 0) AS avoirs_crees, "
    "COALESCE(a.vers_compte_client, 0) AS vers_compte_client, "
    "COALESCE(a.avoirs_payes_especes, 0) AS avoirs_payes_especes, "
    "COALESCE(a.depenses_caisse, 0) AS depenses_caisse, "
    "COALESCE(a.retours_produits_especes, 0) AS retours_produits_especes, "
    "COALESCE(a.avances_salaire_caisse, 0) AS avances_salaire_caisse, "
    "COALESCE(a.remboursements_avance_caisse, 0) AS remboursements_avance_caisse, "
    "COALESCE(a.cnt_especes, 0) AS cnt_especes, COALESCE(a.sys_mobile, 0) AS sys_mobile, "
    "COALESCE(a.cnt_mobile, 0) AS cnt_mobile, COALESCE(a.sys_carte, 0) AS sys_carte, "
    "COALESCE(a.cnt_carte, 0) AS cnt_carte, COALESCE(a.avoirs_payes_mobile, 0) AS avoirs_payes_mobile, "
    "COALESCE(a.avoirs_payes_carte, 0) AS avoirs_payes_carte, "
    "COALESCE(a.depenses_caisse_mobile, 0) AS depenses_caisse_mobile, "
    "COALESCE(a.depenses_caisse_carte, 0) AS depenses_caisse_carte, "
    "COALESCE(a.echange_ajout_especes, 0) AS echange_ajout_especes, "
    "COALESCE(a.echange_ajout_mobile, 0) AS echange_ajout_mobile, "
    "COALESCE(a.echange_ajout_carte, 0) AS echange_ajout_carte, "
    "COALESCE(a.echange_retour_especes, 0) AS echange_retour_especes, "
    "COALESCE(a.echange_retour_mobile, 0) AS echange_retour_mobile, "
    "COALESCE(a.echange_retour_carte, 0) AS echange_retour_carte, "
    "COALESCE(a.manque_surplus_stock, 0) AS manque_surplus_stock, COALESCE(a.notes, '') AS notes, "
    "COALESCE(NULLIF(a.agent_texte, ''), u.nom) AS agent_nom, "
    "COALESCE(NULLIF(a.caisse_texte, ''), c.nom, '-') AS caisse_nom "
    "FROM caisses_arrets a LEFT JOIN utilisateurs u ON u.id = a.cree_par LEFT JOIN caisses c ON c.id = a.caisse_id ");

// A row without a readable id fails the whole read, as an unreadable table would.
QList<ArretHistorique> arretsDe(const DbResultat& r) {
    QList<ArretHistorique> arrets;
    arrets.reserve(r.lignes.size());
    for (const DbLigne& l : r.lignes) {
        auto a = ArretHistorique::depuisLigne(l);
        // Both callers run this inside their try, so one bad row gives an empty history or no
        // closing at all, never a shortened list that would look complete.
        if (!a) throw ErreurMetier(QStringLiteral("Identifiant d'arrêt illisible."));
        arrets.append(std::move(*a));
    }
    return arrets;
}

}  // namespace

// Lists closings that are not cancelled, newest first, with both days included. For du = au = 5
// March the bounds are 5 March 00:00 included and 6 March 00:00 excluded, so a closing at 23:59:59
// is still found. A failure is logged and returns an empty list, the same as no match.
QList<ArretHistorique> CaisseLecture::getHistorique(const QString& recherche, std::optional<qint64> caisseId,
                                                    const QDate& du, const QDate& au) {
    try {
        // Fixed fragments only; every value is bound.
        QString sql = kColonnesArret + QStringLiteral(
                                           "WHERE COALESCE(a.statut, 'actif') <> 'annule' AND a.created_at >= :du "
                                           "AND a.created_at < :lendemain");
        SqlParams p{{QStringLiteral("du"), du.startOfDay()}, {QStringLiteral("lendemain"), au.addDays(1).startOfDay()}};
        // The search looks at the user's present name and at the name stored with the closing, so
        // a closing can be found by either after a renaming.
        if (!recherche.isEmpty()) {
            sql += QStringLiteral(" AND (u.nom LIKE :motif OR a.agent_texte LIKE :motif)");
            p.insert(QStringLiteral("motif"), QStringLiteral("%") + recherche + QStringLiteral("%"));
        }
        if (caisseId) {
            sql += QStringLiteral(" AND a.caisse_id = :caisse");
            p.insert(QStringLiteral("caisse"), *caisseId);
        }
        // The id settles the order of closings sharing the same created_at, so the limit cuts the
        // list at a stable place.
        sql += QStringLiteral(" ORDER BY a.created_at DESC, a.id DESC LIMIT %1").arg(kMaxHistorique);
        return arretsDe(db_.query(sql, p));
    } catch (const std::exception& e) {
        journal::erreur("CaisseService.getHistorique", e);
        return {};
    }
}

// Unlike the history list, this read has no status condition: a cancelled closing is returned too,
// with its statut. nullopt stands for an unknown id as well as for a logged failure.
std::optional<ArretHistorique> CaisseLecture::getArretHistoriqueParId(qint64 id) {
    try {
        const QList<ArretHistorique> a =
            arretsDe(db_.query(kColonnesArret + QStringLiteral("WHERE a.id = :id"), {{QStringLiteral("id"), id}}));
        if (a.isEmpty()) return std::nullopt;
        return a.first();
    } catch (const std::exception& e) {
        journal::erreur("CaisseService.getArretHistoriqueParId", e);
        return std::nullopt;
    }
}

// ---------------------------------------------------------------- session totals

namespace {

// Brings the spellings of a payment mode to one key. A NULL mode counts as cash; any other unknown
// value is returned unchanged and so gets a key of its own.
QString modeNormalise(const std::optional<QString>& mode) {
    if (!mode) return QStringLiteral("especes");
    if (*mode == QLatin1String("cash")) return QStringLiteral("especes");
    if (*mode == QLatin1String("mobile_money")) return QStringLiteral("mobile");
    return *mode;
}

// Adds grouped rows (mode, total) into the map; only especes, mobile and carte are ever read from it.
void ajouterParMode(QHash<QString, Montant>& carte, const DbResultat& r) {
    // Adds rather than assigns, because several rows can end on one key: NULL with 100, "cash"
    // with 50 and "especes" with 200 give 350 under "especes". It also lets two queries fill the
    // same map.
    for (const DbLigne& l : r.lignes)
        carte[modeNormalise(l.valeur(QStringLiteral("mode")))] += lecture::montant(l, {"total"});
}

// For the single-row SUM queries; a result without rows counts as zero.
Montant premierMontant(const DbResultat& r) {
    return r.vide() ? Montant() : lecture::montant(r.lignes.first(), {"total"});
}

// The rows a session counts: the register's, after its latest closing when it has one.
struct FiltreSessionCaisse {
    // Creation time of the latest closing, kept as the text the database gave, so that it is bound
    // again without a conversion. Without a value, the fragments leave out :debut and p must not
    // hold it either.
    std::optional<QString> debut;
    SqlParams p;

    // Fixed fragments: with no earlier closing only the register condition applies.
    QString ligne(const QString& t) const {
        // The comparison is strict: a row stamped exactly like the closing belongs to the closed
        // session. With a closing at 18:00:00, a row at 18:00:00 is left out and one at 18:00:01
        // counts. operationCouverte draws the same line and must change with it.
        return debut ? QStringLiteral("%1.caisse_id = :c AND %1.created_at > :debut").arg(t)
                     : QStringLiteral("%1.caisse_id = :c").arg(t);
    }
    // A folio belongs to the session in which it was collected, not the one in which it was
    // opened: created at 17:00, collected at 19:00, with a closing at 18:00, it counts in the new
    // session. Its creation time serves only when no collection time is set. Cancelled folios are
    // left out.
    QString folio(const QString& t) const {
        QString f = QStringLiteral("%1.caisse_id = :c AND %1.statut <> 'annule'").arg(t);
        if (debut) f += QStringLiteral(" AND COALESCE(%1.date_encaissement, %1.created_at) > :debut").arg(t);
        return f;
    }
};

// A session's money by payment mode, as the queries give it.
struct FluxSessionCaisse {
    // Each map goes from a normalised mode to its total. ajouts and retours hold what exchanges
    // brought in and paid back; they are kept apart and never netted.
    QHash<QString, Montant> ventes, ajouts, retours, versements, payes, depenses;
    // Raw results, kept because repartirParMode still needs their counts, which the maps do not
    // carry.
    DbResultat nbFolios, vers;
};

// Fills the maps by mode and writes straight into d the two totals that have no mode. The amounts
// paid back on exchanges are read here too, beside the amounts added. The fields by mode stay
// unset until repartirParMode runs.
void lireEntreesSession(SqlExecuteur& db, const FiltreSessionCaisse& f, FluxSessionCaisse& flux, CaisseArretData& d) {
    flux.nbFolios = db.query(QStringLiteral("SELECT COUNT(*) AS n FROM folios f WHERE ") + f.folio("f"), f.p);
    // Payments are selected through their folio, with the folio's register and collection time;
    // the payment's own date plays no part. All payments of one folio therefore fall in the same
    // session.
    ajouterParMode(flux.ventes,
                   db.query(QStringLiteral("SELECT p.mode_reglement AS mode, COALESCE(SUM(p.montant_paye), 0) "
                                           "AS total FROM paiements p JOIN folios f ON f.id = p.folio_id WHERE ") +
                                f.folio("f") + QStringLiteral(" GROUP BY p.mode_reglement"),
                            f.p));
    // Drink-credit exchanges and product exchanges feed the same two maps.
    ajouterParMode(flux.ajouts,
                   db.query(QStringLiteral("SELECT r.mode_paiement AS mode, COALESCE(SUM(r.montant), 0) AS total "
                                           "FROM avoirs_boissons_echange_reglements r JOIN "
                                           "avoirs_boissons_echanges e ON e.id = r.echange_id WHERE ") +
                                f.ligne("e") + QStringLiteral(" GROUP BY r.mode_paiement"),
                            f.p));
    // Second source for the same map: 500 in cash from drink credits and 300 from products end as
    // 800 under "especes". The settlement rows take their register and time from the exchange they
    // belong to.
    ajouterParMode(flux.ajouts,
                   db.query(QStringLiteral("SELECT r.mode_paiement AS mode, COALESCE(SUM(r.montant), 0) AS total "
                                           "FROM echanges_produits_reglements r JOIN echanges_produits e "
                                           "ON e.id = r.echange_id WHERE ") +
                                f.ligne("e") + QStringLiteral(" GROUP BY r.mode_paiement"),
                            f.p));
    ajouterParMode(flux.retours,
                   db.query(QStringLiteral("SELECT r.mode_paiement AS mode, COALESCE(SUM(r.montant), 0) AS total "
                                           "FROM avoirs_boissons_echange_remboursements r JOIN "
                                           "avoirs_boissons_echanges e ON e.id = r.echange_id WHERE ") +
                                f.ligne("e") + QStringLiteral(" GROUP BY r.mode_paiement"),
                            f.p));
    ajouterParMode(flux.retours,
                   db.query(QStringLiteral("SELECT r.mode_paiement AS mode, COALESCE(SUM(r.montant), 0) AS total "
                                           "FROM echanges_produits_remboursements r JOIN echanges_produits e "
                                           "ON e.id = r.echange_id WHERE ") +
                                f.ligne("e") + QStringLiteral(" GROUP BY r.mode_paiement"),
                            f.p));
    // One query serves both the amounts by mode and the number of deposits counted among the
    // transactions.
    flux.vers = db.query(QStringLiteral("SELECT v.mode_paiement AS mode, COUNT(*) AS n, "
                                        "COALESCE(SUM(v.montant), 0) AS total FROM versements_client v WHERE ") +
                             f.ligne("v") + QStringLiteral(" GROUP BY v.mode_paiement"),
                         f.p);
    ajouterParMode(flux.versements, flux.vers);
    // Credits created by an exchange are left out, whichever of the two exchange tables points to
    // them. With a credit of 1000 tied to an exchange and a plain one of 400, the total is 400.
    d.avoirsCrees = premierMontant(db.query(
        QStringLiteral("SELECT COALESCE(SUM(a.montant), 0) AS total FROM avoirs a WHERE ") + f.ligne("a") +
            QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM avoirs_boissons_echanges x WHERE x.avoir_id = a.id) "
                           "AND NOT EXISTS (SELECT 1 FROM echanges_produits y WHERE y.avoir_id = a.id)"),
        f.p));
    d.versCompte = premierMontant(db.query(
        QStringLiteral("SELECT COALESCE(SUM(f.vers_compte), 0) AS total FROM folios f WHERE ") + f.folio("f"), f.p));
}

// Reads the rest of the session's money. Only credit payments and register expenses are split by
// mode; the other three are single totals written directly into d. Salary advance repayments are
// read here as well, into a field of their own.
void lireSortiesSession(SqlExecuteur& db, const FiltreSessionCaisse& f, FluxSessionCaisse& flux, CaisseArretData& d) {
    ajouterParMode(flux.payes,
                   db.query(QStringLiteral("SELECT a.mode_paiement AS mode, COALESCE(SUM(a.montant), 0) AS total "
                                           "FROM avoirs_paiements a WHERE ") +
                                f.ligne("a") + QStringLiteral(" GROUP BY a.mode_paiement"),
                            f.p));
    // Only cash refunds count. A missing mode is taken as cash and a missing status as valid, so a
    // row with neither is still included.
    d.retoursProduitsEspeces = premierMontant(db.query(
        QStringLiteral("SELECT COALESCE(SUM(r.montant), 0) AS total FROM retour_produit r WHERE ") + f.ligne("r") +
            QStringLiteral(" AND COALESCE(r.mode_remboursement, 'especes') = 'especes' "
                           "AND COALESCE(r.statut, 'valide') <> 'annule'"),
        f.p));
    // Register expenses count by their recording time, not by the day the user chose.
    ajouterParMode(flux.depenses,
                   db.query(QStringLiteral("SELECT d.mode_reglement AS mode, COALESCE(SUM(d.montant), 0) AS total "
                                           "FROM depenses d WHERE ") +
                                f.ligne("d") + QStringLiteral(" AND d.type = 'caisse' GROUP BY d.mode_reglement"),
                            f.p));
    // Only advances of type 'caisse' concern the register. The repayments below and the expenses
    // above follow the same rule, as does the search for the first movement in lireDebutSession.
    d.avancesSalaireCaisse = premierMontant(
        db.query(QStringLiteral("SELECT COALESCE(SUM(a.montant), 0) AS total FROM avances_salaire a WHERE ") +
                     f.ligne("a") + QStringLiteral(" AND a.type = 'caisse'"),
                 f.p));
    d.remboursementsAvanceCaisse = premierMontant(
        db.query(QStringLiteral("SELECT COALESCE(SUM(r.montant), 0) AS total FROM remboursements_avance r WHERE ") +
                     f.ligne("r") + QStringLiteral(" AND r.type = 'caisse'"),
                 f.p));
}

// Sets the start of the session and the id of the closing before it. The year 2000 date stands for
// "no known start": it remains when the register has neither a closing nor a movement, or when the
// date cannot be read, and fermerCaisseArret recognises it by its year.
void lireDebutSession(SqlExecuteur& db, const DbResultat& debut, const FiltreSessionCaisse& f, CaisseArretData& d) {
    d.createdAt = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
    // This id shows which session was read: exigerSessionAFermer compares it with the latest
    // closing at the time of writing. It stays empty for a register never closed.
    if (!debut.vide()) d.dernierArretId = lecture::entierOpt(debut.lignes.first(), {"id"});
    if (f.debut) {
        const QDateTime t = datesstockage::lireInstant(*f.debut);
        if (t.isValid()) d.createdAt = t;
    } else {
        // A register never closed: its session starts at its first movement.
        const DbResultat premier = db.query(
            QStringLiteral(
                "SELECT MIN(t) AS debut FROM ("
                "SELECT MIN(COALESCE(date_encaissement, created_at)) AS t FROM folios "
                "WHERE caisse_id = :c AND statut <> 'annule' "
                "UNION ALL SELECT MIN(created_at) FROM versements_client WHERE caisse_id = :c "
                "UNION ALL SELECT MIN(created_at) FROM avoirs WHERE caisse_id = :c "
                "UNION ALL SELECT MIN(created_at) FROM avoirs_paiements WHERE caisse_id = :c "
                "UNION ALL SELECT MIN(created_at) FROM retour_produit WHERE caisse_id = :c "
                "UNION ALL SELECT MIN(created_at) FROM depenses WHERE caisse_id = :c AND type = 'caisse' "
                "UNION ALL SELECT MIN(created_at) FROM avances_salaire WHERE caisse_id = :c AND type = 'caisse' "
                "UNION ALL SELECT MIN(created_at) FROM remboursements_avance WHERE caisse_id = :c "
                "AND type = 'caisse' "
                "UNION ALL SELECT MIN(created_at) FROM echanges_produits WHERE caisse_id = :c "
                "UNION ALL SELECT MIN(created_at) FROM avoirs_boissons_echanges WHERE caisse_id = :c) x"),
            f.p);
        if (!premier.vide())
            if (const auto t = lecture::dateHeure(premier.lignes.first(), {"debut"})) d.createdAt = *t;
    }
}

// Spreads the maps over the fields of d, so both session reads must have run first. The
// transaction count is folios plus deposits: 12 folios, 3 cash deposits and 2 mobile ones give 17,
// however many payments settled the folios.
void repartirParMode(const FluxSessionCaisse& flux, CaisseArretData& d) {
    qint64 nbVersements = 0;
    for (const DbLigne& l : flux.vers.lignes) nbVersements += lecture::entier(l, {"n"});
    d.nbTransactions = (flux.nbFolios.vide() ? 0 : lecture::entier(flux.nbFolios.lignes.first(), {"n"})) + nbVersements;
    // The exact keys modeNormalise produces. A mode with no row is absent from the map, and
    // value() then returns a default Montant, the zero also used by premierMontant.
    const QString E = QStringLiteral("especes"), M = QStringLiteral("mobile"), C = QStringLiteral("carte");
    d.ventesEspeces = flux.ventes.value(E);
    // Adds the three known modes only; an amount under another key is not part of the total.
    d.totalVentes = flux.ventes.value(E) + flux.ventes.value(M) + flux.ventes.value(C);
    d.versementsEspeces = flux.versements.value(E);
    d.totalVersements = flux.versements.value(E) + flux.versements.value(M) + flux.versements.value(C);
    // Money received by this mode: sales of 300, deposits of 100 and exchange additions of 50 give
    // 450. What was paid out is not deducted here; it stays in its own fields. Cash has no such
    // sum in this function: insererArret asks data.sysEspeces() for it.
    d.sysMobile = flux.ventes.value(M) + flux.versements.value(M) + flux.ajouts.value(M);
    d.sysCarte = flux.ventes.value(C) + flux.versements.value(C) + flux.ajouts.value(C);
    d.echangeAjoutEspeces = flux.ajouts.value(E);
    d.echangeAjoutMobile = flux.ajouts.value(M);
    d.echangeAjoutCarte = flux.ajouts.value(C);
    d.echangeRetourEspeces = flux.retours.value(E);
    d.echangeRetourMobile = flux.retours.value(M);
    d.echangeRetourCarte = flux.retours.value(C);
    d.avoirsPayesEspeces = flux.payes.value(E);
    d.avoirsPayesMobile = flux.payes.value(M);
    d.avoirsPayesCarte = flux.payes.value(C);
    d.depensesCaisse = flux.depenses.value(E);
    d.depensesCaisseMobile = flux.depenses.value(M);
    d.depensesCaisseCarte = flux.depenses.value(C);
}

}  // namespace

// The reading shown before a closing. The closing itself repeats it through the same function, so
// that both results can be compared as a whole.
std::optional<CaisseArretData> CaisseLecture::getCaisseArret(qint64 caisseId) {
    return _lireCaisseArret(db_.executeur(), caisseId);
}

// Finds the latest closing, builds the filter from it, reads the flows, then fills the start and
// the totals. Any failure is logged and gives nullopt, never partly filled totals;
// fermerCaisseArret turns that nullopt into an exception so that its transaction rolls back.
std::optional<CaisseArretData> CaisseLecture::_lireCaisseArret(SqlExecuteur& executeur, qint64 caisseId) {
    // Every read below goes through this executor: the shared connection, or a closing's transaction.
    SqlExecuteur& db_ = executeur;
    try {
        // Cancelled closings are skipped, which is what reopens a session: with closings on Monday
        // and Tuesday, cancelling Tuesday's makes the session start again after Monday's. The same
        // status test and order are used by dernierArret, exigerSessionAFermer and annulerArret;
        // they must agree on which closing is the latest.
        const DbResultat debut = db_.query(
            QStringLiteral("SELECT id, created_at FROM caisses_arrets WHERE caisse_id = :c "
                           "AND COALESCE(statut, 'actif') <> 'annule' ORDER BY created_at DESC, id DESC LIMIT 1"),
            {{QStringLiteral("c"), caisseId}});
        FiltreSessionCaisse f;
        f.debut = debut.vide() ? std::nullopt : debut.lignes.first().valeur("created_at");
        f.p = SqlParams{{QStringLiteral("c"), caisseId}};
        // Bound only when the fragments mention it, which they decide from the same debut.
        if (f.debut) f.p.insert(QStringLiteral("debut"), *f.debut);

        CaisseArretData d;
        FluxSessionCaisse flux;
        lireEntreesSession(db_, f, flux, d);
        lireSortiesSession(db_, f, flux, d);
        // Corrections are picked by register alone, without the session's start: whatever the
        // table still holds for this register counts, whatever its age.
        const DbResultat corr =
            db_.query(QStringLiteral("SELECT COUNT(*) AS n, COALESCE(SUM(ecart_financier), 0) AS total "
                                     "FROM corrections_stock WHERE caisse_id = :c"),
                      {{QStringLiteral("c"), caisseId}});

        // Must follow the two session reads only for repartirParMode's sake; the start itself
        // depends on the closing found above and on the filter.
        lireDebutSession(db_, debut, f, d);
        repartirParMode(flux, d);
        if (!corr.vide()) {
            d.nbCorrections = lecture::entier(corr.lignes.first(), {"n"});
            d.ecartStock = lecture::montant(corr.lignes.first(), {"total"});
        }
        return d;
    } catch (const std::exception& e) {
        journal::erreur("CaisseService.getCaisseArret", e);
        return std::nullopt;
    }
}

// ---------------------------------------------------------------- lock

ResultatCaisse CaisseService::bloquerCaisse(qint64 caisseId) {
    ResultatCaisse r;
    // Outside the try on purpose of effect: a missing right leaves this method as an exception,
    // while a database failure becomes a message in the result.
    const qint64 userId = droits::exiger(session_, Droit::arretCaisse, QStringLiteral("de faire l'arrêt de caisse"));
    try {
        // The takeover needs a lock strictly older than 30 minutes, whoever holds it.
        const DbResultat u = db_.query(
            QStringLiteral("UPDATE caisses SET verrouillee_par = :u, verrouillee_depuis = NOW() WHERE id = :c "
                           "AND (verrouillee_par IS NULL OR verrouillee_depuis IS NULL "
                           "OR verrouillee_depuis < NOW() - INTERVAL 30 MINUTE)"),
            {{QStringLiteral("u"), userId}, {QStringLiteral("c"), caisseId}});
        if (u.lignesAffectees > 0) {
            r.success = true;
            return r;
        }
    } catch (const std::exception& e) {
        journal::erreur("CaisseService.bloquerCaisse", e);
        r.message = QStringLiteral("Erreur lors du verrouillage.");
        return r;
    }
    // No row changed: the register is held, or the id matches none. The general sentence serves
    // when no lock text comes back, for instance because the holder released it between the two
    // queries.
    r.message = caisseVerrouilleeMessage(caisseId).value_or(QStringLiteral("Impossible de bloquer cette caisse."));
    return r;
}

void CaisseService::debloquerCaisse(qint64 caisseId) {
    // The holder is the signed-in user, never a caller's choice: only their own lock is released.
    const std::optional<qint64> userId = session_.userId();
    // Without a signed-in user there is no lock of theirs to release, so this is not an error.
    if (!userId) return;
    try {
        // The holder condition protects a lock that someone else took over after the delay: a late
        // release by the former holder changes nothing. A failure is only logged; the register
        // then becomes available to bloquerCaisse once the lock is old enough.
        db_.query(QStringLiteral("UPDATE caisses SET verrouillee_par = NULL, verrouillee_depuis = NULL "
                                 "WHERE id = :c AND verrouillee_par = :u"),
                  {{QStringLiteral("c"), caisseId}, {QStringLiteral("u"), *userId}});
    } catch (const std::exception& e) {
        journal::erreur("CaisseService.debloquerCaisse", e);
    }
}

// End of the last closed session, or nullopt when the register has no active closing. Nothing is
// caught here: a failed query reaches the caller.
std::optional<QDateTime> CaisseLecture::dernierArret(SqlExecuteur& c, qint64 caisseId) {
    // A locking read, as the guard's: it leaves the caller's snapshot to its own later reads.
    const DbResultat r = c.executer(
        QStringLiteral("SELECT created_at FROM caisses_arrets WHERE caisse_id = :c AND COALESCE(statut, 'actif') "
                       "<> 'annule' ORDER BY created_at DESC, id DESC LIMIT 1 LOCK IN SHARE MODE"),
        {{QStringLiteral("c"), caisseId}});
    if (r.vide()) return std::nullopt;
    return lecture::dateHeure(r.lignes.first(), {"created_at"});
}

// Tells whether an operation falls in a session already closed. The closing's own instant is
// included: with a closing at 18:00:00, an operation at 18:00:00 is covered and one at 18:00:01 is
// not, the exact complement of the session filter. Without a register or a closing, nothing is
// covered.
bool CaisseLecture::operationCouverte(SqlExecuteur& c, std::optional<qint64> caisseId, const QDateTime& dateOperation) {
    if (!caisseId) return false;
    const auto fin = dernierArret(c, *caisseId);
    return fin && !(dateOperation > *fin);
}

// The same question on the shared connection. A failure is logged and answers false, whereas
// operationCouverte lets the exception through to its caller.
bool CaisseLecture::operationDejaArretee(std::optional<qint64> caisseId, const QDateTime& dateOperation) {
    try {
        return operationCouverte(db_.executeur(), caisseId, dateOperation);
    } catch (const std::exception& e) {
        journal::erreur("CaisseService.operationDejaArretee", e);
        return false;
    }
}

// ---------------------------------------------------------------- closing and cancelling

namespace {

// Raised inside a closing's transaction to refuse with a French text (the rollback undoes everything).
class RefusArret : public ErreurMetier {
public:
    using ErreurMetier::ErreurMetier;
};

// The session may still be closed: its lock renewed by its holder and no closing since it was read.
void exigerSessionAFermer(SqlExecuteur& c, qint64 caisseId, qint64 userId, const CaisseArretData& data) {
    // Renewed only by its live holder: a lapsed or taken-over lock means the totals may have moved.
    const DbResultat v = c.executer(
        QStringLiteral("UPDATE caisses SET verrouillee_depuis = NOW() WHERE id = :c AND verrouillee_par = :u "
                       "AND verrouillee_depuis >= NOW() - INTERVAL 30 MINUTE"),
        {{QStringLiteral("c"), caisseId}, {QStringLiteral("u"), userId}});
    // No row changed means the lock is too old, was released or belongs to another user. Refusing
    // here keeps anyone from closing on totals read before losing the register.
    if (v.lignesAffectees == 0)
        throw RefusArret(
            QStringLiteral("Le verrou de cette caisse a expiré. Verrouillez-la à nouveau et "
                           "relisez les totaux avant l'arrêt."));
    // The register row is locked by the update above: a second closing of the same session waits,
    // then finds this one.
    // A locking read: it sees a cancellation committed while this closing waited for the row.
    const DbResultat dernier =
        c.executer(QStringLiteral("SELECT id FROM caisses_arrets WHERE caisse_id = :c AND COALESCE(statut, 'actif') "
                                  "<> 'annule' ORDER BY created_at DESC, id DESC LIMIT 1 FOR UPDATE"),
                   {{QStringLiteral("c"), caisseId}});
    const std::optional<qint64> precedent =
        dernier.vide() ? std::nullopt : lecture::entierOpt(dernier.lignes.first(), {"id"});
    // Two empty values are equal, so a first closing passes. If the totals were read after closing
    // 41 and 42 has been written since, the ids differ and the closing is refused; if 42 was then
    // cancelled, 41 is the latest again and it passes.
    if (precedent != data.dernierArretId)
        throw RefusArret(QStringLiteral("Cette session a déjà été clôturée. Relisez les totaux de la caisse."));
}

// The closing's row, stamped by the server clock like the rows it counts.
qint64 insererArret(SqlExecuteur& c, const CaisseArretData& data, const ComptageArret& compte, const QString& debut,
                    const QString& notes, qint64 userId, qint64 caisseId, const QString& agentNom,
                    const QString& caisseNom) {
    // periode_fin and created_at take the same NOW() of one statement, and that created_at becomes
    // the start of the next session. The agent and register names are stored as text, which
    // history reads prefer to the joined names, so a later renaming does not alter old closings.
    // The stock difference is not known yet and is written afterwards.
    const DbResultat ins = c.executer(
        QStringLiteral(
            "INSERT INTO caisses_arrets (periode_debut, periode_fin, created_at, nb_transactions, sys_especes, "
            "avoirs_crees, vers_compte_client, avoirs_payes_especes, retours_produits_especes, "
            "depenses_caisse, "
            "avances_salaire_caisse, remboursements_avance_caisse, cnt_especes, ecart_especes, sys_mobile, "
            "cnt_mobile, ecart_mobile, avoirs_payes_mobile, depenses_caisse_mobile, sys_carte, cnt_carte, "
            "ecart_carte, avoirs_payes_carte, depenses_caisse_carte, echange_ajout_especes, "
            "echange_ajout_mobile, echange_ajout_carte, echange_retour_especes, echange_retour_mobile, "
            "echange_retour_carte, notes, cree_par, caisse_id, agent_texte, caisse_texte) VALUES (:debut, "
            "NOW(), NOW(), :nb, :sysEsp, :avCrees, :versCompte, :avEsp, :retEsp, :depEsp, :avances, :remb, "
            ":cntEsp, :ecEsp, :sysMob, :cntMob, :ecMob, :avMob, :depMob, :sysCar, :cntCar, :ecCar, :avCar, "
            ":depCar, :ajEsp, :ajMob, :ajCar, :reEsp, :reMob, :reCar, :notes, :u, :c, :agent, :caisse)"),
        {{QStringLiteral("debut"), debut},
         {QStringLiteral("nb"), data.nbTransactions},
         {QStringLiteral("sysEsp"), data.sysEspeces()},
         {QStringLiteral("avCrees"), data.avoirsCrees},
         {QStringLiteral("versCompte"), data.versCompte},
         {QStringLiteral("avEsp"), data.avoirsPayesEspeces},
         {QStringLiteral("retEsp"), data.retoursProduitsEspeces},
         {QStringLiteral("depEsp"), data.depensesCaisse},
         {QStringLiteral("avances"), data.avancesSalaireCaisse},
         {QStringLiteral("remb"), data.remboursementsAvanceCaisse},
         {QStringLiteral("cntEsp"), compte.cntEspeces},
         {QStringLiteral("ecEsp"), compte.ecartEspeces()},
         {QStringLiteral("sysMob"), data.sysMobile},
         {QStringLiteral("cntMob"), compte.cntMobile},
         {QStringLiteral("ecMob"), compte.ecartMobile()},
         {QStringLiteral("avMob"), data.avoirsPayesMobile},
         {QStringLiteral("depMob"), data.depensesCaisseMobile},
         {QStringLiteral("sysCar"), data.sysCarte},
         {QStringLiteral("cntCar"), compte.cntCarte},
         {QStringLiteral("ecCar"), compte.ecartCarte()},
         {QStringLiteral("avCar"), data.avoirsPayesCarte},
         {QStringLiteral("depCar"), data.depensesCaisseCarte},
         {QStringLiteral("ajEsp"), data.echangeAjoutEspeces},
         {QStringLiteral("ajMob"), data.echangeAjoutMobile},
         {QStringLiteral("ajCar"), data.echangeAjoutCarte},
         {QStringLiteral("reEsp"), data.echangeRetourEspeces},
         {QStringLiteral("reMob"), data.echangeRetourMobile},
         {QStringLiteral("reCar"), data.echangeRetourCarte},
         {QStringLiteral("notes"), notes},
         {QStringLiteral("u"), userId},
         {QStringLiteral("c"), caisseId},
         {QStringLiteral("agent"), agentNom},
         {QStringLiteral("caisse"), caisseNom}});
    return qint64(ins.dernierId);
}

}  // namespace

// Closes the session in one transaction: a throw at any step undoes the new row, the stock
// corrections and the lock renewal together. `data` must be what getCaisseArret returned,
// unchanged, since it is compared with a fresh reading. Apart from a missing right, which is
// thrown, failures come back as a message.
ResultatCaisse CaisseService::fermerCaisseArret(qint64 caisseId, const QString& caisseNom, const CaisseArretData& data,
                                                const Montant& cntCarte, const Montant& cntEspeces,
                                                const Montant& cntMobile, const QString& notes) {
    ResultatCaisse r;
    try {
        const qint64 userId =
            droits::exiger(session_, Droit::arretCaisse, QStringLiteral("de faire l'arrêt de caisse"));
        const QString agentNom = session_.userNomComplet();
        // Years up to 2009 mean the placeholder start set by lireDebutSession, stored as a fixed
        // text; a real start, say in 2024, is formatted as it is.
        const QString debut = data.createdAt.date().year() > 2009 ? data.createdAt.toString(datesstockage::kInstant)
                                                                  : QStringLiteral("2000-01-01 00:00:00");
        r.arretId = db_.transaction([&](SqlExecuteur& c) -> qint64 {
            // First step, because it takes the register's row: the totals are then read again with
            // no other closing of this register able to slip in between.
            exigerSessionAFermer(c, caisseId, userId, data);
            // What is stored is what the session holds now, under the lock, and what the dialog showed.
            const std::optional<CaisseArretData> relu = _lireCaisseArret(c, caisseId);
            // Not a RefusArret, so it ends in the general handler, with the text for a failed
            // save.
            if (!relu) throw ErreurMetier(QStringLiteral("Les totaux de la session n'ont pas pu être relus."));
            // The whole structure is compared, not just the totals: a sale of 500 recorded while
            // the dialog was open is enough to refuse. The user then counts again against figures
            // that include it.
            if (!(*relu == data))
                throw RefusArret(
                    QStringLiteral("Les totaux de la caisse ont changé depuis leur lecture. Relisez-les avant "
                                   "l'arrêt."));
            // The order changes here: this method receives card, cash, mobile, while comptage
            // takes cash, mobile, card. All are Montant, so the compiler would not notice a swap.
            const ComptageArret compte = data.comptage(cntEspeces, cntMobile, cntCarte);
            const qint64 id = insererArret(c, data, compte, debut, notes, userId, caisseId, agentNom, caisseNom);
            if (id <= 0) throw ErreurMetier(QStringLiteral("Identifiant de l'arrêt non reçu."));
            // Needs the new closing's id, hence the insert first and the separate update below for
            // the amount it returns.
            const Montant ecartStock = CorrectionStockService::consommerPourArret(c, caisseId, id);
            c.executer(QStringLiteral("UPDATE caisses_arrets SET manque_surplus_stock = :m WHERE id = :id"),
                       {{QStringLiteral("m"), ecartStock}, {QStringLiteral("id"), id}});
            // The time was set by the server, so it is read back to give the caller the stored
            // value instead of this machine's clock.
            const DbResultat cree = c.executer(QStringLiteral("SELECT created_at FROM caisses_arrets WHERE id = :id"),
                                               {{QStringLiteral("id"), id}});
            if (!cree.vide()) r.creeLe = cree.lignes.first().dateHeure(QStringLiteral("created_at"));
            return id;
        });
        r.success = true;
    } catch (const DroitRefuseException& e) {
        journal::erreur("CaisseService.fermerCaisseArret", e);
        throw;
    } catch (const RefusArret& e) {
        journal::erreur("CaisseService.fermerCaisseArret", e);
        // The result is replaced, not completed: creeLe may already have been filled inside the
        // transaction that has just been rolled back. The general handler below does the same.
        r = ResultatCaisse{.message = e.message()};
    } catch (const std::exception& e) {
        journal::erreur("CaisseService.fermerCaisseArret", e);
        r = ResultatCaisse{};
        r.message = enregistrement::texteEchec(
            e, QStringLiteral("Erreur lors de l'enregistrement : l'arrêt de caisse n'est pas enregistré."),
            QStringLiteral("l'arrêt de caisse n'est pas enregistré"));
    }
    return r;
}

// Marks a closing as cancelled, which puts its rows back in the open session, and restores its
// stock corrections. The row itself is kept. The checks run in order: it exists, the user may
// cancel it, it is still active, it is the latest of its register.
ResultatCaisse CaisseService::annulerArret(qint64 id) {
    ResultatCaisse r;
    try {
        // Only a signed-in user is required at this point; whether they may cancel depends on who
        // made the closing, known once its row is read.
        const std::optional<qint64> userId = droits::exigerConnecte(session_);
        db_.transaction([&](SqlExecuteur& c) {
            // The register's row first, as a closing takes it: the closing of the next session and this
            // cancellation wait for each other, and the later one sees the other's result.
            // (A closing's register never changes: it is read without a lock.)
            const DbResultat registre = c.executer(
                QStringLiteral("SELECT caisse_id FROM caisses_arrets WHERE id = :id"), {{QStringLiteral("id"), id}});
            // A closing without a register has no register row to lock, so this step is skipped.
            // The inner r is the register's id and hides the result of the same name.
            if (const auto r =
                    registre.vide() ? std::nullopt : lecture::entierOpt(registre.lignes.first(), {"caisse_id"}))
                c.executer(QStringLiteral("SELECT id FROM caisses WHERE id = :c FOR UPDATE"),
                           {{QStringLiteral("c"), *r}});
            // Read again under a lock: after waiting for another transaction, the status seen here
            // is the current one.
            const DbResultat a = c.executer(
                QStringLiteral(
                    "SELECT id, caisse_id, cree_par, COALESCE(statut, 'actif') AS statut FROM caisses_arrets "
                    "WHERE id = :id FOR UPDATE"),
                {{QStringLiteral("id"), id}});
            if (a.vide()) throw RefusArret(QStringLiteral("Arrêt introuvable."));
            const DbLigne& l = a.lignes.first();
            // A manager or administrator may cancel any closing, others only their own. A closing
            // with no recorded author therefore matches no ordinary user.
            if (!session_.estGerantOuAdmin() && lecture::entierOpt(l, {"cree_par"}) != userId)
                throw RefusArret(QStringLiteral("Vous n'avez pas le droit d'annuler cet arrêt."));
            if (l.texte(QStringLiteral("statut")) == QLatin1String("annule"))
                throw RefusArret(QStringLiteral("Cet arrêt est déjà annulé."));
            const auto caisse = lecture::entierOpt(l, {"caisse_id"});
            // Closings without a register form a series of their own, with a separate query
            // because "= NULL" matches no row in SQL.
            const DbResultat dernier = c.executer(
                caisse
                    ? QStringLiteral("SELECT id FROM caisses_arrets WHERE caisse_id = :c AND COALESCE(statut, 'actif') "
                                     "<> 'annule' ORDER BY created_at DESC, id DESC LIMIT 1 FOR UPDATE")
                    : QStringLiteral("SELECT id FROM caisses_arrets WHERE caisse_id IS NULL AND COALESCE(statut, "
                                     "'actif') <> 'annule' ORDER BY created_at DESC, id DESC LIMIT 1 FOR UPDATE"),
                caisse ? SqlParams{{QStringLiteral("c"), *caisse}} : SqlParams{});
            // The open session starts at the latest closing, so cancelling an older one would
            // leave its rows outside every session. With closings 7 and 8, 7 is refused until 8
            // has been cancelled.
            if (dernier.vide() || lecture::entier(dernier.lignes.first(), {"id"}) != id)
                throw RefusArret(QStringLiteral("Seul le dernier arrêt de cette caisse peut être annulé."));
            const DbResultat u = c.executer(
                QStringLiteral(
                    "UPDATE caisses_arrets SET statut = 'annule' WHERE id = :id AND COALESCE(statut, 'actif') "
                    "<> 'annule'"),
                {{QStringLiteral("id"), id}});
            if (u.lignesAffectees == 0) throw RefusArret(QStringLiteral("Cet arrêt est déjà annulé."));
            // The counterpart of consommerPourArret, in the same transaction: the status and the
            // corrections change together or not at all.
            CorrectionStockService::restaurerPourArretAnnule(c, id);
        });
        r.success = true;
    } catch (const DroitRefuseException& e) {
        journal::erreur("CaisseService.annulerArret", e);
        throw;
    } catch (const RefusArret& e) {
        journal::erreur("CaisseService.annulerArret", e);
        // Unlike fermerCaisseArret, nothing has to be reset: the transaction writes nothing into
        // the result, and success is set only after it returns.
        r.message = e.message();
    } catch (const std::exception& e) {
        journal::erreur("CaisseService.annulerArret", e);
        // A refusal keeps its sentence; the server's words stay in the log.
        r.message = Echec::depuis(e).phrase;
    }
    return r;
}
