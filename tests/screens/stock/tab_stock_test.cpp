// The list tab over operations of the test: what the rights offer, the toolbar's counts and
// choices, the selection, the rows' actions and the description of the printed filters.

#include "core/widgets/barre_message.h"
#include "core/widgets/dialogue_superpose.h"
#include "faux_dialogues.h"
#include "faux_session.h"
#include "platform/preferences.h"
#include "screens/shared/widgets/filtre_chip.h"
#include "screens/stock/form_correction_stock.h"
#include "screens/stock/stock_actuel_tab.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/environnement_test.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Leaves venduAuPoids, codeBalance and venteADecouvert at their defaults, so a test that needs one
// sets it on donnees.produits itself.
StockProduit produit(qint64 id, const QString& nom, const QString& categorie, double stock, double magasin = 0) {
    StockProduit p;
    p.id = id;
    p.nom = nom;
    p.categorie = categorie;
    p.stockActuel = Quantite::depuisDouble(stock);
    p.stockMagasin = Quantite::depuisDouble(magasin);
    return p;
}

// The operations write into lot, codes, supprimes and tous instead of doing any work, and the
// tests read those lists. A test changes donnees, ops or the session first and then calls creer().
// After that, a change of donnees or ops has to be handed over again with definirDonnees or
// definirOperations.
class Onglet : public ::testing::Test {
protected:
    void SetUp() override {
        // The hidden columns outlive a tab, so a set left by an earlier test would change the
        // widths and cells this one clicks on.
        preferences::supprimer(QStringLiteral("stock_colonnes_masquees"));
        preferences::supprimer(QStringLiteral("stock_colonnes_pdf_masquees"));
        fenetre.resize(1400, 800);
        session.connecterComme(QStringLiteral("admin"));
        // The completion callback is kept rather than called, which lets the test look at the
        // state while the deletion is pending and then choose its outcome through finLot.
        ops.supprimerProduitsLot = [this](const QList<StockProduit>& l, std::function<void(bool)> fini) {
            for (const StockProduit& p : l) lot << p.id;
            finLot = std::move(fini);
        };
        ops.setCodeBalance = [this](qint64 id, const QString& c) { codes << QStringLiteral("%1=%2").arg(id).arg(c); };
        ops.supprimerProduit = [this](const StockProduit& p) { supprimes << p.id; };
        ops.tousDecouvert = [this](bool v) { tous << v; };
        // The four rows cover the cases the counts need: well stocked (40 and 9), low (2) and
        // empty (0, though 24 are in stockMagasin). The last one has no category.
        donnees.produits = {produit(1, QStringLiteral("Flag 65cl"), QStringLiteral("Bières"), 40),
                            produit(2, QStringLiteral("Castel 65cl"), QStringLiteral("Bières"), 2),
                            produit(3, QStringLiteral("Coca-Cola 50cl"), QStringLiteral("Sodas"), 0, 24),
                            produit(4, QStringLiteral("Vin sans catégorie"), QString(), 9)};
    }
    // Dialogs still open are closed before the wait, so that what their closing sets off is over
    // before the members go.
    void TearDown() override {
        for (DialogueSuperpose* d : DialogueSuperpose::ouverts(&fenetre)) d->fermer(0);
        testsupport::attendreRepos();
    }
    // The window is shown last. The tab already exists by then and appears with it, and without
    // that step isVisible() would be false for every button.
    StockActuelTab* creer() {
        tab = new StockActuelTab(nullptr, &session, ops, &fenetre, dialogues, Horloge::systeme());
        tab->resize(fenetre.size());
        tab->definirDonnees(donnees);
        fenetre.show();
        return tab;
    }
    // The rectangle is in viewport coordinates, so clicks that use it go to vue()->viewport(). The
    // row is the one of the model, which need not match the order of donnees.produits.
    QRect cellule(int ligne, stockecran::ColonneListe c) {
        return tab->vue()->visualRect(tab->modele()->index(ligne, int(c)));
    }

    FauxDialogues dialogues;
    QWidget fenetre;
    FauxSession session;
    OperationsStock ops;
    DonneesStockTab donnees;
    StockActuelTab* tab = nullptr;
    QList<qint64> lot, supprimes;
    QStringList codes;
    QList<bool> tous;
    std::function<void(bool)> finLot;
};

// Checks both directions: the second login replaces the first list of rights instead of adding to
// it, so some buttons appear while printing goes away.
TEST_F(Onglet, LesDroitsDecidentDesBoutons) {
    donnees.magasinActif = true;
    // With the magasin active and the operation supplied, only the rights can still hide the
    // transfer button.
    ops.ouvrirTransfert = [] {};
    session.connecterComme(QStringLiteral("x"), {10, 1001, 1012, 1013});
    creer();
    EXPECT_FALSE(tab->bouton(QStringLiteral("nouveauProduit"))->isVisible());
    EXPECT_TRUE(tab->bouton(QStringLiteral("categories"))->isVisible());
    EXPECT_TRUE(tab->bouton(QStringLiteral("colonnes"))->isVisible());
    EXPECT_FALSE(tab->bouton(QStringLiteral("transfert"))->isVisible());
    EXPECT_TRUE(tab->bouton(QStringLiteral("imprimer"))->isVisible());
    EXPECT_TRUE(tab->bouton(QStringLiteral("colonnesPdf"))->isVisible());
    EXPECT_FALSE(tab->bouton(QStringLiteral("selection"))->isVisible());
    EXPECT_FALSE(tab->contexte().peutModifier);
    EXPECT_FALSE(tab->contexte().peutSupprimer);
    // A change of session redraws the rights.
    session.connecterComme(QStringLiteral("x"), {10, 1001, 1008, 1009, 1010, 1011, 1014});
    // Nothing calls rafraichir() here: the tab has to notice the new session by itself, hence the
    // wait. Once the first button shows, the others are read without waiting.
    ASSERT_TRUE(testsupport::attendre([&] { return tab->bouton(QStringLiteral("nouveauProduit"))->isVisible(); }));
    EXPECT_TRUE(tab->bouton(QStringLiteral("transfert"))->isVisible());
    EXPECT_TRUE(tab->bouton(QStringLiteral("selection"))->isVisible());
    EXPECT_FALSE(tab->bouton(QStringLiteral("imprimer"))->isVisible());
    EXPECT_TRUE(tab->contexte().peutModifier);
    EXPECT_TRUE(tab->contexte().peutSupprimer);
}

// The two conditions are added one at a time, and the button must stay hidden until both hold. The
// admin login keeps the rights out of the question.
TEST_F(Onglet, LeTransfertDemandeLeMagasinEtLOperationDeLEcran) {
    session.connecterComme(QStringLiteral("admin"));
    creer();
    EXPECT_FALSE(tab->bouton(QStringLiteral("transfert"))->isVisible());
    donnees.magasinActif = true;
    tab->definirDonnees(donnees);
    EXPECT_FALSE(tab->bouton(QStringLiteral("transfert"))->isVisible());
    ops.ouvrirTransfert = [] {};
    // Assigning ops.ouvrirTransfert changes the fixture's own set, so it is handed to the tab
    // again before the button is read.
    tab->definirOperations(ops);
    EXPECT_TRUE(tab->bouton(QStringLiteral("transfert"))->isVisible());
}

TEST_F(Onglet, SansProduitLaBarreEstVide) {
    donnees.produits.clear();
    creer();
    EXPECT_FALSE(tab->chipAlertes()->isVisible());
    EXPECT_FALSE(tab->chipRuptures()->isVisible());
    EXPECT_FALSE(tab->chipEnStock()->isVisible());
    EXPECT_EQ(tab->compteProduits()->text(), QStringLiteral("0 produit"));
    EXPECT_FALSE(tab->bouton(QStringLiteral("imprimer"))->isEnabled());
    // With no product the header box must be unticked, although "all products are ticked" would be
    // trivially true of an empty list.
    EXPECT_FALSE(tab->entete()->tousDecouvertCoche());
    tab->basculerModeSelection();
    // The figure in the label is the number of rows that pass the filters, zero here.
    EXPECT_EQ(tab->bouton(QStringLiteral("toutSelectionner"))->text(), QStringLiteral("Tout sélectionner (0 filtrés)"));
}

TEST_F(Onglet, LesPucesEtLeChoixDeCategorie) {
    creer();
    // The alerts include the stock-out: the products at 2 and 0 make two alerts, the one at 0 is
    // also the single stock-out, and those at 40 and 9 are in stock.
    EXPECT_EQ(tab->chipAlertes()->text(), QStringLiteral("2 alertes"));
    EXPECT_EQ(tab->chipRuptures()->text(), QStringLiteral("1 rupture totale"));
    EXPECT_EQ(tab->chipEnStock()->text(), QStringLiteral("2 en stock"));
    EXPECT_EQ(tab->compteProduits()->text(), QStringLiteral("4 produits"));
    QStringList choix;
    for (int i = 0; i < tab->choixCategorie()->count(); ++i) choix << tab->choixCategorie()->itemText(i);
    // The choices come from the products: Bières appears once for its two products, and the
    // product without a category adds no entry.
    EXPECT_EQ(choix,
              (QStringList{QStringLiteral("Toutes catégories"), QStringLiteral("Bières"), QStringLiteral("Sodas")}));
    // A tap toggles its chip; the counts stay over all products.
    tab->chipAlertes()->click();
    EXPECT_TRUE(tab->chipAlertes()->selectionne());
    // The rows left are the products at 2 and 0.
    EXPECT_EQ(tab->modele()->rowCount(), 2);
    EXPECT_EQ(tab->chipEnStock()->text(), QStringLiteral("2 en stock"));
    tab->choixCategorie()->setCurrentIndex(2);
    // Qt sends activated only when the user picks an entry, not on setCurrentIndex, so the test
    // emits it by hand to set off the filter.
    Q_EMIT tab->choixCategorie()->activated(2);
    EXPECT_EQ(tab->modele()->rowCount(), 1);
    // The category comes first although the alerts were chosen before it, so the text does not
    // follow the order of the taps.
    EXPECT_EQ(tab->descriptionFiltres(), QStringLiteral("Catégorie : Sodas | Alertes seules"));
    // A reload where no product bears the chosen category any more lets every category show.
    donnees.produits.removeAt(2);
    // The product taken out was the only one in Sodas, so the filter names a category that is
    // gone. Kept, it would leave an empty list with no matching entry in the box.
    tab->definirDonnees(donnees);
    EXPECT_EQ(tab->choixCategorie()->currentIndex(), 0);
    EXPECT_FALSE(tab->modele()->filtres().categorie);
}

// A correction changes the counts, never the place of what the user is about to tap: at every width the
// toolbar keeps its buttons, their labels and its height, and the first row stays where it was.
TEST_F(Onglet, UneCorrectionNeDeplaceRienSousLaMain) {
    // Everything starts at 40, so no alert or stock-out chip shows in the reference state.
    for (StockProduit& p : donnees.produits) p.stockActuel = Quantite::depuisDouble(40);
    creer();
    auto* barre = tab->findChild<QWidget*>(QStringLiteral("barreOutilsStock"));
    ASSERT_TRUE(barre);
    // Turns the layout into text: name, label, place and width of each visible button, then the
    // height of the bar and the top of the table within the window. Two equal strings mean nothing
    // moved.
    const auto releve = [&] {
        // Positions are read only once pending layout work is done. Otherwise the old geometry
        // could be compared with itself.
        testsupport::attendreRepos();
        QStringList r;
        // Only push buttons placed directly in the bar are recorded. The chips are meant to come
        // and go, so their visibility is checked apart from this text.
        for (QPushButton* b : barre->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
            if (b->isVisible())
                r << QStringLiteral("%1 «%2» %3,%4 %5")
                         .arg(b->objectName(), b->text())
                         .arg(b->x())
                         .arg(b->y())
                         .arg(b->width());
        r << QStringLiteral("barre %1").arg(barre->height())
          << QStringLiteral("lignes %1").arg(tab->vue()->mapTo(&fenetre, QPoint()).y());
        // A std::string lets gtest print the differing lines in a readable form.
        return r.join(u'\n').toStdString();
    };
    // Runs 22 widths, 560, 600 and so on up to 1400, since a toolbar may wrap or shorten its
    // labels at some widths only.
    for (int largeur = 560; largeur <= 1400; largeur += 40) {
        SCOPED_TRACE(largeur);
        fenetre.resize(largeur, 800);
        tab->resize(largeur, 800);
        // The correction is made on a copy, so donnees stays the untouched state to return to at
        // the end of each round.
        DonneesStockTab d = donnees;
        tab->definirDonnees(d);
        const std::string avant = releve();
        EXPECT_FALSE(tab->chipAlertes()->isVisible());
        // One product counted down to nothing: an alert and a stock-out appear.
        d.produits[1].stockActuel = Quantite::depuisDouble(0);
        tab->definirDonnees(d);
        EXPECT_EQ(releve(), avant);
        EXPECT_TRUE(tab->chipAlertes()->isVisible());
        EXPECT_TRUE(tab->chipRuptures()->isVisible());
        // And back: the chips go, their room stays.
        tab->definirDonnees(donnees);
        EXPECT_EQ(releve(), avant);
    }
}

TEST_F(Onglet, LaDescriptionDesFiltresDuDocument) {
    creer();
    EXPECT_EQ(tab->descriptionFiltres(), QStringLiteral("Tous les produits"));
    tab->champRecherche()->setText(QStringLiteral("flag"));
    tab->basculerAlertes();
    // The parts are joined with " | ", and a filter that is off leaves no trace in the text.
    EXPECT_EQ(tab->descriptionFiltres(), QStringLiteral("Recherche : \"flag\" | Alertes seules"));
    tab->basculerRuptures();
    tab->basculerEnStock();
    EXPECT_EQ(tab->descriptionFiltres(),
              QStringLiteral("Recherche : \"flag\" | Alertes seules | Ruptures totales seules | En stock seules"));
    const StockPdfArgs a = tab->argumentsPdf(ConfigCave{});
    EXPECT_TRUE(a.produits.isEmpty());  // alerts and in stock together
}

// Follows one selection through a search, a refused deletion and a successful one. What was ticked
// before the search must still count once its row is hidden.
TEST_F(Onglet, SupprimerLaSelectionPrendAussiLesProduitsCaches) {
    creer();
    tab->basculerModeSelection();
    EXPECT_EQ(tab->bouton(QStringLiteral("selection"))->text(), QStringLiteral("Terminer"));
    EXPECT_TRUE(tab->barreSelection()->isVisible());
    EXPECT_FALSE(tab->bouton(QStringLiteral("supprimerSelection"))->isVisible());
    // Product 3 is ticked first because the search that follows takes its row out of the list.
    tab->_toggleSelection(3);
    // Upper case on purpose: the search has to find "Flag 65cl" and "Castel 65cl" all the same.
    tab->champRecherche()->setText(QStringLiteral("65CL"));
    // Selecting all adds the filtered rows to the selection instead of replacing it: products 1
    // and 2 join product 3, which makes three.
    tab->bouton(QStringLiteral("toutSelectionner"))->click();
    EXPECT_EQ(tab->texteSelection()->text(), QStringLiteral("3 sélectionné(s)"));
    EXPECT_TRUE(tab->bouton(QStringLiteral("supprimerSelection"))->isVisible());
    tab->bouton(QStringLiteral("supprimerSelection"))->click();
    // Product 3 was ticked first but comes last, so the list handed over does not follow the order
    // of the ticks.
    EXPECT_EQ(lot, (QList<qint64>{1, 2, 3}));
    // Declined or failed: the selection stays; done: it empties and the mode stays on.
    finLot(false);
    EXPECT_EQ(tab->modele()->selection().size(), 3);
    finLot(true);
    EXPECT_TRUE(tab->modele()->selection().isEmpty());
    EXPECT_TRUE(tab->modele()->modeSelection());
    // Off and on again: empty.
    tab->_toggleSelection(1);
    // Leaving the mode is what drops the selection; going back in must not bring product 1 back.
    tab->basculerModeSelection();
    tab->basculerModeSelection();
    EXPECT_TRUE(tab->modele()->selection().isEmpty());
}

// In selection mode a click on a row ticks it, whichever of the tested cells is hit, except for
// the selling box, which keeps its own action.
TEST_F(Onglet, UnClicSurLaLigneBasculeLaSelection) {
    QList<QString> decouverts;
    ops.toggleDecouvert = [&](qint64 id, bool v) { decouverts << QStringLiteral("%1=%2").arg(id).arg(v); };
    creer();
    tab->basculerModeSelection();
    // The selling box keeps its own tap.
    QTest::mouseClick(tab->vue()->viewport(), Qt::LeftButton, {},
                      cellule(0, stockecran::ColonneListe::decouvert).center());
    // Row 0 holds product 2 although product 1 comes first in donnees, which is why other tests
    // ask ligneDe() for the row. The "1" is the bool true as arg() writes it.
    EXPECT_EQ(decouverts, QList<QString>{QStringLiteral("2=1")});
    EXPECT_TRUE(tab->modele()->selection().isEmpty());
    QTest::mouseClick(tab->vue()->viewport(), Qt::LeftButton, {},
                      cellule(0, stockecran::ColonneListe::designation).center());
    EXPECT_TRUE(tab->modele()->estSelectionne(tab->modele()->produit(0).id));
    // Even the actions cell only toggles here, so this second click on the same row unticks it.
    QTest::mouseClick(tab->vue()->viewport(), Qt::LeftButton, {},
                      cellule(0, stockecran::ColonneListe::actions).center());
    EXPECT_FALSE(tab->modele()->estSelectionne(tab->modele()->produit(0).id));
}

// One case of the menu test: the rights added to the basic ones, whether product 1 is sold by
// weight, and the entries expected in that order.
struct CasMenu {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* nom;
    QList<int> droits;
    bool auPoids;
    QStringList offerts;
};
// gtest finds this by its name and argument types. Without it, a failing case would be printed as
// raw bytes.
void PrintTo(const CasMenu& c, std::ostream* os) { *os << c.nom; }

class MenuActions : public Onglet, public ::testing::WithParamInterface<CasMenu> {};

TEST_P(MenuActions, OffreCeQueLesDroitsPermettent) {
    const CasMenu c = GetParam();
    QList<int> perms{10, 1001};
    perms += c.droits;
    session.connecterComme(QStringLiteral("x"), perms);
    donnees.produits[0].venduAuPoids = c.auPoids;
    creer();
    const int ligne = tab->modele()->ligneDe(1);
    tab->_showActionsMenu(ligne, {});
    // No entry to offer: no menu at all.
    EXPECT_EQ(dialogues.menus.size(), c.offerts.isEmpty() ? 0 : 1);
    // value(0) gives an empty list when no menu was recorded, so the case without entries passes
    // here too without reading out of range.
    EXPECT_EQ(dialogues.menus.value(0), c.offerts);
}

// The scale code needs both conditions: 1009 without sale by weight gives only "edit" and "delete"
// in the first case, and sale by weight with 1010 alone gives only "delete" in the third.
INSTANTIATE_TEST_SUITE_P(Droits, MenuActions,
                         ::testing::Values(CasMenu{"modifier_et_supprimer", {1009, 1010}, false, {"edit", "delete"}},
                                           CasMenu{"au_poids_avec_le_droit", {1009}, true, {"edit", "codebalance"}},
                                           CasMenu{"au_poids_sans_le_droit", {1010}, true, {"delete"}},
                                           CasMenu{"aucun_droit", {}, true, {}}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST_F(Onglet, LeCodeBalanceEnregistreCeQuiEstTape) {
    donnees.produits[0].venduAuPoids = true;
    donnees.produits[0].codeBalance = QStringLiteral("00123");
    creer();
    // The fake dialogs answer the menu with this entry, as if the user had tapped it.
    dialogues.entreeMenu = QStringLiteral("codebalance");
    tab->_showActionsMenu(tab->modele()->ligneDe(1), {});
    auto* champ = fenetre.findChild<QLineEdit*>(QStringLiteral("champCodeBalance"));
    ASSERT_TRUE(champ);
    // The code is text, so its leading zeros must reach the field.
    EXPECT_EQ(champ->text(), QStringLiteral("00123"));
    EXPECT_EQ(champ->maxLength(), 10);
    champ->setText(QStringLiteral("  "));
    fenetre.findChild<QPushButton*>(QStringLiteral("enregistrerCodeBalance"))->click();
    // Two spaces are trimmed to nothing, and the empty code is still sent. That is how a code gets
    // cleared.
    EXPECT_EQ(codes, QStringList{QStringLiteral("1=")});
}

TEST_F(Onglet, SupprimerDepuisLeMenuPasseParLEcran) {
    creer();
    dialogues.entreeMenu = QStringLiteral("delete");
    tab->_showActionsMenu(tab->modele()->ligneDe(2), {});
    EXPECT_EQ(supprimes, QList<qint64>{2});
}

// The figure in the list is a way into the correction form only while the operation exists. The
// fixture does not supply corrigerStock, so the first click must open nothing.
TEST_F(Onglet, LesChiffresDeStockNeSOuvrentQuAvecLaCorrection) {
    donnees.magasinActif = true;
    creer();
    const int ligne = tab->modele()->ligneDe(3);
    QTest::mouseClick(tab->vue()->viewport(), Qt::LeftButton, {},
                      cellule(ligne, stockecran::ColonneListe::magasin).center());
    EXPECT_FALSE(fenetre.findChild<FormCorrectionStock*>());
    QList<QString> recues;
    // Calls fini at once, as a correction that succeeded would.
    ops.corrigerStock = [&](qint64 id, const QString& cote, double q, const QString& motif,
                            std::function<void()> fini) {
        recues << QStringLiteral("%1/%2/%3/%4").arg(id).arg(cote).arg(q).arg(motif);
        fini();
    };
    tab->definirOperations(ops);
    EXPECT_TRUE(tab->contexte().avecCorrection);
    QTest::mouseClick(tab->vue()->viewport(), Qt::LeftButton, {},
                      cellule(ligne, stockecran::ColonneListe::magasin).center());
    auto* f = fenetre.findChild<FormCorrectionStock*>();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->titre(), QStringLiteral("Corriger le stock (Magasin)"));
    // The clicked column decides the side: the form starts from the 24 in stockMagasin, not from
    // the 0 in stockActuel.
    EXPECT_EQ(f->_qteC()->text(), QStringLiteral("24"));
    f->_qteC()->setText(QStringLiteral("20"));
    f->champMotif()->setPlainText(QStringLiteral("Casse à la livraison"));
    f->_submit();
    // The quantity sent is the new total, 20, and not the difference of 4.
    EXPECT_EQ(recues, QList<QString>{QStringLiteral("3/magasin/20/Casse à la livraison")});
}

TEST_F(Onglet, LaCaseDEnteteCocheTousLesProduits) {
    creer();
    EXPECT_FALSE(tab->entete()->tousDecouvertCoche());
    // The header draws its own box, so the click is aimed at the rectangle it reports, inside its
    // viewport.
    QTest::mouseClick(tab->entete()->viewport(), Qt::LeftButton, {}, tab->entete()->caseTousDecouvert().center());
    EXPECT_EQ(tous, QList<bool>{true});
    for (StockProduit& p : donnees.produits) p.venteADecouvert = true;
    tab->definirDonnees(donnees);
    EXPECT_TRUE(tab->entete()->tousDecouvertCoche());
    // Without the edit right the box shows but does nothing.
    session.connecterComme(QStringLiteral("x"), {10, 1001});
    tab->rafraichir();
    QTest::mouseClick(tab->entete()->viewport(), Qt::LeftButton, {}, tab->entete()->caseTousDecouvert().center());
    // Still the single entry from the first click, so the second one reached no operation.
    EXPECT_EQ(tous.size(), 1);
}

TEST_F(Onglet, LesColonnesMasqueesSeGardentDansLesPreferences) {
    creer();
    const int avant = tab->largeurTableau();
    tab->_setColonneVisible(QStringLiteral("pa"), false);
    tab->_setColonneVisible(QStringLiteral("code_barre"), false);
    // The two hidden columns take 80 and 120 off the table, 200 in all.
    EXPECT_EQ(tab->largeurTableau(), avant - 80 - 120);
    EXPECT_TRUE(tab->vue()->isColumnHidden(int(stockecran::ColonneListe::prixAchat)));
    EXPECT_EQ(preferences::liste(QStringLiteral("stock_colonnes_masquees")),
              (QStringList{QStringLiteral("pa"), QStringLiteral("code_barre")}));
    // The document keeps its own set.
    EXPECT_TRUE(tab->colonnesPdfMasquees().isEmpty());
    tab->_setColonnePdfVisible(QStringLiteral("pa"), false);
    EXPECT_EQ(preferences::liste(QStringLiteral("stock_colonnes_pdf_masquees")), QStringList{QStringLiteral("pa")});
    // Showing the column again in the list must not bring it back in the document, whose set is
    // stored under its own key.
    tab->_setColonneVisible(QStringLiteral("pa"), true);
    EXPECT_FALSE(tab->vue()->isColumnHidden(int(stockecran::ColonneListe::prixAchat)));
    EXPECT_TRUE(tab->colonnesPdfMasquees().contains(QStringLiteral("pa")));
    // A new tab on this post starts with the stored choices (a repeated one counts once).
    preferences::ecrire(
        QStringLiteral("stock_colonnes_masquees"),
        QStringList{QStringLiteral("categorie"), QStringLiteral("categorie"), QStringLiteral("inconnue")});
    StockActuelTab autre(nullptr, &session, ops, nullptr, dialogues, Horloge::systeme());
    // A key that matches no column is kept in the set rather than dropped.
    EXPECT_EQ(autre.colonnesMasquees(), (QSet<QString>{QStringLiteral("categorie"), QStringLiteral("inconnue")}));
    EXPECT_EQ(autre.colonnesPdfMasquees(), QSet<QString>{QStringLiteral("pa")});
}

// The same click is made twice with different rights: 1010 opens nothing, 1009 opens one menu.
TEST_F(Onglet, UneImageSansLeDroitDeModifierNOuvreRien) {
    session.connecterComme(QStringLiteral("x"), {10, 1001, 1010});
    creer();
    QTest::mouseClick(tab->vue()->viewport(), Qt::LeftButton, {}, cellule(0, stockecran::ColonneListe::image).center());
    EXPECT_TRUE(dialogues.menus.isEmpty());
    session.connecterComme(QStringLiteral("x"), {10, 1001, 1009});
    tab->rafraichir();
    QTest::mouseClick(tab->vue()->viewport(), Qt::LeftButton, {}, cellule(0, stockecran::ColonneListe::image).center());
    EXPECT_EQ(dialogues.menus.size(), 1);
}

TEST_F(Onglet, UnePhotoHeicEstRefuseeSansEnvoi) {
    creer();
    // This path is the file dialog's answer. The extension is in capitals, so a check for lower
    // case alone would let it through.
    dialogues.fichierOuvert = testsupport::dossierTemporaire() + QStringLiteral("/IMG_0042.HEIC");
    QFile photo(dialogues.fichierOuvert);
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.write("ftypheic");
    photo.close();
    tab->_choisirImage(1);
    // Asserted because the next check reads the message through this pointer.
    ASSERT_TRUE(BarreMessage::courante(&fenetre));
    EXPECT_TRUE(BarreMessage::courante(&fenetre)->texte().startsWith(
        QStringLiteral("Photos HEIC/HEIF (format iPhone) non prises en charge")));
    // The product is not marked busy, so the refusal came before any sending began.
    EXPECT_FALSE(tab->modele()->imageOccupee(1));
}

}  // namespace
