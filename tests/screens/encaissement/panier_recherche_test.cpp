// The cashing-in basket cumulated over the chosen sales, and the list's search.

#include "screens/encaissement/calculs_encaissement.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using namespace encaissement;

// The name is derived from the id, so two lines of one product differ only by quantity, price or
// the lot flag.
LigneVente lignePanier(qint64 produit, int64_t quantite, int64_t prix, bool lot = false) {
    LigneVente l;
    l.produit.id = produit;
    l.produit.nom = QStringLiteral("P%1").arg(produit);
    l.quantite = Quantite::entiere(quantite);
    l.prixUnitaire = Montant::unites(prix);
    l.venteEnLot = lot;
    return l;
}

// Lines merge when product, lot flag and unit price agree. Product 1 at 500 by the unit gives 6 +
// 6 = 12 and its lots 24 + 12 = 36, while the single unit at 450 stays apart as the fifth line. A
// merged line keeps the place where its key was first met.
TEST(PanierCumule, UneLigneParProduitModeEtPrixDansLOrdreDApparition) {
    const QList<LigneVente> v1{lignePanier(1, 6, 500), lignePanier(2, 1, 1000), lignePanier(1, 24, 500, true)};
    const QList<LigneVente> v2{lignePanier(3, 2, 700), lignePanier(1, 6, 500), lignePanier(1, 1, 450),
                               lignePanier(1, 12, 500, true)};
    // The empty sale in the middle adds no line and does not stop the merge between its
    // neighbours.
    const QList<LigneVente> r = cumulerLignes({v1, {}, v2});
    ASSERT_EQ(r.size(), 5);
    EXPECT_EQ(r[0].produit.id, 1);
    EXPECT_EQ(r[0].quantite, Quantite::entiere(12));
    EXPECT_FALSE(r[0].venteEnLot);
    EXPECT_EQ(r[1].produit.id, 2);
    EXPECT_TRUE(r[2].venteEnLot);
    EXPECT_EQ(r[2].quantite, Quantite::entiere(36));
    EXPECT_EQ(r[3].produit.id, 3);
    EXPECT_EQ(r[4].prixUnitaire, Montant::unites(450));
    // The lines read from the sales stay as they were.
    EXPECT_EQ(v1[0].quantite, Quantite::entiere(6));
    EXPECT_TRUE(cumulerLignes({}).isEmpty());
}

struct CasRecherche {
    const char* nom;
    qint64 id;
    const char* serveur;  // null: none
    const char* recherche;
    bool garde;
};
std::ostream& operator<<(std::ostream& os, const CasRecherche& c) { return os << c.nom; }
class Recherche : public ::testing::TestWithParam<CasRecherche> {};

TEST_P(Recherche, ParNumeroOuServeur) {
    const CasRecherche& c = GetParam();
    VenteAEncaisser v;
    v.id = c.id;
    // A null server leaves the field at its default, which is how a sale without a server reaches
    // the search.
    if (c.serveur) v.serveurNom = QString::fromUtf8(c.serveur);
    EXPECT_EQ(correspond(v, QString::fromUtf8(c.recherche)), c.garde);
}

// The number matches by containing the digits: 1203 holds 12, 21 does not. Digits are looked for
// in the server's name too, so sale 3 is kept for "12" through "Table 12".
INSTANTIATE_TEST_SUITE_P(Cas, Recherche,
                         ::testing::Values(CasRecherche{"VideGardeTout", 5, nullptr, "", true},
                                           CasRecherche{"NumeroExact", 12, nullptr, "12", true},
                                           CasRecherche{"NumeroQuiContient", 1203, nullptr, "12", true},
                                           CasRecherche{"NumeroAutre", 21, nullptr, "12", false},
                                           CasRecherche{"ServeurSansCasse", 3, "Alice", "ALI", true},
                                           CasRecherche{"ServeurAccentue", 3, "Éloïse", "éloï", true},
                                           CasRecherche{"ChiffresDansLeNom", 3, "Table 12", "12", true},
                                           CasRecherche{"SansServeur", 3, nullptr, "ali", false}),
                         [](const ::testing::TestParamInfo<CasRecherche>& i) { return std::string(i.param.nom); });

// One plain letter is enough, as in "F12". Digits alone, an empty search and a search made only of
// accented letters do not count as a name, although the match itself accepts accents.
TEST(Recherche, LaSommeSeMontrePourUnNom) {
    EXPECT_TRUE(rechercheParNom(QStringLiteral("ali")));
    EXPECT_TRUE(rechercheParNom(QStringLiteral("F12")));
    EXPECT_FALSE(rechercheParNom(QStringLiteral("1203")));
    EXPECT_FALSE(rechercheParNom(QString()));
    EXPECT_FALSE(rechercheParNom(QStringLiteral("éé")));
}

}  // namespace
