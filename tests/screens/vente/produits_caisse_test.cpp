// The till's product list: the products of the day filtered by name, the figures per unit or per
// crate, the stock colours and the four ways of showing what is set aside for drink credits.

#include "etat_vente_fixture.h"
#include "screens/shared/formats_vente.h"
#include "screens/shared/panier/produits_caisse_model.h"

#include <ostream>

namespace venteetat {
namespace {

// Turns the narrow no-break space that groups digits into a plain one, so that the tables can be
// written as "12 000". The text is taken by value and the caller's copy stays as it was.
QString plat(QString t) {
    t.replace(QChar(0x202F), u' ');
    return t;
}

// Reads the names through the model's own rows and first column, so both the filter and the row
// order are checked.
QStringList noms(const ProduitsCaisseModel& mo) {
    QStringList r;
    for (int i = 0; i < mo.rowCount(); ++i) r << mo.index(i, 0).data().toString();
    return r;
}

// The search is typed into the state and the result read from the model it owns, through one
// reference kept for the whole test. A blank search filters nothing, and the text is trimmed and
// compared without case, so "  CASTEL " leaves one product.
TEST_F(EtatVente, FiltreParNom) {
    ProduitsCaisseModel& mo = *etat->produitsModel();
    EXPECT_EQ(mo.rowCount(), 6);  // the product not of the day is left out
    etat->definirRecherche(QStringLiteral("   "));
    EXPECT_EQ(mo.rowCount(), 6);
    etat->definirRecherche(QStringLiteral("  CASTEL "));
    EXPECT_EQ(noms(mo), QStringList{QStringLiteral("Castel 65cl")});
    etat->definirRecherche(QStringLiteral("33cl"));
    EXPECT_EQ(noms(mo), (QStringList{QStringLiteral("Flag 33cl"), QStringLiteral("Heineken 33cl")}));
    // Accents count; barcodes are not searched.
    etat->definirRecherche(QStringLiteral("pilee"));
    // "pilee" without its accent finds nothing, while "pilée" further down finds one product.
    // Folding accents would break this.
    EXPECT_EQ(mo.rowCount(), 0);
    etat->definirRecherche(QStringLiteral("6001234"));
    EXPECT_EQ(mo.rowCount(), 0);
    etat->definirRecherche(QStringLiteral("pilée"));
    // The state's own filtered list must agree with the rows of the model, and the search text is
    // kept with its accent.
    EXPECT_EQ(etat->_produitsFiltres().size(), 1);
    EXPECT_EQ(etat->_donnees()._recherche, QStringLiteral("pilée"));
}

TEST(ProduitsCaisse, AucunProduitDuJour) {
    ProduitsCaisseModel mo;
    // The last value of the product is the one that takes it off the list of the day. The other
    // tests here leave it out and their product is shown.
    mo.definirProduits({produit({1, QStringLiteral("A"), 1, 1, 0, {}, false, false, {}, 0, false})});
    EXPECT_EQ(mo.rowCount(), 0);
}

struct CasChiffres {
    const char* nom;
    const char* type;
    const char* reserve;
    // True shows price, stock and set-aside quantity per crate; the stock and set-aside figures
    // given in the case are in units either way.
    bool lot;
    double stock;
    double resa;
    const char* prix;
    const char* chiffre;
    const char* marque;       // the sign beside the stock figure
    const char* colonneResa;  // nullptr: no set-aside column
    // Sign of the stock (1, 0 or -1), from which the colour is chosen.
    int signe;
};

class ChiffresProduit : public ::testing::TestWithParam<CasChiffres> {};

// The product is fixed at 500 a unit and 24 to the crate. In the first case the price is 500 × 24
// = 12 000, the stock 60 / 24 = 2,5 and the set-aside 12 / 24 = 0,5.
TEST_P(ChiffresProduit, ParUniteOuParCasier) {
    const CasChiffres& c = GetParam();
    ProduitsCaisseModel mo;
    // In order: which stock is shown, how the set-aside quantity is shown, and what becomes of
    // products without a crate when selling by the crate.
    mo.definirAffichage(QString::fromUtf8(c.type), QString::fromUtf8(c.reserve), QStringLiteral("unite"));
    mo.definirProduits({produit({1, QStringLiteral("Castel 65cl"), 500, c.stock, 24, {}, false, false, {}, c.resa})});
    mo.definirVenteEnLot(c.lot);
    EXPECT_EQ(plat(mo.index(0, ProduitsCaisseModel::prix).data().toString()), QString::fromUtf8(c.prix));
    const QModelIndex s = mo.index(0, ProduitsCaisseModel::stock);
    EXPECT_EQ(s.data().toString(), QString::fromUtf8(c.chiffre));
    EXPECT_EQ(s.data(ProduitsCaisseModel::reserveMarqueRole).toString(), QString::fromUtf8(c.marque));
    EXPECT_EQ(s.data(ProduitsCaisseModel::stockSigneRole).toInt(), c.signe);
    EXPECT_EQ(mo.colonneReserveActive(), c.colonneResa != nullptr);
    // The set-aside cell is read only in the cases that expect the column; a null text would be no
    // use as an expected value.
    if (c.colonneResa) {
        EXPECT_EQ(mo.index(0, ProduitsCaisseModel::reserve).data().toString(), QString::fromUtf8(c.colonneResa));
    }
    EXPECT_EQ(mo.headerData(ProduitsCaisseModel::prix, Qt::Horizontal, Qt::DisplayRole).toString(),
              c.lot ? QStringLiteral("Prix/lot") : QStringLiteral("Prix"));
}

// With "physique" the set-aside quantity is added to the stock, 10 + 4 = 14, and neither mark nor
// column is shown. An unknown display value falls back to the "exposant" mark. A set-aside of zero
// reads "0" in the column but leaves no mark beside the figure.
INSTANTIATE_TEST_SUITE_P(
    Cas, ChiffresProduit,
    ::testing::Values(
        CasChiffres{"casierColonne", "vendable", "colonne", true, 60, 12, "12 000", "2,5", "", "0,5", 1},
        CasChiffres{"uniteColonneZero", "vendable", "colonne", false, 60, 0, "500", "60", "", "0", 1},
        CasChiffres{"exposant", "vendable", "exposant", false, 10, 4, "500", "10", "exposant", nullptr, 1},
        CasChiffres{"indice", "vendable", "indice", false, 10, 4, "500", "10", "indice", nullptr, 1},
        CasChiffres{"point", "vendable", "point", false, 10, 4, "500", "10", "point", nullptr, 1},
        CasChiffres{"exposantSansReserve", "vendable", "exposant", false, 10, 0, "500", "10", "", nullptr, 1},
        CasChiffres{"physiqueAdditionne", "physique", "colonne", false, 10, 4, "500", "14", "", nullptr, 1},
        CasChiffres{"valeurInconnueCommeColonne", "vendable", "autre", false, 10, 4, "500", "10", "exposant", nullptr,
                    1},
        CasChiffres{"stockNul", "vendable", "colonne", false, 0, 0, "500", "0", "", "0", 0},
        CasChiffres{"stockNegatif", "vendable", "colonne", false, -2, 0, "500", "-2", "", "0", -1}),
    [](const auto& i) { return std::string(i.param.nom); });

// The tooltip gives the quantity with a decimal comma and no rounding to whole units. The raised
// text is compared with the shared formatter's result, so the model has to use the same writing.
TEST(ProduitsCaisse, ReserveEnExposantEtInfobulle) {
    ProduitsCaisseModel mo;
    mo.definirAffichage(QStringLiteral("vendable"), QStringLiteral("point"), QStringLiteral("unite"));
    mo.definirProduits({produit({1, QStringLiteral("Castel"), 500, 10, 24, {}, false, false, {}, 1.5})});
    const QModelIndex s = mo.index(0, ProduitsCaisseModel::stock);
    EXPECT_EQ(s.data(Qt::ToolTipRole).toString(), QStringLiteral("1,5 réservé(s) — avoir boisson"));
    mo.definirAffichage(QStringLiteral("vendable"), QStringLiteral("exposant"), QStringLiteral("unite"));
    // The index is asked for again after the display changes, because an index kept across a model
    // reset is no longer valid.
    EXPECT_EQ(mo.index(0, ProduitsCaisseModel::stock).data(ProduitsCaisseModel::reserveTexteRole).toString(),
              vente::enExposant(QStringLiteral("1,5")));
}

// A product with no crate size keeps its unit price of 300 when selling by the crate, and by
// default stays available. With "griser" it is greyed and loses its item flags, so it can be
// neither selected nor activated. Going back to units lifts the grey without setting the display
// again.
TEST(ProduitsCaisse, SansCasierGriseSeulementSiDemande) {
    ProduitsCaisseModel mo;
    mo.definirProduits({produit({1, QStringLiteral("Glace"), 300, 5, 0})});
    mo.definirVenteEnLot(true);
    EXPECT_FALSE(mo.index(0, 0).data(ProduitsCaisseModel::grisRole).toBool());
    EXPECT_EQ(mo.index(0, ProduitsCaisseModel::prix).data().toString(), QStringLiteral("300"));
    mo.definirAffichage(QStringLiteral("vendable"), QStringLiteral("colonne"), QStringLiteral("griser"));
    EXPECT_TRUE(mo.index(0, 0).data(ProduitsCaisseModel::grisRole).toBool());
    EXPECT_EQ(mo.flags(mo.index(0, 0)), Qt::NoItemFlags);
    mo.definirVenteEnLot(false);
    EXPECT_FALSE(mo.index(0, 0).data(ProduitsCaisseModel::grisRole).toBool());
}

}  // namespace
}  // namespace venteetat
