// The till as a cashier sees it through the main page's router, with a catalogue and a filled
// basket, in both themes at the two window sizes of the shop's posts.

#include "caisse_fixture.h"
#include "core/widgets/tache.h"
#include "platform/preferences.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/vente/entete_vente.h"
#include "screens/vente/grille_produits.h"
#include "screens/shared/panier/panier_model.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/rendu.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QPushButton>
#include <QListView>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace venteecran {
namespace {

using testsupport::CasRendu;

QString plat(QString t) { return t.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' '); }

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
    for (int i = 0; i < s._donnees()._produits.size(); ++i)
        if (s._donnees()._produits[i].stockActuel > Quantite::entiere(30) &&
            s._donnees()._produits[i].qteParCasier > Quantite())
            enStock << i;
    ASSERT_GE(enStock.size(), 8);
    auto choisir = [&](int i, const QString& qte, const QString& prix = {}) {
        s.choisirProduit(s._donnees()._produits.at(enStock.at(i)));
        s._panierVente().definirQuantite(qte);
        if (!prix.isEmpty()) s._panierVente().definirPrix(prix);
        s.ajouterLigne();
    };
    choisir(1, QStringLiteral("3"));
    choisir(2, QStringLiteral("2"), QStringLiteral("650"));
    s.definirVenteEnLot(true);
    choisir(4, QStringLiteral("1"));
    s.definirVenteEnLot(false);
    choisir(5, QStringLiteral("1,5"));
    s.saisirRemisePct(QStringLiteral("5"));
    s.choisirProduit(s._donnees()._produits.at(enStock.at(7)));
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
    creer({QStringLiteral("Bock 65cl"), 1400, 1234, 12});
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
    ASSERT_TRUE(s._donnees()._modeGrille);
    QList<StockProduit> enStock;
    for (const StockProduit& p : s._produitsFiltres())
        if (p.stockActuel > Quantite::entiere(30) && p.qteParCasier > Quantite()) enStock << p;
    ASSERT_GE(enStock.size(), 4);
    for (int i : {0, 0, 0, 1, 3}) s.ajouterDepuisGrille(enStock.at(i));
    s.definirVenteEnLot(true);
    s.ajouterDepuisGrille(enStock.at(2));
    testsupport::attendreRepos();
    EXPECT_GE(s._panier()->taille(), 3);
    EXPECT_TRUE(e->grille()->isVisible());
    // The tiles fill the grid's width: no room is left for one more column.
    GrilleProduits* g = e->grille();
    const int n = g->colonnes();
    EXPECT_EQ(g->visualRect(g->model()->index(n - 1, 0)).top(), g->visualRect(g->model()->index(0, 0)).top());
    EXPECT_GT(g->visualRect(g->model()->index(n - 1, 0)).right(), g->viewport()->width() - 168 - 24);
    // Narrow, the action column gives way to the compact basket under the tiles, its finishing band whole.
    if (e->grilleLarge()) {
        EXPECT_TRUE(e->colonneActionsGrille()->isVisible());
    } else {
        EXPECT_FALSE(e->colonneActionsGrille()->isVisible());
        EXPECT_TRUE(e->panierCompact()->isVisible());
        testsupport::piecesEntieres(e->findChild<QWidget*>(QStringLiteral("bandeBoutonsVente")));
    }
    // The tile's price and stock read whole at the size the grid gives its tiles here.
    const QRect tuile(QPoint(0, 0), g->tailleTuile());
    for (bool lot : {false, true}) {
        const auto r = lot ? grillevente::chiffresTuile(g->font(), tuile, Montant::unites(16800),
                                                        Quantite::depuisDouble(102.83), Quantite(), true)
                           : grillevente::chiffresTuile(g->font(), tuile, Montant::unites(1400),
                                                        Quantite::entiere(1234), Quantite(), false);
        EXPECT_EQ(plat(r.prix), lot ? QStringLiteral("16 800 F /lot") : QStringLiteral("1 400 F"));
        EXPECT_EQ(plat(r.stock), lot ? QStringLiteral("102,83") : QStringLiteral("1 234"));
        EXPECT_LE(QFontMetricsF(r.policePrix).horizontalAdvance(r.prix), r.zonePrix.width());
    }
    EXPECT_LE(e->width(), c.taille.width());
    testsupport::sansChevauchement(e);
    capturer(f, QStringLiteral("vente_grille"));
    d.reset();
}

// Grid mode lays its body out by the body's width as the list does: from 700 the tiles, the side panel
// and the action column; at 699 the tiles over the compact basket, the side actions behind "Plus
// d'options". Crossing the boundary both ways keeps the basket, the typed search and the chosen client.
class BasculeGrilleVente : public testsupport::RenduDe<CaisseDb> {};

TEST_P(BasculeGrilleVente, LaGrilleSeReplieSous700EtGardeLaVente) {
    preferences::ecrire(QStringLiteral("vente_mode_grille"), true);
    creerCatalogue(24);
    creer({QStringLiteral("Bock 65cl"), 1400, 1234, 12});
    creer({QStringLiteral("Bock 33cl"), 800, 60, 24});
    creer({QStringLiteral("Bock Spéciale 1L"), 1200, 40, 12});
    sql("INSERT INTO clients (nom, type_client, solde) VALUES ('Awa Koné', 'standard', 0)");
    VenteScreen* e = ouvrir({700, 768});
    ASSERT_TRUE(e);
    VenteEtat& s = *e->etat();
    ASSERT_TRUE(s._donnees()._modeGrille);
    QTest::keyClicks(e->champRechercheGrille(), QStringLiteral("Bock"));
    testsupport::attendreRepos();
    const QList<StockProduit> montres = s._produitsFiltres();
    ASSERT_EQ(montres.size(), 3);
    for (int i : {0, 1, 1, 2}) s.ajouterDepuisGrille(montres.at(i));
    testsupport::attendreRepos();
    ASSERT_EQ(s._panier()->taille(), 3);

    auto garde = [&](int largeur) {
        EXPECT_EQ(s._panier()->taille(), 3) << largeur;
        EXPECT_EQ(e->listePanierCompacte()->model()->rowCount(), 3) << largeur;
        EXPECT_EQ(e->champRechercheGrille()->text(), QStringLiteral("Bock")) << largeur;
        EXPECT_EQ(e->grille()->model()->rowCount(), montres.size()) << largeur;
        if (s._donnees()._modeStandard) return;
        ASSERT_TRUE(s.client().choisi()) << largeur;
        EXPECT_EQ(s.client().choisi()->nom, QStringLiteral("Awa Koné")) << largeur;
        EXPECT_EQ(e->panneauGrille()->champRechercheClient()->text(), s.client().recherche()) << largeur;
    };
    // Folded, the totals stand over the finishing band, in whichever mode folded last.
    auto totauxSurLaBande = [&] {
        auto* bande = e->findChild<QWidget*>(QStringLiteral("bandeBoutonsVente"));
        auto* pied = e->findChild<QWidget*>(QStringLiteral("piedVente"));
        ASSERT_TRUE(bande && pied);
        EXPECT_TRUE(bande->isVisible() && pied->isVisible());
        EXPECT_GE(bande->mapTo(e, QPoint(0, 0)).y(), pied->mapTo(e, QPoint(0, pied->height())).y());
    };
    auto largeur = [&](int l) {
        fenetre->resize(l, 768);
        testsupport::attendreRepos();
        ASSERT_EQ(e->width(), l);
    };
    for (int l : {699, 700, 699}) {
        largeur(l);
        garde(l);
        GrilleProduits* g = e->grille();
        EXPECT_LE(g->mapTo(e, QPoint(g->width(), 0)).x(), e->width()) << l;
        if (l == 700) {
            EXPECT_TRUE(e->grilleLarge());
            EXPECT_TRUE(e->colonneActionsGrille()->isVisible());
            EXPECT_FALSE(e->panierCompact()->isVisible());
            EXPECT_TRUE(e->boutonSansFactureGrille()->isVisible());
            // Opening the options keeps the three columns.
            e->panneauGrille()->lienPlusOptions()->click();
            testsupport::attendreRepos();
            EXPECT_TRUE(e->grilleLarge());
            EXPECT_FALSE(e->actionsGrilleEtroite()->isVisible());
            testsupport::sansChevauchement(e);
            e->panneauGrille()->lienPlusOptions()->click();
            testsupport::attendreRepos();
        } else {
            EXPECT_FALSE(e->grilleLarge());
            EXPECT_FALSE(e->colonneActionsGrille()->isVisible());
            EXPECT_FALSE(e->boutonSansFactureGrille()->isVisible());
            ASSERT_TRUE(e->panierCompact()->isVisible());
            EXPECT_GT(e->panierCompact()->mapTo(e, QPoint(0, 0)).y(), g->mapTo(e, QPoint(0, g->height())).y());
            EXPECT_EQ(e->listePanierCompacte()->model()->rowCount(), 3);
            auto* bande = e->findChild<QWidget*>(QStringLiteral("bandeBoutonsVente"));
            ASSERT_TRUE(bande);
            EXPECT_TRUE(bande->isVisible());
            testsupport::piecesEntieres(bande);
            totauxSurLaBande();
            // The credit-note and drink-credit actions wait behind "Plus d'options".
            EXPECT_FALSE(e->actionsGrilleEtroite()->isVisible());
            e->panneauGrille()->lienPlusOptions()->click();
            testsupport::attendreRepos();
            ASSERT_TRUE(e->actionsGrilleEtroite()->isVisible());
            testsupport::piecesEntieres(e->actionsGrilleEtroite());
            for (const char* nom : {"nouvelAvoir", "listeAvoirs", "consigner", "deconsigner", "echanger"}) {
                auto* b = e->actionsGrilleEtroite()->findChild<QPushButton*>(QString::fromLatin1(nom));
                ASSERT_TRUE(b) << nom;
                EXPECT_TRUE(b->isVisible() && b->isEnabled()) << nom;
            }
            testsupport::sansChevauchement(e);
            capturer(*fenetre, QStringLiteral("vente_grille_options_%1").arg(l));
            e->panneauGrille()->lienPlusOptions()->click();
            testsupport::attendreRepos();
        }
        testsupport::sansChevauchement(e);
        capturer(*fenetre, QStringLiteral("vente_grille_%1").arg(l));
    }
    // In account mode, with its client search in the side panel, the same boundary; the chosen client
    // stays through every fold.
    s.changerMode(false);
    for (const Client& c : s.client().clients())
        if (c.nom == QStringLiteral("Awa Koné")) s.choisirClient(c);
    ASSERT_TRUE(testsupport::attendre([&] { return s.clientsRelus() == 1; }));
    testsupport::attendreRepos();
    ASSERT_TRUE(s.client().choisi());
    for (int l : {700, 1000, 699}) {
        largeur(l);
        garde(l);
        EXPECT_EQ(e->grilleLarge(), l != 699) << l;
        EXPECT_EQ(e->colonneActionsGrille()->isVisible(), l != 699) << l;
        testsupport::sansChevauchement(e);
    }
    // Back to the list and to the grid again, narrow: the list takes its compact basket back and gives it up.
    e->boutonVue()->click();
    testsupport::attendreRepos();
    EXPECT_FALSE(e->corpsLarge());
    EXPECT_TRUE(e->panierCompact()->isVisible());
    EXPECT_EQ(e->listePanierCompacte()->model()->rowCount(), 3);
    totauxSurLaBande();
    testsupport::sansChevauchement(e);
    e->boutonVue()->click();
    testsupport::attendreRepos();
    EXPECT_TRUE(e->panierCompact()->isVisible());
    totauxSurLaBande();
    garde(699);
    largeur(1000);
    EXPECT_FALSE(e->panierCompact()->isVisible());
    garde(1000);
}

INSTANTIATE_TEST_SUITE_P(Themes, BasculeGrilleVente, ::testing::ValuesIn(testsupport::casRendu({QSize(700, 768)})),
                         testsupport::nomCasRendu);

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
