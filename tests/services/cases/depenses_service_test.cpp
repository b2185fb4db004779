/*
 * Checks how expenses are listed, read from a row, recorded, deleted and counted in a register's
 * closing, mostly against a real test database. A shared fixture holds a fixed clock, a fake
 * signed-in user and the service built on both; its row helper writes straight into the table, so
 * cases can set up data that the service itself would refuse. Parameterised suites pair a small
 * struct of inputs and expected outcome with one test body, and refusals are checked twice: by the
 * exception and by the row count. The last case runs two threads on separate database connections
 * to race recording against closing.
 */
#include "services/depenses/depenses_service.h"

#include "platform/journal.h"
#include "services/caisse/caisse_service.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"
#include "platform/db_types.h"
#include "support/db/base_de_test.h"

#include <QSet>

#include <atomic>
#include <barrier>
#include <ostream>
#include <thread>

using testsupport::BaseDeDonneesTest;

namespace {

// A signed-in user whose role, name and register the case chooses.
class SessionDepense : public SessionUtilisateur {
public:
    // The defaults describe an ordinary cashier without a register. A case that needs one passes
    // it explicitly, because leaving it out is itself an input that the service must handle.
    SessionDepense(std::optional<qint64> id, QSet<int> droits, std::optional<qint64> caisse = std::nullopt,
                   QString role = QStringLiteral("caissier"), QString nom = QStringLiteral("Awa Diallo"))
        : id_(id), droits_(std::move(droits)), caisse_(caisse), role_(std::move(role)), nom_(std::move(nom)) {}
    std::optional<qint64> userId() const override { return id_; }
    QString role() const override { return role_; }
    QString login() const override { return QStringLiteral("awa"); }
    QString userNomComplet() const override { return nom_; }
    std::optional<qint64> caisseId() const override { return caisse_; }
    // Returns a null string without a register, so the name and the id are absent together; the
    // test on NULL columns relies on this pair.
    QString caisseNom() const override { return caisse_ ? QStringLiteral("Caisse bar") : QString(); }
    // Granting every main access leaves hasSousAccess as the one right that can vary, so a refusal
    // for lack of rights can be traced to the codes given in the case.
    bool hasAccess(int) const override { return true; }
    bool hasSousAccess(int code) const override { return droits_.contains(code); }
    // Matches two exact spellings. A role such as "Administrateur" is not an administrator here,
    // which matters in the deletion cases below.
    bool estAdmin() const override { return role_ == u"admin" || role_ == u"super_admin"; }
    bool estGerantOuAdmin() const override { return estAdmin() || role_ == u"gerant"; }

private:
    std::optional<qint64> id_;
    QSet<int> droits_;
    std::optional<qint64> caisse_;
    QString role_, nom_;
};

// Rights are kept as integer codes because hasSousAccess looks them up in a QSet<int>.
const int kDroit106 = codeDroit(Droit::depensesCaisse);
const int kDroit107 = codeDroit(Droit::depensesComptables);
// The "now" of every service built in these tests, and the fallback date handed to the row reader.
// Being fixed, it lets expected dates be written as literals.
const QDateTime kMaintenantDepense(QDate(2026, 3, 15), QTime(18, 30));

// Starts each case with two users and two registers. User 21 on register 3 is the signed-in one;
// user 20 and register 4 play "somebody else".
class DepensesBase : public BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this test
        // the inserts below would still run in a case already marked as skipped.
        if (IsSkipped()) return;
        // The family names matter: the lock tests expect "Koné" or "Diallo" in the refusal
        // message, depending on which id holds the register.
        sql("INSERT INTO utilisateurs (id, nom, prenom, login, role) VALUES (20, 'Koné', 'Ali', 'ali', 'caissier'), "
            "(21, 'Diallo', 'Awa', 'awa', 'caissier')");
        sql("INSERT INTO caisses (id, nom) VALUES (3, 'Caisse bar'), (4, 'Caisse dépôt')");
    }
    // A row as another program could have written it.
    qint64 ligne(const QString& date, const QString& type, int montant, const QString& desc = QStringLiteral("Glace"),
                 const QString& cat = QString(), const QString& creeLe = QStringLiteral("2026-03-10 10:00:00"),
                 std::optional<qint64> caisse = 3, std::optional<qint64> creePar = 21,
                 const QString& mode = QStringLiteral("especes")) {
        // A null QString for type or mode is bound as an empty SqlValeur, which gives a row
        // without that value, while "" stays an empty string. Cases use QString() to imitate
        // imported rows. The returned id is the one the database generated.
        return qint64(sql("INSERT INTO depenses (date, description, categorie, type, montant, mode_reglement, "
                          "cree_par, caisse_id, created_at) VALUES (:d, :desc, :cat, :t, :m, :mode, :cp, :c, :q)",
                          {{"d", date},
                           {"desc", desc},
                           {"cat", cat},
                           {"t", type.isNull() ? SqlValeur() : SqlValeur(type)},
                           {"m", montant},
                           {"mode", mode.isNull() ? SqlValeur() : SqlValeur(mode)},
                           {"cp", creePar},
                           {"c", caisse},
                           {"q", creeLe}})
                          .dernierId);
    }
    // Keeps the order of the list, so comparing ids checks the sort order as well as the
    // selection.
    static QList<qint64> ids(const QList<Depense>& l) {
        QList<qint64> r;
        for (const Depense& d : l) r.push_back(d.id);
        return r;
    }
    // Members are initialised in declaration order: the clock and the session must stay above the
    // service, whose constructor receives both. They are built with the fixture, before SetUp
    // runs.
    const HorlogeFixe horloge{kMaintenantDepense};
    SessionDepense awa{21, {kDroit106, kDroit107}, 3};
    DepensesService service{db(), awa, horloge};
};

// ---------------------------------------------------------------- listing

TEST_F(DepensesBase, BornesInclusesQuelleQueSoitLHeureEtBornesInverseesVides) {
    // The two expected rows sit exactly on the bounds, and the next two are the days just outside
    // them: 28 February is the last day of that month in 2026. An off-by-one at either end would
    // change the result.
    const qint64 premier = ligne("2026-03-01", "caisse", 100);
    const qint64 dernier = ligne("2026-03-31", "caisse", 200);
    ligne("2026-02-28", "caisse", 300);
    ligne("2026-04-01", "caisse", 400);
    // The day is what counts: bounds given late in the first day and early in the last still hold both.
    EXPECT_EQ(ids(service.getDepenses({}, QDateTime(QDate(2026, 3, 1), QTime(23, 59)).date(), "",
                                      QDateTime(QDate(2026, 3, 31), QTime(0, 0)).date(), "tous")),
              (QList<qint64>{dernier, premier}));
    // The same two days swapped: the service does not put them back in order, it finds nothing.
    EXPECT_TRUE(service.getDepenses({}, QDate(2026, 3, 31), "", QDate(2026, 3, 1), "tous").isEmpty());
}

TEST_F(DepensesBase, DateChoisieEtNonDateDEnregistrementEtOrdreDuJour) {
    // Recorded today (15 March) with a date of last month.
    const qint64 fevrier = ligne("2026-02-20", "caisse", 100, "Loyer", {}, "2026-03-15 09:00:00");
    // Two rows share their chosen date and differ in their recording time. The one recorded at
    // 20:00 must come before the one from 08:00, so the newest comes first within a day too.
    const qint64 tot = ligne("2026-03-10", "caisse", 100, "Glace", {}, "2026-03-10 08:00:00");
    const qint64 tard = ligne("2026-03-10", "caisse", 100, "Glace", {}, "2026-03-10 20:00:00");
    // The range includes 15 March, the day the February expense was recorded. Its absence from the
    // result shows that the filter does not look at created_at.
    EXPECT_EQ(ids(service.getDepenses({}, QDate(2026, 3, 1), "", QDate(2026, 3, 15), "tous")),
              (QList<qint64>{tard, tot}));
    const QList<Depense> mois = service.getDepenses({}, QDate(2026, 2, 1), "", QDate(2026, 2, 28), "tous");
    ASSERT_EQ(ids(mois), QList<qint64>{fevrier});
    // Both moments survive the reading separately: the recording time in createdAt and the chosen
    // day in date.
    EXPECT_EQ(mois.first().createdAt, QDateTime(QDate(2026, 3, 15), QTime(9, 0)));
    EXPECT_EQ(mois.first().date.date(), QDate(2026, 2, 20));
}

struct CasFiltreDepense {
    const char* nom;
    // Two ways to ask for no category filter are covered: no value at all, and a value holding a
    // null string.
    std::optional<QString> categorie;
    const char* recherche;
    const char* type;
    QList<int> attendus;  // indexes of the rows below, in the listing's order
};
// GoogleTest finds this by argument type and prints the case name on failure; without it the
// struct would be shown as raw bytes.
void PrintTo(const CasFiltreDepense& c, std::ostream* os) { *os << c.nom; }

class FiltresDepenses : public DepensesBase, public ::testing::WithParamInterface<CasFiltreDepense> {};

TEST_P(FiltresDepenses, ConditionsCombinees) {
    const CasFiltreDepense& c = GetParam();
    // The dates go down from 5 to 2 March, so the index of a row is also its place in the
    // newest-first listing. Keep them descending when adding a row, or the expected index lists no
    // longer match. Braced initialisers run from left to right, so the inserts follow this order
    // too.
    QList<qint64> rangs{
        ligne("2026-03-05", "caisse", 100, "Achat de glace", "Approvisionnement divers"),
        ligne("2026-03-04", "comptable", 100, "Loyer du maquis", "Fonctionnement du local"),
        ligne("2026-03-03", "autre", 100, "Glace pilée 50%", ""),
        ligne("2026-03-02", "caisse", 100, "Salaire", "Personnel"),
    };
    QList<qint64> attendus;
    // Turns indexes into the ids generated for this run. An empty index list therefore means that
    // an empty listing is expected.
    for (int i : c.attendus) attendus.push_back(rangs.at(i));
    EXPECT_EQ(ids(service.getDepenses(c.categorie, QDate(2026, 3, 1), QString::fromUtf8(c.recherche),
                                      QDate(2026, 3, 31), QString::fromLatin1(c.type))),
              attendus);
}

// Search text is trimmed and matched anywhere, whatever the case: "  lace " finds "Achat de glace"
// and "Glace pilée 50%", while blanks alone filter nothing. An underscore typed by the user works
// as a one-character wildcard, so "ace_pil" matches the space in "Glace pilée". The row of type
// "autre" appears under "tous" but under neither named type. The last case shows that filters are
// combined with AND: "Personnel" exists, but only on a register expense.
INSTANTIATE_TEST_SUITE_P(
    Cas, FiltresDepenses,
    ::testing::Values(CasFiltreDepense{"TousSansFiltre", std::nullopt, "", "tous", {0, 1, 2, 3}},
                      CasFiltreDepense{"CategorieVideSansCondition", QString(), "", "tous", {0, 1, 2, 3}},
                      CasFiltreDepense{"TypeCaisse", std::nullopt, "", "caisse", {0, 3}},
                      CasFiltreDepense{"TypeComptableExact", std::nullopt, "", "comptable", {1}},
                      CasFiltreDepense{"Categorie", QStringLiteral("Personnel"), "", "tous", {3}},
                      CasFiltreDepense{"RechercheAuMilieu", std::nullopt, "  lace ", "tous", {0, 2}},
                      CasFiltreDepense{"RechercheBlancheSansCondition", std::nullopt, "   ", "tous", {0, 1, 2, 3}},
                      CasFiltreDepense{"JokerDeLUtilisateur", std::nullopt, "ace_pil", "tous", {2}},
                      CasFiltreDepense{"TypeEtCategorie", QStringLiteral("Personnel"), "", "comptable", {}}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(DepensesBase, LectureEnEchecLeveUneErreurEtUneLigne) {
    ligne("2026-03-05", "caisse", 100);
    // Moving the table away makes the query fail for real: MySQL error 1146 means that the table
    // does not exist. EXPECT_THROW does not stop the test on failure, so the rename back is
    // reached either way.
    sql("RENAME TABLE depenses TO depenses_de_cote");
    journal::Capture capture;
    EXPECT_THROW(service.getDepenses({}, QDate(2026, 3, 1), "", QDate(2026, 3, 31), "tous"), DbErreur);
    sql("RENAME TABLE depenses_de_cote TO depenses");
    EXPECT_TRUE(capture.contient("DepensesService.getDepenses error: MySQL 1146"));
}

// ---------------------------------------------------------------- record defaults

DbLigne ligneBruteDepense(const QList<std::pair<QString, std::optional<QString>>>& valeurs) {
    // Builds a row without a database: the hash gives each column name its position in the value
    // list. The size is read before the value is appended, so the first column gets 0, the second
    // 1, and so on.
    auto colonnes = QSharedPointer<QHash<QString, int>>::create();
    QList<std::optional<QString>> v;
    for (const auto& [c, x] : valeurs) {
        colonnes->insert(c, int(v.size()));
        v.push_back(x);
    }
    return DbLigne(colonnes, v);
}

// Mixes absent values with unreadable ones, such as "douze" for an amount or "3.5" for an id,
// since both must end in the same defaults instead of failing the whole listing.
TEST(DepenseLecture, ValeursNullesOuIllisiblesPrennentLeurDefaut) {
    const DbLigne l = ligneBruteDepense({{"id", "7"},
                                         {"date", "pas une date"},
                                         {"description", std::nullopt},
                                         {"categorie", std::nullopt},
                                         {"beneficiaire", std::nullopt},
                                         {"type", std::nullopt},
                                         {"montant", "douze"},
                                         {"mode_reglement", std::nullopt},
                                         {"piece_ref", std::nullopt},
                                         {"cree_par", "x1"},
                                         {"agent_nom_cache", std::nullopt},
                                         {"caisse_id", "3.5"},
                                         {"caisse_texte", std::nullopt},
                                         {"created_at", std::nullopt}});
    const Depense d = Depense::depuisLigne(l, kMaintenantDepense);
    EXPECT_EQ(d.id, 7);
    // A date that cannot be read takes the moment passed to depuisLigne, not the system time.
    EXPECT_EQ(d.date, kMaintenantDepense);
    EXPECT_EQ(d.createdAt, kMaintenantDepense);
    EXPECT_EQ(d.type, "caisse");
    EXPECT_TRUE(d.estCaisse());
    EXPECT_EQ(d.montant, Montant());
    EXPECT_EQ(d.modeReglement, "especes");
    // An unreadable user or register id becomes "none" rather than 0, which could be mistaken for
    // an id.
    EXPECT_FALSE(d.creePar);
    EXPECT_FALSE(d.caisseId);
    EXPECT_EQ(d.description, "");
    EXPECT_EQ(d.beneficiaire, "");
    // The row's own id is the exception: it has no default, because a wrong id could lead to the
    // deletion of another expense. "7a" is refused as a whole, not read as 7.
    EXPECT_THROW(Depense::depuisLigne(ligneBruteDepense({{"id", "7a"}}), kMaintenantDepense), ErreurMetier);
}

TEST(DepenseLecture, SeulCaisseExactEstUneDepenseCaisse) {
    Depense d;
    // The comparison is exact, including upper and lower case. An empty type is not a register
    // expense either, unlike a NULL one, which the row reader has already replaced with "caisse".
    for (const char* t : {"comptable", "Caisse", "autre", ""}) {
        d.type = QString::fromLatin1(t);
        EXPECT_FALSE(d.estCaisse()) << t;
    }
}

// ---------------------------------------------------------------- recording

TEST_F(DepensesBase, EnregistrementStockeLesTextesCommePassesEtLaCaisseDeLUtilisateur) {
    service.saveDepense(QDate(2026, 3, 14), "Achat de glace", "Approvisionnement divers", "", "comptable",
                        Montant::unites(12500), "mobile", "");
    // value(0) gives a default row if nothing was written, so a failed insert shows up in the
    // checks below instead of as an index out of range.
    const DbLigne l = sql("SELECT * FROM depenses").lignes.value(0);
    EXPECT_EQ(l.texte("date"), "2026-03-14");
    EXPECT_EQ(l.texte("type"), "comptable");
    EXPECT_EQ(Montant::lire(l.texte("montant")), Montant::unites(12500));
    // Empty optional texts are stored as empty strings, not as NULL; each needs its own estNull
    // check because the text alone could not tell the two apart.
    EXPECT_FALSE(l.estNull("beneficiaire"));
    EXPECT_EQ(l.texte("beneficiaire"), "");
    EXPECT_FALSE(l.estNull("piece_ref"));
    EXPECT_EQ(l.entier("cree_par"), 21);
    // The name is copied into the expense row itself, next to the user's id.
    EXPECT_EQ(l.texte("agent_nom_cache"), "Awa Diallo");
    // An accounting expense carries the user's register too: no reader counts it for the register.
    EXPECT_EQ(l.entier("caisse_id"), 3);
    EXPECT_EQ(l.texte("caisse_texte"), "Caisse bar");
}

TEST_F(DepensesBase, SansCaisseNiNomLesColonnesRestentNulles) {
    // The last argument is an empty full name. Unlike an empty beneficiary, it is expected to be
    // stored as NULL.
    SessionDepense sansCaisse{21, {kDroit107}, std::nullopt, "comptable", ""};
    DepensesService s(db(), sansCaisse, horloge);
    s.saveDepense(QDate(2026, 3, 14), "Loyer", "", "", "comptable", Montant::unites(50000), "especes", "");
    const DbLigne l = sql("SELECT * FROM depenses").lignes.value(0);
    EXPECT_TRUE(l.estNull("caisse_id"));
    EXPECT_TRUE(l.estNull("caisse_texte"));
    EXPECT_TRUE(l.estNull("agent_nom_cache"));
}

struct CasDroitDepense {
    const char* nom;
    QSet<int> droits;
    bool avecCaisse;
    const char* type;
    bool accepte;
};
void PrintTo(const CasDroitDepense& c, std::ostream* os) { *os << c.nom; }

class DroitsDepense : public DepensesBase, public ::testing::WithParamInterface<CasDroitDepense> {};

TEST_P(DroitsDepense, TypeSelonLesDroitsEtLaCaisse) {
    const CasDroitDepense& c = GetParam();
    // The user is the same in all cases; only the rights and the presence of a register change.
    SessionDepense s{21, c.droits, c.avecCaisse ? std::optional<qint64>(3) : std::nullopt};
    DepensesService service2(db(), s, horloge);
    auto enregistrer = [&] {
        service2.saveDepense(QDate(2026, 3, 14), "Glace", "", "", QString::fromLatin1(c.type), Montant::unites(500),
                             "especes", "");
    };
    if (c.accepte) {
        EXPECT_NO_THROW(enregistrer());
        EXPECT_EQ(compter("depenses"), 1);
    } else {
        // The count after the exception proves that the refusal came before anything was left in
        // the table.
        EXPECT_THROW(enregistrer(), DroitRefuseException);
        EXPECT_EQ(compter("depenses"), 0);
    }
}

// A register expense needs right 106 and a register; an accounting one needs right 107 alone.
// "CaisseSansCaisse" holds both rights so that only the missing register can explain its refusal,
// and the "Sans" cases hold the opposite right to show that one does not stand in for the other.
INSTANTIATE_TEST_SUITE_P(
    Cas, DroitsDepense,
    ::testing::Values(CasDroitDepense{"CaisseAvecDroitEtCaisse", {kDroit106}, true, "caisse", true},
                      CasDroitDepense{"CaisseSansCaisse", {kDroit106, kDroit107}, false, "caisse", false},
                      CasDroitDepense{"CaisseSans106", {kDroit107}, true, "caisse", false},
                      CasDroitDepense{"ComptableSansCaisse", {kDroit107}, false, "comptable", true},
                      CasDroitDepense{"ComptableSans107", {kDroit106}, true, "comptable", false},
                      CasDroitDepense{"AucunDroit", {}, true, "caisse", false}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(DepensesBase, AucunUtilisateurConnecteEtValeursRefusees) {
    // Has both rights and a register, so the missing user id is the only possible ground for
    // refusal.
    SessionDepense personne{std::nullopt, {kDroit106, kDroit107}, 3};
    DepensesService s(db(), personne, horloge);
    EXPECT_THROW(s.saveDepense(QDate(2026, 3, 14), "Glace", "", "", "caisse", Montant::unites(500), "especes", ""),
                 DroitRefuseException);
    // From here the session is valid and each call spoils one argument: a zero amount, then an
    // unknown type, then an unknown payment mode. These are business errors, not refusals of
    // rights.
    EXPECT_THROW(service.saveDepense(QDate(2026, 3, 14), "Glace", "", "", "caisse", Montant(), "especes", ""),
                 ErreurMetier);
    EXPECT_THROW(service.saveDepense(QDate(2026, 3, 14), "Glace", "", "", "autre", Montant::unites(5), "especes", ""),
                 ErreurMetier);
    EXPECT_THROW(service.saveDepense(QDate(2026, 3, 14), "Glace", "", "", "caisse", Montant::unites(5), "cheque", ""),
                 ErreurMetier);
    EXPECT_EQ(compter("depenses"), 0);
}

// depenses.montant is DECIMAL(15,2): its largest amount is stored to the hundredth, one hundredth more is
// refused with the field named and nothing written.
TEST_F(DepensesBase, MontantBorneParSaColonne) {
    // The limit comes from the same precision constant as the service's, so the literal expected
    // below also ties that constant to the real column.
    const Montant max = Montant::maximumColonne(DepensesService::kPrecisionMontant);
    service.saveDepense(QDate(2026, 3, 14), "Loyer", "", "", "comptable", max, "especes", "");
    EXPECT_EQ(valeur("SELECT montant FROM depenses"), QStringLiteral("9999999999999.99"));
    try {
        // 9999999999999.99 plus 0.01 is 10000000000000.00, which needs 14 digits before the
        // decimal point where DECIMAL(15,2) has room for 13.
        service.saveDepense(QDate(2026, 3, 14), "Loyer", "", "", "comptable", max + Montant::centimes(1), "especes",
                            "");
        ADD_FAILURE() << "amount beyond its column accepted";
    } catch (const ErreurMetier& e) {
        // The limit is shown without its hundredths and cut, not rounded: rounding would announce
        // 10 000 000 000 000, an amount that is refused. The separators are no-break spaces, so
        // ordinary ones would not compare equal.
        EXPECT_EQ(
            e.message(),
            QStringLiteral("Montant : montant trop grand (maximum 9\u00A0999\u00A0999\u00A0999\u00A0999\u00A0FCFA)."));
    }
    EXPECT_EQ(compter("depenses"), 1);
}

struct CasVerrouDepense {
    const char* nom;
    const char* type;
    // User 20 or 21, the latter being the one who records the expense.
    qint64 detenteur;
};
void PrintTo(const CasVerrouDepense& c, std::ostream* os) { *os << c.nom; }

class VerrouDepense : public DepensesBase, public ::testing::WithParamInterface<CasVerrouDepense> {};

TEST_P(VerrouDepense, RefuseePendantLaClotureQuelQueSoitLeDetenteurPuisAcceptee) {
    const CasVerrouDepense& c = GetParam();
    // The lock is written directly, with the server's own time rather than the fixed clock, and
    // its age is later changed the same way.
    sql("UPDATE caisses SET verrouillee_par = :u, verrouillee_depuis = NOW() WHERE id = 3", {{"u", c.detenteur}});
    auto enregistrer = [&] {
        service.saveDepense(QDate(2026, 3, 14), "Glace", "", "", QString::fromLatin1(c.type), Montant::unites(500),
                            "especes", "");
    };
    try {
        enregistrer();
        ADD_FAILURE() << "expense recorded on a register being closed";
    } catch (const CaisseVerrouilleeException& e) {
        // The holder is named even when it is the signed-in user: holding the lock oneself gives
        // no right to record during a closing.
        EXPECT_EQ(e.message(), c.detenteur == 20
                                   ? "Cette caisse est en cours de clôture par Koné, veuillez patienter."
                                   : "Cette caisse est en cours de clôture par Diallo, veuillez patienter.");
    }
    EXPECT_EQ(compter("depenses"), 0);
    // A lock older than 30 minutes no longer holds.
    sql("UPDATE caisses SET verrouillee_depuis = NOW() - INTERVAL 31 MINUTE WHERE id = 3");
    // The holder is still set in the register's row; its age of 31 minutes alone makes the same
    // call succeed.
    EXPECT_NO_THROW(enregistrer());
    EXPECT_EQ(compter("depenses"), 1);
}

// Crosses both types with both holders. Accounting expenses are blocked as well, and they too are
// stored with the user's register.
INSTANTIATE_TEST_SUITE_P(Cas, VerrouDepense,
                         ::testing::Values(CasVerrouDepense{"CaisseParUnAutre", "caisse", 20},
                                           CasVerrouDepense{"ComptableParUnAutre", "comptable", 20},
                                           CasVerrouDepense{"CaisseParSoiMeme", "caisse", 21},
                                           CasVerrouDepense{"ComptableParSoiMeme", "comptable", 21}),
                         [](const auto& info) { return std::string(info.param.nom); });

// ---------------------------------------------------------------- deleting

struct CasSuppressionDepense {
    const char* nom;
    const char* role;
    // No value stands for an expense whose creator is unknown.
    std::optional<qint64> creePar;
    bool permis;
};
void PrintTo(const CasSuppressionDepense& c, std::ostream* os) { *os << c.nom; }

class SuppressionDepense : public DepensesBase, public ::testing::WithParamInterface<CasSuppressionDepense> {};

TEST_P(SuppressionDepense, RegleDuBoutonEtRefusDuService) {
    const CasSuppressionDepense& c = GetParam();
    SessionDepense s{21, {kDroit106, kDroit107}, 3, QString::fromLatin1(c.role)};
    // The free function and the service are held to the same expected answer, so a deletion
    // offered by the first cannot be refused by the second, nor the reverse.
    EXPECT_EQ(depenses::peutSupprimer(s, c.creePar), c.permis);
    const qint64 id = ligne("2026-03-05", "caisse", 100, "Glace", {}, "2026-03-05 10:00:00", 3, c.creePar);
    DepensesService service2(db(), s, horloge);
    if (c.permis) {
        EXPECT_NO_THROW(service2.supprimerDepense(id));
        EXPECT_EQ(compter("depenses"), 0);
    } else {
        EXPECT_THROW(service2.supprimerDepense(id), DroitRefuseException);
        EXPECT_EQ(compter("depenses"), 1);
    }
}

// A super administrator may not delete another user's expense, although an administrator may.
// "Administrateur" is accepted while the session's estAdmin is false for it, so the rule cannot
// rest on estAdmin alone. Without a creator, even a cashier may delete.
INSTANTIATE_TEST_SUITE_P(
    Cas, SuppressionDepense,
    ::testing::Values(CasSuppressionDepense{"SuperAdminDUnAutre", "super_admin", 20, false},
                      CasSuppressionDepense{"SuperAdminSansCreateur", "super_admin", std::nullopt, true},
                      CasSuppressionDepense{"AdminDUnAutre", "admin", 20, true},
                      CasSuppressionDepense{"AdministrateurEnMajuscules", "Administrateur", 20, true},
                      CasSuppressionDepense{"Createur", "caissier", 21, true},
                      CasSuppressionDepense{"SansCreateur", "caissier", std::nullopt, true},
                      CasSuppressionDepense{"CaissierDUnAutre", "caissier", 20, false}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(DepensesBase, SupprimerUneDepenseDejaSupprimeeReussit) {
    const qint64 id = ligne("2026-03-05", "caisse", 100);
    service.supprimerDepense(id);
    // The row is already gone, as when two posts delete the same expense; the wanted state is
    // reached, so this is no error.
    EXPECT_NO_THROW(service.supprimerDepense(id));
    EXPECT_EQ(compter("depenses"), 0);
}

// An expense without a type (imported) is a register expense wherever it is read: in the list, in its
// filter and in the right its deletion asks for.
TEST_F(DepensesBase, SansTypeLueCommeCaissePartout) {
    const qint64 id = ligne("2026-03-05", QString(), 100);
    const QList<Depense> caisse = service.getDepenses({}, QDate(2026, 3, 1), {}, QDate(2026, 3, 31), depenses::kCaisse);
    ASSERT_EQ(ids(caisse), QList<qint64>{id});
    EXPECT_EQ(caisse.first().type, depenses::kCaisse);
    EXPECT_TRUE(service.getDepenses({}, QDate(2026, 3, 1), {}, QDate(2026, 3, 31), depenses::kComptable).isEmpty());

    SessionDepense comptable{21, {kDroit107}, 3};
    // The expense was created by this same user, so ownership is not the obstacle: the missing
    // type asks for right 106, and 107 does not replace it.
    EXPECT_THROW(DepensesService(db(), comptable, horloge).supprimerDepense(id), DroitRefuseException);
    EXPECT_EQ(compter("depenses"), 1);
    SessionDepense caissier{21, {kDroit106}, 3};
    EXPECT_NO_THROW(DepensesService(db(), caissier, horloge).supprimerDepense(id));
    EXPECT_EQ(compter("depenses"), 0);
}

// ---------------------------------------------------------------- the closing's session totals

TEST_F(DepensesBase, LaClotureCompteLesDepensesCaisseDeLaSessionParMode) {
    // The previous closing marks where the session starts: what was recorded strictly after 08:00
    // on register 3 belongs to it.
    sql("INSERT INTO caisses_arrets (caisse_id, created_at, statut) VALUES (3, '2026-03-10 08:00:00', 'actif')");
    ligne("2026-03-10", "caisse", 999, "Avant", {}, "2026-03-10 08:00:00");   // same second: closed period
    ligne("2026-03-09", "caisse", 1000, "Glace", {}, "2026-03-10 09:00:00");  // chosen day before: still counts
    // "cash" and a missing mode both count as cash, next to "especes"; the mobile and card rows
    // below go to totals of their own.
    ligne("2026-03-10", "caisse", 250, "Gaz", {}, "2026-03-10 09:30:00", 3, 21, "cash");
    ligne("2026-03-10", "caisse", 300, "Eau", {}, "2026-03-10 09:40:00", 3, 21, QString());
    ligne("2026-03-10", "caisse", 2000, "Carburant", {}, "2026-03-10 10:00:00", 3, 21, "mobile_money");
    ligne("2026-03-10", "caisse", 700, "Sono", {}, "2026-03-10 10:30:00", 3, 21, "carte");
    ligne("2026-03-10", "comptable", 5000, "Loyer", {}, "2026-03-10 11:00:00");  // booked outside the drawer
    ligne("2026-03-10", "caisse", 4000, "Autre caisse", {}, "2026-03-10 11:00:00", 4);
    // And one recorded through the service in the session.
    service.saveDepense(QDate(2026, 3, 1), "Repas du personnel", "Personnel", "", "caisse", Montant::unites(50),
                        "especes", "");

    // The last expense above carries the date of 1 March, well before the session, and still
    // counts because it was recorded within it.
    const auto d = CaisseLecture(db()).getCaisseArret(3);
    ASSERT_TRUE(d);
    // The 999 of the closed period, the 5000 of accounting and the 4000 of register 4 are left
    // out, which gives 1600.
    EXPECT_EQ(d->depensesCaisse, Montant::unites(1000 + 250 + 300 + 50));
    EXPECT_EQ(d->depensesCaisseMobile, Montant::unites(2000));
    EXPECT_EQ(d->depensesCaisseCarte, Montant::unites(700));
    // With no sales in the session the net is simply minus the expenses: -1600 in cash, and -4300
    // once mobile and card are included.
    EXPECT_EQ(d->netEspeces(), Montant::unites(-1600));
    EXPECT_EQ(d->netSystemeGlobal(), Montant::unites(-1600 - 2000 - 700));
}

// One post records register expenses while another locks the register and closes it, at a barrier:
// an expense is either refused and absent, or written and counted once, in the closing or in the
// session after it; none is refused yet written, nor written and counted nowhere.
TEST_F(DepensesBase, DepenseEtClotureDeuxPostesAuMemeInstant) {
    // How the two threads interleave differs from run to run, so several rounds give more orders a
    // chance to occur.
    constexpr int kTours = 8;
    // Gives the first round a session with a known start, well before anything recorded here.
    sql("INSERT INTO caisses_arrets (caisse_id, created_at, statut) VALUES (3, NOW() - INTERVAL 1 DAY, 'actif')");
    // The second post needs its own connection: the lock and the expenses must meet in the
    // database, as they do between two machines, not inside one shared service.
    DatabaseService posteB;
    posteB.init(testsupport::identifiantsTest().utilisateur);
    ASSERT_TRUE(posteB.estConnecte());
    SessionDepense ali{20, {codeDroit(Droit::arretCaisse)}, 3, QStringLiteral("gerant"), QStringLiteral("Ali Koné")};
    // Builds a new service for each call, so the lock has to be carried by the database and not by
    // an object.
    auto caisseA = [&](const SessionUtilisateur& qui) { return CaisseService(db(), qui); };
    for (int tour = 0; tour < kTours; ++tour) {
        const qint64 avant = compter("depenses");
        // Thread b updates these while the main thread works; they are compared only after the
        // join, when their values are final.
        std::atomic<int> ecrites{0}, refusees{0}, autres{0};
        std::optional<Montant> cloture;
        // Releases both threads once each has arrived, so that the recording and the locking start
        // together.
        std::barrier depart(2);
        std::thread b([&] {
            DepensesService service(posteB, awa, horloge);
            depart.arrive_and_wait();
            for (int i = 0; i < 3; ++i) {
                try {
                    service.saveDepense(QDate(2026, 3, 15), "Glace", "", "", "caisse", Montant::unites(100), "especes",
                                        "");
                    ++ecrites;
                } catch (const CaisseVerrouilleeException&) {
                    ++refusees;
                } catch (...) {
                    // An exception leaving a thread function would end the whole program, so
                    // anything unexpected is counted here and reported by the main thread.
                    ++autres;
                }
            }
        });
        depart.arrive_and_wait();
        ASSERT_TRUE(caisseA(ali).bloquerCaisse(3).success) << "tour " << tour;
        // Read after the lock is taken, so these are the totals that the closing is asked to
        // record.
        const auto d = CaisseLecture(db()).getCaisseArret(3);
        ASSERT_TRUE(d) << "tour " << tour;
        const ResultatCaisse r = caisseA(ali).fermerCaisseArret(3, "Caisse bar", *d, {}, {}, {}, {});
        b.join();
        ASSERT_TRUE(r.success) << r.message.toStdString();
        cloture = d->depensesCaisse;
        // Read after the join, so it includes an expense that was accepted once the closing was
        // done.
        const auto suivante = CaisseLecture(db()).getCaisseArret(3);
        caisseA(ali).debloquerCaisse(3);
        ASSERT_TRUE(suivante);
        ASSERT_EQ(autres, 0) << "tour " << tour;
        // Each of the three attempts must have ended as either written or refused.
        ASSERT_EQ(ecrites + refusees, 3) << "tour " << tour;
        ASSERT_EQ(compter("depenses"), avant + ecrites) << "tour " << tour;
        // The two sessions together must hold every written expense exactly once. With two written
        // out of three, closing plus next session must give 200: 100 would mean one lost, 300 one
        // counted twice.
        ASSERT_EQ(*cloture + suivante->depensesCaisse, Montant::unites(100 * ecrites)) << "tour " << tour;
        // The next round starts a new session strictly after this closing.
        sql("UPDATE caisses_arrets SET created_at = created_at - INTERVAL 1 SECOND");
        // Expenses move back one second more than closings, so this round's rows leave the next
        // session. With a closing at T and an expense at T+1, both end at T-1, and the same second
        // belongs to the closed period. A new expense at T is then strictly after the closing and
        // counts.
        sql("UPDATE depenses SET created_at = created_at - INTERVAL 2 SECOND");
    }
}

}  // namespace
