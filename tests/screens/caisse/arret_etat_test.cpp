// The closing dialog's rules without a window: the counts typed against what the session expects,
// each mode's difference and the totals, the summary, and the counts a store sends and hands back.

#include "core/utils/formatters.h"
#include "screens/caisse/arret_etat.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

Montant f(int64_t u) { return Montant::unites(u); }

// Expected: cash 21 500 in − 2 000 spent − 500 paid back = 19 000; Mobile Money 5 000 − 1 000 = 4 000;
// card 3 000; the stock is 1 200 short.
CaisseArretData session() {
    CaisseArretData d;
    d.ventesEspeces = f(20000);
    d.avoirsCrees = f(1000);
    d.versCompte = f(500);
    d.depensesCaisse = f(2000);
    d.avoirsPayesEspeces = f(500);
    d.sysMobile = f(5000);
    d.avoirsPayesMobile = f(1000);
    d.sysCarte = f(3000);
    d.ecartStock = f(-1200);
    return d;
}

struct CasComptage {
    const char* nom;
    const char *especes, *mobile, *carte;
    std::optional<int64_t> ecartEspeces, ecartMobile, ecartCarte;
    int64_t ecartCaisse, ecartGeneral;
};
void PrintTo(const CasComptage& c, std::ostream* os) { *os << c.nom; }

class ComptageArretEtat : public ::testing::TestWithParam<CasComptage> {};

TEST_P(ComptageArretEtat, EcartsParModeEtTotaux) {
    const CasComptage& c = GetParam();
    ArretEtat etat(session());
    etat.saisir(ModeArret::especes, QString::fromUtf8(c.especes));
    etat.saisir(ModeArret::mobile, QString::fromUtf8(c.mobile));
    etat.saisir(ModeArret::carte, QString::fromUtf8(c.carte));
    auto attendu = [](std::optional<int64_t> v) { return v ? std::optional<Montant>(f(*v)) : std::nullopt; };
    EXPECT_EQ(etat.ecart(ModeArret::especes), attendu(c.ecartEspeces));
    EXPECT_EQ(etat.ecart(ModeArret::mobile), attendu(c.ecartMobile));
    EXPECT_EQ(etat.ecart(ModeArret::carte), attendu(c.ecartCarte));
    EXPECT_EQ(etat.ecartCaisse(), f(c.ecartCaisse));
    EXPECT_EQ(etat.ecartGeneral(), f(c.ecartGeneral));
    // What the dialog shows is what the stored closing computes from the same counts.
    const ComptageArret stocke = session().comptage(etat.compte(ModeArret::especes), etat.compte(ModeArret::mobile),
                                                    etat.compte(ModeArret::carte));
    EXPECT_EQ(etat.ecartCaisse(), stocke.ecartGlobal());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cas, ComptageArretEtat, ::testing::Values(
    //          nom                especes     mobile   carte   | especes  mobile  carte      caisse  general
    CasComptage{"RienSaisi",        "",         "",      "",       {},      {},     {},        -26000, -27200},
    CasComptage{"ToutJuste",        "19 000",   "4000",  "3000",   0,       0,      0,         0,      -1200},
    CasComptage{"ManqueEnEspeces",  "18 500",   "4000",  "",       -500,    0,      {},        -3500,  -4700},
    CasComptage{"SurplusMobile",    "",         "4 500", "3000",   {},      500,    0,         -18500, -19700},
    CasComptage{"ChiffresSeulsLus", "12a-5x00", "0",     "3 000",  -6500,   -4000,  0,         -10500, -11700}),
    [](const auto& i) { return std::string(i.param.nom); });
// clang-format on

TEST(ArretEtat, AttenduParModeEtResume) {
    CaisseArretData d = session();
    d.echangeAjoutEspeces = f(300);
    d.echangeAjoutMobile = f(200);
    d.echangeRetourCarte = f(100);
    d.depensesCaisseMobile = f(400);
    d.retoursProduitsEspeces = f(250);
    d.avancesSalaireCaisse = f(1000);
    d.remboursementsAvanceCaisse = f(600);
    const ArretEtat etat(d);
    EXPECT_EQ(etat.attendu(ModeArret::especes), d.netEspeces());
    EXPECT_EQ(etat.attendu(ModeArret::mobile), d.netMobile());
    EXPECT_EQ(etat.attendu(ModeArret::carte), d.netCarte());
    EXPECT_EQ(etat.ajoutEchange(), f(500));
    EXPECT_EQ(etat.avoirsPayes(), f(1500));
    EXPECT_EQ(etat.depenses(), f(2400));
    EXPECT_EQ(etat.retourEchange(), f(100));
    // Cash sales, credit notes created, kept on account, exchange cash, Mobile Money, card, repaid advances.
    EXPECT_EQ(etat.totalEntree(), f(20000 + 1000 + 500 + 300 + 5000 + 3000 + 600));
    EXPECT_EQ(etat.totalSortie(), f(1500 + 250 + 2400 + 1000 + 100));
}

// The counts sent are those of the moment "Enregistrer l'arret" is touched: typing while the store
// runs changes neither what is stored nor what is printed, and a second touch sends nothing.
TEST(ArretEtat, EnregistrementEnvoieLesComptesDuMoment) {
    ArretEtat etat(session());
    etat.saisir(ModeArret::especes, QStringLiteral("19 000"));
    etat.saisir(ModeArret::mobile, QStringLiteral("3500"));
    const std::optional<EnvoiArret> envoi = etat.commencerEnregistrement(QStringLiteral("  fond de caisse  \n"));
    ASSERT_TRUE(envoi);
    EXPECT_TRUE(etat.enregistrement());
    EXPECT_FALSE(etat.commencerEnregistrement(QString()));
    EXPECT_EQ(envoi->especes, f(19000));
    EXPECT_EQ(envoi->mobile, f(3500));
    EXPECT_EQ(envoi->carte, Montant());
    EXPECT_EQ(envoi->notes, QStringLiteral("fond de caisse"));

    etat.saisir(ModeArret::especes, QStringLiteral("1"));
    const QDateTime quand(QDate(2026, 3, 2), QTime(21, 15, 40));
    const _ArretSnapshot s = etat.snapshot(*envoi, QStringLiteral("Ali Traoré"), quand, 12);
    EXPECT_EQ(s.cntEspeces, f(19000));
    EXPECT_EQ(s.ecartGlobal(), f(-500 - 3000));
    EXPECT_EQ(s.agentNom, QStringLiteral("Ali Traoré"));
    EXPECT_EQ(s.dateArret, quand);
    EXPECT_EQ(s.arretId, 12);
    EXPECT_EQ(s.notes, QStringLiteral("fond de caisse"));
    // A result without an id gives 0.
    EXPECT_EQ(etat.snapshot(*envoi, QString(), quand, -1).arretId, 0);

    etat.finirEnregistrement();
    EXPECT_FALSE(etat.enregistrement());
    EXPECT_TRUE(etat.commencerEnregistrement(QString()));
}

struct CasTexteEcart {
    const char* nom;
    int64_t ecart;
    const char* signeMode;  // before the amount in a mode's difference
    const char* sensMode;
    const char* signeTotal;
    const char* sensTotal;
};
void PrintTo(const CasTexteEcart& c, std::ostream* os) { *os << c.nom; }

class TexteEcartArret : public ::testing::TestWithParam<CasTexteEcart> {};

TEST_P(TexteEcartArret, SigneEtSens) {
    const CasTexteEcart& c = GetParam();
    const Montant e = f(c.ecart);
    const QString nu = Formatters::fcfa(e);
    EXPECT_EQ(arretecran::texteEcartMode(e), QString::fromUtf8(c.signeMode) + nu);
    EXPECT_STREQ(arretecran::sensEcartMode(e), c.sensMode);
    EXPECT_EQ(arretecran::texteEcartTotal(e), QString::fromUtf8(c.signeTotal) + nu);
    EXPECT_STREQ(arretecran::sensEcartTotal(e), c.sensTotal);
}

INSTANTIATE_TEST_SUITE_P(Cas, TexteEcartArret,
                         ::testing::Values(CasTexteEcart{"Manque", -500, "", "negatif", "", "negatif"},
                                           CasTexteEcart{"Nul", 0, "+", "positif", "", "nul"},
                                           CasTexteEcart{"Surplus", 300, "+", "positif", "+", "positif"}),
                         [](const auto& i) { return std::string(i.param.nom); });

}  // namespace
