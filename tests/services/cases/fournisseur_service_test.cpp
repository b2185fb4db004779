// Supplier records and ledger against the real server: the reads of the supplier screens, the
// supplier form's save, debts and payments with crates handed back, deactivation, the sub-rights of
// every write, and two posts paying one supplier at the same moment.

#include "core/utils/horloge.h"
#include "services/commun/database_service.h"
#include "services/fournisseurs/fournisseur_service.h"
#include "session_de_test.h"
#include "stock_fixture.h"

#include <QScopeGuard>

#include <barrier>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace stocktest;

// As the rights cases further down show, 201 covers debts and payments, 205 creation, 206 changes
// to the record and its crates, 207 deactivation.
const QSet<int> kDroitsFournisseur{201, 205, 206, 207};

// Starts each test with one active supplier owed 10000 and one crate type worth 1500. The supplier
// has no crate row until a test adds one, so both the "row exists" and "row missing" paths can be
// exercised.
class Fournisseurs : public StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        // Covers a fatal failure as well as a skip: neither stops this derived set-up by itself.
        if (IsSkipped() || HasFatalFailure()) return;
        casier = creerEmballage(QStringLiteral("Casier 24"));
        // This value is copied into the return rows, so two crates handed back are worth 3000.
        sql("UPDATE emballages SET valeur = 1500 WHERE id = :id", {{"id", casier}});
        fournisseur = creerFournisseur(QStringLiteral("SOBEBRA"), QStringLiteral("10000"));
    }
    // Writes the counters directly. The number held is sent minus returned, so 8 and 3 mean 5
    // held.
    void emballages(qint64 f, qint64 e, int envoyees, int retournees) {
        sql("INSERT INTO fournisseur_emballages (fournisseur_id, emballage_id, qte_envoyees, qte_retournees) "
            "VALUES (:f, :e, :env, :ret)",
            {{"f", f}, {"e", e}, {"env", envoyees}, {"ret", retournees}});
    }
    // Gives "sent/returned" as text, such as "8/3", so one comparison checks both counters.
    QString comptesCasier() {
        return valeur(
            "SELECT CONCAT(qte_envoyees, '/', qte_retournees) FROM fournisseur_emballages "
            "WHERE fournisseur_id = :f AND emballage_id = :e",
            {{"f", fournisseur}, {"e", casier}});
    }
    // Everything a supplier write may touch.
    QString empreinte() {
        // Compared before and after a call: equal text means nothing tracked has moved. Movements
        // and returns are only counted, so a new row shows but an edit inside one does not.
        // CONCAT_WS skips NULL, so the crate part is simply absent while there is no crate row.
        return valeur(
            "SELECT CONCAT_WS('|', (SELECT GROUP_CONCAT(CONCAT(id, ':', nom, ':', solde_credit, ':', actif) ORDER BY "
            "id) FROM fournisseurs), (SELECT COUNT(*) FROM fournisseur_transactions), (SELECT COUNT(*) FROM "
            "retour_embf), (SELECT GROUP_CONCAT(CONCAT(qte_envoyees, '/', qte_retournees)) FROM "
            "fournisseur_emballages))");
    }

    // User 7 is the author expected in the cree_par columns.
    const SessionDeTest agent_{7, kDroitsFournisseur};
    const HorlogeFixe horloge_{QDateTime(QDate(2024, 6, 3), QTime(9, 0))};
    // Built from agent_ and horloge_, which therefore have to be declared above it.
    FournisseurService fournisseurs{db(), agent_, horloge_};
    qint64 casier = 0;
    qint64 fournisseur = 0;
};

TEST_F(Fournisseurs, SansFournisseurActifLesCommandesSontLues) {
    // Leaves the supplier row in place; only the flag changes, which is why the order can still
    // show its name.
    sql("UPDATE fournisseurs SET actif = 0");
    const qint64 biere = creerProduit({.nom = "Castel"});
    const qint64 avec = service.saveAppro(fournisseur, {{biere, qte(2), fcfa(9600)}}, QString());
    // An order with neither supplier nor lines is accepted and gets an id; its supplier name then
    // reads as empty.
    const qint64 sans = service.saveAppro(std::nullopt, {}, QString());
    ASSERT_TRUE(avec > 0 && sans > 0);
    const DonneesFournisseurs d = fournisseurs.getData();
    EXPECT_TRUE(d.fournisseurs.isEmpty());
    ASSERT_EQ(d.appros.size(), 2);
    // Indexed by id so that the checks do not depend on the order of the list.
    QHash<qint64, StockAppro> parId;
    for (const StockAppro& a : d.appros) parId.insert(a.id, a);
    EXPECT_EQ(parId[avec].fournisseurNom, "SOBEBRA");  // deactivated, still named
    EXPECT_EQ(parId[sans].fournisseurNom, "");
    ASSERT_EQ(parId[avec].lignes.size(), 1);
    EXPECT_EQ(parId[avec].lignes[0].produitNom, "Castel");
    EXPECT_EQ(parId[avec].lignes[0].quantite, qte(2));
}

TEST_F(Fournisseurs, SansCommandeLesSoldesEtEmballagesSontLus) {
    const qint64 palette = creerEmballage(QStringLiteral("Palette"));
    const qint64 disparu = creerEmballage(QStringLiteral("Casier disparu"));
    emballages(fournisseur, casier, 8, 3);
    emballages(fournisseur, palette, 1, 2);
    emballages(fournisseur, disparu, 50, 0);
    // Deleted after its counters were written. Had its 50 units been counted, the total below
    // would be 54.
    sql("DELETE FROM emballages WHERE id = :id", {{"id", disparu}});
    const qint64 autre = creerFournisseur(QStringLiteral("AGB"));
    const DonneesFournisseurs d = fournisseurs.getData();
    EXPECT_TRUE(d.appros.isEmpty());
    ASSERT_EQ(d.fournisseurs.size(), 2);
    // AGB was created second, so coming first shows the sort is not by id.
    EXPECT_EQ(d.fournisseurs[0].id, autre);  // by name
    EXPECT_TRUE(d.fournisseurs[0].emballages.isEmpty());
    const Fournisseur& f = d.fournisseurs[1];
    EXPECT_EQ(f.soldeCredit, fcfa(10000));
    ASSERT_EQ(f.emballages.size(), 2);  // the deleted packaging type is left out
    // 8 - 3 gives 5 held and 1 - 2 gives -1: a type returned in excess lowers the total instead of
    // counting as zero.
    EXPECT_EQ(f.totalEmballagesEnCours(), 5 - 1);
}

TEST_F(Fournisseurs, LePayeNeCompteQueLesPaiementsDeLaCommande) {
    const qint64 biere = creerProduit({.nom = "Castel", .emballage = casier});
    const qint64 id = service.saveAppro(fournisseur, {{biere, qte(2), fcfa(9600)}}, QString());
    ASSERT_GT(id, 0);
    // Payments are tied to an order by this text alone.
    const QString ref = QStringLiteral("APPRO-%1").arg(id);
    // Writes straight to the ledger, so the test can pick references freely.
    const auto ecrire = [&](const char* type, const QString& r, int montant) {
        sql("INSERT INTO fournisseur_transactions (fournisseur_id, type, montant, ref_source) VALUES (:f, :t, :m, :r)",
            {{"f", fournisseur}, {"t", type}, {"m", montant}, {"r", r}});
    };
    // This payment and the next are the two that count: 3000 + 2000 = 5000. Each row after them
    // differs in one respect: the type, a longer reference, the next order's reference, or no
    // reference.
    ecrire("paiement", ref, 3000);
    ecrire("paiement", ref, 2000);
    ecrire("debit", ref, 19200);
    // The extra letter catches a comparison by prefix or by leading number in place of the whole
    // reference.
    ecrire("paiement", ref + QStringLiteral("x"), 700);
    ecrire("paiement", QStringLiteral("APPRO-%1").arg(id + 1), 900);
    ecrire("paiement", QString(), 400);
    sql("INSERT INTO appro_emballages (appro_id, emballage_id, qte_envoyees, qte_retournees) VALUES (:a, :e, 2, 1)",
        {{"a", id}, {"e", casier}});
    const DonneesFournisseurs d = fournisseurs.getData();
    ASSERT_EQ(d.appros.size(), 1);
    EXPECT_EQ(d.appros[0].montantPaye, fcfa(5000));
    ASSERT_EQ(d.appros[0].emballages.size(), 1);
    EXPECT_EQ(d.appros[0].emballages[0].nom, "Casier 24");
    EXPECT_EQ(d.appros[0].emballages[0].qteEnvoyees, qte(2));
}

// --- saveTransaction

struct CasMouvement {
    const char* nom;
    QString type;
    // Whole units; the stored text adds ".00".
    qint64 montant;
    QList<RetourSaisi> retours;  // packaging 0 stands for the test's crate
    bool panne;                  // the crate-return row fails to be written
    qint64 solde;                // expected debt after (starts at 10000)
    QString casier;              // expected counts of the crate ("" no row), starts at 8/3
    // Rows expected in retour_embf: one for a real return, none when the quantity is zero.
    qint64 retoursEcrits;
};

void PrintTo(const CasMouvement& c, std::ostream* os) { *os << c.nom; }

class Mouvements : public Fournisseurs, public ::testing::WithParamInterface<CasMouvement> {};

TEST_P(Mouvements, DetteLivreEtEmballages) {
    const CasMouvement& c = GetParam();
    emballages(fournisseur, casier, 8, 3);
    QList<RetourSaisi> retours;
    for (RetourSaisi r : c.retours) {
        // The case list is built before SetUp creates the crate, so its id is unknown there and is
        // filled in here.
        if (r.emballageId == 0) r.emballageId = casier;
        retours.append(r);
    }
    // Makes the server refuse the crate row, so the save fails partway with a real database error.
    if (c.panne)
        sql("CREATE TRIGGER retour_refuse BEFORE INSERT ON retour_embf FOR EACH ROW "
            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'panne'");
    // Set in all cases; IF EXISTS makes it harmless when no trigger was created. A trigger left
    // behind would break later crate returns.
    const auto retirer = qScopeGuard([this] { sql("DROP TRIGGER IF EXISTS retour_refuse"); });
    // Taken after the crate row is inserted, so that the comparison covers the save alone.
    const QString avant = empreinte();
    bool ok = true;
    try {
        fournisseurs.saveTransaction(fournisseur, c.type, fcfa(c.montant), QStringLiteral("Versement"), retours);
    } catch (const DbErreur&) {
        ok = false;
    }
    EXPECT_EQ(ok, !c.panne);
    // A failed save must undo debt, movement and crates together. The checks below describe a
    // completed save, hence the early return.
    if (c.panne) {
        EXPECT_EQ(empreinte(), avant);
        return;
    }
    EXPECT_EQ(solde(fournisseur), fcfa(c.solde));
    EXPECT_EQ(comptesCasier(), c.casier);
    // The two bars in a row show that ref_source is an empty string: CONCAT_WS would have dropped
    // a NULL along with its separator.
    EXPECT_EQ(valeur("SELECT CONCAT_WS('|', type, montant, motif, ref_source, cree_par, agent_nom_cache) "
                     "FROM fournisseur_transactions"),
              QStringLiteral("%1|%2.00|Versement||7|Awa Diallo").arg(c.type).arg(c.montant));
    EXPECT_EQ(compter("retour_embf"), c.retoursEcrits);
    if (c.retoursEcrits > 0) {
        // Two crates at 1500 make 3000, and the note repeats the movement's reason. The final 1 is
        // the result of the SQL comparison: the return row points to the movement just written.
        EXPECT_EQ(valeur("SELECT CONCAT_WS('|', quantite, valeur_unitaire, montant, notes, cree_par, "
                         "transaction_id = (SELECT id FROM fournisseur_transactions)) FROM retour_embf"),
                  "2.000|1500.00|3000.00|Versement|7|1");
    }
}

// A debit raises the debt (10000 + 2500) and a payment lowers it, even below zero: 10000 - 12000 =
// -2000. Crates move the returned counter (3 + 2 = 5) without touching the debt, which is why
// crates alone leave 10000. A return of zero is ignored and writes no row.
INSTANTIATE_TEST_SUITE_P(
    Cas, Mouvements,
    ::testing::Values(CasMouvement{"dette", "debit", 2500, {}, false, 12500, "8/3", 0},
                      CasMouvement{"paiement", "paiement", 4000, {}, false, 6000, "8/3", 0},
                      CasMouvement{"paiementAuDelaDeLaDette", "paiement", 12000, {}, false, -2000, "8/3", 0},
                      CasMouvement{"paiementAvecCasiers", "paiement", 4000, {{0, 2}}, false, 6000, "8/5", 1},
                      CasMouvement{"casiersSeuls", "paiement", 0, {{0, 2}}, false, 10000, "8/5", 1},
                      CasMouvement{"retourDeZeroIgnore", "paiement", 1000, {{0, 0}}, false, 9000, "8/3", 0},
                      CasMouvement{"panneToutEstDefait", "paiement", 4000, {{0, 2}}, true, 10000, "8/3", 0}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Fournisseurs, RetourDUnEmballageSansLigneNiValeur) {
    const qint64 bidon = creerEmballage(QStringLiteral("Bidon"));
    // The amount may be zero because crates come with it. The supplier has no row for this
    // packaging, so one is created with nothing sent and 3 returned.
    ASSERT_NO_THROW(fournisseurs.saveTransaction(fournisseur, "paiement", Montant(), QString(), {{bidon, 3}}));
    EXPECT_EQ(valeur("SELECT CONCAT(qte_envoyees, '/', qte_retournees) FROM fournisseur_emballages "
                     "WHERE emballage_id = :e",
                     {{"e", bidon}}),
              "0/3");
    // With no value set the return is worth zero, and an empty reason is replaced by a default
    // note.
    EXPECT_EQ(valeur("SELECT CONCAT_WS('|', valeur_unitaire, montant, notes) FROM retour_embf"),
              "0.00|0.00|Retour emballages au paiement");
}

TEST_F(Fournisseurs, MouvementsRefusesSansRienEcrire) {
    const QString avant = empreinte();
    // This type can exist in the ledger, as a later test reads one, but it cannot be entered
    // through this call.
    EXPECT_THROW(fournisseurs.saveTransaction(fournisseur, "annulation", fcfa(10), QString(), {}), ErreurMetier);
    EXPECT_THROW(fournisseurs.saveTransaction(fournisseur, "paiement", fcfa(-10), QString(), {}), ErreurMetier);
    // A payment needs an amount or crates; this one has neither.
    EXPECT_THROW(fournisseurs.saveTransaction(fournisseur, "paiement", Montant(), QString(), {}), ErreurMetier);
    // Unlike a payment, a debit of zero is refused even when crates come with it.
    EXPECT_THROW(fournisseurs.saveTransaction(fournisseur, "debit", Montant(), QString(), {{casier, 2}}), ErreurMetier);
    sql("UPDATE fournisseurs SET actif = 0");
    // A fresh reference point, because the fingerprint includes the active flag that was just
    // changed.
    const QString inactif = empreinte();
    EXPECT_THROW(fournisseurs.saveTransaction(fournisseur, "paiement", fcfa(10), QString(), {}), ErreurMetier);
    EXPECT_THROW(fournisseurs.saveTransaction(fournisseur + 99, "paiement", fcfa(10), QString(), {}), ErreurMetier);
    EXPECT_EQ(empreinte(), inactif);
    // Confirms that the fingerprint does react to a change, without which the equality above would
    // prove nothing.
    EXPECT_NE(avant, inactif);
}

// --- The supplier form's save

TEST_F(Fournisseurs, CreerAvecSesEmballages) {
    SaisieFournisseur s;
    s.nom = QStringLiteral("  Brasseries  ");
    s.telephone = QStringLiteral("90 00 00 00");
    s.solde = fcfa(1500);
    // Crates entered at creation count as sent, with none returned: "4/0".
    s.emballages = {{casier, 4}};
    const qint64 id = fournisseurs.saveFournisseur(s);
    ASSERT_GT(id, 0);
    EXPECT_EQ(valeur("SELECT CONCAT_WS('|', nom, telephone, solde_credit, actif) FROM fournisseurs WHERE id = :id",
                     {{"id", id}}),
              "Brasseries|90 00 00 00|1500.00|1");
    EXPECT_EQ(valeur("SELECT CONCAT(qte_envoyees, '/', qte_retournees) FROM fournisseur_emballages "
                     "WHERE fournisseur_id = :f",
                     {{"f", id}}),
              "4/0");
    EXPECT_EQ(compter("fournisseur_transactions"), 0);  // a debt typed in the form is no movement
}

// A payment recorded on another post after the form was loaded is kept: the form's debt and crates
// are what the user changed, not a figure copied over the newer one.
TEST_F(Fournisseurs, ModifierNEcrasePasUnPaiementArriveEntreTemps) {
    emballages(fournisseur, casier, 8, 3);
    // What the form showed when opened: a debt of 10000 and 5 crates held.
    const Fournisseur charge = fournisseurs.getData().fournisseurs.first();
    // Stands for the other post's payment. The stored debt is now 7000 and the crates 8/4, while
    // the form still holds the older figures.
    ASSERT_NO_THROW(fournisseurs.saveTransaction(fournisseur, "paiement", fcfa(3000), QString(), {{casier, 1}}));

    SaisieFournisseur s;
    s.id = fournisseur;
    s.nom = charge.nom;
    s.contact = QStringLiteral("M. Kossi");
    s.solde = fcfa(12000);  // the user raised it by 2000
    // The loaded figure travels with the entry so the save can work out the change: 12000 - 10000
    // = 2000, added to the stored 7000 to give 9000.
    s.soldeCharge = charge.soldeCredit;
    s.emballages = {{casier, 7}};  // from 5 held to 7
    // Same rule for crates: 7 - 5 adds 2 to the sent counter, 8 to 10, and leaves the returned
    // counter at 4.
    s.emballagesCharges = {{casier, 5}};
    ASSERT_EQ(fournisseurs.saveFournisseur(s), fournisseur);
    EXPECT_EQ(solde(fournisseur), fcfa(10000 - 3000 + 2000));
    EXPECT_EQ(comptesCasier(), "10/4");  // 4 held after the return, plus the 2 added
    EXPECT_EQ(valeur("SELECT contact FROM fournisseurs"), "M. Kossi");

    // Unchanged figures leave the newer ones alone.
    s.solde = s.soldeCharge = fcfa(9000);
    // Entered and loaded figures are equal, so the change to apply is zero.
    s.emballages = s.emballagesCharges = {{casier, 6}};
    ASSERT_EQ(fournisseurs.saveFournisseur(s), fournisseur);
    EXPECT_EQ(solde(fournisseur), fcfa(9000));
    EXPECT_EQ(comptesCasier(), "10/4");
}

TEST_F(Fournisseurs, ModifierUnFournisseurDesactiveEchoue) {
    sql("UPDATE fournisseurs SET actif = 0");
    SaisieFournisseur s;
    s.id = fournisseur;
    s.nom = QStringLiteral("SOBEBRA");
    // Crates are part of the same save, so the refusal must cover them as well as the record.
    s.emballages = {{casier, 3}};
    const QString avant = empreinte();
    EXPECT_THROW(fournisseurs.saveFournisseur(s), ErreurMetier);
    EXPECT_EQ(empreinte(), avant);  // the crates went back with the rest
    // Without an id the same call is a creation; a name made of blanks is empty once trimmed and
    // is refused.
    s.id.reset();
    s.nom = QStringLiteral("   ");
    EXPECT_THROW(fournisseurs.saveFournisseur(s), ErreurMetier);
}

TEST_F(Fournisseurs, UnNomAvecUnCaractereDeControleEstRefuseSansRienEcrire) {
    const QString avant = empreinte();
    SaisieFournisseur s;
    // Holds an escape character and a NUL; the message expected below names the first one met.
    s.nom = QStringLiteral("SOBEBRA") + QChar(0x1b) + QStringLiteral("p") + QChar(0);
    s.emballages = {{casier, 3}};
    // An empty id creates and a filled one modifies: the name check has to stand on both paths.
    for (const std::optional<qint64> cible : {std::optional<qint64>(), std::optional<qint64>(fournisseur)}) {
        s.id = cible;
        try {
            fournisseurs.saveFournisseur(s);
            // Reached only if the save accepts the name; the loop then goes on to the other path.
            ADD_FAILURE() << "accepté";
        } catch (const ErreurMetier& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Nom : caractère de contrôle interdit (U+001B)."));
        }
    }
    EXPECT_EQ(empreinte(), avant);
}

TEST_F(Fournisseurs, EmballagesCommeCasiersDetenus) {
    const qint64 neuf = creerEmballage(QStringLiteral("Casier 12"));
    emballages(fournisseur, casier, 8, 3);
    // The crate goes from 5 held to 7, so 2 are added to the 8 sent. The new type is missing from
    // the loaded list and still gets a row, at zero.
    ASSERT_NO_THROW(fournisseurs.saveFournisseurEmballages(fournisseur, {{casier, 7}, {neuf, 0}}, {{casier, 5}}));
    EXPECT_EQ(comptesCasier(), "10/3");
    EXPECT_EQ(valeur("SELECT CONCAT(qte_envoyees, '/', qte_retournees) FROM fournisseur_emballages "
                     "WHERE emballage_id = :e",
                     {{"e", neuf}}),
              "0/0");
    // From 7 held to -2 is a change of -9, taken from the sent counter: 10 - 9 = 1. The returned
    // counter stays at 3, and a negative holding is accepted.
    ASSERT_NO_THROW(fournisseurs.saveFournisseurEmballages(fournisseur, {{casier, -2}}, {{casier, 7}}));
    EXPECT_EQ(comptesCasier(), "1/3");
}

TEST_F(Fournisseurs, DesactiverGardeLeGrandLivre) {
    ASSERT_NO_THROW(fournisseurs.saveTransaction(fournisseur, "debit", fcfa(500), QString(), {}));
    ASSERT_NO_THROW(fournisseurs.supprimerFournisseur(fournisseur));
    EXPECT_THROW(fournisseurs.supprimerFournisseur(fournisseur), ErreurMetier);  // nothing left to change
    EXPECT_TRUE(fournisseurs.getData().fournisseurs.isEmpty());
    // The ledger does not filter on the active flag, so the movement keeps its supplier's name.
    const auto t = fournisseurs.getTransactions();
    ASSERT_EQ(t.size(), 1);
    EXPECT_EQ(t[0].fournisseurNom, "SOBEBRA");
    EXPECT_EQ(t[0].agentNom, QStringLiteral("Awa Diallo"));
    EXPECT_EQ(t[0].montant, fcfa(500));
    EXPECT_EQ(solde(fournisseur), fcfa(10500));
}

TEST_F(Fournisseurs, GrandLivreAvecRetoursEtHistorique) {
    const qint64 caissier = creerUtilisateur(QStringLiteral("Koffi"), QStringLiteral("Mensah"));
    // Inserted by hand to obtain what the service would not write: a refused type, a chosen date
    // and no cached agent name.
    sql("INSERT INTO fournisseur_transactions (fournisseur_id, type, montant, cree_par, created_at) VALUES "
        "(:f, 'annulation', 700, :u, '2024-05-01 08:00:00')",
        {{"f", fournisseur}, {"u", caissier}});
    // Dated after 1 May 2024, so it has to come first in the list.
    ASSERT_NO_THROW(fournisseurs.saveTransaction(fournisseur, "paiement", fcfa(100), QString(), {{casier, 2}}));
    const auto t = fournisseurs.getTransactions();
    ASSERT_EQ(t.size(), 2);
    EXPECT_EQ(t[0].type, "paiement");  // newest first
    ASSERT_EQ(t[0].retours.size(), 1);
    EXPECT_EQ(t[0].retours[0].emballageNom, "Casier 24");
    EXPECT_EQ(t[0].retours[0].montant, fcfa(3000));
    EXPECT_EQ(t[1].agentNom, QStringLiteral("Mensah"));  // no cached name: the user's
    EXPECT_EQ(t[1].createdAt, QDateTime(QDate(2024, 5, 1), QTime(8, 0)));
    // One supplier's share of the same ledger, in the same order: the hand-written row is second
    // here too.
    const auto h = fournisseurs.getHistorique(fournisseur);
    ASSERT_EQ(h.size(), 2);
    EXPECT_EQ(h[1].agentNom, QStringLiteral("Mensah"));
    EXPECT_EQ(fournisseurs.getHistorique(fournisseur + 1).size(), 0);
}

TEST(FournisseurRecords, ValeursParDefaut) {
    const QDateTime maintenant(QDate(2024, 6, 3), QTime(9, 0));
    // Unreadable input falls back instead of failing: the id and amount become zero, the date
    // becomes the moment passed in, a missing type becomes "debit" and a missing agent stays
    // empty.
    const auto t = FournisseurTransaction::fromJson(
        DbLigne::depuis({{"id", "x"}, {"created_at", "hier"}, {"montant", "abc"}}), maintenant);
    EXPECT_EQ(t.id, 0);
    EXPECT_EQ(t.type, "debit");
    EXPECT_EQ(t.createdAt, maintenant);
    EXPECT_TRUE(t.montant.estNul());
    EXPECT_FALSE(t.agentNom);
    // The packaging id is also accepted under the key produit_id. A fractional count is rounded,
    // 7.6 to 8, and unreadable text counts as zero.
    const auto e = FournisseurEmballage::fromJson(
        DbLigne::depuis({{"produit_id", "4"}, {"nom", "Casier"}, {"qte_envoyees", "7.6"}, {"qte_retournees", "x"}}));
    EXPECT_EQ(e.emballageId, 4);
    EXPECT_EQ(e.qteEnvoyees, 8);
    EXPECT_EQ(e.qteRetournees, 0);
    // Padded to at least six digits; longer ids are kept whole.
    EXPECT_EQ(numeroBonCommande(42), "BC-000042");
    EXPECT_EQ(numeroBonCommande(1234567), "BC-1234567");
}

// --- Rights

struct CasDroitFournisseur {
    const char* nom;
    // The one right this write requires; the test takes it away, then grants it alone.
    int droit;
    // Receives the ids as arguments because they do not exist yet when the case is declared.
    std::function<void(FournisseurService&, qint64 fournisseur, qint64 casier)> ecrire;
};

void PrintTo(const CasDroitFournisseur& c, std::ostream* os) { *os << c.nom; }

class DroitsFournisseur : public Fournisseurs, public ::testing::WithParamInterface<CasDroitFournisseur> {};

TEST_P(DroitsFournisseur, SeulLeDroitPermetDEcrire) {
    const CasDroitFournisseur& c = GetParam();
    // Keeps the other supplier rights, which shows that none of them can stand in for the missing
    // one.
    QSet<int> sans = kDroitsFournisseur;
    sans.remove(c.droit);
    const QString avant = empreinte();
    // The second session has all the rights but no user: rights alone do not allow a write.
    for (const SessionDeTest& session : {SessionDeTest(7, sans), SessionDeTest(std::nullopt, kDroitsFournisseur)}) {
        FournisseurService refuse(db(), session, horloge_);
        EXPECT_THROW(c.ecrire(refuse, fournisseur, casier), DroitRefuseException);
        EXPECT_EQ(empreinte(), avant);
    }
    // The reverse check: this single right is enough.
    const SessionDeTest seul(7, {c.droit});
    FournisseurService permis(db(), seul, horloge_);
    EXPECT_NO_THROW(c.ecrire(permis, fournisseur, casier));
    // Each case must therefore change something the fingerprint reads, or it fails here even
    // though the write was allowed.
    EXPECT_NE(empreinte(), avant);
}

// The name differs from the fixture's supplier, so a modification shows in the fingerprint.
SaisieFournisseur saisie(std::optional<qint64> id) {
    SaisieFournisseur s;
    s.id = id;
    s.nom = QStringLiteral("AGB");
    return s;
}

// Crates edited on the supplier's record need 206, like the record itself, whereas crates handed
// back with a payment fall under 201.
INSTANTIATE_TEST_SUITE_P(
    Ecritures, DroitsFournisseur,
    ::testing::Values(CasDroitFournisseur{"nouveau", 205,
                                          [](FournisseurService& s, qint64, qint64) { s.saveFournisseur(saisie({})); }},
                      CasDroitFournisseur{
                          "modifier", 206,
                          [](FournisseurService& s, qint64 f, qint64) { s.saveFournisseur(saisie(f)); }},
                      CasDroitFournisseur{"emballages", 206,
                                          [](FournisseurService& s, qint64 f, qint64 e) {
                                              s.saveFournisseurEmballages(f, {{e, 2}}, {});
                                          }},
                      CasDroitFournisseur{"desactiver", 207,
                                          [](FournisseurService& s, qint64 f, qint64) { s.supprimerFournisseur(f); }},
                      CasDroitFournisseur{"dette", 201,
                                          [](FournisseurService& s, qint64 f, qint64) {
                                              s.saveTransaction(f, "debit", fcfa(100), QString(), {});
                                          }},
                      CasDroitFournisseur{"paiement", 201,
                                          [](FournisseurService& s, qint64 f, qint64 e) {
                                              s.saveTransaction(f, "paiement", fcfa(100), QString(), {{e, 1}});
                                          }}),
    [](const auto& info) { return std::string(info.param.nom); });

// --- Two posts

TEST_F(Fournisseurs, DeuxPostesPaientLeMemeFournisseurEnMemeTemps) {
    constexpr int kPostes = 2;
    constexpr int kPaiements = 25;
    // One connection per post, so that the server sees two real sessions competing for the same
    // rows.
    std::vector<std::unique_ptr<DatabaseService>> postes;
    for (int i = 0; i < kPostes; ++i) {
        postes.push_back(std::make_unique<DatabaseService>());
        postes.back()->init(testsupport::identifiantsTest().utilisateur);
        // Checked before any thread exists: leaving the test with a thread still joinable would
        // terminate the program.
        ASSERT_TRUE(postes.back()->estConnecte());
    }
    // Sized for exactly the number of threads, and used twice by each: at the start and halfway.
    std::barrier depart(kPostes);
    std::atomic<int> reussis{0};
    std::vector<std::thread> fils;
    for (int i = 0; i < kPostes; ++i) {
        // The index is captured by value, since the loop variable changes while the thread runs.
        fils.emplace_back([&, i] {
            FournisseurService poste(*postes[i], agent_, horloge_);
            depart.arrive_and_wait();
            for (int k = 0; k < kPaiements; ++k) {
                // An exception escaping a thread would end the program. Catching it inside the
                // loop also lets the thread reach the halfway meeting, where the other would
                // otherwise wait forever.
                try {
                    // The posts pay 100 and 101, so a lost payment shows in the balance along with
                    // whose it was.
                    poste.saveTransaction(fournisseur, "paiement", fcfa(100 + i), QString(), {{casier, 1}});
                    ++reussis;
                } catch (const std::exception& e) {
                    ADD_FAILURE() << e.what();
                }
                if (k == kPaiements / 2) depart.arrive_and_wait();  // meet again halfway, to overlap once more
            }
        });
    }
    // All threads must be finished before the totals are read and before the connections they use
    // are destroyed.
    for (auto& f : fils) f.join();
    EXPECT_EQ(reussis, kPostes * kPaiements);
    // 25 x 201 = 5025 paid, leaving 4975. A payment computed from a stale balance would leave a
    // larger debt.
    EXPECT_EQ(solde(fournisseur), fcfa(10000 - kPaiements * (100 + 101)));
    // No crate row exists at the start, so the posts also compete to create it; one row must end
    // up holding all 50 returns.
    EXPECT_EQ(comptesCasier(), QStringLiteral("0/%1").arg(kPostes * kPaiements));
    EXPECT_EQ(compter("fournisseur_transactions"), kPostes * kPaiements);
    EXPECT_EQ(compter("retour_embf"), kPostes * kPaiements);
}

}  // namespace
