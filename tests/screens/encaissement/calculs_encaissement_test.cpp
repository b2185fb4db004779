// The cashing-in amounts: discount fields kept in step, the client's credit and debt, the net, the
// change, the split of the amount received and the confirmation checks in their order.

#include "screens/encaissement/calculs_encaissement.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using namespace encaissement;

// Each test fills a fresh Saisies by hand, as a cashier's input would, and compares what the
// calculation functions return with hand-worked amounts, so no state passes from one test to the
// next. Amounts go in as the text typed in the fields, while the order total and the client's
// balance are Montant values. The functions return their result and the tests store it back only
// where a later step reads it, as with the discount before the net. Tables of named cases cover
// the discount, the client's balance and the confirmation checks; plain tests follow the change,
// the split and one message.
Montant f(int64_t u) { return Montant::unites(u); }

// Each row fills either pct or fcfa and leaves the other null; autreChamp is the text then
// expected in the field that was not typed in.
struct CasRemise {
    const char* nom;
    int64_t total;
    const char* pct;   // typed in the percent field, or null
    const char* fcfa;  // typed in the FCFA field, or null
    const char* autreChamp;
    int64_t net;
};
// GoogleTest prints a failing parameter through this operator; without it the report would show
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const CasRemise& c) { return os << c.nom; }
class Remise : public ::testing::TestWithParam<CasRemise> {};

TEST_P(Remise, LesDeuxChampsEtLeNet) {
    const CasRemise& c = GetParam();
    Saisies s;
    s.totalCommandes = f(c.total);
    if (c.pct) {
        // The net reads the discount from remiseFcfa, so the percentage has to be converted first.
        // 10 % of 12345 is 1234.5, rounded up to 1235, which leaves 11110. The result is held
        // between zero and the total: 150 % of 10000 gives 10000, and -5 % gives 0.
        s.remiseFcfa = fcfaDepuisPourcentage(QString::fromUtf8(c.pct), s.totalCommandes);
        EXPECT_EQ(s.remiseFcfa, QString::fromUtf8(c.autreChamp));
    } else {
        // An FCFA amount is kept as typed and its percentage is not capped: 15000 on 10000 shows
        // 150, and only the net is held at 0. Text that is empty or not a number, such as "1 000"
        // with its space, gives an empty percentage and takes nothing off.
        s.remiseFcfa = QString::fromUtf8(c.fcfa);
        EXPECT_EQ(pourcentageDepuisFcfa(s.remiseFcfa, s.totalCommandes), QString::fromUtf8(c.autreChamp));
    }
    EXPECT_EQ(netARegler(s), f(c.net));
}

INSTANTIATE_TEST_SUITE_P(Cas, Remise,
                         ::testing::Values(CasRemise{"DixPourcentArrondiAuDessus", 12345, "10", nullptr, "1235", 11110},
                                           CasRemise{"FcfaDonneDeuxDecimales", 3000, nullptr, "1000", "33.33", 2000},
                                           CasRemise{"FcfaDonnePourcentEntier", 3000, nullptr, "1500", "50", 1500},
                                           CasRemise{"PourcentAuDelaDuTotal", 10000, "150", nullptr, "10000", 0},
                                           CasRemise{"FcfaAuDelaDuTotal", 10000, nullptr, "15000", "150", 0},
                                           CasRemise{"PourcentNegatif", 10000, "-5", nullptr, "0", 10000},
                                           CasRemise{"PourcentVide", 10000, "", nullptr, "0", 10000},
                                           CasRemise{"FcfaVide", 10000, nullptr, "", "", 10000},
                                           CasRemise{"VirguleDecimale", 10000, "12,5", nullptr, "1250", 8750},
                                           CasRemise{"FcfaAvecEspaceNestPasUnNombre", 10000, nullptr, "1 000", "",
                                                     10000}),
                         [](const ::testing::TestParamInfo<CasRemise>& i) { return std::string(i.param.nom); });

// The sign of solde carries its meaning: negative is money the client has in credit, positive is a
// debt, and nullopt stands for no client.
struct CasSolde {
    const char* nom;
    std::optional<int64_t> solde;
    bool inclure;
    int64_t credit, net;
};
std::ostream& operator<<(std::ostream& os, const CasSolde& c) { return os << c.nom; }
class SoldeClient : public ::testing::TestWithParam<CasSolde> {};

TEST_P(SoldeClient, CreditAppliqueEtArdoise) {
    const CasSolde& c = GetParam();
    Saisies s;
    s.totalCommandes = f(10000);
    // With nullopt the balance keeps its default, so the SansClient row shows that asking to
    // include a debt adds nothing when there is none.
    if (c.solde) s.soldeClient = f(*c.solde);
    s.inclureArdoise = c.inclure;
    // Credit is used whatever inclure says, up to the total: -3000 leaves 7000 to pay, and -15000
    // uses only 10000. A debt is never credit; 5000 raises the net to 15000 only when it is
    // included.
    EXPECT_EQ(creditCompteDisponible(s), f(c.credit));
    EXPECT_EQ(netARegler(s), f(c.net));
}

INSTANTIATE_TEST_SUITE_P(Cas, SoldeClient,
                         ::testing::Values(CasSolde{"SansClient", std::nullopt, true, 0, 10000},
                                           CasSolde{"AvoirPartiel", -3000, false, 3000, 7000},
                                           CasSolde{"AvoirAuDelaDuTotal", -15000, false, 10000, 0},
                                           CasSolde{"ArdoiseIncluse", 5000, true, 0, 15000},
                                           CasSolde{"ArdoiseNonIncluse", 5000, false, 0, 10000}),
                         [](const ::testing::TestParamInfo<CasSolde>& i) { return std::string(i.param.nom); });

TEST(CalculsEncaissement, MonnaieEtRepartition) {
    Saisies s;
    s.totalCommandes = f(8000);
    s.montantPaye = QStringLiteral("10 000");
    s.avoir = QStringLiteral("1 500");
    // 10000 received for 8000 leaves 2000 owed to the client; keeping 1500 of it as avoir leaves
    // 500 to hand back.
    EXPECT_EQ(vousLuiDevez(s), f(2000));
    EXPECT_EQ(montantRendu(s), f(500));
    EXPECT_EQ(resteAPayer(s), Montant());

    s.mobile = QStringLiteral("3 000");
    s.carte = QStringLiteral("2 000");
    // Cash is what remains of the amount received, 10000 - 3000 - 2000; the 1500 kept as avoir
    // does not enter the split.
    EXPECT_EQ(especesRecalculees(s), QStringLiteral("5 000"));
    s.especes = QStringLiteral("9 000");
    EXPECT_EQ(mobileRecalcule(s), QStringLiteral("0"));  // held at 0
    s.especes = QStringLiteral("4 000");
    // The mobile field's own "3 000" is ignored when its share is worked out again: 10000 - 4000
    // in cash - 2000 by card gives 4000.
    EXPECT_EQ(mobileRecalcule(s), QStringLiteral("4 000"));
    // Unreadable text counts as zero instead of raising an error.
    EXPECT_EQ(Montant::lireChiffresDecimaux(QStringLiteral("pas un nombre")), Montant());
}

struct CasVerif {
    const char* nom;
    const char* mode;
    const char* paye;
    const char* mobile;
    const char* carte;
    const char* avoir;
    const char* client;
    const char* titre;  // null: accepted
};
std::ostream& operator<<(std::ostream& os, const CasVerif& c) { return os << c.nom; }
class Verification : public ::testing::TestWithParam<CasVerif> {};

TEST_P(Verification, PremierControleEchoue) {
    const CasVerif& c = GetParam();
    Saisies s;
    // The total is the same for every row, so each outcome depends on the payment fields alone.
    s.totalCommandes = f(9000);
    s.modePaiement = QString::fromUtf8(c.mode);
    s.montantPaye = QString::fromUtf8(c.paye);
    s.mobile = QString::fromUtf8(c.mobile);
    s.carte = QString::fromUtf8(c.carte);
    s.avoir = QString::fromUtf8(c.avoir);
    s.clientNom = QString::fromUtf8(c.client);
    const auto r = verifier(s);
    if (!c.titre) {
        // The text after << is evaluated only when the expectation fails, so an empty result is
        // never dereferenced here.
        EXPECT_FALSE(r.has_value()) << r->texte.toStdString();
        return;
    }
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->titre, QString::fromUtf8(c.titre));
}

// The rows sit on either side of each limit. Cash must reach 9000, while an advance on credit must
// stay below it. Mobile and card may use up the 9000 but not pass it: 5000 + 4001 is refused. A
// name made of spaces counts as missing. With 10000 received the change is 1000, so 1000 can be
// kept as avoir and 1500 cannot.
INSTANTIATE_TEST_SUITE_P(
    Cas, Verification,
    ::testing::Values(
        CasVerif{"ComptantInsuffisant", "cash", "8 000", "0", "0", "0", "", "Montant incorrect"},
        CasVerif{"ComptantExact", "cash", "9 000", "0", "0", "0", "", nullptr},
        CasVerif{"CreditAvanceTropGrande", "credit", "9 000", "0", "0", "0", "Awa", "Montant incorrect"},
        CasVerif{"RepartitionDepassee", "cash", "9 000", "5 000", "4 001", "0", "", "Répartition incorrecte"},
        CasVerif{"RepartitionJuste", "cash", "9 000", "5 000", "4 000", "0", "", nullptr},
        CasVerif{"CreditSansNom", "credit", "1 000", "0", "0", "0", "  ", "Nom de client requis"},
        CasVerif{"CreditAvecNom", "credit", "1 000", "0", "0", "0", "Awa", nullptr},
        CasVerif{"AvoirAuDelaDeLaMonnaie", "cash", "10 000", "0", "0", "1 500", "", "Montant incorrect"},
        CasVerif{"AvoirDansLaMonnaie", "cash", "10 000", "0", "0", "1 000", "", nullptr},
        // On credit nothing is overpaid: an amount kept is refused, after the name.
        CasVerif{"CreditAvecAvoir", "credit", "1 000", "0", "0", "500", "Awa", "Montant incorrect"},
        CasVerif{"CreditSansNomAvecAvoir", "credit", "1 000", "0", "0", "500", "", "Nom de client requis"}),
    [](const ::testing::TestParamInfo<CasVerif>& i) { return std::string(i.param.nom); });

TEST(CalculsEncaissement, TexteDuMontantInsuffisant) {
    Saisies s;
    s.totalCommandes = f(9000);
    s.montantPaye = QStringLiteral("8 000");
    // modePaiement keeps its default, which gets the cash check: 8000 for 9000 is refused, so
    // there is a text to read.
    const QString t = verifier(s)->texte;
    // The start stops at the 9 and the end is checked apart, so the test does not depend on the
    // separator used inside 9000.
    EXPECT_TRUE(t.startsWith(QStringLiteral("Montant insuffisant. Saisissez au moins 9"))) << t.toStdString();
    EXPECT_TRUE(t.endsWith(QChar(0x00A0) + QStringLiteral("FCFA, ou passez en mode Crédit."))) << t.toStdString();
}

}  // namespace
