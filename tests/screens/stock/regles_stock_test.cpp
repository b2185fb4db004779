// How the stock screens write quantities and prices, judge the stock classes and size the table.

#include "screens/shared/stock_regles.h"

#include "core/utils/formatters.h"
#include <gtest/gtest.h>

#include <ostream>

namespace {

using namespace stockecran;

// The expected amounts below are spliced around this character, so a formatter that groups with an
// ordinary space fails the comparison even though the printed text looks the same.
const QString f = QString(QChar(0x202F));  // the narrow no-break space of the French grouping

// Each row holds the formatter's result already computed. The call runs while the parameter list
// is built, so a crash inside a formatter shows up before a test body starts.
struct CasTexte {
    const char* nom;
    QString attendu;
    QString obtenu;
};
// GoogleTest finds this overload through the argument's type. Without it a failing case would be
// reported as a dump of the struct's bytes instead of its name.
void PrintTo(const CasTexte& c, std::ostream* os) { *os << c.nom; }

class TextesStock : public ::testing::TestWithParam<CasTexte> {};

TEST_P(TextesStock, SontEcritsCommeLaListeLesMontre) { EXPECT_EQ(GetParam().obtenu, GetParam().attendu); }

// The near misses carry the rules. 12.0 gives "12" but 2.96 gives "3.0", so the decimal is dropped
// for a whole input, not for a result that rounds to a whole. fmtQ writes a point, while
// texteMontant and texteQuantite write a comma. -0.04 rounds to zero and must lose its sign. For
// units, 1.5 and 0 stay singular, 4 and -3 take an "s", and "kg" or a unit of several words is
// left alone.
INSTANTIATE_TEST_SUITE_P(
    Formats, TextesStock,
    ::testing::Values(
        CasTexte{"quantite_entiere", "12", fmtQ(12.0)}, CasTexte{"quantite_negative", "-1", fmtQ(-1.0)},
        CasTexte{"une_decimale", "3.1", fmtQ(3.14)}, CasTexte{"arrondi_au_dixieme", "2.5", fmtQ(2.46)},
        CasTexte{"arrondi_vers_l_entier_garde_la_decimale", "3.0", fmtQ(2.96)},
        CasTexte{"negative_decimale", "-0.5", fmtQ(-0.5)},
        CasTexte{"prix_groupe_et_arrondi", "1" + f + "234" + f + "568",
                 texteMontant(Montant::depuisDouble(1234567.6), StyleMontant::document)},
        CasTexte{"prix_sous_mille", "950", texteMontant(Montant::unites(950), StyleMontant::document)},
        CasTexte{"pdf_entier", "1" + f + "000", texteMontant(Montant::unites(1000), StyleMontant::decimales)},
        CasTexte{"pdf_une_decimale_sans_zero", "1" + f + "234,5",
                 texteMontant(Montant::depuisDouble(1234.5), StyleMontant::decimales)},
        CasTexte{"pdf_deux_decimales", "0,25", texteMontant(Montant::depuisDouble(0.25), StyleMontant::decimales)},
        CasTexte{"pdf_negatif", "-12" + f + "500", texteMontant(Montant::unites(-12500), StyleMontant::decimales)},
        CasTexte{"pdf_quantite_au_centieme", "2,13", texteQuantite(Quantite::depuisDouble(2.125))},
        CasTexte{"pourcentage", "36.0 %", pourcentage(36.0)},
        CasTexte{"pourcentage_presque_nul_sans_signe", "0.0 %", pourcentage(-0.04)},
        CasTexte{"une_unite", "1 unité", quantiteEtUnite(Quantite::entiere(1), "unité")},
        CasTexte{"quatre_unites", "4 unités", quantiteEtUnite(Quantite::entiere(4), "unité")},
        CasTexte{"zero_unite", "0 unité", quantiteEtUnite(Quantite(), "unité")},
        CasTexte{"un_et_demi_reste_au_singulier", "1.5 bouteille",
                 quantiteEtUnite(Quantite::depuisDouble(1.5), "bouteille")},
        CasTexte{"negatif_au_pluriel", "-3 casiers", quantiteEtUnite(Quantite::entiere(-3), "casier")},
        CasTexte{"abreviation_invariable", "2.5 kg", quantiteEtUnite(Quantite::depuisDouble(2.5), "kg")},
        CasTexte{"plusieurs_mots_invariables", "6 pack cans", quantiteEtUnite(Quantite::entiere(6), "pack cans")},
        CasTexte{"sans_unite", "7", quantiteEtUnite(Quantite::entiere(7), "")}),
    [](const auto& i) { return std::string(i.param.nom); });

// Sets just the three quantities the class rules are tested on. The warehouse stock defaults to 0,
// so a case has to ask for it explicitly.
StockProduit produit(double stock, double minimum, double magasin = 0) {
    StockProduit p;
    p.stockActuel = Quantite::depuisDouble(stock);
    p.stockMinimum = Quantite::depuisDouble(minimum);
    p.stockMagasin = Quantite::depuisDouble(magasin);
    return p;
}

struct CasClasse {
    const char* nom;
    // "defaut" is the threshold handed to the rules separately from the product; it takes over
    // when the product's own minimum is 0.
    double stock, minimum, magasin, defaut;
    bool alerte, rupture, enStock;
};
void PrintTo(const CasClasse& c, std::ostream* os) { *os << c.nom; }

class ClassesDeStock : public ::testing::TestWithParam<CasClasse> {};

// Out of stock may overlap with alert, as the case with stock 0 and threshold 0 shows. Alert and
// in stock may not, which the last expectation checks for every case.
TEST_P(ClassesDeStock, SeJugentSurLeStockBoutique) {
    const CasClasse c = GetParam();
    const StockProduit p = produit(c.stock, c.minimum, c.magasin);
    EXPECT_EQ(estEnAlerte(p, c.defaut), c.alerte);
    EXPECT_EQ(estEnRuptureTotale(p), c.rupture);
    EXPECT_EQ(estEnStock(p, c.defaut), c.enStock);
    EXPECT_FALSE(estEnAlerte(p, c.defaut) && estEnStock(p, c.defaut));
}

// The threshold itself counts as an alert: stock 4 with minimum 4 alerts, stock 5 does not. With
// minimum 0 the default 5 applies, so 5 alerts and 6 is in stock. Fifty units in the warehouse do
// not rescue a shop stock of 0.
INSTANTIATE_TEST_SUITE_P(Seuils, ClassesDeStock,
                         ::testing::Values(CasClasse{"au_seuil_du_produit", 4, 4, 0, 5, true, false, false},
                                           CasClasse{"une_unite_au_dessus", 5, 4, 0, 5, false, false, true},
                                           CasClasse{"minimum_nul_prend_le_defaut", 5, 0, 0, 5, true, false, false},
                                           CasClasse{"minimum_nul_au_dessus_du_defaut", 6, 0, 0, 5, false, false, true},
                                           CasClasse{"zero_avec_seuil_nul", 0, 0, 0, 0, true, true, false},
                                           CasClasse{"negatif", -2, 3, 0, 5, true, true, false},
                                           CasClasse{"le_magasin_ne_compte_pas", 0, 2, 50, 5, true, true, false},
                                           CasClasse{"defaut_decimal", 2.5, 0, 0, 2.5, true, false, false}),
                         [](const auto& i) { return std::string(i.param.nom); });

// The expected widths are exact sums, so changing the width of one column means updating these
// totals.
TEST(LargeurTableau, SuitLesInterrupteursEtLesColonnesMasquees) {
    const QSet<QString> toutes{QStringLiteral("code_barre"),   QStringLiteral("qte_casier"),
                               QStringLiteral("categorie"),    QStringLiteral("stock_total"),
                               QStringLiteral("consignation"), QStringLiteral("pa"),
                               QStringLiteral("decouvert"),    QStringLiteral("poids")};
    // With the three switches off and these columns hidden, 593 is the width of what remains.
    // Turning on the first switch alone gives 673 further down, so the "Magasin" column accounts
    // for 80.
    EXPECT_EQ(largeurTableau({false, false, false}, toutes), 593);
    EXPECT_EQ(largeurTableau({true, true, true}, {}), 1390);
    // The warehouse switch brings "Magasin" even with "Stock T." hidden.
    EXPECT_EQ(largeurTableau({true, false, false}, toutes), 673);
    // A hidden identifier whose column is not offered changes nothing, and takes effect when it is.
    EXPECT_EQ(largeurTableau({false, false, true}, {QStringLiteral("poids")}),
              largeurTableau({false, false, true}, {}));
    // The second switch is the one that offers "poids": switching it on and hiding that column
    // cancel out, leaving the same width as with the switch off.
    EXPECT_EQ(largeurTableau({false, true, true}, {QStringLiteral("poids")}), largeurTableau({false, false, true}, {}));
    // An unknown identifier has no effect.
    EXPECT_EQ(largeurTableau({true, true, true}, {QStringLiteral("inconnue")}), 1390);
}

}  // namespace
