/*
 * Checks the life of a credit note (avoir) against a test database: creation, payment in parts or
 * in full, write-off, and the lists it then falls in. The fixtures build on each other: the base
 * creates notes, PayerAvoir adds a cashier who may pay them, DeclasserAvoir adds an administrator
 * who may write them off. These services share one database but hold different sessions, so a
 * refusal comes from the rights or register of the session used. Most tests act through a service,
 * then read the raw row as well as the answer. The last two tests need no database and exercise
 * the Avoir structure alone.
 */
#include "services/retours/avoirs_service.h"

#include "core/utils/horloge.h"
#include "services/caisse/caisse_service.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"
#include "session_de_test.h"
#include "support/db/base_de_test.h"

#include <QScopeGuard>

#include <atomic>
#include <barrier>
#include <memory>
#include <ostream>
#include <thread>
#include <vector>

using testsupport::BaseDeDonneesTest;

namespace {

class AvoirsServiceBase : public BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        // A skip raised in the base SetUp only leaves that function, so it has to be checked again
        // here before any SQL is sent.
        if (IsSkipped()) return;
        // The sessions below name register 2, and the tests expect its label copied into
        // caisse_texte. Its id and the digit in its name differ, so one cannot pass for the other.
        sql("INSERT INTO caisses (id, nom) VALUES (2, 'Caisse 1')");
    }
    // Fixes the reason and leaves the notes empty, so that a test varies just the amount, client
    // and folio. The answer is empty when the service refuses the amount; a missing right or a
    // locked register comes out as an exception instead.
    std::optional<Avoir> creer(AvoirsService& s, Montant montant, const QString& client = "Moussa",
                               std::optional<qint64> folio = std::nullopt) {
        return s.creerAvoir(client, montant, "Trop perçu — vente N°12", "", folio);
    }
    // User 1 with right 101 on register 2: these end up in cree_par and caisse_id. It is declared
    // before the service because members are built in declaration order and the service's
    // constructor takes it.
    SessionDeTest session{1, {101}, 2};
    AvoirsService service{db(), session, Horloge::systeme()};
};

TEST_F(AvoirsServiceBase, AvoirDeMonnaieApresUneVente) {
    const auto a = creer(service, Montant::unites(2000), "  Moussa ", 12);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->clientNom, "Moussa");
    EXPECT_EQ(a->montant, Montant::unites(2000));
    EXPECT_EQ(a->montantRegle, Montant());
    EXPECT_EQ(a->agentNom, "Awa Diallo");
    EXPECT_EQ(a->agentLogin, "admin");
    // The id is padded with zeros to six digits: id 1 gives AV-000001.
    EXPECT_EQ(a->numeroTicket(), QStringLiteral("AV-%1").arg(a->id, 6, 10, QLatin1Char('0')));
    EXPECT_FALSE(a->dateExpiration);  // the shop's validity is 0 by default
    const DbLigne l = sql("SELECT * FROM avoirs").lignes.value(0);
    EXPECT_EQ(l.texte("motif"), QString::fromUtf8("Trop perçu — vente N°12"));
    EXPECT_EQ(l.entier("folio_id"), 12);
    EXPECT_EQ(l.entier("cree_par"), 1);
    EXPECT_EQ(l.entier("caisse_id"), 2);
    EXPECT_EQ(l.texte("caisse_texte"), "Caisse 1");
    EXPECT_EQ(l.texte("notes"), "");
    EXPECT_TRUE(l.estNull("date_expiration"));
}

TEST_F(AvoirsServiceBase, MontantNulOuClientVide) {
    // Zero and negative amounts are refused by an empty answer, not by an exception, and the count
    // below shows that no row was written.
    EXPECT_FALSE(creer(service, Montant()));
    EXPECT_FALSE(creer(service, Montant::unites(-5)));
    EXPECT_EQ(compter("avoirs"), 0);
    // Made by a user without a name nor a register: both stay empty.
    SessionDeTest sansCaisse{1, {101}};
    sansCaisse.nom.clear();
    // A client made of spaces is trimmed to nothing and replaced by "Ordinaire". The folio is left
    // out, hence the NULL folio_id checked below.
    const auto a = AvoirsService(db(), sansCaisse, Horloge::systeme()).creerAvoir("   ", Montant::unites(500), "");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->clientNom, "Ordinaire");
    const DbLigne l = sql("SELECT * FROM avoirs").lignes.value(0);
    EXPECT_TRUE(l.estNull("agent_nom_cache"));
    EXPECT_TRUE(l.estNull("caisse_id"));
    EXPECT_TRUE(l.estNull("caisse_texte"));
    EXPECT_TRUE(l.estNull("folio_id"));
}

TEST_F(AvoirsServiceBase, CaisseEnClotureOuSansDroit) {
    sql("UPDATE caisses SET verrouillee_par = 1, verrouillee_depuis = NOW() WHERE id = 2");
    EXPECT_THROW(creer(service, Montant::unites(2000)), CaisseVerrouilleeException);
    SessionDeTest sansDroit{1, {110}, 2};
    AvoirsService refuse(db(), sansDroit, Horloge::systeme());
    // The register is still locked at this point, yet the missing right is what has to be
    // reported.
    EXPECT_THROW(creer(refuse, Montant::unites(2000)), DroitRefuseException);
    EXPECT_EQ(compter("avoirs"), 0);
}

// The note is stored but cannot be read back (a table of the read is missing): it is answered as
// written, never as a failure that would make its sale look refused and be made again.
TEST_F(AvoirsServiceBase, UneRelectureEchoueeRendLAvoirCommeEcrit) {
    sql("RENAME TABLE avoirs_paiements TO avoirs_paiements_cache");
    // Runs at any exit from the test, including an ASSERT that returns early, so the table gets
    // its name back.
    const auto remettre = qScopeGuard([this] { sql("RENAME TABLE avoirs_paiements_cache TO avoirs_paiements"); });
    const auto a = creer(service, Montant::unites(2000), "Moussa", 12);
    ASSERT_TRUE(a);
    EXPECT_GT(a->id, 0);
    EXPECT_EQ(a->clientNom, "Moussa");
    EXPECT_EQ(a->montant, Montant::unites(2000));
    EXPECT_EQ(compter("avoirs"), 1);
    // The table is still missing, so the answer has to be built from the arguments. They differ on
    // purpose from the stored row (Moussa, sale 12): an empty client becomes "Ordinaire" and folio
    // 7 gives the reason "vente N°7".
    const Avoir m = service.lireAvoirMonnaie(a->id, AvoirMonnaie{"", Montant::unites(2000), std::nullopt}, 7);
    EXPECT_EQ(m.id, a->id);
    EXPECT_EQ(m.clientNom, "Ordinaire");
    EXPECT_EQ(m.motif, QString::fromUtf8("Trop perçu — vente N°7"));
}

struct CasValidite {
    const char* nom;
    const char* valeur;  // nullptr: NULL
    // May be nullptr too, for NULL; the unit then counts as days.
    const char* unite;
    QDate aujourdhui;
    std::optional<QDate> expiration;
};
// GoogleTest finds this function through the namespace of its argument and prints the case's name
// instead of the raw bytes of the structure.
void PrintTo(const CasValidite& c, std::ostream* os) { *os << c.nom; }

class ValiditeAvoir : public AvoirsServiceBase, public ::testing::WithParamInterface<CasValidite> {};

TEST_P(ValiditeAvoir, DateDExpiration) {
    const CasValidite& c = GetParam();
    // Has to come before the creation, since the expiry date is worked out from the shop's
    // settings and stored with the note.
    sql("UPDATE boutiques SET avoir_monnaie_validite_valeur = :v, avoir_monnaie_validite_unite = :u",
        {{"v", c.valeur ? SqlValeur(c.valeur) : SqlValeur()}, {"u", c.unite ? SqlValeur(c.unite) : SqlValeur()}});
    // A fixed clock makes the expected date independent of the day the test runs. The hour is
    // mid-afternoon, and the stored value is still compared as a plain date.
    const HorlogeFixe horloge(QDateTime(c.aujourdhui, QTime(15, 0)));
    AvoirsService s(db(), session, horloge);
    const auto a = creer(s, Montant::unites(1000));
    ASSERT_TRUE(a);
    // A NULL date reads back as an empty string through valeur, which is how "never expires" is
    // recognised.
    if (c.expiration)
        EXPECT_EQ(valeur("SELECT date_expiration FROM avoirs"), c.expiration->toString("yyyy-MM-dd"));
    else
        EXPECT_EQ(valeur("SELECT date_expiration FROM avoirs"), "");
}

// Months keep the day of the month when it exists: 31 March plus 2 months is 31 May. Otherwise
// they fall back to the month's last day: 31 December 2026 plus 2 months is 28 February 2027. A
// value of zero or NULL means no expiry, whatever the unit.
INSTANTIATE_TEST_SUITE_P(
    Cas, ValiditeAvoir,
    ::testing::Values(CasValidite{"DixJours", "10", "jours", QDate(2026, 5, 5), QDate(2026, 5, 15)},
                      CasValidite{"UniteNulleEnJours", "10", nullptr, QDate(2026, 5, 5), QDate(2026, 5, 15)},
                      CasValidite{"DeuxMois", "2", "mois", QDate(2026, 3, 31), QDate(2026, 5, 31)},
                      CasValidite{"FinDeFevrier", "2", "mois", QDate(2026, 12, 31), QDate(2027, 2, 28)},
                      CasValidite{"Zero", "0", "jours", QDate(2026, 5, 5), std::nullopt},
                      CasValidite{"Nulle", nullptr, "mois", QDate(2026, 5, 5), std::nullopt}),
    [](const auto& info) { return std::string(info.param.nom); });

// The cashier who pays out on register 2, and an administrator who may also write off.
class SessionAdminDeTest : public SessionDeTest {
public:
    using SessionDeTest::SessionDeTest;
    // Writing off asks for this and for right 111 together; DroitEtAdministrateurExiges shows that
    // either one alone is refused.
    bool estAdmin() const override { return true; }
};

class PayerAvoir : public AvoirsServiceBase {
protected:
    // Returns 0 when the creation is refused, because an ASSERT cannot be used in a function that
    // returns a value. The payment that follows then fails in the test itself.
    qint64 avoirDe(Montant montant) {
        const auto a = creer(service, montant);
        return a ? a->id : 0;
    }
    // Right 111 is what payment needs. The base session lacks it, so notes are created through
    // service and paid through paiement.
    SessionDeTest caissier{1, {101, 111}, 2};
    AvoirsService paiement{db(), caissier, Horloge::systeme()};
};

struct CasPaiementAvoir {
    const char* nom;
    qint64 centimes;  // paid on a credit note of 5 000 already paid 2 000
    bool accepte;
};
void PrintTo(const CasPaiementAvoir& c, std::ostream* os) { *os << c.nom; }

class ToleranceDePaiement : public PayerAvoir, public ::testing::WithParamInterface<CasPaiementAvoir> {};

TEST_P(ToleranceDePaiement, LeRestePlusUnCentimeAuPlus) {
    const qint64 id = avoirDe(Montant::unites(5000));
    ASSERT_TRUE(paiement.payerAvoir(id, Montant::unites(2000), "especes", ""));
    // What is left is 5 000 − 2 000 = 3 000, or 300000 centimes. 300001 still passes and 300002
    // does not; zero and negative payments are refused as well.
    EXPECT_EQ(paiement.payerAvoir(id, Montant::centimes(GetParam().centimes), "mobile", "solde"), GetParam().accepte);
    EXPECT_EQ(compter("avoirs_paiements"), GetParam().accepte ? 2 : 1);
    const auto a = paiement.getAvoirById(id);
    ASSERT_TRUE(a);
    // An accepted extra centime is not trimmed: 2 000 + 3 000.01 gives 5 000.01 paid.
    EXPECT_EQ(a->montantRegle,
              Montant::unites(2000) + (GetParam().accepte ? Montant::centimes(GetParam().centimes) : Montant()));
}

INSTANTIATE_TEST_SUITE_P(Cas, ToleranceDePaiement,
                         ::testing::Values(CasPaiementAvoir{"Partiel", 100000, true},
                                           CasPaiementAvoir{"ExactementLeReste", 300000, true},
                                           CasPaiementAvoir{"ResteEtUnCentime", 300001, true},
                                           CasPaiementAvoir{"ResteEtDeuxCentimes", 300002, false},
                                           CasPaiementAvoir{"Zero", 0, false},
                                           CasPaiementAvoir{"Negatif", -100, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(PayerAvoir, LePaiementEcritLeCaissierEtSaCaisse) {
    const qint64 id = avoirDe(Montant::unites(5000));
    ASSERT_TRUE(paiement.payerAvoir(id, Montant::unites(5000), "carte", "remis"));
    const DbLigne l = sql("SELECT * FROM avoirs_paiements").lignes.value(0);
    EXPECT_EQ(l.entier("avoir_id"), id);
    EXPECT_EQ(l.texte("mode_paiement"), "carte");
    EXPECT_EQ(l.texte("notes"), "remis");
    EXPECT_EQ(l.entier("cree_par"), 1);
    EXPECT_EQ(l.entier("caisse_id"), 2);
    EXPECT_EQ(l.texte("caisse_texte"), "Caisse 1");
    EXPECT_EQ(l.texte("agent_nom_cache"), "Awa Diallo");
    // One payment of the whole amount settles the note, which leaves the open list and enters the
    // settled one.
    EXPECT_TRUE(paiement.getAvoirById(id)->estSolde());
    EXPECT_TRUE(paiement.getAvoirsNonSoldes().isEmpty());
    EXPECT_EQ(paiement.getAvoirsSoldes().size(), 1);
}

TEST_F(PayerAvoir, RefusSansEcriture) {
    const qint64 id = avoirDe(Montant::unites(5000));
    // An unknown note and an unknown payment mode are answered with false, whereas a missing right
    // and a locked register throw.
    EXPECT_FALSE(paiement.payerAvoir(id + 99, Montant::unites(100), "especes", ""));
    EXPECT_FALSE(paiement.payerAvoir(id, Montant::unites(100), "cheque", ""));
    SessionDeTest sansDroit{1, {101}, 2};
    EXPECT_THROW(AvoirsService(db(), sansDroit, Horloge::systeme()).payerAvoir(id, Montant::unites(100), "especes", ""),
                 DroitRefuseException);
    // The lock comes last, so that the refusals above are met with the register open.
    sql("UPDATE caisses SET verrouillee_par = 1, verrouillee_depuis = NOW() WHERE id = 2");
    EXPECT_THROW(paiement.payerAvoir(id, Montant::unites(100), "especes", ""), CaisseVerrouilleeException);
    EXPECT_EQ(compter("avoirs_paiements"), 0);
}

TEST_F(PayerAvoir, ExpireSePaieDeclasseNon) {
    const qint64 expire = avoirDe(Montant::unites(1000));
    // The shop's default validity gives no expiry date, so a past one is written by hand. Expiry
    // does not block payment; the write-off further down does.
    sql("UPDATE avoirs SET date_expiration = '2020-01-01' WHERE id = :id", {{"id", expire}});
    EXPECT_TRUE(paiement.payerAvoir(expire, Montant::unites(500), "especes", ""));
    const qint64 declasse = avoirDe(Montant::unites(1000));
    SessionAdminDeTest admin{1, {111}, 2};
    ASSERT_TRUE(AvoirsService(db(), admin, Horloge::systeme()).declasserAvoir(declasse, "  Périmé  "));
    EXPECT_FALSE(paiement.payerAvoir(declasse, Montant::unites(500), "especes", ""));
}

TEST_F(PayerAvoir, DeuxPostesPaientTroisMilleSurCinqMille) {
    const qint64 id = avoirDe(Montant::unites(5000));
    // Each thread gets its own database connection, as two tills would, so the two payments really
    // compete in the server.
    std::vector<std::unique_ptr<DatabaseService>> postes;
    for (int i = 0; i < 2; ++i) {
        postes.push_back(std::make_unique<DatabaseService>());
        postes.back()->init(testsupport::identifiantsTest().utilisateur);
        ASSERT_TRUE(postes.back()->estConnecte());
    }
    for (int tour = 0; tour < 5; ++tour) {
        // Brings the note back to 5 000 left. Without this, the second round would start with 2
        // 000 left and both payments would be refused.
        sql("DELETE FROM avoirs_paiements");
        std::atomic<int> payes{0}, refuses{0};
        // Holds both threads until the second one arrives, so they pay at nearly the same time.
        // The count has to match the number of threads, or the wait would never end.
        std::barrier depart(2);
        std::vector<std::thread> fils;
        for (int i = 0; i < 2; ++i)
            fils.emplace_back([&, i] {
                AvoirsService s(*postes[i], caissier, Horloge::systeme());
                depart.arrive_and_wait();
                (s.payerAvoir(id, Montant::unites(3000), "especes", "") ? payes : refuses)++;
            });
        // The threads use the counters, the barrier and the connections by reference, so they have
        // to finish before the results are read and before this round's locals go away.
        for (auto& f : fils) f.join();
        // Either payment fits alone, but 3 000 + 3 000 exceeds 5 000: whichever comes second has
        // to see the first one's row and be refused.
        ASSERT_EQ(payes, 1) << "tour " << tour;
        ASSERT_EQ(refuses, 1) << "tour " << tour;
        ASSERT_EQ(valeur("SELECT SUM(montant) FROM avoirs_paiements"), "3000.00") << "tour " << tour;
    }
}

class DeclasserAvoir : public PayerAvoir {
protected:
    SessionAdminDeTest admin{1, {111}, 2};
    AvoirsService administration{db(), admin, Horloge::systeme()};
};

TEST_F(DeclasserAvoir, UneSeuleFoisAvecSonMotif) {
    const qint64 id = avoirDe(Montant::unites(5000));
    EXPECT_FALSE(administration.declasserAvoir(id, "   "));
    EXPECT_EQ(valeur("SELECT declasse_at FROM avoirs"), "");
    ASSERT_TRUE(administration.declasserAvoir(id, "  Expiré depuis un an "));
    const QString premier = valeur("SELECT declasse_at FROM avoirs");
    // Renaming the user afterwards shows that the name kept with the write-off stays the one of
    // that moment.
    sql("UPDATE utilisateurs SET nom = 'Autre' WHERE id = 1");
    EXPECT_FALSE(administration.declasserAvoir(id, "Deuxième"));
    const DbLigne l = sql("SELECT * FROM avoirs").lignes.value(0);
    EXPECT_EQ(l.texte("declasse_at"), premier);
    EXPECT_EQ(l.texte("declasse_motif"), QString::fromUtf8("Expiré depuis un an"));
    EXPECT_EQ(l.entier("declasse_par"), 1);
    EXPECT_EQ(l.texte("declasse_agent_nom_cache"), "Awa Diallo");
}

TEST_F(DeclasserAvoir, DroitEtAdministrateurExiges) {
    const qint64 id = avoirDe(Montant::unites(5000));
    EXPECT_THROW(paiement.declasserAvoir(id, "motif"), DroitRefuseException);  // 111 but not an administrator
    SessionAdminDeTest adminSansDroit{1, {101}, 2};
    EXPECT_THROW(AvoirsService(db(), adminSansDroit, Horloge::systeme()).declasserAvoir(id, "motif"),
                 DroitRefuseException);
    EXPECT_EQ(valeur("SELECT declasse_at FROM avoirs"), "");
}

TEST_F(DeclasserAvoir, LesTroisListes) {
    const qint64 ouvert = avoirDe(Montant::unites(1000));
    const qint64 solde = avoirDe(Montant::unites(2000));
    const qint64 declasseTot = avoirDe(Montant::unites(3000));
    const qint64 declasseTard = avoirDe(Montant::unites(4000));
    // Makes a higher id an older note. Newest creation first would then put declasseTot before
    // declasseTard, the reverse of the order expected below, which follows the write-off date.
    sql("UPDATE avoirs SET created_at = DATE_SUB(NOW(), INTERVAL id DAY)");
    ASSERT_TRUE(paiement.payerAvoir(solde, Montant::unites(2000), "especes", ""));
    // Partly paid, then written off: the note has to appear among the written-off ones alone and
    // keep its 1 000 paid.
    ASSERT_TRUE(paiement.payerAvoir(declasseTot, Montant::unites(1000), "especes", ""));
    ASSERT_TRUE(administration.declasserAvoir(declasseTot, "a"));
    ASSERT_TRUE(administration.declasserAvoir(declasseTard, "b"));
    // The two write-offs happen almost together, so one is moved back an hour to make their order
    // certain.
    sql("UPDATE avoirs SET declasse_at = DATE_SUB(NOW(), INTERVAL 1 HOUR) WHERE id = :id", {{"id", declasseTot}});
    auto ids = [](const QList<Avoir>& l) {
        QList<qint64> r;
        for (const Avoir& a : l) r << a.id;
        return r;
    };
    EXPECT_EQ(ids(service.getAvoirsNonSoldes()), QList<qint64>({ouvert}));
    EXPECT_EQ(ids(service.getAvoirsSoldes()), QList<qint64>({solde}));
    EXPECT_EQ(ids(service.getAvoirsDeclasses()), QList<qint64>({declasseTard, declasseTot}));
    const Avoir d = service.getAvoirsDeclasses().last();
    EXPECT_EQ(d.montantRegle, Montant::unites(1000));
    EXPECT_EQ(d.declasseMotif, "a");
    EXPECT_EQ(d.declasseAgentNom, "Awa Diallo");
}

TEST(AvoirNumero, TicketStockeOuNumero) {
    Avoir a;
    a.id = 42;
    EXPECT_EQ(a.numeroTicket(), "AV-000042");
    // A stored ticket that is present but null counts as absent, and the number is built from the
    // id again.
    a.numeroTicketStocke = QString();
    EXPECT_EQ(a.numeroTicket(), "AV-000042");
    a.numeroTicketStocke = QStringLiteral("T-998");
    EXPECT_EQ(a.numeroTicket(), "T-998");
    // Six digits is a minimum width, so a longer id is printed whole.
    a.id = 1234567;
    a.numeroTicketStocke.reset();
    EXPECT_EQ(a.numeroTicket(), "AV-1234567");
}

TEST(AvoirNumero, ValableToutLeJourDExpiration) {
    Avoir a;
    // Without an expiry date a note does not expire.
    EXPECT_FALSE(a.estExpire(QDateTime(QDate(2026, 5, 15), QTime(12, 0))));
    a.dateExpiration = QDateTime(QDate(2026, 5, 15), QTime(0, 0));
    // The stored date is midnight at the start of the 15th, but the note stays valid through that
    // day: 23:59 passes, and one second past the next midnight is expired.
    EXPECT_FALSE(a.estExpire(QDateTime(QDate(2026, 5, 15), QTime(23, 59))));
    EXPECT_TRUE(a.estExpire(QDateTime(QDate(2026, 5, 16), QTime(0, 0, 1))));
}

}  // namespace
