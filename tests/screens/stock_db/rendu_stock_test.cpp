// The current stock screen as a user sees it, through the main page's router, with a realistic
// catalogue, in both themes at the two window sizes of the shop's posts.

#include "catalogue_stock.h"
#include "core/widgets/apercu_pdf.h"
#include "core/widgets/dialogue_superpose.h"
#include "screens/stock/categories_dialog.h"
#include "screens/stock/form_correction_stock.h"
#include "screens/stock/nouveau_produit_screen.h"
#include "core/widgets/tache.h"
#include "main/tolvane_app.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/stock/stock_actuel_screen.h"
#include "screens/stock/stock_actuel_tab.h"
#include "screens/stock/filtre_chip.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "services/stock_service.h"
#include "support/environnement_test.h"

#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace stockecrantest {
namespace {

struct CasRendu {
    const char* nom;
    bool sombre;
    QSize taille;
};
void PrintTo(const CasRendu& c, std::ostream* os) { *os << c.nom; }

class RenduStock : public CatalogueStock, public ::testing::WithParamInterface<CasRendu> {};

TEST_P(RenduStock, LaListeSeMontreDansLeCadreDuModule) {
    const CasRendu c = GetParam();
    creerCatalogue(320);
    configurerBoutique(QStringLiteral("Cave du Plateau"), true);
    TolvaneApp::appliquerTheme(c.sombre);
    session.boutique = QStringLiteral("Cave du Plateau");
    session.connecterComme(QStringLiteral("super_admin"));
    QWidget fenetre;
    fenetre.resize(c.taille);
    auto d = std::make_unique<DashboardScreen>(
        sv, c.sombre, [] {}, &fenetre);
    d->resize(c.taille);
    fenetre.show();
    d->naviguerVers(10, 0);
    ASSERT_EQ(d->nomEcranCourant(), QStringLiteral("StockActuelScreen"));
    auto* ecran = qobject_cast<StockActuelScreen*>(d->pageCourante());
    ASSERT_TRUE(ecran);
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
    if (c.taille.width() >= 1280) {
        // More than 8 rows are in view, under a toolbar on one line.
        EXPECT_GT(tab->vue()->viewport()->height(), 8 * tab->vue()->verticalHeader()->defaultSectionSize());
        auto* barre = tab->findChild<QWidget*>(QStringLiteral("barreOutilsStock"));
        ASSERT_TRUE(barre);
        QList<int> milieux;
        for (QWidget* w : barre->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (w->isVisible()) milieux << w->geometry().center().y();
        ASSERT_FALSE(milieux.isEmpty());
        EXPECT_LE(*std::max_element(milieux.begin(), milieux.end()) - *std::min_element(milieux.begin(), milieux.end()),
                  4)
            << "the toolbar wraps";
    }

    const QString dossier = qEnvironmentVariableIsSet("TOLVANE_CAPTURES") ? qEnvironmentVariable("TOLVANE_CAPTURES")
                                                                          : testsupport::dossierTemporaire();
    QDir().mkpath(dossier);
    const QString nom = QString::fromLatin1(c.nom);
    fenetre.grab().save(dossier + QStringLiteral("/stock_%1.png").arg(nom));

    // The dialogs stay inside the window, whatever its size.
    auto capturer = [&](const QString& quoi) {
        testsupport::attendreRepos();
        for (DialogueSuperpose* dlg : DialogueSuperpose::ouverts(&fenetre)) {
            const QRect carte(dlg->carte()->mapTo(&fenetre, QPoint()), dlg->carte()->size());
            EXPECT_TRUE(QRect(QPoint(), fenetre.size()).contains(carte)) << quoi.toStdString();
        }
        fenetre.grab().save(dossier + QStringLiteral("/stock_%1_%2.png").arg(nom, quoi));
        for (DialogueSuperpose* dlg : DialogueSuperpose::ouverts(&fenetre)) dlg->fermer(0);
        testsupport::attendreRepos();
    };
    tab->_ouvrirFormulaireProduit(tab->modele()->produit(2));
    capturer(QStringLiteral("formulaire"));
    tab->_ouvrirCorrectionStock(3, QStringLiteral("boutique"));
    capturer(QStringLiteral("correction"));
    tab->_showGestionCategories();
    capturer(QStringLiteral("categories"));
    tab->_showGestionColonnesPdf();
    capturer(QStringLiteral("colonnes_pdf"));
    tab->basculerModeSelection();
    tab->_toggleSelection(tab->modele()->produit(1).id);
    tab->_toggleSelection(tab->modele()->produit(2).id);
    ecran->_ajouterSuppression(
        {tab->modele()->produit(1), tab->modele()->produit(2), tab->modele()->produit(4), tab->modele()->produit(5)});
    capturer(QStringLiteral("selection_pile"));
    StockService::historiqueSuppressions().clear();
    tab->_imprimerListe();
    DialogueSuperpose* confirmation = DialogueSuperpose::ouverts(&fenetre).value(0);
    ASSERT_TRUE(confirmation);
    confirmation->findChild<QPushButton*>(QStringLiteral("apercu"))->click();
    ApercuPdf* apercu = nullptr;
    ASSERT_TRUE(
        testsupport::attendre([&] { return (apercu = fenetre.findChild<ApercuPdf*>()) && apercu->estPret(); }, 20000));
    EXPECT_LE(apercu->carte()->width(), c.taille.width() - 48);
    testsupport::attendreRepos();
    fenetre.grab().save(dossier + QStringLiteral("/stock_%1_apercu.png").arg(nom));
    apercu->fermer();
    d.reset();
    TolvaneApp::appliquerTheme(false);
}

INSTANTIATE_TEST_SUITE_P(Themes, RenduStock,
                         ::testing::Values(CasRendu{"clair_1280", false, {1280, 800}},
                                           CasRendu{"sombre_1280", true, {1280, 800}},
                                           CasRendu{"clair_900", false, {900, 600}},
                                           CasRendu{"sombre_900", true, {900, 600}}),
                         [](const auto& i) { return std::string(i.param.nom); });

}  // namespace
}  // namespace stockecrantest
