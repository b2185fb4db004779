/*
 * Counts and deletes duplicate rows left by an import, and empties whole tables. Listing, analysis
 * and deletion each check the support right before anything else. A deletion runs in one
 * transaction that first passes through garderCaisses, and an error in it is logged and thrown on
 * to the caller. Emptying also needs a written backup before its transaction starts. Duplicates
 * are handled for a fixed list of tables, whose filter and key columns build the SQL both of the
 * count and of the deletion.
 */
#include "services/donnees/nettoyage_service.h"

#include "platform/journal.h"
#include "services/caisse/ecriture_caisse.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"

#include <QSet>

namespace {

const QString kRefusVidage = QStringLiteral("Le vidage de tables est réservé au compte de support.");

// A name as a quoted identifier; the names come from our list or the server's own catalogue.
QString identifiantSql(const QString& nom) {
    // A backtick inside the name is doubled so that it cannot end the identifier early: a`b
    // becomes `a``b`.
    QString n = nom;
    n.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + n + QLatin1Char('`');
}

// The same text serves as select list and as GROUP BY, so both name the same columns in the same
// order.
QString colonnesCle(const TableNettoyable& t, const QString& alias = {}) {
    QStringList c;
    for (const QString& k : t.colonnesCle)
        c << (alias.isEmpty() ? QString() : alias + QLatin1Char('.')) + identifiantSql(k);
    return c.join(QStringLiteral(", "));
}

// Reads one count from the first row. No row, or a text that is not a whole number, gives 0.
qint64 nombreLu(const DbResultat& r, const QString& colonne) {
    if (r.lignes.isEmpty()) return 0;
    bool ok = false;
    const qint64 n = r.lignes.first().texte(colonne).toLongLong(&ok);
    return ok ? n : 0;
}

// Rows a register's session counts are deleted only while no register is being closed, with every
// register held until the deletion is committed: no closing reads totals half emptied.
void garderCaisses(SqlExecuteur& c, const QStringList& tables) {
    // The registers are locked only if at least one table is among caisse::tablesDesSessions().
    // Call this inside the transaction and before its first DELETE: when a closing is under way
    // the exception then leaves nothing half done.
    bool comptees = false;
    for (const QString& t : tables) comptees = comptees || caisse::tablesDesSessions().contains(t);
    if (!comptees) return;
    if (const auto cloture = caisse::verrouillerCaisses(c))
        throw CaisseVerrouilleeException(
            QStringLiteral("La caisse « %1 » est en cours de clôture par %2 : rien n'a été supprimé. Réessayez une "
                           "fois l'arrêt de caisse terminé.")
                .arg(cloture->caisse, cloture->par));
}

}  // namespace

// The condition carries its own operator, so the result reads like notes LIKE 'Import TOLVANE%',
// or a.notes LIKE … with the alias "a". Column and condition go into the SQL unquoted and must
// come from the fixed list.
QString TableNettoyable::filtre(const QString& alias) const {
    return (alias.isEmpty() ? QString() : alias + QLatin1Char('.')) + colonneFiltre + QLatin1Char(' ') + condition;
}

// The filter limits duplicate handling to rows marked by the import, and two such rows are
// duplicates when all their key columns are equal. A key column left out here would make more rows
// count as equal, and so be deleted. The list is static, so references to its entries stay valid
// after the call.
const QList<TableNettoyable>& NettoyageService::tablesNettoyables() {
    static const QList<TableNettoyable> tables = {
        {QStringLiteral("caisses_arrets"),
         QStringLiteral("Arrêts de caisse"),
         QStringLiteral("notes"),
         QStringLiteral("LIKE 'Import TOLVANE%'"),
         {QStringLiteral("periode_debut"), QStringLiteral("sys_especes"), QStringLiteral("cnt_especes"),
          QStringLiteral("sys_mobile"), QStringLiteral("sys_carte"), QStringLiteral("sys_virement"),
          QStringLiteral("sys_credit")}},
        {QStringLiteral("approvisionnements"),
         QStringLiteral("Commandes fournisseur"),
         QStringLiteral("notes"),
         QStringLiteral("LIKE 'Import TOLVANE%'"),
         {QStringLiteral("fournisseur_id"), QStringLiteral("montant_total"), QStringLiteral("date_livraison")}},
        {QStringLiteral("versements_client"),
         QStringLiteral("Remboursements clients"),
         QStringLiteral("notes"),
         QStringLiteral("LIKE 'Import TOLVANE%'"),
         {QStringLiteral("client_id"), QStringLiteral("montant"), QStringLiteral("created_at")}},
        {QStringLiteral("mouvements_stock"),
         QStringLiteral("Retraits défectueux / Corrections de stock"),
         QStringLiteral("motif"),
         QStringLiteral("LIKE '%import TOLVANE%'"),
         {QStringLiteral("boisson_id"), QStringLiteral("type_mouvement"), QStringLiteral("quantite"),
          QStringLiteral("created_at")}},
        {QStringLiteral("fournisseur_transactions"),
         QStringLiteral("Remboursements fournisseurs"),
         QStringLiteral("motif"),
         QStringLiteral("= 'Import TOLVANE'"),
         {QStringLiteral("fournisseur_id"), QStringLiteral("montant"), QStringLiteral("created_at")}},
    };
    return tables;
}

// An empty sauvegarde is accepted here; emptying is then refused when exigerSauvegarde finds
// nothing to call.
NettoyageService::NettoyageService(DatabaseService& db, const SessionUtilisateur& session,
                                   SauvegardeSecurite sauvegarde)
    : db_(db), session_(session), sauvegarde_(std::move(sauvegarde)) {}

// The match is exact and case-sensitive. A name outside the list throws, so text from the caller
// never reaches the SQL through this path.
const TableNettoyable& NettoyageService::trouver(const QString& table) const {
    for (const TableNettoyable& t : tablesNettoyables())
        if (t.table == table) return t;
    throw ErreurMetier(QStringLiteral("Table non autorisée pour le vidage : ") + table);
}

// No callback, a callback that throws a standard exception, and a missing or empty path all end in
// SauvegardeSecuriteImpossible. The original error goes to the journal only.
QString NettoyageService::exigerSauvegarde() {
    std::optional<QString> chemin;
    try {
        if (sauvegarde_) chemin = sauvegarde_();
    } catch (const std::exception& e) {
        journal::erreur("NettoyageService.sauvegarde", e);
    }
    if (!chemin || chemin->isEmpty()) {
        journal::erreur("NettoyageService.sauvegarde", QStringLiteral("aucune sauvegarde écrite, vidage annulé"));
        throw SauvegardeSecuriteImpossible();
    }
    return *chemin;
}

QList<TableInfo> NettoyageService::listerToutesLesTables() {
    droits::exigerSupport(session_, QStringLiteral("Cet onglet est réservé au compte de support TOLVANE."));
    QList<TableInfo> tables;
    const DbResultat r =
        db_.query(QStringLiteral("SELECT TABLE_NAME AS nom, TABLE_ROWS AS lignes FROM information_schema.TABLES "
                                 "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_TYPE = 'BASE TABLE' ORDER BY TABLE_NAME"));
    for (const DbLigne& l : r.lignes) {
        bool ok = false;
        // TABLE_ROWS is an estimate for InnoDB tables, so this number is an indication and not an
        // exact count. A text that cannot be read as a number gives 0.
        const qint64 n = l.texte(QStringLiteral("lignes")).toLongLong(&ok);
        tables << TableInfo{l.texte(QStringLiteral("nom")), ok ? n : 0};
    }
    return tables;
}

QList<DoublonRapport> NettoyageService::analyser() {
    droits::exigerSupport(session_, QStringLiteral("Cet onglet est réservé au compte de support TOLVANE."));
    QList<DoublonRapport> rapports;
    for (const TableNettoyable& t : tablesNettoyables()) {
        // Groups of 3 and 2 equal rows give n = 2 and excedent = 2 + 1 = 3, one row of each group
        // being kept. SUM over no group is NULL, hence the COALESCE. All arguments go to a single
        // arg call, so the % signs of a filter are not taken for place markers.
        const DbResultat r = db_.query(
            QStringLiteral("SELECT COUNT(*) AS n, COALESCE(SUM(c - 1), 0) AS excedent FROM (SELECT COUNT(*) AS c "
                           "FROM %1 WHERE %2 GROUP BY %3 HAVING c > 1) groupes")
                .arg(identifiantSql(t.table), t.filtre(), colonnesCle(t)));
        rapports << DoublonRapport{t.table, t.libelle, nombreLu(r, QStringLiteral("n")),
                                   nombreLu(r, QStringLiteral("excedent"))};
    }
    return rapports;
}

// Keeps the lowest id of each group: of ids 4, 9 and 12, row 4 stays and two rows are deleted. The
// number returned leaves out the deleted order lines.
qint64 NettoyageService::nettoyerDoublons(const QString& table) {
    droits::exigerSupport(session_, QStringLiteral("Le nettoyage des doublons est réservé au compte de support."));
    const TableNettoyable& t = trouver(table);
    const QString nom = identifiantSql(t.table);
    QStringList egalites;
    // <=> holds two NULLs equal, as GROUP BY does. With = a group whose key contains a NULL would
    // be counted by analyser but never deleted.
    for (const QString& k : t.colonnesCle) egalites << QStringLiteral("a.%1 <=> k.%1").arg(identifiantSql(k));
    try {
        return db_.transaction([&](SqlExecuteur& c) -> qint64 {
            garderCaisses(c, {t.table});
            // The lines go before their orders, because the subquery finds them through the order
            // rows that the next statement removes.
            if (t.table == QLatin1String("approvisionnements")) {
                // Kept ids through a derived table: the server may not read the table it deletes from.
                c.query(QStringLiteral("DELETE FROM lignes_approvisionnement WHERE appro_id IN (SELECT id FROM %1 "
                                       "WHERE %2 AND id NOT IN (SELECT keep_id FROM (SELECT MIN(id) AS keep_id "
                                       "FROM %1 WHERE %2 GROUP BY %3) k))")
                            .arg(nom, t.filtre(), colonnesCle(t)));
            }
            // A row without duplicates joins to its own id and is spared by a.id <> k.keep_id. The
            // filter is repeated on a because a row outside the import may hold the same key
            // values; without it that row would be deleted too.
            const DbResultat r =
                c.query(QStringLiteral("DELETE a FROM %1 a JOIN (SELECT MIN(id) AS keep_id, %2 FROM %1 WHERE %3 "
                                       "GROUP BY %2) k ON %4 WHERE %5 AND a.id <> k.keep_id")
                            .arg(nom, colonnesCle(t), t.filtre(), egalites.join(QStringLiteral(" AND ")),
                                 t.filtre(QStringLiteral("a"))));
            return qint64(r.lignesAffectees);
        });
    } catch (const std::exception& e) {
        journal::erreur("NettoyageService.nettoyerDoublons", e);
        throw;
    }
}

// Deletes every row, whether or not it matches the import filter. The name is checked before the
// backup, so a refused table does not cause one to be written.
Vidage NettoyageService::viderTable(const QString& table) {
    droits::exigerSupport(session_, QStringLiteral("Le vidage complet d'une table est réservé au compte de support."));
    const TableNettoyable& t = trouver(table);
    Vidage v;
    v.sauvegarde = exigerSauvegarde();
    try {
        const qint64 n = db_.transaction([&](SqlExecuteur& c) -> qint64 {
            garderCaisses(c, {t.table});
            if (t.table == QLatin1String("approvisionnements"))
                c.query(QStringLiteral("DELETE FROM lignes_approvisionnement"));
            // DELETE stays within the transaction and reports its row count; TRUNCATE would commit
            // at once on MySQL and end the protection of the register locks.
            return qint64(c.query(QStringLiteral("DELETE FROM %1").arg(identifiantSql(t.table))).lignesAffectees);
        });
        v.lignes.insert(t.table, n);
    } catch (const std::exception& e) {
        journal::erreur("NettoyageService.viderTable", e);
        throw;
    }
    return v;
}

// Accepts any base table of the current database, not just the fixed list. Unknown and repeated
// names are dropped silently, and if none remains an empty Vidage is returned without a backup.
// The tables share one transaction, so they are emptied together or not at all.
Vidage NettoyageService::viderTables(const QStringList& tables) {
    droits::exigerSupport(session_, kRefusVidage);
    QSet<QString> existantes;
    for (const TableInfo& t : listerToutesLesTables()) existantes.insert(t.nom);
    QStringList gardees;
    for (const QString& t : tables)
        if (existantes.contains(t) && !gardees.contains(t)) gardees << t;
    Vidage v;
    if (gardees.isEmpty()) return v;
    v.sauvegarde = exigerSauvegarde();
    try {
        v.lignes = db_.transaction([&](SqlExecuteur& c) {
            garderCaisses(c, gardees);
            QMap<QString, qint64> m;
            for (const QString& t : gardees) {
                // If lignes_approvisionnement is itself requested after approvisionnements, it is
                // already empty at its turn and is reported with 0 rows.
                if (t == QLatin1String("approvisionnements"))
                    c.query(QStringLiteral("DELETE FROM lignes_approvisionnement"));
                m.insert(t, qint64(c.query(QStringLiteral("DELETE FROM %1").arg(identifiantSql(t))).lignesAffectees));
            }
            return m;
        });
    } catch (const std::exception& e) {
        journal::erreur("NettoyageService.viderTables", e);
        throw;
    }
    return v;
}
