// The rules of the stock-report tabs without a window: the movement filters, counters and document
// subtitle; the flow tab's filters, their clearing on reload, the column choices and its rows; the
// corrections tab's period and file name.

#include "screens/stock/rapports_stock_etat.h"

#include <gtest/gtest.h>

namespace {

// Checks the state objects behind the report tabs by setting their fields and calling their
// methods directly, then reading back texts, lists and flags. Small builders supply products and
// categories at round prices, so the expected amounts can be worked out by hand. In the flow
// tests, data enters through charge(), is narrowed by the category and product choices, and comes
// out as displayed categories or PDF arguments. The clock is passed in as a fixed instant, so
// periods and file names do not depend on the day of the run.
const QDateTime kMaintenant(QDate(2026, 3, 16), QTime(9, 5));

StockMouvement mvt(const char* type) {
    StockMouvement m;
    m.type = QString::fromLatin1(type);
    return m;
}

TEST(EtatMouvements, CompteursEtPluriels) {
    MouvementsEtat e;
    e.mouvements = {mvt("entree")};
    EXPECT_EQ(e.texteCompte(), QStringLiteral("1 mouvement"));
    EXPECT_EQ(e.badges(), QStringList{QStringLiteral("1 entrée")});
    // The total counts 3 + 2 + 1 + 1 = 7, including the transfer, although that type gets no badge
    // of its own.
    e.mouvements = {mvt("defectueux"), mvt("defectueux"),        mvt("defectueux"), mvt("sortie"),
                    mvt("sortie"),     mvt("transfert_magasin"), mvt("inventaire")};
    EXPECT_EQ(e.texteCompte(), QStringLiteral("7 mouvements"));
    // Badges follow a fixed order, not the order of the list: the defective movements come first
    // in the data but after the sales here. Types with a count of zero are left out.
    EXPECT_EQ(e.badges(), QStringList({"2 sorties", "3 défectueux", "1 inventaire"}));
    EXPECT_EQ(e._nbDefectueux(), 3);
    EXPECT_EQ(e._nbEntrees(), 0);
}

TEST(EtatMouvements, ChipsEtRemiseAZero) {
    MouvementsEtat e;
    e.basculerType(QStringLiteral("sortie"));
    EXPECT_EQ(e.type, QStringLiteral("sortie"));
    EXPECT_FALSE(e.resetVisible());  // a type alone
    // Choosing the active type a second time switches it off, so the same call both sets and
    // clears the filter.
    e.basculerType(QStringLiteral("sortie"));
    EXPECT_FALSE(e.type.has_value());
    e.basculerType(QStringLiteral("ajustement"));
    e.basculerType(std::nullopt);  // "Tout"
    EXPECT_FALSE(e.type.has_value());
    e.type = QStringLiteral("entree");
    // The product filter is what makes the reset visible, since a type alone did not; the reset
    // then clears the type as well.
    e.produitId = 4;
    EXPECT_TRUE(e.resetVisible());
    e.resetFiltres();
    EXPECT_FALSE(e.resetVisible());
    EXPECT_FALSE(e.type.has_value());
}

// An empty optional means that the filter is not set. The name becomes the suffix of the test
// name, so it must be unique and hold only letters, digits or underscores.
struct CasSousTitre {
    const char* nom;
    std::optional<QDate> debut, fin;
    std::optional<qint64> produit;
    std::optional<QString> type;
    const char* attendu;
};
class SousTitreMouvements : public ::testing::TestWithParam<CasSousTitre> {};
TEST_P(SousTitreMouvements, PartiesDuFiltre) {
    const CasSousTitre& c = GetParam();
    MouvementsEtat e;
    e.debut = c.debut;
    e.fin = c.fin;
    e.produitId = c.produit;
    e.type = c.type;
    StockProduit p;
    p.id = 7;
    p.nom = QStringLiteral("Castel");
    EXPECT_EQ(e.sousTitre({p}), QString::fromUtf8(c.attendu));
    // The type column is dropped once a type is filtered, as the subtitle already names it and the
    // rows would all repeat it.
    EXPECT_EQ(e.argumentsPdf({}, {p}).colonneType, !c.type.has_value());
}
// The parts come in the order period, product, type, joined by " | ". The text for all movements
// appears only with no filter at all: a type alone gives just its own part.
INSTANTIATE_TEST_SUITE_P(
    Rapports, SousTitreMouvements,
    ::testing::Values(CasSousTitre{"sansFiltre", {}, {}, {}, {}, "Tous les mouvements"},
                      CasSousTitre{
                          "periode", QDate(2026, 3, 1), QDate(2026, 3, 2), {}, {}, "Du 01/03/2026 au 02/03/2026"},
                      CasSousTitre{"finSeule", {}, QDate(2026, 3, 2), {}, {}, "Jusqu'au 02/03/2026"},
                      CasSousTitre{"debutSeul", QDate(2026, 3, 1), {}, {}, {}, "Depuis le 01/03/2026"},
                      CasSousTitre{"tout",
                                   QDate(2026, 3, 1),
                                   {},
                                   7,
                                   QStringLiteral("sortie"),
                                   "Depuis le 01/03/2026 | Produit : Castel | Type : Sorties"},
                      CasSousTitre{"typeSeul", {}, {}, {}, QStringLiteral("ajustement"), "Type : Ajustements"}),
    [](const auto& i) { return std::string(i.param.nom); });

ProduitSortiProduit produit(qint64 id, const QString& nom, int vendu, int recu = 0, int defect = 0) {
    ProduitSortiProduit p;
    p.id = id;
    p.nom = nom;
    p.prixStandard = Montant::unites(100);
    // The sale line is added even for a quantity of 0, so a product without sales still has a line
    // to show; the reception line below is added only above 0.
    p.lignesVente << ProduitSortiLignePrix{Montant::unites(100), Quantite::entiere(vendu),
                                           Montant::unites(100 * vendu)};
    if (recu > 0)
        p.lignesReception << ProduitSortiLigneAchat{Montant::unites(50), Quantite::entiere(recu),
                                                    Montant::unites(50 * recu)};
    p.qteDefectueux = Quantite::entiere(defect);
    return p;
}

QList<ProduitSortiCategorie> donnees() {
    ProduitSortiCategorie b{QStringLiteral("Bières"),
                            {produit(1, QStringLiteral("Flag"), 2), produit(2, QStringLiteral("Castel"), 3, 4, 1)},
                            {},
                            {},
                            {}};
    ProduitSortiCategorie v{QStringLiteral("Vins"), {produit(3, QStringLiteral("Merlot"), 1)}, {}, {}, {}};
    // Sales are 100 x (2 + 3) = 500. The reception and defective totals stay at their defaults
    // although Castel has both, so correct values after filtering can only come from a
    // recalculation.
    b.totalVentes = Montant::unites(500);
    v.totalVentes = Montant::unites(100);
    return {b, v};
}

TEST(EtatFlux, OuvertureEtContenu) {
    FluxProduitsEtat e(kMaintenant);
    EXPECT_EQ(e.debut, kMaintenant.addDays(-30));
    EXPECT_TRUE(e.ventes);
    EXPECT_FALSE(e.defectueux || e.entrees);
    EXPECT_EQ(e.contenu(), FluxProduitsEtat::Contenu::chargement);
    e.charge({});
    EXPECT_EQ(e.contenu(), FluxProduitsEtat::Contenu::vide);
    e.charge(donnees());
    EXPECT_EQ(e.contenu(), FluxProduitsEtat::Contenu::tableau);
    // Sales were the one option switched on, so this leaves none, and that state wins over the
    // loaded data.
    e.ventes = false;
    EXPECT_EQ(e.contenu(), FluxProduitsEtat::Contenu::aucuneOption);
}

TEST(EtatFlux, FiltresCategorieEtProduit) {
    FluxProduitsEtat e(kMaintenant);
    e.charge(donnees());
    // Choosing a product also sets the category it belongs to, which keeps the two filters
    // consistent.
    e._choisirProduit(2);
    EXPECT_EQ(e.categorie, QStringLiteral("Bières"));
    const auto affichees = e._categoriesAffichees();
    ASSERT_EQ(affichees.size(), 1);
    ASSERT_EQ(affichees.first().produits.size(), 1);
    EXPECT_EQ(affichees.first().totalVentes, Montant::unites(300));  // recomputed for Castel alone
    // Castel received 4 at 50, hence 200; its single defective unit is valued at the standard
    // price of 100.
    EXPECT_EQ(affichees.first().totalReceptions, Montant::unites(200));
    EXPECT_EQ(affichees.first().valeurDefectueux, Montant::unites(100));
    // Merely changing category drops the chosen product, which belongs to the other one.
    e._choisirCategorie(QStringLiteral("Vins"));
    EXPECT_FALSE(e.produitId.has_value());
    e._choisirProduit(3);
    e._choisirCategorie(std::nullopt);  // "Toutes les catégories"
    EXPECT_FALSE(e.produitId.has_value());
    EXPECT_FALSE(e.categorie.has_value());
    e._choisirCategorie(QStringLiteral("Bières"));
    QStringList noms;
    for (const auto& p : e._produitsPourFiltre()) noms << p.nom;
    // The filter offers the products by name, while the data lists Flag before Castel.
    EXPECT_EQ(noms, QStringList({"Castel", "Flag"}));
    EXPECT_EQ(e.pdfArgs({}).categories.size(), 1);
}

TEST(EtatFlux, UnRechargementEffaceLesFiltresSansObjet) {
    FluxProduitsEtat e(kMaintenant);
    e.charge(donnees());
    e._choisirProduit(3);
    auto sansMerlot = donnees();
    // Merlot's id changes from 3 to 9 while its category stays, so the reload must clear the
    // product filter and keep the category.
    sansMerlot[1].produits.first().id = 9;
    e.charge(sansMerlot);
    EXPECT_EQ(e.categorie, QStringLiteral("Vins"));  // the category still exists
    EXPECT_FALSE(e.produitId.has_value());
    e._choisirProduit(9);
    // Now the whole category is gone, and both filters must go with it.
    e.charge({donnees().first()});
    EXPECT_FALSE(e.categorie.has_value());
    EXPECT_FALSE(e.produitId.has_value());
}

TEST(EtatFlux, ProduitOuCategorieResteCoche) {
    FluxProduitsEtat e(kMaintenant);
    EXPECT_TRUE(e.basculerColonne(QStringLiteral("produit"), false));
    // At least one of the two columns has to stay visible. The call returns false when it refuses
    // and leaves the hidden set unchanged.
    EXPECT_FALSE(e.basculerColonne(QStringLiteral("categorie"), false));
    EXPECT_EQ(e.colonnesMasquees, QSet<QString>{QStringLiteral("produit")});
    EXPECT_TRUE(e.basculerColonne(QStringLiteral("produit"), true));
    EXPECT_TRUE(e.basculerColonne(QStringLiteral("categorie"), false));
    EXPECT_FALSE(e.basculerColonne(QStringLiteral("produit"), false));
    EXPECT_TRUE(e.basculerColonne(QStringLiteral("marge"), false));
    // The hidden ones are "categorie" and "marge"; the refused "produit" was not added.
    EXPECT_EQ(e.colonnesMasquees.size(), 2);
}

TEST(EtatFlux, RangsDuTableau) {
    ProduitSortiProduit p = produit(1, QStringLiteral("Castel"), 2, 0, 3);
    // A second sale price gives Castel a second row. With Flag's single row that makes 3, the
    // number of rows the category cell spans; the 3 defective units add none.
    p.lignesVente << ProduitSortiLignePrix{Montant::unites(120), Quantite::entiere(1), Montant::unites(120)};
    ProduitSortiCategorie c{QStringLiteral("Bières"), {p, produit(2, QStringLiteral("Flag"), 0)}, {}, {}, {}};
    const auto r = rangsFlux({c});
    ASSERT_EQ(r.size(), 3);
    EXPECT_TRUE(r.at(0).premiereDeCategorie);
    EXPECT_EQ(r.at(0).rangsCategorie, 3);
    EXPECT_TRUE(r.at(0).premiere);
    EXPECT_FALSE(r.at(1).premiere);
    EXPECT_FALSE(r.at(1).reception.has_value());
    EXPECT_EQ(r.at(2).produit->nom, QStringLiteral("Flag"));
}

TEST(EtatCorrections, TrenteJoursEtNomDeFichier) {
    CorrectionsEtat e(kMaintenant);
    // 30 days x 86400 seconds = 2592000.
    EXPECT_EQ(e.debut.secsTo(e.fin), 2592000);
    EXPECT_TRUE(e.chargement);
    EXPECT_FALSE(e.peutImprimer());
    e.chargement = false;
    // Printing needs both the end of loading and at least one category.
    EXPECT_FALSE(e.peutImprimer());
    e.categories << CorrectionCategorie{};
    EXPECT_TRUE(e.peutImprimer());
    EXPECT_EQ(CorrectionsEtat::nomFichier(kMaintenant), QStringLiteral("corrections_20260316_0905.pdf"));
    // Zero takes a plus sign too.
    EXPECT_EQ(rapportsstock::netSigne(Montant()), QStringLiteral("+0"));
    EXPECT_EQ(rapportsstock::netSigne(Montant::unites(-300)), QStringLiteral("-300"));
}

}  // namespace
