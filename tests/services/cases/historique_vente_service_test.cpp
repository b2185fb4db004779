/*
 * Exercises the sales journal service against a real test database: filtered lists and their
 * summary, what credit cashings still owe, receipt and order reprints, and the cancellation of a
 * cashing. A common fixture seeds a register, users, clients and one product under fixed ids, and
 * its helpers write folios that the derived fixtures and tests build on. List, detail and reprint
 * tests insert rows directly, whereas most cancellation tests first cash orders in through the
 * till service, so that what gets undone is what a till wrote. The last tests run cancellations
 * from several threads, each with its own database connection, and check balances after the
 * threads have joined.
 */
#include "services/journaux/historique_vente_service.h"

#include "core/utils/horloge.h"
#include "services/retours/avoirs_service.h"
#include "services/encaissement/caisse_encaissement_service.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"
#include "session_de_test.h"
#include "support/db/base_de_test.h"
#include "support/nom_de_cas.h"

#include <QStringList>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <memory>
#include <random>
#include <thread>
#include <vector>

using testsupport::BaseDeDonneesTest;

namespace {

Montant fcfa(int64_t n) { return Montant::unites(n); }

// The role answers are set apart from the rights, so a test can combine a high role with a missing
// right. An administrator also answers yes to estGerantOuAdmin() when gerant is false.
class SessionJournalVentes : public SessionDeTest {
public:
    SessionJournalVentes(qint64 id, QSet<int> droits, bool gerant, bool admin = false)
        : SessionDeTest(id, std::move(droits), 2), gerant_(gerant), admin_(admin) {}
    bool estGerantOuAdmin() const override { return gerant_ || admin_; }
    bool estAdmin() const override { return admin_; }

private:
    bool gerant_;
    bool admin_;
};

class JournalVentes : public BaseDeDonneesTest {
protected:
    // A skip raised in the base SetUp() returns from that function alone, so it has to be checked
    // again here before any statement is run.
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        if (IsSkipped()) return;
        sql("INSERT INTO caisses (id, nom) VALUES (2, 'Caisse 1')");
        // The tests refer to these seeded ids directly: users 2 and 7, clients 5 and 6, product 1
        // at 500 a unit. Changing one here breaks expectations far below.
        sql("INSERT INTO utilisateurs (id, nom, prenom, login, role) VALUES (2, 'Ba', 'Fatou', 'fatou', 'caissier'), "
            "(7, 'Kofi', '', 'kofi', 'serveur')");
        sql("INSERT INTO clients (id, nom, telephone, solde) VALUES (5, 'Awa Koné', '770000', 0), "
            "(6, 'Maquis Soleil', '+225 0712', 0)");
        sql("INSERT INTO clients_affinite (id, nom, telephone) VALUES (3, 'Bar 12 Etoiles', '66')");
        sql("INSERT INTO tarifs (id, nom, pv_standard, stock_actuel, qte_par_casier) VALUES (1, 'Castel', 500, 10, "
            "24)");
    }
    void TearDown() override {
        // A trigger belongs to the schema and would survive a test that stopped early, making
        // later payment deletions fail. IF EXISTS covers the tests that never created it.
        if (!IsSkipped()) sql("DROP TRIGGER IF EXISTS paiements_bloques");
        BaseDeDonneesTest::TearDown();
    }

    // One row of `table` from column values, every value bound.
    qint64 inserer(const QString& table, const SqlParams& v) {
        // Columns and placeholders are collected in the same pass, so they stay paired whatever
        // the order of the map: folio_id and montant give "(folio_id,montant) VALUES
        // (:folio_id,:montant)". The table and column names are pasted in as text, so they must
        // come from the test code itself.
        QStringList cols, noms;
        for (auto it = v.cbegin(); it != v.cend(); ++it) {
            cols << it.key();
            noms << QLatin1Char(':') + it.key();
        }
        // The id returned must also be right when the row supplies its own: commande() attaches
        // its order line to it.
        return qint64(
            sql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(','), noms.join(',')), v)
                .dernierId);
    }
    // Takes the values by copy in order to complete them. The type is forced, while status and
    // date are filled in only when the caller gave none; the default date falls inside the periods
    // used by the list tests.
    qint64 encaissement(SqlParams v) {
        v.insert("type_folio", QStringLiteral("encaissement"));
        if (!v.contains("statut")) v.insert("statut", QStringLiteral("ferme"));
        if (!v.contains("created_at")) v.insert("created_at", QStringLiteral("2026-12-10 10:00:00"));
        return inserer("folios", v);
    }
    // A pending order of one line of Castel.
    qint64 commande(int64_t total, SqlParams v = {}) {
        // The type, total and date overwrite whatever the caller passed, whereas the status is
        // kept if given. An order's date therefore cannot be chosen through this helper.
        v.insert("type_folio", QStringLiteral("commande"));
        if (!v.contains("statut")) v.insert("statut", QStringLiteral("en_attente"));
        v.insert("montant_total", fcfa(total));
        v.insert("created_at", QStringLiteral("2026-12-10 09:00:00"));
        const qint64 id = inserer("folios", v);
        // The quantity follows from the price: 3000 gives 6 units at 500. The division is on
        // integers, so a total that is not a multiple of 500 would give a line whose amount
        // disagrees with its quantity.
        inserer("folio_lignes", {{"folio_id", id},
                                 {"boisson_id", 1},
                                 {"description", QStringLiteral("Castel")},
                                 {"quantite", total / 500},
                                 {"prix_unitaire", 500},
                                 {"montant", fcfa(total)}});
        return id;
    }
    // The balance comes back as the database's text, such as "4000.00". Compare it as such or
    // parse it with Montant::lireOuZero() before doing arithmetic.
    QString solde(qint64 client) { return valeur("SELECT solde FROM clients WHERE id = :c", {{"c", client}}); }
    static QList<qint64> ids(const QList<LigneHistorique>& l) {
        QList<qint64> r;
        for (const auto& h : l) r << h.id;
        return r;
    }

    // The three sessions share user id 1 and the same rights and differ by role alone, so a
    // different outcome between them can come only from the role.
    SessionJournalVentes caissier{1, {101, 111, 115, 116, 1106}, false};
    SessionJournalVentes gerant{1, {101, 111, 115, 116, 1106}, true};
    SessionJournalVentes admin{1, {101, 111, 115, 116, 1106}, true, true};
};

// ---------------------------------------------------------------- list filters

struct CasFiltreJournal {
    const char* recherche;
    const char* mode;  // nullptr: no mode given
    const char* statut;
    QList<qint64> attendus;  // newest first
};
void PrintTo(const CasFiltreJournal& c, std::ostream* os) { *os << '"' << c.recherche << '"'; }

class FiltreJournal : public JournalVentes, public ::testing::WithParamInterface<CasFiltreJournal> {
protected:
    // The four cashings inside the period sort newest first as 14, 12, 18, 13, the order used by
    // the expected lists. Their ids, names and phones are picked so that one search text can match
    // through different columns.
    void SetUp() override {
        JournalVentes::SetUp();
        if (IsSkipped()) return;
        // No date is given, so the helper's 10 December applies and puts this row between 14 and
        // 18.
        encaissement(
            {{"id", 12}, {"client_id", 5}, {"mode_paiement", QStringLiteral("especes")}, {"montant_total", 1000}});
        // Both bounds of the period, to the second.
        encaissement({{"id", 13},
                      {"client_nom_cache", QStringLiteral("Moussa")},
                      {"mode_paiement", QStringLiteral("cash")},
                      {"montant_total", 2000},
                      {"created_at", QStringLiteral("2026-12-01 00:00:00")}});
        // The last second of the closing day, on a cancelled cashing of a client held in
        // clients_affinite: it checks the upper bound, the status filter and the second client
        // source at once.
        encaissement({{"id", 14},
                      {"client_affinite_id", 3},
                      {"mode_paiement", QStringLiteral("mobile")},
                      {"statut", QStringLiteral("annule")},
                      {"montant_total", 3000},
                      {"created_at", QStringLiteral("2026-12-15 23:59:59")}});
        encaissement({{"id", 18},
                      {"client_id", 6},
                      {"mode_paiement", QStringLiteral("credit")},
                      {"montant_total", 500},
                      {"created_at", QStringLiteral("2026-12-05 08:00:00")}});
        // Outside: the day after, the second before, another type.
        encaissement({{"id", 15}, {"montant_total", 4000}, {"created_at", QStringLiteral("2026-12-16 00:00:00")}});
        encaissement({{"id", 16}, {"montant_total", 4000}, {"created_at", QStringLiteral("2026-11-30 23:59:59")}});
        // Dated 10 December by the helper, so it lies within the period and its type alone keeps
        // it out.
        commande(5000, {{"id", 17}});
    }
};

// The summary is checked against the list rather than against fixed figures, which holds as long
// as the limit of 100 exceeds the number of matches. Without a status filter the cancelled cashing
// counts too: 1000 + 2000 + 3000 + 500 = 6500.
TEST_P(FiltreJournal, LignesEtResume) {
    const CasFiltreJournal& c = GetParam();
    HistoriqueVenteService s(db(), Horloge::systeme());
    FiltreVentes f;
    f.recherche = QString::fromUtf8(c.recherche);
    f.debut = QDateTime(QDate(2026, 12, 1), QTime(0, 0));
    f.fin = QDate(2026, 12, 15);
    f.statut = c.statut;
    // A null mode leaves the filter's field at its default, which must give the same rows as the
    // explicit "tous".
    if (c.mode) f.modePaiement = QString::fromUtf8(c.mode);
    const auto lignes = s.getVentes(f, 100);
    EXPECT_EQ(ids(lignes), c.attendus);
    const ResumeVentes r = s.getVentesResume(f);
    EXPECT_EQ(r.total, c.attendus.size());
    Montant somme;
    for (const auto& l : lignes) somme += l.montantTotal;
    EXPECT_EQ(r.montant, somme);
}

// The 27-digit text does not fit a 64-bit id and must give an empty list instead of an error or a
// wrapped number. "kone" finds the accented name, "especes" also covers rows stored as "cash", and
// "%" matches everything. Row 18 passes the "ferme" filter because its client's balance is 0, so
// nothing is owed on it.
INSTANTIATE_TEST_SUITE_P(
    Cas, FiltreJournal,
    ::testing::Values(CasFiltreJournal{"", nullptr, "tous", {14, 12, 18, 13}},
                      CasFiltreJournal{"   ", "tous", "tous", {14, 12, 18, 13}},
                      // 12 is folio 12, a name holding 12 and a phone holding 12.
                      CasFiltreJournal{"12", "tous", "tous", {14, 12, 18}}, CasFiltreJournal{"12a", "tous", "tous", {}},
                      CasFiltreJournal{"123456789012345678901234567", "tous", "tous", {}},
                      CasFiltreJournal{"kone", "tous", "tous", {12}}, CasFiltreJournal{"0712", "tous", "tous", {18}},
                      // A walk-in is searched as "Client de passage", never by the name typed.
                      CasFiltreJournal{"passage", "tous", "tous", {13}}, CasFiltreJournal{"Moussa", "tous", "tous", {}},
                      CasFiltreJournal{"%", "tous", "tous", {14, 12, 18, 13}},
                      CasFiltreJournal{"", "especes", "tous", {12, 13}}, CasFiltreJournal{"", "mobile", "tous", {14}},
                      CasFiltreJournal{"", "credit", "ferme", {18}}, CasFiltreJournal{"", "tous", "annule", {14}},
                      CasFiltreJournal{"", "tous", "ferme", {12, 18, 13}}),
    [](const auto& i) { return testsupport::nomDeCas(i.index, i.param.recherche); });

// What a credit cashing still owes today: its own rest as far as its client's account still owes it,
// the account's payments settling its oldest debts first. The row's figure and the "Réglé" filter (with
// its summary) read the same rule.
struct CasCredit {
    qint64 id;
    // Without a value the folio gets no client, which is the cashing with no account to settle it.
    std::optional<qint64> client;
    int64_t total, paye, soldeUtilise, dette;
    const char* statut;
    const char* heure;  // of 2026-12-10
    int64_t du;         // owed today
};
// The credits must be listed oldest first, because the test builds its newest-first expectation by
// prepending.
struct CasResteDu {
    const char* nom;
    int64_t solde;  // the account's balance today (a debt above 0)
    QList<CasCredit> credits;
};
void PrintTo(const CasResteDu& c, std::ostream* os) { *os << c.nom; }
class ResteDuAujourdhui : public JournalVentes, public ::testing::WithParamInterface<CasResteDu> {};

TEST_P(ResteDuAujourdhui, LaLigneEtLeFiltreReglesSuiventLeCompte) {
    const CasResteDu& c = GetParam();
    // The balance is set by hand before the folios are inserted directly, so a case can describe
    // an account that has been repaid since, without writing that repayment.
    sql("UPDATE clients SET solde = :s WHERE id = 5", {{"s", fcfa(c.solde)}});
    QList<qint64> regles;
    for (const CasCredit& k : c.credits) {
        encaissement({{"id", k.id},
                      {"client_id", k.client},
                      {"mode_paiement", QStringLiteral("credit")},
                      {"montant_total", fcfa(k.total)},
                      {"montant_paye", fcfa(k.paye)},
                      {"solde_utilise", fcfa(k.soldeUtilise)},
                      {"dette_reglee", fcfa(k.dette)},
                      {"statut", QString::fromUtf8(k.statut)},
                      {"created_at", QStringLiteral("2026-12-10 %1:00").arg(QString::fromUtf8(k.heure))}});
        // A cancelled cashing owes nothing either, but it does not belong among the settled ones,
        // hence the test on the status.
        if (k.du == 0 && QByteArray(k.statut) == "ferme") regles.prepend(k.id);
    }
    HistoriqueVenteService s(db(), Horloge::systeme());
    FiltreVentes f;
    f.debut = QDateTime(QDate(2026, 12, 1), QTime(0, 0));
    f.fin = QDate(2026, 12, 15);
    const QList<LigneHistorique> lignes = s.getVentes(f, 100);
    // No status is set yet, so cancelled cashings are listed as well and the sizes must agree.
    ASSERT_EQ(lignes.size(), c.credits.size());
    for (const CasCredit& k : c.credits) {
        const auto h = std::find_if(lignes.cbegin(), lignes.cend(), [&](const auto& l) { return l.id == k.id; });
        ASSERT_NE(h, lignes.cend()) << k.id;
        EXPECT_EQ(h->resteDu, fcfa(k.du)) << k.id;
    }
    // The stored status is "ferme" for unpaid credits too; as a filter the word means settled, so
    // credits with something still owed must disappear from both the list and the summary.
    f.statut = QStringLiteral("ferme");
    EXPECT_EQ(ids(s.getVentes(f, 100)), regles);
    EXPECT_EQ(s.getVentesResume(f).total, regles.size());
}

// A credit's own rest is total - paid - client credit used + old debt added: 8500 - 8500 - 0 +
// 2000 = 2000. The balance then caps it, starting with the newest credit. For
// "rembourse_en_partie" the rests are 3000 and 2000 and the balance is 2500: the 10:00 credit
// keeps its 2000 and the 09:00 one the remaining 500.
INSTANTIATE_TEST_SUITE_P(
    Cas, ResteDuAujourdhui,
    ::testing::Values(
        CasResteDu{"avance_partielle", 5500, {{20, 5, 24000, 18500, 0, 0, "ferme", "10:00", 5500}}},
        CasResteDu{"sans_avance", 8500, {{20, 5, 8500, 0, 0, 0, "ferme", "10:00", 8500}}},
        CasResteDu{"tout_paye", 0, {{20, 5, 8500, 8500, 0, 0, "ferme", "10:00", 0}}},
        CasResteDu{"solde_client_couvre_le_reste", 0, {{20, 5, 8500, 3000, 5500, 0, "ferme", "10:00", 0}}},
        CasResteDu{"dette_ajoutee_restant_due", 2000, {{20, 5, 8500, 8500, 0, 2000, "ferme", "10:00", 2000}}},
        CasResteDu{"annule", 1000, {{20, 5, 8500, 7500, 0, 0, "annule", "10:00", 0}}},
        // Repaid since by a payment on the account.
        CasResteDu{"rembourse_depuis", 0, {{20, 5, 24000, 18500, 0, 0, "ferme", "10:00", 0}}},
        // 2 500 of 5 000 paid back: the older debt goes first.
        CasResteDu{
            "rembourse_en_partie",
            2500,
            {{20, 5, 4000, 1000, 0, 0, "ferme", "09:00", 500}, {21, 5, 3000, 1000, 0, 0, "ferme", "10:00", 2000}}},
        CasResteDu{"le_plus_ancien_solde",
                   2000,
                   {{20, 5, 4000, 1000, 0, 0, "ferme", "09:00", 0}, {21, 5, 3000, 1000, 0, 0, "ferme", "10:00", 2000}}},
        // An account is removed only once settled; a cashing without any keeps its own rest.
        CasResteDu{"compte_supprime", 0, {{20, 99, 3000, 1000, 0, 0, "ferme", "10:00", 0}}},
        CasResteDu{"sans_compte", 0, {{20, std::nullopt, 3000, 1000, 0, 0, "ferme", "10:00", 2000}}}),
    [](const auto& i) { return std::string(i.param.nom); });

// A plain test on the parameterized fixture, used for its rows alone. GetParam() must not be
// called here, since no parameter is set.
TEST_F(FiltreJournal, UneLigneDuJournal) {
    HistoriqueVenteService s(db(), Horloge::systeme());
    FiltreVentes f;
    f.debut = QDateTime(QDate(2026, 12, 1), QTime(0, 0));
    f.fin = QDate(2026, 12, 15);
    const auto l = s.getVentes(f, 100);
    ASSERT_EQ(l.size(), 4);
    // Row 14 takes its name and phone from clients_affinite, and row 12 takes its name from
    // clients.
    EXPECT_EQ(l[0].clientNom, "Bar 12 Etoiles");
    EXPECT_EQ(l[0].clientTel, "66");
    EXPECT_TRUE(l[0].estAnnule());
    EXPECT_EQ(l[0].clientAffiniteId, 3);
    EXPECT_EQ(l[0].heure, "23:59");
    EXPECT_EQ(l[1].clientNom, QString::fromUtf8("Awa Koné"));
    EXPECT_EQ(l[1].clientId, 5);
    // The name typed for a walk-in is displayed even though the search ignores it; the phone is
    // empty and there is no client id.
    EXPECT_EQ(l[3].clientNom, "Moussa");
    EXPECT_EQ(l[3].clientTel, "");
    EXPECT_FALSE(l[3].clientId);
}

TEST_F(JournalVentes, PagesDeCent) {
    // Row i is dated i minutes after midnight, so no two rows share a date and the paging order
    // has no ties. 250 rows make two full pages and one of 50.
    sql("INSERT INTO folios (type_folio, statut, montant_total, created_at) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
        "SELECT i + 1 FROM n WHERE i < 250) SELECT 'encaissement', 'ferme', 100, '2026-12-10 00:00:00' + INTERVAL i "
        "MINUTE FROM n");
    HistoriqueVenteService s(db(), Horloge::systeme());
    FiltreVentes f;
    f.debut = QDateTime(QDate(2026, 12, 1), QTime(0, 0));
    f.fin = QDate(2026, 12, 31);
    const auto p1 = s.getVentes(f, 100, 1);
    ASSERT_EQ(p1.size(), 100);
    // Pages count from 1, and zero or a negative page falls back to the first instead of producing
    // a negative offset.
    EXPECT_EQ(ids(s.getVentes(f, 100, 0)), ids(p1));
    EXPECT_EQ(ids(s.getVentes(f, 100, -3)), ids(p1));
    const auto p3 = s.getVentes(f, 100, 3);
    ASSERT_EQ(p3.size(), 50);
    EXPECT_GT(p1.last().createdAt, p3.first().createdAt);
    // A page past the end is empty, not an error.
    EXPECT_TRUE(s.getVentes(f, 100, 4).isEmpty());
    // A limit of 0 means no limit.
    EXPECT_EQ(s.getVentes(f, 0).size(), 250);
    const ResumeVentes r = s.getVentesResume(f);
    EXPECT_EQ(r.total, 250);
    EXPECT_EQ(r.montant, fcfa(25000));
}

// Order 42 is created before order 40 so that the expected order of lines, by order id, differs
// from the insertion order.
TEST_F(JournalVentes, LignesDUneCommandeEtDUnEncaissement) {
    const qint64 enc = encaissement({{"montant_total", 6000}});
    const qint64 b = commande(3000, {{"id", 42}, {"encaissement_id", enc}});
    const qint64 a = commande(2000, {{"id", 40}, {"encaissement_id", enc}});
    // A crate line of a product deleted since.
    inserer("folio_lignes", {{"folio_id", a},
                             {"boisson_id", 99},
                             {"description", QStringLiteral("Flag (ancien)")},
                             {"quantite", 48},
                             {"prix_unitaire", 500},
                             {"montant", 24000},
                             {"vente_en_lot", 1}});
    HistoriqueVenteService s(db(), Horloge::systeme());
    const auto d = s.getDetail(a);
    ASSERT_EQ(d.size(), 2);
    EXPECT_EQ(d[0].description, "Castel");
    // The crate size is read from the current product, whereas the description, quantity and
    // amount are those stored on the line. Product 99 has no row, so its line must still be
    // listed, with a crate size of zero.
    EXPECT_EQ(d[0].qteParCasier, Quantite::entiere(24));
    EXPECT_FALSE(d[0].venteEnLot);
    EXPECT_EQ(d[1].description, "Flag (ancien)");
    EXPECT_EQ(d[1].qteParCasier, Quantite());
    EXPECT_TRUE(d[1].venteEnLot);
    EXPECT_EQ(d[1].quantite, Quantite::entiere(48));
    EXPECT_EQ(d[1].montant, fcfa(24000));
    const auto e = s.getDetailEncaissement(enc);
    ASSERT_EQ(e.size(), 3);
    // The three lines are the 4 units of order 40 (2000 / 500), its 48 in crates, then the 6 units
    // of order 42.
    EXPECT_EQ(e[0].quantite, Quantite::entiere(4));  // order 40 first
    EXPECT_EQ(e[2].quantite, Quantite::entiere(6));
    // Lines hang on orders, so asking for the detail of the cashing itself finds none;
    // getDetailEncaissement() is what goes through the linked orders.
    EXPECT_TRUE(s.getDetail(enc).isEmpty());
    EXPECT_EQ(s.getDetail(b).size(), 1);

    // Several payments on one folio are added up by group. Cash, especes and cheque go together,
    // 1000 + 500 + 250 = 1750, and the two mobile payments make 2300. It is montant_paye that is
    // summed, not montant, which is 6000 on each row.
    for (const auto& [mode, m] : QList<std::pair<QString, int>>{
             {"especes", 1000}, {"cash", 500}, {"cheque", 250}, {"mobile", 2000}, {"carte", 700}, {"mobile", 300}})
        inserer("paiements", {{"folio_id", enc}, {"montant", 6000}, {"montant_paye", m}, {"mode_reglement", mode}});
    const PaiementDetail p = s.getPaiementDetail(enc);
    EXPECT_EQ(p.especes, fcfa(1750));
    EXPECT_EQ(p.mobile, fcfa(2300));
    EXPECT_EQ(p.carte, fcfa(700));
    const PaiementDetail vide = s.getPaiementDetail(a);
    EXPECT_EQ(vide.especes + vide.mobile + vide.carte, Montant());
}

// The entries are distinct pairs of id and name: waiter 7 appears twice because two names were
// recorded for him, while the third order adds nothing new. An order without a waiter is left out,
// and an id with no name anywhere gets a label built from its number.
TEST_F(JournalVentes, ServeursAyantCommande) {
    commande(1000, {{"serveur_id", 7}, {"serveur_nom_cache", QStringLiteral("Kofi")}});
    commande(1000, {{"serveur_id", 7}, {"serveur_nom_cache", QStringLiteral("Kofi A.")}});
    commande(1000, {{"serveur_id", 7}});  // the account's name, "Kofi" again
    commande(1000, {{"serveur_id", 9}});  // no name anywhere
    commande(1000);
    const auto s = HistoriqueVenteService(db(), Horloge::systeme()).getServeursAyantCommande();
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s[0].nom, "Kofi");
    EXPECT_EQ(s[1].nom, "Kofi A.");
    EXPECT_EQ(s[0].id, 7);
    EXPECT_EQ(s[1].id, 7);
    EXPECT_EQ(s[2].nom, "Serveur #9");
}

// ---------------------------------------------------------------- reprint records

TEST_F(JournalVentes, RecuDUnEncaissementDeTroisCommandes) {
    // Every amount of the receipt comes from this folio. The client and the creator are given by
    // id, so their names have to be looked up.
    const qint64 enc = encaissement({{"client_id", 5},
                                     {"mode_paiement", QStringLiteral("especes")},
                                     {"montant_total", 8500},
                                     {"montant_paye", 10000},
                                     {"vers_compte", 1000},
                                     {"cree_par", 2}});
    // The orders are inserted as 62, 60, 61 so that a receipt in insertion order would fail.
    commande(3000, {{"id", 62}, {"encaissement_id", enc}, {"statut", QStringLiteral("ferme")}});
    commande(2500, {{"id", 60}, {"encaissement_id", enc}, {"statut", QStringLiteral("ferme")}});
    commande(3000, {{"id", 61}, {"encaissement_id", enc}, {"statut", QStringLiteral("ferme")}});
    sql("UPDATE folio_lignes SET description = 'x' WHERE folio_id = 62");
    // Gives order 60 a quantity that its total would not produce, so its line can be told from the
    // 6 units of orders 61 and 62.
    sql("UPDATE folio_lignes SET quantite = 5 WHERE folio_id = 60");
    inserer("paiements", {{"folio_id", enc}, {"montant", 8500}, {"montant_paye", 9500}, {"mode_reglement", "especes"}});
    const auto r =
        HistoriqueVenteService(db(), Horloge::systeme()).getRecuPourReimpression(enc, ConfigCave{}, "Défaut");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->lignes.size(), 3);
    EXPECT_EQ(r->lignes[0].quantite, Quantite::entiere(5));  // order 60 first
    EXPECT_EQ(r->lignes[1].quantite, Quantite::entiere(6));
    EXPECT_EQ(r->lignes[0].produit.nom, "Castel");
    // The receipt line is rebuilt from the stored description; the product id stays 0 although the
    // order line points to product 1.
    EXPECT_EQ(r->lignes[0].produit.id, 0);
    // Change is what was paid, less the total, less what was kept on the account: 10000 - 8500 -
    // 1000 = 500.
    EXPECT_EQ(r->montantRendu, fcfa(500));
    EXPECT_EQ(r->versCompte, fcfa(1000));
    EXPECT_EQ(r->clientNom, QString::fromUtf8("Awa Koné"));
    EXPECT_EQ(r->clientTel, "770000");
    EXPECT_FALSE(r->clientStandard);
    EXPECT_EQ(r->caissier, "Fatou Ba");
    EXPECT_EQ(r->caissierLogin, "fatou");
    EXPECT_TRUE(r->commandes.isEmpty());
    // An id that does not exist gives an empty result rather than a blank receipt.
    EXPECT_FALSE(
        HistoriqueVenteService(db(), Horloge::systeme()).getRecuPourReimpression(enc + 1000, ConfigCave{}, "x"));
}

struct CasRenduRecu {
    const char* nom;
    const char* mode;  // nullptr: none stored
    int64_t total, paye, vers;
    int64_t rendu;
    const char* modeLu;
};
class RenduReimpression : public JournalVentes, public ::testing::WithParamInterface<CasRenduRecu> {};

// Change is never negative: 8000 paid on 8500 gives 0, not -500. A credit cashing gives none even
// when more was paid than due, and a folio without a stored mode reads as "cash", so its 500 of
// change is kept.
TEST_P(RenduReimpression, MonnaieRendue) {
    const CasRenduRecu& c = GetParam();
    SqlParams v{{"montant_total", fcfa(c.total)},
                {"montant_paye", fcfa(c.paye)},
                {"vers_compte", fcfa(c.vers)},
                {"client_id", 5}};
    if (c.mode) v.insert("mode_paiement", QString::fromUtf8(c.mode));
    const auto r =
        HistoriqueVenteService(db(), Horloge::systeme()).getRecuPourReimpression(encaissement(v), ConfigCave{}, "x");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->montantRendu, fcfa(c.rendu));
    EXPECT_EQ(r->modePaiement, c.modeLu);
}

INSTANTIATE_TEST_SUITE_P(Cas, RenduReimpression,
                         ::testing::Values(CasRenduRecu{"garde_sur_compte", "especes", 8500, 10000, 1000, 500,
                                                        "especes"},
                                           CasRenduRecu{"paye_moins_que_le_du", "especes", 8500, 8000, 0, 0, "especes"},
                                           CasRenduRecu{"credit_sans_monnaie", "credit", 8500, 10000, 0, 0, "credit"},
                                           CasRenduRecu{"sans_mode", nullptr, 1000, 1500, 0, 500, "cash"}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST_F(JournalVentes, CaissierEtClientDeRepli) {
    HistoriqueVenteService s(db(), Horloge::systeme());
    // A stored name wins; without one the creator's full name; a creator gone: the caller's default.
    const qint64 nomme = encaissement({{"agent_nom_cache", QStringLiteral("Awa Diallo")}, {"cree_par", 2}});
    // No stored name, so the receipt shows the first name followed by the last name of user 2.
    const qint64 parCompte = encaissement({{"cree_par", 2}});
    const qint64 disparu = encaissement({{"cree_par", 44}});
    EXPECT_EQ(s.getRecuPourReimpression(nomme, ConfigCave{}, "Défaut")->caissier, "Awa Diallo");
    EXPECT_EQ(s.getRecuPourReimpression(parCompte, ConfigCave{}, "Défaut")->caissier, "Fatou Ba");
    const auto r = s.getRecuPourReimpression(disparu, ConfigCave{}, QString::fromUtf8("Défaut"));
    EXPECT_EQ(r->caissier, QString::fromUtf8("Défaut"));
    EXPECT_EQ(r->caissierLogin, "");
    EXPECT_TRUE(r->clientStandard);
    EXPECT_EQ(r->clientNom, "Client de passage");

    // An order slip differs from a receipt here: when no name is stored it shows the logins of the
    // creator and the waiter, not their full names.
    const qint64 cmd = commande(1000, {{"cree_par", 2}, {"serveur_id", 7}});
    const auto b = s.getBonCommandePourReimpression(cmd, ConfigCave{}, {}, "Défaut");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->caissier, "fatou");
    EXPECT_EQ(b->serveurNom, "kofi");
    // Waiter 55 has no account and no stored name, so the slip carries no waiter at all instead of
    // a made-up label.
    const qint64 sansServeur = commande(1000, {{"serveur_id", 55}, {"agent_nom_cache", QStringLiteral("Awa")}});
    const auto b2 = s.getBonCommandePourReimpression(sansServeur, ConfigCave{}, {}, "Défaut");
    ASSERT_TRUE(b2);
    EXPECT_FALSE(b2->serveurNom);
    EXPECT_EQ(b2->caissier, "Awa");
    EXPECT_EQ(b2->lignes.size(), 1);
    EXPECT_FALSE(s.getBonCommandePourReimpression(nomme, ConfigCave{}, {}, "x"));  // a cashing
}

// ---------------------------------------------------------------- cancellation

// A cashing of one pending order written by the grouped cashing-in, as a till writes it.
class Annulation : public JournalVentes {
protected:
    // With no orders given, one of 5000 is created. The cash part is copied from the paid amount
    // when it is zero, except on credit, where it stays as the caller set it. A failed cashing is
    // reported without stopping the test and returns 0, so a caller that goes on must check the id
    // itself.
    qint64 encaisser(EncaissementGroupe g, QList<qint64> commandes = {}) {
        if (commandes.isEmpty()) commandes = {commande(5000)};
        g.venteIds = commandes;
        if (g.montantEspeces.estNul() && g.modePaiement != u"credit") g.montantEspeces = g.montantPaye;
        const auto enc = CaisseEncaissementService(db(), caissier).encaisserGroupe(g);
        EXPECT_TRUE(enc);
        return enc.value_or(0);
    }
    // A new service is built for each call, so nothing is carried from one cancellation to the
    // next except through the database.
    ResultatAnnulation annuler(qint64 id, const SessionUtilisateur& s) {
        return HistoriqueVenteService(db(), s, Horloge::systeme()).annulerEncaissement(id);
    }
};

struct CasCorrectionSolde {
    const char* nom;
    const char* mode;
    int64_t total, paye, vers, soldeUtilise, dette;
    int64_t soldeInitial;
    int64_t correction;  // what the cancellation adds to the balance
};
class CorrectionSolde : public Annulation, public ::testing::WithParamInterface<CasCorrectionSolde> {};

// Two separate checks: the size of the correction, measured from the balance just after the
// cashing, and the return to the starting balance. The second alone would also pass if neither the
// cashing nor the cancellation touched the account.
TEST_P(CorrectionSolde, LeSoldeRevientOuIlEtait) {
    const CasCorrectionSolde& c = GetParam();
    sql("UPDATE clients SET solde = :s WHERE id = 5", {{"s", c.soldeInitial}});
    EncaissementGroupe g;
    g.clientId = 5;
    g.modePaiement = c.mode;
    g.montantPaye = fcfa(c.paye);
    g.versCompte = fcfa(c.vers);
    g.soldeUtilise = fcfa(c.soldeUtilise);
    g.detteReglee = fcfa(c.dette);
    const qint64 enc = encaisser(g, {commande(c.total)});
    ASSERT_GT(enc, 0);
    // Has to be read between the cashing and its cancellation, as the correction is the difference
    // from this point.
    const QString apres = solde(5);
    ASSERT_TRUE(annuler(enc, caissier).succes);
    EXPECT_EQ(Montant::lireOuZero(solde(5)) - Montant::lireOuZero(apres), fcfa(c.correction));
    EXPECT_EQ(Montant::lireOuZero(solde(5)), fcfa(c.soldeInitial));
}

// A positive balance is a debt. In "credit_paye_en_partie", 4000 paid on 10000 left 6000 owed, so
// cancelling adds -6000. In "garde_sur_compte", the 2000 kept had lowered the balance and is added
// back. In "credit_avec_dette_reglee", the sale of 5000 plus 2000 of old debt less 4000 paid
// leaves 3000 where 2000 was owed before, hence -1000.
INSTANTIATE_TEST_SUITE_P(
    Cas, CorrectionSolde,
    ::testing::Values(CasCorrectionSolde{"credit_paye_en_partie", "credit", 10000, 4000, 0, 0, 0, 0, -6000},
                      CasCorrectionSolde{"credit_paye_en_entier", "credit", 5000, 5000, 0, 0, 0, 0, 0},
                      CasCorrectionSolde{"garde_sur_compte", "cash", 8000, 10000, 2000, 0, 0, 0, 2000},
                      CasCorrectionSolde{"credit_du_client_utilise", "cash", 5000, 3000, 0, 2000, 0, -2000, -2000},
                      CasCorrectionSolde{"dette_ancienne_reglee", "cash", 5000, 8000, 0, 0, 3000, 3000, 3000},
                      CasCorrectionSolde{"credit_avec_dette_reglee", "credit", 5000, 4000, 0, 0, 2000, 2000, -1000},
                      CasCorrectionSolde{"credit_utilise_et_trop_paye", "credit", 10000, 8000, 1000, 3000, 0, -3000,
                                         -2000}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST_F(Annulation, LesCommandesRepassentEnAttenteEtLesPaiementsPartent) {
    const qint64 a = commande(2000), b = commande(3000), c = commande(1000);
    EncaissementGroupe g;
    g.montantPaye = fcfa(6000);
    const qint64 enc = encaisser(g, {a, b, c});
    ASSERT_GT(enc, 0);
    // Read after the cashing and before the cancellation: cancelling puts the orders back to
    // pending and must neither return stock nor write a movement.
    const QString stock = valeur("SELECT stock_actuel FROM tarifs WHERE id = 1");
    const qint64 mouvements = compter("mouvements_stock");
    const auto r = annuler(enc, caissier);
    EXPECT_TRUE(r.succes);
    // A success carries no message, like the silent refusal further down, so callers have to test
    // succes and not the message.
    EXPECT_FALSE(r.message);
    EXPECT_EQ(valeur("SELECT statut FROM folios WHERE id = :id", {{"id", enc}}), "annule");
    EXPECT_EQ(compter("folios", "type_folio = 'commande' AND statut = 'en_attente' AND encaissement_id IS NULL"), 3);
    EXPECT_EQ(compter("paiements"), 0);
    // The cancelled cashing stays as a record with its original total; its status changes and its
    // payments are deleted.
    EXPECT_EQ(valeur("SELECT montant_total FROM folios WHERE id = :id", {{"id", enc}}), "6000.00");
    EXPECT_EQ(valeur("SELECT stock_actuel FROM tarifs WHERE id = 1"), stock);
    EXPECT_EQ(compter("mouvements_stock"), mouvements);
    // They can be cashed in again.
    EXPECT_GT(encaisser(g, {a, b, c}), 0);
    // The second time there is nothing left to cancel, and nothing to say.
    const auto encore = annuler(enc, caissier);
    EXPECT_FALSE(encore.succes);
    EXPECT_FALSE(encore.message);
}

struct CasGardeAnnulation {
    const char* nom;
    const char* message;  // "" : refused without a message; nullptr: accepted
};
class GardeAnnulation : public Annulation, public ::testing::WithParamInterface<CasGardeAnnulation> {};

// Each guard on a cashing that passes every other: the first one failing speaks, nothing is written.
TEST_P(GardeAnnulation, RefusEtRienDEcrit) {
    const CasGardeAnnulation& c = GetParam();
    const std::string nom = c.nom;
    const SessionUtilisateur* qui = &caissier;
    // The starting point is a cashing that can be cancelled: user 1 wrote it, which is the id of
    // all three sessions, on register 2, with nothing closed since. Each case name then changes
    // what its guard looks at.
    SqlParams v{{"client_id", 5},
                {"mode_paiement", QStringLiteral("credit")},
                {"montant_total", 5000},
                {"montant_paye", 1000},
                {"caisse_id", 2},
                {"cree_par", 1},
                {"date_encaissement", QStringLiteral("2026-12-10 11:00:00")}};
    if (nom == "deja_annule") v.insert("statut", QStringLiteral("annule"));
    // Covers three cases: the plain cashier is refused, while the manager and the administrator
    // may cancel a colleague's cashing.
    if (nom.starts_with("collegue")) v.insert("cree_par", 2);
    if (nom == "sans_auteur") v.remove("cree_par");
    if (nom == "collegue_par_un_gerant") qui = &gerant;
    if (nom == "collegue_par_un_admin") qui = &admin;
    if (nom == "sans_caisse") v.remove("caisse_id");
    // Without a cashing date the creation date stands in for it. At 13:00 it lies after the 12:00
    // closing, so the cancellation is accepted.
    if (nom == "date_de_creation_seule") {
        v.remove("date_encaissement");
        v.insert("created_at", QStringLiteral("2026-12-10 13:00:00"));
    }
    qint64 id = encaissement(v);
    // encaissement() forces the type, so the folio has to be turned into an order afterwards.
    if (nom == "commande") {
        sql("UPDATE folios SET type_folio = 'commande' WHERE id = :id", {{"id", id}});
    }
    // Shifted before the order and the payment are written, so both hang on an id that has no
    // folio. A cancellation that went straight to the linked rows would change them, and the
    // checks below would show it.
    if (nom == "inconnu") id += 1000;
    const qint64 cmd = commande(5000, {{"encaissement_id", id}, {"statut", QStringLiteral("ferme")}});
    inserer("paiements", {{"folio_id", id}, {"montant", 5000}, {"montant_paye", 1000}, {"mode_reglement", "especes"}});
    // The folio is inserted directly, so the balance it would have produced is set by hand: 5000 -
    // 1000 = 4000. An accepted cancellation must bring it to zero.
    sql("UPDATE clients SET solde = 4000 WHERE id = 5");
    // The register's closings: the latest at or after the cashing covers it.
    const char* arret = nullptr;
    if (nom == "arret_apres" || nom == "arret_annule" || nom == "date_de_creation_seule") arret = "2026-12-10 12:00:00";
    // A closing in the very second of the cashing covers it; one second earlier does not. That
    // earlier closing still falls after the folio's default creation time of 10:00:00, so it also
    // shows that the cashing date is the one compared when there is one.
    if (nom == "arret_a_la_seconde") arret = "2026-12-10 11:00:00";
    if (nom == "arret_avant") arret = "2026-12-10 10:59:59";
    if (arret) inserer("caisses_arrets", {{"caisse_id", 2}, {"created_at", QString::fromLatin1(arret)}});
    // A cancelled closing no longer covers anything, so it must not block.
    if (nom == "arret_annule") sql("UPDATE caisses_arrets SET statut = 'annule'");
    if (nom.starts_with("avoir_")) {
        // The credit note is created under its own session, so its rights do not mix with those of
        // the session that cancels. It is tied to the cashing by the last argument.
        SessionJournalVentes caisse{1, {101, 111}, false, true};
        AvoirsService avoirs(db(), caisse, Horloge::systeme());
        const auto a = avoirs.creerAvoir("Moussa", fcfa(2000), "Trop perçu", {}, id);
        ASSERT_TRUE(a);
        // Paying 500 of the 2000 is enough to block the cancellation; the note need not be used
        // up.
        if (nom == "avoir_paye") {
            ASSERT_TRUE(avoirs.payerAvoir(a->id, fcfa(500), "especes", {}));
        }
        if (nom == "avoir_declasse") {
            ASSERT_TRUE(avoirs.declasserAvoir(a->id, "Perdu"));
        }
    }

    const auto r = annuler(id, *qui);
    if (!c.message) {
        EXPECT_TRUE(r.succes) << r.message.value_or("").toStdString();
        EXPECT_EQ(solde(5), "0.00");
        EXPECT_EQ(compter("folios", "id = :c AND statut = 'en_attente'", {{"c", cmd}}), 1);
        // An untouched credit note is deleted along with the cashing that gave rise to it.
        if (nom == "avoir_libre") {
            EXPECT_EQ(compter("avoirs"), 0);
        }
        return;
    }
    EXPECT_FALSE(r.succes);
    // A refusal without a message reads as the empty string here, which is how the silent cases
    // are written in the table.
    EXPECT_EQ(r.message.value_or(""), QString::fromUtf8(c.message));
    // A refusal must leave the balance, the payment, the order and the credit note as they were,
    // which also catches a guard checked after the first write.
    EXPECT_EQ(solde(5), "4000.00");
    EXPECT_EQ(compter("paiements"), 1);
    EXPECT_EQ(compter("folios", "id = :c AND statut = 'ferme' AND encaissement_id IS NOT NULL", {{"c", cmd}}), 1);
    if (nom.starts_with("avoir_")) {
        EXPECT_EQ(compter("avoirs"), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cas, GardeAnnulation,
    ::testing::Values(
        CasGardeAnnulation{"inconnu", ""}, CasGardeAnnulation{"commande", ""}, CasGardeAnnulation{"deja_annule", ""},
        CasGardeAnnulation{"collegue", "Vous ne pouvez annuler que vos propres opérations."},
        CasGardeAnnulation{"sans_auteur", "Vous ne pouvez annuler que vos propres opérations."},
        CasGardeAnnulation{
            "arret_apres",
            "Cet encaissement a déjà été pris en compte par un arrêt de caisse, il ne peut plus être annulé."},
        CasGardeAnnulation{
            "arret_a_la_seconde",
            "Cet encaissement a déjà été pris en compte par un arrêt de caisse, il ne peut plus être annulé."},
        CasGardeAnnulation{"date_de_creation_seule", nullptr}, CasGardeAnnulation{"arret_avant", nullptr},
        CasGardeAnnulation{"arret_annule", nullptr}, CasGardeAnnulation{"sans_caisse", nullptr},
        CasGardeAnnulation{"collegue_par_un_gerant", nullptr}, CasGardeAnnulation{"collegue_par_un_admin", nullptr},
        CasGardeAnnulation{
            "avoir_paye",
            "Un avoir créé pendant cet encaissement a déjà été utilisé par le client, il ne peut plus être annulé."},
        CasGardeAnnulation{"avoir_declasse",
                           "Un avoir créé pendant cet encaissement a été déclassé, il ne peut plus être annulé."},
        CasGardeAnnulation{"avoir_libre", nullptr}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST_F(Annulation, SansLeDroitRienNEstTouche) {
    EncaissementGroupe g;
    g.montantPaye = fcfa(5000);
    const qint64 enc = encaisser(g);
    // Manager and administrator at once, but without all the rights of the other sessions: the
    // role does not make up for a missing right.
    const SessionJournalVentes sansDroit{1, {101, 115, 1106}, true, true};
    EXPECT_THROW(annuler(enc, sansDroit), DroitRefuseException);
    // The reverse case: the right is there but no user is logged in.
    SessionDeTest absent{std::nullopt, {116}};
    EXPECT_THROW(annuler(enc, absent), DroitRefuseException);
    // A service built without a session can read the journal, as the list tests do, but must
    // refuse to cancel.
    EXPECT_THROW(HistoriqueVenteService(db(), Horloge::systeme()).annulerEncaissement(enc), DroitRefuseException);
    EXPECT_EQ(valeur("SELECT statut FROM folios WHERE id = :id", {{"id", enc}}), "ferme");
    EXPECT_EQ(compter("paiements"), 1);
}

// A statement that fails inside the transaction leaves everything as it was.
TEST_F(Annulation, UnEchecAuMilieuDefaitTout) {
    EncaissementGroupe g;
    g.clientId = 5;
    g.modePaiement = "credit";
    g.montantPaye = g.montantEspeces = fcfa(1000);
    const qint64 enc = encaisser(g);
    // The credit left 5000 - 1000 = 4000 on the account, the figure that has to survive the failed
    // attempt.
    ASSERT_EQ(solde(5), "4000.00");
    // Makes the deletion of payments fail inside the database, so the cancellation breaks on a
    // real statement error and not on one of its own guards.
    sql("CREATE TRIGGER paiements_bloques BEFORE DELETE ON paiements FOR EACH ROW SIGNAL SQLSTATE '45000' SET "
        "MESSAGE_TEXT = 'refus'");
    // The database error does not come out as an exception: the caller gets a failure without a
    // message.
    const auto r = annuler(enc, caissier);
    EXPECT_FALSE(r.succes);
    EXPECT_FALSE(r.message);
    EXPECT_EQ(valeur("SELECT statut FROM folios WHERE id = :id", {{"id", enc}}), "ferme");
    EXPECT_EQ(compter("folios", "type_folio = 'commande' AND statut = 'ferme' AND encaissement_id = :e", {{"e", enc}}),
              1);
    EXPECT_EQ(solde(5), "4000.00");
    EXPECT_EQ(compter("paiements"), 1);
    sql("DROP TRIGGER paiements_bloques");
    // Once the obstacle is gone the same cancellation succeeds, so the failed attempt left nothing
    // behind that blocks a retry.
    EXPECT_TRUE(annuler(enc, caissier).succes);
    EXPECT_EQ(solde(5), "0.00");
}

// Each post gets its own DatabaseService, since the threads must compete through the database as
// separate machines would. The caller has to keep the vector alive until its threads are joined.
std::vector<std::unique_ptr<DatabaseService>> postesJournal(int n) {
    std::vector<std::unique_ptr<DatabaseService>> p;
    for (int i = 0; i < n; ++i) {
        p.push_back(std::make_unique<DatabaseService>());
        p.back()->init(testsupport::identifiantsTest().utilisateur);
    }
    return p;
}

// Two posts cancel one credit cashing at the same moment: the balance is corrected once.
TEST_F(Annulation, DeuxPostesAnnulentLeMemeEncaissement) {
    // The connections are opened once and serve all ten rounds; repeating gives the race more
    // chances to happen.
    auto deux = postesJournal(2);
    for (int tour = 0; tour < 10; ++tour) {
        sql("UPDATE clients SET solde = 0 WHERE id = 5");
        EncaissementGroupe g;
        g.clientId = 5;
        g.modePaiement = "credit";
        g.montantPaye = g.montantEspeces = fcfa(1000);
        const qint64 enc = encaisser(g);
        ASSERT_EQ(solde(5), "4000.00");
        // One post must succeed and the other must find the cashing already cancelled, which is
        // the silent refusal. Both are counted, so an unexpected error message fails the test too.
        std::atomic<int> reussies{0}, muettes{0};
        // Holds both threads until each has built its service, so that the two cancellations start
        // as close together as possible.
        std::barrier depart(2);
        std::vector<std::thread> fils;
        for (auto& p : deux)
            fils.emplace_back([&, poste = p.get()] {
                HistoriqueVenteService s(*poste, caissier, Horloge::systeme());
                depart.arrive_and_wait();
                const auto r = s.annulerEncaissement(enc);
                if (r.succes)
                    ++reussies;
                else if (!r.message)
                    ++muettes;
            });
        // The threads hold references to locals of this round, and an ASSERT returns from the
        // function, so joining has to come before the checks.
        for (auto& f : fils) f.join();
        ASSERT_EQ(reussies, 1) << "tour " << tour;
        ASSERT_EQ(muettes, 1) << "tour " << tour;
        ASSERT_EQ(solde(5), "0.00") << "tour " << tour;
    }
}

// Four posts cancel 15 of 20 cashings and reprint all 20 at once: each is cancelled once, and every
// balance is what the cashings left standing put on it.
TEST_F(Annulation, QuatrePostesVingtEncaissements) {
    constexpr int kPostes = 4, kEncaissements = 20, kAnnules = 15;
    sql("INSERT INTO clients (id, nom, solde) VALUES (8, 'Bar Plage', 0), (9, 'Chez Ali', -3000)");
    // Twenty orders of 5000 need 10 units each, 200 in all, well above the 10 seeded.
    sql("UPDATE tarifs SET stock_actuel = 1000 WHERE id = 1");
    const QList<qint64> clients{5, 6, 8, 9};
    QList<qint64> encs;
    QHash<qint64, Montant> effet;  // what each cashing did to its client's balance
    QHash<qint64, qint64> clientDe;
    QHash<qint64, Montant> depart;
    // Client 9 starts at -3000, so the final check cannot assume that accounts begin at zero.
    for (qint64 c : clients) depart[c] = Montant::lireOuZero(solde(c));
    for (int i = 0; i < kEncaissements; ++i) {
        const qint64 cl = clients[i % 4];
        EncaissementGroupe g;
        g.clientId = cl;
        // One cashing in three is on credit with a varying part paid: i = 3 pays 1300 and leaves
        // 3700 owed. The others pay 6000 for 5000 and keep 500 on the account, so balances move
        // both ways.
        if (i % 3 == 0) {
            g.modePaiement = "credit";
            g.montantPaye = g.montantEspeces = fcfa(1000 + 100 * i);
        } else {
            g.montantPaye = fcfa(6000);
            g.versCompte = fcfa(500);
            if (cl == 9 && i % 2) g.detteReglee = fcfa(500);
        }
        const Montant avant = Montant::lireOuZero(solde(cl));
        const qint64 enc = encaisser(g, {commande(5000)});
        ASSERT_GT(enc, 0);
        // The effect is measured on the real balance around the cashing rather than computed, so
        // the final check does not repeat the service's own formula.
        effet[enc] = Montant::lireOuZero(solde(cl)) - avant;
        clientDe[enc] = cl;
        encs << enc;
    }
    auto quatre = postesJournal(kPostes);
    std::atomic<int> reussies{0}, recus{0}, autres{0};
    std::barrier top(kPostes);
    std::vector<std::thread> fils;
    for (int p = 0; p < kPostes; ++p)
        fils.emplace_back([&, p] {
            HistoriqueVenteService s(*quatre[p], gerant, Horloge::systeme());
            QList<qint64> ordre = encs;
            // Each post goes through the cashings in its own order, and the fixed seeds repeat
            // those orders from run to run. Two posts can thus be reprinting and cancelling the
            // same cashing at once.
            std::shuffle(ordre.begin(), ordre.end(), std::mt19937(p + 1));
            top.arrive_and_wait();
            for (qint64 enc : ordre) {
                // The reprint must work whether or not another post has already cancelled the
                // cashing, which is why 4 x 20 = 80 receipts are expected at the end.
                if (s.getRecuPourReimpression(enc, ConfigCave{}, "x")) ++recus;
                // The first 15 are the ones to cancel. The list is shared between the threads,
                // which is possible because none of them modifies it.
                if (encs.indexOf(enc) < kAnnules) {
                    const auto r = s.annulerEncaissement(enc);
                    if (r.succes)
                        ++reussies;
                    else if (r.message)
                        ++autres;
                }
            }
        });
    for (auto& f : fils) f.join();
    EXPECT_EQ(reussies, kAnnules);
    // A post that loses the race must be refused silently; a message here would mean that a guard
    // or an error spoke instead.
    EXPECT_EQ(autres, 0);
    EXPECT_EQ(recus, kPostes * kEncaissements);
    EXPECT_EQ(compter("folios", "type_folio = 'encaissement' AND statut = 'annule'"), kAnnules);
    // Each cashing holds a single order, so as many orders return to pending as cashings are
    // cancelled.
    EXPECT_EQ(compter("folios", "type_folio = 'commande' AND statut = 'en_attente'"), kAnnules);
    for (qint64 c : clients) {
        Montant attendu = depart[c];
        // Only the last five cashings still count. Client 5, for instance, keeps number 16, which
        // left 500 on the account: starting from 0, the balance must end at -500.
        for (int i = kAnnules; i < kEncaissements; ++i)
            if (clientDe[encs[i]] == c) attendu += effet[encs[i]];
        EXPECT_EQ(Montant::lireOuZero(solde(c)), attendu) << "client " << c;
    }
}

}  // namespace
