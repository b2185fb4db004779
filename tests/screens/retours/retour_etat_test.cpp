// The return screen's rules without a window: the quick entry and its refusals, one line per
// product, quantities at 0 or below removing their line, the client found by name or telephone, the
// waiters offered, the checks before a save and what the reset keeps.

#include "screens/retours/retour_produit_etat.h"
#include "core/utils/formatters.h"
#include "support/nom_de_cas.h"

#include <gtest/gtest.h>

namespace {

StockProduit produit(qint64 id, const char* nom, qint64 prix) {
    StockProduit p;
    p.id = id;
    p.nom = QString::fromUtf8(nom);
    p.pvStandard = Montant::unites(prix);
    return p;
}

Client client(qint64 id, const char* prenom, const char* nom, const char* tel) {
    Client c;
    c.id = id;
    c.prenom = QString::fromUtf8(prenom);
    c.nom = QString::fromUtf8(nom);
    c.telephone = QString::fromUtf8(tel);
    return c;
}

// Amounts and large quantities are grouped with no-break spaces; they become plain ones here so
// that the expected texts can be typed as usual.
QString plat(QString t) { return t.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' '); }

// The stock and the clients are written straight into the state, with nothing loaded. "Awa" is
// both in a product name and a client's first name, and the telephone numbers share some digits,
// which the search cases use.
class EtatRetour : public ::testing::Test {
protected:
    EtatRetour() {
        e.produits = {produit(1, "Castel", 500), produit(2, "Flag", 700), produit(3, "Eau Awa", 300)};
        e.clients = {client(1, "Koffi", "Yao", "0712345678"), client(2, "Awa", "Diop", "0501020304"),
                     client(3, "Ali", "Koné", "0799912345")};
    }
    // Selecting a product fills in its own price and a quantity of 1, so the two texts must be set
    // after it or they would be overwritten. An id outside the list selects nothing and the
    // assertion fails. The helper returns void because ASSERT_EQ needs it; a failure there leaves
    // the helper only, and the calling test goes on.
    void ajouter(qint64 id, const QString& qte, const QString& prix) {
        for (const StockProduit& p : e.produits)
            if (p.id == id) e._selectionnerProduit(p);
        e.qteSaisie = qte;
        e.prixSaisie = prix;
        ASSERT_EQ(e._ajouterLigne(), RetourProduitEtat::Ajout::ajoute);
    }
    // The clock is passed in, so no test depends on the day it runs.
    RetourProduitEtat e{QDateTime(QDate(2026, 3, 10), QTime(9, 30))};
};

// The amount follows the text as it is typed, before anything enters the basket: 1,5 x 700 gives
// 1050.
TEST_F(EtatRetour, LaSelectionPrepareLaSaisieRapide) {
    e._selectionnerProduit(e.produits[1]);
    EXPECT_EQ(e.prixSaisie, "700");
    EXPECT_EQ(e.qteSaisie, "1");
    EXPECT_EQ(e.montantSaisie(), Montant::unites(700));
    e.qteSaisie = QStringLiteral("1,5");
    EXPECT_EQ(e.montantSaisie(), Montant::unites(1050));
}

struct CasRang {
    const char* nom;
    const char* recherche;
    int rang;
    std::optional<qint64> choisi;  // nothing: no row there, the quick entry stays as it was
};

class RangCatalogue : public EtatRetour, public ::testing::WithParamInterface<CasRang> {};

// The row counts in the catalogue as the search leaves it, not in the loaded list.
TEST_P(RangCatalogue, ChoisitLaLigneAffichee) {
    const CasRang& c = GetParam();
    e.rechercheCatalogue = QString::fromUtf8(c.recherche);
    // A quantity of 4 serves as a marker. A successful choice puts it back to 1, so finding 4
    // afterwards shows that a refused row left the quick entry alone.
    e.qteSaisie = QStringLiteral("4");
    EXPECT_EQ(e.choisirProduit(c.rang), c.choisi.has_value());
    if (!c.choisi) {
        EXPECT_FALSE(e.produitSelectionne);
        EXPECT_EQ(e.qteSaisie, "4");
        return;
    }
    ASSERT_TRUE(e.produitSelectionne);
    EXPECT_EQ(e.produitSelectionne->id, *c.choisi);
    EXPECT_EQ(e.qteSaisie, "1");
}

// The search "eau" leaves a single row, so row 0 is product 3 and row 1 is refused, although the
// loaded list does have a product at that position. Negative rows and rows past the end are
// refused too.
INSTANTIATE_TEST_SUITE_P(Cas, RangCatalogue,
                         ::testing::Values(CasRang{"SansRecherche", "", 1, 2}, CasRang{"DerniereLigne", "", 2, 3},
                                           CasRang{"ApresRecherche", "eau", 0, 3},
                                           CasRang{"AuDelaDeLaRecherche", "eau", 1, {}}, CasRang{"Negatif", "", -1, {}},
                                           CasRang{"AuDelaDeLaListe", "", 3, {}}),
                         [](const auto& i) { return std::string(i.param.nom); });

// Quantities are compared in thousandths, which keeps decimals exact: "1,5" is 1500 and "0.25" is
// 250.
struct CasQuantite {
    const char* nom;
    const char* texte;
    std::optional<qint64> milliemes;  // nothing: refused
};

class QuantiteSaisie : public EtatRetour, public ::testing::WithParamInterface<CasQuantite> {};

// A refused quantity leaves the basket empty and the typed text in place. An accepted one clears
// the selection and the price and puts the quantity back to 1, ready for the next product.
TEST_P(QuantiteSaisie, LueOuRefusee) {
    const CasQuantite& c = GetParam();
    e._selectionnerProduit(e.produits[0]);
    e.qteSaisie = QString::fromUtf8(c.texte);
    const auto r = e._ajouterLigne();
    if (!c.milliemes) {
        EXPECT_EQ(r, RetourProduitEtat::Ajout::quantiteInvalide);
        EXPECT_TRUE(e.panier.isEmpty());
        ASSERT_TRUE(e.produitSelectionne);  // the selection stays for another try
        EXPECT_EQ(e.qteSaisie, QString::fromUtf8(c.texte));
        return;
    }
    ASSERT_EQ(r, RetourProduitEtat::Ajout::ajoute);
    ASSERT_EQ(e.panier.size(), 1);
    EXPECT_EQ(e.panier[0].quantite, Quantite::milliemes(*c.milliemes));
    EXPECT_FALSE(e.produitSelectionne);
    EXPECT_EQ(e.qteSaisie, "1");
    EXPECT_TRUE(e.prixSaisie.isEmpty());
}

// Comma and point both work as the decimal mark. An empty field is refused like 0 and is not taken
// as 1.
INSTANTIATE_TEST_SUITE_P(Cas, QuantiteSaisie,
                         ::testing::Values(CasQuantite{"Entiere", "2", 2000},
                                           CasQuantite{"VirguleDecimale", "1,5", 1500},
                                           CasQuantite{"PointDecimal", "0.25", 250}, CasQuantite{"Zero", "0", {}},
                                           CasQuantite{"Vide", "", {}}, CasQuantite{"Illisible", "abc", {}},
                                           CasQuantite{"Negative", "-1", {}}),
                         [](const auto& i) { return std::string(i.param.nom); });

// The quantity is valid here, so the refusal can only come from the missing product.
TEST_F(EtatRetour, SansProduitRienNeSAjoute) {
    e.qteSaisie = QStringLiteral("3");
    EXPECT_EQ(e._ajouterLigne(), RetourProduitEtat::Ajout::aucunProduit);
    EXPECT_TRUE(e.panier.isEmpty());
}

// The second entry of product 1 joins its first line, and the new price applies to the whole of
// it: 3 + 2 = 5 at 700 makes 3500, and product 2 adds 700, hence 4200. The line keeps its place at
// the head of the basket, and its quantity text, stored by product id, follows.
TEST_F(EtatRetour, UnProduitDejaPresentCumuleEtPrendLeNouveauPrix) {
    ajouter(1, "3", "500");
    ajouter(2, "1", "700");
    ajouter(1, "2", "700");
    ASSERT_EQ(e.panier.size(), 2);
    EXPECT_EQ(e.panier[0].produit.id, 1);
    EXPECT_EQ(e.panier[0].quantite, Quantite::entiere(5));
    EXPECT_EQ(e.panier[0].prixUnitaire, Montant::unites(700));
    EXPECT_EQ(e.textesQte.value(1), "5");
    EXPECT_EQ(e._totalMontant(), Montant::unites(4200));
    EXPECT_EQ(plat(texteMontant(e._totalMontant(), StyleMontant::ecran)), "4 200 FCFA");
}

// In the quick entry an empty price counts as zero, and the line passes validation. On a line
// already in the basket an emptied price field keeps the old price instead.
TEST_F(EtatRetour, UnPrixVideDonneUneLigneGratuite) {
    ajouter(3, "1", "");
    EXPECT_EQ(e.panier[0].prixUnitaire, Montant());
    EXPECT_EQ(e._totalMontant(), Montant());
    EXPECT_TRUE(e.refusValidation().isEmpty());
}

// The minus button's step is played as current quantity less one. For product 1 it gives 0 and for
// product 2 it gives -0.5; both remove the line.
TEST_F(EtatRetour, MoinsSurLaDerniereUniteRetireLaLigne) {
    ajouter(1, "1", "500");
    ajouter(2, "0,5", "700");
    ajouter(3, "2", "300");
    e._setPanierQte(1, e.panier[0].quantite - Quantite::entiere(1));
    // Index 0 is now product 2, because the previous call removed product 1. _setPanierQte itself
    // goes by product id, so only the reading of the current quantity depends on the position.
    e._setPanierQte(2, e.panier[0].quantite - Quantite::entiere(1));
    ASSERT_EQ(e.panier.size(), 1);
    EXPECT_EQ(e.panier[0].produit.id, 3);
    EXPECT_FALSE(e.textesQte.contains(1));
    e._setPanierQte(3, Quantite::entiere(1200));
    EXPECT_EQ(plat(e.textesQte.value(3)), "1 200");
    // The field shows the grouped figure; read back it keeps its value.
    EXPECT_EQ(retoursecran::lireQuantitePanier(e.textesQte.value(3)), Quantite::entiere(1200));
    EXPECT_EQ(retoursecran::lireQuantitePanier(QStringLiteral("0")), Quantite());
    // Typing 0 in the basket field is read as a zero quantity and takes the same path as the minus
    // button, removing the last line.
    e._setPanierQte(3, retoursecran::lireQuantitePanier(QStringLiteral("0")));
    EXPECT_TRUE(e.panier.isEmpty());
}

TEST_F(EtatRetour, RetirerLaPremiereLigneGardeLesAutresDansLOrdre) {
    ajouter(1, "1", "500");
    ajouter(2, "2", "750");
    ajouter(3, "3", "300");
    // The argument is a product id, not a position: product 1 leaves, and products 2 and 3 move up
    // to 0 and 1 in their order.
    e._retirerDuPanier(1);
    ASSERT_EQ(e.panier.size(), 2);
    EXPECT_EQ(e.panier[0].prixUnitaire, Montant::unites(750));
    EXPECT_EQ(e.panier[1].quantite, Quantite::entiere(3));
    // The space in "1 500" is accepted as a thousands separator, as a grouped price shown on
    // screen would contain it.
    e.definirPrixLigne(2, QStringLiteral("1 500"));
    EXPECT_EQ(e.panier[0].prixUnitaire, Montant::unites(1500));
    e.definirPrixLigne(2, QString());  // an emptied field keeps the price
    EXPECT_EQ(e.panier[0].prixUnitaire, Montant::unites(1500));
}

struct CasClient {
    const char* nom;
    const char* requete;
    QList<qint64> ids;
};

class RechercheClient : public EtatRetour, public ::testing::WithParamInterface<CasClient> {};

TEST_P(RechercheClient, ParNomOuTelephone) {
    e.rechercheClient = QString::fromUtf8(GetParam().requete);
    QList<qint64> ids;
    for (const Client& c : e._clientsFiltres()) ids << c.id;
    EXPECT_EQ(ids, GetParam().ids);
}

// Blank text keeps the whole list, and names match whatever the case or the spaces around them.
// Digits must follow one another in the number: "12345" is found in 0712345678 and in 0799912345,
// but "54321" in none.
INSTANTIATE_TEST_SUITE_P(Cas, RechercheClient,
                         ::testing::Values(CasClient{"Vide", "  ", {1, 2, 3}}, CasClient{"Nom", " KOFFI", {1}},
                                           CasClient{"ChiffresDuTelephone", "12345", {1, 3}},
                                           CasClient{"ChiffresDansLOrdre", "54321", {}},
                                           CasClient{"Prenom", "awa", {2}}),
                         [](const auto& i) { return std::string(i.param.nom); });

// The choice lasts only as long as the text equals the client's full name: typing the same name
// again keeps it, one letter less drops it. The return value follows the text, not the choice; it
// is true for "Koffi Ya" even though the client has just been dropped, and false for blanks.
TEST_F(EtatRetour, ModifierLeNomAbandonneLeClient) {
    e.choisirClient(e.clients[0]);
    EXPECT_EQ(e.rechercheClient, "Koffi Yao");
    EXPECT_TRUE(e.saisirClient(QStringLiteral("Koffi Yao")));
    EXPECT_TRUE(e.client);
    EXPECT_TRUE(e.saisirClient(QStringLiteral("Koffi Ya")));
    EXPECT_FALSE(e.client);
    EXPECT_FALSE(e.saisirClient(QStringLiteral("  ")));
}

// With an empty basket and no client both checks would fail, and the basket is the one reported.
// The client is asked for next, because the refund goes to an account.
TEST_F(EtatRetour, ValidationPanierPuisClientPourLeCompte) {
    e.mode = QStringLiteral("compte");
    EXPECT_EQ(e.refusValidation(), "Ajoutez au moins un produit");
    ajouter(1, "1", "500");
    EXPECT_EQ(e.refusValidation(), "Sélectionnez un client pour créditer un compte");
    e.choisirClient(e.clients[1]);
    EXPECT_TRUE(e.refusValidation().isEmpty());
    EXPECT_EQ(e.clientNomTicket(), "Awa Diop");
    // Without a client the ticket falls back to the walk-in name, so it is not left blank.
    e.effacerClient();
    EXPECT_EQ(e.clientNomTicket(), "Client de passage");
}

TEST_F(EtatRetour, ServeursPresentsEtLoginDuServeurChoisi) {
    Utilisateur a;
    a.id = 5;
    a.login = QStringLiteral("yao");
    Utilisateur b;
    b.id = 6;
    b.login = QStringLiteral("ali");
    e.serveurs = {a, b};
    // An empty list of those present offers nobody; it is not read as "no filter". Once 6 is
    // present, only that waiter is offered out of the two loaded.
    EXPECT_TRUE(e.serveursOfferts().isEmpty());
    e.presents = {6};
    ASSERT_EQ(e.serveursOfferts().size(), 1);
    EXPECT_EQ(e.serveursOfferts()[0].id, 6);
    EXPECT_TRUE(e._serveurNomPour().isEmpty());
    e.serveurId = 5;  // chosen earlier, absent today: its login still goes with the return
    EXPECT_EQ(e._serveurNomPour(), "yao");
    // An id that matches no loaded waiter gives an empty login, just as having no waiter chosen
    // does.
    e.serveurId = 99;
    EXPECT_TRUE(e._serveurNomPour().isEmpty());
}

// Each field is first moved away from its default, including a half-made quick entry and an
// earlier date, so that every check after the reset shows a real change or a real survival.
TEST_F(EtatRetour, LaRemiseAZeroGardeLeServeurEtLaRecherche) {
    ajouter(1, "2", "500");
    e.choisirClient(e.clients[0]);
    e.mode = QStringLiteral("compte");
    e.notes = QStringLiteral("casse");
    e.serveurId = 5;
    e.rechercheCatalogue = QStringLiteral("cas");
    e.date = QDateTime(QDate(2026, 3, 1), QTime(0, 0));
    e._selectionnerProduit(e.produits[2]);
    const QDateTime maintenant(QDate(2026, 3, 10), QTime(11, 0));
    // The new date is the moment passed in, not the one the state was built with: 11:00 replaces
    // both the 1 March date and the fixture's 09:30.
    e._reset(maintenant);
    EXPECT_TRUE(e.panier.isEmpty());
    EXPECT_TRUE(e.textesQte.isEmpty());
    EXPECT_FALSE(e.client);
    EXPECT_TRUE(e.rechercheClient.isEmpty());
    EXPECT_EQ(e.mode, "especes");
    EXPECT_TRUE(e.notes.isEmpty());
    EXPECT_EQ(e.date, maintenant);
    EXPECT_FALSE(e.produitSelectionne);
    EXPECT_EQ(e.qteSaisie, "1");
    EXPECT_TRUE(e.prixSaisie.isEmpty());
    EXPECT_EQ(e.serveurId, 5);
    EXPECT_EQ(e.rechercheCatalogue, "cas");
    // The kept search is still applied: "cas" leaves Castel alone out of the three products.
    EXPECT_EQ(e._produitsFiltres().size(), 1);
}

}  // namespace
