// The product balance's column catalogue and number texts: which columns a set of hidden keys
// leaves (the "Écart" columns need both sides), their order, and the cells of a line and of the
// total row.

#include "screens/caisse/colonnes_bilan.h"

#include "core/utils/formatters.h"
#include <gtest/gtest.h>

using namespace bilanproduits;

namespace {

// The French grouping's narrow no-break space.
const QString g = QString(QChar(0x202F));

// Checks the path from a set of hidden keys to the printed texts. _colonnesActives turns the keys
// into an ordered list of columns, each carrying its heading, its group, its width and a function
// that makes the cell of a line. The cells and the totals are then read column by column from that
// same list, so an expected text is matched to its column by position alone. Headings repeat
// ("Échange" three times, "Écart" twice), which is why the totals need the group as well.
QStringList entetes(const QList<ColonneBilan>& c) {
    QStringList r;
    for (const ColonneBilan& x : c) r << x.entete;
    return r;
}

// One set of hidden keys, with the number of columns and of "Écart" columns that must remain.
struct CasMasques {
    const char* nom;
    QSet<QString> masques;
    int colonnes;
    int ecarts;  // "Écart" columns left
};

class CatalogueBilan : public ::testing::TestWithParam<CasMasques> {};

TEST_P(CatalogueBilan, ColonnesRestantes) {
    const auto cols = _colonnesActives(GetParam().masques);
    EXPECT_EQ(cols.size(), GetParam().colonnes);
    EXPECT_EQ(entetes(cols).count(QStringLiteral("Écart")), GetParam().ecarts);
    // The product column stays in front in every case, even with the longest sets of hidden keys.
    EXPECT_EQ(cols.first().entete, QStringLiteral("Produit"));
}

// Hiding "vendue" or "montant_vendu" also removes the "Écart" that compares it, so 17 falls to 15.
// "echange" covers three columns, one in each group. For the ticket, seven keys remove eleven
// columns: seven, plus two more for "echange" and the two "Écart", which leaves 6.
INSTANTIATE_TEST_SUITE_P(
    Masques, CatalogueBilan,
    ::testing::Values(CasMasques{"Toutes", {}, 17, 2},
                      CasMasques{"SansVendueEnregistree", {QStringLiteral("vendue")}, 15, 1},
                      CasMasques{"SansMontantVendu", {QStringLiteral("montant_vendu")}, 15, 1},
                      CasMasques{"SansEchangeTroisColonnesDeMoins", {QStringLiteral("echange")}, 14, 2},
                      CasMasques{"TicketParDefaut", masquesTicketInitiaux(), 6, 0},
                      // The fewest the screen allows: its six optional columns hidden.
                      CasMasques{"MinimumEcran",
                                 {QStringLiteral("vendue"), QStringLiteral("vendue_deduite"), QStringLiteral("retour"),
                                  QStringLiteral("echange"), QStringLiteral("montant_vendu"),
                                  QStringLiteral("montant_vendu_deduit")},
                                 7,
                                 0}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST(CatalogueBilanOrdre, ToutesLesColonnesEtLeursGroupes) {
    // The second argument selects the screen widths. Left out, as further down, the print widths
    // apply.
    const auto cols = _colonnesActives({}, true);
    EXPECT_EQ(entetes(cols),
              (QStringList{"Produit", "Stock initial", "Stock\nConsigné\nInitial", "Cmdé", "Retour", "Échange",
                           "Vendue", "Vendue déduite", "Écart", "Échange", "Qté Défect.", "Vendu", "Vendu déduit",
                           "Écart", "Échange", "Stock Final", "Stock\nConsigné\nFinal"}));
    // Positions count from 0: "Cmdé" is 3, the outgoing "Échange" 9, "Qté Défect." 10 and the
    // amount "Échange" 14.
    EXPECT_EQ(cols.at(3).rubrique, QStringLiteral("Entrée"));
    EXPECT_EQ(cols.at(9).rubrique, QStringLiteral("Sortie"));
    EXPECT_EQ(cols.at(14).rubrique, QStringLiteral("Montant"));
    EXPECT_TRUE(cols.at(10).rubrique.isEmpty());
    EXPECT_DOUBLE_EQ(cols.first().largeur, 1.8);                  // screen weight
    EXPECT_DOUBLE_EQ(_colonnesActives({}).first().largeur, 4.0);  // print weight
    EXPECT_EQ(masquesTicketInitiaux().size(), 7);
    EXPECT_EQ(entetes(_colonnesActives(masquesTicketInitiaux())),
              (QStringList{"Produit", "Stock initial", "Cmdé", "Vendue déduite", "Vendu déduit", "Stock Final"}));
}

// `obtenu` is already computed when the table of cases is built, so the test body only compares
// two texts.
struct CasTexte {
    const char* nom;
    QString obtenu;
    QString attendu;
};

class TextesBilan : public ::testing::TestWithParam<CasTexte> {};

TEST_P(TextesBilan, Texte) { EXPECT_EQ(GetParam().obtenu, GetParam().attendu); }

// 1234567 thousandths are 1234.567, rounded to two decimals as 1 234,57, while 2500 thousandths
// drop the useless zero and give 2,5. A difference gets a plus when positive, keeps its own minus
// when negative, and becomes a dash when zero or absent.
INSTANTIATE_TEST_SUITE_P(
    Formats, TextesBilan,
    ::testing::Values(
        CasTexte{"QuantiteEntiere", _nfQ(Quantite::entiere(12)), "12"},
        CasTexte{"QuantiteGroupeeDeuxDecimales", _nfQ(Quantite::milliemes(1234567)), "1" + g + "234,57"},
        CasTexte{"QuantiteNulleEnTiret", _fmtQte(Quantite()), "—"},
        CasTexte{"EcartNulEnTiret", _fmtEcart(std::optional<Quantite>(Quantite())), "—"},
        CasTexte{"EcartAbsentEnTiret", _fmtEcart(std::optional<Quantite>()), "—"},
        CasTexte{"EcartPositifSigne", _fmtEcart(std::optional<Quantite>(Quantite::milliemes(2500))), "+2,5"},
        CasTexte{"EcartNegatifSansPlus", _fmtEcart(std::optional<Quantite>(Quantite::entiere(-3))), "-3"},
        CasTexte{"MontantGroupe", texteMontant(Montant::unites(15000), StyleMontant::document), "15" + g + "000"},
        CasTexte{"EcartMontantPositif", _fmtEcart(std::optional<Montant>(Montant::unites(1000))), "+1" + g + "000"}),
    [](const auto& i) { return std::string(i.param.nom); });

// The deduced figures follow from these: 50 + 24 + 1 + 2 in, less 4 + 3 out and 40 left, gives 30
// sold. That is 2 more than the recorded 28, and 30 × 500 = 15 000 is 1 000 more than the recorded
// 14 000.
RapportStockLigne exemple() {
    RapportStockLigne l;
    l.nom = QStringLiteral("Flag");
    l.stockInitial = Quantite::entiere(50);
    // Set to zero on purpose: a stock that is present prints "0", an absent one prints a dash.
    l.stockConsigneInitial = Quantite();
    l.qteEntree = Quantite::entiere(24);
    l.qteRetour = Quantite::entiere(1);
    l.qteEchangeEntree = Quantite::entiere(2);
    l.qteDefectueux = Quantite::entiere(3);
    l.qteEchangeSortie = Quantite::entiere(4);
    l.stockFinal = Quantite::entiere(40);
    l.qteVendue = Quantite::entiere(28);
    l.pvStandard = Montant::unites(500);
    l.montantVendu = Montant::unites(14000);
    l.montantEchange = Montant::unites(-500);
    return l;
}

TEST(CellulesBilan, UneLigneEtLaLigneDeTotal) {
    const auto cols = _colonnesActives({});
    const RapportStockLigne l = exemple();
    QStringList cellules;
    for (const ColonneBilan& c : cols) cellules << c.cellule(l);
    EXPECT_EQ(cellules, (QStringList{"Flag", "50", "0", "24", "1", "2", "28", "30", "+2", "4", "3", "14" + g + "000",
                                     "15" + g + "000", "+1" + g + "000", "-500", "40", "0"}));

    RapportStockLigne sansInitial = exemple();
    // Without its initial stock the line has no deduced quantity, hence no deduced amount and no
    // difference, but its recorded amounts remain.
    sansInitial.stockInitial.reset();
    sansInitial.stockConsigneInitial.reset();
    const QList<RapportStockLigne> lignes{l, sansInitial};
    QStringList total;
    // The amount "Écart" adds the differences line by line, so the incomplete line adds nothing
    // and +1 000 remains. It is not the gap between the two totals beside it, 28 000 and 15 000.
    for (const ColonneBilan& c : cols) total << _totalMontantTexte(c.entete, c.rubrique, lignes);
    // Only the four amount columns carry totals; a line without derived figures counts 0.
    EXPECT_EQ(total, (QStringList{"", "", "", "", "", "", "", "", "", "", "", "28" + g + "000", "15" + g + "000",
                                  "+1" + g + "000", "-1" + g + "000", "", ""}));
    QStringList cellulesSans;
    for (const ColonneBilan& c : cols) cellulesSans << c.cellule(sansInitial);
    EXPECT_EQ(cellulesSans.mid(1, 2), (QStringList{"—", "—"}));
    // Positions 7, 8 and 12 are the deduced quantity, its difference and the deduced amount, each
    // of which needs the initial stock.
    EXPECT_EQ(cellulesSans.at(7), QStringLiteral("—"));
    EXPECT_EQ(cellulesSans.at(8), QStringLiteral("—"));
    EXPECT_EQ(cellulesSans.at(12), QStringLiteral("—"));
}

}  // namespace
