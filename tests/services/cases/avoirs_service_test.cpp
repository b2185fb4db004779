#include "services/avoirs_service.h"

#include "services/caisse_service.h"
#include "services/database_service.h"
#include "services/droits_session.h"
#include "session_de_test.h"
#include "support/db/base_de_test.h"

#include <ostream>

using testsupport::BaseDeDonneesTest;

namespace {

class AvoirsServiceBase : public BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        if (IsSkipped()) return;
        sql("INSERT INTO caisses (id, nom) VALUES (2, 'Caisse 1')");
    }
    std::optional<Avoir> creer(AvoirsService& s, Montant montant, const QString& client = "Moussa",
                               std::optional<qint64> folio = std::nullopt) {
        return s.creerAvoir("Awa Diallo", 2, "Caisse 1", client, 1, montant, "Trop perçu — vente N°12", "", folio);
    }
    SessionDeTest session{1, {101}};
    AvoirsService service{db(), session};
};

TEST_F(AvoirsServiceBase, AvoirDeMonnaieApresUneVente) {
    const auto a = creer(service, Montant::unites(2000), "  Moussa ", 12);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->clientNom, "Moussa");
    EXPECT_EQ(a->montant, Montant::unites(2000));
    EXPECT_EQ(a->montantRegle, Montant());
    EXPECT_EQ(a->agentNom, "Awa Diallo");
    EXPECT_EQ(a->agentLogin, "admin");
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
    EXPECT_FALSE(creer(service, Montant()));
    EXPECT_FALSE(creer(service, Montant::unites(-5)));
    EXPECT_EQ(compter("avoirs"), 0);
    const auto a = service.creerAvoir("", std::nullopt, "", "   ", 1, Montant::unites(500), "");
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
    SessionDeTest sansDroit{1, {110}};
    AvoirsService refuse(db(), sansDroit);
    EXPECT_THROW(creer(refuse, Montant::unites(2000)), DroitRefuseException);
    EXPECT_EQ(compter("avoirs"), 0);
}

struct CasValidite {
    const char* nom;
    const char* valeur;  // nullptr: NULL
    const char* unite;
    QDate aujourdhui;
    std::optional<QDate> expiration;
};
void PrintTo(const CasValidite& c, std::ostream* os) { *os << c.nom; }

class ValiditeAvoir : public AvoirsServiceBase, public ::testing::WithParamInterface<CasValidite> {};

TEST_P(ValiditeAvoir, DateDExpiration) {
    const CasValidite& c = GetParam();
    sql("UPDATE boutiques SET avoir_monnaie_validite_valeur = :v, avoir_monnaie_validite_unite = :u",
        {{"v", c.valeur ? SqlValeur(c.valeur) : SqlValeur()}, {"u", c.unite ? SqlValeur(c.unite) : SqlValeur()}});
    const HorlogeFixe horloge(QDateTime(c.aujourdhui, QTime(15, 0)));
    AvoirsService s(db(), session, horloge);
    const auto a = creer(s, Montant::unites(1000));
    ASSERT_TRUE(a);
    if (c.expiration)
        EXPECT_EQ(valeur("SELECT date_expiration FROM avoirs"), c.expiration->toString("yyyy-MM-dd"));
    else
        EXPECT_EQ(valeur("SELECT date_expiration FROM avoirs"), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cas, ValiditeAvoir,
    ::testing::Values(CasValidite{"DixJours", "10", "jours", QDate(2026, 5, 5), QDate(2026, 5, 15)},
                      CasValidite{"UniteNulleEnJours", "10", nullptr, QDate(2026, 5, 5), QDate(2026, 5, 15)},
                      CasValidite{"DeuxMois", "2", "mois", QDate(2026, 3, 31), QDate(2026, 5, 31)},
                      CasValidite{"FinDeFevrier", "2", "mois", QDate(2026, 12, 31), QDate(2027, 2, 28)},
                      CasValidite{"Zero", "0", "jours", QDate(2026, 5, 5), std::nullopt},
                      CasValidite{"Nulle", nullptr, "mois", QDate(2026, 5, 5), std::nullopt}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(AvoirNumero, TicketStockeOuNumero) {
    Avoir a;
    a.id = 42;
    EXPECT_EQ(a.numeroTicket(), "AV-000042");
    a.numeroTicketStocke = QString();
    EXPECT_EQ(a.numeroTicket(), "AV-000042");
    a.numeroTicketStocke = QStringLiteral("T-998");
    EXPECT_EQ(a.numeroTicket(), "T-998");
    a.id = 1234567;
    a.numeroTicketStocke.reset();
    EXPECT_EQ(a.numeroTicket(), "AV-1234567");
}

TEST(AvoirNumero, ValableToutLeJourDExpiration) {
    Avoir a;
    EXPECT_FALSE(a.estExpire());
    a.dateExpiration = QDateTime(QDate(2026, 5, 15), QTime(0, 0));
    EXPECT_FALSE(a.estExpire(QDateTime(QDate(2026, 5, 15), QTime(23, 59))));
    EXPECT_TRUE(a.estExpire(QDateTime(QDate(2026, 5, 16), QTime(0, 0, 1))));
}

}  // namespace
