// The waiter's ordering screen without the server: taps on tiles merge into one line per product,
// the steppers change and remove lines, the search switch, the empty-basket refusal and the two
// layouts of the basket.

#include "core/widgets/barre_message.h"
#include "screens/commandes/commande_serveur_screen.h"
#include "screens/commandes/commandes_models.h"
#include "screens/shared/panier/panier_model.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives the ordering screen alone, built with null for its first two arguments, so the products
// made by article() are put straight into the product model. SetUp opens a visible 1000 by 700
// window, and the tests then act through mouse clicks or through the screen's own methods and read
// back the basket, the total and the model's basket mark. The parameterised fixture at the end
// skips that default window and opens one per size, to check whether the basket stands beside the
// products or below them.
StockProduit article(qint64 id, const char* nom, int64_t prix, const char* code = "") {
    StockProduit p;
    p.id = id;
    p.nom = QString::fromUtf8(nom);
    p.pvStandard = Montant::unites(prix);
    p.codeBarre = QString::fromLatin1(code);
    return p;
}

// The screen groups thousands with a narrow no-break space (U+202F). Turning it into a plain space
// lets the expected text be typed as "3 100".
QString plat(QString t) { return t.replace(QChar(0x202F), u' '); }

class PanierServeur : public ::testing::Test {
protected:
    void SetUp() override { ouvrir({1000, 700}); }

    void ouvrir(QSize taille) {
        fenetre = std::make_unique<QWidget>();
        fenetre->resize(taille);
        auto* v = new QVBoxLayout(fenetre.get());
        v->setContentsMargins(0, 0, 0, 0);
        // The window owns the screen as its Qt parent, so ecran is a plain pointer that is valid
        // only as long as fenetre holds this window.
        ecran = new CommandeServeurScreen(nullptr, nullptr, fenetre.get());
        v->addWidget(ecran);
        ecran->modeleProduits()->definirProduits({article(1, "Castel 65cl", 1000, "6001234500011"),
                                                  article(2, "Flag 33cl", 700), article(3, "Youki 50cl", 500)});
        // The window has to be shown and its events processed before a test starts: isVisible() is
        // false for the children of a hidden window, and the click positions come from the
        // finished layout.
        fenetre->show();
        QApplication::processEvents();
    }
    // The index follows the order given to definirProduits: 0 is Castel, 1 is Flag, 2 is Youki.
    const StockProduit& p(int i) const { return ecran->modeleProduits()->produits().at(i); }
    QString totalAffiche() const { return plat(ecran->total()->text()); }

    std::unique_ptr<QWidget> fenetre;
    CommandeServeurScreen* ecran = nullptr;
};

// Three taps on Flag and one Castel make two lines, worth 3 x 700 + 1000 = 3100. Flag comes first
// although it is second in the product list, because it was tapped first.
TEST_F(PanierServeur, LesTapesSurUneTuileSeCumulentSurUneLigne) {
    QListView* g = ecran->grille();
    const QRect tuile = g->visualRect(ecran->modeleProduits()->index(1));
    ASSERT_TRUE(tuile.isValid());
    // An item view takes its mouse events on its viewport, and visualRect gives viewport
    // coordinates, so the click is sent there and not to the view itself.
    for (int i = 0; i < 3; ++i) QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, tuile.center());
    ecran->_ajouterAuPanier(p(0));
    ASSERT_EQ(ecran->panier().size(), 2);
    // Lines in the order they were first added, at the standard price, never by the crate.
    EXPECT_EQ(ecran->panier()[0].produit.id, 2);
    EXPECT_EQ(ecran->panier()[0].quantite, Quantite::entiere(3));
    EXPECT_EQ(ecran->panier()[0].prixUnitaire, Montant::unites(700));
    EXPECT_FALSE(ecran->panier()[0].venteEnLot);
    EXPECT_EQ(ecran->_totalPanier(), Montant::unites(3100));
    EXPECT_EQ(totalAffiche(), QStringLiteral("3 100"));
    EXPECT_TRUE(ecran->modeleProduits()->index(1).data(ProduitsServeurModel::dansPanierRole).toBool());
    EXPECT_FALSE(ecran->modeleProduits()->index(2).data(ProduitsServeurModel::dansPanierRole).toBool());
    EXPECT_TRUE(ecran->listePanier()->isVisible());
}

// Two additions and one step up give 3, two steps down give 1, and the next step removes the line
// instead of leaving it at zero. The total, the empty text and the tile's mark must all follow.
TEST_F(PanierServeur, MoinsSurUneLigneDeUnLaRetire) {
    ecran->_ajouterAuPanier(p(2));
    ecran->_ajouterAuPanier(p(2));
    ecran->_changerQuantite(0, +1);
    EXPECT_EQ(ecran->panier()[0].quantite, Quantite::entiere(3));
    ecran->_changerQuantite(0, -1);
    ecran->_changerQuantite(0, -1);
    EXPECT_EQ(ecran->panier()[0].quantite, Quantite::entiere(1));
    ecran->_changerQuantite(0, -1);
    EXPECT_TRUE(ecran->panier().isEmpty());
    EXPECT_TRUE(ecran->textePanierVide()->isVisible());
    EXPECT_EQ(ecran->textePanierVide()->text(), QStringLiteral("Panier vide"));
    EXPECT_EQ(totalAffiche(), QStringLiteral("0"));
    EXPECT_FALSE(ecran->modeleProduits()->index(2).data(ProduitsServeurModel::dansPanierRole).toBool());
    ecran->_changerQuantite(0, -1);  // no line any more: nothing happens
    EXPECT_TRUE(ecran->panier().isEmpty());
}

TEST_F(PanierServeur, LesBoutonsDeLaLigneChangentLaQuantite) {
    ecran->_ajouterAuPanier(p(0));
    QApplication::processEvents();
    QListView* l = ecran->listePanier();
    // The basket is a list view that shows the designation column, so the line's rectangle is
    // asked for at that column.
    const QRect r = l->visualRect(ecran->modelePanier()->index(0, PanierModel::designation));
    ASSERT_TRUE(r.isValid());
    // The stepper sits at the right of the line: plus last, minus before the quantity.
    const QPoint plus(r.right() - 8 - 16, r.center().y());
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, plus);
    EXPECT_EQ(ecran->panier()[0].quantite, Quantite::entiere(2));
    // Counted from the right edge: 8 of margin, 32 for the plus button, 48 for the quantity, then
    // 16 to reach the middle of the minus button, 104 pixels in all.
    const QPoint moins(r.right() - 8 - 32 - 48 - 16, r.center().y());
    // The first click brings 2 back to 1 and the second removes the line.
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, moins);
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, moins);
    EXPECT_TRUE(ecran->panier().isEmpty());
}

// The button stays enabled so that a click can explain the refusal. No send may start: envoi()
// stays false and the count of finished sends stays at 0.
TEST_F(PanierServeur, UnPanierVideNEstPasEnvoye) {
    EXPECT_TRUE(ecran->boutonEnvoyer()->isEnabled());  // enabled, an empty basket included
    EXPECT_EQ(ecran->boutonEnvoyer()->text(), QStringLiteral("Envoyer la commande"));
    ecran->boutonEnvoyer()->click();
    BarreMessage* b = BarreMessage::courante(fenetre.get());
    ASSERT_TRUE(b);
    EXPECT_EQ(b->texte(), QStringLiteral("Le panier est vide"));
    EXPECT_EQ(b->genre(), BarreMessage::Genre::erreur);
    EXPECT_FALSE(ecran->envoi());
    EXPECT_EQ(ecran->envoisTermines(), 0);
}

// Hiding the field must also clear its text, otherwise a search nobody can see would go on
// narrowing the list. The three products have to be back after the second click.
TEST_F(PanierServeur, LaCaseDeRechercheMontreEtVideLeChamp) {
    EXPECT_FALSE(ecran->champRecherche()->isVisible());
    ecran->caseRecherche()->click();
    EXPECT_TRUE(ecran->champRecherche()->isVisible());
    EXPECT_EQ(ecran->champRecherche()->placeholderText(), QStringLiteral("Rechercher un produit…"));
    QTest::keyClicks(ecran->champRecherche(), QStringLiteral("500011"));
    ASSERT_EQ(ecran->_produitsFiltres().size(), 1);  // found by its barcode
    EXPECT_EQ(ecran->_produitsFiltres()[0].id, 1);
    ecran->caseRecherche()->click();
    EXPECT_FALSE(ecran->champRecherche()->isVisible());
    EXPECT_TRUE(ecran->champRecherche()->text().isEmpty());
    EXPECT_EQ(ecran->_produitsFiltres().size(), 3);
}

// One window size and the layout expected for it, where colonne is true when the basket stands
// beside the products. nom ends up in the gtest name, so it may hold only letters, digits and
// underscores.
struct CasDisposition {
    const char* nom;
    QSize taille;
    bool colonne;
};

class DispositionPanier : public PanierServeur, public ::testing::WithParamInterface<CasDisposition> {
protected:
    // Empty so that the inherited version does not open its 1000 by 700 window. The test calls
    // ouvrir() itself with the size of the case.
    void SetUp() override {}
};

TEST_P(DispositionPanier, LePanierSuitLaLargeur) {
    const CasDisposition c = GetParam();
    ouvrir(c.taille);
    EXPECT_EQ(ecran->panierEnColonne(), c.colonne);
    QWidget* panier = ecran->findChild<QWidget*>(QStringLiteral("panierServeur"));
    ASSERT_TRUE(panier);
    if (c.colonne) {
        EXPECT_EQ(panier->width(), CommandeServeurScreen::kLargeurPanier);
        // The grid's corner is mapped to the screen's coordinates, since its own position is
        // relative to its direct parent.
        EXPECT_GT(panier->x(), ecran->grille()->mapTo(ecran, QPoint(0, 0)).x());
    } else {
        EXPECT_EQ(panier->width(), ecran->width());
        EXPECT_GT(panier->y(), ecran->grille()->mapTo(ecran, QPoint(0, 0)).y());
        // Three fifths for the products, two for the basket (within a few pixels of rules and margins).
        EXPECT_NEAR(double(panier->height()) / ecran->height(), 0.4, 0.03);
    }
    // Tiles never grow beyond 160 pixels and fill the row.
    const QSize grille = ecran->grille()->gridSize();
    // A grid cell is the tile plus 8 pixels of spacing, so 168 is the widest cell allowed and 104
    // the fixed height.
    EXPECT_LE(grille.width(), 160 + 8);
    EXPECT_EQ(grille.height(), 96 + 8);
}

// The widths 799 and 800 sit on either side of the switch: at 799 the basket is still below the
// products, at 800 it becomes a column.
INSTANTIATE_TEST_SUITE_P(Largeurs, DispositionPanier,
                         ::testing::Values(CasDisposition{"etroit_432", {432, 700}, false},
                                           CasDisposition{"juste_sous_800", {799, 600}, false},
                                           CasDisposition{"a_800", {800, 600}, true},
                                           CasDisposition{"large_1100", {1100, 700}, true}),
                         [](const auto& i) { return std::string(i.param.nom); });

}  // namespace
