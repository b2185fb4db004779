// The exchange dialog's rules without a window: the values, the difference and its split between
// cash, Mobile Money and card, the credit note kept only while the shop owes, the checks before
// recording, and lines of quantity 0 or less left out of every sum as the service leaves them out.

#include "screens/retours/echange_produit_etat.h"

#include <gtest/gtest.h>

namespace {

// Only pvStandard carries a price, so the amounts expected in the tests below come from it. The
// name is read as UTF-8, which lets a caller pass accents.
StockProduit produit(qint64 id, const char* nom, qint64 prix) {
    StockProduit p;
    p.id = id;
    p.nom = QString::fromUtf8(nom);
    p.pvStandard = Montant::unites(prix);
    return p;
}

// Each test starts from three products at 1000, 1500 and 300 with both Mobile Money and card
// switched on. Trading one product 1 for one product 2 therefore leaves 500 for the client to pay,
// the figure most cases start from.
class EtatEchange : public ::testing::Test {
protected:
    EtatEchange() {
        ConfigCave c;
        c.mobileMoneyActif = true;
        c.carteActif = true;
        e.charger({produit(1, "Castel", 1000), produit(2, "Flag", 1500), produit(3, "Eau", 300)}, c);
    }
    // Sets the first line of each side and needs both to exist, as they do once charger has run
    // with a catalogue. The product is chosen by the line's key, while the quantity is written
    // straight into the line afterwards, so the text given here is what stands when the helper
    // returns.
    void lignes(const QString& rendu, qint64 produitRendu, const QString& repris, qint64 produitRepris) {
        e.changerProduit(e.rendus, e.rendus[0].cle, produitRendu);
        e.rendus[0].qte = rendu;
        e.changerProduit(e.repris, e.repris[0].cle, produitRepris);
        e.repris[0].qte = repris;
    }
    EchangeEtat e;
};

// A line on each side at opening is not enough to confirm: the refusal still speaks of missing
// products.
TEST_F(EtatEchange, UneLigneVideDeChaqueCoteALOuverture) {
    ASSERT_EQ(e.rendus.size(), 1);
    ASSERT_EQ(e.repris.size(), 1);
    EXPECT_EQ(e.rendus[0].produit.nom, "Castel");
    EXPECT_FALSE(e.confirmable());
    EXPECT_EQ(e.refus()->titre, "Produits manquants");
}

// The difference is goods taken minus goods returned: positive when the client pays, negative when
// the shop owes. The cash figure carries no sign, so a difference of -500 with no other payment
// expects 500.
struct CasReglement {
    const char* nom;
    const char* qteRendue;
    qint64 produitRendu;
    const char* qteReprise;
    qint64 produitRepris;
    const char* mobile;
    const char* carte;
    bool avoir;
    qint64 difference;
    qint64 especes;
    ReglementEchange envoye;
    const char* refus;  // empty: accepted
};

// EtatEchange already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class ReglementEchangeCas : public EtatEchange, public ::testing::WithParamInterface<CasReglement> {};

TEST_P(ReglementEchangeCas, DifferenceEspecesEtEnvoi) {
    const CasReglement& c = GetParam();
    lignes(QString::fromLatin1(c.qteRendue), c.produitRendu, QString::fromLatin1(c.qteReprise), c.produitRepris);
    e.mobile = QString::fromLatin1(c.mobile);
    e.carte = QString::fromLatin1(c.carte);
    e.avecAvoir = c.avoir;
    EXPECT_EQ(e._difference(), Montant::unites(c.difference));
    EXPECT_EQ(e._especesVal(), Montant::unites(c.especes));
    EXPECT_EQ(e.reglementEnvoye(), c.envoye);
    const auto r = e.refus();
    EXPECT_EQ(r ? r->titre : QString(), QString::fromLatin1(c.refus));
}

const Montant u(qint64 v) { return Montant::unites(v); }

// In MobileEtCarteAuDela, 400 + 300 exceeds the 500 due: cash stops at 0 instead of going to -200,
// and the refusal comes from the check. In AvoirQuandLeMaquisDoit the shop owes 500 and 200 is
// typed as mobile, so cash reads 300, yet the credit note empties what is sent. In
// EquilibreSansReglement, 3 x 300 equals 0,9 x 1000, so the 100 typed in each field is dropped.
// Amounts of zero are absent from the map.
INSTANTIATE_TEST_SUITE_P(
    Cas, ReglementEchangeCas,
    ::testing::Values(
        CasReglement{"ComplementEnEspeces", "1", 1, "1", 2, "0", "0", false, 500, 500, {{"especes", u(500)}}, ""},
        CasReglement{"MobileEtEspeces",
                     "1",
                     1,
                     "1",
                     2,
                     "200",
                     "0",
                     false,
                     500,
                     300,
                     {{"especes", u(300)}, {"mobile", u(200)}},
                     ""},
        CasReglement{"MobileEtCarteAuDela",
                     "1",
                     1,
                     "1",
                     2,
                     "400",
                     "300",
                     false,
                     500,
                     0,
                     {{"mobile", u(400)}, {"carte", u(300)}},
                     "Montant incorrect"},
        CasReglement{"ToutEnMobile", "1", 1, "1", 2, "500", "0", false, 500, 0, {{"mobile", u(500)}}, ""},
        CasReglement{"RemboursementEnEspeces", "1", 2, "1", 1, "0", "0", false, -500, 500, {{"especes", u(500)}}, ""},
        CasReglement{"AvoirQuandLeMaquisDoit", "1", 2, "1", 1, "200", "0", true, -500, 300, {}, ""},
        CasReglement{
            "AvoirIgnoreQuandLeClientPaie", "1", 1, "1", 2, "0", "0", true, 500, 500, {{"especes", u(500)}}, ""},
        CasReglement{"EquilibreSansReglement", "3", 3, "0,9", 1, "100", "100", false, 0, 0, {}, ""},
        CasReglement{"QuantiteDecimale", "1,5", 1, "1", 2, "0", "0", false, 0, 0, {}, ""}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST_F(EtatEchange, LesLignesSansQuantitePositiveNeComptentPas) {
    lignes(QStringLiteral("1"), 1, QStringLiteral("1"), 2);
    e.ajouterLigne(e.repris);
    e.repris[1].qte = QStringLiteral("-2");  // would lower the amount due by 3 000
    e.ajouterLigne(e.repris);
    e.repris[2].qte = QStringLiteral("abc");
    EXPECT_EQ(e._valeurRecue(), Montant::unites(1500));
    EXPECT_EQ(e._difference(), Montant::unites(500));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(e.reglementEnvoye(), (ReglementEchange{{QStringLiteral("especes"), Montant::unites(500)}}));
    ResultatEchangeProduit r;
    r.id = 4;
    r.difference = Montant::unites(500);
    // A name made of spaces counts as no name and falls back to "Ordinaire".
    e.client = QStringLiteral("   ");
    const EchangeProduitResultat res = e.resultat(r);
    EXPECT_EQ(res.clientNom, "Ordinaire");
    // Three lines stand on the taken side, but the result keeps only the one with a positive
    // quantity.
    ASSERT_EQ(res.lignesReprises.size(), 1);
    EXPECT_EQ(res.lignesReprises[0].nom, "Flag");
    EXPECT_EQ(res.numero(), "ECHP-000004");
}

TEST_F(EtatEchange, UnCoteSansLigneOuIllisibleBloqueLaConfirmation) {
    lignes(QStringLiteral("abc"), 1, QStringLiteral("1"), 2);
    EXPECT_FALSE(e.confirmable());
    e.rendus[0].qte = QStringLiteral("1");
    EXPECT_TRUE(e.confirmable());
    // The last line of a side may be removed; the side then stays empty and confirmation closes
    // again.
    e.retirerLigne(e.repris, e.repris[0].cle);
    EXPECT_TRUE(e.repris.isEmpty());
    EXPECT_FALSE(e.confirmable());
    EchangeEtat vide;
    // With no product there is nothing to put on a line, so neither opening nor ajouterLigne
    // creates one. Without a configuration the mobile field still shows.
    vide.charger({}, std::nullopt);
    EXPECT_TRUE(vide.rendus.isEmpty());
    vide.ajouterLigne(vide.rendus);
    EXPECT_TRUE(vide.rendus.isEmpty());
    EXPECT_TRUE(vide.mobileVisible());
}

TEST_F(EtatEchange, UnChampCacheNAjouteRien) {
    ConfigCave sansMobile;
    sansMobile.mobileMoneyActif = false;
    sansMobile.carteActif = true;
    // The configuration is replaced after charger, and the typed 300 stays in the state. Since the
    // field is hidden it is not deducted: cash remains 500, not 200.
    e.config = sansMobile;
    lignes(QStringLiteral("1"), 1, QStringLiteral("1"), 2);
    e.mobile = QStringLiteral("300");
    EXPECT_FALSE(e.mobileVisible());
    EXPECT_EQ(e._especesVal(), Montant::unites(500));
}

}  // namespace
