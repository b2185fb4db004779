// Totals, discount and sale modes of the till: the discount kept in step both ways and held within the
// basket total, the client's credit used, the automatic switch to credit, and what a mode switch resets.

#include "etat_vente_fixture.h"
#include "screens/shared/formats_vente.h"

#include <ostream>

namespace venteetat {
namespace {

// Swaps the narrow no-break space (U+202F) and the no-break space (U+00A0) for plain ones, so
// expected amounts can be typed as "24 000 FCFA". The string is taken by value, so the caller's
// text stays as it was.
QString plat(QString t) {
    t.replace(QChar(0x202F), u' ');
    t.replace(QChar(0x00A0), u' ');
    return t;
}

// One discount case: what is typed in one of the two fields, then the text expected in both. The
// texts are compared exactly, so "10" and "10.00" are different results.
struct CasRemise {
    const char* nom;
    qint64 total;
    bool activee;
    const char* pct;   // typed into the percentage field, or nullptr
    const char* fcfa;  // typed into the amount field, or nullptr
    const char* attenduPct;
    const char* attenduFcfa;
    // The amount really deducted, which can differ from the text left in the amount field: with
    // 15000 typed on a total of 10000 the field keeps "15000" but 10000 is deducted.
    qint64 remise;
    qint64 aRegler;
};

class Remise : public EtatVente, public ::testing::WithParamInterface<CasRemise> {};

// Types into one field and checks that the other follows, then checks the money. For 10 % of 12345
// the exact value is 1234.5, rounded up to 1235, which leaves 11110 to pay.
TEST_P(Remise, LesDeuxChampsRestentAccordes) {
    const CasRemise& c = GetParam();
    etat->_donnees()._remiseActivee = c.activee;
    // One line of Heineken at the total's price.
    ajouter(3, QStringLiteral("1"), QString::number(c.total));
    // Checked before any discount is typed, so a wrong basket total stops the test here instead of
    // showing up as a wrong discount.
    ASSERT_EQ(etat->_totalBoisson(), m(c.total));
    if (c.pct) etat->saisirRemisePct(QString::fromUtf8(c.pct));
    if (c.fcfa) etat->saisirRemiseFcfa(QString::fromUtf8(c.fcfa));
    EXPECT_EQ(etat->paiement().remisePct(), QString::fromUtf8(c.attenduPct));
    EXPECT_EQ(etat->paiement().remiseFcfa(), QString::fromUtf8(c.attenduFcfa));
    EXPECT_EQ(etat->_remiseMontant(), m(c.remise));
    EXPECT_EQ(etat->_totalRegler(), m(c.aRegler));
    // No client is chosen in these cases, so no account credit comes in and the net equals the
    // total after discount.
    EXPECT_EQ(etat->_netARegler(), m(c.aRegler));
    // The flag must be down again once the entry is handled, including after unreadable text such
    // as "abc".
    EXPECT_FALSE(etat->_donnees()._syncRemiseEnCours);
}

// The typed field is never rewritten. 1234 on 12345 is 9.996 %, shown as "10.00", yet 1234 is
// deducted and not the 1235 that 10 % would give. A typed 150 % is held to the total in the amount
// field, while a typed amount of 15000 stays as typed. When discounts are not allowed the fields
// still follow each other, but nothing is deducted.
INSTANTIATE_TEST_SUITE_P(
    Cas, Remise,
    ::testing::Values(CasRemise{"dixPourCentArrondi", 12345, true, "10", nullptr, "10", "1235", 1235, 11110},
                      CasRemise{"montantAuDelaDuTotal", 10000, true, nullptr, "15000", "150", "15000", 10000, 0},
                      CasRemise{"pourcentageNonEntier", 12345, true, nullptr, "1234", "10.00", "1234", 1234, 11111},
                      CasRemise{"virguleDecimale", 1000, true, "2,5", nullptr, "2,5", "25", 25, 975},
                      CasRemise{"pourcentageIllisible", 1000, true, "abc", nullptr, "abc", "", 0, 1000},
                      CasRemise{"montantAvecEspace", 10000, true, nullptr, "1 000", "10", "1 000", 1000, 9000},
                      CasRemise{"montantNul", 10000, true, nullptr, "0", "", "0", 0, 10000},
                      CasRemise{"pourcentageAuDelaDeCent", 1000, true, "150", nullptr, "150", "1000", 1000, 0},
                      CasRemise{"remiseNonPermise", 10000, false, nullptr, "500", "5", "500", 0, 10000}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST_F(EtatVente, RemiseParDefautAuChargement) {
    etat->_donnees()._remiseActivee = true;
    etat->_donnees()._remiseDefautPct = 5;
    // Called while the basket is still empty, so there is no total to take 5 % of and the amount
    // field stays empty.
    etat->_initRemise();
    EXPECT_EQ(etat->paiement().remisePct(), QStringLiteral("5"));
    EXPECT_EQ(etat->paiement().remiseFcfa(), QString());
    // The amount is not recomputed as products come in: the default counts for nothing yet.
    ajouter(3, QStringLiteral("10"));
    EXPECT_EQ(etat->_remiseMontant(), Montant());
    etat->_donnees()._remiseDefautPct = 2.5;
    // Run again with a basket of 10 x 600 = 6000, the same call now finds an amount: 2.5 % gives
    // 150. A whole default shows as "5", a fractional one with two decimals and a point.
    etat->_initRemise();
    EXPECT_EQ(etat->paiement().remisePct(), QStringLiteral("2.50"));
    EXPECT_EQ(etat->paiement().remiseFcfa(), QStringLiteral("150"));
    // The reset after a sale empties both fields.
    etat->_reset();
    EXPECT_EQ(etat->paiement().remisePct(), QString());
    EXPECT_EQ(etat->paiement().remiseFcfa(), QString());
}

// One client balance and what it pays. A negative balance is money the client has in hand at the
// shop; a positive one is a debt.
struct CasCredit {
    const char* nom;
    std::optional<qint64> solde;  // none: no client chosen
    qint64 credit;
    qint64 net;
};

class CreditCompte : public EtatVente, public ::testing::WithParamInterface<CasCredit> {};

// The basket is fixed at 10000, so the credit and the net of each case add up to 10000.
TEST_P(CreditCompte, LeSoldeCrediteurPaieUnePartie) {
    const CasCredit& c = GetParam();
    ajouter(3, QStringLiteral("1"), QStringLiteral("10000"));
    // A case without a balance leaves the client unset, which is not the same path as a chosen
    // client whose balance is 0, though both give no credit.
    if (c.solde) {
        Client cl;
        cl.id = 4;
        cl.solde = m(*c.solde);
        etat->_client()._definirChoisi(cl);
    }
    EXPECT_EQ(etat->_creditCompteDisponible(), m(c.credit));
    EXPECT_EQ(etat->_netARegler(), m(c.net));
}

// The credit used stops at the total: a balance of -15000 gives 10000 and a net of 0, never a
// negative net. A debt of 5000 gives no credit and is not added to the sale either.
INSTANTIATE_TEST_SUITE_P(Cas, CreditCompte,
                         ::testing::Values(CasCredit{"creditPartiel", -3000, 3000, 7000},
                                           CasCredit{"creditCouvreTout", -15000, 10000, 0},
                                           CasCredit{"clientDebiteur", 5000, 0, 10000},
                                           CasCredit{"soldeNul", 0, 0, 10000}, CasCredit{"sansClient", {}, 0, 10000}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST_F(EtatVente, BasculeAutomatiqueVersCreditEtRetour) {
    // Nothing received entered: adding never changes the mode.
    ajouter(3, QStringLiteral("5"));
    EXPECT_EQ(etat->paiement().mode(), QStringLiteral("cash"));
    // Empties the basket before an amount is entered, so the next addition is the one that makes
    // the received money fall short.
    etat->supprimerLigne(0);
    // The amount carries a narrow no-break space, as formatted amounts do, and must still be read
    // as 5000.
    etat->_paiement().definir(SaisiePaiement::Champ::recu, QStringLiteral("5") + QChar(0x202F) + QStringLiteral("000"));
    ajouter(2, QStringLiteral("5"), QStringLiteral("1600"));  // 8 000 due
    EXPECT_EQ(etat->paiement().mode(), QStringLiteral("credit"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.last(), QStringLiteral("Montant insuffisant — mode Crédit activé automatiquement."));
    EXPECT_EQ(genres.last(), VenteEtat::GenreMessage::info);
    // 2.5 x 1600 = 4000 is covered by the 5000 received, so the mode goes back to cash. The return
    // is silent: the message count checked below stays at one.
    etat->_setPanierQte(0, q(2.5));  // 4 000 due
    EXPECT_EQ(etat->paiement().mode(), QStringLiteral("cash"));
    EXPECT_EQ(messages.size(), 1);
}

// One mode switch: the shop's three lot-sale settings, the mode before and after, and the state
// the lot switch must end in.
struct CasMode {
    const char* nom;
    bool activee;
    const char* visiblePour;
    bool cocheDefaut;
    bool depuisStandard;
    bool versStandard;
    bool venteEnLot;
};

class ChangementDeMode : public EtatVente, public ::testing::WithParamInterface<CasMode> {};

TEST_P(ChangementDeMode, RemetLeClientLesPrixEtLaVenteEnLot) {
    const CasMode& c = GetParam();
    etat->_donnees()._venteLotActivee = c.activee;
    etat->_donnees()._venteLotVisiblePour = QString::fromUtf8(c.visiblePour);
    etat->_donnees()._venteLotCocheDefaut = c.cocheDefaut;
    // The starting mode is written straight into the data, so changerMode() further down is the
    // one switch under test.
    etat->_donnees()._modeStandard = c.depuisStandard;
    // The price is typed as 550 where the product's own is 600, so the check after the switch can
    // tell a restored price from an untouched one. The quantity of 2 must survive.
    ajouter(3, QStringLiteral("2"), QStringLiteral("550"));
    etat->_client().definirNom(QStringLiteral("Koffi"));
    etat->_client().definirTelephone(QStringLiteral("07 07"));
    etat->_client().definirRecherche(QStringLiteral("Kof"));
    Client cl;
    cl.id = 9;
    etat->_client()._definirChoisi(cl);
    etat->_paiement().definir(SaisiePaiement::Champ::recu, QStringLiteral("900"));
    etat->_paiement().definirMode(QStringLiteral("credit"));
    etat->changerMode(c.versStandard);
    EXPECT_EQ(etat->_donnees()._modeStandard, c.versStandard);
    EXPECT_EQ(etat->_donnees()._venteEnLot, c.venteEnLot);
    EXPECT_FALSE(etat->client().choisi());
    EXPECT_EQ(etat->client().nom(), QStringLiteral("Ordinaire"));
    EXPECT_EQ(etat->client().telephone(), QString());
    EXPECT_EQ(etat->client().recherche(), QString());
    EXPECT_EQ(panier().ligne(0).prixUnitaire, m(600));
    EXPECT_EQ(panier().ligne(0).quantite, q(2));
    // Neither the payment mode nor the payment fields move.
    EXPECT_EQ(etat->paiement().mode(), QStringLiteral("credit"));
    EXPECT_EQ(etat->paiement().texte(SaisiePaiement::Champ::recu), QStringLiteral("900"));
}

// With "compte", lot sale is off in Standard mode even when ticked by default, and on in account
// mode. With "tous", the default tick decides in both directions. When the feature is off, neither
// setting matters.
INSTANTIATE_TEST_SUITE_P(
    Cas, ChangementDeMode,
    ::testing::Values(CasMode{"comptesSeulementVersStandard", true, "compte", true, false, true, false},
                      CasMode{"comptesSeulementVersCompte", true, "compte", true, true, false, true},
                      CasMode{"tousAvecDefaut", true, "tous", true, false, true, true},
                      CasMode{"tousSansDefaut", true, "tous", false, true, false, false},
                      CasMode{"venteEnLotDesactivee", false, "tous", true, true, false, false},
                      // The highlighted segment tapped again still resets.
                      CasMode{"memeModeRetape", true, "tous", false, true, true, false}),
    [](const auto& i) { return std::string(i.param.nom); });

// Gives each piece of state a value of its own before the reset, then checks which ones are
// cleared and which ones carry over to the next sale.
TEST_F(EtatVente, LeResetGardeLesModesEtLaDate) {
    etat->_donnees()._modeStandard = false;
    etat->_paiement().definirMode(QStringLiteral("credit"));
    etat->_donnees()._venteEnLot = true;
    etat->_donnees()._serveurIdSelectionne = 12;
    const QDateTime date(QDate(2026, 1, 5), QTime(0, 0));
    etat->_donnees()._dateOperation = date;
    Client cl;
    cl.id = 3;
    etat->_client()._definirChoisi(cl);
    etat->_client().definirRecherche(QStringLiteral("Awa"));
    ajouter(1, QStringLiteral("1"));
    etat->_paiement().definir(SaisiePaiement::Champ::recu, QStringLiteral("12 000"));
    etat->_paiement().definir(SaisiePaiement::Champ::carte, QStringLiteral("500"));
    etat->_reset();
    EXPECT_TRUE(panier().estVide());
    EXPECT_FALSE(etat->client().choisi());
    EXPECT_EQ(etat->client().recherche(), QString());
    EXPECT_EQ(etat->paiement().texte(SaisiePaiement::Champ::recu), QString());
    // The two payment fields do not reset alike: the received amount becomes empty, while the card
    // amount goes back to "0".
    EXPECT_EQ(etat->paiement().texte(SaisiePaiement::Champ::carte), QStringLiteral("0"));
    EXPECT_EQ(etat->panier().quantite(), QStringLiteral("1"));
    EXPECT_FALSE(etat->_donnees()._modeStandard);
    EXPECT_EQ(etat->paiement().mode(), QStringLiteral("credit"));
    EXPECT_TRUE(etat->_donnees()._venteEnLot);
    EXPECT_EQ(etat->_donnees()._serveurIdSelectionne, 12);
    EXPECT_EQ(etat->_donnees()._dateOperation, date);
    const auto t = trames();
    // Guards the calls to last() below, which must not run on an empty list.
    ASSERT_FALSE(t.isEmpty());
    EXPECT_EQ(t.last().l1, QStringLiteral("Cave Akwaba"));
    EXPECT_EQ(t.last().l2, QStringLiteral("BIENVENUE"));
    EXPECT_TRUE(t.last().centrer);
    EXPECT_EQ(t.last().montant, Montant());
    // In Standard mode the walk-in name comes back.
    etat->_donnees()._modeStandard = true;
    etat->_client().definirNom(QStringLiteral("Koffi"));
    etat->_reset();
    EXPECT_EQ(etat->client().nom(), QStringLiteral("Ordinaire"));
}

// Follows the quick entry's total and quantity label as the product and the quantity text change.
// With lot sale on, 2 crates at 12 000 each give 24 000.
TEST_F(EtatVente, TotalDeLaSaisieRapide) {
    etat->_donnees()._venteEnLot = true;
    etat->choisirProduit(p(1));
    etat->_panierVente().definirQuantite(QStringLiteral("2"));
    EXPECT_EQ(plat(etat->totalSaisie()), QStringLiteral("24 000 FCFA"));
    EXPECT_EQ(etat->libelleQuantite(), QStringLiteral("Qté (casier)"));
    // A quantity that does not read counts as zero in the total.
    etat->_panierVente().definirQuantite(QStringLiteral("x"));
    EXPECT_EQ(plat(etat->totalSaisie()), QStringLiteral("0 FCFA"));
    etat->choisirProduit(p(3));
    // Lot sale is still switched on here, so the label depends on the chosen product as well as on
    // the switch.
    EXPECT_EQ(etat->libelleQuantite(), QStringLiteral("Quantité"));
    EXPECT_EQ(etat->panier().prix(), QStringLiteral("600"));
    etat->_panierVente().viderSaisie();
    // With the entry emptied the total is a dash, which keeps "nothing chosen" apart from the "0
    // FCFA" of an unreadable quantity.
    EXPECT_EQ(etat->totalSaisie(), QStringLiteral("—"));
}

}  // namespace
}  // namespace venteetat
