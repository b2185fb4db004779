/*
 * Reads and writes suppliers with their credit balance, their crates and their movements, and
 * loads the latest orders. Reads fetch the parent rows first, then the children of all of them in
 * one query, which grouperPar splits by parent. On an existing supplier, balance and crate counts
 * move by a difference computed in SQL instead of being overwritten, so changes made at two
 * stations add up. Writes check the signed-in user's right before touching the database, and a
 * database failure is logged, then rethrown unchanged. Cancelling and resuming an order are handed
 * to StockService, printing to BonCommandePdf.
 */
#include "services/fournisseurs/fournisseur_service.h"

#include "core/utils/horloge.h"
#include "models/lecture_ligne.h"
#include "models/mouvements_stock.h"
#include "core/utils/bornes_saisie.h"
#include "platform/journal.h"
#include "services/commun/database_service.h"
#include "services/fournisseurs/bon_commande_pdf.h"
#include "services/commun/droits_session.h"
#include "services/parametres/parametres_service.h"
#include "services/stock/stock_service.h"

#include <QHash>

namespace {

// The type is stored as this text, and the query in getData that sums payments spells 'paiement'
// out in its SQL: the two must change together.
const QString kTypeDebit = QStringLiteral("debit");
const QString kTypePaiement = QStringLiteral("paiement");

// Rows grouped by one integer column, in the order received.
QHash<qint64, QList<DbLigne>> grouperPar(const DbResultat& r, const QString& colonne) {
    QHash<qint64, QList<DbLigne>> g;
    // The temporary byte array lives until the end of the whole statement, so the pointer taken
    // from it stays valid during the read. The column name has to fit in Latin-1.
    for (const DbLigne& l : r.lignes) g[lecture::entier(l, {colonne.toLatin1().constData()})].append(l);
    return g;
}

}  // namespace

FournisseurService::FournisseurService(DatabaseService& db, const SessionUtilisateur& session, const Horloge& horloge)
    : db_(db), session_(session), horloge_(horloge) {}

// Builds suppliers with their crates, then orders with their lines, crates and amount paid. It is
// all or nothing: a failed query or an unreadable id throws, and no partial list is returned.
DonneesFournisseurs FournisseurService::getData() {
    DonneesFournisseurs d;
    try {
        const DbResultat fr = db_.query(QStringLiteral("SELECT * FROM fournisseurs WHERE actif = 1 ORDER BY nom"));
        for (const DbLigne& l : fr.lignes) {
            // The id is checked before the row is used, because it is the key that attaches the
            // crates below.
            if (!lecture::entierOpt(l, {"id"})) throw ErreurMetier(QStringLiteral("identifiant illisible"));
            d.fournisseurs.append(Fournisseur::fromJson(l));
        }
        if (!d.fournisseurs.isEmpty()) {
            // Rows of a packaging type that no longer exists are left out by the join.
            const DbResultat er = db_.query(
                QStringLiteral("SELECT fe.fournisseur_id, fe.emballage_id, e.nom AS produit_nom, fe.qte_envoyees, "
                               "fe.qte_retournees FROM fournisseur_emballages fe "
                               "JOIN emballages e ON e.id = fe.emballage_id"));
            // The query covers retired suppliers too; their groups are simply not looked up, since
            // the loop walks only the active ones.
            const auto parFournisseur = grouperPar(er, QStringLiteral("fournisseur_id"));
            for (Fournisseur& f : d.fournisseurs)
                for (const DbLigne& l : parFournisseur.value(f.id))
                    f.emballages.append(FournisseurEmballage::fromJson(l));
        }

        // There is no filter on the supplier being active, so orders of a retired supplier still
        // appear under its name. The id breaks ties between orders created at the same instant,
        // which keeps the cut at 100 stable.
        const DbResultat ar =
            db_.query(QStringLiteral("SELECT a.*, COALESCE(f.nom, '') AS fournisseur_nom FROM approvisionnements a "
                                     "LEFT JOIN fournisseurs f ON f.id = a.fournisseur_id "
                                     "ORDER BY a.created_at DESC, a.id DESC LIMIT 100"));
        // Without orders the IN lists below would be empty, which is not valid SQL.
        if (ar.vide()) return d;
        // Two keys are gathered in one pass: lines and crates point to an order by its id,
        // payments by its text reference.
        QList<qint64> ids;
        QList<QString> references;
        for (const DbLigne& l : ar.lignes) {
            const auto id = lecture::entierOpt(l, {"id"});
            if (!id) throw ErreurMetier(QStringLiteral("identifiant illisible"));
            ids.append(*id);
            references.append(mouvements::referenceAppro(*id));
        }
        // The same placeholders and values serve both the lines query and the crates query, so
        // both must keep using listeIds together with pl.
        SqlParams pl;
        const QString listeIds = listeParametres(QStringLiteral("a"), ids, pl);
        // The outer join keeps a line whose product is gone: it comes back with an empty name, the
        // unit "unité" and 0 per crate, and still belongs to its order.
        const DbResultat lr = db_.query(
            QStringLiteral(
                "SELECT l.*, COALESCE(t.nom, '') AS produit_nom, COALESCE(t.unite, 'unité') AS produit_unite, "
                "COALESCE(t.qte_par_casier, 0) AS produit_par_casier, t.prix_achat AS produit_prix_achat "
                "FROM lignes_approvisionnement l LEFT JOIN tarifs "
                "t ON t.id = l.boisson_id "
                "WHERE l.appro_id IN (%1) ORDER BY l.id")
                .arg(listeIds),
            pl);
        const DbResultat embr =
            db_.query(QStringLiteral("SELECT ae.appro_id, ae.emballage_id, e.nom, ae.qte_envoyees, ae.qte_retournees "
                                     "FROM appro_emballages ae JOIN emballages e ON e.id = ae.emballage_id "
                                     "WHERE ae.appro_id IN (%1)")
                          .arg(listeIds),
                      pl);
        // Several payments can settle one order, so they are summed per reference.
        SqlParams pr;
        const QString listeRefs = listeParametres(QStringLiteral("r"), references, pr);
        const DbResultat pay =
            db_.query(QStringLiteral("SELECT ref_source, SUM(montant) AS montant_paye FROM fournisseur_transactions "
                                     "WHERE type = 'paiement' AND ref_source IN (%1) GROUP BY ref_source")
                          .arg(listeRefs),
                      pr);
        const auto lignes = grouperPar(lr, QStringLiteral("appro_id"));
        const auto emballages = grouperPar(embr, QStringLiteral("appro_id"));
        QHash<qint64, QString> payes;
        for (const DbLigne& l : pay.lignes) {
            QString ref = l.texte(QStringLiteral("ref_source"));
            // The order id is read back out of the reference: "APPRO-12" without its first 6
            // characters gives 12. The prefix and that length must match what
            // mouvements::referenceAppro writes. A reference that does not parse is skipped, and
            // its order then shows nothing paid.
            if (!ref.startsWith(QLatin1String("APPRO-"))) continue;
            const auto id = lecture::entierOpt(ref.mid(6));
            if (!id) continue;
            payes.insert(*id, Montant::lireOuZero(l.texte(QStringLiteral("montant_paye"))).texte());
        }
        for (const DbLigne& l : ar.lignes) {
            const qint64 id = lecture::entier(l, {"id"});
            // The amount paid is not a column of the order, so the row is rebuilt with it as one
            // more column and StockAppro::fromJson can read it like the others. An order without
            // payments gets "0"; one without lines or crates gets empty lists.
            QList<std::pair<QString, std::optional<QString>>> paires;
            for (const QString& col : l.colonnes()) paires.append({col, l.valeur(col)});
            paires.append({QStringLiteral("montant_paye"), payes.value(id, QStringLiteral("0"))});
            d.appros.append(StockAppro::fromJson(DbLigne::depuis(paires), lignes.value(id), emballages.value(id)));
        }
        return d;
    } catch (const std::exception& e) {
        journal::erreur("FournisseurService.getData", e);
        throw;
    }
}

// Loads the movements of all suppliers, newest first, then attaches the returned crates. The
// agent's name stored with the movement wins over the one in the user's account, which serves only
// when none was stored.
QList<FournisseurTransaction> FournisseurService::getTransactions() {
    try {
        const DbResultat r = db_.query(QStringLiteral(
            "SELECT t.*, COALESCE(t.agent_nom_cache, u.nom) AS agent_nom, COALESCE(f.nom, '') AS fournisseur_nom "
            "FROM fournisseur_transactions t LEFT JOIN utilisateurs u ON u.id = t.cree_par "
            "LEFT JOIN fournisseurs f ON f.id = t.fournisseur_id ORDER BY t.created_at DESC, t.id DESC"));
        // The clock is read once, so all the rows are read against the same instant.
        const QDateTime maintenant = horloge_.maintenant();
        QList<FournisseurTransaction> out;
        QList<qint64> ids;
        for (const DbLigne& l : r.lignes) {
            out.append(FournisseurTransaction::fromJson(l, maintenant));
            ids.append(out.last().id);
        }
        // Stops here because an empty list of ids would make the IN clause invalid.
        if (out.isEmpty()) return out;
        SqlParams p;
        const DbResultat rr = db_.query(
            QStringLiteral("SELECT r.transaction_id, r.emballage_id, e.nom AS emballage_nom, r.quantite, "
                           "r.valeur_unitaire, r.montant FROM retour_embf r JOIN emballages e ON e.id = r.emballage_id "
                           "WHERE r.transaction_id IN (%1) ORDER BY r.id")
                .arg(listeParametres(QStringLiteral("t"), ids, p)),
            p);
        const auto retours = grouperPar(rr, QStringLiteral("transaction_id"));
        for (FournisseurTransaction& t : out)
            for (const DbLigne& l : retours.value(t.id)) t.retours.append(RetourEmballageF::fromJson(l));
        return out;
    } catch (const std::exception& e) {
        journal::echec("getTransactions", e);
        throw;
    }
}

// The movements of one supplier, without their returned crates. The agent's name comes from the
// user's account as it stands now, or a dash when there is none, and not from the name stored with
// the movement as in getTransactions.
QList<FournisseurTransaction> FournisseurService::getHistorique(qint64 fournisseurId) {
    try {
        const DbResultat r =
            db_.query(QStringLiteral("SELECT t.created_at, t.type, t.montant, t.motif, t.ref_source, "
                                     "COALESCE(u.nom, '–') AS agent_nom FROM fournisseur_transactions t "
                                     "LEFT JOIN utilisateurs u ON u.id = t.cree_par WHERE t.fournisseur_id = :f "
                                     "ORDER BY t.created_at DESC, t.id DESC"),
                      {{QStringLiteral("f"), fournisseurId}});
        const QDateTime maintenant = horloge_.maintenant();
        QList<FournisseurTransaction> out;
        for (const DbLigne& l : r.lignes) out.append(FournisseurTransaction::fromJson(l, maintenant));
        return out;
    } catch (const std::exception& e) {
        journal::erreur("FournisseurService.getHistorique", e);
        throw;
    }
}

// `emballages` holds the counts the user leaves on screen, `charges` those the screen loaded.
// Loaded at 10 and changed to 12, a count moves by +2; if a delivery raised it to 15 meanwhile, it
// ends at 17 and the delivery is kept. A type missing from `charges` counts as loaded at 0, and
// one missing from `emballages` is not touched. It opens no transaction of its own: the caller
// supplies the executor of one.
void FournisseurService::ecrireEmballages(SqlExecuteur& c, qint64 fournisseurId, const QMap<qint64, int>& emballages,
                                          const QMap<qint64, int>& charges) {
    for (auto it = emballages.cbegin(); it != emballages.cend(); ++it) {
        // A new row holds the count as received crates; an existing one moves by what the user changed.
        c.executer(QStringLiteral("INSERT INTO fournisseur_emballages (fournisseur_id, emballage_id, qte_envoyees, "
                                  "qte_retournees) VALUES (:f, :e, :n, 0) ON DUPLICATE KEY UPDATE "
                                  "qte_envoyees = qte_envoyees + :delta"),
                   {{QStringLiteral("f"), fournisseurId},
                    {QStringLiteral("e"), it.key()},
                    {QStringLiteral("n"), it.value()},
                    {QStringLiteral("delta"), qint64(it.value()) - charges.value(it.key(), 0)}});
    }
}

// Creates the supplier when `s.id` is empty and modifies it otherwise, each with its own right.
// The sheet and its crates are written in one transaction.
qint64 FournisseurService::saveFournisseur(const SaisieFournisseur& s) {
    droits::exiger(session_, s.id ? Droit::modifierFournisseur : Droit::nouveauFournisseur,
                   s.id ? QStringLiteral("de modifier un fournisseur") : QStringLiteral("de créer un fournisseur"));
    const QString nom = s.nom.trimmed();
    if (nom.isEmpty()) throw ErreurMetier(QStringLiteral("Le nom du fournisseur est obligatoire."));
    if (const auto refus = bornes::refusControle(QStringLiteral("Nom"), nom)) throw ErreurMetier(*refus);
    // fournisseurs.solde_credit: DECIMAL(14,2)
    if (const auto refus = bornes::refusMontant(QStringLiteral("Crédit"), s.solde, 14)) throw ErreurMetier(*refus);
    // Holds what both statements share; the branch taken adds the balance, as an amount for a new
    // supplier or as a difference for an existing one.
    SqlParams p{{QStringLiteral("nom"), nom},         {QStringLiteral("contact"), s.contact},
                {QStringLiteral("tel"), s.telephone}, {QStringLiteral("email"), s.email},
                {QStringLiteral("adr"), s.adresse},   {QStringLiteral("notes"), s.notes}};
    try {
        const qint64 id = db_.transaction([&](SqlExecuteur& c) -> qint64 {
            qint64 fid = 0;
            // Stays empty for a new supplier, which has no loaded counts to compare with.
            QMap<qint64, int> charges;
            if (!s.id) {
                p.insert(QStringLiteral("solde"), s.solde);
                const DbResultat r = c.executer(
                    QStringLiteral("INSERT INTO fournisseurs (nom, contact, telephone, email, adresse, notes, "
                                   "solde_credit) VALUES (:nom, :contact, :tel, :email, :adr, :notes, :solde)"),
                    p);
                fid = qint64(r.dernierId);
            } else {
                fid = *s.id;
                charges = s.emballagesCharges;
                p.insert(QStringLiteral("id"), fid);
                // Only the user's correction is sent: a balance loaded at 50,000 and corrected to
                // 45,000 gives -5,000. If a debit of 20,000 was recorded in between, the balance
                // goes from 70,000 to 65,000 and the debit is not lost.
                p.insert(QStringLiteral("delta"), s.solde - s.soldeCharge);
                const DbResultat r = c.executer(
                    QStringLiteral("UPDATE fournisseurs SET nom = :nom, contact = :contact, telephone = :tel, "
                                   "email = :email, adresse = :adr, notes = :notes, "
                                   "solde_credit = solde_credit + :delta WHERE id = :id AND actif = 1"),
                    p);
                // A supplier retired since the screen loaded matches no row, and the throw comes
                // before any crate count is written.
                if (r.lignesAffectees == 0) throw ErreurMetier(QStringLiteral("Fournisseur introuvable."));
            }
            ecrireEmballages(c, fid, s.emballages, charges);
            return fid;
        });
        // Written after the transaction has returned, so the journal does not announce a supplier
        // whose writing failed.
        journal::ecrire(
            (s.id ? QStringLiteral("✓ Fournisseur modifié: ID=") : QStringLiteral("✓ Fournisseur créé avec ID: ")) +
            QString::number(id));
        return id;
    } catch (const std::exception& e) {
        journal::echec("Erreur saveFournisseur", e);
        throw;
    }
}

// Changes the crate counts alone, by the same differences as saveFournisseur. `charges` must be
// the counts as loaded: passing an empty map would add the full counts to the existing rows.
void FournisseurService::saveFournisseurEmballages(qint64 fournisseurId, const QMap<qint64, int>& emballages,
                                                   const QMap<qint64, int>& charges) {
    droits::exiger(session_, Droit::modifierFournisseur, QStringLiteral("de modifier un fournisseur"));
    try {
        db_.transaction([&](SqlExecuteur& c) { ecrireEmballages(c, fournisseurId, emballages, charges); });
    } catch (const std::exception& e) {
        journal::echec("saveFournisseurEmballages", e);
        throw;
    }
}

// Records one debit or payment and the crates given back with it. The balance, the movement and
// the returns go into a single transaction, in that order: the balance update proves the supplier
// is active, and the returns need the id of the movement.
void FournisseurService::saveTransaction(qint64 fournisseurId, const QString& type, Montant montant,
                                         const QString& motif, const QList<RetourSaisi>& retours) {
    const qint64 userId =
        droits::exiger(session_, Droit::compteFournisseur, QStringLiteral("d'enregistrer un mouvement fournisseur"));
    if (type != kTypeDebit && type != kTypePaiement)
        throw ErreurMetier(QStringLiteral("Type de mouvement inconnu : %1").arg(type));
    if (montant < Montant()) throw ErreurMetier(QStringLiteral("Montant invalide"));
    // fournisseur_transactions.montant: DECIMAL(14,2)
    if (const auto refus = bornes::refusMontant(QStringLiteral("Montant"), montant, 14)) throw ErreurMetier(*refus);
    // Lines with a quantity of 0 or less do not count as a return, here as in the writing loop
    // below.
    bool avecRetour = false;
    for (const RetourSaisi& r : retours) avecRetour = avecRetour || r.quantite > 0;
    // A zero amount passes only for a payment that brings back at least one crate, that is, a pure
    // return. A debit of 0 is refused even with crates.
    if (montant.estNul() && !(type == kTypePaiement && avecRetour))
        throw ErreurMetier(QStringLiteral("Montant invalide"));
    // The name is copied into the movement, so getTransactions can show who recorded it even if
    // the account is later renamed.
    const QString agent = session_.userNomComplet().trimmed();
    try {
        db_.transaction([&](SqlExecuteur& c) {
            // The amount is stored positive and the type carries the sign. From a balance of
            // 20,000, a payment of 5,000 leaves 15,000 and a debit of 5,000 leaves 25,000.
            const Montant delta = type == kTypePaiement ? -montant : montant;
            const DbResultat maj = c.executer(
                QStringLiteral(
                    "UPDATE fournisseurs SET solde_credit = solde_credit + :delta WHERE id = :id AND actif = 1"),
                {{QStringLiteral("delta"), delta}, {QStringLiteral("id"), fournisseurId}});
            if (maj.lignesAffectees == 0) throw ErreurMetier(QStringLiteral("Fournisseur introuvable."));
            const DbResultat ligne = c.executer(
                QStringLiteral(
                    "INSERT INTO fournisseur_transactions (fournisseur_id, type, montant, motif, ref_source, "
                    "cree_par, agent_nom_cache) VALUES (:f, :type, :montant, :motif, '', :par, :agent)"),
                {{QStringLiteral("f"), fournisseurId},
                 {QStringLiteral("type"), type},
                 {QStringLiteral("montant"), montant},
                 {QStringLiteral("motif"), motif},
                 {QStringLiteral("par"), userId},
                 {QStringLiteral("agent"), nulSiVide(agent)}});
            const qint64 transactionId = qint64(ligne.dernierId);
            // The default reason goes only to the return rows; the movement itself keeps the
            // reason as entered, even empty.
            const QString notes = motif.isEmpty() ? kMotifRetourDefaut : motif;
            for (const RetourSaisi& r : retours) {
                if (r.quantite <= 0) continue;
                // Unlike in ecrireEmballages, the quantity is itself the change, so it is added as
                // it stands: 4 crates already returned and 3 now make 7.
                c.executer(QStringLiteral("INSERT INTO fournisseur_emballages (fournisseur_id, emballage_id, "
                                          "qte_retournees) VALUES (:f, :e, :n) ON DUPLICATE KEY UPDATE "
                                          "qte_retournees = qte_retournees + :n"),
                           {{QStringLiteral("f"), fournisseurId},
                            {QStringLiteral("e"), r.emballageId},
                            {QStringLiteral("n"), r.quantite}});
                // The crate's value is read now and copied into the return row, so a later change
                // of value leaves past returns as they were. A type that is not found counts as 0.
                const DbResultat v = c.executer(QStringLiteral("SELECT valeur FROM emballages WHERE id = :id"),
                                                {{QStringLiteral("id"), r.emballageId}});
                const Montant valeur =
                    v.vide() ? Montant() : Montant::lireOuZero(v.lignes.first().texte(QStringLiteral("valeur")));
                // 3 crates worth 1,500 give 4,500 here. This amount is only recorded: the balance
                // moved by the movement's own amount above, so crates that are to reduce it must
                // already be included there.
                c.executer(QStringLiteral("INSERT INTO retour_embf (fournisseur_id, transaction_id, emballage_id, "
                                          "quantite, valeur_unitaire, montant, notes, cree_par) VALUES (:f, :t, :e, "
                                          ":n, :v, :m, :notes, :par)"),
                           {{QStringLiteral("f"), fournisseurId},
                            {QStringLiteral("t"), transactionId},
                            {QStringLiteral("e"), r.emballageId},
                            {QStringLiteral("n"), r.quantite},
                            {QStringLiteral("v"), valeur},
                            {QStringLiteral("m"), valeur * qint64(r.quantite)},
                            {QStringLiteral("notes"), notes},
                            {QStringLiteral("par"), userId}});
            }
        });
    } catch (const std::exception& e) {
        journal::echec("saveTransaction", e);
        throw;
    }
}

// The supplier is only marked inactive; its orders and movements stay in the database and can
// still be listed.
void FournisseurService::supprimerFournisseur(qint64 fournisseurId) {
    droits::exiger(session_, Droit::supprimerFournisseur, QStringLiteral("de supprimer un fournisseur"));
    qint64 retires = 0;
    try {
        retires = db_.query(QStringLiteral("UPDATE fournisseurs SET actif = 0 WHERE id = :id AND actif = 1"),
                            {{QStringLiteral("id"), fournisseurId}})
                      .lignesAffectees;
    } catch (const std::exception& e) {
        journal::erreur("FournisseurService.supprimerFournisseur", e);
        throw;
    }
    // Tested outside the try block, so retiring a supplier twice is refused with a message without
    // being logged as a database error.
    if (retires == 0) throw ErreurMetier(QStringLiteral("Ce fournisseur n'est plus actif."));
}

// Lists the active, deliverable crate types with stock in the shop, those used by the products of
// the given order lines first, then by name.
QList<EmballageReception> FournisseurService::getEmballagesReception(const QList<qint64>& ligneIds) {
    QList<EmballageReception> out;
    try {
        SqlParams p;
        // An order without lines matches no product.
        const QString ids =
            ligneIds.isEmpty() ? QStringLiteral("NULL") : listeParametres(QStringLiteral("l"), ligneIds, p);
        // The order only sets the flag and the sorting; it filters nothing out. With no lines, IN
        // (NULL) matches no row, so the types still come back, all flagged 0. DISTINCT keeps a
        // type used by several products of the order from appearing several times.
        const DbResultat r = db_.query(
            QStringLiteral("SELECT e.id, e.nom, COALESCE(se.qte_magasin, 0) AS qte_magasin, "
                           "CASE WHEN cmd.emballage_id IS NULL THEN 0 ELSE 1 END AS dans_commande "
                           "FROM emballages e "
                           "LEFT JOIN stock_emballages se ON se.emballage_id = e.id "
                           "LEFT JOIN (SELECT DISTINCT t.emballage_id FROM tarifs t "
                           "JOIN lignes_approvisionnement la ON la.boisson_id = t.id "
                           "WHERE la.id IN (%1) AND t.emballage_id IS NOT NULL) cmd ON cmd.emballage_id = e.id "
                           "WHERE e.actif = 1 AND e.type = 'emballage' AND e.livrable = 1 "
                           "AND COALESCE(se.qte_magasin, 0) > 0 "
                           "ORDER BY dans_commande DESC, e.nom")
                .arg(ids),
            p);
        for (const DbLigne& l : r.lignes) {
            EmballageReception e;
            e.id = lecture::entier(l, {"id"});
            e.nom = lecture::texte(l, {"nom"});
            e.qteMagasin = lecture::quantite(l, {"qte_magasin"});
            e.dansCommande = lecture::entier(l, {"dans_commande"}) == 1;
            out.append(e);
        }
    } catch (const std::exception& e) {
        journal::erreur("FournisseurService.getEmballagesReception", e);
        throw;
    }
    return out;
}

// The path depends on the state held in the order passed in, which is not read again here: a
// received order goes to annulerCommandeRecue, any other to annulerAppro. The caller should
// therefore pass an order loaded recently.
void FournisseurService::annulerCommande(const StockAppro& appro) {
    droits::exiger(session_, Droit::annulerCommande, QStringLiteral("d'annuler une commande"));
    StockService stock(db_, &session_);
    if (appro.estReceptionne())
        stock.annulerCommandeRecue(appro.id);
    else
        stock.annulerAppro(appro.id);
}

void FournisseurService::reprendreCommande(qint64 approId) {
    droits::exiger(session_, Droit::reprendreCommande, QStringLiteral("de reprendre une commande"));
    StockService(db_, &session_).reprendreAppro(approId);
}

// The order prints as it was passed in, while the shop's settings are read at the time of
// printing, so a change of paper format or logo applies to the next document.
QByteArray FournisseurService::bonCommandePdf(const StockAppro& appro) {
    droits::exiger(session_, Droit::imprimerCommandes, QStringLiteral("d'imprimer un bon de commande"));
    return BonCommandePdf::generer(appro, ParametresLecture(db_).getConfig());
}
