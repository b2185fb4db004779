/*
 * Prepares the database for stock tests, inserts the rows they start from and reads back the
 * columns they check. Inserts and reads go straight to SQL rather than through StockService, so a
 * test compares what the service did with what the tables hold. The usual path is SetUp, then the
 * creer helpers, whose returned ids go to the service, then the readers on those same ids.
 */
#include "stock_fixture.h"

namespace stocktest {

namespace {

// Tables of the sale area that the product-flow report reads. The installation creates them; until
// this checkout has them, the tests stand in with the columns they use.
const char* const kTablesVoisines[] = {
    "CREATE TABLE IF NOT EXISTS folios (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, "
    "type_folio VARCHAR(20) NOT NULL DEFAULT 'commande', statut VARCHAR(20) NOT NULL DEFAULT 'ferme', "
    "cree_par INT NULL, montant_total DECIMAL(14,2) NOT NULL DEFAULT 0, "
    "created_at DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP) "
    "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci",
    "CREATE TABLE IF NOT EXISTS folio_lignes (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, folio_id INT NOT NULL, "
    "boisson_id INT NOT NULL, type VARCHAR(20) NOT NULL DEFAULT 'boisson', description VARCHAR(255) NULL, "
    "quantite DECIMAL(14,3) NOT NULL DEFAULT 0, qte_livree DECIMAL(14,3) NOT NULL DEFAULT 0, "
    "prix_unitaire DECIMAL(14,2) NOT NULL DEFAULT 0, montant DECIMAL(14,2) NOT NULL DEFAULT 0, "
    "vente_en_lot TINYINT(1) NOT NULL DEFAULT 0) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci",
};

}  // namespace

void StockTest::SetUp() {
    BaseDeDonneesTest::SetUp();
    // A skip or a fatal failure in the base SetUp returns from that function alone, so without
    // this check the table statements would still run here.
    if (IsSkipped() || HasFatalFailure()) return;
    // IF NOT EXISTS makes this repeatable before each test and leaves a table that is already
    // there with its own columns.
    for (const char* ddl : kTablesVoisines) sql(QString::fromLatin1(ddl));
}

// Quantities and prices are bound as text, so a decimal reaches its column without passing through
// a double.
qint64 StockTest::creerProduit(const ProduitTest& p) {
    return qint64(
        sql(QStringLiteral("INSERT INTO tarifs (nom, categorie, stock_actuel, stock_magasin, qte_par_casier, "
                           "prix_achat, pv_standard, emballage_id, actif) VALUES (:nom, :cat, :stock, :magasin, "
                           ":casier, :pa, :pv, :emb, :actif)"),
            {{"nom", p.nom},
             {"cat", p.categorie},
             {"stock", p.stock},
             {"magasin", p.magasin},
             {"casier", p.casier},
             {"pa", p.prixAchat},
             {"pv", p.pv},
             {"emb", p.emballage},
             {"actif", p.actif}})
            .dernierId);
}

qint64 StockTest::creerFournisseur(const QString& nom, const QString& solde) {
    return qint64(sql(QStringLiteral("INSERT INTO fournisseurs (nom, solde_credit) VALUES (:nom, :solde)"),
                      {{"nom", nom}, {"solde", solde}})
                      .dernierId);
}

// The login is both names joined in lower case: "Awa" and "Diop" give "awadiop". Two users with
// the same names therefore share a login.
qint64 StockTest::creerUtilisateur(const QString& prenom, const QString& nom, const QString& role) {
    return qint64(sql(QStringLiteral("INSERT INTO utilisateurs (prenom, nom, login, mot_de_passe, role, actif) "
                                     "VALUES (:prenom, :nom, :login, 'x', :role, 1)"),
                      {{"prenom", prenom}, {"nom", nom}, {"login", (prenom + nom).toLower()}, {"role", role}})
                      .dernierId);
}

qint64 StockTest::creerEmballage(const QString& nom, const QString& enMagasin) {
    const qint64 id =
        qint64(sql(QStringLiteral("INSERT INTO emballages (nom) VALUES (:nom)"), {{"nom", nom}}).dernierId);
    // Without a quantity no stock_emballages row exists, which differs from "0", where a row
    // holding zero is written.
    if (!enMagasin.isEmpty())
        sql(QStringLiteral("INSERT INTO stock_emballages (emballage_id, qte_magasin) VALUES (:e, :q)"),
            {{"e", id}, {"q", enMagasin}});
    return id;
}

Quantite StockTest::stock(qint64 produitId) {
    return q(QStringLiteral("SELECT stock_actuel FROM tarifs WHERE id = :id"), {{"id", produitId}});
}
// Both stocks sit on the same tarifs row: a "boutique" count corrects stock_actuel, a "magasin"
// count corrects stock_magasin.
Quantite StockTest::magasin(qint64 produitId) {
    return q(QStringLiteral("SELECT stock_magasin FROM tarifs WHERE id = :id"), {{"id", produitId}});
}
Montant StockTest::prixAchat(qint64 produitId) {
    return m(QStringLiteral("SELECT prix_achat FROM tarifs WHERE id = :id"), {{"id", produitId}});
}
Montant StockTest::solde(qint64 fournisseurId) {
    return m(QStringLiteral("SELECT solde_credit FROM fournisseurs WHERE id = :id"), {{"id", fournisseurId}});
}

}  // namespace stocktest
