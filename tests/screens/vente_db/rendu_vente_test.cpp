// The till as a cashier sees it through the main page's router, with a catalogue and a filled
// basket, in both themes at the two window sizes of the shop's posts.

#include "caisse_fixture.h"
#include "core/widgets/tache.h"
#include "platform/preferences.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/vente/grille_produits.h"
#include "screens/shared/panier/panier_model.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/rendu.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

namespace venteecran {
namespace {

using testsupport::CasRendu;

class RenduVente : public testsupport::RenduDe<CaisseDb> {};

TEST_P(RenduVente, LaCaisseTientDansLeCadreDuModule) {
    const CasRendu c = GetParam();
    preferences::ecrire(QStringLiteral("vente_mode_grille"), false);
    configurerBoutique(
        QStringLiteral("nom = 'Cave Akwaba', remise_activee = 1, vente_lot_activee = 1, "
                       "affichage_stock_reserve = 'colonne'"));
    creerCatalogue(180);
    session.boutique = QStringLiteral("Cave Akwaba");
    QWidget f;
    f.resize(c.taille);
    auto d = std::make_unique<DashboardScreen>(
        sv, c.sombre, [] {}, &f);
    d->resize(c.taille);
    f.show();
    d->naviguerVers(1, 0);
    ASSERT_EQ(d->nomEcranCourant(), QStringLiteral("VenteScreen"));
    auto* e = qobject_cast<VenteScreen*>(d->pageCourante());
    ASSERT_TRUE(e);
    ASSERT_TRUE(testsupport::attendre([&] { return e->etat()->chargementsTermines() > 0; }, 20000));
    EXPECT_EQ(e->page(), VenteScreen::Page::caisse);
    VenteEtat& s = *e->etat();
    // A basket filled every way: quick entry by unit and by crate, a changed price, a weighed line.
    QList<int> enStock;
    for (int i = 0; i < s._produits.size(); ++i)
        if (s._produits[i].stockActuel > Quantite::entiere(30) && s._produits[i].qteParCasier > Quantite())
            enStock << i;
    ASSERT_GE(enStock.size(), 8);
    auto choisir = [&](int i, const QString& qte, const QString& prix = {}) {
        s._selectionnerProduit(s._produits.at(enStock.at(i)));
        s._qteController = qte;
        if (!prix.isEmpty()) s._prixController = prix;
        s._ajouterLigne();
    };
    choisir(1, QStringLiteral("3"));
    choisir(2, QStringLiteral("2"), QStringLiteral("650"));
    s.definirVenteEnLot(true);
    choisir(4, QStringLiteral("1"));
    s.definirVenteEnLot(false);
    choisir(5, QStringLiteral("1,5"));
    s.saisirRemisePct(QStringLiteral("5"));
    s._selectionnerProduit(s._produits.at(enStock.at(7)));
    s.definirRecherche(QStringLiteral(""));
    testsupport::attendreRepos();
    EXPECT_EQ(s._panier()->taille(), 4);
    // Nothing of the till spills out of the module's frame.
    EXPECT_LE(e->width(), c.taille.width());
    EXPECT_TRUE(e->boutonSansFacture()->isVisible() || !e->corpsLarge());
    // Narrow, the finishing buttons have a band of their own under the totals, whole.
    if (!e->corpsLarge()) {
        auto* bande = e->findChild<QWidget*>(QStringLiteral("bandeBoutonsVente"));
        ASSERT_TRUE(bande);
        EXPECT_TRUE(bande->isVisible());
        EXPECT_GE(bande->mapTo(e, QPoint(0, 0)).y(),
                  e->findChild<QWidget*>(QStringLiteral("piedVente"))->mapTo(e, QPoint(0, 0)).y());
        testsupport::piecesEntieres(bande);
    }
    testsupport::sansChevauchement(e);

    capturer(f, QStringLiteral("vente"));
    d.reset();
}

TEST_P(RenduVente, LaGrilleTientDansLeCadreDuModule) {
    const CasRendu c = GetParam();
    preferences::ecrire(QStringLiteral("vente_mode_grille"), true);
    configurerBoutique(QStringLiteral("nom = 'Cave Akwaba', vente_lot_activee = 1, images_produits_actives = 1"));
    creerCatalogue(60);
    const QColor teintes[] = {Qt::darkGreen, QColor(0x8B, 0x45, 0x13), Qt::darkRed, Qt::darkBlue};
    for (int i = 0; i < 8; ++i)
        sql(QStringLiteral("UPDATE tarifs SET image_data = :img WHERE id = :id"),
            {{"img", imageBouteille(teintes[i % 4])}, {"id", qint64(i * 3 + 2)}});
    sql(QStringLiteral("UPDATE tarifs SET image_data = 'pas une image' WHERE id = 5"));
    session.boutique = QStringLiteral("Cave Akwaba");
    QWidget f;
    f.resize(c.taille);
    auto d = std::make_unique<DashboardScreen>(
        sv, c.sombre, [] {}, &f);
    d->resize(c.taille);
    f.show();
    d->naviguerVers(1, 0);
    auto* e = qobject_cast<VenteScreen*>(d->pageCourante());
    ASSERT_TRUE(e);
    ASSERT_TRUE(testsupport::attendre([&] { return e->etat()->chargementsTermines() > 0; }, 20000));
    VenteEtat& s = *e->etat();
    ASSERT_TRUE(s._modeGrille);
    QList<StockProduit> enStock;
    for (const StockProduit& p : s._produitsFiltres())
        if (p.stockActuel > Quantite::entiere(30) && p.qteParCasier > Quantite()) enStock << p;
    ASSERT_GE(enStock.size(), 4);
    for (int i : {0, 0, 0, 1, 3}) s._ajouterAuPanierDepuisGrille(enStock.at(i));
    s.definirVenteEnLot(true);
    s._ajouterAuPanierDepuisGrille(enStock.at(2));
    testsupport::attendreRepos();
    EXPECT_GE(s._panier()->taille(), 3);
    EXPECT_TRUE(e->grille()->isVisible());
    // The tiles fill the grid's width: no room is left for one more column.
    GrilleProduits* g = e->grille();
    const int n = g->colonnes();
    EXPECT_EQ(g->visualRect(g->model()->index(n - 1, 0)).top(), g->visualRect(g->model()->index(0, 0)).top());
    EXPECT_GT(g->visualRect(g->model()->index(n - 1, 0)).right(), g->viewport()->width() - 168 - 24);
    EXPECT_TRUE(e->colonneActionsGrille()->isVisible());
    EXPECT_LE(e->width(), c.taille.width());
    testsupport::sansChevauchement(e);
    capturer(f, QStringLiteral("vente_grille"));
    d.reset();
}

// A till shown in the light theme and then switched to dark wears the colours of one built in dark:
// nothing of its look is fixed at construction.
TEST_F(CaisseDb, LaCaisseSuitUnChangementDeThemeEnCours) {
    creerCatalogue(12);
    auto couleurs = [](VenteScreen* e) {
        QStringList r;
        for (const char* nom : {"caisseVente", "titreVente", "piedVente", "regleVente", "produitChoisi", "totalSaisie",
                                "totalARegler", "tableVente", "creditUtilise"}) {
            auto* w = e->findChild<QWidget*>(QString::fromLatin1(nom));
            if (!w) {
                r << QString::fromLatin1(nom) + QStringLiteral(" absent");
                continue;
            }
            r << QStringLiteral("%1 %2 %3")
                     .arg(QString::fromLatin1(nom), w->palette().color(w->backgroundRole()).name(QColor::HexArgb),
                          w->palette().color(w->foregroundRole()).name(QColor::HexArgb));
        }
        return r;
    };
    TolvaneApp::appliquerTheme(false);
    VenteScreen* clair = ouvrir();
    ASSERT_TRUE(clair);
    const QStringList avant = couleurs(clair);
    TolvaneApp::appliquerTheme(true);
    testsupport::attendreRepos();
    const QStringList bascule = couleurs(clair);
    VenteScreen* sombre = ouvrir();
    ASSERT_TRUE(sombre);
    EXPECT_EQ(bascule, couleurs(sombre));
    EXPECT_NE(avant, bascule);
    TolvaneApp::appliquerTheme(false);
}

// The shop's posts, the common 1366 × 768 screen, and the widths around the till's narrow layout.
INSTANTIATE_TEST_SUITE_P(Themes, RenduVente,
                         ::testing::ValuesIn(testsupport::casRendu({testsupport::kPoste, testsupport::kPetitPoste,
                                                                    QSize(1366, 768), QSize(700, 768),
                                                                    QSize(600, 768)})),
                         testsupport::nomCasRendu);

}  // namespace
}  // namespace venteecran
