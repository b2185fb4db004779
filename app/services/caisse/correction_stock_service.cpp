/*
 * Records stock verifications: each one applies the counted differences to the stock, logs a
 * movement per changed product and stores a balance of every active product since the previous
 * verification. A verification waits in corrections_stock until a register closing moves it to the
 * history tables, and cancelling that closing moves it back. The public writes each run in one
 * transaction that takes the locks in _verrouiller before _annuler or _enregistrer reads anything.
 * Balances form a chain through created_at: the closing point of one is the start of the next,
 * which is why only the latest pending verification can be undone.
 */
#include "services/caisse/correction_stock_service.h"

#include <algorithm>

#include "models/lecture_ligne.h"
#include "models/mouvements_stock.h"
#include "platform/journal.h"
#include "services/caisse/ecriture_caisse.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"
#include "services/commun/ecriture_mouvement.h"
#include "services/commun/session_utilisateur.h"

namespace {

// A refusal whose text the result carries as it stands; any other failure gets the generic text.
class RefusCorrection : public ErreurMetier {
public:
    using ErreurMetier::ErreurMetier;
};

// The order must match kChampsEntete, because the INSERT statements pair this list with
// placeholders built from that array. A column added or moved in one only would send values to the
// wrong columns. The VALUES list in ecrireCorrection is written by hand in the same order.
const QString kColonnesEntete = QStringLiteral(
    "caisse_id, caisse_texte, type_lancement, jour_concerne, sortant_id, sortant_texte, entrant_id, entrant_texte, "
    "ecart_financier, notes, cree_par, created_at");
// Kept in the same order as kChampsLigne, for the same reason. correction_id is left out because
// the lines get the id of their new header whenever they move.
const QString kColonnesLigne =
    QStringLiteral("boisson_id, nom_produit_cache, stock_theorique, stock_reel, ecart, prix_vente, valeur_ecart");
// Each name serves both as the column to read and as the parameter to bind, so a row can be copied
// from one table to the other without a mapping. arret_id is absent because only the history table
// has it.
const char* const kChampsEntete[] = {"caisse_id",       "caisse_texte",  "type_lancement", "jour_concerne",
                                     "sortant_id",      "sortant_texte", "entrant_id",     "entrant_texte",
                                     "ecart_financier", "notes",         "cree_par",       "created_at"};
const char* const kChampsLigne[] = {"boisson_id", "nom_produit_cache", "stock_theorique", "stock_reel",
                                    "ecart",      "prix_vente",        "valeur_ecart"};

// Builds the VALUES part from the field names: boisson_id and ecart give ":boisson_id, :ecart".
QString placeholders(const char* const* champs, int n) {
    QStringList p;
    for (int i = 0; i < n; ++i) p << QLatin1Char(':') + QString::fromLatin1(champs[i]);
    return p.join(QStringLiteral(", "));
}

// Copies the named columns of a row as read (NULL stays NULL).
void copier(const DbLigne& l, const char* const* champs, int n, SqlParams& p) {
    for (int i = 0; i < n; ++i) {
        const QString c = QString::fromLatin1(champs[i]);
        p.insert(c, SqlValeur(l.valeur(c)));
    }
}

// Moves the lines of one verification between the pending and the history tables (names of ours),
// inside the caller's transaction.
void deplacerLignes(SqlExecuteur& c, const char* source, const char* cible, qint64 depuis, qint64 vers) {
    constexpr int nLigne = int(std::size(kChampsLigne));
    // Table names cannot be bound as parameters, so they are put into the text; the callers pass
    // fixed literals. Reading by id keeps the lines in their original order under their new ids.
    const DbResultat lignes =
        c.executer(QStringLiteral("SELECT * FROM %1 WHERE correction_id = :id ORDER BY id").arg(QLatin1String(source)),
                   {{"id", depuis}});
    for (const DbLigne& l : lignes.lignes) {
        SqlParams pl;
        copier(l, kChampsLigne, nLigne, pl);
        // The lines are attached to the header just inserted in the target table, whose id differs
        // from the one they had.
        pl.insert(QStringLiteral("correction_id"), vers);
        c.executer(QStringLiteral("INSERT INTO %1 (correction_id, %2) VALUES (:correction_id, %3)")
                       .arg(QLatin1String(cible), kColonnesLigne, placeholders(kChampsLigne, nLigne)),
                   pl);
    }
    // Comes after the loop, so the source lines disappear only once each of them has its copy. A
    // failed insert leaves through an exception before reaching this point.
    c.executer(QStringLiteral("DELETE FROM %1 WHERE correction_id = :id").arg(QLatin1String(source)), {{"id", depuis}});
}

std::optional<QDateTime> dateHeureDe(const DbResultat& r, const char* colonne) {
    if (r.vide()) return std::nullopt;
    return lecture::dateHeure(r.lignes.first(), {colonne});
}

// Drops the milliseconds, because _fmtDt stores closing points to the second. Without this,
// 14:05:09.730 would pass as later than a stored 14:05:09 and then be written as that same second,
// giving two balances one created_at.
QDateTime alaSeconde(const QDateTime& d) {
    QDateTime t = d;
    const QTime h = d.time();
    t.setTime(QTime(h.hour(), h.minute(), h.second()));
    return t;
}

// Same sums as the running balance's exchange query, but with an end that is excluded: an exchange
// made exactly at fin belongs to the next period. UNION ALL keeps equal lines apart, so that both
// are counted.
DbResultat lignesEchangesPeriode(SqlExecuteur& c, const QString& sens, const QString& debut, const QString& fin) {
    return c.executer(
        QStringLiteral("SELECT id, SUM(qte) AS qte, SUM(montant) AS montant FROM ("
                       "SELECT l.boisson_id AS id, l.quantite AS qte, l.montant AS montant "
                       "FROM echanges_produits_lignes l JOIN echanges_produits e ON e.id = l.echange_id "
                       "WHERE l.sens = :sens AND e.created_at >= :debut AND e.created_at < :fin "
                       "UNION ALL "
                       "SELECT l.boisson_id AS id, l.quantite AS qte, l.montant AS montant "
                       "FROM avoirs_boissons_echange_lignes l JOIN avoirs_boissons_echanges e ON e.id = l.echange_id "
                       "WHERE l.sens = :sens AND e.created_at >= :debut AND e.created_at < :fin"
                       ") u GROUP BY id"),
        {{"sens", sens}, {"debut", debut}, {"fin", fin}});
}

}  // namespace

// Pads with zeros, so month 3 is written 03, and does not depend on the locale. The result is used
// as a query parameter and as the stored concerned day.
QString CorrectionStockLecture::_fmtDate(const QDate& d) {
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

// Writes whole seconds only. The text serves as the stamp of a balance and as a bound of its
// period, so the same instant must always give the same text.
QString CorrectionStockLecture::_fmtDt(const QDateTime& d) {
    const QTime t = d.time();
    return _fmtDate(d.date()) + QStringLiteral(" %1:%2:%3")
                                    .arg(t.hour(), 2, 10, QLatin1Char('0'))
                                    .arg(t.minute(), 2, 10, QLatin1Char('0'))
                                    .arg(t.second(), 2, 10, QLatin1Char('0'));
}

// A manager or an administrator may change any verification, other users only their own. Both ids
// must be present: a session without a user does not match a verification without an author.
bool CorrectionStockLecture::peutModifier(const CorrectionStock& c, const SessionUtilisateur& session) {
    if (session.estGerantOuAdmin()) return true;
    const auto id = session.userId();
    return id && c.cree_par && *c.cree_par == *id;
}

// ---------------------------------------------------------------- reads

Montant CorrectionStockLecture::ecartFinancierEnAttente(qint64 caisseId) {
    try {
        // Covers pending verifications only, since a closing moves the others out of this table.
        // COALESCE turns the NULL that SUM gives over no row into 0.
        const DbResultat r = db_.query(
            QStringLiteral(
                "SELECT COALESCE(SUM(ecart_financier), 0) AS total FROM corrections_stock WHERE caisse_id = :c"),
            {{"c", caisseId}});
        return r.vide() ? Montant() : lecture::montant(r.lignes.first(), {"total"});
    } catch (const std::exception& e) {
        journal::erreur("CorrectionStockService.ecartFinancierEnAttente", e);
        throw;
    }
}

QList<CorrectionStock> CorrectionStockLecture::getProvisoiresPourCaisse(qint64 caisseId) {
    QList<CorrectionStock> liste;
    try {
        const DbResultat r = db_.query(
            QStringLiteral("SELECT * FROM corrections_stock WHERE caisse_id = :c ORDER BY created_at ASC, id ASC"),
            {{"c", caisseId}});
        for (const DbLigne& l : r.lignes) liste << CorrectionStock::fromJson(l);
    } catch (const std::exception& e) {
        journal::erreur("CorrectionStockService.getProvisoiresPourCaisse", e);
        throw;
    }
    return liste;
}

// Merges pending and consumed verifications into one list. A pending one shows a NULL arret_id,
// which tells the two apart.
QList<CorrectionStock> CorrectionStockLecture::getHistoriqueComplet(std::optional<qint64> caisseId,
                                                                    const QDate& premierJour,
                                                                    const QDate& dernierJour) {
    QList<CorrectionStock> liste;
    try {
        // A NULL register switches that filter off. The last day is included in full, because the
        // bound is the start of the following day, itself excluded.
        const QString conditions = QStringLiteral(
            "WHERE (:caisse IS NULL OR caisse_id = :caisse) AND created_at >= :debut "
            "AND created_at < DATE_ADD(:fin, INTERVAL 1 DAY)");
        const QString colonnes = QStringLiteral("id, ") + kColonnesEntete;
        // The order and the limit apply to the merged rows, not to each table, so the newest
        // verifications are kept wherever they are stored. Both halves use the same column list,
        // as UNION ALL matches columns by position.
        const DbResultat r =
            db_.query(QStringLiteral("SELECT %1, NULL AS arret_id FROM corrections_stock %2 UNION ALL "
                                     "SELECT %1, arret_id FROM corrections_stock_historique %2 "
                                     "ORDER BY created_at DESC LIMIT %3")
                          .arg(colonnes, conditions)
                          .arg(kMaxHistorique),
                      {{"caisse", caisseId}, {"debut", _fmtDate(premierJour)}, {"fin", _fmtDate(dernierJour)}});
        for (const DbLigne& l : r.lignes) liste << CorrectionStock::fromJson(l);
    } catch (const std::exception& e) {
        journal::erreur("CorrectionStockService.getHistoriqueComplet", e);
        throw;
    }
    return liste;
}

QList<StockProduit> CorrectionStockLecture::getProduits() {
    QList<StockProduit> liste;
    try {
        const DbResultat r = db_.query(QStringLiteral(
            "SELECT id, nom, code_barre, reference, categorie, unite, qte_par_casier, prix_achat, pv_standard, "
            "stock_actuel, stock_magasin, stock_reserve, stock_minimum FROM tarifs WHERE actif = 1 ORDER BY nom"));
        for (const DbLigne& l : r.lignes) liste << StockProduit::fromJson(l);
    } catch (const std::exception& e) {
        journal::erreur("CorrectionStockService.getProduits", e);
        throw;
    }
    return liste;
}

// The id must belong to the table chosen by the flag. A verification gets a new id when it moves
// to the history, so a pending id used with historique set would read the lines of another
// verification or none.
QList<CorrectionStockLigne> CorrectionStockLecture::getLignes(qint64 correctionId, bool historique) {
    QList<CorrectionStockLigne> liste;
    try {
        const QString table = historique ? QStringLiteral("corrections_stock_historique_lignes")
                                         : QStringLiteral("corrections_stock_lignes");
        const DbResultat r = db_.query(
            QStringLiteral("SELECT * FROM %1 WHERE correction_id = :id ORDER BY nom_produit_cache, id").arg(table),
            {{"id", correctionId}});
        for (const DbLigne& l : r.lignes) liste << CorrectionStockLigne::fromJson(l);
    } catch (const std::exception& e) {
        journal::erreur("CorrectionStockService.getLignes", e);
        throw;
    }
    return liste;
}

std::optional<QDateTime> CorrectionStockLecture::derniereDateArret() {
    try {
        return dateHeureDe(
            db_.query(QStringLiteral(
                "SELECT created_at FROM bilan_produits_correction ORDER BY created_at DESC, id DESC LIMIT 1")),
            "created_at");
    } catch (const std::exception& e) {
        journal::erreur("CorrectionStockService.derniereDateArret", e);
        throw;
    }
}

// Gives the bound that applies while the latest verification is being modified, since its own
// balance is about to be replaced. DISTINCT is needed because a balance has one row per product:
// without it, the two rows read would usually share the same instant. With fewer than two instants
// there is no earlier bound.
std::optional<QDateTime> CorrectionStockLecture::derniereDateArretAvantModification() {
    try {
        const DbResultat r = db_.query(QStringLiteral(
            "SELECT DISTINCT created_at FROM bilan_produits_correction ORDER BY created_at DESC LIMIT 2"));
        if (r.lignes.size() < 2) return std::nullopt;
        return lecture::dateHeure(r.lignes.at(1), {"created_at"});
    } catch (const std::exception& e) {
        journal::erreur("CorrectionStockService.derniereDateArretAvantModification", e);
        throw;
    }
}

bool CorrectionStockLecture::estPremiereVerification() {
    try {
        const DbResultat r = db_.query(QStringLiteral("SELECT COUNT(*) AS n FROM bilan_produits_correction"));
        // The fallback of -1 keeps an unreadable count from passing for 0, which would announce a
        // first verification.
        return !r.vide() && lecture::entier(r.lignes.first(), {"n"}, -1) == 0;
    } catch (const std::exception& e) {
        journal::erreur("CorrectionStockService.estPremiereVerification", e);
        throw;
    }
}

// ---------------------------------------------------------------- writes

ResultatCorrection CorrectionStockService::enregistrerCorrection(const SaisieCorrection& saisie) {
    try {
        // The locks come first, then the checks and the writes, all in one transaction. A refusal
        // raised midway leaves through an exception, so neither the header nor a stock change
        // remains alone.
        db_.transaction([&](SqlExecuteur& c) {
            _verrouiller(c, {saisie.caisseId}, session_.userId());
            _enregistrer(c, saisie, std::nullopt);
        });
        return {true, {}};
    } catch (const RefusCorrection& e) {
        journal::erreur("CorrectionStockService.enregistrerCorrection", e);
        return {false, e.message()};
    } catch (const CaisseVerrouilleeException& e) {
        journal::erreur("CorrectionStockService.enregistrerCorrection", e);
        return {false, e.message()};
    } catch (const DroitRefuseException& e) {
        // Unlike the other refusals, a missing right is passed on to the caller as an exception.
        // This handler must stay before the general one, which would otherwise turn it into a
        // result with a generic text.
        journal::erreur("CorrectionStockService.enregistrerCorrection", e);
        throw;
    } catch (const std::exception& e) {
        // Failures such as an unreadable clock are raised as plain ErreurMetier, not
        // RefusCorrection, and so end here: the log has the detail, the user gets the generic
        // text.
        journal::erreur("CorrectionStockService.enregistrerCorrection", e);
        return {false, QStringLiteral("Erreur lors de l'enregistrement.")};
    }
}

ResultatCorrection CorrectionStockService::annulerCorrection(qint64 correctionId) {
    try {
        // Read outside the transaction, so the row may be gone by the time the locks are held.
        // _annuler checks it again under those locks.
        const QList<qint64> caisses = _caissesDe(correctionId);
        db_.transaction([&](SqlExecuteur& c) {
            _verrouiller(c, caisses, session_.userId());
            _annuler(c, correctionId);
        });
        return {true, {}};
    } catch (const RefusCorrection& e) {
        journal::erreur("CorrectionStockService.annulerCorrection", e);
        return {false, e.message()};
    } catch (const CaisseVerrouilleeException& e) {
        journal::erreur("CorrectionStockService.annulerCorrection", e);
        return {false, e.message()};
    } catch (const DroitRefuseException& e) {
        journal::erreur("CorrectionStockService.annulerCorrection", e);
        throw;
    } catch (const std::exception& e) {
        journal::erreur("CorrectionStockService.annulerCorrection", e);
        return {false, QStringLiteral("Erreur lors de l'annulation.")};
    }
}

// Undoes the old verification and records the new one in a single transaction. If the new entry is
// refused, for instance because of a negative count, the old one stays as it was.
ResultatCorrection CorrectionStockService::modifierCorrection(qint64 ancienId, const SaisieCorrection& saisie) {
    try {
        QList<qint64> caisses = _caissesDe(ancienId);
        // Both registers are locked, the one the verification had and the one it is moving to,
        // since the pending difference of each may change.
        caisses << saisie.caisseId;
        db_.transaction([&](SqlExecuteur& c) {
            _verrouiller(c, caisses, session_.userId());
            // Needed because _annuler returns quietly when nothing is pending at all. Without this
            // check, modifying a verification that a closing has just consumed would record a
            // second one beside it.
            const DbResultat existe =
                c.executer(QStringLiteral("SELECT id FROM corrections_stock WHERE id = :id"), {{"id", ancienId}});
            if (existe.vide()) throw RefusCorrection(QStringLiteral("Cette vérification n'est plus en attente."));
            // When the undone verification was the only one with a balance, its initial stocks
            // come back here and are handed on. They are stored nowhere else once that balance is
            // deleted.
            const auto repris = _annuler(c, ancienId);
            _enregistrer(c, saisie, repris);
        });
        return {true, {}};
    } catch (const RefusCorrection& e) {
        journal::erreur("CorrectionStockService.modifierCorrection", e);
        return {false, e.message()};
    } catch (const CaisseVerrouilleeException& e) {
        journal::erreur("CorrectionStockService.modifierCorrection", e);
        return {false, e.message()};
    } catch (const DroitRefuseException& e) {
        journal::erreur("CorrectionStockService.modifierCorrection", e);
        throw;
    } catch (const std::exception& e) {
        journal::erreur("CorrectionStockService.modifierCorrection", e);
        return {false, QStringLiteral("Erreur lors de l'enregistrement.")};
    }
}

QList<qint64> CorrectionStockService::_caissesDe(qint64 correctionId) {
    // Read before the transaction: its first reads are the gate's. A verification keeps its register.
    const DbResultat r = db_.query(QStringLiteral("SELECT caisse_id FROM corrections_stock WHERE id = :id"),
                                   {{QStringLiteral("id"), correctionId}});
    QList<qint64> caisses;
    // With no row or no register the list stays empty. _verrouiller then takes only the shop's
    // row, and the decision is left to the checks that follow.
    if (!r.vide() && !r.lignes.first().estNull(QStringLiteral("caisse_id")))
        caisses << r.lignes.first().entier(QStringLiteral("caisse_id"));
    return caisses;
}

void CorrectionStockService::_verrouiller(SqlExecuteur& c, QList<qint64> caisses, std::optional<qint64> auteur) {
    // The registers' gate first, in the order of their ids: the pending differences are what their next
    // closing stores, so none is saved or undone while another user closes one of them (the one who
    // closes verifies the stock as part of his closing).
    std::sort(caisses.begin(), caisses.end());
    // std::unique only removes neighbouring duplicates, so it relies on the sort above: registers
    // 5, 2, 5 become 2, 5, 5 and then 2, 5. The fixed order also keeps two transactions that need
    // the same registers from each waiting for the other.
    caisses.erase(std::unique(caisses.begin(), caisses.end()), caisses.end());
    for (const qint64 caisse : caisses) caisse::garder(c, caisse, auteur);
    // Then, before any read: a verification's balance starts from the previous one's, which another post may
    // be writing. The shop's row makes the writers take turns, and every read after it sees what the
    // previous writer committed.
    c.executer(QStringLiteral("SELECT id FROM boutiques WHERE id = 1 FOR UPDATE"));
}

namespace {

// The counted lines that change the stock: a negative count refuses the whole verification.
QList<CorrectionStockLigne> lignesAEcrire(const SaisieCorrection& s) {
    // The result may be empty, when nothing was counted or no count differs. The verification is
    // still recorded then, with a header, a zero difference and a full balance, but without any
    // stock movement.
    QList<CorrectionStockLigne> lignes;
    for (const CorrectionStockLigne& l : s.lignes) {
        if (l.stock_reel && *l.stock_reel < Quantite())
            throw RefusCorrection(
                QStringLiteral("Quantité invalide pour \"%1\" : le stock compté ne peut pas être négatif.")
                    .arg(l.nom_produit_cache));
        // Lines that were not counted and lines without a difference are dropped. From here on
        // each kept line has a stock_reel, which ecrireCorrection and ecrireBilan rely on when
        // they dereference it.
        if (l.stock_reel && !l.ecart().estNulle()) lignes << l;
    }
    return lignes;
}

// A verification stops at a past moment after the previous one, one per concerned day; returns the
// previous verification's closing point, where this one's balance starts.
std::optional<QDateTime> controlerPeriode(SqlExecuteur& c, const QDateTime& dateArret, const QString& jour) {
    // The present moment comes from the database server, so a workstation with a wrong clock
    // cannot shift the limit between past and future.
    const auto maintenant = dateHeureDe(c.executer(QStringLiteral("SELECT NOW() AS maintenant")), "maintenant");
    if (!maintenant || !dateArret.isValid()) throw ErreurMetier(QStringLiteral("horloge illisible"));
    if (dateArret > *maintenant)
        throw RefusCorrection(QStringLiteral("La date d'arrêt ne peut pas être dans le futur."));

    // Looks at pending verifications only. One that a closing has consumed has left this table and
    // does not prevent another for the same day.
    const DbResultat memeJour = c.executer(
        QStringLiteral("SELECT COUNT(*) AS n FROM corrections_stock WHERE jour_concerne = :jour"), {{"jour", jour}});
    if (!memeJour.vide() && lecture::entier(memeJour.lignes.first(), {"n"}) > 0)
        throw RefusCorrection(
            QStringLiteral("Une vérification et correction du stock existe déjà pour le %1 et attend d'être consommée "
                           "par un arrêt de caisse. Annulez-la depuis l'historique des corrections avant d'en refaire "
                           "une pour ce même jour, ou choisissez un autre jour concerné.")
                .arg(jour));

    const DbResultat dernier = c.executer(QStringLiteral(
        "SELECT created_at FROM bilan_produits_correction ORDER BY created_at DESC, id DESC LIMIT 1 FOR UPDATE"));
    std::optional<QDateTime> dernierArret;
    if (!dernier.vide()) {
        dernierArret = dateHeureDe(dernier, "created_at");
        if (!dernierArret) throw ErreurMetier(QStringLiteral("dernier arrêt illisible"));
        // The comparison is strict, so an equal instant is refused as well. created_at is what
        // identifies a balance: with two on the same second, reading or undoing one would take in
        // the rows of the other.
        if (!(dateArret > *dernierArret))
            throw RefusCorrection(QStringLiteral("La date d'arrêt doit être postérieure à la dernière vérification et "
                                                 "correction du stock (%1).")
                                      .arg(CorrectionStockLecture::_fmtDt(*dernierArret)));
    }
    return dernierArret;
}

// The verification's header, its lines, and each line's stock change with its movement; returns its id.
qint64 ecrireCorrection(SqlExecuteur& c, const SaisieCorrection& s, const QList<CorrectionStockLigne>& lignes,
                        const QString& jour, const QDateTime& dateArret, qint64 userId) {
    // Surpluses and shortages offset each other: lines worth +2000 and -500 give a financial
    // difference of 1500.
    Montant total;
    for (const CorrectionStockLigne& l : lignes) total += l.valeurEcart();

    // created_at receives the closing point chosen by the user, not the time of entry. It equals
    // the stamp of the balance rows, which lets _annuler find them later. The notes column is
    // stored as NULL.
    const DbResultat entete = c.executer(
        QStringLiteral("INSERT INTO corrections_stock (%1) VALUES (:caisse, :caisse_texte, :type, :jour, :sortant, "
                       ":sortant_texte, :entrant, :entrant_texte, :ecart, NULL, :par, :cree)")
            .arg(kColonnesEntete),
        {{"caisse", s.caisseId},
         {"caisse_texte", nulSiVide(s.caisseTexte)},
         {"type", s.typeLancement},
         {"jour", jour},
         {"sortant", s.sortantId},
         {"sortant_texte", nulSiVide(s.sortantTexte)},
         {"entrant", s.entrantId},
         {"entrant_texte", nulSiVide(s.entrantTexte)},
         {"ecart", total},
         {"par", userId},
         {"cree", CorrectionStockLecture::_fmtDt(dateArret)}});
    const qint64 n = qint64(entete.dernierId);

    for (const CorrectionStockLigne& l : lignes) {
        const Quantite d = l.ecart();
        c.executer(QStringLiteral("INSERT INTO corrections_stock_lignes (correction_id, %1) VALUES (:correction, "
                                  ":boisson, :nom, :theorique, :reel, :ecart, :prix, :valeur)")
                       .arg(kColonnesLigne),
                   {{"correction", n},
                    {"boisson", l.boisson_id},
                    {"nom", l.nom_produit_cache},
                    {"theorique", l.stock_theorique},
                    {"reel", *l.stock_reel},
                    {"ecart", d},
                    {"prix", l.prix_vente},
                    {"valeur", l.valeurEcart()}});
        // The row is locked before it is read, so no sale can change the stock between this
        // reading and the update. The before and after values of the movement therefore match what
        // is really applied.
        const DbResultat avantR = c.executer(
            QStringLiteral("SELECT stock_actuel FROM tarifs WHERE id = :id FOR UPDATE"), {{"id", l.boisson_id}});
        const Quantite avant = avantR.vide() ? Quantite() : lecture::quantite(avantR.lignes.first(), {"stock_actuel"});
        // Adds the difference instead of writing the counted stock: with a difference of -3, a
        // stock of 18 becomes 15. Changes recorded outside the count are kept that way.
        c.executer(QStringLiteral("UPDATE tarifs SET stock_actuel = stock_actuel + :d WHERE id = :id"),
                   {{"d", d}, {"id", l.boisson_id}});
        EcritureMouvement m;
        m.boissonId = l.boisson_id;
        m.type = QString::fromLatin1(mouvements::kCorrectionStock);
        // The movement holds a positive quantity; the direction shows in its reason and in the two
        // stocks. A difference of -3 on a stock of 18 is logged as quantity 3, before 18, after
        // 15.
        m.quantite = d.estNegative() ? -d : d;
        m.stockAvant = avant;
        m.stockApres = avant + d;
        m.motif = mouvements::motifCorrectionStock(!d.estNegative());
        m.reference = mouvements::referenceCorrection(n);
        m.createdBy = userId;
        ecrireMouvement(c, m);
    }
    return n;
}

// The balance of every active product over [debut, fin): what came in and went out since the previous
// verification, from `initial` to the counted (else the recorded) final stock.
void ecrireBilan(SqlExecuteur& c, qint64 n, const QString& jour, const QList<CorrectionStockLigne>& lignes,
                 const QHash<qint64, Quantite>& initial, const QHash<qint64, Quantite>& consigneInitial,
                 const QString& debut, const QString& fin) {
    // The same two bounds go to every sum below. As fin is excluded here and becomes the included
    // start of the next balance, a movement at that very second is counted once, in the later
    // period.
    const SqlParams periode{{"debut", debut}, {"fin", fin}};

    // No condition on the status of the order: the running balance counts sales the same way, so
    // both give the same figures for the same period.
    const DbResultat ventes =
        c.executer(QStringLiteral("SELECT fl.boisson_id AS id, SUM(fl.quantite) AS qte, SUM(fl.montant) AS montant "
                                  "FROM folio_lignes fl JOIN folios f ON f.id = fl.folio_id "
                                  "WHERE f.type_folio = 'commande' AND f.created_at >= :debut AND f.created_at < :fin "
                                  "GROUP BY fl.boisson_id"),
                   periode);
    const DbResultat defectueux =
        c.executer(QStringLiteral("SELECT boisson_id AS id, SUM(quantite) AS qte FROM mouvements_stock "
                                  "WHERE type_mouvement = 'defectueux' AND created_at >= :debut AND created_at < :fin "
                                  "GROUP BY boisson_id"),
                   periode);
    // Crates are converted to units: 4 crates of 24 give 96. A crate size that is 0 or NULL counts
    // as 1, so the quantity received is then taken as units. The delivery date places a reception
    // in the period, and its creation date stands in when there is none.
    const DbResultat receptions = c.executer(
        QStringLiteral("SELECT la.boisson_id AS id, SUM(COALESCE(la.qte_recue, 0) * "
                       "CASE WHEN t.qte_par_casier > 0 THEN t.qte_par_casier ELSE 1 END) AS qte "
                       "FROM lignes_approvisionnement la JOIN approvisionnements a ON a.id = la.appro_id "
                       "JOIN tarifs t ON t.id = la.boisson_id "
                       "WHERE a.statut IN ('recu', 'partiel') AND COALESCE(a.date_livraison, a.created_at) >= :debut "
                       "AND COALESCE(a.date_livraison, a.created_at) < :fin GROUP BY la.boisson_id"),
        periode);
    const DbResultat retours = c.executer(
        QStringLiteral("SELECT boisson_id AS id, SUM(quantite) AS qte FROM retour_produit "
                       "WHERE statut = 'valide' AND created_at >= :debut AND created_at < :fin GROUP BY boisson_id"),
        periode);
    const DbResultat donne = lignesEchangesPeriode(c, QStringLiteral("donne"), debut, fin);
    const DbResultat recu = lignesEchangesPeriode(c, QStringLiteral("recu"), debut, fin);

    const auto qVendue = lecture::quantitesParId(ventes), qDefect = lecture::quantitesParId(defectueux),
               qEntree = lecture::quantitesParId(receptions), qRetour = lecture::quantitesParId(retours),
               qDonne = lecture::quantitesParId(donne), qRecu = lecture::quantitesParId(recu);
    const auto mVendu = lecture::montantsParId(ventes), mDonne = lecture::montantsParId(donne),
               mRecu = lecture::montantsParId(recu);

    // Holds only the products whose count differs, because lignesAEcrire dropped the others. For
    // those the recorded stock is used below.
    QHash<qint64, Quantite> compte;
    for (const CorrectionStockLigne& l : lignes) compte.insert(l.boisson_id, *l.stock_reel);

    // Runs after ecrireCorrection has updated tarifs, so the recorded stocks already include the
    // corrections of this verification.
    const DbResultat produits =
        c.executer(QStringLiteral("SELECT id, nom, stock_actuel, stock_reserve FROM tarifs WHERE actif = 1"));
    for (const DbLigne& p : produits.lignes) {
        const qint64 id = lecture::entier(p, {"id"});
        // A row is written even for a product without any movement, because the next verification
        // takes its initial stocks from these rows. All rows get fin as created_at, the common
        // stamp by which the whole balance is read or deleted.
        c.executer(
            QStringLiteral(
                "INSERT INTO bilan_produits_correction (correction_id, jour_concerne, boisson_id, nom_produit_cache, "
                "stock_initial, stock_consigne_initial, qte_entree, qte_vendue, qte_defectueux, qte_retour, "
                "qte_echange_entree, qte_echange_sortie, montant_vendu, montant_echange, stock_final, "
                "stock_consigne_final, created_at) VALUES (:correction, :jour, :boisson, :nom, :initial, "
                ":consigne_initial, :entree, :vendue, :defect, :retour, :donne, :recu, :montant_vendu, "
                ":montant_echange, :final, :consigne_final, :cree)"),
            {{"correction", n},
             {"jour", jour},
             {"boisson", id},
             {"nom", lecture::texte(p, {"nom"})},
             {"initial", initial.value(id)},
             {"consigne_initial", consigneInitial.value(id)},
             {"entree", qEntree.value(id)},
             {"vendue", qVendue.value(id)},
             {"defect", qDefect.value(id)},
             {"retour", qRetour.value(id)},
             {"donne", qDonne.value(id)},
             {"recu", qRecu.value(id)},
             {"montant_vendu", mVendu.value(id)},
             {"montant_echange", mDonne.value(id) - mRecu.value(id)},
             {"final", compte.contains(id) ? compte.value(id) : lecture::quantite(p, {"stock_actuel"})},
             {"consigne_final", lecture::quantite(p, {"stock_reserve"})},
             {"cree", fin}});
    }
}

}  // namespace

void CorrectionStockService::_enregistrer(SqlExecuteur& c, const SaisieCorrection& s,
                                          const std::optional<BilanInitial>& repris) {
    // Checks the right before anything is written, and gives the id stored as the author of the
    // verification and of its movements.
    const qint64 userId = droits::exiger(session_, kDroitVerification, QStringLiteral("de vérifier le stock"));

    const QList<CorrectionStockLigne> lignes = lignesAEcrire(s);
    const QDateTime dateArret = alaSeconde(s.dateArret);
    const QString jour = _fmtDate(s.jourConcerne);
    // Has to run before ecrireCorrection: it refuses a concerned day that already has a pending
    // verification, and would otherwise find the header of this very one.
    const std::optional<QDateTime> dernierArret = controlerPeriode(c, dateArret, jour);
    const qint64 n = ecrireCorrection(c, s, lignes, jour, dateArret, userId);

    // Initial stocks: the previous balance's final ones, else what the first verification was given.
    QHash<qint64, Quantite> initial, consigneInitial;
    QString debut = QStringLiteral("2000-01-01 00:00:00");
    if (dernierArret) {
        // The previous balance is found by its closing point, written in the same format as when
        // it was stored.
        const DbResultat prec = c.executer(
            QStringLiteral("SELECT boisson_id, stock_final, stock_consigne_final FROM bilan_produits_correction "
                           "WHERE created_at = :date"),
            {{"date", _fmtDt(*dernierArret)}});
        for (const DbLigne& l : prec.lignes) {
            const qint64 id = lecture::entier(l, {"boisson_id"});
            initial.insert(id, lecture::quantite(l, {"stock_final"}));
            consigneInitial.insert(id, lecture::quantite(l, {"stock_consigne_final"}));
        }
        debut = _fmtDt(*dernierArret);
    } else if (s.stockInitial || s.stockConsigneInitial) {
        // Only reached when no balance exists. Initial stocks entered by the user win over those
        // of an undone verification, and if only one of the two sets was given, the other stays
        // empty.
        initial = s.stockInitial.value_or(QHash<qint64, Quantite>());
        consigneInitial = s.stockConsigneInitial.value_or(QHash<qint64, Quantite>());
    } else if (repris) {
        // Reached when the only verification is modified without new initial stocks. Without this,
        // its products would start again from empty stocks.
        initial = repris->stock;
        consigneInitial = repris->consigne;
    }
    ecrireBilan(c, n, jour, lignes, initial, consigneInitial, debut, _fmtDt(dateArret));
}

// Puts the stock back, then deletes the verification and its balance. The initial stocks are
// returned only when no other balance is left, as otherwise the next verification starts from the
// previous balance.
std::optional<CorrectionStockService::BilanInitial> CorrectionStockService::_annuler(SqlExecuteur& c,
                                                                                     qint64 correctionId) {
    droits::exiger(session_, kDroitVerification, QStringLiteral("d'annuler une vérification du stock"));
    // The balance of a later verification starts from the final stocks of the one before. Undoing
    // one in the middle would leave the later balance resting on figures that no longer exist.
    const DbResultat dernier = c.executer(
        QStringLiteral("SELECT id FROM corrections_stock ORDER BY created_at DESC, id DESC LIMIT 1 FOR UPDATE"));
    if (dernier.vide()) return std::nullopt;  // nothing pending at all: nothing to undo
    if (lecture::entier(dernier.lignes.first(), {"id"}) != correctionId)
        throw RefusCorrection(
            QStringLiteral("Seule la dernière vérification et correction du stock (toutes caisses "
                           "confondues) peut être annulée."));
    const DbResultat ligne =
        c.executer(QStringLiteral("SELECT * FROM corrections_stock WHERE id = :id FOR UPDATE"), {{"id", correctionId}});
    if (ligne.vide()) throw RefusCorrection(QStringLiteral("Cette vérification n'est plus en attente."));
    const CorrectionStock correction = CorrectionStock::fromJson(ligne.lignes.first());
    // A second condition on top of the right checked above: holding the verification right is not
    // enough to undo the work of another user.
    if (!peutModifier(correction, session_))
        throw RefusCorrection(
            QStringLiteral("Seuls un administrateur, un gérant ou l'auteur de cette vérification "
                           "peuvent l'annuler ou la modifier."));

    const DbResultat lignes = c.executer(
        QStringLiteral("SELECT boisson_id, ecart FROM corrections_stock_lignes WHERE correction_id = :id ORDER BY id"),
        {{"id", correctionId}});
    for (const DbLigne& l : lignes.lignes) {
        const qint64 produit = lecture::entier(l, {"boisson_id"});
        const Quantite e = lecture::quantite(l, {"ecart"});
        // A line without a product or without a difference has nothing to put back, and would only
        // log an empty movement.
        if (produit == 0 || e.estNulle()) continue;
        const DbResultat avantR =
            c.executer(QStringLiteral("SELECT stock_actuel FROM tarifs WHERE id = :id FOR UPDATE"), {{"id", produit}});
        const Quantite avant = avantR.vide() ? Quantite() : lecture::quantite(avantR.lignes.first(), {"stock_actuel"});
        // Takes the stored difference back instead of restoring an old figure. With a difference
        // of -3, a stock that has meanwhile gone from 15 to 13 becomes 16, so the 2 units gone
        // since remain deducted.
        c.executer(QStringLiteral("UPDATE tarifs SET stock_actuel = stock_actuel - :e WHERE id = :id"),
                   {{"e", e}, {"id", produit}});
        EcritureMouvement m;
        m.boissonId = produit;
        m.type = QString::fromLatin1(mouvements::kCorrectionStock);
        m.quantite = e.estNegative() ? -e : e;
        m.stockAvant = avant;
        m.stockApres = avant - e;
        m.motif = QString::fromUtf8(mouvements::kMotifAnnulationCorrection);
        m.reference = mouvements::referenceAnnulationCorrection(correctionId);
        m.createdBy = session_.userId();
        ecrireMouvement(c, m);
    }
    c.executer(QStringLiteral("DELETE FROM corrections_stock_lignes WHERE correction_id = :id"),
               {{"id", correctionId}});
    c.executer(QStringLiteral("DELETE FROM corrections_stock WHERE id = :id"), {{"id", correctionId}});

    // Its balance is the one stamped with its closing point, which no other balance shares; the
    // day would also take the balance of a consumed verification of the same day, and the id is
    // stale once a closing moved it.
    const auto arret = ligne.lignes.first().valeur(QStringLiteral("created_at"));
    if (!arret) return std::nullopt;
    // Read before the DELETE below, which would otherwise take the initial stocks with it.
    const DbResultat bilan = c.executer(
        QStringLiteral("SELECT boisson_id, stock_initial, stock_consigne_initial FROM bilan_produits_correction "
                       "WHERE created_at = :date"),
        {{"date", *arret}});
    c.executer(QStringLiteral("DELETE FROM bilan_produits_correction WHERE created_at = :date"), {{"date", *arret}});
    const DbResultat reste = c.executer(QStringLiteral("SELECT COUNT(*) AS n FROM bilan_produits_correction"));
    // Counted after the deletion: any row left belongs to another balance, from which the next
    // verification will start. Only when none is left are the initial stocks of the undone one
    // worth returning.
    if (bilan.vide() || reste.vide() || lecture::entier(reste.lignes.first(), {"n"}) != 0) return std::nullopt;
    BilanInitial b;
    for (const DbLigne& l : bilan.lignes) {
        const qint64 id = lecture::entier(l, {"boisson_id"});
        b.stock.insert(id, lecture::quantite(l, {"stock_initial"}));
        b.consigne.insert(id, lecture::quantite(l, {"stock_consigne_initial"}));
    }
    return b;
}

// ---------------------------------------------------------------- hand-off to register closings

Montant CorrectionStockService::consommerPourArret(SqlExecuteur& c, qint64 caisseId, qint64 arretId) {
    Montant total;
    // Takes all the pending verifications of this register. Those of other registers stay pending
    // until their own closing.
    const DbResultat pendantes = c.executer(
        QStringLiteral("SELECT * FROM corrections_stock WHERE caisse_id = :c ORDER BY id"), {{"c", caisseId}});
    constexpr int nEntete = int(std::size(kChampsEntete));
    for (const DbLigne& row : pendantes.lignes) {
        const qint64 id = lecture::entier(row, {"id"});
        const Montant ecart = lecture::montant(row, {"ecart_financier"});
        SqlParams p;
        // Copies the header as read, then sets the closing, the register and the amount.
        // created_at is kept, so the verification still matches its balance, whose rows are not
        // touched here.
        copier(row, kChampsEntete, nEntete, p);
        p.insert(QStringLiteral("arret_id"), arretId);
        p.insert(QStringLiteral("caisse_id"), caisseId);
        p.insert(QStringLiteral("ecart_financier"), ecart);
        const DbResultat h =
            c.executer(QStringLiteral("INSERT INTO corrections_stock_historique (arret_id, %1) VALUES (:arret_id, %2)")
                           .arg(kColonnesEntete, placeholders(kChampsEntete, nEntete)),
                       p);
        const qint64 hid = qint64(h.dernierId);
        // Must come before the header is deleted below. The lines go from the pending id to the
        // one the history table has just given.
        deplacerLignes(c, "corrections_stock_lignes", "corrections_stock_historique_lignes", id, hid);
        // Judged by the count: a verification that another post moved or cancelled meanwhile is not
        // counted twice.
        if (c.executer(QStringLiteral("DELETE FROM corrections_stock WHERE id = :id"), {{"id", id}}).lignesAffectees !=
            1)
            throw ErreurMetier(QStringLiteral("La vérification du stock #%1 n'est plus en attente.").arg(id));
        total += ecart;
    }
    // The sum of the differences handed over, 0 when nothing was pending. It covers exactly the
    // rows moved, because a row that could not be deleted raises an exception and undoes the whole
    // transaction.
    return total;
}

// For a caller without a transaction of its own: opens one around the same work, so that a failure
// on one verification leaves none of them moved.
Montant CorrectionStockService::consommerPourArret(DatabaseService& db, qint64 caisseId, qint64 arretId) {
    return db.transaction([&](SqlExecuteur& c) { return consommerPourArret(c, caisseId, arretId); });
}

// The reverse of consommerPourArret: each verification of the cancelled closing becomes pending
// again, under a new id. Stocks and balances do not change, since consuming it had not changed
// them either.
void CorrectionStockService::restaurerPourArretAnnule(SqlExecuteur& c, qint64 arretId) {
    const DbResultat historique = c.executer(
        QStringLiteral("SELECT * FROM corrections_stock_historique WHERE arret_id = :a ORDER BY id"), {{"a", arretId}});
    constexpr int nEntete = int(std::size(kChampsEntete));
    for (const DbLigne& row : historique.lignes) {
        const qint64 hid = lecture::entier(row, {"id"});
        SqlParams p;
        // arret_id is not among the copied fields, so the link to the cancelled closing
        // disappears. The original created_at and author are kept, and _annuler needs both to find
        // the balance and to check who may undo it.
        copier(row, kChampsEntete, nEntete, p);
        const DbResultat r = c.executer(QStringLiteral("INSERT INTO corrections_stock (%1) VALUES (%2)")
                                            .arg(kColonnesEntete, placeholders(kChampsEntete, nEntete)),
                                        p);
        const qint64 id = qint64(r.dernierId);
        deplacerLignes(c, "corrections_stock_historique_lignes", "corrections_stock_lignes", hid, id);
        // Exactly one header must go. If another transaction has already restored it, the
        // exception takes back the copy just inserted, so the verification does not become pending
        // twice.
        if (c.executer(QStringLiteral("DELETE FROM corrections_stock_historique WHERE id = :id"), {{"id", hid}})
                .lignesAffectees != 1)
            throw ErreurMetier(QStringLiteral("La vérification du stock #%1 a déjà été restaurée.").arg(hid));
    }
}

// Same work in a transaction of its own, for a caller that has none open: either all the
// verifications of the closing come back or none does.
void CorrectionStockService::restaurerPourArretAnnule(DatabaseService& db, qint64 arretId) {
    db.transaction([&](SqlExecuteur& c) { restaurerPourArretAnnule(c, arretId); });
}
