/*
 * Checks the arithmetic of a sale on plain values, with no database or session. The split of a
 * payment runs through a table of cases, each giving the amount paid, the amount due, the three
 * parts received and the parts expected back. The other tests call the stored payment mode, the
 * gross, net and due amounts, the amount of one line and the shortage message directly. Amounts
 * are compared exactly, in whole units or in centimes where rounding matters.
 */
#include "models/vente.h"

#include <gtest/gtest.h>

#include <ostream>

namespace vente {
// Must sit in namespace vente, where gtest looks for it because PartPaiement belongs there; the
// anonymous namespace below would not be searched.
void PrintTo(const PartPaiement& p, std::ostream* os) {
    *os << p.mode.toStdString() << ' ' << p.montant.texte().toStdString();
}
}  // namespace vente

namespace {

Montant fcfa(int64_t u) { return Montant::unites(u); }

LigneVente ligne(int64_t prix, Quantite q) {
    LigneVente l;
    l.prixUnitaire = fcfa(prix);
    l.quantite = q;
    return l;
}

struct CasRepartition {
    const char* nom;
    int64_t paye, du, especes, mobile, carte;
    QList<vente::PartPaiement> attendu;
};
void PrintTo(const CasRepartition& c, std::ostream* os) { *os << c.nom; }

class RepartitionPaiement : public ::testing::TestWithParam<CasRepartition> {};

// The change is what was paid above the due, and it is taken from cash, then mobile, then card.
// With 12500 paid for 10000, the 2500 of change uses up the 500 in cash and takes 2000 from the
// 12000 in mobile, leaving 10000. A part brought down to 0 disappears from the list. When no part
// is given, the whole amount kept counts as cash.
TEST_P(RepartitionPaiement, RenduPrisSurEspecesPuisMobilePuisCarte) {
    const auto& c = GetParam();
    EXPECT_EQ(vente::repartirPaiement(fcfa(c.paye), fcfa(c.du), fcfa(c.especes), fcfa(c.mobile), fcfa(c.carte)),
              c.attendu);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, RepartitionPaiement,
    ::testing::Values(CasRepartition{"EspecesAvecRendu", 10000, 7000, 10000, 0, 0, {{"especes", fcfa(7000)}}},
                      CasRepartition{"SansPartToutEnEspeces", 10000, 7000, 0, 0, 0, {{"especes", fcfa(7000)}}},
                      CasRepartition{
                          "Mixte", 11000, 10000, 6000, 5000, 0, {{"especes", fcfa(5000)}, {"mobile", fcfa(5000)}}},
                      CasRepartition{"RenduDepasseLesEspeces", 12500, 10000, 500, 12000, 0, {{"mobile", fcfa(10000)}}},
                      CasRepartition{"RenduJusquALaCarte", 11000, 9500, 0, 1000, 10000, {{"carte", fcfa(9500)}}},
                      CasRepartition{"AvanceSurCredit", 4000, 10000, 4000, 0, 0, {{"especes", fcfa(4000)}}},
                      CasRepartition{"TroisModesExacts",
                                     9000,
                                     9000,
                                     2000,
                                     3000,
                                     4000,
                                     {{"especes", fcfa(2000)}, {"mobile", fcfa(3000)}, {"carte", fcfa(4000)}}},
                      // The overpayment kept on account is change from the split's point of view.
                      CasRepartition{"VersCompteHorsPaiements", 10000, 7000, 10000, 0, 0, {{"especes", fcfa(7000)}}},
                      CasRepartition{"RienRecu", 0, 10000, 0, 5000, 0, {}}),
    [](const auto& info) { return std::string(info.param.nom); });

// A single non-zero part names the mode, two or more give "mixte", and none at all falls back to
// cash. Credit wins over the parts, even when some money was received.
TEST(ModePaiementStocke, SelonLesPartsOuCredit) {
    EXPECT_EQ(vente::modePaiementStocke("cash", Montant(), Montant(), Montant()), "especes");
    EXPECT_EQ(vente::modePaiementStocke("cash", fcfa(1), Montant(), Montant()), "especes");
    EXPECT_EQ(vente::modePaiementStocke("cash", Montant(), fcfa(1), Montant()), "mobile");
    EXPECT_EQ(vente::modePaiementStocke("cash", Montant(), Montant(), fcfa(1)), "carte");
    EXPECT_EQ(vente::modePaiementStocke("cash", fcfa(1), Montant(), fcfa(1)), "mixte");
    EXPECT_EQ(vente::modePaiementStocke("cash", fcfa(1), fcfa(1), fcfa(1)), "mixte");
    EXPECT_EQ(vente::modePaiementStocke("credit", fcfa(1), fcfa(1), Montant()), "credit");
}

TEST(MontantsVente, NetEtDuBornes) {
    // 3500 x 2 + 1000 x 1.5 = 8500 gross; the discount of 500 leaves 8000 net, and the credit of
    // 2000 leaves 6000 due.
    const QList<LigneVente> panier{ligne(3500, Quantite::entiere(2)), ligne(1000, Quantite::milliemes(1500))};
    auto m = vente::calculerMontants(panier, fcfa(500), fcfa(2000));
    EXPECT_EQ(m.brut, fcfa(8500));
    EXPECT_EQ(m.net, fcfa(8000));
    EXPECT_EQ(m.du, fcfa(6000));

    m = vente::calculerMontants(panier, fcfa(9000), Montant());  // discount above the gross
    EXPECT_EQ(m.net, Montant());
    EXPECT_EQ(m.du, Montant());
    // A negative discount would raise the net to 8600, so the net is held at the gross, 8500; the
    // credit of 9000 then exceeds it and the due stops at 0.
    m = vente::calculerMontants(panier, fcfa(-100), fcfa(9000));  // never above the gross, credit above the net
    EXPECT_EQ(m.net, fcfa(8500));
    EXPECT_EQ(m.du, Montant());
}

TEST(MontantsVente, LigneAuPoidsArrondieAuCentime) {
    EXPECT_EQ(ligne(1250, Quantite::milliemes(333)).montant(), Montant::centimes(41625));
    // 999 x 0.001 is 99.9 centimes, rounded to 100 where cutting it off would give 99. The line
    // above, 416.25, falls exactly on a centime.
    EXPECT_EQ(ligne(999, Quantite::milliemes(1)).montant(), Montant::centimes(100));
}

TEST(StockInsuffisant, MessageExact) {
    // The whole sentence is compared, including the quotes around the product name and the long
    // dash, so any change of wording must be made here too.
    EXPECT_EQ(vente::messageStockInsuffisant("Castel 65 cl"),
              QString::fromUtf8("Stock insuffisant pour \"Castel 65 cl\" — un autre utilisateur vient peut-être de "
                                "vendre le reste. Veuillez rafraîchir et réessayer."));
}

}  // namespace
