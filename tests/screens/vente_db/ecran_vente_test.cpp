// The sale screen against the real database: what it loads and in which order, the register it
// needs, the grid preference, scans typed by a keyboard-wedge scanner into the barcode field, a
// weighed label, the scale, the customer display's frames, and the stock refresh after a sale.

#include "caisse_fixture.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/pages_partagees.h"
#include "core/widgets/tache.h"
#include "platform/preferences.h"
#include "screens/shared/panier/panier_model.h"
#include "screens/shared/panier/produits_caisse_model.h"
#include "screens/shared/panier/vente_delegues.h"
#include "screens/vente/entete_vente.h"
#include "screens/vente/grille_produits.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/rendu.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStyleHints>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace venteecran {
namespace {

QString plat(QString t) {
    t.replace(QChar(0x202F), u' ');
    t.replace(QChar(0x00A0), u' ');
    return t;
}

// A scanner types the whole code at once and ends it with Enter.
void scanner(QLineEdit* champ, const QString& code) {
    champ->setFocus();
    QTest::keyClicks(champ, code);
    QTest::keyClick(champ, Qt::Key_Return);
}

TEST_F(CaisseDb, ChargementReglagesEtAccueil) {
    configurerBoutique(
        QStringLiteral("nom = 'Cave Akwaba', remise_activee = 1, remise_defaut_pct = 5, "
                       "vente_lot_activee = 1, affichage_stock_reserve = 'exposant'"));
    creer({QStringLiteral("Castel 65cl"), 500, 60, 24, QStringLiteral("6001234000011")});
    creer({QStringLiteral("Flag 33cl"), 400, 10, 6});
    sql(QStringLiteral("INSERT INTO tarifs (nom, actif) VALUES ('Ancienne', 0)"));
    sql(QStringLiteral(
        "INSERT INTO clients (nom, prenom, solde) VALUES ('Kouassi', 'Awa', -2000), ('Diallo', 'Moussa', 0)"));
    sql(QStringLiteral("INSERT INTO caisses (nom, actif) VALUES ('Caisse bar', 1), ('Ancienne', 0)"));
    VenteScreen* e = ouvrir();
    ASSERT_TRUE(e);
    VenteEtat& s = *e->etat();
    EXPECT_EQ(e->page(), VenteScreen::Page::caisse);
    EXPECT_FALSE(s._donnees()._chargement);
    EXPECT_EQ(s._donnees()._nomBoutique, QStringLiteral("Cave Akwaba"));
    EXPECT_EQ(s._donnees()._produits.size(), 2);
    EXPECT_EQ(s.client().clients().size(), 2);
    EXPECT_EQ(s._donnees()._caisses.size(), 2);
    EXPECT_TRUE(s._donnees()._remiseActivee);
    EXPECT_EQ(s.paiement().remisePct(), QStringLiteral("5"));
    EXPECT_EQ(e->champRemisePct()->text(), QStringLiteral("5"));
    EXPECT_EQ(s._donnees()._affichageStockReserve, QStringLiteral("exposant"));
    EXPECT_TRUE(s._donnees()._codeBarreActif);
    EXPECT_EQ(e->titre()->text(), QStringLiteral("Vente — Standard"));
    // A post without the preference opens in grid mode.
    EXPECT_TRUE(s._donnees()._modeGrille);
    EXPECT_EQ(e->boutonVue()->toolTip(), QStringLiteral("Vue normale"));
    // The welcome goes to the display once everything is in.
    ASSERT_TRUE(testsupport::attendre([this] { return !periph->trames().isEmpty(); }));
    const auto t = periph->trames().first();
    EXPECT_EQ(t.l1, QStringLiteral("Cave Akwaba"));
    EXPECT_EQ(t.l2, QStringLiteral("BIENVENUE"));
    EXPECT_TRUE(t.centrer);
    EXPECT_EQ(t.montant, Montant());
    // The first field is the barcode field.
    ASSERT_TRUE(
        testsupport::attendre([&] { return e->champCodeBarre()->hasFocus() || !e->champCodeBarre()->isVisible(); }));
}

TEST_F(CaisseDb, LaVueChoisieEstGardeePourLaProchaineOuverture) {
    creer({QStringLiteral("Castel 65cl"), 500, 60, 24});
    VenteScreen* e = ouvrir();
    ASSERT_TRUE(e);
    ASSERT_TRUE(testsupport::attendre([&] { return e->etat()->_donnees()._modeGrille; }));
    e->boutonVue()->click();
    EXPECT_FALSE(e->etat()->_donnees()._modeGrille);
    EXPECT_EQ(e->boutonVue()->toolTip(), QStringLiteral("Mode Grille"));
    tache::attendreFin();
    EXPECT_FALSE(preferences::booleen(QStringLiteral("vente_mode_grille"), true));
    e = ouvrir();
    ASSERT_TRUE(e);
    tache::attendreFin();
    testsupport::attendreRepos();
    EXPECT_FALSE(e->etat()->_donnees()._modeGrille);
    EXPECT_TRUE(e->listeProduits()->isVisible());
}

// The mode not shown waits for its turn: a till opened in grid mode leaves the list's header unarranged
// (its parts still in the band itself), and the list takes the arrangement of its width once shown.
TEST_F(CaisseDb, LEnteteDeLaListeSeDisposeQuandLaListeSeMontre) {
    creer({QStringLiteral("Castel 65cl"), 500, 60, 24});
    VenteScreen* e = ouvrir();
    ASSERT_TRUE(e);
    ASSERT_TRUE(e->etat()->_donnees()._modeGrille);
    EnteteVente* entete = e->entete();
    EXPECT_TRUE(e->grille()->isVisible());
    EXPECT_EQ(entete->blocCodeBarre()->parentWidget(), entete);
    e->boutonVue()->click();
    testsupport::attendreRepos();
    ASSERT_TRUE(e->listeProduits()->isVisible());
    EXPECT_EQ(entete->forme(), EnteteVente::Forme::large);
    EXPECT_NE(entete->blocCodeBarre()->parentWidget(), entete);
    EXPECT_TRUE(entete->champCodeBarre()->isVisible());
    EXPECT_TRUE(e->corpsLarge());
}

TEST_F(CaisseDb, SansCaisseLaCaisseNestPasMontree) {
    session.caisse.reset();
    creer({QStringLiteral("Castel 65cl"), 500, 60, 24});
    VenteScreen* e = ouvrir();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->page(), VenteScreen::Page::caisseRequise);
    // Nor even built, until a register is given.
    EXPECT_EQ(e->listeProduits(), nullptr);
    EXPECT_EQ(e->champCodeBarre(), nullptr);
    session.caisse = 1;
    Q_EMIT e->etat()->change();
    EXPECT_EQ(e->page(), VenteScreen::Page::caisse);
    ASSERT_TRUE(testsupport::attendre([e] { return e->titre()->isVisible(); }));
    EXPECT_NE(e->champCodeBarre(), nullptr);
}

// Without a register, the page says what its reader can do: whoever edits the accounts gives
// themselves one; nobody is told to contact an administrator when they are one.
TEST_F(CaisseDb, SansCaisseLaPageDitQuoiFaireSelonLeCompte) {
    struct Cas {
        const char* role;
        bool seRattache;
    };
    for (const Cas c : {Cas{"admin", true}, Cas{"caissier", false}}) {
        session.connecterComme(QString::fromLatin1(c.role));
        session.caisse.reset();
        VenteScreen* e = ouvrir();
        ASSERT_TRUE(e) << c.role;
        ASSERT_EQ(e->page(), VenteScreen::Page::caisseRequise);
        auto* page = e->findChild<CaisseRequiseView*>();
        ASSERT_TRUE(page);
        const QString texte = page->lignes().join(u' ');
        EXPECT_EQ(texte.contains(QStringLiteral("Contactez un administrateur")), !c.seRattache) << c.role;
        EXPECT_EQ(texte.contains(QStringLiteral("« Paramètres » → « Utilisateurs »")), c.seRattache) << c.role;
        if (testsupport::capturesDemandees())
            testsupport::capturer(*fenetre, QStringLiteral("sans_caisse_%1").arg(QString::fromLatin1(c.role)));
        fenetre.reset();
    }
}

TEST_F(CaisseDb, DeuxScansDuMemeCodeDonnentUneLigneDeDeux) {
    preferences::ecrire(QStringLiteral("vente_mode_grille"), false);
    periph->reglages.codebarreMode = QStringLiteral("direct");
    creer({QStringLiteral("Castel 65cl"), 500, 60, 24, QStringLiteral("6001234000011")});
    creer({QStringLiteral("Flag 33cl"), 400, 10, 6, QStringLiteral("6001234000028")});
    VenteScreen* e = ouvrir();
    ASSERT_TRUE(e);
    // The welcome is out before the first scan (a frame asked while another is on its way waits,
    // and only the newest waiting one is sent).
    ASSERT_TRUE(testsupport::attendre([this] { return !periph->trames().isEmpty(); }));
    scanner(e->champCodeBarre(), QStringLiteral("6001234000011"));
    EXPECT_EQ(e->champCodeBarre()->text(), QString());
    scanner(e->champCodeBarre(), QStringLiteral("6001234000011"));
    QTableView* t = e->tablePanier();
    ASSERT_EQ(t->model()->rowCount(), 1);
    EXPECT_TRUE(t->isVisible());
    EXPECT_EQ(t->model()->index(0, PanierModel::quantite).data().toString(), QStringLiteral("2"));
    EXPECT_EQ(plat(e->totalARegler()->text()), QStringLiteral("1 000 FCFA"));
    EXPECT_TRUE(e->champCodeBarre()->hasFocus());
    scanner(e->champCodeBarre(), QStringLiteral("999"));
    ASSERT_TRUE(BarreMessage::courante(fenetre.get()));
    EXPECT_EQ(BarreMessage::courante(fenetre.get())->texte(), QStringLiteral("Code barre \"999\" non reconnu"));
    tache::attendreFin();
    const auto trames = periph->trames();
    ASSERT_GE(trames.size(), 3);
    EXPECT_EQ(trames.last().l1, QStringLiteral("TOTAL"));
    EXPECT_EQ(plat(trames.last().l2), QStringLiteral("1 000 F"));
}

TEST_F(CaisseDb, PreparationPuisEntreeDansLaQuantite) {
    preferences::ecrire(QStringLiteral("vente_mode_grille"), false);
    creer({QStringLiteral("Castel 65cl"), 500, 60, 24, QStringLiteral("6001234000011")});
    VenteScreen* e = ouvrir();
    ASSERT_TRUE(e);
    scanner(e->champCodeBarre(), QStringLiteral("6001234000011"));
    ASSERT_TRUE(testsupport::attendre([&] { return e->champQuantite()->hasFocus(); }));
    EXPECT_EQ(e->champPrix()->text(), QStringLiteral("500"));
    EXPECT_TRUE(e->boutonAjouter()->isEnabled());
    e->champQuantite()->selectAll();
    QTest::keyClicks(e->champQuantite(), QStringLiteral("3"));
    EXPECT_EQ(plat(e->totalSaisie()->text()), QStringLiteral("1 500 FCFA"));
    QTest::keyClick(e->champQuantite(), Qt::Key_Return);
    ASSERT_EQ(e->tablePanier()->model()->rowCount(), 1);
    EXPECT_EQ(e->etat()->_panier()->ligne(0).quantite, Quantite::entiere(3));
    EXPECT_EQ(e->champQuantite()->text(), QStringLiteral("1"));
    EXPECT_FALSE(e->boutonAjouter()->isEnabled());
}

TEST_F(CaisseDb, EtiquettePeseeEtBalance) {
    preferences::ecrire(QStringLiteral("vente_mode_grille"), false);
    periph->reglages.etiquettePeseeActive = true;
    periph->reglages.balanceActive = true;
    creer({QStringLiteral("Viande braisée"), 4000, 20, 0, {}, true, QStringLiteral("00123")});
    creer({QStringLiteral("Poisson fumé"), 3000, 20, 0, {}, true, QStringLiteral("123")});
    VenteScreen* e = ouvrir();
    ASSERT_TRUE(e);
    scanner(e->champCodeBarre(), QStringLiteral("2001230125004"));
    ASSERT_EQ(e->etat()->_panier()->taille(), 1);
    EXPECT_EQ(e->etat()->_panier()->ligne(0).produit.nom, QStringLiteral("Viande braisée"));
    EXPECT_EQ(e->etat()->_panier()->ligne(0).quantite, Quantite::depuisDouble(1.25));
    EXPECT_EQ(plat(e->totalARegler()->text()), QStringLiteral("5 000 FCFA"));

    // The scale fills the quantity field; the cashier confirms.
    periph->balance = {QStringLiteral("Poids lu : 2.500 kg"), true, 2.5};
    e->listeProduits()->clicked(e->listeProduits()->model()->index(1, 0));
    ASSERT_TRUE(e->etat()->panier().produitChoisi());
    EXPECT_EQ(e->etat()->panier().produitChoisi()->nom, QStringLiteral("Viande braisée"));
    ASSERT_TRUE(e->boutonPeser()->isVisible());
    e->boutonPeser()->click();
    ASSERT_TRUE(testsupport::attendre([&] { return e->champQuantite()->text() == QStringLiteral("2,5"); }));
    EXPECT_EQ(e->etat()->_panier()->ligne(0).quantite, Quantite::depuisDouble(1.25));
    e->boutonAjouter()->click();
    EXPECT_EQ(e->etat()->_panier()->ligne(0).quantite, Quantite::depuisDouble(3.75));
}

TEST_F(CaisseDb, LeRafraichissementGardeLesImages) {
    configurerBoutique(QStringLiteral("images_produits_actives = 1"));
    const qint64 id = creer({QStringLiteral("Castel 65cl"), 500, 60, 24, {}, false, {}, imageBouteille(Qt::darkGreen)});
    VenteScreen* e = ouvrir();
    ASSERT_TRUE(e);
    ASSERT_EQ(e->etat()->_donnees()._produits.size(), 1);
    EXPECT_TRUE(e->etat()->_donnees()._produits.first().imageData);
    sql(QStringLiteral("UPDATE tarifs SET stock_actuel = 48 WHERE id = :id"), {{"id", id}});
    const int avant = int(e->etat()->_donnees()._produits.first().stockActuel.enMilliemes());
    e->etat()->rafraichirStock();
    ASSERT_TRUE(testsupport::attendre(
        [&] { return e->etat()->_donnees()._produits.first().stockActuel.enMilliemes() != avant; }));
    EXPECT_EQ(e->etat()->_donnees()._produits.first().stockActuel, Quantite::entiere(48));
    EXPECT_TRUE(e->etat()->_donnees()._produits.first().imageData);
}

TEST_F(CaisseDb, CorpsEtroitListeAuDessusDuPanier) {
    preferences::ecrire(QStringLiteral("vente_mode_grille"), false);
    creer({QStringLiteral("Castel 65cl"), 500, 60, 24});
    VenteScreen* e = ouvrir({640, 700});
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->corpsLarge());
    EXPECT_TRUE(e->panierCompact()->isVisible());
    EXPECT_FALSE(e->tablePanier()->isVisible());
    EXPECT_FALSE(e->boutonAjouter()->isVisible());
    // Lines appear in the compact list, with the finishing band under it.
    e->etat()->choisirProduit(e->etat()->_donnees()._produits.first());
    e->etat()->ajouterLigne();
    EXPECT_TRUE(e->listePanierCompacte()->isVisible());
    EXPECT_GT(e->listeProduits()->height(), 150);
    EXPECT_EQ(VenteScreen::largeurProduits(1920), 532);
    EXPECT_EQ(VenteScreen::largeurProduits(1280), 350);
}

// `n` taps at `pos`, `ecartMs` apart, as the window system hands them to a widget: within the
// double-click interval every second press comes as a double click.
void taper(QWidget* w, QPoint pos, int n, int ecartMs) {
    const int intervalle = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    ulong t = 100000;
    bool precedentDouble = true;  // the first press is never a double click
    for (int i = 0; i < n; ++i, t += ulong(ecartMs)) {
        const bool double_ = !precedentDouble && ecartMs < intervalle;
        QMouseEvent appui(double_ ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, QPointF(pos),
                          QPointF(w->mapToGlobal(pos)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        appui.setTimestamp(t);
        QApplication::sendEvent(w, &appui);
        QMouseEvent lache(QEvent::MouseButtonRelease, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier);
        lache.setTimestamp(t + 20);
        QApplication::sendEvent(w, &lache);
        precedentDouble = double_;
    }
}

struct CasTaps {
    const char* nom;
    int largeur;
    int ecartMs;
};
std::ostream& operator<<(std::ostream& os, const CasTaps& c) { return os << c.nom; }
class TapsPlus : public CaisseDb, public ::testing::WithParamInterface<CasTaps> {};

// Every tap on a line's "+" adds one unit, however quick the taps (a quick second tap is a double
// click for the window system): the wide table and the narrow list alike.
TEST_P(TapsPlus, ChaqueTapCompte) {
    preferences::ecrire(QStringLiteral("vente_mode_grille"), false);
    creer({QStringLiteral("Castel 65cl"), 500, 60, 24});
    VenteScreen* e = ouvrir({GetParam().largeur, 760});
    ASSERT_TRUE(e);
    ASSERT_TRUE(e->etat()->_ajouterProduitDirect(e->etat()->_donnees()._produits.first()));
    testsupport::attendreRepos();
    QAbstractItemView* vue = nullptr;
    QRect plus;
    if (e->tablePanier()->isVisible()) {
        vue = e->tablePanier();
        auto* d = qobject_cast<PanierDelegue*>(vue->itemDelegate());
        ASSERT_TRUE(d);
        plus = d->zonePlus(vue->visualRect(vue->model()->index(0, PanierModel::quantite)));
    } else {
        vue = e->listePanierCompacte();
        ASSERT_TRUE(vue->isVisible());
        auto* d = qobject_cast<PanierMobileDelegue*>(vue->itemDelegate());
        ASSERT_TRUE(d);
        plus = d->zonePlus(vue->visualRect(vue->model()->index(0, 0)));
    }
    taper(vue->viewport(), plus.center(), 5, GetParam().ecartMs);
    testsupport::attendreRepos();
    EXPECT_EQ(e->etat()->_panier()->ligne(0).quantite, Quantite::entiere(6));
}

INSTANTIATE_TEST_SUITE_P(Cas, TapsPlus,
                         ::testing::Values(CasTaps{"TableA50ms", 1280, 50}, CasTaps{"TableA150ms", 1280, 150},
                                           CasTaps{"TableA450ms", 1280, 450}, CasTaps{"ListeA50ms", 640, 50}),
                         [](const auto& i) { return std::string(i.param.nom); });

// Keys sent as a keyboard wedge types them, `ecartMs` apart, then Enter.
void taperTouches(QWidget* champ, const QString& texte, int ecartMs) {
    ulong t = 500000;
    for (QChar c : texte) {
        QKeyEvent k(QEvent::KeyPress, c.isDigit() ? Qt::Key_0 + (c.unicode() - u'0') : Qt::Key_A, Qt::NoModifier,
                    QString(c));
        k.setTimestamp(t);
        QApplication::sendEvent(champ, &k);
        t += ulong(ecartMs);
    }
    QKeyEvent entree(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    entree.setTimestamp(t);
    QApplication::sendEvent(champ, &entree);
}

// The barcode field has the focus when the till opens and again after each sale; a scan that lands
// in another field of the till still reaches the basket, and that field gets its text back. Typing
// by hand, or a code the till does not know, stays in the field.
TEST_F(CaisseDb, LeScanArriveAuPanierQuelQueSoitLeChamp) {
    preferences::ecrire(QStringLiteral("vente_mode_grille"), false);
    periph->reglages.codebarreMode = QStringLiteral("direct");
    creer({QStringLiteral("Castel 65cl"), 500, 60, 24, QStringLiteral("6001234000011")});
    VenteScreen* e = ouvrir();
    ASSERT_TRUE(e);
    ASSERT_TRUE(testsupport::attendre([&] { return e->champCodeBarre()->hasFocus(); }));

    QLineEdit* recherche = e->champRecherche();
    recherche->setFocus();
    recherche->setText(QStringLiteral("cas"));
    taperTouches(recherche, QStringLiteral("6001234000011"), 4);
    ASSERT_EQ(e->etat()->_panier()->taille(), 1);
    EXPECT_EQ(recherche->text(), QStringLiteral("cas"));
    // The same code typed by hand is a search.
    taperTouches(recherche, QStringLiteral("6001234000011"), 120);
    EXPECT_EQ(e->etat()->_panier()->taille(), 1);
    EXPECT_EQ(e->etat()->_panier()->ligne(0).quantite, Quantite::entiere(1));
    EXPECT_EQ(recherche->text(), QStringLiteral("cas6001234000011"));
    // An unknown code, however quick, stays where it was typed.
    recherche->clear();
    taperTouches(recherche, QStringLiteral("99999999"), 4);
    EXPECT_EQ(recherche->text(), QStringLiteral("99999999"));
    // Into the quantity field, a scan leaves the quantity as it was.
    e->champQuantite()->setFocus();
    taperTouches(e->champQuantite(), QStringLiteral("6001234000011"), 4);
    EXPECT_EQ(e->etat()->_panier()->ligne(0).quantite, Quantite::entiere(2));
    EXPECT_EQ(e->champQuantite()->text(), QStringLiteral("1"));

    // After the sale, the barcode field has the focus again.
    recherche->setFocus();
    e->etat()->terminerVente();
    ASSERT_TRUE(testsupport::attendre([&] { return e->champCodeBarre()->hasFocus(); }));
}

}  // namespace
}  // namespace venteecran
