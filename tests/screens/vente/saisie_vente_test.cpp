// Quick entry, scanned codes, weighed labels and the scale: a label is tried first on every code, a
// barcode selects or adds by the post's mode, a label adds its weight or its amount's worth, and a
// scale reading only fills the quantity field.

#include "etat_vente_fixture.h"
#include "screens/shared/formats_vente.h"
#include "support/attente.h"

#include <ostream>

namespace venteetat {
namespace {

TEST_F(EtatVente, DeuxScansEnModeDirectFontUneLigneDeDeux) {
    etat->_donnees()._codeBarreDirect = true;
    etat->_donnees()._venteEnLot = true;  // a scan adds one unit whatever the switch
    etat->saisirCodeBarre(QStringLiteral("6001234000011"));
    etat->scannerCode(QStringLiteral(" 6001234000011 "));
    EXPECT_EQ(etat->codeBarre(), QString());
    etat->scannerCode(QStringLiteral("6001234000011"));
    ASSERT_EQ(panier().taille(), 1);
    EXPECT_FALSE(panier().ligne(0).venteEnLot);
    EXPECT_EQ(panier().ligne(0).quantite, q(2));
    EXPECT_EQ(panier().ligne(0).prixUnitaire, m(500));
    EXPECT_EQ(focus, VenteEtat::Champ::codeBarre);
    const auto t = trames();
    EXPECT_EQ(t.last().l1, QStringLiteral("TOTAL"));
    EXPECT_EQ(t.last().l2, QStringLiteral("1") + QChar(0x202F) + QStringLiteral("000 F"));
}

TEST_F(EtatVente, ScanEnPreparationChoisitLeProduit) {
    etat->choisirProduit(p(3));
    etat->_panierVente().definirQuantite(QStringLiteral("4"));
    etat->_panierVente().definirPrix(QStringLiteral("650"));
    etat->scannerCode(QStringLiteral("6001234000028"));
    EXPECT_TRUE(panier().estVide());
    ASSERT_TRUE(etat->panier().produitChoisi());
    EXPECT_EQ(etat->panier().produitChoisi()->id, 2);
    EXPECT_EQ(etat->panier().prix(), QStringLiteral("400"));
    EXPECT_EQ(etat->panier().quantite(), QStringLiteral("1"));
    EXPECT_EQ(focus, VenteEtat::Champ::quantite);
}

TEST_F(EtatVente, CodeInconnuOuVide) {
    etat->_donnees()._codeBarreActif = false;
    etat->scannerCode(QStringLiteral("   "));
    EXPECT_TRUE(messages.isEmpty());
    etat->scannerCode(QStringLiteral("4000000000000"));
    EXPECT_EQ(dernierMessage(), QStringLiteral("Code barre \"4000000000000\" non reconnu"));
    EXPECT_EQ(focus, VenteEtat::Champ::recherche);
    EXPECT_TRUE(panier().estVide());
}

TEST_F(EtatVente, LeScanDirectRefuseAuDelaDuStock) {
    etat->_donnees()._codeBarreDirect = true;
    ajouter(2, QStringLiteral("10"));
    etat->scannerCode(QStringLiteral("6001234000028"));
    EXPECT_EQ(dernierMessage(), QStringLiteral("Stock insuffisant : disponible 0, demandé 1"));
    EXPECT_EQ(panier().ligne(0).quantite, q(10));
}

struct CasEtiquette {
    const char* nom;
    const char* type;  // "poids" or "montant"
    const char* code;
    qint64 pv;  // the weighed product's price
    double stock;
    const char* message;  // nullptr: a line is added
    double quantite;
    qint64 prixCentimes;
    qint64 montantCentimes;
};

// Viande braisée is weighed, scale code 00123; Poisson fumé is weighed with the scale code 123.
class EtiquettePeseeVente : public EtatVente, public ::testing::WithParamInterface<CasEtiquette> {};

TEST_P(EtiquettePeseeVente, DecodeeAvantLeCodeBarre) {
    const CasEtiquette& c = GetParam();
    periph->reglages.etiquettePeseeActive = true;
    etat->_donnees()._configImprimante.etiquettePeseeActive = true;
    etat->_donnees()._configImprimante.etiquettePeseeType = QString::fromUtf8(c.type);
    QList<StockProduit> produits = etat->_donnees()._produits;
    for (StockProduit& x : produits)
        if (x.id == 5) {
            x.pvStandard = Montant::unites(c.pv);
            x.stockActuel = Quantite::depuisDouble(c.stock);
        }
    etat->_definirProduits(produits);
    etat->scannerCode(QString::fromUtf8(c.code));
    if (c.message) {
        EXPECT_EQ(dernierMessage(), QString::fromUtf8(c.message));
        EXPECT_TRUE(panier().estVide());
        return;
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    ASSERT_EQ(panier().taille(), 1);
    const LigneVente& l = panier().ligne(0);
    EXPECT_EQ(l.produit.id, 5);
    EXPECT_EQ(l.quantite, Quantite::depuisDouble(c.quantite));
    EXPECT_EQ(l.prixUnitaire, Montant::centimes(c.prixCentimes));
    EXPECT_EQ(l.montant(), Montant::centimes(c.montantCentimes));
}

INSTANTIATE_TEST_SUITE_P(
    Cas, EtiquettePeseeVente,
    ::testing::Values(
        CasEtiquette{"poidsEnMilliemes", "poids", "2001230125000", 4000, 20, nullptr, 1.25, 400000, 500000},
        // The product with that exact barcode is not looked at: the code is a label.
        CasEtiquette{"zerosDuCodeProduit", "poids", "2001230125099", 4000, 20, nullptr, 1.25, 400000, 500000},
        // Heineken carries that very barcode: a code that decodes as a label is never a barcode.
        CasEtiquette{"codeBalanceInconnu", "poids", "2009990125000", 4000, 20,
                     "Étiquette de pesée : code produit \"00999\" non reconnu", 0, 0, 0},
        CasEtiquette{"valeurNulle", "poids", "2001230000000", 4000, 20, "Quantité invalide", 0, 0, 0},
        CasEtiquette{"stockInsuffisant", "poids", "2001230125000", 4000, 1,
                     "Stock insuffisant : disponible 1, demandé 1,25", 0, 0, 0},
        // An amount label sells that amount's worth at the product's price.
        CasEtiquette{"montantExact", "montant", "2001230150000", 600, 20, nullptr, 2.5, 60000, 150000},
        CasEtiquette{"montantArrondiAuMillieme", "montant", "2001230150000", 700, 20, nullptr, 2.143, 70000, 150010},
        CasEtiquette{"montantSansPrix", "montant", "2001230150000", 0, 20,
                     "Étiquette à montant : \"Viande braisée\" n'a pas de prix de vente", 0, 0, 0},
        CasEtiquette{"montantAuDelaDuStock", "montant", "2001230150000", 600, 2,
                     "Stock insuffisant : disponible 2, demandé 2,5", 0, 0, 0}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST_F(EtatVente, EtiquetteSurLaLigneExistante) {
    periph->reglages.etiquettePeseeActive = true;
    etat->scannerCode(QStringLiteral("2001230125000"));
    etat->scannerCode(QStringLiteral("2001230050000"));
    ASSERT_EQ(panier().taille(), 1);
    EXPECT_EQ(panier().ligne(0).quantite, q(1.75));
    EXPECT_EQ(panier().index(0, PanierModel::quantite).data().toString(), QStringLiteral("1,75"));
    EXPECT_EQ(focus, VenteEtat::Champ::codeBarre);
}

TEST_F(EtatVente, LectureDeLaBalance) {
    etat->_donnees()._balanceActive = true;
    etat->choisirProduit(p(5));
    EXPECT_TRUE(etat->peserOffert());
    periph->balance = {QStringLiteral("Poids lu : 1.236 kg"), true, 1.236};
    etat->peserProduit();
    EXPECT_TRUE(etat->_donnees()._peseeEnCours);
    etat->peserProduit();  // one reading at a time
    ASSERT_TRUE(testsupport::attendre([this] { return !etat->_donnees()._peseeEnCours; }));
    EXPECT_EQ(periph->lectures(), 1);
    EXPECT_EQ(etat->panier().quantite(), QStringLiteral("1,24"));
    EXPECT_TRUE(panier().estVide());
    etat->ajouterLigne();
    ASSERT_EQ(panier().taille(), 1);
    EXPECT_EQ(panier().ligne(0).quantite, q(1.24));

    etat->choisirProduit(p(5));
    periph->balance = {QStringLiteral("Poids instable, réessayez (\"US,GS, 1.2kg\")"), false, std::nullopt};
    etat->peserProduit();
    ASSERT_TRUE(testsupport::attendre([this] { return !etat->_donnees()._peseeEnCours; }));
    EXPECT_EQ(dernierMessage(), QStringLiteral("Poids instable, réessayez (\"US,GS, 1.2kg\")"));
    EXPECT_EQ(etat->panier().quantite(), QStringLiteral("1"));
    // Not sold by weight: no scale button.
    etat->choisirProduit(p(3));
    EXPECT_FALSE(etat->peserOffert());
}

}  // namespace
}  // namespace venteetat
