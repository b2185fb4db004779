// The list's model: filters, sort, counts and selection over the products in memory.

#include "screens/stock/stock_produits_model.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// A minimum left at 0 gives the product no threshold of its own: it is then judged against the
// general one passed to definirProduits. Fields not set here keep the defaults of StockProduit.
StockProduit produit(qint64 id, const QString& nom, const QString& categorie, double stock, double minimum = 0,
                     const QString& code = {}) {
    StockProduit p;
    p.id = id;
    p.nom = nom;
    p.categorie = categorie;
    p.stockActuel = Quantite::depuisDouble(stock);
    p.stockMinimum = Quantite::depuisDouble(minimum);
    p.codeBarre = code;
    return p;
}

// Reads through rowCount and produit, so the names come out as displayed: filtered and sorted, not
// in the order of loading.
QStringList noms(const StockProduitsModel& m) {
    QStringList r;
    for (int i = 0; i < m.rowCount(); ++i) r << m.produit(i).nom;
    return r;
}

// Six products, loaded in the screen's order (by category): two in alert, one of them at 0.
class ModeleStock : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument, 5, is the general alert threshold. Product 5 has its own minimum of
        // 10, which takes its place: with 9 in stock it is in alert although 9 is above 5.
        m.definirProduits(
            {produit(1, QStringLiteral("flag 65cl"), QStringLiteral("Bières"), 40, 0, QStringLiteral("6001")),
             produit(2, QStringLiteral("Castel 65cl"), QStringLiteral("Bières"), 5),
             produit(3, QStringLiteral("Évian 1,5L"), QStringLiteral("Eaux"), 30),
             produit(4, QStringLiteral("Coca-Cola 50cl"), QStringLiteral("Sodas"), 0, 0, QStringLiteral("5449000")),
             produit(5, QStringLiteral("Baileys 70cl"), QStringLiteral(""), 9, 10),
             produit(6, QStringLiteral("Ananas Top"), QStringLiteral("Sodas"), 12, 0, QStringLiteral("ABC-77"))},
            5);
    }
    // Changes a copy of the current filters and sets it back whole, so criteria the lambda does
    // not touch keep their values.
    void filtrer(std::function<void(StockProduitsModel::Filtres&)> changer) {
        auto f = m.filtres();
        changer(f);
        m.definirFiltres(f);
    }
    StockProduitsModel m;
};

// The order follows character codes, not the rules of a language: C is 67, f is 102 and É is 201.
TEST_F(ModeleStock, TrieParNomCaractereParCaractere) {
    // Capitals before small letters, accented letters after both.
    EXPECT_EQ(noms(m), (QStringList{QStringLiteral("Ananas Top"), QStringLiteral("Baileys 70cl"),
                                    QStringLiteral("Castel 65cl"), QStringLiteral("Coca-Cola 50cl"),
                                    QStringLiteral("flag 65cl"), QStringLiteral("Évian 1,5L")}));
}

TEST_F(ModeleStock, LesComptesPortentSurTousLesProduits) {
    EXPECT_EQ(m.nbProduits(), 6);
    EXPECT_EQ(m.nbAlertes(), 3);  // Castel (5 ≤ 5), Coca (0), Baileys (9 ≤ 10)
    EXPECT_EQ(m.nbRuptures(), 1);
    // In stock means above the threshold: products 1, 3 and 6, with 40, 30 and 12. The product at
    // 0 counts both as an alert and as out of stock, so the three counts add up to 7 for six
    // products.
    EXPECT_EQ(m.nbEnStock(), 3);
    filtrer([](auto& f) { f.recherche = QStringLiteral("flag"); });
    EXPECT_EQ(m.rowCount(), 1);
    EXPECT_EQ(m.nbAlertes(), 3);
    // Each category appears once, although two of them hold two products, and the empty category
    // of product 5 gives no entry.
    EXPECT_EQ(m.categoriesDisponibles(),
              (QStringList{QStringLiteral("Bières"), QStringLiteral("Eaux"), QStringLiteral("Sodas")}));
}

// The name ends up in the test's name, so it must be unique in the suite and hold only letters,
// digits and underscores.
struct CasFiltre {
    const char* nom;
    StockProduitsModel::Filtres filtres;
    QList<qint64> attendus;  // in the order shown
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CasFiltre. Without it a failure would print the parameter as raw bytes.
void PrintTo(const CasFiltre& c, std::ostream* os) { *os << c.nom; }

// ModeleStock already derives from Test, so only the parameter interface is added. Each case
// starts from the six products loaded by SetUp.
class FiltresStock : public ModeleStock, public ::testing::WithParamInterface<CasFiltre> {};

// The case's filters replace the whole set, so criteria it does not name are at their defaults.
// Comparing lists checks the order as well as the content.
TEST_P(FiltresStock, GardentLesBonsProduits) {
    m.definirFiltres(GetParam().filtres);
    QList<qint64> ids;
    for (const StockProduit& p : m.produitsFiltres()) ids << p.id;
    EXPECT_EQ(ids, GetParam().attendus);
}

using F = StockProduitsModel::Filtres;
// Criteria combine with AND: alerts and in stock exclude each other, so asking for both gives
// nothing. The search ignores case and accents and looks in the name or the barcode, while the
// category must match exactly. The alerts come as 5, 2, 4 because they follow the sort by name,
// not the ids.
INSTANTIATE_TEST_SUITE_P(
    Cas, FiltresStock,
    ::testing::Values(CasFiltre{"recherche_en_capitales", F{.recherche = QStringLiteral("FLAG")}, {1}},
                      CasFiltre{"recherche_au_milieu_du_nom", F{.recherche = QStringLiteral("65")}, {2, 1}},
                      CasFiltre{"recherche_dans_le_code_barre", F{.recherche = QStringLiteral("5449")}, {4}},
                      CasFiltre{"code_barre_en_minuscules", F{.recherche = QStringLiteral("abc-7")}, {6}},
                      CasFiltre{"espaces_non_retires", F{.recherche = QStringLiteral(" 65cl")}, {2, 1}},
                      CasFiltre{"accent_en_capitale", F{.recherche = QStringLiteral("ÉVIAN")}, {3}},
                      CasFiltre{"accent_oublie", F{.recherche = QStringLiteral("evian")}, {3}},
                      CasFiltre{"categorie_exacte", F{.categorie = QStringLiteral("Sodas")}, {6, 4}},
                      CasFiltre{"categorie_sans_la_casse", F{.categorie = QStringLiteral("sodas")}, {}},
                      CasFiltre{"alertes", F{.alertes = true}, {5, 2, 4}},
                      CasFiltre{"ruptures", F{.ruptures = true}, {4}},
                      CasFiltre{"en_stock", F{.enStock = true}, {6, 1, 3}},
                      CasFiltre{"alertes_et_en_stock_ne_donnent_rien", F{.alertes = true, .enStock = true}, {}},
                      CasFiltre{"alertes_et_categorie", F{.alertes = true, .categorie = QStringLiteral("Sodas")}, {4}},
                      CasFiltre{
                          "en_stock_et_recherche", F{.recherche = QStringLiteral("a"), .enStock = true}, {6, 1, 3}},
                      CasFiltre{"tout_ensemble",
                                F{.recherche = QStringLiteral("coca"),
                                  .alertes = true,
                                  .ruptures = true,
                                  .categorie = QStringLiteral("Sodas")},
                                {4}}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST_F(ModeleStock, UnNouveauChargementGardeLesFiltresEtLaSelection) {
    filtrer([](auto& f) { f.categorie = QStringLiteral("Bières"); });
    m.definirModeSelection(true);
    m.basculerSelection(2);
    m.definirProduits({produit(2, QStringLiteral("Castel 65cl"), QStringLiteral("Bières"), 50),
                       produit(7, QStringLiteral("Beaufort 33cl"), QStringLiteral("Bières"), 3)},
                      5);
    EXPECT_EQ(noms(m), (QStringList{QStringLiteral("Beaufort 33cl"), QStringLiteral("Castel 65cl")}));
    // The selection is held by id, so it survives the replacement of the products. Only product 7,
    // at 3, is now in alert: product 2 went from 5 to 50.
    EXPECT_TRUE(m.estSelectionne(2));
    EXPECT_EQ(m.nbAlertes(), 1);
}

TEST_F(ModeleStock, ToutSelectionnerPrendLesFiltresEtGardeLeReste) {
    m.definirModeSelection(true);
    m.basculerSelection(3);
    filtrer([](auto& f) { f.recherche = QStringLiteral("65cl"); });
    // Adds the visible products 1 and 2 to the selection instead of replacing it, so product 3,
    // hidden by the search, stays selected.
    m.selectionnerFiltres();
    EXPECT_EQ(m.selection(), (QSet<qint64>{1, 2, 3}));
    // The deletion takes every selected product, hidden ones included, in the load's order.
    QList<qint64> ids;
    // The display would give 2, 1, 3, sorted by name.
    for (const StockProduit& p : m.produitsSelectionnes()) ids << p.id;
    EXPECT_EQ(ids, (QList<qint64>{1, 2, 3}));
    m.basculerSelection(2);
    EXPECT_FALSE(m.estSelectionne(2));
    // Off and on again: an empty selection.
    m.definirModeSelection(false);
    m.definirModeSelection(true);
    EXPECT_TRUE(m.selection().isEmpty());
}

TEST_F(ModeleStock, UnIdDisparuResteCompteSansEtreSupprime) {
    m.definirModeSelection(true);
    m.basculerSelection(1);
    // No loaded product has the id 99. The selection still counts it, but produitsSelectionnes can
    // only return products it finds, hence 2 against 1.
    m.basculerSelection(99);
    EXPECT_EQ(m.selection().size(), 2);
    EXPECT_EQ(m.produitsSelectionnes().size(), 1);
}

TEST(ModeleStockVide, SansProduitRienNEstCoche) {
    StockProduitsModel m;
    m.definirProduits({}, 5);
    // With no product at all the answer is false, not the true that a plain "all of them" test
    // would give on an empty list.
    EXPECT_FALSE(m.tousDecouvert());
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.nbAlertes() + m.nbRuptures() + m.nbEnStock(), 0);
    StockProduit p;
    p.id = 1;
    p.venteADecouvert = true;
    StockProduit q = p;
    q.id = 2;
    m.definirProduits({p, q}, 5);
    EXPECT_TRUE(m.tousDecouvert());
    q.venteADecouvert = false;
    // The list holds copies of p and q, so changing q has no effect on the model until it is
    // loaded again.
    m.definirProduits({p, q}, 5);
    EXPECT_FALSE(m.tousDecouvert());
}

TEST_F(ModeleStock, LesCellulesEcriventCeQueLaLigneMontre) {
    StockProduit p = produit(9, QStringLiteral("Ricard 1L"), QString(), -2.5);
    p.prixAchat = Montant::unites(12500);
    m.definirProduits({p}, 5);
    // The enum value serves directly as the column number, so the order of ColonneListe must match
    // the model's columns.
    auto texte = [&](stockecran::ColonneListe c) { return m.data(m.index(0, int(c))).toString(); };
    EXPECT_EQ(texte(stockecran::ColonneListe::boutique), QStringLiteral("-2.5"));
    EXPECT_EQ(texte(stockecran::ColonneListe::categorie), QStringLiteral("—"));
    EXPECT_EQ(texte(stockecran::ColonneListe::codeBarre), QStringLiteral("—"));
    EXPECT_EQ(texte(stockecran::ColonneListe::qteCasier), QStringLiteral("—"));
    EXPECT_EQ(texte(stockecran::ColonneListe::consignation), QStringLiteral("—"));
    EXPECT_EQ(texte(stockecran::ColonneListe::pvStandard), QStringLiteral("—"));
    // Thousands are separated by a narrow no-break space, U+202F; an ordinary space would fail the
    // comparison.
    EXPECT_EQ(texte(stockecran::ColonneListe::prixAchat), QStringLiteral("12") + QChar(0x202F) + QStringLiteral("500"));
    // A negative stock is in alert too: -2.5 is under the threshold of 5.
    EXPECT_TRUE(m.enAlerte(m.produit(0)));
}

}  // namespace
