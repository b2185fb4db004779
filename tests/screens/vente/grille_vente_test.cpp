// The grid's taps and long presses on the basket, the pictures of its tiles and its columns.

#include "etat_vente_fixture.h"
#include "screens/vente/grille_produits.h"
#include "screens/shared/panier/produits_caisse_model.h"

#include <QApplication>
#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>

#include <ostream>

namespace venteetat {
namespace {

// One tap '+', one long press '-', 'L' turns "Vente en lot" on.
struct CasGrille {
    // Becomes the suffix of the test's name through the lambda of the INSTANTIATE below, so it
    // must be unique in the list and hold nothing but letters, digits and underscores, as
    // GoogleTest requires.
    const char* nom;
    qint64 produit;
    // Read from left to right, one character per gesture. 'L' has no opposite here: once it is
    // met, the rest of the string runs in crate mode.
    const char* gestes;
    struct Ligne {
        qint64 id;
        bool lot;
        // Counted in units even on a crate line: one tap in crate mode on product 1 expects 24,
        // not 1.
        double quantite;
    };
    // In the order of the basket's lines. An empty list means that the basket must end empty.
    std::vector<Ligne> attendu;
    const char* message = "";
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of CasGrille. Without it a failing case would be printed as raw bytes.
void PrintTo(const CasGrille& c, std::ostream* os) { *os << c.nom; }

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class GrilleVente : public EtatVente, public ::testing::WithParamInterface<CasGrille> {};

TEST_P(GrilleVente, GestesSurUneTuile) {
    const CasGrille& c = GetParam();
    // Product 8 is added to the fixture's list with a stock of 2 and no crate, so that a third tap
    // is enough to go past its stock.
    etat->_definirProduits(etat->_donnees()._produits +
                           QList<StockProduit>{produit({8, QStringLiteral("Tonic"), 700, 2, 0})});
    // The product is looked up again at each tap or long press, and what the basket already holds
    // comes from the gestures before it. The order of the characters is therefore part of the
    // case: "+L-" and "L+-" don't test the same thing.
    for (const char* g = c.gestes; *g; ++g) {
        if (*g == 'L') etat->definirVenteEnLot(true);
        if (*g == '+') etat->ajouterDepuisGrille(p(c.produit));
        if (*g == '-') etat->retirerDepuisGrille(p(c.produit));
    }
    // An ASSERT, because the loop below indexes attendu by the basket's size. With one line too
    // many it would read past the end of the vector.
    ASSERT_EQ(panier().taille(), int(c.attendu.size()));
    for (int i = 0; i < panier().taille(); ++i) {
        EXPECT_EQ(panier().ligne(i).produit.id, c.attendu[i].id);
        EXPECT_EQ(panier().ligne(i).venteEnLot, c.attendu[i].lot);
        EXPECT_EQ(panier().ligne(i).quantite, q(c.attendu[i].quantite));
    }
    EXPECT_EQ(dernierMessage(), QString::fromUtf8(c.message));
}

// The refused cases count what the basket already holds. Tonic has 2 in stock: two taps take both,
// and the third finds 0 available for 1 requested. Product 2 has 10: five taps leave 5, less than
// the 6 of its crate, so the crate is refused and the line stays at 5. A long press looks for the
// line of the current mode: after "+L-" the unit line is still there, since no crate line exists.
// "L++-" goes 24, 48, then back to 24.
INSTANTIATE_TEST_SUITE_P(Cas, GrilleVente,
                         ::testing::Values(CasGrille{"DouzeTapesUneLigne", 3, "++++++++++++", {{3, false, 12}}},
                                           CasGrille{"LotUneTapeUnCasier", 1, "L+", {{1, true, 24}}},
                                           CasGrille{"LotSansCasierALUnite", 3, "L++", {{3, false, 2}}},
                                           CasGrille{"TroisiemeTapeAuDelaDuStock",
                                                     8,
                                                     "+++",
                                                     {{8, false, 2}},
                                                     "Stock insuffisant : disponible 0, demandé 1"},
                                           CasGrille{"CasierAuDelaDuStockDejaAuPanier",
                                                     2,
                                                     "+++++L+",
                                                     {{2, false, 5}},
                                                     "Stock insuffisant : disponible 5, demandé 6"},
                                           CasGrille{"VenteADecouvertAuDelaDuStock", 4, "+++", {{4, false, 3}}},
                                           CasGrille{"AppuiLongDiminue", 3, "+++-", {{3, false, 2}}},
                                           CasGrille{"AppuiLongRetireLaDerniere", 3, "+-", {}},
                                           CasGrille{"AppuiLongSansLigneNeFaitRien", 3, "-", {}},
                                           CasGrille{"AppuiLongEnLotCherchelaLigneLot", 1, "+L-", {{1, false, 1}}},
                                           CasGrille{"AppuiLongRetireUnCasier", 1, "L++-", {{1, true, 24}}}),
                         [](const auto& i) { return std::string(i.param.nom); });

// Product 1 costs 500 and the total expected after both taps is 1 100, hence 600 for product 3.
// The thousands are parted by a narrow no-break space (U+202F), which is why the expected text is
// built from pieces. The last tap brings the total to 1 700 with 1 000 received, and the tap
// itself must change the mode, as no other call is made in between.
TEST_F(EtatVente, UneTapeMontreLeTotalAuClientEtPasseEnCreditSiBesoin) {
    etat->ajouterDepuisGrille(p(1));
    etat->ajouterDepuisGrille(p(3));
    const auto t = trames();
    ASSERT_FALSE(t.isEmpty());
    EXPECT_EQ(t.last().l1, QStringLiteral("TOTAL"));
    EXPECT_EQ(t.last().l2, QString(QStringLiteral("1") + QChar(0x202F) + QStringLiteral("100 F")));
    // The frame carries the total twice, as text for the line and as an amount, and the two must
    // agree.
    EXPECT_EQ(t.last().montant, m(1100));
    // The basket's quantity field follows the line (crates on a crate line).
    EXPECT_EQ(panier().texteQuantite(0), QStringLiteral("1"));
    // An amount paid below the new total switches the sale to credit.
    etat->_paiement().definir(SaisiePaiement::Champ::recu, QStringLiteral("1000"));
    etat->ajouterDepuisGrille(p(3));
    EXPECT_EQ(etat->paiement().mode(), QStringLiteral("credit"));
}

// The PNG is made in memory, so the test needs no file. What is checked is the decoding of the
// text into bytes: the result is compared with the PNG's own bytes, not with its pixels.
TEST(ImageProduitGrille, DecodageBase64) {
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    StockProduit p;
    EXPECT_FALSE(vente::decoderImageProduit(p));
    p.imageData = QString();
    EXPECT_FALSE(vente::decoderImageProduit(p));
    // Most of these characters belong to the base64 alphabet, and QByteArray::fromBase64 skips the
    // others by default. A lenient decoding would thus give some bytes here instead of a refusal.
    p.imageData = QStringLiteral("ceci n'est pas du base64 !");
    EXPECT_FALSE(vente::decoderImageProduit(p));
    p.imageData = QString::fromLatin1(png.toBase64());
    // Has to stay an ASSERT: the next line dereferences the result.
    ASSERT_TRUE(vente::decoderImageProduit(p));
    EXPECT_EQ(*vente::decoderImageProduit(p), png);
}

TEST(ColonnesGrille, UneTuileNeDepassePas160) {
    // The expected figures match largeur / 168 rounded up, with one column as the minimum. So 168
    // still gives one column and 169 gives two, 500 / 168 = 2.98 gives three and 700 / 168 = 4.17
    // gives five. A width of zero gives one column, which keeps a caller that divides by the count
    // from dividing by zero.
    const std::pair<int, int> cas[] = {{0, 1}, {160, 1}, {168, 1}, {169, 2}, {500, 3}, {700, 5}, {1000, 6}};
    for (auto [largeur, colonnes] : cas) EXPECT_EQ(vente::colonnesGrille(largeur), colonnes) << largeur;
}

TEST_F(EtatVente, LaGrilleRemplitSesColonnes) {
    QList<StockProduit> l;
    // Thirty products are more than one row holds at the widths tried below (six columns at most
    // for 1000), so the index n used for the second row exists.
    for (int i = 1; i <= 30; ++i) l << produit({i, QStringLiteral("Bière %1").arg(i), 500, 10, 0});
    etat->_definirProduits(l);
    GrilleProduits g(etat.get());
    for (int largeur : {300, 434, 700, 1000}) {
        g.resize(largeur, 400);
        g.show();
        // The resize and the layout of the tiles go through the event loop. Measured before it has
        // run, the rectangles could still be those of the previous width.
        QApplication::processEvents();
        const int n = g.colonnes();
        // The count is taken on the viewport's width less 20, not on the width given to resize(),
        // since a frame or a scroll bar can make the viewport narrower than the widget.
        EXPECT_EQ(n, vente::colonnesGrille(g.viewport()->width() - 20)) << largeur;
        EXPECT_LE(g.tailleTuile().width(), 160);
        // The n tiles of the first row stand on one line, the next one opens the second row.
        const QRect premier = g.visualRect(g.model()->index(0, 0));
        const QRect dernier = g.visualRect(g.model()->index(n - 1, 0));
        const QRect suivant = g.visualRect(g.model()->index(n, 0));
        EXPECT_EQ(dernier.top(), premier.top()) << largeur;
        EXPECT_GT(suivant.top(), premier.top()) << largeur;
        // Together with the check below it, this frames the right edge of the row. In a viewport
        // of 680 the last tile must end past 680 - 168 - 24 = 488 and no further than 680.
        EXPECT_LE(dernier.right(), g.viewport()->width()) << largeur;
        // No room is left for one more column.
        EXPECT_GT(dernier.right(), g.viewport()->width() - 168 - 24) << largeur;
    }
}

// A tile's figures read whole at every tile size the grid gives: the shop's everyday figures from two
// columns up, the long ones from tiles of 104 (every grid of three columns or more, that is every till
// body from about 370 px; the program's smallest window is wider): side by side while they fit, else the price over the
// stock, in a smaller font when a row needs it, never cut, inside the tile and under its name (the upper half).
TEST_F(EtatVente, LesChiffresDUneTuileSeLisentEntiers) {
    struct Cas {
        const char* nom;
        qint64 prix;
        double stock, reserve;
        bool lot;
        // Compared with the real tile width in the loop. With 0 the case is held to at every size
        // the loop doesn't skip.
        int tuileMin;  // the narrowest tile the case is held to
        const char* texte;
        const char* texteStock;
    };
    // The expected texts are typed with plain spaces and compared after plat(). A lot adds "/lot"
    // to the price, decimals take a comma, and a negative stock keeps its sign.
    const Cas cas[] = {
        {"UnitePrixCourant", 1400, 1234, 0, false, 0, "1 400 F", "1 234/0"},
        {"Lot", 33600, 1.29, 0, true, 104, "33 600 F /lot", "1,29/0"},
        {"LotCherEtStockDecimal", 125000, 12345.5, 1234, true, 104, "125 000 F /lot", "12 345,5/1 234"},
        {"StockNegatif", 650, -12, 3, false, 0, "650 F", "-12/3"},
    };
    auto plat = [](QString t) { return t.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' '); };
    QList<StockProduit> l;
    // These products only give the grid something to lay out. The figures under test come from the
    // cases and are passed straight to chiffresTuile; the grid supplies the font and the tile
    // size.
    for (int i = 1; i <= 4; ++i) l << produit({i, QStringLiteral("Bière %1").arg(i), 500, 10, 0});
    etat->_definirProduits(l);
    GrilleProduits g(etat.get());
    g.show();
    // Counted so that the sweep can't succeed by having met a single form, or by having skipped
    // every width.
    int deuxRangs = 0, unRang = 0;
    // Every pixel is tried because the tile's width doesn't grow steadily: it drops each time a
    // column is added, and the tight sizes lie around those jumps.
    for (int largeur = 200; largeur <= 1650; ++largeur) {
        g.resize(largeur, 300);
        QApplication::processEvents();
        if (g.colonnes() < 2) continue;
        // Placed at the origin, since the checks depend on the size of the tile and not on where
        // it stands in the grid.
        const QRect tuile(QPoint(0, 0), g.tailleTuile());
        const QRectF interieur = grillevente::interieurTuile(tuile);
        for (const Cas& c : cas) {
            if (tuile.width() < c.tuileMin) continue;
            const auto r = grillevente::chiffresTuile(g.font(), tuile, m(c.prix), q(c.stock), q(c.reserve), c.lot);
            const std::string ou = std::string(c.nom) + " " + std::to_string(tuile.width());
            ASSERT_EQ(plat(r.prix), QString::fromUtf8(c.texte)) << ou;
            EXPECT_EQ(plat(r.stock + u'/' + r.reserve), QString::fromUtf8(c.texteStock)) << ou;
            EXPECT_LE(QFontMetricsF(r.policePrix).horizontalAdvance(r.prix), r.zonePrix.width()) << ou;
            // Stock and reserve are measured as one string with the slash, the way they are read.
            // The 0.01 lets through a difference as small as floating-point rounding can leave.
            EXPECT_LE(QFontMetricsF(r.policeStock).horizontalAdvance(r.stock + u'/' + r.reserve),
                      r.zoneStock.width() + 0.01)
                << ou;
            EXPECT_TRUE(interieur.contains(r.zonePrix)) << ou;
            EXPECT_TRUE(interieur.contains(r.zoneStock)) << ou;
            EXPECT_FALSE(r.zonePrix.intersects(r.zoneStock)) << ou;
            EXPECT_GE(r.zonePrix.top(), interieur.center().y()) << ou;
            // pixelSize() returns -1 for a font set in points, so this check also requires the
            // font to be sized in pixels.
            EXPECT_GE(r.policePrix.pixelSize(), 9) << ou;
            (r.deuxRangs ? deuxRangs : unRang)++;
        }
    }
    // Both forms were met.
    EXPECT_GT(deuxRangs, 0);
    EXPECT_GT(unRang, 0);
}

// The regions the grid's tiles are painted in.
class Peintures : public QObject {
public:
    // Grows by union from one paint event to the next, so whoever wants the effect of a single
    // gesture must empty it first.
    QRegion region;

protected:
    // Returning false lets the event go on to the viewport, so the grid still paints itself. The
    // event's region is in the viewport's coordinates, like the rectangles of visualRect(), and
    // the two can be compared directly.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

TEST_F(EtatVente, UneLigneRepeintLaTuileDeSonProduitEtLeLotToutesLesTuiles) {
    QList<StockProduit> l;
    // Each product has a crate of 24, so that the change to crate mode concerns every tile and not
    // just those of a few products.
    for (int i = 1; i <= 30; ++i) l << produit({i, QStringLiteral("Bière %1").arg(i, 2, 10, QChar(u'0')), 500, 10, 24});
    etat->_definirProduits(l);
    GrilleProduits g(etat.get());
    g.resize(700, 600);
    g.show();
    QApplication::processEvents();
    // Finds the tile by the product's id, so the test doesn't depend on the order in which the
    // model sorts its rows. An unknown id gives a null rectangle, which the two ASSERTs on
    // contains() refuse.
    auto tuile = [&](qint64 id) {
        for (int i = 0; i < g.model()->rowCount(); ++i)
            if (etat->produitsModel()->produitALaLigne(i).id == id) return g.visualRect(g.model()->index(i, 0));
        return QRect();
    };
    // Product 3 receives the gestures; product 12 is the witness that must stay untouched until
    // the crate mode changes.
    const QRect marquee = tuile(3), autre = tuile(12);
    // A tile outside the viewport receives no painting, and the EXPECT_FALSE checks below would
    // then hold without proving anything.
    ASSERT_TRUE(g.viewport()->rect().contains(marquee));
    ASSERT_TRUE(g.viewport()->rect().contains(autre));
    Peintures peintures;
    g.viewport()->installEventFilter(&peintures);
    // Updates asked for by a gesture are only painted once the event loop runs, hence the order:
    // empty the region, make the gesture, process the events, read. The first display was
    // processed before the filter was installed and doesn't count.
    auto peintApres = [&](auto geste) {
        peintures.region = QRegion();
        geste();
        QApplication::processEvents();
        return peintures.region;
    };

    const QRegion ajout = peintApres([&] { etat->ajouterDepuisGrille(p(3)); });
    EXPECT_TRUE(ajout.intersects(marquee));
    EXPECT_FALSE(ajout.intersects(autre));
    // A second unit changes no tile's mark.
    EXPECT_FALSE(peintApres([&] { etat->ajouterDepuisGrille(p(3)); }).intersects(marquee));
    EXPECT_TRUE(peintApres([&] { etat->definirVenteEnLot(true); }).intersects(autre));
    EXPECT_TRUE(peintApres([&] { etat->definirVenteEnLot(false); }).intersects(autre));
    // The basket goes from two units to one: the product is still in it, so its tile keeps its
    // mark. The next long press takes the last unit, the line goes and the tile must be painted
    // again. Crate mode was switched off just before, otherwise these presses would look for a
    // crate line.
    EXPECT_FALSE(peintApres([&] { etat->retirerDepuisGrille(p(3)); }).intersects(marquee));
    EXPECT_TRUE(peintApres([&] { etat->retirerDepuisGrille(p(3)); }).intersects(marquee));
}

// The tiles drawn once and kept: what a tile shows still follows its product, the basket and the lot
// mode, and going back shows the first picture again.
TEST_F(EtatVente, UneTuileGardeeSuitSonProduitEtLePanier) {
    QList<StockProduit> l;
    for (int i = 1; i <= 6; ++i) l << produit({i, QStringLiteral("Bière %1").arg(i), 500, 10, 24});
    etat->_definirProduits(l);
    GrilleProduits g(etat.get());
    g.resize(700, 400);
    g.show();
    QApplication::processEvents();
    const QRect r = g.visualRect(g.model()->index(1, 0));
    ASSERT_TRUE(g.viewport()->rect().contains(r));
    // Pending events are processed first, so that the picture shows the state after the gesture
    // and not the one before it.
    auto image = [&] {
        QApplication::processEvents();
        return g.viewport()->grab(r).toImage();
    };
    const QImage depart = image();
    // Two pictures of an unchanged tile have to be identical; without this, the differences found
    // below could come from the drawing itself.
    EXPECT_EQ(image(), depart) << "repainted the same";

    // The product is taken from the model at row 1, the row whose tile is photographed, so the
    // gesture and the picture concern the same product whatever the sort order.
    etat->ajouterDepuisGrille(etat->produitsModel()->produitALaLigne(1));
    EXPECT_NE(image(), depart) << "in the basket";
    etat->retirerDepuisGrille(etat->produitsModel()->produitALaLigne(1));
    EXPECT_EQ(image(), depart) << "out of the basket";

    etat->definirVenteEnLot(true);
    EXPECT_NE(image(), depart) << "lot mode";
    etat->definirVenteEnLot(false);
    EXPECT_EQ(image(), depart);

    // Same ids, same names, another stock: a kept picture found again by the id alone would still
    // show 10 and fail here.
    for (StockProduit& x : l) x.stockActuel = Quantite::entiere(3);
    etat->_definirProduits(l);
    EXPECT_NE(image(), depart) << "stock read again";
    // The stock goes back to 10 before the names change, so the name is the one thing that differs
    // from the first picture.
    for (StockProduit& x : l) x.stockActuel = Quantite::entiere(10);
    for (StockProduit& x : l) x.nom = QStringLiteral("Soda ") + QString::number(x.id);
    etat->_definirProduits(l);
    EXPECT_NE(image(), depart) << "renamed";
}

}  // namespace
}  // namespace venteetat
