// The waiter's two pages and the open orders list as their users see them through the main page, on
// a waiter's small screen (480 × 800, header and drawer) and on a 900 × 600 post, in both themes.

#include "fixture_commandes.h"
#include "screens/commandes/commande_serveur_screen.h"
#include "screens/commandes/commandes_non_encaissees_screen.h"
#include "screens/commandes/mes_commandes_serveur_screen.h"
#include "screens/dashboard/dashboard_screen.h"
#include "services/commandes/vente_en_attente_service.h"
#include "support/attente_ecrans.h"
#include "support/rendu.h"

#include <QListView>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace commandesecran {
namespace {

using testsupport::CasRendu;

// Runs the pages inside the real DashboardScreen, once per size and theme, and saves pictures
// along the way. The checks between the captures make sure that each picture shows the intended
// page, loaded and laid out.
class RenduCommandes : public testsupport::RenduDe<CommandesDb> {
protected:
    void SetUp() override {
        RenduDe::SetUp();
        if (IsSkipped()) return;
        static const char* noms[] = {"Castel 65cl",     "Flag 33cl",      "Beaufort Light 33cl",  "33 Export 65cl",
                                     "Guinness 33cl",   "Coca-Cola 50cl", "Fanta Orange 50cl",    "Youki Pamplemousse",
                                     "Eau Vitale 1,5L", "Possotomè 50cl", "Malta Guinness 33cl",  "Desperados 33cl",
                                     "Heineken 33cl",   "Sprite 50cl",    "Jus de bissap maison", "Brochette de boeuf"};
        // Prices go from 400 to 1300 in steps of 150, then start again: product 6 costs 1300,
        // product 7 costs 400. ids keeps the order of noms, so an index stands for a product.
        for (int i = 0; i < 16; ++i) ids << produit(QString::fromUtf8(noms[i]), 400 + (i % 7) * 150, 40);
    }
    // Each pair is an index into ids and a quantity, not a product id. The function returns void
    // because ASSERT_TRUE needs it; a failure leaves this function but not the calling test.
    void envoyer(const QList<std::pair<int, int>>& lignes) {
        NouvelleVenteEnAttente v;
        v.serveurNom = serveur.userNomComplet();
        v.clientNom = QStringLiteral("Client de passage");
        for (auto [i, q] : lignes) {
            LigneVente l;
            // Read back from the table, so the line carries the product as stored and its standard
            // price.
            l.produit =
                StockProduit::fromJson(sql("SELECT * FROM tarifs WHERE id = :id", {{"id", ids.at(i)}}).lignes.first());
            l.quantite = Quantite::entiere(q);
            l.prixUnitaire = l.produit.pvStandard;
            v.lignes << l;
        }
        v.serveurId = kServeur;
        v.origineCommande = QStringLiteral("serveur");
        ASSERT_TRUE(VenteEnAttenteService(db(), serveur).creerVenteEnAttente(v));
    }

    QList<qint64> ids;
};

TEST_P(RenduCommandes, NouvelleCommandeEtMesCommandes) {
    const CasRendu c = GetParam();
    // 2 × 400 + 550 = 1350 for this order; 3 × 1000 + 400 + 2 × 550 = 4500 for the next.
    envoyer({{0, 2}, {1, 1}});
    envoyer({{4, 3}, {7, 1}, {8, 2}});
    sql("UPDATE folios SET commande_imprimee_auto_at = NOW() WHERE id = (SELECT MIN(id) FROM folios)");
    // f is declared before d, which is both its child and held by a unique_ptr. Locals go in
    // reverse order, so d is deleted first even when an ASSERT leaves early; the other way round
    // it would be deleted twice.
    QWidget f;
    f.resize(c.taille);
    auto d = std::make_unique<DashboardScreen>(
        sv, c.sombre, [] {}, &f);
    // No layout in f sizes the page, so it is given the window's size by hand.
    d->resize(c.taille);
    f.show();
    ASSERT_EQ(d->nomEcranCourant(), QStringLiteral("CommandeServeurScreen"));
    EXPECT_EQ(d->etroit(), c.taille.width() < DashboardScreen::kLargeurEtroite);
    auto* e = qobject_cast<CommandeServeurScreen*>(d->pageCourante());
    ASSERT_TRUE(e);
    ASSERT_TRUE(testsupport::attendre([&] { return e->chargementsTermines() > 0; }, 20000));
    // The threshold applies to the page's own width, not the window's.
    EXPECT_EQ(e->panierEnColonne(), e->width() >= CommandeServeurScreen::kLargeurColonne);
    // Seven additions over four products. They index the loaded model, so the read must have
    // ended.
    for (int i : {0, 0, 2, 5, 9, 9, 9}) e->_ajouterAuPanier(e->modeleProduits()->produits().at(i));
    testsupport::attendreRepos();
    testsupport::dansLaFenetre(f, e);
    EXPECT_TRUE(e->boutonEnvoyer()->isVisible());
    // Tiles keep to 160 pixels and none is cut at the right.
    EXPECT_LE(e->grille()->gridSize().width(), 168);
    // A maximum of 0 means there is nothing to scroll sideways to.
    EXPECT_EQ(e->grille()->horizontalScrollBar()->maximum(), 0);
    capturer(f, QStringLiteral("nouvelle_commande"));

    if (d->etroit()) {
        d->ouvrirTiroir();
        // Wait until the drawer is fully in place, or the picture would catch it partway.
        ASSERT_TRUE(testsupport::attendre([&] { return d->tiroir() && d->tiroir()->pos() == QPoint(0, 0); }));
        capturer(f, QStringLiteral("tiroir_serveur"));
        auto* mes = d->tiroir()->findChild<QPushButton*>(QStringLiteral("serveur_1"));
        ASSERT_TRUE(mes);
        mes->click();
    } else {
        d->naviguerVers(14, 1);
    }
    ASSERT_EQ(d->nomEcranCourant(), QStringLiteral("MesCommandesServeurScreen"));
    auto* m = qobject_cast<MesCommandesServeurScreen*>(d->pageCourante());
    ASSERT_TRUE(m);
    ASSERT_TRUE(testsupport::attendre([&] { return m->chargementsTermines() > 0; }, 20000));
    // The cart filled above was never sent, so only the two orders from envoyer are listed.
    EXPECT_EQ(m->commandes().size(), 2);
    testsupport::attendreRepos();
    testsupport::dansLaFenetre(f, m);
    capturer(f, QStringLiteral("mes_commandes"));
    m->_voirDetail(m->commandes().last());
    testsupport::attendreRepos();
    capturer(f, QStringLiteral("detail_mes_commandes"));
    d.reset();
}

TEST_P(RenduCommandes, CommandesNonEncaissees) {
    const CasRendu c = GetParam();
    // The two products of an order always differ: i = 8 gives 3 of product 8 and 2 of product 13.
    for (int i = 0; i < 9; ++i) envoyer({{i, 1 + i % 3}, {(i + 5) % 16, 2}});
    sql("UPDATE folios SET serveur_id = 9, serveur_nom_cache = 'Zoé Bamba' WHERE id % 3 = 0");
    // Runs after the update for Zoé and wins where both match: id 12 ends up without a waiter.
    // Among nine consecutive ids three are multiples of 3 and at most one of those is also a
    // multiple of 4, so Zoé keeps at least two.
    sql("UPDATE folios SET serveur_id = NULL, serveur_nom_cache = NULL, cree_par = 8, agent_nom_cache = 'Kofi "
        "Traoré', client_nom_cache = 'Maquis Soleil', origine_commande = 'caissier' WHERE id % 4 = 0");
    // Declared before d, so that the session outlives the page using it.
    FauxSession caissier;
    caissier.prenom = QStringLiteral("Kofi");
    caissier.nom = QStringLiteral("Traoré");
    caissier.connecterComme(QStringLiteral("caissier"), {1, 101, 114});
    caissier.id = kCaissier;
    caissier.boutique = QStringLiteral("Cave Akwaba");
    sv.session = &caissier;
    QWidget f;
    f.resize(c.taille);
    auto d = std::make_unique<DashboardScreen>(
        sv, c.sombre, [] {}, &f);
    d->resize(c.taille);
    f.show();
    d->naviguerVers(1, 14);
    ASSERT_EQ(d->nomEcranCourant(), QStringLiteral("CommandesNonEncaisseesScreen"));
    auto* e = qobject_cast<CommandesNonEncaisseesScreen*>(d->pageCourante());
    ASSERT_TRUE(e);
    ASSERT_TRUE(testsupport::attendre([&] { return e->chargementsTermines() > 0; }, 20000));
    // Counted before any filter is set: the cashier sees all nine, whoever created them.
    EXPECT_EQ(e->modele()->compte(), 9);
    e->definirServeur(QStringLiteral("Zoé Bamba"));
    e->definirDu(QDate::currentDate());
    testsupport::attendreRepos();
    testsupport::dansLaFenetre(f, e);
    EXPECT_EQ(e->etatListe(), e->width() < CommandesNonEncaisseesScreen::kLargeurTable ? QStringLiteral("cartes")
                                                                                       : QStringLiteral("table"));
    capturer(f, QStringLiteral("non_encaissees"));
    // first() needs a row that passes both filters.
    e->_voirDetail(e->_commandesFiltrees().first());
    testsupport::attendreRepos();
    capturer(f, QStringLiteral("detail_non_encaissees"));
    d.reset();
    // caissier ends with this test while sv lives on in the fixture, so sv goes back to the member
    // session once the page is gone.
    sv.session = &serveur;
}

// Both TEST_P above run for each case, so a size added here adds runs to both.
INSTANTIATE_TEST_SUITE_P(Themes, RenduCommandes,
                         ::testing::ValuesIn(testsupport::casRendu({testsupport::kTelephone,
                                                                    testsupport::kPetitPoste})),
                         testsupport::nomCasRendu);

// Switched to the dark theme while shown, the order page reads as one built in the dark theme: none
// of its looks is fixed when it is built.
class BasculeCommande : public CommandesDb {};

TEST_F(BasculeCommande, LaPageSuitLeThemeSansEtreRefaite) {
    for (int i = 0; i < 6; ++i) produit(QStringLiteral("Produit %1").arg(i), 500 + 100 * i, 40);
    // Builds the page in the given theme, fills the same cart, switches to dark and takes a
    // picture. Only the theme at construction differs between two calls, so any differing pixel
    // comes from a look fixed at that time.
    auto image = [&](bool sombreALaConstruction) {
        const testsupport::ThemeApplique theme(sombreALaConstruction);
        auto* e = new CommandeServeurScreen(&db(), &serveur, nullptr);
        // EXPECT rather than ASSERT, which cannot be used in a lambda that returns a value.
        EXPECT_TRUE(ouvrir(e, testsupport::kPetitPoste, [e] { return e->chargementsTermines() > 0; }));
        for (int i : {0, 0, 3}) e->_ajouterAuPanier(e->modeleProduits()->produits().at(i));
        TolvaneApp::appliquerTheme(true);
        testsupport::attendreRepos();
        QImage i = fenetre->grab().toImage();
        // The picture no longer depends on the window; closing it and waiting for its tasks keeps
        // the first page out of the second run.
        fenetre.reset();
        tache::attendreFin();
        return i;
    };
    const QImage bascule = image(false);
    const QImage sombre = image(true);
    // Stops here if the sizes differ, since the loop reads both images at the same coordinates.
    ASSERT_EQ(bascule.size(), sombre.size());
    int differents = 0;
    for (int y = 0; y < sombre.height(); ++y)
        for (int x = 0; x < sombre.width(); ++x) differents += bascule.pixel(x, y) != sombre.pixel(x, y);
    // Saved only on a mismatch, so that the two can be compared by eye.
    if (differents > 0) {
        testsupport::capturer(bascule, QStringLiteral("commande_bascule_sombre"));
        testsupport::capturer(sombre, QStringLiteral("commande_sombre"));
    }
    EXPECT_EQ(differents, 0);
}

}  // namespace
}  // namespace commandesecran
