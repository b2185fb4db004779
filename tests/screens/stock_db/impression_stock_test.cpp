// The product list from the screen to the paper: the printing through the system print dialog
// reaches a queue of a private spooler, and the preview saves the document where the user says.

#include "catalogue_stock.h"
#include "core/widgets/apercu_pdf.h"
#include "core/widgets/dialogue_superpose.h"
#include "pdf/impression/spouleur_cups.h"
#include "pdf/outils/lecture_pdf.h"
#include "pdf_printing/pdf_printing_plugin.h"
#include "platform/plugins.h"
#include "screens/stock/stock_actuel_screen.h"
#include "screens/stock/stock_actuel_tab.h"
#include "support/attente.h"
#include "support/environnement_test.h"
#include "support/plugin_impression.h"
#include "tolvane/pdf_printing.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace stockecrantest {
namespace {

using testimpression::EcouteurImprimante;
using testimpression::SpouleurCups;
using testsupport::impressionPdf;

// Drives the product list's print action from a real stock screen to its two ends: bytes received
// by a print queue, and a file saved from the preview. The fixture adds the PDF printing plugin,
// 40 catalogue products and the shop's name and address to the stock database setup. Both tests go
// through one helper that opens the confirmation, checks its wording and clicks an answer. They
// then wait for the asynchronous result and read the PDF back as text.
class ImpressionStock : public CatalogueStock {
protected:
    void SetUp() override {
        CatalogueStock::SetUp();
        // A skip raised in the base set-up returns from that function alone, so this test stops
        // the work below from running without a database.
        if (IsSkipped()) return;
        plugins::enregistrer(tolvane::PdfPrintingPlugin::kName, impressionPdf());
        creerCatalogue(40);
        configurerBoutique(QStringLiteral("Cave du Plateau"));
        sql(QStringLiteral("UPDATE boutiques SET adresse = 'Rue 12', ville = 'Dakar' WHERE id = 1"));
    }
    void TearDown() override {
        // Runs after a skipped set-up too. The plugin is withdrawn before the base fixture goes,
        // so the next fixture starts without it.
        plugins::enregistrer(tolvane::PdfPrintingPlugin::kName, nullptr);
        CatalogueStock::TearDown();
    }
    // Opens the confirmation and answers it with the button of that name.
    void imprimer(StockActuelScreen* e, const char* reponse) {
        e->tab()->_imprimerListe();
        DialogueSuperpose* d = dialogue();
        ASSERT_TRUE(d);
        ASSERT_EQ(d->objectName(), QStringLiteral("confirmationImpression"));
        QStringList textes;
        for (QLabel* l : d->findChildren<QLabel*>()) textes << l->text();
        EXPECT_TRUE(textes.contains(QStringLiteral("Imprimer la liste des produits")));
        // The count comes from the filtered model, so the question must announce what will be
        // printed, not the whole catalogue.
        EXPECT_TRUE(textes.contains(QStringLiteral("%1 produit(s) — imprimer ?").arg(e->tab()->modele()->rowCount())));
        d->findChild<QPushButton*>(QString::fromLatin1(reponse))->click();
    }
};

TEST_F(ImpressionStock, LaListeFiltreeArriveSurLaFileDImpression) {
    SpouleurCups* spouleur = SpouleurCups::instance();
    if (!spouleur) GTEST_SKIP() << "Impression non testée : " << SpouleurCups::raison().toStdString();
    spouleur->viderFiles();
    EcouteurImprimante bureau;
    ASSERT_TRUE(spouleur->ajouterFile(QStringLiteral("Bureau"), bureau.port(), true));
    StockActuelScreen* e = ouvrirEcran();
    e->tab()->champRecherche()->setText(QStringLiteral("Flag"));
    const int filtres = e->tab()->modele()->rowCount();
    ASSERT_GT(filtres, 0);
    // The system print dialog, answered as a user would: the default printer, one copy.
    auto* minuteur = new QTimer(&fenetre);
    // The timer is armed before the print request because a modal dialog can hold the calling code
    // in its own event loop. The tick then answers the dialog from inside that loop.
    minuteur->setInterval(30);
    QObject::connect(minuteur, &QTimer::timeout, minuteur, [minuteur] {
        if (auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
            // Stopped before accepting, so no later tick can answer a second time.
            minuteur->stop();
            d->accept();
        }
    });
    minuteur->start();
    imprimer(e, "imprimer");
    ASSERT_TRUE(testsupport::attendre([&] { return !bureau.travaux().isEmpty(); }, 30000));
    const QByteArray recu = bureau.travaux().first();
    ASSERT_TRUE(recu.startsWith("%PDF"));
    const testpdf::LecturePdf l(recu);
    const QStringList lignes = l.lignes(1);
    // value() gives an empty string for a missing line, so a short page fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(lignes.value(0).trimmed(), QStringLiteral("CAVE DU PLATEAU"));
    EXPECT_EQ(lignes.value(1).trimmed(), QStringLiteral("Rue 12 - Dakar"));
    EXPECT_TRUE(lignes.value(2).endsWith(QStringLiteral("Recherche : \"Flag\"")));
    EXPECT_TRUE(l.texte().contains(QStringLiteral("%1 produit(s)").arg(filtres)));
    EXPECT_TRUE(l.texte().contains(QStringLiteral("Flag 33cl")));
    EXPECT_FALSE(l.texte().contains(QStringLiteral("Castel")));
    EXPECT_FALSE(dialogue());  // the waiting card is gone
}

TEST_F(ImpressionStock, LApercuEnregistreLeDocumentChoisi) {
    StockActuelScreen* e = ouvrirEcran();
    // The path has no extension on purpose: the checks below expect the file and the message to
    // carry ".pdf".
    const QString chemin = testsupport::dossierTemporaire() + QStringLiteral("/liste_stock");
    dialogues.fichierEnregistre = chemin;
    imprimer(e, "apercu");
    ApercuPdf* a = nullptr;
    // Each poll assigns the pointer again, so it is set and its document ready once the wait
    // succeeds.
    ASSERT_TRUE(testsupport::attendre([&] { return (a = fenetre.findChild<ApercuPdf*>()) && a->estPret(); }, 20000));
    EXPECT_EQ(a->carte()->width(), 900);
    EXPECT_FALSE(a->findChild<QToolButton*>(QStringLiteral("ApercuPdfEnregistrer")));
    QToolButton* telecharger = nullptr;
    for (QToolButton* b : a->findChildren<QToolButton*>())
        if (b->toolTip() == QStringLiteral("Enregistrer le PDF")) telecharger = b;
    ASSERT_TRUE(telecharger);
    telecharger->click();
    ASSERT_EQ(dialogues.nomsProposes.size(), 1);
    const QString propose = dialogues.nomsProposes.first();
    // Eight digits then four, as in stock_produits_20260316_0905.pdf; the real clock is used here,
    // so the pattern is checked and not the value.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^stock_produits_\\d{8}_\\d{4}\\.pdf$")).match(propose).hasMatch())
        << propose.toStdString();
    QFile f(chemin + QStringLiteral(".pdf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), a->octets());
    EXPECT_EQ(barre(), QStringLiteral("PDF enregistré : ") + chemin + QStringLiteral(".pdf"));
    EXPECT_EQ(testpdf::LecturePdf(a->octets()).pages(), 2);
}

}  // namespace
}  // namespace stockecrantest
