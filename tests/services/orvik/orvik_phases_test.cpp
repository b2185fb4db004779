// The phases of the legacy import, from a prepared document into the real server: what each writes,
// what it skips, the marks that keep a second run from writing twice, and the accounts it creates.

#include "../cases/session_de_test.h"

#include "platform/bcrypt.h"
#include "platform/installation.h"
#include "services/auth/auth_service.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"
#include "services/orvik/orvik_import_service.h"
#include "support/db/base_de_test.h"
#include "support/installation_test.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using testsupport::BaseDeDonneesTest;

namespace {

// A small legacy shop.
const char* kBoutique = R"({
 "familles":["Bières"],
 "fournisseurs":[{"NomF":"SOLIBRA"}],
 "clients":[{"NomClient":"Maquis 2000"},{"NomClient":"Bar Tanti"}],
 "tarifs":[{"Désignation":"Flag 65cl","Prix_Achat":"450","Prix_unitaire":"600","Qté_Boutique":"10","Qté_Magasin":"50"},
           {"Désignation":"Coca 33cl","Prix_unitaire":"400","Qté_Boutique":"abc"}],
 "credits_clients":[{"NomClient":"maquis 2000","Reste":"2500"},{"NomClient":"Maquis 2000","Reste":"900"},
                    {"NomClient":"","Reste":"300"},{"NomClient":null,"Reste":"700"},{"NomClient":"Nouveau","Reste":"100"}],
 "credits_fournisseurs":[{"NomFournisseurs":"SOLIBRA","Reste":"15000"},{"NomFournisseurs":"Inconnu SA","Reste":"0"}],
 "avoirs":[{"NomClient":"","MontantAvoir":"1000","IdOperation":"77"},{"NomClient":"Bar Tanti","MontantAvoir":"500","IdOperation":null}],
 "depenses_caisse":[{"Date":"3/5/2021 00:00:00","Categorie":"Transport","Designation":"Taxi","Montant":"2000","N°Piece":"P1"},
                    {"Date":"3/5/2021 00:00:00","Categorie":"Transport","Designation":"Taxi","Montant":"2000","N°Piece":"P1"},
                    {"Date":"2021-03-05","Categorie":"X","Designation":"Mauvaise date","Montant":"10","N°Piece":""},
                    {"Date":"3/6/2021","Categorie":"X","Designation":"Zéro","Montant":"0","N°Piece":""}],
 "depenses_comptables":[{"Date":"3/5/2021 00:00:00","Categorie":"Transport","Designation":"Taxi","Montant":"2000","N°Piece":"P1"}],
 "retraits_def":[{"IdRetrait":"1","Operateur":"Awa","DateRetrait":"3/5/2021 00:00:00"},
                 {"IdRetrait":"2","Operateur":"Awa","DateRetrait":"3/5/2021 00:00:00"}],
 "defectueux":[{"IdRetrait":"1","Désignation":"Flag 65cl","Quantité":"2","Prix_unitaire":"600"},
               {"IdRetrait":"2","Désignation":"Inconnu","Quantité":"1"},
               {"IdRetrait":"9","Désignation":"Coca 33cl","Quantité":"1","Operateur":"Ali","DateRetrait":"3/6/2021"}],
 "commandes_fournisseur":[{"IdOperation":"5","DateOperation":"3/4/2021","HeureOperation":"12/30/1899 09:00:00","NomF":"Brassivoire","TotalPaiement":"9000","Emb12":"2","Emb16":"0","Emb24":"1,4","Stockage":"Magasin"}],
 "achats":[{"IdCommande":"5","Désignation":"Flag 65cl","Quantité":"20","Prix_unitaire":"450","Prix_total":"9000"},
           {"IdCommande":"5","Désignation":"Absent","Quantité":"1"}],
 "corrections":[{"IdCorrection":"3","DateCorrection":"3/7/2021","HeureCorrection":"12/30/1899 18:00:00","Caissier":"","Operateur":"Moussa"}],
 "corrections_detail":[{"IdOperation":"3","Désignation":"Flag 65cl","QteAv":"3"},{"IdOperation":"3","Désignation":"Coca 33cl","QteAv":"-2"},
                       {"IdOperation":"3","Désignation":"Flag 65cl","QteAv":"0"},{"IdOperation":"99","Désignation":"Flag 65cl","QteAv":"1"}],
 "operations":[{"IdOperation":"77","DateOperation":"3/5/2021","HeureOperation":"12/30/1899 14:35:00","NomClient":"Maquis 2000","TotalPaiement":"1800"},
               {"IdOperation":"78","DateOperation":"3/5/2021","HeureOperation":"12/30/1899 15:00:00","NomClient":"Passant","TotalPaiement":"0"},
               {"IdOperation":"80","DateOperation":"3/6/2021","HeureOperation":"12/30/1899 10:00:00","NomClient":"","TotalPaiement":"600"},
               {"IdOperation":"80","DateOperation":"3/6/2021","HeureOperation":"12/30/1899 10:00:00","NomClient":"","TotalPaiement":"600"}],
 "ventes":[{"IdOperation":"77","Désignation":"Flag 65cl","Quantité":"2","Prix_unitaire":"600","Prix_total":"1200"},
           {"IdOperation":"77","Désignation":"Coca 33cl","Quantité":"1","Prix_unitaire":"400","Prix_total":"400"},
           {"IdOperation":"77","Désignation":"Absent","Quantité":"1","Prix_unitaire":"200","Prix_total":"200"},
           {"IdOperation":"78","Désignation":"Flag 65cl","Quantité":"1","Prix_unitaire":"0","Prix_total":"0"},
           {"IdOperation":"80","Date_vente":"3/6/2021 00:00:00","Désignation":"Flag 65cl","Quantité":"1","Prix_unitaire":"600","Prix_total":"600"},
           {"IdOperation":"81","Date_vente":"3/6/2021 00:00:00","Désignation":"Coca 33cl","Quantité":"1","Prix_unitaire":"400","Prix_total":"400"}],
 "remboursements_clients":[{"IdPaiement":"1","DateOperation":"3/8/2021","HeureOperation":"12/30/1899 11:00:00","NomClient":"Maquis 2000","MontantPaye":"1000"},
                           {"IdPaiement":"2","NomClient":"Fantôme","MontantPaye":"0"}],
 "remboursements_fournisseurs":[{"IdPaiement":"4","DateOperation":"3/8/2021","NomFournisseurs":"SOLIBRA","MontantPaye":"5000"}],
 "arrets":[{"IdArret":"12","Date_Arret":"3/5/2021","Vendeur":"","Administrateur":"","Mt_VenteB":"10000","Mt_VenteR":"0","Mt_CreditsRecouv":"1000","Mt_Ajout":"0","Mt_AvoirsCrees":"0","Mt_AvoirsPayes":"500","Mt_Retour":"0","Mt_RetourBoisson":"0","Mt_Depenses":"2000","Mt_Caisse":"8500","Mt_VenteCredit":"0","ManqueCorrection":"100","SurplusCorrection":"300"},
           {"IdArret":"123","Date_Arret":"3/6/2021","Vendeur":"Awa","Administrateur":"Chef","Mt_VenteB":"5000","Mt_Caisse":"5000"},
           {"IdArret":"","Date_Arret":"3/7/2021"}],
 "serveurs":[{"Serveur":"Koffi","CodeServeur":"7"},{"Serveur":"Yao","CodeServeur":"07"},{"Serveur":"Équipe Nuit","CodeServeur":""}],
 "personnel":[{"Nom_Prenoms":"KONE Awa Marie","Fonction":"Caissière"},{"Nom_Prenoms":"Bamba Ali","Fonction":"SUPERVISEUR"}],
 "utilisateurs":[{"UserName":"Gérant Principal","UserLogin":"gerant","Password":"secret1","UserSecurity":"2","Affectation":""},
                 {"UserName":"Caisse Une","UserLogin":"caisse","Password":"","UserSecurity":"3","Affectation":"Caisse 1"},
                 {"UserName":"Koffi","UserLogin":"koffi","Password":"x","UserSecurity":"1"},
                 {"UserName":"Patron","UserLogin":"admin","Password":"p","UserSecurity":"1"}],
 "niveaux_securite":[{"SecurityID":"1","SecurityLevel":"Super Admin"},{"SecurityID":"2","SecurityLevel":"Responsable stock"},
                     {"SecurityID":"3","SecurityLevel":"Caissier"}],
 "consignations":[{"IdOperation":"12","DateOperation":"3/5/2021","HeureOperation":"12/30/1899 20:00:00","NomClient":"","Operateur":"Awa"},
                  {"IdOperation":"13","DateOperation":"3/5/2021","HeureOperation":"12/30/1899 21:00:00","NomClient":"Maquis 2000","Operateur":""}],
 "consignations_lignes":[{"IdOperation":"12","Désignation":"Flag 65cl","Quantité":"4","Prix_unitaire":"600"},
                         {"IdOperation":"13","Désignation":"Coca 33cl","Quantité":"2","Prix_unitaire":"400"}],
 "consignations_actives":[{"IdOperation":"12"}],
 "deconsignations":[{"IdOperation":"13","DateOperation":"3/9/2021","HeureOperation":"12/30/1899 08:00:00","Operateur":"Ali"}]
})";

// Who imports: the shop's administrator holding every right, or a manager with the role's defaults;
// `plus` and `moins` add rights to them or take some away.
class SessionImporteur : public SessionDeTest {
public:
    // The base is initialised before the member, so `role` is still intact when `droitsDe` reads
    // it and is moved only afterwards. The removal comes last: a right in both `plus` and `moins`
    // is taken away.
    explicit SessionImporteur(QString role, const QSet<int>& plus = {}, const QSet<int>& moins = {})
        : SessionDeTest(1, (droitsDe(role) + plus) - moins), role_(std::move(role)) {}
    QString role() const override { return role_; }
    bool estAdmin() const override { return role_ == u"admin"; }
    // Holds for both roles used here, administrator and manager.
    bool estGerantOuAdmin() const override { return true; }

private:
    // Static because it runs while the base is being built, before this object's own members
    // exist.
    static QSet<int> droitsDe(const QString& role) {
        // The import right is put in whatever the role's defaults say, since each scenario has to
        // get as far as the phases.
        QSet<int> d{codeDroit(Droit::importTolvane)};
        // Tries each code from 1 to 1999: those under 100 are asked as modules and the rest as
        // detailed rights. A new right with a code of 2000 or more would be missed.
        for (int c = 1; c < 2000; ++c)
            if (c < 100 ? AuthService::moduleParDefaut(role, c) : AuthService::sousDroitParDefaut(role, c)) d << c;
        return d;
    }
    QString role_;
};

// Each test gets its own copy of the parsed shop in `doc_` and can change it before calling
// `importer`.
class OrvikPhasesTest : public BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        // Skipping in the base leaves only the base's SetUp, so the flag is tested again.
        if (IsSkipped()) return;
        // The phases that create accounts need this default password for people who have none in
        // the document.
        ASSERT_TRUE(testsupport::ecrireFichierInstallation(R"({"mot_de_passe_defaut": "482915"})"));
        doc_ = QJsonDocument::fromJson(QByteArray(kBoutique)).object();
        // A typing error in the literal above gives an empty object; stopping here avoids a long
        // series of misleading zeros later.
        ASSERT_FALSE(doc_.isEmpty());
    }
    void TearDown() override {
        // Runs after a skipped SetUp too. The settings file is shared by the tests of the process,
        // so it must not stay for the next one.
        testsupport::effacerFichierInstallation();
        BaseDeDonneesTest::TearDown();
    }
    OrvikImportResult importer(const OrvikImportOptions& o = {}) { return importerPar(session_, o); }
    OrvikImportResult importerPar(const SessionUtilisateur& session, const OrvikImportOptions& o = {}) {
        // The reader's path and the password's path lead nowhere on purpose: the import works from
        // the document in memory and has no need to start the reader.
        OrvikImportService s(db(), session, QStringLiteral("/nonexistent"), QStringLiteral("/nonexistent"));
        const auto r = s.importer(doc_, o);
        // This is the error that stops a whole run. What goes wrong with one row is found in its
        // phase's result and does not appear here.
        EXPECT_FALSE(r.erreur.has_value()) << r.erreur.value_or(QString()).toStdString();
        return r;
    }
    // Looks a phase up by the label shown in the report. An unknown label marks the test as failed
    // and returns an empty result, so the caller goes on; without that mark, a misspelt label
    // would satisfy the checks that expect 0.
    static ImportResult phase(const OrvikImportResult& r, const QString& libelle) {
        for (const auto& [l, res] : r.parPhase)
            if (l == libelle) return res;
        ADD_FAILURE() << libelle.toStdString();
        return {};
    }
    // The default importer holds an administrator's rights, so a refusal in a test comes from a
    // session it made itself.
    SessionImporteur session_{QStringLiteral("admin")};
    QJsonObject doc_;
};

TEST_F(OrvikPhasesTest, DonneesDeBase) {
    const auto r = importer();
    EXPECT_EQ(valeur("SELECT CONCAT(prix_achat, '/', pv_standard, '/', stock_actuel, '/', stock_magasin, '/', unite) "
                     "FROM tarifs WHERE nom = 'Flag 65cl'"),
              QStringLiteral("450.00/600.00/10.000/50.000/unité"));
    // The shop quantity is "abc" in the document: an unreadable number becomes 0 and the product
    // is still created.
    EXPECT_EQ(valeur("SELECT stock_actuel FROM tarifs WHERE nom = 'Coca 33cl'"), QStringLiteral("0.000"));
    // Logins from the waiters' codes, made unique; the name when there is no code.
    EXPECT_EQ(valeur("SELECT GROUP_CONCAT(login ORDER BY id) FROM utilisateurs WHERE role = 'serveur'"),
              QStringLiteral("srv.7,srv.07,equipe.nuit"));
    const QString hash = valeur("SELECT mot_de_passe FROM utilisateurs WHERE login = 'srv.7'");
    // The prefix of a bcrypt hash of cost 10. A hash is salted, so it is checked by verification
    // below and not compared with a fixed text.
    EXPECT_TRUE(hash.startsWith(QStringLiteral("$2a$10$")));
    EXPECT_TRUE(bcrypt::verifier(installation::motDePasseDefaut(), hash));
    // Staff: supervisors left out, the name split at the capitals.
    EXPECT_EQ(valeur("SELECT CONCAT(nom, '|', prenom, '|', poste) FROM employes"),
              QStringLiteral("KONE|Awa Marie|Caissière"));
    // Bamba Ali, the supervisor, is counted as skipped and not as an error.
    EXPECT_EQ(phase(r, "Personnel").ignores, 1);
    // Users: roles from the labels, a waiter's name makes a duplicate, a taken login gets a number.
    EXPECT_EQ(valeur("SELECT role FROM utilisateurs WHERE login = 'gerant'"), QStringLiteral("gerant"));
    // Level 3 is labelled "Caissier" in the document's own table of levels; the role follows from
    // that label.
    EXPECT_EQ(valeur("SELECT role FROM utilisateurs WHERE nom = 'Caisse Une'"), QStringLiteral("caissier"));
    // Level 1, "Super Admin", gives the administrator's role. The login "admin" is already in use
    // in the test base, so this account becomes "admin2".
    EXPECT_EQ(valeur("SELECT CONCAT(role, '/', login) FROM utilisateurs WHERE nom = 'Patron'"),
              QStringLiteral("admin/admin2"));
    // Koffi: the waiters' phase has already created an account with that name.
    EXPECT_EQ(phase(r, "Utilisateurs").ignores, 1);
    EXPECT_TRUE(bcrypt::verifier(QStringLiteral("secret1"),
                                 valeur("SELECT mot_de_passe FROM utilisateurs WHERE login = 'gerant'")));
    // The document gives this user a blank password, so the installation's default is used in its
    // place.
    EXPECT_TRUE(bcrypt::verifier(installation::motDePasseDefaut(),
                                 valeur("SELECT mot_de_passe FROM utilisateurs WHERE nom = 'Caisse Une'")));
    // The assignment "Caisse 1" is not turned into a link to a till.
    EXPECT_EQ(valeur("SELECT IFNULL(caisse_id, 'aucune') FROM utilisateurs WHERE nom = 'Caisse Une'"),
              QStringLiteral("aucune"));
}

TEST_F(OrvikPhasesTest, SoldesEtRemboursements) {
    // A client with a balance of its own before the import, to show that the old credit is added
    // and does not replace it: 10000 + 2500 = 12500. The second row for that client, 900, must
    // stay out.
    sql("INSERT INTO clients (nom, solde, actif) VALUES ('Maquis 2000', 10000, 1)");
    const auto r = importer();
    // The legacy balance is added once, whatever the case of the name; the repayment is history only.
    EXPECT_EQ(valeur("SELECT CONCAT(solde, '/', credit_import_applique) FROM clients WHERE nom = 'Maquis 2000'"),
              QStringLiteral("12500.00/1"));
    // Rows without a client's name go to "Ordinaire". The first one, 300, is applied; the next,
    // 700, finds that client already marked.
    EXPECT_EQ(valeur("SELECT solde FROM clients WHERE nom = 'Ordinaire'"), QStringLiteral("300.00"));
    // A credit for an unknown name creates the client with that balance.
    EXPECT_EQ(valeur("SELECT solde FROM clients WHERE nom = 'Nouveau'"), QStringLiteral("100.00"));
    // Maquis 2000, Ordinaire and Nouveau.
    EXPECT_EQ(phase(r, "Crédits clients").inseres, 3);
    // The 900 and the 700, each a second credit for a client that has already received one.
    EXPECT_EQ(phase(r, "Crédits clients").ignores, 2);
    // The repayment of 5000 in the document does not lower this balance; it is written as history
    // only.
    EXPECT_EQ(valeur("SELECT solde_credit FROM fournisseurs WHERE nom = 'SOLIBRA'"), QStringLiteral("15000.00"));
    // A balance of 0 is no reason to create a supplier.
    EXPECT_EQ(compter("fournisseurs", "nom = 'Inconnu SA'"), 0);
    // The reference built from the payment's id, TOLVANE-RC-1, is kept in the notes, and the row
    // carries the old date instead of the day of the import.
    EXPECT_EQ(valeur("SELECT CONCAT(montant, '|', notes, '|', created_at) FROM versements_client"),
              QStringLiteral("1000.00|Import TOLVANE — Réf. import: TOLVANE-RC-1|2021-03-08 11:00:00"));
    // The same rule for a repayment of 0: it writes nothing and creates no client.
    EXPECT_EQ(compter("clients", "nom = 'Fantôme'"), 0);
    // Suppliers' payments have a column for the reference, so it is stored there and not in the
    // notes.
    EXPECT_EQ(valeur("SELECT CONCAT(type, '|', montant, '|', ref_source) FROM fournisseur_transactions"),
              QStringLiteral("paiement|5000.00|TOLVANE-RF-4"));
    // Credit notes: "Ordinaire" without a name, the legacy number kept, the sale's date when known.
    EXPECT_EQ(valeur("SELECT CONCAT(client_nom, '|', numero_ticket, '|', created_at) FROM avoirs WHERE montant = 1000"),
              QStringLiteral("Ordinaire|77|2021-03-05 14:35:00"));
    // No legacy number was given, so the column stays null; no number is made up.
    EXPECT_EQ(valeur("SELECT IFNULL(numero_ticket, 'aucun') FROM avoirs WHERE client_nom = 'Bar Tanti'"),
              QStringLiteral("aucun"));
    // A note that names no legacy sale is dated at the end of the old history (the last closing's
    // day here), never on the import day.
    EXPECT_EQ(valeur("SELECT created_at FROM avoirs WHERE client_nom = 'Bar Tanti'"),
              QStringLiteral("2021-03-07 23:59:59"));
    EXPECT_EQ(compter("avoirs", "created_at >= CURDATE()"), 0);

    // A second run adds nothing.
    const auto r2 = importer();
    // The mark `credit_import_applique` holds on the second run. Without it the balance would grow
    // to 15000.
    EXPECT_EQ(valeur("SELECT solde FROM clients WHERE nom = 'Maquis 2000'"), QStringLiteral("12500.00"));
    EXPECT_EQ(compter("avoirs"), 2);
    EXPECT_EQ(compter("versements_client"), 1);
    EXPECT_EQ(compter("fournisseur_transactions"), 1);
    // The phase still runs and reports; it simply finds each credit note already there.
    EXPECT_EQ(phase(r2, "Avoirs clients").inseres, 0);
}

TEST_F(OrvikPhasesTest, DepensesCorrectionsEtArrets) {
    const auto r = importer();
    // Listed twice in one table: once; in both tables: once of each type. The legacy day is kept.
    EXPECT_EQ(compter("depenses"), 2);
    EXPECT_EQ(valeur("SELECT GROUP_CONCAT(CONCAT(type, '@', created_at) ORDER BY type) FROM depenses"),
              QStringLiteral("caisse@2021-03-05 00:00:00,comptable@2021-03-05 00:00:00"));
    // The repeated taxi, the date that is not in the month/day/year form, and the amount of 0.
    EXPECT_EQ(phase(r, "Dépenses").ignores, 3);

    // A positive difference of 3 is read as stock missing, so the movement is a withdrawal of 3.
    // The reference joins the correction's id and the product's name, since one correction can
    // hold several products.
    EXPECT_EQ(valeur("SELECT CONCAT(quantite, '|', motif, '|', reference, '|', created_at) FROM mouvements_stock "
                     "WHERE type_mouvement = 'inventaire' AND reference = 'TOLVANE-COR-3-Flag 65cl'"),
              QStringLiteral("3.000|Correction stock — Retrait (manquant) (import TOLVANE) — Moussa|TOLVANE-COR-3-Flag "
                             "65cl|2021-03-07 18:00:00"));
    // The opposite sign, -2: the quantity is written as 2 and the direction is carried by the
    // wording alone.
    EXPECT_EQ(
        valeur("SELECT CONCAT(quantite, '|', motif) FROM mouvements_stock WHERE reference = 'TOLVANE-COR-3-Coca 33cl'"),
        QStringLiteral("2.000|Correction stock — Ajout (excédent) (import TOLVANE) — Moussa"));
    // This line's correction, 99, has no header in the document. It is kept all the same, without
    // the operator's name at the end.
    EXPECT_EQ(valeur("SELECT motif FROM mouvements_stock WHERE reference = 'TOLVANE-COR-99-Flag 65cl'"),
              QStringLiteral("Correction stock — Retrait (manquant) (import TOLVANE)"));
    // The line whose difference is 0.
    EXPECT_EQ(phase(r, "Corrections de stock").ignores, 1);
    // The stock itself is not changed by history.
    EXPECT_EQ(valeur("SELECT stock_actuel FROM tarifs WHERE nom = 'Flag 65cl'"), QStringLiteral("10.000"));

    // The figures of closing 12 agree: sales of 10000 and 1000 of recovered credit make 11000;
    // less 2000 of expenses and 500 of paid credit notes, that leaves the 8500 of the till, so the
    // gap is 0. The surplus of 300 less the shortage of 100 gives 200. The period covers the whole
    // day because the old closing has only a date.
    EXPECT_EQ(
        valeur("SELECT CONCAT(periode_debut, '|', periode_fin, '|', sys_especes, '|', ecart_especes, '|', "
               "manque_surplus_stock, '|', sys_mobile, '|', notes) FROM caisses_arrets WHERE notes LIKE '%ARR-12'"),
        QStringLiteral("2021-03-05 00:00:00|2021-03-05 23:59:59|11000.00|0.00|200.00|0.00|Import TOLVANE — Réf. "
                       "import: TOLVANE-ARR-12"));
    // The seller and the administrator are named when the document has them; both are blank for
    // closing 12, whose notes go straight to the reference.
    EXPECT_EQ(valeur("SELECT notes FROM caisses_arrets WHERE notes LIKE '%ARR-123'"),
              QStringLiteral("Import TOLVANE — Vendeur: Awa — Administrateur: Chef — Réf. import: TOLVANE-ARR-123"));
    // The third closing has an empty id, and without one no reference could be made to recognise
    // it on a later run.
    EXPECT_EQ(phase(r, "Arrêts de caisse").ignores, 1);
}

TEST_F(OrvikPhasesTest, UnArretDeReference12NEstPasPrisPour123) {
    // Starts with all phases off. The products have to be on as well, because the lines of the
    // consignations are matched to products by name.
    OrvikImportOptions seuls = OrvikImportOptions::tous(false);
    seuls.arretsCaisse = true;
    seuls.consignations = true;
    seuls.produits = true;
    // The whole document is put aside: the first run sees just the records numbered 123, the
    // second the complete lists.
    QJsonObject d = doc_;
    doc_.insert("arrets", QJsonArray{d.value("arrets").toArray().at(1)});  // 123 only
    doc_.insert("consignations", QJsonArray{QJsonObject{{"IdOperation", "123"}, {"NomClient", "X"}}});
    doc_.insert("consignations_lignes",
                QJsonArray{QJsonObject{{"IdOperation", "123"}, {"Désignation", "Flag 65cl"}, {"Quantité", "1"}}});
    // Leaves TOLVANE references ending in 123 in the base. A search for 12 that accepted the start
    // of a longer number would then take 12 as already imported.
    importer(seuls);
    doc_ = d;
    auto r = importer(seuls);
    EXPECT_EQ(phase(r, "Arrêts de caisse").inseres, 1);  // 12 is new
    EXPECT_EQ(phase(r, "Arrêts de caisse").ignores, 2);  // 123 again, and the empty id
    // 12 and 13. Record 123 is not in the complete document, so it is neither added nor skipped
    // here.
    EXPECT_EQ(phase(r, "Consignations").inseres, 2);
    r = importer(seuls);
    EXPECT_EQ(phase(r, "Arrêts de caisse").inseres, 0);
    EXPECT_EQ(phase(r, "Consignations").inseres, 0);
    // Closings 123 and 12, after three runs.
    EXPECT_EQ(compter("caisses_arrets"), 2);
}

TEST_F(OrvikPhasesTest, Historique) {
    const auto r = importer();
    // Sale 77: linked to its client, two known lines of three, one cash payment of the total.
    const QString f77 = valeur("SELECT id FROM folios WHERE created_at = '2021-03-05 14:35:00'");
    // The next queries all use this id, and with an empty one they would report something
    // misleading.
    ASSERT_FALSE(f77.isEmpty());
    // The total is the header's 1800, even though the lines written below make 1200 + 400: the 200
    // of the unknown product remain in the total. The cached name is null because the sale is
    // linked to a real client.
    EXPECT_EQ(
        valeur("SELECT CONCAT(statut, '|', montant_total, '|', mode_paiement, '|', IFNULL(client_nom_cache, '-'), "
               "'|', client_id = (SELECT id FROM clients WHERE nom = 'Maquis 2000')) FROM folios WHERE id = :id",
               {{"id", f77}}),
        QStringLiteral("ferme|1800.00|cash|-|1"));
    EXPECT_EQ(compter("folio_lignes", "folio_id = :id", {{"id", f77}}), 2);
    EXPECT_EQ(valeur("SELECT CONCAT(montant, '/', mode_reglement) FROM paiements WHERE folio_id = :id", {{"id", f77}}),
              QStringLiteral("1800.00/cash"));
    // Sale 78: no account of that name: the name is kept, nobody created, no payment at 0.
    const QString f78 = valeur("SELECT id FROM folios WHERE created_at = '2021-03-05 15:00:00'");
    // Just the opposite of sale 77: no link, and the name is kept as text so that the history can
    // still show it.
    EXPECT_EQ(valeur("SELECT CONCAT(IFNULL(client_id, '-'), '|', client_nom_cache) FROM folios WHERE id = :id",
                     {{"id", f78}}),
              QStringLiteral("-|Passant"));
    EXPECT_EQ(compter("paiements", "folio_id = :id", {{"id", f78}}), 0);
    EXPECT_EQ(compter("clients", "nom = 'Passant'"), 0);
    // Sale 80 has two headers and 81 none: their lines become folios of their own at midnight.
    EXPECT_EQ(compter("folios", "created_at = '2021-03-06 00:00:00'"), 2);
    // The payment of sale 77. The sales made from lines without a usable header get none.
    EXPECT_EQ(compter("paiements"), 1);
    const auto h = phase(r, "Historique de vente");
    // Sales 77, 78, 80 and 81: the two rebuilt from their lines count like the others.
    EXPECT_EQ(h.inseres, 4);
    EXPECT_EQ(h.ignores, 0);

    // Defective withdrawals: one withdrawal for the matched group, one for the orphan, none for unknown products.
    EXPECT_EQ(compter("retraits_defectueux"), 2);
    EXPECT_EQ(valeur("SELECT CONCAT(quantite, '|', reference, '|', created_at) FROM mouvements_stock WHERE "
                     "type_mouvement = 'defectueux' AND reference LIKE 'TOLVANE-DEF-1-%'"),
              QStringLiteral("2.000|TOLVANE-DEF-1-Flag 65cl|2021-03-05 00:00:00"));
    // Withdrawal 9 has no header: the person and the date come from the line itself. The join also
    // proves that the movement is attached to its withdrawal.
    EXPECT_EQ(valeur("SELECT agent_texte FROM retraits_defectueux r JOIN mouvements_stock m ON m.retrait_id = r.id "
                     "WHERE m.reference = 'TOLVANE-DEF-9-Coca 33cl'"),
              QStringLiteral("Ali"));

    // Supplier order: the supplier created, the crates only in the notes, every quantity received.
    EXPECT_EQ(valeur("SELECT notes FROM approvisionnements"),
              QStringLiteral("Import TOLVANE — Emb12: 2, Emb24: 1 — Stockage: Magasin — Réf. import: TOLVANE-CF-5"));
    // In the notes read above, the crate count "1,4" became 1 and the count of 0 was left out.
    // Here the ordered and the received quantities are equal, because an old order is taken as
    // fully delivered.
    EXPECT_EQ(valeur("SELECT CONCAT(quantite, '/', qte_recue) FROM lignes_approvisionnement"),
              QStringLiteral("20.000/20.000"));
    // This supplier is not in the document's list of suppliers; the order alone brings it in.
    EXPECT_EQ(compter("fournisseurs", "nom = 'Brassivoire'"), 1);

    // Consignations: 12 still held raises the set-aside stock; 13 is withdrawn at its withdrawal.
    EXPECT_EQ(valeur("SELECT stock_reserve FROM tarifs WHERE nom = 'Flag 65cl'"), QStringLiteral("4.000"));
    // As for credits, a consignation without a client's name goes to "Ordinaire".
    EXPECT_EQ(valeur("SELECT client_nom FROM avoirs_boissons_consignations WHERE notes LIKE '%CONS-12'"),
              QStringLiteral("Ordinaire"));
    // The date and the person are those of the withdrawal, 9 March and Ali, not those of the
    // deposit on 5 March. The quantity taken equals the whole deposit of 2, so nothing is still
    // held.
    EXPECT_EQ(valeur("SELECT CONCAT(c.quantite, '|', c.agent_texte, '|', c.created_at, '|', a.quantite_consommee) "
                     "FROM avoirs_boissons_consommations c JOIN avoirs_boissons a ON a.id = c.avoir_boisson_id"),
              QStringLiteral("2.000|Ali|2021-03-09 08:00:00|2.000"));
    // Number 12 is in the list of active consignations and must have no withdrawal.
    EXPECT_EQ(compter("avoirs_boissons_consommations"), 1);

    // Again: nothing new.
    const auto r2 = importer();
    // Each phase finds its own records again on the second run, including the sales that have no
    // header.
    EXPECT_EQ(phase(r2, "Historique de vente").inseres, 0);
    EXPECT_EQ(phase(r2, "Commandes fournisseur").inseres, 0);
    EXPECT_EQ(phase(r2, "Retraits défectueux").inseres, 0);
    EXPECT_EQ(phase(r2, "Consignations").inseres, 0);
    // Still the four sales of the first run.
    EXPECT_EQ(compter("folios"), 4);
}

TEST_F(OrvikPhasesTest, UneLigneEnErreurNArretePasSaPhase) {
    // A date the server refuses fails that expense only.
    QJsonArray dep = doc_.value("depenses_caisse").toArray();
    // The date has the right shape, so the conversion lets it through as "2021-13-45"; it is the
    // server that rejects it, which is the failure wanted here.
    dep.append(
        QJsonObject{{"Date", "13/45/2021"}, {"Categorie", "X"}, {"Designation", "Date folle"}, {"Montant", "5"}});
    // `toArray` gave a copy, so the longer list has to be put back into the document.
    doc_.insert("depenses_caisse", dep);
    const auto r = importer();
    const auto d = phase(r, "Dépenses");
    // Fatal, because the first error is read on the next line.
    ASSERT_EQ(d.erreurs.size(), 1);
    EXPECT_TRUE(d.erreurs.first().startsWith(QStringLiteral("Date folle : "))) << d.erreurs.first().toStdString();
    // The same two expenses as in a run without the added row.
    EXPECT_EQ(d.inseres, 2);
}

// Names that carry printer commands (ESC p opens the drawer, GS V cuts) are refused, each with its
// sentence, and never written; the rest of their phase goes in.
TEST_F(OrvikPhasesTest, UnNomAvecUnCaractereDeControleEstRefuseSansEtreEcrit) {
    // The characters are joined one at a time because the code needs real ESC, NUL and EM
    // characters inside the name.
    const QString tiroir = QStringLiteral("Flag") + QChar(0x1b) + QStringLiteral("p") + QChar(0) + QChar(0x19);
    const QString coupe = QStringLiteral("Bar") + QChar(0x1d) + QStringLiteral("V");
    // Adds one row to a list of the document. The array read is a copy, hence the insertion at the
    // end.
    const auto ajouter = [&](const char* liste, const QJsonValue& v) {
        QJsonArray a = doc_.value(QLatin1String(liste)).toArray();
        a.append(v);
        doc_.insert(QLatin1String(liste), a);
    };
    ajouter("tarifs", QJsonObject{{"Désignation", tiroir}, {"Prix_unitaire", "600"}});
    ajouter("clients", QJsonObject{{"NomClient", coupe}});
    ajouter("fournisseurs", QJsonObject{{"NomF", coupe}});
    ajouter("familles", tiroir);
    // SOLIBRA itself exists, but the name with the extra character must not be matched to it nor
    // create another supplier.
    ajouter("remboursements_fournisseurs", QJsonObject{{"IdPaiement", "5"},
                                                       {"DateOperation", "3/8/2021"},
                                                       {"NomFournisseurs", QStringLiteral("SOLIBRA") + QChar(0x1b)},
                                                       {"MontantPaye", "100"}});
    const auto r = importer();
    // In the report each control character is shown as a space. "Flag", ESC, "p", NUL and EM
    // therefore read "Flag p" with two spaces after it, followed by the separator. The code given
    // is that of the first such character, U+001B, even when the name has several.
    for (const auto& [libelle, attendu] :
         {std::pair{"Produits", "Flag p   : Nom : caractère de contrôle interdit (U+001B)."},
          std::pair{"Clients", "Bar V : Nom : caractère de contrôle interdit (U+001D)."},
          std::pair{"Fournisseurs", "Bar V : Nom : caractère de contrôle interdit (U+001D)."},
          std::pair{"Catégories", "Flag p   : Nom : caractère de contrôle interdit (U+001B)."},
          std::pair{"Remboursements fournisseurs", "SOLIBRA  : Nom : caractère de contrôle interdit (U+001B)."}}) {
        SCOPED_TRACE(libelle);
        // The complete list is compared, so each of these phases must report this one error and no
        // other.
        EXPECT_EQ(phase(r, QString::fromUtf8(libelle)).erreurs, QStringList{QString::fromUtf8(attendu)});
    }
    // The two ordinary products.
    EXPECT_EQ(phase(r, "Produits").inseres, 2);
    // Asks the server itself, so a name cleaned only in the report would still be found here.
    for (const char* table : {"tarifs", "clients", "fournisseurs", "categories"})
        EXPECT_EQ(compter(table, "nom REGEXP '[[:cntrl:]]'"), 0) << table;
}

TEST_F(OrvikPhasesTest, SansMotDePasseParDefautAucunCompteSansMotDePasseNEstCree) {
    // Replaces the file written by SetUp with one whose default password is empty.
    testsupport::effacerFichierInstallation();
    ASSERT_TRUE(testsupport::ecrireFichierInstallation(R"({"mot_de_passe_defaut": ""})"));
    const auto r = importer();
    EXPECT_EQ(phase(r, "Serveurs").inseres, 0);
    // None of the three waiters has a password in the document, so each one is an error of the
    // report instead of an account with an empty password.
    EXPECT_EQ(phase(r, "Serveurs").erreurs.size(), 3);
    // This user's password is blank in the document, so it depends on the default as the waiters
    // do.
    EXPECT_EQ(compter("utilisateurs", "nom = 'Caisse Une'"), 0);
    EXPECT_EQ(compter("utilisateurs", "login = 'gerant'"), 1);  // its own password
}

// Whoever made the file knows the passwords it gives: every imported account, its own password or the
// default one, chooses a new one at its first sign-in, and only once.
TEST_F(OrvikPhasesTest, ToutCompteImporteDoitChangerSonMotDePasse) {
    importer();
    AuthService auth(db());
    // This account came in without a password, so it opens with the installation's default one.
    const ResultatAuth r = auth.connecter(QStringLiteral("caisse"), installation::motDePasseDefaut());
    ASSERT_TRUE(r.success) << r.message.toStdString();
    EXPECT_TRUE(auth.doitChangerMotDePasse());
    // A new service for each sign-in, so that no state of the previous session can answer for this
    // one.
    AuthService auth2(db());
    ASSERT_TRUE(auth2.connecter(QStringLiteral("gerant"), QStringLiteral("secret1")).success);
    // Having received its own password from the document does not exempt the account.
    EXPECT_TRUE(auth2.doitChangerMotDePasse());
    // A session saved before the change and read again keeps the demand.
    EXPECT_EQ(auth2.verifierSession(), AuthService::Verification::confirmee);
    EXPECT_TRUE(auth2.doitChangerMotDePasse());
    // The one call in this test that lifts the demand; signing in and checking the session leave
    // it in place.
    ASSERT_TRUE(auth2.forcerChangementMdp(QStringLiteral("choisi-par-moi")).success);
    EXPECT_FALSE(auth2.doitChangerMotDePasse());
    // Signing in through another service shows that the change was stored with the account and not
    // just in the memory of `auth2`.
    AuthService auth3(db());
    ASSERT_TRUE(auth3.connecter(QStringLiteral("gerant"), QStringLiteral("choisi-par-moi")).success);
    EXPECT_FALSE(auth3.doitChangerMotDePasse());
    // The accounts of the users page are not concerned.
    EXPECT_EQ(compter("utilisateurs", "doit_changer_mdp = 1 AND nom = 'Administrateur'"), 0);
}

// The import right alone does not create sign-in accounts: without the right to create users the
// phase writes none, says so, and the other phases run.
TEST_F(OrvikPhasesTest, SansLeDroitDeCreerDesComptesLesUtilisateursNeSontPasImportes) {
    // An administrator with all the role's default rights but this one, so the missing right alone
    // explains the result.
    const auto r = importerPar(SessionImporteur(QStringLiteral("admin"), {}, {codeDroit(Droit::nouvelUtilisateur)}));
    EXPECT_EQ(compter("utilisateurs", "nom IN ('Patron', 'Gérant Principal', 'Caisse Une')"), 0);
    const ImportResult u = phase(r, "Utilisateurs");
    EXPECT_EQ(u.inseres, 0);
    // The four users of the document, Koffi included, are counted as skipped.
    EXPECT_EQ(u.ignores, 4);
    // The missing right is told as a remark, not as an error: nothing went wrong with the rows
    // themselves.
    EXPECT_TRUE(u.erreurs.isEmpty());
    EXPECT_EQ(u.remarques,
              QStringList{QStringLiteral(
                  "Comptes non importés : il faut aussi le droit « Nouvel utilisateur » pour créer des comptes.")});
    EXPECT_GT(phase(r, "Catégories").inseres, 0);
    // The waiters have a phase of their own, which this right does not hold back.
    EXPECT_EQ(phase(r, "Serveurs").inseres, 3);
}

// The file's accounts go through the users page's rule: a manager importing it cannot make an
// administrator, so "Patron" comes in as a manager and the report says so; nothing else changes.
TEST_F(OrvikPhasesTest, UnGerantNeCreePasDAdministrateur) {
    // With the waiters' phase off, no account named Koffi exists beforehand, so he is a new user
    // here and not a duplicate.
    OrvikImportOptions seuls = OrvikImportOptions::tous(false);
    seuls.utilisateurs = true;
    const auto r =
        importerPar(SessionImporteur(QStringLiteral("gerant"), {codeDroit(Droit::nouvelUtilisateur)}), seuls);
    EXPECT_EQ(valeur("SELECT CONCAT(role, '/', login) FROM utilisateurs WHERE nom = 'Patron'"),
              QStringLiteral("gerant/admin2"));
    EXPECT_EQ(valeur("SELECT role FROM utilisateurs WHERE login = 'gerant'"), QStringLiteral("gerant"));
    EXPECT_EQ(valeur("SELECT role FROM utilisateurs WHERE nom = 'Caisse Une'"), QStringLiteral("caissier"));
    // The base's own administrator is left out of the count; no other may have appeared.
    EXPECT_EQ(compter("utilisateurs", "role = 'admin' AND nom <> 'Administrateur'"), 0);
    const ImportResult u = phase(r, "Utilisateurs");
    // Koffi and Patron both have level 1 in the document. The list is in parentheses because the
    // preprocessor would otherwise take the comma between its braces for a separator of the
    // macro's arguments.
    EXPECT_EQ(
        u.remarques,
        (QStringList{
            QStringLiteral("Koffi : rôle « Administrateur » que vous ne pouvez pas donner, importé comme « Gérant »"),
            QStringLiteral(
                "Patron : rôle « Administrateur » que vous ne pouvez pas donner, importé comme « Gérant »")}));
    EXPECT_TRUE(u.erreurs.isEmpty());
    // The lowered role does not stop the import: all four users are written, the two remarks
    // notwithstanding.
    EXPECT_EQ(u.inseres, 4);
}

// An importer who may give no role at all (the import right and the right to create accounts alone)
// creates no account: each is an error of the report, and the rest of the run goes on.
TEST_F(OrvikPhasesTest, SansRoleADonnerAucunCompteNEstCree) {
    // Categories are switched on beside the users to have a phase that must still succeed.
    OrvikImportOptions seuls = OrvikImportOptions::tous(false);
    seuls.utilisateurs = true;
    seuls.categories = true;
    // The plain test session is used instead of SessionImporteur, which would add the rights and
    // the role of a manager or an administrator.
    const auto r =
        importerPar(SessionDeTest(1, {codeDroit(Droit::importTolvane), codeDroit(Droit::nouvelUtilisateur)}), seuls);
    EXPECT_EQ(compter("utilisateurs", "nom IN ('Patron', 'Gérant Principal', 'Caisse Une', 'Koffi')"), 0);
    const ImportResult u = phase(r, "Utilisateurs");
    EXPECT_EQ(u.inseres, 0);
    // One error for each user. Fatal, because the first is read just below.
    ASSERT_EQ(u.erreurs.size(), 4);
    // Level 2, "Responsable stock", stands for the manager's role. No lower role is tried here,
    // unlike the import by a manager, where the administrators came in as managers.
    EXPECT_EQ(u.erreurs.first(),
              QStringLiteral("Gérant Principal : rôle « Gérant » que vous ne pouvez pas donner, compte non importé"));
    EXPECT_GT(phase(r, "Catégories").inseres, 0);
}

// Only sales: one header sale and orphan lines, for the batching of the history phase.
class OrvikVentesTest : public OrvikPhasesTest {
protected:
    // Replaces the two sales lists and keeps the rest of the shop. The products' phase must run
    // too, as the sales' lines are matched to products by name.
    OrvikImportResult importerVentes(const char* json) {
        const QJsonObject v = QJsonDocument::fromJson(QByteArray(json)).object();
        doc_.insert("operations", v.value("operations"));
        doc_.insert("ventes", v.value("ventes"));
        OrvikImportOptions o = OrvikImportOptions::tous(false);
        o.produits = o.historiqueVentes = true;
        return importer(o);
    }
};

TEST_F(OrvikVentesTest, DeuxLignesOrphelinesIdentiquesSurUneBaseDejaVendueNeFontQuUneVente) {
    // The base already holds a sale, dated before the imported ones and unrelated to them: its
    // presence must not change how the repeated lines are recognised.
    sql("INSERT INTO folios (statut, montant_total, created_at) VALUES ('ferme', 100, '2020-01-01 10:00:00')");
    // Operation 90 has no header, and its two lines are the same in all respects.
    const auto r = importerVentes(R"({"operations":[], "ventes":[
      {"IdOperation":"90","Date_vente":"3/6/2021 00:00:00","Désignation":"Flag 65cl","Quantité":"1","Prix_total":"800"},
      {"IdOperation":"90","Date_vente":"3/6/2021 00:00:00","Désignation":"Flag 65cl","Quantité":"1","Prix_total":"800"}]})");
    const auto h = phase(r, "Historique de vente");
    // The first line makes the sale and the second is counted as skipped, although nothing of this
    // import was in the base when the run began.
    EXPECT_EQ(h.inseres, 1);
    EXPECT_EQ(h.ignores, 1);
    EXPECT_EQ(compter("folios", "created_at = '2021-03-06 00:00:00'"), 1);
    // 800 and not 1600: the repeated line was not added to the sale either.
    EXPECT_EQ(valeur("SELECT SUM(montant) FROM folio_lignes"), QStringLiteral("800.00"));
}

TEST_F(OrvikVentesTest, UneVenteDontUneLigneEstRefuseeEstUneErreurPasUnImport) {
    // The second sale's line is beyond what its column stores: the server refuses it in the batch.
    const auto r = importerVentes(R"({"operations":[
      {"IdOperation":"95","DateOperation":"3/5/2021","HeureOperation":"12/30/1899 09:00:00","TotalPaiement":"600"},
      {"IdOperation":"96","DateOperation":"3/5/2021","HeureOperation":"12/30/1899 10:00:00","TotalPaiement":"600"}],
     "ventes":[
      {"IdOperation":"95","Désignation":"Flag 65cl","Quantité":"1","Prix_unitaire":"600","Prix_total":"600"},
      {"IdOperation":"96","Désignation":"Flag 65cl","Quantité":"1e20","Prix_unitaire":"600","Prix_total":"600"},
      {"IdOperation":"96","Désignation":"Coca 33cl","Quantité":"1e20","Prix_unitaire":"400","Prix_total":"400"}]})");
    // Sale 95 is sound. Both lines of sale 96 have a quantity of 1e20, a readable number that the
    // column cannot hold.
    const auto h = phase(r, "Historique de vente");
    EXPECT_EQ(h.inseres, 1);
    // Sale 96 is neither imported nor skipped: it appears among the errors alone.
    EXPECT_EQ(h.ignores, 0);
    // One error for each refused line, each starting with the number of its sale.
    ASSERT_EQ(h.erreurs.size(), 2);
    for (const auto& e : h.erreurs) EXPECT_TRUE(e.startsWith(QStringLiteral("96 : "))) << e.toStdString();
    // What was written for it stays, as for any record that fails half-way.
    EXPECT_EQ(compter("folios"), 2);
    // The single line of sale 95.
    EXPECT_EQ(compter("folio_lignes"), 1);
}

}  // namespace
