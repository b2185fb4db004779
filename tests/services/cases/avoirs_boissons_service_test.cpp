/*
 * Drives the drink consignation service against a test database, from setting drinks aside for a
 * client to withdrawing, exchanging, writing off and listing them. The fixture seeds a register
 * and two products; a test then creates a consignation, acts on it, and checks both the returned
 * record and the rows and stock columns left behind. The counts stock_reserve and stock_actuel are
 * the shared state, and refusals must leave them as they were. Parameterised suites cover expiry
 * dates, exchange settlements and settlements that no longer match what is recorded. Two threaded
 * tests give each post its own connection, so that they compete for the same line. The last two
 * tests check record arithmetic and quantity texts without a database.
 */
#include "services/avoirs_boissons/avoirs_boissons_service.h"

#include "core/utils/formatters.h"
#include "core/utils/horloge.h"

#include "services/caisse/caisse_service.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"
#include "session_de_test.h"
#include "support/db/base_de_test.h"

#include <QTimeZone>

#include <atomic>
#include <barrier>
#include <memory>
#include <ostream>
#include <thread>
#include <vector>

using testsupport::BaseDeDonneesTest;

namespace {

// Both "1,5" and "1.5" are accepted, and the tests use the two forms interchangeably.
Quantite qcb(const char* t) { return Quantite::lireOuZero(QString::fromLatin1(t)); }

// Only the administrator flag changes here: rights still come from the list given to the
// constructor. A test can therefore have an administrator without right 112, or the right without
// the administrator flag.
class SessionAdminConsignation : public SessionDeTest {
public:
    using SessionDeTest::SessionDeTest;
    bool estAdmin() const override { return true; }
};

// Products 1 (Castel, 500) and 2 (Whisky, 1 500) with 10 in the shop each; register 2.
class Consignations : public BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // inserts below would still run.
        if (IsSkipped()) return;
        sql("INSERT INTO caisses (id, nom) VALUES (2, 'Caisse 1')");
        sql("INSERT INTO tarifs (id, nom, pv_standard, stock_actuel) VALUES (1, 'Castel', 500, 10), "
            "(2, 'Whisky', 1500, 10)");
    }
    static LigneConsignation l(qint64 produit, const char* quantite, qint64 prix) {
        return {produit, Montant::unites(prix), qcb(quantite)};
    }
    // A column name cannot be a bound parameter, so it is spliced into the query; pass only
    // literals. The result is text with three decimals, which is why expectations read "4.000" and
    // not 4.
    QString stock(qint64 id, const char* colonne = "stock_reserve") {
        return valeur(QStringLiteral("SELECT %1 FROM tarifs WHERE id = :id").arg(QLatin1String(colonne)), {{"id", id}});
    }
    // A consignation of 4 Castel at 500 and 2 Whisky at 1 500 for Awa.
    AvoirBoissonConsignation consigner(AvoirsBoissonsService& s) {
        const auto c = s.creerConsignation("Awa", {l(1, "4", 500), l(2, "2", 1500)}, "");
        // ASSERT_TRUE returns without a value and so cannot be used in a function that returns
        // one. The failure is recorded and an empty consignation is handed back.
        EXPECT_TRUE(c);
        return c.value_or(AvoirBoissonConsignation());
    }

    // User 1, the rights held, then register 2. The service demands right 112; sessions given only
    // 101 are the ones expected to be refused.
    SessionDeTest caissier{1, {101, 112}, 2};
    SessionAdminConsignation admin{1, {112}, 2};
    // Members are initialised in declaration order, so caissier has to stay above the service
    // built from it.
    AvoirsBoissonsService service{db(), caissier, Horloge::systeme()};
};

TEST_F(Consignations, LaCreationMetDeCoteSansJournal) {
    // The padded name checks trimming, and "1,5" checks that a fraction of a unit can be set
    // aside.
    const auto c = service.creerConsignation("  Moussa ", {l(1, "4", 500), l(2, "1,5", 1500)}, "Fête samedi");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->clientNom, "Moussa");
    EXPECT_EQ(c->agentNom, "Awa Diallo");
    EXPECT_EQ(c->notes, QString::fromUtf8("Fête samedi"));
    // The number is the id padded with zeros to six digits, so id 7 gives CB-000007.
    EXPECT_EQ(c->numero(), QStringLiteral("CB-%1").arg(c->id, 6, 10, QLatin1Char('0')));
    ASSERT_EQ(c->nbProduits(), 2);
    EXPECT_EQ(c->lignes[0].boissonNom, "Castel");
    // Quantities count in thousandths: 1500 of them make 1.5.
    EXPECT_EQ(c->lignes[1].quantite, Quantite::milliemes(1500));
    EXPECT_FALSE(c->dateExpiration);  // the shop's validity is 0 by default
    EXPECT_EQ(stock(1), "4.000");
    EXPECT_EQ(stock(2), "1.500");
    // Setting aside raises the reserve only: the shop count stays at 10 and the stock journal gets
    // no row.
    EXPECT_EQ(stock(1, "stock_actuel"), "10.000");
    EXPECT_EQ(compter("mouvements_stock"), 0);
    // value(0) gives a default row when the table is empty, so a missing record shows up as failed
    // expectations and not as an out-of-range access.
    const DbLigne r = sql("SELECT * FROM avoirs_boissons_consignations").lignes.value(0);
    EXPECT_EQ(r.entier("cree_par"), 1);
    EXPECT_EQ(r.entier("caisse_id"), 2);
    EXPECT_EQ(r.texte("caisse_texte"), "Caisse 1");
    EXPECT_EQ(r.texte("agent_nom_cache"), "Awa Diallo");
}

TEST_F(Consignations, RefusDeCreationSansRienEcrire) {
    EXPECT_FALSE(service.creerConsignation("Awa", {}, ""));
    // One line at zero refuses the whole creation, even though the Castel line beside it is valid.
    EXPECT_FALSE(service.creerConsignation("Awa", {l(1, "2", 500), l(2, "0", 1500)}, ""));
    EXPECT_FALSE(service.creerConsignation("Awa", {l(1, "-1", 500)}, ""));
    // Bad input is answered with an empty result, a missing right with an exception. Callers have
    // to handle both.
    SessionDeTest sansDroit{1, {101}, 2};
    EXPECT_THROW(
        AvoirsBoissonsService(db(), sansDroit, Horloge::systeme()).creerConsignation("Awa", {l(1, "1", 500)}, ""),
        DroitRefuseException);
    // These counts must come before the creation below, which succeeds and writes rows.
    EXPECT_EQ(compter("avoirs_boissons_consignations"), 0);
    EXPECT_EQ(compter("avoirs_boissons"), 0);
    EXPECT_EQ(stock(1), "0.000");
    // A blank name is no reason to refuse: the consignation is recorded under "Ordinaire".
    const auto c = service.creerConsignation("   ", {l(1, "1", 500)}, "");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->clientNom, "Ordinaire");
}

struct CasExpiration {
    const char* nom;
    const char* valeur;  // nullptr: NULL
    // nullptr stores NULL here too, and the service then counts in days.
    const char* unite;
    QDateTime maintenant;
    // Empty when the consignation must never expire.
    std::optional<QDate> expiration;
};
// GoogleTest finds this overload by argument lookup and prints the case name on failure in place
// of the raw bytes of the struct.
void PrintTo(const CasExpiration& c, std::ostream* os) { *os << c.nom; }

class ExpirationConsignation : public Consignations, public ::testing::WithParamInterface<CasExpiration> {};

TEST_P(ExpirationConsignation, DateStockee) {
    const CasExpiration& c = GetParam();
    // The validity is a shop setting read when a consignation is created, so it has to be in place
    // before creerConsignation.
    sql("UPDATE boutiques SET avoir_boisson_validite_valeur = :v, avoir_boisson_validite_unite = :u",
        {{"v", c.valeur ? SqlValeur(c.valeur) : SqlValeur()}, {"u", c.unite ? SqlValeur(c.unite) : SqlValeur()}});
    // A fixed clock makes the expected dates independent of the day the test runs.
    const HorlogeFixe horloge(c.maintenant);
    AvoirsBoissonsService s(db(), caissier, horloge);
    const auto cree = s.creerConsignation("Awa", {l(1, "1", 500)}, "");
    ASSERT_TRUE(cree);
    // The column is read as text and NULL comes back empty, hence the empty QString when no expiry
    // is expected.
    EXPECT_EQ(valeur("SELECT date_expiration FROM avoirs_boissons_consignations"),
              c.expiration ? c.expiration->toString("yyyy-MM-dd") : QString());
    EXPECT_EQ(cree->dateExpiration.has_value(), c.expiration.has_value());
}

// A named zone carries its own daylight saving rules, so the clock change falls on the same night
// whatever zone the machine is set to.
const QTimeZone kParis("Europe/Paris");

// Months are calendar months, cut to the last day of a shorter one: 31 December 2024 plus two
// months gives 28 February 2025, and 31 January 2024 plus one gives the 29th in a leap year. Days
// are counted on the date: 25 March plus 10 gives 4 April. Zero and NULL both mean no expiry. The
// final lambda turns nom into the test name, so it must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cas, ExpirationConsignation,
    ::testing::Values(
        CasExpiration{"DeuxMoisFinDecembre", "2", "mois", QDateTime(QDate(2024, 12, 31), QTime(10, 0)),
                      QDate(2025, 2, 28)},
        CasExpiration{"UnMoisAnneeBissextile", "1", "mois", QDateTime(QDate(2024, 1, 31), QTime(10, 0)),
                      QDate(2024, 2, 29)},
        CasExpiration{"TroisMoisChangeDAnnee", "3", "mois", QDateTime(QDate(2024, 11, 15), QTime(10, 0)),
                      QDate(2025, 2, 15)},
        CasExpiration{"DixJours", "10", "jours", QDateTime(QDate(2025, 3, 25), QTime(10, 0)), QDate(2025, 4, 4)},
        CasExpiration{"UniteAbsenteEnJours", "10", nullptr, QDateTime(QDate(2025, 3, 25), QTime(10, 0)),
                      QDate(2025, 4, 4)},
        // 23:30 the evening before the clock goes forward: ten days of 24 hours would land on the 9th.
        CasExpiration{"DixJoursAvantLeChangementDHeure", "10", "jours",
                      QDateTime(QDate(2025, 3, 29), QTime(23, 30), kParis), QDate(2025, 4, 8)},
        CasExpiration{"Zero", "0", "jours", QDateTime(QDate(2025, 3, 25), QTime(10, 0)), std::nullopt},
        CasExpiration{"Nulle", nullptr, "mois", QDateTime(QDate(2025, 3, 25), QTime(10, 0)), std::nullopt}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Consignations, RetraitBorneAuResteEtGroupe) {
    const AvoirBoissonConsignation c = consigner(service);
    const qint64 castel = c.lignes[0].id, whisky = c.lignes[1].id;
    // Sets one Castel as already taken directly on the line, without touching the reserve. That is
    // why the reserve still starts from 4 below.
    sql("UPDATE avoirs_boissons SET quantite_consommee = 1 WHERE id = :id", {{"id", castel}});
    // Asks for 5 Castel when 4 - 1 = 3 remain, half a Whisky, and a line id that does not exist.
    // The first is cut to 3, the second taken whole and the third skipped, so two rows are
    // expected, not three.
    const auto numero = service.deconsignerLignes({{castel, qcb("5")}, {whisky, qcb("0,5")}, {whisky + 99, qcb("1")}});
    ASSERT_TRUE(numero);
    const DbResultat rangs =
        sql("SELECT id, quantite, type, groupe_id, agent_texte FROM "
            "avoirs_boissons_consommations ORDER BY id");
    ASSERT_EQ(rangs.lignes.size(), 2);
    EXPECT_EQ(rangs.lignes[0].texte("quantite"), "3.000");  // 4 consigned, 1 already taken
    EXPECT_EQ(rangs.lignes[1].texte("quantite"), "0.500");
    EXPECT_EQ(rangs.lignes[0].texte("type"), "retrait");
    // A withdrawal has no table of its own: its number is the id of its first consumption row, and
    // the following row points back to it through groupe_id.
    EXPECT_EQ(rangs.lignes[0].entier("id"), *numero);
    EXPECT_EQ(rangs.lignes[1].entier("groupe_id"), *numero);
    EXPECT_EQ(rangs.lignes[0].texte("agent_texte"), "Awa Diallo");
    EXPECT_EQ(stock(1), "1.000");  // the reserve of 4 lowered by what was handed over now
    EXPECT_EQ(stock(2), "1.500");
    // Unlike the drinks received in an exchange, a withdrawal leaves the stock journal alone.
    EXPECT_EQ(compter("mouvements_stock"), 0);
    // Nothing left on the Castel line: a second withdrawal of it records nothing.
    EXPECT_FALSE(service.deconsignerLignes({{castel, qcb("1")}}));
    // Zero and negative quantities are dropped. With no line left to record, no withdrawal is
    // created and the result is empty.
    EXPECT_FALSE(service.deconsignerLignes({{whisky, qcb("0")}, {whisky, qcb("-2")}}));
    EXPECT_EQ(compter("avoirs_boissons_consommations"), 2);

    // The slip is rebuilt from the withdrawal number alone, with the client and unit prices of the
    // consignation it came from.
    const auto reimpression = service.getDeconsignationPourReimpression(*numero);
    ASSERT_TRUE(reimpression);
    EXPECT_EQ(reimpression->numero, c.numero());
    EXPECT_EQ(reimpression->clientNom, "Awa");
    EXPECT_EQ(reimpression->agentNom, "Awa Diallo");
    ASSERT_EQ(reimpression->lignes.size(), 2);
    EXPECT_EQ(reimpression->lignes[0].boissonNom, "Castel");
    EXPECT_EQ(reimpression->lignes[0].quantite, qcb("3"));
    // What remains takes the earlier withdrawal into account: 4 - 1 - 3 = 0 for the Castel,
    // against 2 - 0.5 = 1.5 for the Whisky.
    EXPECT_EQ(reimpression->lignes[0].reste, Quantite());
    EXPECT_EQ(reimpression->lignes[1].reste, qcb("1.5"));
    EXPECT_EQ(reimpression->lignes[1].prixUnitaire, Montant::unites(1500));
    EXPECT_FALSE(service.getDeconsignationPourReimpression(*numero + 1000));
}

TEST_F(Consignations, DeclasseeRefuseRetraitEtEchange) {
    const AvoirBoissonConsignation c = consigner(service);
    AvoirsBoissonsService administration(db(), admin, Horloge::systeme());
    ASSERT_TRUE(administration.declasserConsignation(c.id, "Client parti"));
    // All 4 Castel are still there, so only the write-off can explain the refusal.
    EXPECT_FALSE(service.deconsignerLignes({{c.lignes[0].id, qcb("1")}}));
    // The empty settlement does not match the difference of 1 000 either, which on a live
    // consignation throws EchangeARelireException. An empty result shows that the write-off is
    // looked at first.
    EXPECT_FALSE(service.echangerLignes(c.id, {l(2, "1", 1500)}, {{c.lignes[0].id, qcb("1")}}, {}, false));
    EXPECT_EQ(compter("avoirs_boissons_consommations"), 0);
    EXPECT_EQ(compter("avoirs_boissons_echanges"), 0);
    EXPECT_EQ(stock(1), "4.000");  // a write-off keeps the reserve
}

TEST_F(Consignations, UnSeulDeclassementEtParUnAdministrateur) {
    const AvoirBoissonConsignation c = consigner(service);
    // Writing off takes both the administrator flag and right 112. This session has the right
    // without the flag; the next one has the flag without the right.
    EXPECT_THROW(service.declasserConsignation(c.id, "motif"), DroitRefuseException);
    SessionAdminConsignation adminSansDroit{1, {101}, 2};
    EXPECT_THROW(AvoirsBoissonsService(db(), adminSansDroit, Horloge::systeme()).declasserConsignation(c.id, "motif"),
                 DroitRefuseException);
    AvoirsBoissonsService administration(db(), admin, Horloge::systeme());
    // A reason made only of spaces counts as missing, and the consignation must stay live.
    EXPECT_FALSE(administration.declasserConsignation(c.id, "   "));
    EXPECT_EQ(valeur("SELECT declasse_at FROM avoirs_boissons_consignations"), "");
    ASSERT_TRUE(administration.declasserConsignation(c.id, "  Expirée "));
    const QString premier = valeur("SELECT declasse_at FROM avoirs_boissons_consignations");
    // A second write-off must not replace the date, the author or the reason of the first.
    EXPECT_FALSE(administration.declasserConsignation(c.id, "Deuxième"));
    EXPECT_FALSE(administration.declasserConsignation(c.id + 50, "Inconnue"));
    const DbLigne r = sql("SELECT * FROM avoirs_boissons_consignations").lignes.value(0);
    // Two calls within the same second could store equal dates, so the reason checked next is what
    // tells the first write-off from the second.
    EXPECT_EQ(r.texte("declasse_at"), premier);
    EXPECT_EQ(r.texte("declasse_motif"), QString::fromUtf8("Expirée"));
    EXPECT_EQ(r.entier("declasse_par"), 1);
    const auto lue = service.getConsignationById(c.id);
    ASSERT_TRUE(lue);
    EXPECT_EQ(lue->declasseAgentNom, "Awa Diallo");
    EXPECT_TRUE(lue->estDeclassee());
}

struct CasEchange {
    const char* nom;
    const char* donnes;  // Castel (500) given up against one Whisky (1 500)
    // Asks for a credit note in place of a refund. It matters only when the client is owed money:
    // the complement and balanced cases set it too and create none.
    bool enAvoir;
    // Numbers of rows expected in the payment, refund and credit note tables.
    qint64 reglements, remboursements, avoirs;
    // Value received minus value given up: positive when the client pays a complement, negative
    // when the shop owes them.
    qint64 difference;
};
void PrintTo(const CasEchange& c, std::ostream* os) { *os << c.nom; }

class EchangeConsignation : public Consignations, public ::testing::WithParamInterface<CasEchange> {};

TEST_P(EchangeConsignation, SelonLaDifference) {
    const CasEchange& c = GetParam();
    sql("UPDATE tarifs SET stock_actuel = 10");
    const auto cons = service.creerConsignation("Awa", {l(1, "4", 500)}, "");
    ASSERT_TRUE(cons);
    // The same 300 + 200 serves as payment or as refund according to the sign of the difference.
    // The card part is zero and must leave no row, hence 2 rows and not 3. For a balanced exchange
    // or a credit note the split is ignored.
    const ReglementEchange split{
        {"especes", Montant::unites(300)}, {"mobile", Montant::unites(200)}, {"carte", Montant()}};
    const auto r =
        service.echangerLignes(cons->id, {l(2, "1", 1500)}, {{cons->lignes[0].id, qcb(c.donnes)}}, split, c.enAvoir);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->difference, Montant::unites(c.difference));
    EXPECT_EQ(r->valeurRecue, Montant::unites(1500));
    EXPECT_EQ(compter("avoirs_boissons_echange_reglements"), c.reglements);
    EXPECT_EQ(compter("avoirs_boissons_echange_remboursements"), c.remboursements);
    EXPECT_EQ(compter("avoirs"), c.avoirs);
    const DbLigne e = sql("SELECT * FROM avoirs_boissons_echanges").lignes.value(0);
    EXPECT_EQ(e.entier("id"), r->id);
    EXPECT_EQ(e.entier("caisse_id"), 2);
    EXPECT_EQ(e.texte("difference"), Montant::unites(c.difference).sql());
    // Drinks given up go from the reserve into the shop; the Whisky leaves the shop with a journal row.
    const Quantite donne = qcb(c.donnes);
    // With 2 Castel given up, the reserve goes from 4 to 2 and the shop from 10 to 12.
    EXPECT_EQ(stock(1), (qcb("4") - donne).sql());
    EXPECT_EQ(stock(1, "stock_actuel"), (qcb("10") + donne).sql());
    EXPECT_EQ(stock(2, "stock_actuel"), "9.000");
    // The total of one matters: the Castel coming back into the shop get no journal row, only the
    // Whisky going out does.
    EXPECT_EQ(compter("mouvements_stock"), 1);
    EXPECT_EQ(
        compter("mouvements_stock", "type_mouvement = 'sortie' AND reference = :r AND motif = :m",
                {{"r", QStringLiteral("ECH#%1").arg(r->id)}, {"m", QString::fromUtf8("Avoir boisson - échange")}}),
        1);
    // Drinks given up count as consumed like a withdrawal, but their row has its own type and
    // belongs to no withdrawal group.
    EXPECT_EQ(compter("avoirs_boissons_consommations", "type = 'echange' AND groupe_id IS NULL"), 1);
    EXPECT_EQ(compter("avoirs_boissons_echange_lignes", "sens = 'donne' AND avoir_boisson_id = :a",
                      {{"a", cons->lignes[0].id}}),
              1);
    const auto t = service.getEchangePourReimpression(r->id);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->numeroConsignation, cons->numero());
    EXPECT_EQ(t->agentNom, "Awa Diallo");
    EXPECT_EQ(t->difference, Montant::unites(c.difference));
    ASSERT_EQ(t->lignesDonnees.size(), 1);
    ASSERT_EQ(t->lignesRecues.size(), 1);
    EXPECT_EQ(t->lignesRecues[0].nom, "Whisky");
    // The reprint keeps payments and refunds in one list. An exchange has one kind or the other,
    // never both, so the sum of the two counts is its size.
    EXPECT_EQ(t->reglement.size(), c.reglements + c.remboursements);
    if (c.avoirs) {
        const DbLigne a = sql("SELECT * FROM avoirs").lignes.value(0);
        // The credit note holds a positive amount: a difference of -500 becomes 500.
        EXPECT_EQ(a.texte("montant"), Montant::unites(-c.difference).sql());
        EXPECT_EQ(a.texte("motif"), QString::fromUtf8("Échange consignation"));
        EXPECT_EQ(a.texte("client_nom"), "Awa");
        // Like every other credit note: an empty text, never NULL.
        EXPECT_FALSE(a.estNull("notes"));
        EXPECT_EQ(a.texte("notes"), QString());
        ASSERT_TRUE(r->avoirId);
        EXPECT_EQ(e.entier("avoir_id"), *r->avoirId);
        EXPECT_EQ(r->avoirNumero, QStringLiteral("AV-%1").arg(*r->avoirId, 6, 10, QLatin1Char('0')));
        EXPECT_EQ(t->avoirNumero, r->avoirNumero);
    } else {
        EXPECT_FALSE(r->avoirId);
        EXPECT_FALSE(t->avoirNumero);
    }
}

// Against a Whisky at 1 500, 2 Castel are worth 1 000 and the client adds 500; 4 are worth 2 000
// and 500 goes back, as money or as a credit note; 3 are worth 1 500 and nothing is settled.
INSTANTIATE_TEST_SUITE_P(Cas, EchangeConsignation,
                         ::testing::Values(CasEchange{"Complement", "2", true, 2, 0, 0, 500},
                                           CasEchange{"Remboursement", "4", false, 0, 2, 0, -500},
                                           CasEchange{"Avoir", "4", true, 0, 0, 1, -500},
                                           CasEchange{"Equilibre", "3", true, 0, 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Consignations, EchangeVerrouilleOuSansDroitRienEcrit) {
    const AvoirBoissonConsignation c = consigner(service);
    // The lock is put in the name of user 1, the cashier's own user, and it blocks the exchange
    // all the same.
    sql("UPDATE caisses SET verrouillee_par = 1, verrouillee_depuis = NOW() WHERE id = 2");
    EXPECT_THROW(service.echangerLignes(c.id, {l(2, "1", 1500)}, {{c.lignes[0].id, qcb("1")}}, {}, false),
                 CaisseVerrouilleeException);
    // The register is still locked at this point, so this exception shows that the right is
    // checked before the lock.
    SessionDeTest sansDroit{1, {101}, 2};
    EXPECT_THROW(AvoirsBoissonsService(db(), sansDroit, Horloge::systeme())
                     .echangerLignes(c.id, {l(2, "1", 1500)}, {{c.lignes[0].id, qcb("1")}}, {}, false),
                 DroitRefuseException);
    sql("UPDATE caisses SET verrouillee_par = NULL, verrouillee_depuis = NULL WHERE id = 2");
    // 1 000 is the exact difference between one Whisky and one Castel, so the amount is right and
    // the payment mode "cheque" is what gets refused.
    EXPECT_THROW(service.echangerLignes(c.id, {l(2, "1", 1500)}, {{c.lignes[0].id, qcb("1")}},
                                        {{"cheque", Montant::unites(1000)}}, false),
                 ErreurMetier);
    // With no positive quantity on either side there is nothing to exchange: the result is empty
    // and no exception is thrown.
    EXPECT_FALSE(service.echangerLignes(c.id, {l(2, "0", 1500)}, {{c.lignes[0].id, qcb("-1")}}, {}, false));
    EXPECT_EQ(compter("avoirs_boissons_echanges"), 0);
    EXPECT_EQ(compter("avoirs_boissons_consommations"), 0);
    EXPECT_EQ(stock(1), "4.000");
    EXPECT_EQ(stock(2, "stock_actuel"), "10.000");
}

TEST_F(Consignations, UneLigneDUneAutreConsignationEstIgnoree) {
    const AvoirBoissonConsignation awa = consigner(service);
    const auto autre = service.creerConsignation("Moussa", {l(1, "6", 500)}, "");
    ASSERT_TRUE(autre);
    // A third consignation, written off, so that a foreign line is tried in both states, live and
    // written off.
    const auto declassee = service.creerConsignation("Ali", {l(1, "3", 500)}, "");
    ASSERT_TRUE(declassee);
    ASSERT_TRUE(AvoirsBoissonsService(db(), admin, Horloge::systeme()).declasserConsignation(declassee->id, "Parti"));
    // Lines of other consignations are skipped without refusing the exchange. The 1 000 in cash
    // fits only if they count for nothing: 1 500 - 500 for Awa's Castel. Counting all 10 Castel
    // would give 5 000 of value and a settlement that no longer matches.
    const auto r = service.echangerLignes(
        awa.id, {l(2, "1", 1500)},
        {{autre->lignes[0].id, qcb("6")}, {declassee->lignes[0].id, qcb("3")}, {awa.lignes[0].id, qcb("1")}},
        {{"especes", Montant::unites(1000)}}, false);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->valeurDonnee, Montant::unites(500));  // only Awa's own Castel
    EXPECT_EQ(valeur("SELECT quantite_consommee FROM avoirs_boissons WHERE id = :id", {{"id", autre->lignes[0].id}}),
              "0.000");
    EXPECT_EQ(
        valeur("SELECT quantite_consommee FROM avoirs_boissons WHERE id = :id", {{"id", declassee->lignes[0].id}}),
        "0.000");
    EXPECT_EQ(compter("avoirs_boissons_echange_lignes", "sens = 'donne'"), 1);
}

TEST_F(Consignations, DeuxPostesSurLesDernieresUnites) {
    const auto c = service.creerConsignation("Awa", {l(1, "3", 500)}, "");
    ASSERT_TRUE(c);
    const qint64 ligne = c->lignes[0].id;
    // Row locks belong to a connection's transaction, so two posts sharing one connection could
    // never wait for each other.
    std::vector<std::unique_ptr<DatabaseService>> postes;
    for (int i = 0; i < 2; ++i) {
        postes.push_back(std::make_unique<DatabaseService>());
        postes.back()->init(testsupport::identifiantsTest().utilisateur);
        ASSERT_TRUE(postes.back()->estConnecte());
    }
    // The order in which the threads reach the line varies from run to run, so several rounds give
    // a clash more chances to appear.
    for (int tour = 0; tour < 5; ++tour) {
        // Puts the line back to 3 units by hand. The rows, the consumed quantity and the reserve
        // must be reset together, or the next round starts from figures that disagree.
        sql("DELETE FROM avoirs_boissons_consommations");
        sql("UPDATE avoirs_boissons SET quantite_consommee = 0");
        sql("UPDATE tarifs SET stock_reserve = 3 WHERE id = 1");
        std::atomic<int> enregistres{0};
        // Both threads build their service first and then wait here, so that the withdrawals start
        // as close together as possible.
        std::barrier depart(2);
        std::vector<std::thread> fils;
        // The index is captured by value because the loop changes it while the threads run; the
        // rest is shared by reference and outlives them.
        for (int i = 0; i < 2; ++i)
            fils.emplace_back([&, i] {
                AvoirsBoissonsService s(*postes[i], caissier, Horloge::systeme());
                depart.arrive_and_wait();
                // Both ask for 2 when 3 remain. The one that comes second must see what the first
                // took and be cut to 1; if both read 3, 4 units would go out.
                if (s.deconsignerLignes({{ligne, qcb("2")}})) ++enregistres;
            });
        // Join before any ASSERT: a failing one returns from the test, and destroying a thread
        // that is still joinable ends the program.
        for (auto& f : fils) f.join();
        ASSERT_EQ(enregistres, 2) << "tour " << tour;  // 2 then the last 1
        ASSERT_EQ(valeur("SELECT SUM(quantite) FROM avoirs_boissons_consommations"), "3.000") << "tour " << tour;
        ASSERT_EQ(valeur("SELECT quantite_consommee FROM avoirs_boissons"), "3.000") << "tour " << tour;
        ASSERT_EQ(stock(1), "0.000") << "tour " << tour;
    }
}

// A withdrawal and an exchange of the same line on two posts, with enough for both: they wait for each
// other (the consignation, then its line) and both are recorded.
TEST_F(Consignations, RetraitEtEchangeDeLaMemeLigneSurDeuxPostes) {
    // Tied to the 40 Castel below: a round takes one by withdrawal and one by exchange, so 20
    // rounds empty the line exactly. Change both together.
    constexpr int kTours = 20;
    const auto c = service.creerConsignation("Awa", {l(1, "40", 500)}, "");
    ASSERT_TRUE(c);
    const qint64 ligne = c->lignes[0].id;
    // The 20 exchanges hand out one Whisky apiece, more than the 10 the fixture puts in the shop.
    sql("UPDATE tarifs SET stock_actuel = 100 WHERE id = 2");
    DatabaseService autre;
    autre.init(testsupport::identifiantsTest().utilisateur);
    ASSERT_TRUE(autre.estConnecte());
    for (int tour = 0; tour < kTours; ++tour) {
        // Written by the threads and read after the joins; they start false again on each round,
        // so an earlier success cannot hide a failure.
        std::atomic<bool> retrait{false}, echange{false};
        std::barrier depart(2);
        std::thread a([&] {
            AvoirsBoissonsService s(db(), caissier, Horloge::systeme());
            depart.arrive_and_wait();
            retrait = s.deconsignerLignes({{ligne, qcb("1")}}).has_value();
        });
        std::thread b([&] {
            AvoirsBoissonsService s(autre, caissier, Horloge::systeme());
            depart.arrive_and_wait();
            // The settlement stays right on every round, since one Whisky against one Castel is a
            // difference of 1 000 whatever remains on the line.
            echange = s.echangerLignes(c->id, {l(2, "1", 1500)}, {{ligne, qcb("1")}},
                                       {{"especes", Montant::unites(1000)}}, false)
                          .has_value();
        });
        a.join();
        b.join();
        ASSERT_TRUE(retrait) << "tour " << tour;
        ASSERT_TRUE(echange) << "tour " << tour;
    }
    // The consignation has a single line, so the query needs no filter. A lost update between the
    // two posts would leave less than 40 here.
    EXPECT_EQ(valeur("SELECT quantite_consommee FROM avoirs_boissons"), "40.000");
    EXPECT_EQ(stock(1), "0.000");
    EXPECT_EQ(compter("avoirs_boissons_echanges"), kTours);
    EXPECT_EQ(compter("avoirs_boissons_consommations", "type = 'echange'"), kTours);
}

// The dialog's settlement stands for what it read. When the consignation holds less than it read, or
// the settlement is not the difference recorded, nothing is written and the dialog reads again.
struct CasARelire {
    const char* nom;
    const char* retireAvant;  // taken by another post after the dialog read the 4 Castel
    const char* donnes;       // Castel (500) given up against one Whisky (1 500)
    // Zero means that no settlement at all is passed, not a cash part of zero.
    qint64 especes;
    bool enAvoir;
};
void PrintTo(const CasARelire& c, std::ostream* os) { *os << c.nom; }

class EchangeARelire : public Consignations, public ::testing::WithParamInterface<CasARelire> {};

TEST_P(EchangeARelire, RienNEstEcrit) {
    const CasARelire& c = GetParam();
    const auto cons = service.creerConsignation("Awa", {l(1, "4", 500)}, "");
    ASSERT_TRUE(cons);
    const qint64 ligne = cons->lignes[0].id;
    // "0" stands for no withdrawal beforehand; the consignation then still holds the 4 Castel that
    // were read.
    const bool retrait = qcb(c.retireAvant) > Quantite();
    if (retrait) {
        ASSERT_TRUE(service.deconsignerLignes({{ligne, qcb(c.retireAvant)}}));
    }
    // Read after the other post's withdrawal, so the comparison at the end measures the refused
    // exchange alone.
    const QString reserve = stock(1);
    ReglementEchange reglement;
    if (c.especes) reglement = {{"especes", Montant::unites(c.especes)}};
    EXPECT_THROW(service.echangerLignes(cons->id, {l(2, "1", 1500)}, {{ligne, qcb(c.donnes)}}, reglement, c.enAvoir),
                 EchangeARelireException);
    EXPECT_EQ(compter("avoirs_boissons_echanges"), 0);
    EXPECT_EQ(compter("avoirs_boissons_echange_reglements") + compter("avoirs_boissons_echange_remboursements"), 0);
    EXPECT_EQ(compter("avoirs"), 0);
    // The withdrawal made beforehand stays recorded; only the exchange is given up.
    EXPECT_EQ(compter("avoirs_boissons_consommations"), retrait ? 1 : 0);
    EXPECT_EQ(stock(1), reserve);
    EXPECT_EQ(stock(2, "stock_actuel"), "10.000");
}

// The first three have the wrong amount: 2 000 or nothing for a complement of 500, then 800 for a
// refund of 500. In the last three, 3 Castel have gone and one remains, worth 500. The client now
// owes 1 000, so neither 500 in cash nor a credit note fits any more.
INSTANTIATE_TEST_SUITE_P(Cas, EchangeARelire,
                         ::testing::Values(CasARelire{"ComplementDUnAutreMontant", "0", "2", 2000, false},
                                           CasARelire{"ComplementSansReglement", "0", "2", 0, false},
                                           CasARelire{"RemboursementDUnAutreMontant", "0", "4", 800, false},
                                           // The refund the dialog prepared (500) would now be a complement of 1 000.
                                           CasARelire{"RemboursementDevenuComplement", "3", "4", 500, false},
                                           CasARelire{"ComplementSurUnePartieRetiree", "3", "2", 500, false},
                                           CasARelire{"AvoirSurUnePartieRetiree", "3", "4", 0, true}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Consignations, LesTroisListes) {
    const qint64 enCours = consigner(service).id;
    const auto solde = service.creerConsignation("MOUSSA", {l(1, "10", 500)}, "");
    const auto presque = service.creerConsignation("Ali", {l(1, "10", 500)}, "");
    const auto declassee = service.creerConsignation("Moussa bis", {l(1, "1", 500)}, "");
    const auto vide = service.creerConsignation("Sans lignes", {l(1, "1", 500)}, "");
    ASSERT_TRUE(solde && presque && declassee && vide);
    // Sets the states directly: this one is fully taken, the next keeps 10 - 9.99 = 0.01, and the
    // one after loses its lines.
    sql("UPDATE avoirs_boissons SET quantite_consommee = 10 WHERE consignation_id = :c", {{"c", solde->id}});
    sql("UPDATE avoirs_boissons SET quantite_consommee = 9.99 WHERE consignation_id = :c", {{"c", presque->id}});
    sql("DELETE FROM avoirs_boissons WHERE consignation_id = :c", {{"c", vide->id}});
    ASSERT_TRUE(AvoirsBoissonsService(db(), admin, Horloge::systeme()).declasserConsignation(declassee->id, "Parti"));
    // Placed at 23:59 to check that the end date covers its whole day. The two dates also run
    // against the order of creation, so a list sorted by id would not pass.
    sql("UPDATE avoirs_boissons_consignations SET created_at = '2025-03-15 23:59:00' WHERE id = :c", {{"c", enCours}});
    sql("UPDATE avoirs_boissons_consignations SET created_at = '2025-03-14 23:59:00' WHERE id = :c",
        {{"c", presque->id}});

    // Keeps the order of the list, so the comparisons below check sorting as well as content.
    auto ids = [](const QList<AvoirBoissonConsignation>& l) {
        QList<qint64> r;
        for (const auto& c : l) r.append(c.id);
        return r;
    };
    const QDate aujourdhui = QDate::currentDate();
    // Most recent first. The 0.01 left on the second is enough to keep it among the active ones.
    EXPECT_EQ(ids(service.getConsignationsActives(aujourdhui)), (QList<qint64>{enCours, presque->id}));
    // A consignation without lines counts as settled. Note the argument order: the search text
    // comes first here and last in getConsignationsActives.
    EXPECT_EQ(ids(service.getConsignationsSoldees("", std::nullopt, aujourdhui)), (QList<qint64>{vide->id, solde->id}));
    EXPECT_EQ(ids(service.getConsignationsActives(QDate(2025, 3, 15), QDate(2025, 3, 15))), QList<qint64>{enCours});
    // With one date given, it is the upper bound: the consignation of the 15th is left out.
    EXPECT_EQ(ids(service.getConsignationsActives(QDate(2025, 3, 14))), QList<qint64>{presque->id});
    // The search ignores case. "Moussa bis" would match too, but a written-off consignation does
    // not appear among the settled ones.
    EXPECT_EQ(ids(service.getConsignationsSoldees("moussa", std::nullopt, aujourdhui)), QList<qint64>{solde->id});
    EXPECT_EQ(ids(service.getConsignationsActives(aujourdhui, std::nullopt, consignations::numero(enCours))),
              QList<qint64>{enCours});
    // Too many digits for a 64-bit id: the search must find nothing, not fail or drop the filter.
    EXPECT_EQ(ids(service.getConsignationsActives(aujourdhui, std::nullopt, "n° 99999999999999999999")),
              QList<qint64>{});
    const auto declassees = service.getConsignationsDeclassees();
    ASSERT_EQ(ids(declassees), QList<qint64>{declassee->id});
    EXPECT_EQ(declassees[0].nbProduits(), 1);
    EXPECT_EQ(declassees[0].declasseMotif, "Parti");
    const auto presqueLue = service.getConsignationById(presque->id);
    ASSERT_TRUE(presqueLue);
    EXPECT_EQ(presqueLue->quantiteRestanteTotale(), qcb("0.01"));
    EXPECT_FALSE(presqueLue->estSoldee());
    EXPECT_FALSE(service.getConsignationById(99999));
}

// A session holding a drink-credit exchange paid a complement and one refunded: both reach the closing.
TEST_F(Consignations, LesEchangesComptentDansLaSession) {
    // A closing dated yesterday opens the session, so the exchanges made below fall after it and
    // are counted.
    sql("INSERT INTO caisses_arrets (caisse_id, created_at) VALUES (2, DATE_SUB(NOW(), INTERVAL 1 DAY))");
    const auto c = service.creerConsignation("Awa", {l(1, "10", 500)}, "");
    ASSERT_TRUE(c);
    const qint64 ligne = c->lignes[0].id;
    // 2 Castel make 1 000 against 1 500: the client pays 500, in cash and mobile.
    ASSERT_TRUE(service.echangerLignes(c->id, {l(2, "1", 1500)}, {{ligne, qcb("2")}},
                                       {{"especes", Montant::unites(300)}, {"mobile", Montant::unites(200)}}, false));
    // 4 Castel make 2 000 against 1 500: the shop gives back 500, in cash and by card.
    ASSERT_TRUE(service.echangerLignes(c->id, {l(2, "1", 1500)}, {{ligne, qcb("4")}},
                                       {{"especes", Montant::unites(100)}, {"carte", Montant::unites(400)}}, false));
    // A credit note made by an exchange is not a credit note created on the register.
    ASSERT_TRUE(service.echangerLignes(c->id, {l(2, "1", 1500)}, {{ligne, qcb("4")}}, {}, true));
    const auto d = CaisseLecture(db()).getCaisseArret(2);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->echangeAjoutEspeces, Montant::unites(300));
    EXPECT_EQ(d->echangeAjoutMobile, Montant::unites(200));
    EXPECT_EQ(d->echangeRetourEspeces, Montant::unites(100));
    EXPECT_EQ(d->echangeRetourCarte, Montant::unites(400));
    EXPECT_EQ(d->avoirsCrees, Montant());
    // Only cash counts here: 300 received - 100 given back = 200.
    EXPECT_EQ(d->netEspeces(), Montant::unites(200));
}

// ---------------------------------------------------------------- records, no database

TEST(AvoirBoissonRecord, ResteSoldeEtNumero) {
    AvoirBoisson l;
    l.quantite = qcb("10");
    // A remainder of 0.001 still counts as settled, while 0.002 does not.
    l.quantiteConsommee = qcb("9.999");
    EXPECT_TRUE(l.estSolde());
    l.quantiteConsommee = qcb("9.998");
    EXPECT_FALSE(l.estSolde());
    // More taken than consigned gives a remainder of zero, never a negative one.
    l.quantiteConsommee = qcb("12");  // imported data
    EXPECT_EQ(l.quantiteRestante(), Quantite());
    AvoirBoissonConsignation c;
    c.id = 42;
    EXPECT_EQ(c.numero(), "CB-000042");
    EXPECT_TRUE(c.estSoldee());  // no lines
    // Six digits is a minimum width: a longer id is written in full.
    c.id = 1234567;
    EXPECT_EQ(c.numero(), "CB-1234567");
    // The expiry day itself is still valid up to its last minute; the consignation expires when
    // the next day begins.
    c.dateExpiration = QDateTime(QDate(2025, 3, 31), QTime(0, 0));
    EXPECT_FALSE(c.estExpire(QDateTime(QDate(2025, 3, 31), QTime(23, 59))));
    EXPECT_TRUE(c.estExpire(QDateTime(QDate(2025, 4, 1), QTime(0, 0))));
    // A row without an id is refused with an exception and does not become a record with id 0.
    DbLigne sansId;
    EXPECT_THROW(AvoirBoisson::fromJson(sansId), ErreurMetier);
}

TEST(AvoirBoissonRecord, TextesDesQuantites) {
    // Text for an input field: decimal comma, two decimals at most, no useless zeros and no
    // thousands separator.
    EXPECT_EQ(consignations::texteSaisie(qcb("12.5")), "12,5");
    EXPECT_EQ(consignations::texteSaisie(qcb("1200")), "1200");
    EXPECT_EQ(consignations::texteSaisie(qcb("0.333")), "0,33");
    // The display text may group thousands with a narrow no-break space, a no-break space or a
    // plain one, so the three are removed before comparing.
    EXPECT_EQ(texteQuantite(qcb("1500.25")).remove(QChar(0x202F)).remove(QChar(0xA0)).remove(u' '), "1500,25");
    EXPECT_EQ(consignations::lireSaisie("1,5"), qcb("1.5"));
    EXPECT_EQ(consignations::lireSaisie(" 2.5 "), qcb("2.5"));
    // Unreadable or empty input gives zero, which the service then refuses as a quantity.
    EXPECT_EQ(consignations::lireSaisie("abc"), Quantite());
    EXPECT_EQ(consignations::lireSaisie(""), Quantite());
    // The sign is kept when reading: turning away negative quantities is left to the service.
    EXPECT_EQ(consignations::lireSaisie("-2"), qcb("-2"));
}

}  // namespace
