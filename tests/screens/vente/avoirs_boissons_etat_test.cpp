// The drink-credit screen's rules and its dialogs' entries, without a window.

#include "screens/avoirs_boissons/avoirs_boissons_etat.h"
#include "support/nom_de_cas.h"

#include <gtest/gtest.h>

using namespace avoirsboissons;

namespace {

Quantite qab(const char* t) { return Quantite::lireOuZero(QString::fromLatin1(t)); }

// What is left on a line is quantite minus consommee; the consignment id 7 matches the one
// consignationAb sets.
AvoirBoisson ligneAb(qint64 id, const char* quantite, const char* consommee, qint64 prix) {
    AvoirBoisson l;
    l.id = id;
    l.consignationId = 7;
    l.boissonNom = QStringLiteral("Produit %1").arg(id);
    l.quantite = qab(quantite);
    l.quantiteConsommee = qab(consommee);
    l.prixUnitaire = Montant::unites(prix);
    return l;
}

AvoirBoissonConsignation consignationAb() {
    AvoirBoissonConsignation c;
    c.id = 7;
    c.clientNom = QStringLiteral("Awa");
    c.lignes = {ligneAb(1, "5", "2", 500), ligneAb(2, "4", "4", 700), ligneAb(3, "1500", "0", 100)};
    return c;
}

// Stock and reserve are kept apart because the basket's display mode decides whether they are
// added up.
StockProduit produitAb(qint64 id, const QString& nom, qint64 prix, qint64 stock, qint64 reserve) {
    StockProduit p;
    p.id = id;
    p.nom = nom;
    p.pvStandard = Montant::unites(prix);
    p.stockActuel = Quantite::entiere(stock);
    p.stockReserve = Quantite::entiere(reserve);
    return p;
}

TEST(EcranAvoirsBoissons, UnAnEnArriere) {
    // 29 February has no counterpart in 2023, and the expected day is 1 March, not the 28 February
    // that QDate::addYears would give. The time of day is dropped to midnight in both cases.
    EXPECT_EQ(ilYAUnAn(QDateTime(QDate(2024, 2, 29), QTime(15, 0))), QDateTime(QDate(2023, 3, 1), QTime(0, 0)));
    EXPECT_EQ(ilYAUnAn(QDateTime(QDate(2026, 3, 7), QTime(9, 5))), QDateTime(QDate(2025, 3, 7), QTime(0, 0)));
}

TEST(EcranAvoirsBoissons, FiltreDeValiditeEtSelection) {
    AvoirBoissonConsignation sans = consignationAb(), aujourdhui = consignationAb();
    aujourdhui.id = 8;
    aujourdhui.dateExpiration = QDateTime(QDate(2026, 3, 7), QTime(0, 0));
    const QList<AvoirBoissonConsignation> liste{sans, aujourdhui};
    // The expiry is stored as 7 March at midnight but covers that whole day: at 23:59:58 the
    // credit is still valid, and at 00:00 on the 8th it has expired.
    const QDateTime avant(QDate(2026, 3, 7), QTime(23, 59, 58)), apres(QDate(2026, 3, 8), QTime(0, 0));
    EXPECT_EQ(filtrer(liste, Validite::tous, apres).size(), 2);
    EXPECT_EQ(filtrer(liste, Validite::expires, avant).size(), 0);
    EXPECT_EQ(filtrer(liste, Validite::valides, avant).size(), 2);  // no expiry counts as valid
    ASSERT_EQ(filtrer(liste, Validite::expires, apres).size(), 1);
    EXPECT_EQ(filtrer(liste, Validite::expires, apres)[0].id, 8);
    // The selection survives a reload only while its consignment is still listed: id 8 is in the
    // full list, but not in the one holding id 7 alone.
    EXPECT_TRUE(selectionApres(aujourdhui, liste));
    EXPECT_FALSE(selectionApres(aujourdhui, {sans}));

    // A refreshed consignment with nothing left on its lines is taken out of the list, which goes
    // from two to one.
    AvoirBoissonConsignation soldee = sans;
    for (AvoirBoisson& l : soldee.lignes) l.quantiteConsommee = l.quantite;
    EXPECT_EQ(avecFraiche(liste, soldee).size(), 1);
    AvoirBoissonConsignation moins = sans;
    moins.lignes[0].quantiteConsommee = qab("4");
    EXPECT_EQ(avecFraiche(liste, moins)[0].lignes[0].quantiteConsommee, qab("4"));
}

struct CasRetrait {
    const char* nom;
    const char* texte;  // typed for line 1, which has 3 left
    const char* remis;  // "0": nothing handed over
};

class QuantiteRetrait : public ::testing::TestWithParam<CasRetrait> {};

TEST_P(QuantiteRetrait, BorneeAuReste) {
    const AvoirBoissonConsignation c = consignationAb();
    const QuantitesParLigne q = quantitesRetrait(c, {{1, QString::fromUtf8(GetParam().texte)}, {3, "1500"}});
    const Quantite remis = qab(GetParam().remis);
    ASSERT_EQ(q.size(), remis > Quantite() ? 2 : 1);
    EXPECT_EQ(q.last(), (std::pair<qint64, Quantite>(3, qab("1500"))));  // a prefilled 1500 hands over all
    if (remis > Quantite()) {
        EXPECT_EQ(q.first().second, remis);
    }
}

INSTANTIATE_TEST_SUITE_P(Saisies, QuantiteRetrait,
                         ::testing::Values(CasRetrait{"Virgule", "2,5", "2.5"}, CasRetrait{"Point", "2.5", "2.5"},
                                           CasRetrait{"AuDela", "9", "3"}, CasRetrait{"Negatif", "-2", "0"},
                                           CasRetrait{"Mot", "abc", "0"}, CasRetrait{"Vide", "", "0"},
                                           CasRetrait{"Zero", "0", "0"}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST(EcranAvoirsBoissons, LeTicketDuRetraitListeToutesLesLignes) {
    const AvoirBoissonConsignation c = consignationAb();
    const auto t = lignesTicketRetrait(c, {{1, qab("2")}});
    ASSERT_EQ(t.size(), 3);
    EXPECT_EQ(t[0].quantite, qab("2"));
    EXPECT_EQ(t[0].reste, qab("1"));
    EXPECT_EQ(t[1].quantite, Quantite());  // settled, not offered, still printed
    EXPECT_EQ(t[1].reste, Quantite());
    EXPECT_EQ(lignesOffertes(c).size(), 2);
}

struct CasAjout {
    const char* texte;
    bool ajoute;
};

class AjoutConsignation : public ::testing::TestWithParam<CasAjout> {};

// Decimal quantities with a comma are accepted; zero, negative, unreadable and empty texts add no
// line. A successful add clears the selection, so the same product must be selected again before
// another add.
TEST_P(AjoutConsignation, QuantiteSaisie) {
    PanierConsignation p({produitAb(1, "castel", 500, 10, 4)}, "vendable");
    p.selectionner(1);
    p.texteQuantite = QString::fromUtf8(GetParam().texte);
    EXPECT_EQ(p.ajouterSelection() == PanierConsignation::Ajout::ajoute, GetParam().ajoute);
    EXPECT_EQ(p.lignes.size(), GetParam().ajoute ? 1 : 0);
    EXPECT_EQ(p.selection.has_value(), !GetParam().ajoute);  // a refused entry keeps the selection
}

INSTANTIATE_TEST_SUITE_P(Saisies, AjoutConsignation,
                         ::testing::Values(CasAjout{"1,5", true}, CasAjout{"2", true}, CasAjout{"0", false},
                                           CasAjout{"-2", false}, CasAjout{"abc", false}, CasAjout{"", false}),
                         [](const auto& i) { return testsupport::nomDeCas(i.index, i.param.texte); });

TEST(PanierConsignation, UneLigneParProduitEtSesChamps) {
    PanierConsignation p({produitAb(1, "castel", 500, 10, 4), produitAb(2, "Whisky", 1500, 3, 0)}, "physique");
    // In "physique" mode the displayed stock includes the reserve, 10 + 4 = 14; in "vendable" mode
    // it is the 10 of stockActuel alone.
    EXPECT_EQ(p.stockAffiche(produitAb(1, "castel", 500, 10, 4)), qab("14"));
    EXPECT_EQ(PanierConsignation({}, "vendable").stockAffiche(produitAb(1, "castel", 500, 10, 4)), qab("10"));
    // The search ignores case: "CAST" finds "castel".
    p.recherche = QStringLiteral("CAST");
    ASSERT_EQ(p.produitsFiltres().size(), 1);
    p.recherche = QStringLiteral("rien");
    EXPECT_TRUE(p.produitsFiltres().isEmpty());
    // The search text still matches nothing here, so selectionner must work on the whole product
    // list and not on the filtered one.
    p.selectionner(1);
    p.texteQuantite = "1,5";
    p.ajouterSelection();
    // Adding a product already in the basket sums onto its line: 1.5 + 11 = 12.5, and the line's
    // text is rewritten with a decimal comma.
    p.selectionner(1);
    p.texteQuantite = "11";
    p.ajouterSelection();
    ASSERT_EQ(p.lignes.size(), 1);
    EXPECT_EQ(p.lignes[0].texte, "12,5");
    EXPECT_FALSE(p.ajouterSelection() == PanierConsignation::Ajout::ajoute);  // nothing selected
    // A refused change must leave the line at its former 12.5, not at zero.
    EXPECT_FALSE(p.changerQuantite(1, "0"));
    EXPECT_EQ(p.lignes[0].quantite, qab("12.5"));
    // 1200 is accepted although the product has 10 in stock and 4 reserved: this basket does not
    // cap a quantity by stock.
    EXPECT_TRUE(p.changerQuantite(1, "1200"));
    // No quantity is typed for the Whisky, yet its line is expected below, so the quantity text
    // must already be valid at this point.
    p.selectionner(2);
    p.ajouterSelection();
    const auto l = p.lignesService();
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].quantite, qab("1200"));
    EXPECT_EQ(l[0].prixUnitaire, Montant::unites(500));
    p.retirer(1);
    EXPECT_EQ(p.lignes.size(), 1);
}

// Two Castel given up at a consigned 500 against one Whisky at 1 500: the client owes 500.
class EchangeEtat : public ::testing::Test {
protected:
    EchangeEtat() : e(consignationAb()) {
        // Ticking comes first because cocher writes the whole rest, 3, into the line's text; the 2
        // must overwrite it. The given side is then 2 × 500 = 1 000 and the received side 1 × 1
        // 500.
        e.cocher(1, true);
        e.textesDonnes[1] = "2";
        e.recus.append({produitAb(9, "Whisky", 1500, 3, 0), "1"});
    }
    EchangeConsignation e;
    // These three are filled by valider. avoir starts at true so that a false afterwards shows
    // that valider wrote it.
    QuantitesParLigne q;
    ReglementEchange r;
    bool avoir = true;
};

// Cash is what the mobile amount leaves of the 500 due: 200 by mobile gives 300 in cash, and 500
// by mobile gives a settlement with no cash entry at all, not one of zero. 800 exceeds the amount
// due and is refused.
TEST_F(EchangeEtat, LaPartEnEspecesCompleteLeMobile) {
    EXPECT_EQ(e.difference(), Montant::unites(500));
    e.texteMobile = "200";
    EXPECT_EQ(e.valider(q, r, avoir), EchangeConsignation::Validation::ok);
    EXPECT_FALSE(avoir);
    EXPECT_EQ(r, (ReglementEchange{{"especes", Montant::unites(300)}, {"mobile", Montant::unites(200)}}));
    e.texteMobile = "500";
    EXPECT_EQ(e.valider(q, r, avoir), EchangeConsignation::Validation::ok);
    EXPECT_EQ(r, (ReglementEchange{{"mobile", Montant::unites(500)}}));
    e.texteMobile = "800";
    EXPECT_EQ(e.valider(q, r, avoir), EchangeConsignation::Validation::montantIncorrect);
}

TEST_F(EchangeEtat, CocherRemplitLeResteEtLesManques) {
    e.textesDonnes[1] = "9";
    EXPECT_EQ(e.quantiteDonnee(e.offertes()[0]), qab("3"));  // above the rest counts as the rest
    // Unticking takes the line out of the value given; ticking again puts its rest back, replacing
    // the "9" typed earlier with "3".
    e.cocher(1, false);
    EXPECT_EQ(e.valeurDonnee(), Montant());
    e.cocher(1, true);
    EXPECT_EQ(e.textesDonnes[1], "3");
    EXPECT_EQ(e.textesDonnes[3], "1500");
    // A negative received quantity blocks confirmation, and valider refuses it as well when called
    // directly.
    e.recus[0].texte = "-1";
    EXPECT_FALSE(e.peutConfirmer());
    EXPECT_EQ(e.valider(q, r, avoir), EchangeConsignation::Validation::produitsManquants);
}

TEST_F(EchangeEtat, UnAvoirOuUnRemboursement) {
    e.textesDonnes[1] = "3";
    e.recus[0].texte = "0,8";  // 1 500 × 0.8 = 1 200 against 1 500: the shop owes 300
    EXPECT_EQ(e.difference(), Montant::unites(-300));
    EXPECT_EQ(e.valider(q, r, avoir), EchangeConsignation::Validation::ok);
    // The settlement carries a positive amount even though the difference is -300; the direction
    // is read from the difference, not from the sign here.
    EXPECT_EQ(r, (ReglementEchange{{"especes", Montant::unites(300)}}));
    // Turning the 300 owed into a credit empties the settlement: the client gets either cash or
    // the credit, not both.
    e.faireAvoir = true;
    EXPECT_EQ(e.valider(q, r, avoir), EchangeConsignation::Validation::ok);
    EXPECT_TRUE(avoir);
    EXPECT_TRUE(r.isEmpty());
    // Both sides are now worth 1 500. faireAvoir is still true, but with nothing owed valider must
    // report no credit and no payment.
    e.recus[0].texte = "1";
    e.textesDonnes[1] = "3";
    e.recus[0].produit.pvStandard = Montant::unites(1500);
    EXPECT_EQ(e.difference(), Montant());
    EXPECT_EQ(e.valider(q, r, avoir), EchangeConsignation::Validation::ok);
    EXPECT_FALSE(avoir);
    EXPECT_TRUE(r.isEmpty());
}

}  // namespace
