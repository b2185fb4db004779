// The basket of the till: lines by unit and by crate, merges, the stock check against what the
// basket already holds with its exact text, the steppers and the quantity field, and the customer
// display's frames after each change.

#include "etat_vente_fixture.h"
#include "core/theme/app_theme.h"
#include "screens/shared/formats_vente.h"
#include "screens/shared/panier/vente_delegues.h"

#include <QImage>
#include <QPainter>
#include <QPixmapCache>

#include <ostream>

namespace venteetat {
namespace {

// Turns the narrow and the ordinary no-break space into plain ones, so that expected texts can be
// typed as they are read.
QString plat(QString t) {
    t.replace(QChar(0x202F), u' ');
    t.replace(QChar(0x00A0), u' ');
    return t;
}

// Two crates of 24 are stored as 48 units, and 48 x 500 makes 24 000. The table speaks in crates:
// it shows a quantity of 2 and a price of 12 000, that is 24 x 500. The customer display speaks in
// units, hence "x48".
TEST_F(EtatVente, LigneParCasier) {
    etat->_donnees()._venteEnLot = true;
    ajouter(1, QStringLiteral("2"));
    ASSERT_EQ(panier().taille(), 1);
    const LigneVente& l = panier().ligne(0);
    EXPECT_TRUE(l.venteEnLot);
    EXPECT_EQ(l.quantite, q(48));
    EXPECT_EQ(l.montant(), m(24000));
    const QModelIndex badge = panier().index(0, PanierModel::conditionnement);
    EXPECT_EQ(badge.data().toString(), QStringLiteral("Lot 24"));
    EXPECT_EQ(panier().index(0, PanierModel::quantite).data().toString(), QStringLiteral("2"));
    EXPECT_EQ(plat(panier().index(0, PanierModel::prixU).data().toString()), QStringLiteral("12 000 FCFA"));
    // The key joins the product's id and the kind of line, which keeps the crate line and the unit
    // line of one product apart.
    EXPECT_EQ(PanierModel::cle(l), QStringLiteral("1_lot"));
    // The quick-entry row is emptied for the next product.
    EXPECT_FALSE(etat->panier().produitChoisi());
    EXPECT_EQ(etat->panier().quantite(), QStringLiteral("1"));
    EXPECT_EQ(etat->panier().prix(), QString());
    const auto t = trames();
    ASSERT_FALSE(t.isEmpty());
    EXPECT_EQ(plat(t.last().l1), QStringLiteral("Castel  x48 = 24 000"));
    EXPECT_EQ(plat(t.last().l2), QStringLiteral("TOTAL  24 000 F"));
    EXPECT_FALSE(t.last().centrer);
    EXPECT_EQ(t.last().montant, m(24000));
}

// Product 3 has no crate, so crate mode falls back to the unit: the 2 typed means two units and
// the line isn't marked as a lot.
TEST_F(EtatVente, SansCasierLeLotSeVendALUnite) {
    etat->_donnees()._venteEnLot = true;
    ajouter(3, QStringLiteral("2"));
    ASSERT_EQ(panier().taille(), 1);
    EXPECT_FALSE(panier().ligne(0).venteEnLot);
    EXPECT_EQ(panier().ligne(0).quantite, q(2));
    EXPECT_EQ(panier().index(0, PanierModel::conditionnement).data().toString(), QStringLiteral("Unité"));
}

// The second add joins the first line, 2 + 1.5 = 3.5, and its price of 550 applies to the whole
// line, the first two units included.
TEST_F(EtatVente, FusionEtDernierPrixSaisi) {
    ajouter(3, QStringLiteral("2"), QStringLiteral("600"));
    ajouter(3, QStringLiteral("1,5"), QStringLiteral("550"));
    ASSERT_EQ(panier().taille(), 1);
    EXPECT_EQ(panier().ligne(0).quantite, q(3.5));
    EXPECT_EQ(panier().ligne(0).prixUnitaire, m(550));
    // A unit line and a crate line of one product stay two lines.
    ajouter(1, QStringLiteral("2"));
    etat->_donnees()._venteEnLot = true;
    ajouter(1, QStringLiteral("1"));
    ASSERT_EQ(panier().taille(), 3);
    EXPECT_EQ(PanierModel::cle(panier().ligne(1)), QStringLiteral("1_det"));
    EXPECT_EQ(PanierModel::cle(panier().ligne(2)), QStringLiteral("1_lot"));
    // Counted over both lines of the product: 2 units and one crate of 24.
    EXPECT_EQ(etat->_qteAuPanierFmt(1), QStringLiteral("26"));
}

struct CasStock {
    const char* nom;
    bool lot;
    const char* qte;
    const char* message;  // nullptr: accepted
};

// Flag 33cl: 10 in stock, 6 to the crate, 8 units already in the basket.
class StockPanier : public EtatVente, public ::testing::WithParamInterface<CasStock> {};

TEST_P(StockPanier, ComparaisonAvecCeQueLePanierContient) {
    const CasStock& c = GetParam();
    ajouter(2, QStringLiteral("8"));
    // Forgets what the preparation may have sent, so that only the second add is judged.
    messages.clear();
    etat->_donnees()._venteEnLot = c.lot;
    ajouter(2, QString::fromUtf8(c.qte));
    if (c.message) {
        EXPECT_EQ(dernierMessage(), QString::fromUtf8(c.message));
        EXPECT_EQ(genres.last(), VenteEtat::GenreMessage::erreur);
        // A refused add changes nothing: still the 8 units from the preparation.
        EXPECT_EQ(panier().quantiteProduit(2), q(8));
        // A refused add keeps the selection and the typed fields.
        EXPECT_TRUE(etat->panier().produitChoisi());
    } else {
        EXPECT_TRUE(messages.isEmpty());
    }
}

// With 10 in stock and 8 in the basket, 2 remain. A crate of 6 and three units go past that,
// exactly two pass, and so does a half. Zero and a word are refused with another message, about
// the quantity and not the stock.
INSTANTIATE_TEST_SUITE_P(
    Cas, StockPanier,
    ::testing::Values(CasStock{"unCasierDeTrop", true, "1", "Stock insuffisant : disponible 2, demandé 6"},
                      CasStock{"deuxUnitesPassent", false, "2", nullptr},
                      CasStock{"troisUnitesDeTrop", false, "3", "Stock insuffisant : disponible 2, demandé 3"},
                      CasStock{"demiUnite", false, "0,5", nullptr},
                      CasStock{"quantiteNulle", false, "0", "Quantité invalide"},
                      CasStock{"quantiteIllisible", false, "deux", "Quantité invalide"}),
    [](const auto& i) { return std::string(i.param.nom); });

// 8 and then 2 use up the stock of 10, so one more finds 0 available. A check made on the
// product's stock alone would have accepted it.
TEST_F(EtatVente, LeStockEstRecompteApresChaqueAjout) {
    ajouter(2, QStringLiteral("8"));
    ajouter(2, QStringLiteral("2"));
    ajouter(2, QStringLiteral("1"));
    EXPECT_EQ(dernierMessage(), QStringLiteral("Stock insuffisant : disponible 0, demandé 1"));
    // Sold without stock: accepted whatever the figure.
    ajouter(4, QStringLiteral("5"));
    EXPECT_EQ(panier().quantiteProduit(4), q(5));
}

// On a crate line a step is 24 units, and the field reads and shows crates: "1,5" makes 36 units.
TEST_F(EtatVente, PasDesBoutonsEtChampDeQuantite) {
    etat->_donnees()._venteEnLot = true;
    ajouter(1, QStringLiteral("1"));  // a crate line of 24
    etat->plusLigne(0);
    EXPECT_EQ(panier().ligne(0).quantite, q(48));
    etat->moinsLigne(0, false);
    etat->moinsLigne(0, false);  // at one step: the wide table keeps the line
    EXPECT_EQ(panier().ligne(0).quantite, q(24));
    etat->saisirQuantiteLigne(0, QStringLiteral("1,5"));
    EXPECT_EQ(panier().ligne(0).quantite, q(36));
    // An unusable entry stays visible in the field while it is being typed, but the line keeps its
    // 36 units. Leaving the field drops the entry and shows 1,5 again.
    etat->saisirQuantiteLigne(0, QStringLiteral("0"));
    EXPECT_EQ(panier().ligne(0).quantite, q(36));
    EXPECT_EQ(panier().index(0, PanierModel::quantite).data().toString(), QStringLiteral("0"));
    etat->quitterQuantiteLigne(0, QStringLiteral("0"));
    EXPECT_EQ(panier().index(0, PanierModel::quantite).data().toString(), QStringLiteral("1,5"));
    // The narrow list removes the line at its last step.
    etat->_setPanierQte(0, q(24));
    etat->moinsLigne(0, true);
    EXPECT_TRUE(panier().estVide());
    const auto t = trames();
    ASSERT_FALSE(t.isEmpty());
    // Emptying the basket brings the centred welcome back to the customer display instead of a
    // total of zero.
    EXPECT_EQ(t.last().l1, QStringLiteral("Cave Akwaba"));
    EXPECT_EQ(t.last().l2, QStringLiteral("BIENVENUE"));
    EXPECT_TRUE(t.last().centrer);
}

// The stepper goes to 11 with 10 in stock and gives no message: the check belongs to the add, not
// to the step. At 400 each, the display shows 11 x 400 = 4 400.
TEST_F(EtatVente, LePasNeVerifiePasLeStock) {
    ajouter(2, QStringLiteral("10"));
    etat->plusLigne(0);
    EXPECT_EQ(panier().ligne(0).quantite, q(11));
    EXPECT_TRUE(messages.isEmpty());
    const auto t = trames();
    EXPECT_EQ(t.last().l1, QStringLiteral("Flag 33cl"));
    EXPECT_EQ(plat(t.last().l2), QStringLiteral("TOTAL  4 400 F"));
}

TEST_F(EtatVente, RetraitDUneLigneParmiDautres) {
    ajouter(3, QStringLiteral("2"));
    ajouter(2, QStringLiteral("1"));
    // Removes row 0, which is product 3; the line of product 2 moves up to take its place. The
    // display then gives the total alone, without a product name.
    etat->supprimerLigne(0);
    ASSERT_EQ(panier().taille(), 1);
    EXPECT_EQ(panier().ligne(0).produit.id, 2);
    const auto t = trames();
    EXPECT_EQ(t.last().l1, QStringLiteral("TOTAL"));
    EXPECT_EQ(t.last().l2, QStringLiteral("400 F"));
    EXPECT_EQ(t.last().montant, m(400));
}

struct CasAfficheur {
    const char* nom;
    const char* produit;
    qint64 largeur;
    const char* attendu;
};

class LigneAfficheur : public ::testing::TestWithParam<CasAfficheur> {};

// The suffix " x12 = 7 200" takes 12 characters. On a width of 20 that leaves 8 for the name, just
// enough for "Heineken". On 10 nothing is left, yet one letter of the name is kept, and the line
// comes out longer than the width.
TEST_P(LigneAfficheur, LeNomEstCoupePourLaisserLeSuffixe) {
    const CasAfficheur& c = GetParam();
    const QString l = vente::ligneAfficheurAjout(QString::fromUtf8(c.produit), Quantite::entiere(12),
                                                 Montant::unites(7200), c.largeur);
    EXPECT_EQ(plat(l), QString::fromUtf8(c.attendu));
}

INSTANTIATE_TEST_SUITE_P(Cas, LigneAfficheur,
                         ::testing::Values(CasAfficheur{"largeur20", "Heineken 33cl", 20, "Heineken x12 = 7 200"},
                                           CasAfficheur{"nomCourt", "Eau", 20, "Eau x12 = 7 200"},
                                           CasAfficheur{"suffixePlusLong", "Heineken 33cl", 10, "H x12 = 7 200"},
                                           CasAfficheur{"largeur40", "Heineken 33cl", 40, "Heineken 33cl x12 = 7 200"}),
                         [](const auto& i) { return std::string(i.param.nom); });

// The narrow basket draws each row once and copies it after: once its line has changed, or the theme,
// a row shows what a fresh drawing of it shows, never its old picture.
TEST(PanierMobile, UneLigneRepeinteMontreCeQuElleEstDevenue) {
    PanierModel panier;
    LigneVente l;
    l.produit.id = 1;
    l.produit.nom = QStringLiteral("Castel 65cl");
    l.quantite = Quantite::entiere(2);
    l.prixUnitaire = Montant::unites(600);
    panier.ajouter(l);
    PanierMobileDelegue delegue;
    // Each call paints on a new transparent image, so two results differ only by what the delegate
    // has drawn.
    auto peindre = [&] {
        QImage image(320, 58, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        QStyleOptionViewItem o;
        o.rect = image.rect();
        delegue.paint(&p, o, panier.index(0, PanierModel::designation));
        return image;
    };
    auto frais = [&] {
        // QPixmapCache is shared by the whole process. Emptying it forces a real drawing, which
        // serves as the reference for a row that might have been copied.
        QPixmapCache::clear();
        return peindre();
    };
    // The theme is global and may have been changed by another test, so it is set before the first
    // picture. The test also ends on the light theme.
    AppTheme::definirSombre(false);
    const QImage avant = peindre();
    EXPECT_EQ(peindre(), avant);
    panier.definirQuantite(0, Quantite::entiere(3));
    const QImage plus = peindre();
    // The two checks go together: the first rules out the old picture, the second shows that the
    // new one is what a full drawing gives.
    EXPECT_NE(plus, avant);
    EXPECT_EQ(plus, frais());
    AppTheme::definirSombre(true);
    const QImage sombre = peindre();
    EXPECT_NE(sombre, plus);
    EXPECT_EQ(sombre, frais());
    AppTheme::definirSombre(false);
    // Back to the light theme with the quantity still at 3, the row must match the light picture
    // taken after the change, not the dark one.
    EXPECT_EQ(peindre(), plus);
}

}  // namespace
}  // namespace venteetat
