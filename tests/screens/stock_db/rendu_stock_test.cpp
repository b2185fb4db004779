// The current stock screen as a user sees it, through the main page's router, with a realistic
// catalogue, in both themes at the two window sizes of the shop's posts.

#include "catalogue_stock.h"
#include "core/widgets/apercu_pdf.h"
#include "core/widgets/dialogue_superpose.h"
#include "screens/stock/categories_dialog.h"
#include "screens/stock/form_correction_stock.h"
#include "screens/stock/nouveau_produit_screen.h"
#include "core/widgets/tache.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/stock/stock_actuel_screen.h"
#include "screens/stock/stock_actuel_tab.h"
#include "screens/shared/widgets/filtre_chip.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "services/stock/stock_service.h"
#include "support/rendu.h"

#include <QHeaderView>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>

#include <gtest/gtest.h>

#include <algorithm>

namespace stockecrantest {
namespace {

using testsupport::CasRendu;

// Plays one long scenario for each rendering case: fill a catalogue, open the stock page through
// the dashboard, check its geometry, then bring up its dialogs in turn and capture them.
// Everything hangs under one window, fenetre, so dialogs and the print preview are searched from
// there. The local capturerDialogue closes whatever is open after its picture, and the next step
// relies on starting from that empty state. The deletion history is emptied before the printing
// part, which ends the scenario with the PDF preview.
class RenduStock : public testsupport::RenduDe<CatalogueStock> {};

TEST_P(RenduStock, LaListeSeMontreDansLeCadreDuModule) {
    const CasRendu c = GetParam();
    creerCatalogue(320);
    configurerBoutique(QStringLiteral("Cave du Plateau"), true);
    session.boutique = QStringLiteral("Cave du Plateau");
    session.connecterComme(QStringLiteral("super_admin"));
    QWidget fenetre;
    fenetre.resize(c.taille);
    // The dashboard has both a Qt parent and a unique_ptr. Deleting it before fenetre takes it out
    // of the parent's children, so it is not deleted twice.
    auto d = std::make_unique<DashboardScreen>(
        sv, c.sombre, [] {}, &fenetre);
    d->resize(c.taille);
    fenetre.show();
    d->naviguerVers(10, 0);
    ASSERT_EQ(d->nomEcranCourant(), QStringLiteral("StockActuelScreen"));
    auto* ecran = qobject_cast<StockActuelScreen*>(d->pageCourante());
    ASSERT_TRUE(ecran);
    // tab() is part of the condition because the pointer is dereferenced just below; the end of
    // loading alone would not prove that it exists.
    ASSERT_TRUE(testsupport::attendre([&] { return !ecran->chargement() && ecran->tab(); }, 20000));
    testsupport::attendreRepos();
    StockActuelTab* tab = ecran->tab();
    EXPECT_EQ(tab->modele()->nbProduits(), 320);
    EXPECT_EQ(tab->compteProduits()->text(), QStringLiteral("320 produits"));
    EXPECT_TRUE(tab->chipAlertes()->isVisible());
    EXPECT_TRUE(tab->vue()->isVisible());
    // Rows fill the table; the table is never wider than the frame of the module.
    EXPECT_GT(tab->vue()->viewport()->height(), 56 * 3);
    EXPECT_LE(tab->vue()->width(), ecran->width());
    // Narrower windows keep just the loose checks above, where a viewport taller than 56 * 3 = 168
    // pixels is enough.
    if (c.taille.width() >= 1280) {
        // More than 8 rows are in view, under a toolbar on one line.
        EXPECT_GT(tab->vue()->viewport()->height(), 8 * tab->vue()->verticalHeader()->defaultSectionSize());
        auto* barre = tab->findChild<QWidget*>(QStringLiteral("barreOutilsStock"));
        ASSERT_TRUE(barre);
        // A wrapped toolbar puts its widgets on several rows, which shows in their vertical
        // centres. Centres at 20 and 23 pass as one line with mixed heights; 20 and 60 do not.
        QList<int> milieux;
        for (QWidget* w : barre->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (w->isVisible()) milieux << w->geometry().center().y();
        // On an empty list max_element returns end(), which must not be dereferenced, so the test
        // has to stop here first.
        ASSERT_FALSE(milieux.isEmpty());
        EXPECT_LE(*std::max_element(milieux.begin(), milieux.end()) - *std::min_element(milieux.begin(), milieux.end()),
                  4)
            << "the toolbar wraps";
    }

    const QString nom = c.suffixe();
    capturer(fenetre, QStringLiteral("stock"));

    // The dialogs stay inside the window, whatever its size.
    auto capturerDialogue = [&](const QString& quoi) {
        // Sizes and positions are read next, so pending layout work has to be finished.
        testsupport::attendreRepos();
        for (DialogueSuperpose* dlg : DialogueSuperpose::ouverts(&fenetre)) {
            // The card's position is relative to its own parent; it is translated to window
            // coordinates to be comparable with a rectangle starting at (0, 0).
            const QRect carte(dlg->carte()->mapTo(&fenetre, QPoint()), dlg->carte()->size());
            EXPECT_TRUE(QRect(QPoint(), fenetre.size()).contains(carte)) << quoi.toStdString();
        }
        testsupport::capturer(fenetre, QStringLiteral("stock_%1_%2").arg(nom, quoi));
        // Leaves no dialog behind. The search for the product form further down would otherwise
        // also meet the earlier ones.
        for (DialogueSuperpose* dlg : DialogueSuperpose::ouverts(&fenetre)) dlg->fermer(0);
        testsupport::attendreRepos();
    };
    tab->_ouvrirFormulaireProduit(tab->modele()->produit(2));
    capturerDialogue(QStringLiteral("formulaire"));
    // A pasted price its column cannot store: the warning over the form names the field.
    tab->_ouvrirFormulaireProduit(tab->modele()->produit(2));
    testsupport::attendreRepos();
    NouveauProduitScreen* form = nullptr;
    for (DialogueSuperpose* dlg : DialogueSuperpose::ouverts(&fenetre))
        if (auto* f = dlg->findChild<NouveauProduitScreen*>()) form = f;
    ASSERT_TRUE(form);
    form->champPrixVente()->setText(QStringLiteral("12345678901234"));
    form->_valider();
    capturerDialogue(QStringLiteral("prix_trop_grand"));
    tab->_ouvrirCorrectionStock(3, QStringLiteral("boutique"));
    capturerDialogue(QStringLiteral("correction"));
    ecran->_showFormDefectueux(tab->modele()->produit(3));
    capturerDialogue(QStringLiteral("defectueux"));
    tab->_showGestionCategories();
    capturerDialogue(QStringLiteral("categories"));
    tab->_showGestionColonnesPdf();
    capturerDialogue(QStringLiteral("colonnes_pdf"));
    tab->basculerModeSelection();
    tab->_toggleSelection(tab->modele()->produit(1).id);
    tab->_toggleSelection(tab->modele()->produit(2).id);
    // Products 1 and 2 are both selected and queued for deletion, 4 and 5 are queued alone, so the
    // picture combines the two states.
    ecran->_ajouterSuppression(
        {tab->modele()->produit(1), tab->modele()->produit(2), tab->modele()->produit(4), tab->modele()->produit(5)});
    capturerDialogue(QStringLiteral("selection_pile"));
    sv.historiqueSuppressions.vider();  // the screen came through the router
    tab->_imprimerListe();
    // value(0) gives a null pointer on an empty list, so a missing dialog fails the assertion
    // instead of reading out of range.
    DialogueSuperpose* confirmation = DialogueSuperpose::ouverts(&fenetre).value(0);
    ASSERT_TRUE(confirmation);
    confirmation->findChild<QPushButton*>(QStringLiteral("apercu"))->click();
    ApercuPdf* apercu = nullptr;
    // The predicate searches again at each poll and leaves its find in apercu; the null test comes
    // first, so estPret() is not called before the preview exists.
    ASSERT_TRUE(
        testsupport::attendre([&] { return (apercu = fenetre.findChild<ApercuPdf*>()) && apercu->estPret(); }, 20000));
    // In a window 1280 pixels wide the card may take 1232 at most.
    EXPECT_LE(apercu->carte()->width(), c.taille.width() - 48);
    testsupport::attendreRepos();
    testsupport::capturer(fenetre, QStringLiteral("stock_%1_apercu").arg(nom));
    apercu->fermer();
    d.reset();
}

// The whole scenario, catalogue included, is replayed for each case, and nomCasRendu supplies the
// readable test names.
INSTANTIATE_TEST_SUITE_P(Themes, RenduStock, ::testing::ValuesIn(testsupport::casRendu()), testsupport::nomCasRendu);

}  // namespace
}  // namespace stockecrantest
