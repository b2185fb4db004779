// The till's three parts on their own: the payment input's split and discount bounds, the client
// choice's search, walk-in name and phone, and the basket's stock cover and typed quantity.

#include "screens/shared/panier/panier_model.h"
#include "screens/vente/choix_client.h"
#include "screens/vente/panier_vente.h"
#include "screens/vente/saisie_paiement.h"

#include <QObject>

#include <gtest/gtest.h>

#include <string>

namespace {

using Champ = SaisiePaiement::Champ;

// Amounts in these tests are whole FCFA and quantities whole units; the two short helpers keep the
// tables readable.
Montant m(qint64 v) { return Montant::unites(v); }
Quantite q(qint64 v) { return Quantite::entiere(v); }

// ---- Payment input ----

struct CasPartage {
    const char* nom;
    // The four entries are typed texts, not amounts, so the case also covers reading: plain
    // digits, groups parted by a space or a narrow no-break space, and an empty field that counts
    // as zero.
    const char* recu;
    const char* especes;
    const char* mobile;
    const char* carte;
    qint64 especesAttendues;  // after the cash recalculation
    qint64 mobileAttendu;     // after the mobile recalculation, from the typed cash
};

class PartagePaiement : public ::testing::TestWithParam<CasPartage> {};

// Each recalculation gives one payment mode what the received amount leaves after the two others,
// and never less than zero. With 10 000 received, 2000 cash, 4000 mobile and 1000 card, cash
// becomes 10000 - 4000 - 1000 = 5000, and mobile becomes 10000 - 2000 - 1000 = 7000.
TEST_P(PartagePaiement, ChaqueModePrendCeQueLesAutresLaissent) {
    const CasPartage& c = GetParam();
    SaisiePaiement s;
    s.definir(Champ::recu, QString::fromUtf8(c.recu));
    s.definir(Champ::especes, QString::fromUtf8(c.especes));
    s.definir(Champ::mobile, QString::fromUtf8(c.mobile));
    s.definir(Champ::carte, QString::fromUtf8(c.carte));
    // The copy is taken before either recalculation. Without it the mobile share would be worked
    // out from the recalculated cash (5000 in the second case) instead of the typed 2000.
    SaisiePaiement mobile = s;
    s.recalculerEspeces();
    EXPECT_EQ(s.especes(), m(c.especesAttendues));
    mobile.recalculerMobile();
    EXPECT_EQ(mobile.mobile(), m(c.mobileAttendu));
}

// The fourth case has shares that exceed the receipt: 5000 - 4000 - 3000 is -2000 for cash and
// 5000 - 6000 - 3000 is -4000 for mobile, and both are held at 0. The case names become part of
// the test names, so they must stay unique and use letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cas, PartagePaiement,
                         ::testing::Values(CasPartage{"tout_en_especes", "10000", "0", "0", "0", 10000, 10000},
                                           CasPartage{"mobile_et_carte", "10 000", "2000", "4000", "1000", 5000, 7000},
                                           CasPartage{"groupes_de_la_caisse", "12\u202F500", "500", "0", "0", 12500,
                                                      12000},
                                           CasPartage{"parts_au_dela_du_recu", "5000", "6000", "4000", "3000", 0, 0},
                                           CasPartage{"rien_recu", "", "0", "0", "0", 0, 0}),
                         [](const auto& i) { return std::string(i.param.nom); });

struct CasRemise {
    const char* nom;
    const char* fcfa;
    qint64 total;
    // False stands for a shop that gives no discount: the typed text is then ignored and the
    // discount is zero.
    bool activee;
    qint64 attendue;
};

class RemiseSaisie : public ::testing::TestWithParam<CasRemise> {};

// The typed discount is held between zero and the total passed in: 1500 on a total of 1000 gives
// 1000, and -200 gives 0. The bound is applied when the discount is read, so the same text can
// give another amount once the basket changes.
TEST_P(RemiseSaisie, TenueEntreRienEtLeTotal) {
    const CasRemise& c = GetParam();
    SaisiePaiement s;
    s.definirRemiseFcfa(QString::fromUtf8(c.fcfa));
    EXPECT_EQ(s.remise(m(c.total), c.activee), m(c.attendue));
}

// Unreadable text counts as no discount rather than as an error, and an empty basket brings any
// typed amount down to 0 because its total is the upper bound.
INSTANTIATE_TEST_SUITE_P(Cas, RemiseSaisie,
                         ::testing::Values(CasRemise{"boutique_sans_remise", "500", 1000, false, 0},
                                           CasRemise{"dans_le_total", "300", 1000, true, 300},
                                           CasRemise{"au_dela_du_total", "1500", 1000, true, 1000},
                                           CasRemise{"negative", "-200", 1000, true, 0},
                                           CasRemise{"illisible", "abc", 1000, true, 0},
                                           CasRemise{"panier_vide", "300", 0, true, 0}),
                         [](const auto& i) { return std::string(i.param.nom); });

// Emptying the amounts starts a new payment but leaves the mode alone. The received field goes
// back to empty text while the kept amount goes back to "0", so the two resets are not
// interchangeable. An empty mode is stored as "cash".
TEST(SaisiePaiementModes, UnModeVideEstLEspeceEtUnNouveauPaiementGardeLeMode) {
    SaisiePaiement s;
    s.definirMode(QStringLiteral("credit"));
    s.definir(Champ::recu, QStringLiteral("900"));
    s.definir(Champ::garde, QStringLiteral("100"));
    s.viderMontants();
    EXPECT_TRUE(s.credit());
    EXPECT_EQ(s.texte(Champ::recu), QString());
    EXPECT_EQ(s.texte(Champ::garde), QStringLiteral("0"));
    s.definirMode(QString());
    EXPECT_EQ(s.mode(), QStringLiteral("cash"));
    EXPECT_FALSE(s.credit());
}

// ---- Client choice ----

Client client(qint64 id, const QString& nom, const QString& tel, qint64 solde = 0) {
    Client c;
    c.id = id;
    c.nom = nom;
    c.telephone = tel;
    // The sign matters: a negative balance is what the shop owes the client. A client built with
    // -500 offers 500 of credit, one built with 300 offers none.
    c.solde = m(solde);
    return c;
}

struct CasRecherche {
    const char* nom;
    const char* recherche;
    // Expected ids in list order. The lists are compared whole, so a change of order fails as much
    // as a missing client.
    QList<qint64> attendus;
};

class RechercheClient : public ::testing::TestWithParam<CasRecherche> {};

// Ten clients share the word "Client" so that the limit of eight really cuts something, and two
// others can be reached by name or by phone alone.
TEST_P(RechercheClient, LesHuitPremiersParNomOuTelephone) {
    ChoixClient choix;
    QList<Client> clients;
    for (qint64 i = 1; i <= 10; ++i) clients.append(client(i, QStringLiteral("Client %1").arg(i), QString()));
    clients.append(client(11, QStringLiteral("Awa Koné"), QStringLiteral("0707070707")));
    clients.append(client(12, QStringLiteral("Koffi"), QStringLiteral("0505")));
    choix.definirClients(clients);
    choix.definirRecherche(QString::fromUtf8(GetParam().recherche));
    QList<qint64> ids;
    for (const Client& c : choix.filtres()) ids.append(c.id);
    EXPECT_EQ(ids, GetParam().attendus);
}

// The search text is trimmed and compared without case: "  KON " finds "Awa Koné". "client"
// matches ten names and keeps the first eight, as an empty search does. No match gives an empty
// list, not the full one.
INSTANTIATE_TEST_SUITE_P(Cas, RechercheClient,
                         ::testing::Values(CasRecherche{"sans_recherche", "", {1, 2, 3, 4, 5, 6, 7, 8}},
                                           CasRecherche{"nom_sans_casse", "  KON ", {11}},
                                           CasRecherche{"telephone", "0505", {12}},
                                           CasRecherche{"au_plus_huit", "client", {1, 2, 3, 4, 5, 6, 7, 8}},
                                           CasRecherche{"personne", "zz", {}}),
                         [](const auto& i) { return std::string(i.param.nom); });

struct CasPassage {
    const char* nom;
    const char* saisi;
    bool pourCredit;
};

class NomDePassage : public ::testing::TestWithParam<CasPassage> {};

// A sale on credit needs a name to hold it against. Blank text and the default walk-in name
// "Ordinaire" are both refused, after trimming and whatever the case, so " ORDINAIRE " does not
// get through.
TEST_P(NomDePassage, UnCreditVeutUnNomQuiNEstPasCeluiDuPassant) {
    ChoixClient choix;
    choix.definirNom(QString::fromUtf8(GetParam().saisi));
    EXPECT_EQ(choix.nomPourCredit(), GetParam().pourCredit);
}

INSTANTIATE_TEST_SUITE_P(Cas, NomDePassage,
                         ::testing::Values(CasPassage{"vide", "", false}, CasPassage{"blancs", "   ", false},
                                           CasPassage{"ordinaire", "Ordinaire", false},
                                           CasPassage{"ordinaire_en_capitales", " ORDINAIRE ", false},
                                           CasPassage{"un_nom", "Awa", true}),
                         [](const auto& i) { return std::string(i.param.nom); });

// One object goes through the whole test, so the steps depend on each other: the balances set
// early are the ones read again later, and the phone typed first is still there for the last reset
// to clear.
TEST(ChoixClientRegles, CreditTelephoneEtRelecture) {
    ChoixClient choix;
    // The text mixes plain, narrow no-break and no-break spaces, which pasted or formatted numbers
    // can hold. The cleaned number must lose all of them, not just the plain ones.
    choix.definirTelephone(QStringLiteral(" 07 07\u202F07\u00A007 "));
    EXPECT_EQ(choix.telephoneSansBlancs(), QStringLiteral("07070707"));
    choix.definirNom(QString());
    // An empty name is replaced by the default when it is validated, so later readers find
    // "Ordinaire" instead of empty text.
    choix.validerNom();
    EXPECT_EQ(choix.nom(), QStringLiteral("Ordinaire"));

    // Only a negative balance is credit the sale may use.
    EXPECT_EQ(choix.credit(), Montant());
    choix.definirClients({client(1, QStringLiteral("Awa"), {}, -500), client(2, QStringLiteral("Koffi"), {}, 300)});
    // Choosing a client also writes the name into the search text. This one has a balance of 300,
    // which is positive, so the credit stays at zero.
    choix.choisir(choix.clients().at(1));
    EXPECT_EQ(choix.recherche(), QStringLiteral("Koffi"));
    EXPECT_EQ(choix.credit(), Montant());
    choix.choisir(choix.clients().at(0));
    EXPECT_EQ(choix.credit(), m(500));

    // A balance read again changes the list's copy, and the choice only when it is that client.
    EXPECT_FALSE(choix.relu(client(2, QStringLiteral("Koffi"), {}, -100)));
    EXPECT_EQ(choix.clients().at(1).solde, m(-100));
    EXPECT_EQ(choix.credit(), m(500));
    EXPECT_TRUE(choix.relu(client(1, QStringLiteral("Awa"), {}, -200)));
    EXPECT_EQ(choix.credit(), m(200));

    // A new sale empties the fields of its own mode only.
    choix.definirNom(QStringLiteral("Awa"));
    // With false, the registered client and the search text are dropped while the walk-in name
    // survives. With true, further down, it is the reverse: name and phone are reset and the
    // search text stays.
    choix.vider(false);
    EXPECT_FALSE(choix.choisi());
    EXPECT_EQ(choix.recherche(), QString());
    EXPECT_EQ(choix.nom(), QStringLiteral("Awa"));
    choix.definirRecherche(QStringLiteral("Ko"));
    choix.vider(true);
    EXPECT_EQ(choix.nom(), QStringLiteral("Ordinaire"));
    EXPECT_EQ(choix.telephone(), QString());
    EXPECT_EQ(choix.recherche(), QStringLiteral("Ko"));
}

// ---- Basket ----

StockProduit produit(qint64 id, qint64 stock, qint64 parCasier = 0, bool decouvert = false) {
    StockProduit p;
    p.id = id;
    p.nom = QStringLiteral("P%1").arg(id);
    p.stockActuel = q(stock);
    // Units in one crate; 0 marks a product that is not sold by the crate.
    p.qteParCasier = q(parCasier);
    p.venteADecouvert = decouvert;
    p.pvStandard = m(500);
    return p;
}

struct CasCouverture {
    const char* nom;
    StockProduit p;
    qint64 dejaUnites;   // already in the basket, on a unit line
    qint64 dejaCasiers;  // already in the basket, on a crate line
    qint64 demande;
    bool couvert;
};

class CouvertureStock : public ::testing::TestWithParam<CasCouverture> {};

// The stock covers a request when what the basket already holds of the product plus the request
// does not exceed it, unit and crate lines together. With 30 in stock and one crate of 24 in the
// basket, 6 more fit exactly and 7 do not.
TEST_P(CouvertureStock, LesLignesDUnProduitPuisentAuMemeStock) {
    const CasCouverture& c = GetParam();
    QObject parent;
    // The parent is declared before the basket that receives its address, so it is destroyed after
    // it.
    PanierVente panier(&parent);
    if (c.dejaUnites > 0) panier.mettre(c.p, q(c.dejaUnites), std::nullopt, false);
    // The basket takes quantities in units even for a crate line, so the crates are multiplied by
    // the crate size first: 1 crate of 24 goes in as 24.
    if (c.dejaCasiers > 0) panier.mettre(c.p, c.p.qteParCasier * q(c.dejaCasiers), std::nullopt, true);
    EXPECT_EQ(panier.couvre(c.p, q(c.demande)), c.couvert);
}

// A product that may be oversold is covered whatever its stock: with 0 in stock and 2 in the
// basket, 5 more are still accepted. Without that permission, a single unit on an empty stock is
// refused.
INSTANTIATE_TEST_SUITE_P(Cas, CouvertureStock,
                         ::testing::Values(CasCouverture{"tout_le_stock", produit(1, 5), 3, 0, 2, true},
                                           CasCouverture{"une_de_trop", produit(1, 5), 3, 0, 3, false},
                                           CasCouverture{"casier_et_unites", produit(1, 30, 24), 0, 1, 7, false},
                                           CasCouverture{"casier_et_reste", produit(1, 30, 24), 0, 1, 6, true},
                                           CasCouverture{"vendu_a_decouvert", produit(1, 0, 0, true), 2, 0, 5, true},
                                           CasCouverture{"stock_vide", produit(1, 0), 0, 0, 1, false}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST(PanierVenteRegles, LignesParSorteEtQuantiteSaisie) {
    QObject parent;
    PanierVente panier(&parent);
    const StockProduit casier = produit(1, 100, 24);
    // The call returns the row of the line it touched. Units and crates of one product stay on
    // separate lines, rows 0 and 1, and the third call joins row 0 although it gives a price.
    EXPECT_EQ(panier.mettre(casier, q(2), std::nullopt, false), 0);
    EXPECT_EQ(panier.mettre(casier, q(24), std::nullopt, true), 1);
    EXPECT_EQ(panier.mettre(casier, q(1), m(450), false), 0);
    EXPECT_EQ(panier.modele()->taille(), 2);
    // The quantity already in the basket adds both lines in units: 2 + 24 + 1 = 27. The line texts
    // below use the line's own measure instead, so the 24 units on the crate line read "1".
    EXPECT_EQ(panier.deja(1), q(27));
    EXPECT_EQ(panier.modele()->texteQuantite(0), QStringLiteral("3"));
    EXPECT_EQ(panier.modele()->texteQuantite(1), QStringLiteral("1"));

    // Crates typed count their units only on a product sold by the crate.
    panier.choisir(casier);
    EXPECT_EQ(panier.prix(), QStringLiteral("500"));
    panier.definirQuantite(QStringLiteral("2"));
    // The typed 2 becomes 2 × 24 = 48 units when crates are asked for. The product chosen next has
    // a crate size of 0, so the same request gives 2 and the label falls back to the plain one.
    EXPECT_EQ(panier.quantiteSaisie(true), q(48));
    EXPECT_EQ(panier.quantiteSaisie(false), q(2));
    panier.choisir(produit(2, 10));
    panier.definirQuantite(QStringLiteral("2"));
    EXPECT_EQ(panier.quantiteSaisie(true), q(2));
    EXPECT_EQ(panier.libelleQuantite(true), QStringLiteral("Quantité"));
    // Clearing the entry puts the quantity back to "1", not to empty text, and the total then
    // shows a dash instead of a zero amount.
    panier.viderSaisie();
    EXPECT_EQ(panier.totalSaisie(true), QStringLiteral("—"));
    EXPECT_EQ(panier.quantite(), QStringLiteral("1"));
}

}  // namespace
