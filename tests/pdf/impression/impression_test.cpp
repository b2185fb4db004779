// The PDF printing plug-in against a real print spooler, direct printing and the preview.

#include "core/utils/police_pdf.h"
#include "core/widgets/apercu_pdf.h"
#include "core/widgets/imprimer_direct.h"
#include "pdf/impression/spouleur_cups.h"
#include "pdf/outils/lecture_pdf.h"
#include "pdf_printing/pdf_printing_plugin.h"
#include "platform/erreurs.h"
#include "platform/pdf/document.h"
#include "platform/plugins.h"
#include "platform/preferences.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/plugin_impression.h"
#include "tolvane/pdf_printing.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using testimpression::EcouteurImprimante;
using testimpression::SpouleurCups;
using testsupport::impressionPdf;

namespace {

// Builds the document afresh on each call. Tests that compare bytes call it once and keep the
// array, so they don't depend on two builds giving identical output.
QByteArray documentDeDeuxPages(const QString& titre = QStringLiteral("Relevé")) {
    pdf::Document d(pdf::FormatPage::a4(pdf::Orientation::Portrait, 40), themeDocument());
    d.ajouter(pdf::texte(titre, pdf::Style{.taille = 16, .gras = true}));
    // The two short lines would fit on one page. This break is what gives the preview test its
    // count of two.
    d.sautDePage();
    d.ajouter(pdf::texte(QStringLiteral("Deuxième page")));
    return d.generer();
}

// Accepts the next modal dialog of type T once it shows, after `preparer` has set it up.
template <class T>
void accepterDialogue(std::function<void(T*)> preparer = {}) {
    // Must be armed before the call that opens the dialog: that call blocks in the dialog's own
    // event loop, and this timer's ticks still run there. It looks every 30 ms until the active
    // modal widget is a T.
    auto* minuteur = new QTimer(qApp);
    minuteur->setInterval(30);
    QObject::connect(minuteur, &QTimer::timeout, minuteur, [minuteur, preparer] {
        if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before `preparer` and accept() run, since either may process events and let
            // another tick handle the same dialog again. Deletion is deferred because this lambda
            // is running from the timer's own signal.
            minuteur->stop();
            minuteur->deleteLater();
            if (preparer) preparer(d);
            static_cast<QDialog*>(d)->accept();  // QFileDialog keeps its accept() protected
        }
    });
    minuteur->start();
}

}  // namespace

// Each test starts from a spooler without queues.
class AvecSpouleur : public ::testing::Test {
protected:
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so the bodies can use
    // `spouleur_` without a null check. The invoice printer preference is cleared here because a
    // test may write it and leave it behind.
    void SetUp() override {
        spouleur_ = SpouleurCups::instance();
        if (!spouleur_) GTEST_SKIP() << "Impression non testée : " << SpouleurCups::raison().toStdString();
        spouleur_->viderFiles();
        preferences::supprimer(QStringLiteral("tp_facture_secondaire"));
    }
    // Waits until `e` has received `n` jobs.
    static bool recu(const EcouteurImprimante& e, int n = 1) {
        // The listener adds a job to its list only when the connection has ended, so a counted job
        // is complete. The count covers the listener's whole life: a second job in the same test
        // is awaited with n = 2, not 1.
        return testsupport::attendre([&] { return e.travaux().size() >= n; }, 20000);
    }
    // Borrowed from the process-wide singleton, which outlives each test. The fixture must not
    // delete it.
    SpouleurCups* spouleur_ = nullptr;
};

TEST_F(AvecSpouleur, LeGreffonListeLesImprimantesEtCelleParDefaut) {
    EcouteurImprimante bar, caisse;
    ASSERT_TRUE(spouleur_->ajouterFile(QStringLiteral("Bar"), bar.port()));
    // The default queue is added second and is still expected second, so being the default is
    // shown by the flag and doesn't move a printer to the front of the list.
    ASSERT_TRUE(spouleur_->ajouterFile(QStringLiteral("Caisse"), caisse.port(), true));
    QString erreur;
    const auto liste = impressionPdf()->printers(&erreur);
    EXPECT_TRUE(erreur.isEmpty()) << erreur.toStdString();
    ASSERT_EQ(liste.size(), 2);
    EXPECT_EQ(liste.at(0).name, QStringLiteral("Bar"));
    EXPECT_FALSE(liste.at(0).isDefault);
    EXPECT_EQ(liste.at(1).name, QStringLiteral("Caisse"));
    EXPECT_TRUE(liste.at(1).isDefault);
    EXPECT_EQ(impressionPdf()->defaultPrinter(), QStringLiteral("Caisse"));
}

TEST_F(AvecSpouleur, LesTravauxPdfEtBrutArriventOctetPourOctet) {
    EcouteurImprimante imprimante;
    ASSERT_TRUE(spouleur_->ajouterFile(QStringLiteral("Ticket"), imprimante.port()));
    const QByteArray pdf = documentDeDeuxPages();
    QString erreur;
    ASSERT_TRUE(impressionPdf()->printPdf(QStringLiteral("Ticket"), pdf, QStringLiteral("Relevé client"), &erreur))
        << erreur.toStdString();
    ASSERT_TRUE(recu(imprimante));
    EXPECT_EQ(imprimante.travaux().at(0), pdf);
    // ESC/POS: text in CP1252, a cut and the drawer pulse, with bytes a text job would spoil.
    const QByteArray escpos = QByteArray("\x1b@Caf\xe9 1 500\n\x1d\x56\x00\x1bp\x00\x19\xfa\r\n\x00\xff", 22);
    ASSERT_TRUE(
        impressionPdf()->printRaw(QStringLiteral("Ticket"), escpos, QStringLiteral("TOLVANE - Tiroir"), &erreur))
        << erreur.toStdString();
    // The PDF job is still in the listener's list, so the raw one is the second job, at index 1.
    ASSERT_TRUE(recu(imprimante, 2));
    EXPECT_EQ(imprimante.travaux().at(1), escpos);
}

// SetUp has removed the queues, so no printer of that name exists. An unknown name and an empty
// one are refused with different messages, and the second call must replace the text the first
// left in `erreur`.
TEST_F(AvecSpouleur, UneImprimanteInconnueEstRefuseeAvecSonNom) {
    QString erreur;
    EXPECT_FALSE(
        impressionPdf()->printPdf(QStringLiteral("Cuisine"), documentDeDeuxPages(), QStringLiteral("x"), &erreur));
    EXPECT_EQ(erreur, QStringLiteral("Imprimante introuvable : « Cuisine »."));
    EXPECT_FALSE(impressionPdf()->printRaw(QString(), "x", QStringLiteral("x"), &erreur));
    EXPECT_EQ(erreur, QStringLiteral("Aucune imprimante choisie."));
}

TEST_F(AvecSpouleur, UnServiceDImpressionInjoignableEstSignale) {
    // A thread of its own, so that the print system reads the server address afresh.
    QList<tolvane::PrinterInfo> liste{{QStringLiteral("x"), false}};
    QString erreur;
    // The spooler's start stored its own socket path in this variable, and later tests find it
    // through there. The value is therefore saved and put back.
    const QByteArray avant = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", "/tmp/tolvane-aucun-spouleur.sock");
    // Joining at once keeps the captured references valid and makes sure the call has finished
    // before the variable is restored.
    std::thread([&] { liste = impressionPdf()->printers(&erreur); }).join();
    qputenv("CUPS_SERVER", avant);
    // The list was seeded with one entry, so finding it empty shows that the result came from the
    // call.
    EXPECT_TRUE(liste.isEmpty());
    EXPECT_TRUE(erreur.startsWith(QStringLiteral("Le service d'impression ne répond pas : "))) << erreur.toStdString();
}

// One row of the table below. `nom` becomes the end of the test's name, so it must be unique and
// made of characters GoogleTest accepts there. `facture` is the invoice printer asked for, and an
// empty `choisie` means that no printer is expected.
struct CasChoix {
    const char* nom;
    QList<tolvane::PrinterInfo> imprimantes;
    QString facture;
    QString choisie;
};

// Needs no spooler: the choice depends only on the list and the name passed in, so these cases
// also run where cupsd can't start.
class ChoixDeLImprimante : public ::testing::TestWithParam<CasChoix> {};

TEST_P(ChoixDeLImprimante, LaRegleDuPoste) {
    EXPECT_EQ(choisirImprimante(GetParam().imprimantes, GetParam().facture), GetParam().choisie);
}

namespace {
// The default sits in the middle, so a result of "Caisse" can't be mistaken for a fallback to the
// first or last entry.
const QList<tolvane::PrinterInfo> kTrois{
    {QStringLiteral("A4-Bureau"), false}, {QStringLiteral("Caisse"), true}, {QStringLiteral("Factures"), false}};
// Without a default, the expected fallback is the first entry.
const QList<tolvane::PrinterInfo> kSansDefaut{{QStringLiteral("A4-Bureau"), false},
                                              {QStringLiteral("Factures"), false}};
}  // namespace

// The order of preference is the invoice printer if installed, then the default, then the first in
// the list, then an empty name. The match is case-sensitive: "factures" doesn't find "Factures"
// and falls back to the default, "Caisse".
INSTANTIATE_TEST_SUITE_P(
    Regles, ChoixDeLImprimante,
    ::testing::Values(CasChoix{"FactureInstallee", kTrois, QStringLiteral("Factures"), QStringLiteral("Factures")},
                      CasChoix{"FactureDAutreCasse", kTrois, QStringLiteral("factures"), QStringLiteral("Caisse")},
                      CasChoix{"FactureAbsente", kTrois, QStringLiteral("Cuisine"), QStringLiteral("Caisse")},
                      CasChoix{"SansFacture", kTrois, QString(), QStringLiteral("Caisse")},
                      CasChoix{"NiDefautNiFacture", kSansDefaut, QString(), QStringLiteral("A4-Bureau")},
                      CasChoix{"AucuneImprimante", {}, QStringLiteral("Factures"), QString()}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(AvecSpouleur, ImprimerDirectVaSurLImprimanteDesFacturesDuPosteEnA4ParDefaut) {
    EcouteurImprimante caisse, factures;
    // The default queue is deliberately not the invoice one, so a job that ignored the preference
    // would reach the wrong listener and be noticed.
    ASSERT_TRUE(spouleur_->ajouterFile(QStringLiteral("Caisse"), caisse.port(), true));
    ASSERT_TRUE(spouleur_->ajouterFile(QStringLiteral("Factures"), factures.port()));
    preferences::ecrire(QStringLiteral("tp_facture_secondaire"), QStringLiteral("Factures"));
    QWidget ecran;
    ecran.show();
    std::optional<pdf::FormatPage> recuFormat;
    QByteArray envoye;
    std::optional<ResultatImpressionDirecte> resultat;
    imprimerDirect(
        &ecran, QStringLiteral("HistoriqueCaisse_01-05-2024_31-05-2024"),
        [&](const pdf::FormatPage& f) {
            recuFormat = f;
            envoye = documentDeDeuxPages();
            return envoye;
        },
        {.impression = impressionPdf()}, [&](const ResultatImpressionDirecte& r) { resultat = r; });
    // Both callbacks write to locals of this test by reference, so the result has to arrive before
    // the checks and before the scope ends.
    ASSERT_TRUE(testsupport::attendre([&] { return resultat.has_value(); }, 20000));
    EXPECT_TRUE(resultat->imprime) << resultat->erreur.toStdString();
    EXPECT_EQ(resultat->imprimante, QStringLiteral("Factures"));
    ASSERT_TRUE(recu(factures));
    EXPECT_EQ(factures.travaux().at(0), envoye);
    EXPECT_TRUE(caisse.travaux().isEmpty());
    ASSERT_TRUE(recuFormat);
    EXPECT_EQ(*recuFormat, pdf::FormatPage::a4(pdf::Orientation::Portrait, pdf::FormatPage::mm(20)));
    // Sizes are in points, 72 to the inch: 210 mm × 72 / 25.4 = 595.28 for the A4 width, and 20 mm
    // × 72 / 25.4 = 56.69 for the margin.
    EXPECT_NEAR(recuFormat->taille().width(), 595.28, 0.01);
    EXPECT_NEAR(recuFormat->marges().left(), 56.69, 0.01);
}

TEST_F(AvecSpouleur, SansAucuneImprimanteUnAvertissementEtRienDImprime) {
    QWidget ecran;
    ecran.show();
    // Atomic, so the count holds whichever thread the builder is called on.
    std::atomic<int> construits{0};
    int fins = 0;
    imprimerDirect(
        &ecran, QStringLiteral("Liste"),
        [&](const pdf::FormatPage&) {
            ++construits;
            return QByteArray();
        },
        {.impression = impressionPdf()},
        [&](const ResultatImpressionDirecte& r) {
            ++fins;
            // Not printed with an empty error is how the result reports that there was no printer.
            // The message box has already told the user, so the caller has no text to show.
            EXPECT_FALSE(r.imprime);
            EXPECT_TRUE(r.erreur.isEmpty());
        });
    QMessageBox* boite = nullptr;
    // The condition both stores the box and tests it, so `boite` is not null once the wait
    // succeeds.
    ASSERT_TRUE(testsupport::attendre(
        [&] { return (boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())); }, 20000));
    EXPECT_EQ(boite->windowTitle(), QStringLiteral("Impression impossible"));
    EXPECT_EQ(boite->text(), QStringLiteral("Aucune imprimante détectée."));
    EXPECT_EQ(boite->icon(), QMessageBox::Warning);
    ASSERT_EQ(boite->buttons().size(), 1);
    EXPECT_EQ(boite->buttons().first()->text(), QStringLiteral("OK"));
    EXPECT_EQ(fins, 0);  // not before the dialog closes
    QTest::mouseClick(boite->buttons().first(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::attendre([&] { return fins == 1; }));
    // Lets pending work finish before counting again, so that a second call of the end callback
    // would be seen.
    testsupport::attendreRepos();
    EXPECT_EQ(fins, 1);
    // The printer is looked for before the document is built, so with none installed the builder
    // isn't run.
    EXPECT_EQ(construits, 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(AvecSpouleur, SansImprimanteNiEcranOuvertRienNeSAffiche) {
    // Allocated on the heap because the test destroys it itself, in the middle of the operation.
    auto* ecran = new QWidget;
    ecran->show();
    bool fini = false;
    imprimerDirect(
        ecran, QStringLiteral("Liste"), [](const pdf::FormatPage&) { return QByteArray(); },
        {.impression = impressionPdf()}, [&](const ResultatImpressionDirecte&) { fini = true; });
    delete ecran;                                    // the screen closes while the printers are listed
    ASSERT_TRUE(testsupport::attendreRepos(20000));  // the listing ends and is dropped
    EXPECT_FALSE(fini);
    // Looks through the top-level widgets and not just the active modal one, so a box that is
    // hidden or not modal would be found too.
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<QMessageBox*>(w), nullptr);
}

TEST_F(AvecSpouleur, UnConstructeurQuiEchoueRevientAvecSonMessage) {
    EcouteurImprimante caisse;
    ASSERT_TRUE(spouleur_->ajouterFile(QStringLiteral("Caisse"), caisse.port(), true));
    std::optional<ResultatImpressionDirecte> resultat;
    // A null screen is accepted here. The default printer exists, so the operation gets as far as
    // the builder, whose exception must come back as the result's error text and not escape.
    imprimerDirect(
        nullptr, QStringLiteral("Liste"),
        [](const pdf::FormatPage&) -> QByteArray { throw ErreurMetier(QStringLiteral("Configuration illisible")); },
        {.impression = impressionPdf()}, [&](const ResultatImpressionDirecte& r) { resultat = r; });
    ASSERT_TRUE(testsupport::attendre([&] { return resultat.has_value(); }, 20000));
    EXPECT_FALSE(resultat->imprime);
    EXPECT_EQ(resultat->erreur, QStringLiteral("Configuration illisible"));
    testsupport::attendreRepos();
    // Stricter than an empty job list: it also catches a connection that was opened but hasn't yet
    // delivered a finished job.
    EXPECT_FALSE(caisse.contacte());
    EXPECT_TRUE(caisse.travaux().isEmpty());
}

TEST_F(AvecSpouleur, LaBoiteDImpressionDuSystemeEnvoieLeDocumentTelQuel) {
    EcouteurImprimante caisse;
    ASSERT_TRUE(spouleur_->ajouterFile(QStringLiteral("Caisse"), caisse.port(), true));
    const QByteArray pdf = documentDeDeuxPages();
    // Armed first, because printWithDialog returns only after the dialog has closed. The dialog is
    // accepted untouched, so the job goes to the only queue, which is also the default.
    accepterDialogue<QPrintDialog>();
    QString erreur;
    EXPECT_TRUE(impressionPdf()->printWithDialog(nullptr, pdf, QStringLiteral("Document"), &erreur))
        << erreur.toStdString();
    ASSERT_TRUE(recu(caisse));
    EXPECT_EQ(caisse.travaux().at(0), pdf);
}

// The preview over a window of 1000 × 800.
class Apercu : public ::testing::Test {
protected:
    void SetUp() override {
        fenetre_.resize(1000, 800);
        fenetre_.show();
    }
    // Replaces whatever `impression` the options carried with the real plug-in. The preview is
    // opened from the button, not the window, and `fermetures_` counts the calls of its closing
    // callback.
    ApercuPdf* ouvrir(ConstructeurPdf c, OptionsApercuPdf options = {}) {
        options.impression = impressionPdf();
        ApercuPdf* a = ouvrirApercuPdf(&bouton_, std::move(c), QStringLiteral("BonCommande_12.pdf"),
                                       QStringLiteral("Bon de commande fournisseur n° 12 — Brasseries du Cameroun"),
                                       std::move(options), [this] { ++fermetures_; });
        return a;
    }
    QWidget fenetre_;
    // Must stay declared after `fenetre_`. Members are destroyed in reverse order, so the button
    // goes first and leaves its parent. The other way round, the window would try to delete a
    // child that is a member and not on the heap.
    QWidget bouton_{&fenetre_};
    int fermetures_ = 0;
};

TEST_F(Apercu, LaCarteSePoseAuMilieuEtMontreLesPages) {
    const QByteArray pdf = documentDeDeuxPages();
    QPointer<ApercuPdf> a = ouvrir([pdf] { return pdf; });
    ASSERT_TRUE(testsupport::attendre([&] { return a && a->estPret(); }, 20000)) << a->message().toStdString();
    EXPECT_EQ(a->parentWidget(), &fenetre_);
    EXPECT_EQ(a->geometry(), fenetre_.rect());
    // The card is 720 wide and centred, (1000 - 720) / 2 = 140, with 16 kept above and below: 800
    // - 2 × 16 = 768.
    EXPECT_EQ(a->carte()->geometry(), QRect(140, 16, 720, 768));
    EXPECT_EQ(a->pages(), 2);
    EXPECT_EQ(a->octets(), pdf);
    const auto fermer = a->findChild<QToolButton*>(QStringLiteral("ApercuPdfFermer"));
    ASSERT_TRUE(fermer);
    EXPECT_EQ(fermer->toolTip(), QStringLiteral("Fermer"));
    fenetre_.resize(500, 600);
    QCoreApplication::processEvents();
    // Too narrow for 720, so the 16 margin applies on every side: 500 - 32 = 468 and 600 - 32 =
    // 568.
    EXPECT_EQ(a->carte()->geometry(), QRect(16, 16, 468, 568));
    const QString dossier = qEnvironmentVariable("TOLVANE_PDF_ECHANTILLONS");
    // Saves a picture of the preview only when the variable names a folder. The window first gets
    // its full size back, as the check above shrank it.
    if (!dossier.isEmpty()) {
        fenetre_.resize(1000, 800);
        testsupport::attendreRepos();
        fenetre_.grab().save(dossier + QStringLiteral("/apercu.png"));
    }
}

TEST_F(Apercu, UnClicACoteFermeEtUnClicDedansNon) {
    QPointer<ApercuPdf> a = ouvrir([] { return documentDeDeuxPages(); });
    ASSERT_TRUE(testsupport::attendre([&] { return a && a->estPret(); }, 20000));
    // The event goes straight to the preview and not to a child, so the position alone decides.
    // The card's centre is (499, 399), which makes this point (499, 99), inside the card near its
    // top.
    QTest::mouseClick(a, Qt::LeftButton, {}, a->carte()->geometry().center() - QPoint(0, 300));
    EXPECT_EQ(fermetures_, 0);
    // The card starts at x = 140, so x = 40 is beside it.
    QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(40, 400));
    EXPECT_EQ(fermetures_, 1);
    // A deferred deletion isn't carried out by itself while the test body runs outside an event
    // loop, so it is delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(a.isNull());
}

TEST_F(Apercu, SansFermetureParClicACoteSeulLeBoutonFerme) {
    // There is no wait for the pages here: both clicks are made right after opening, whether or
    // not the document is ready.
    QPointer<ApercuPdf> a = ouvrir([] { return documentDeDeuxPages(); }, {.fermerEnCliquantDehors = false});
    QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(40, 400));
    EXPECT_EQ(fermetures_, 0);
    QTest::mouseClick(a->findChild<QToolButton*>(QStringLiteral("ApercuPdfFermer")), Qt::LeftButton);
    EXPECT_EQ(fermetures_, 1);
}

TEST_F(Apercu, UnDocumentQuiNeSeConstruitPasAfficheSonErreur) {
    QPointer<ApercuPdf> a =
        ouvrir([]() -> QByteArray { throw ErreurMetier(QStringLiteral("Police illisible : arial.ttf")); });
    QString echec;
    // Connected once the preview is already open, which works because the failure is reported
    // later, from the event loop. A signal sent during the opening would be missed and the wait
    // below would time out.
    QObject::connect(a, &ApercuPdf::echec, [&](const QString& m) { echec = m; });
    ASSERT_TRUE(testsupport::attendre([&] { return !echec.isEmpty(); }, 20000));
    EXPECT_EQ(a->message(), QStringLiteral("Erreur lors de la génération du PDF : Police illisible : arial.ttf"));
    // There are no bytes to print here. When only the page library is absent, the document exists
    // and the button stays enabled.
    EXPECT_FALSE(a->findChild<QToolButton*>(QStringLiteral("ApercuPdfImprimer"))->isEnabled());
}

TEST_F(Apercu, EnregistrerEcritLeDocumentSousLeNomChoisi) {
    const QByteArray pdf = documentDeDeuxPages();
    QPointer<ApercuPdf> a = ouvrir([pdf] { return pdf; });
    ASSERT_TRUE(testsupport::attendre([&] { return a && a->estPret(); }, 20000));
    // Given without an extension on purpose: the file is expected below under this name with
    // ".pdf" added.
    const QString chemin = testsupport::dossierTemporaire() + QStringLiteral("/copie-bon");
    QString propose;
    accepterDialogue<QFileDialog>([&](QFileDialog* d) {
        // Read before the name is replaced, to keep the file name the preview proposed.
        propose = d->selectedFiles().value(0);
        // Typed as a user would: selectFile() settles only once the folder has been read.
        auto* nom = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // A failed assertion leaves only this lambda. The dialog is still accepted afterwards, so
        // the test doesn't hang.
        ASSERT_TRUE(nom);
        nom->setText(chemin);
    });
    // The click returns only after the dialog has been accepted and the file written, so the
    // checks below need no wait.
    QTest::mouseClick(a->findChild<QToolButton*>(QStringLiteral("ApercuPdfEnregistrer")), Qt::LeftButton);
    EXPECT_TRUE(propose.endsWith(QStringLiteral("/BonCommande_12.pdf"))) << propose.toStdString();
    QFile f(chemin + QStringLiteral(".pdf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << a->message().toStdString();
    EXPECT_EQ(f.readAll(), pdf);
    EXPECT_EQ(a->message(), QStringLiteral("PDF enregistré."));
}

TEST_F(Apercu, LesActionsDeLAppelantRecoiventLeDocument) {
    const QByteArray pdf = documentDeDeuxPages();
    QByteArray recu;
    OptionsApercuPdf o;
    o.enregistrer = false;
    o.actions.push_back({QIcon(), QStringLiteral("Exporter"), QStringLiteral("Exporter le PDF"),
                         [&](QWidget*, const QByteArray& b) { recu = b; }});
    QPointer<ApercuPdf> a = ouvrir([pdf] { return pdf; }, o);
    ASSERT_TRUE(testsupport::attendre([&] { return a && a->estPret(); }, 20000));
    // With saving turned off the button doesn't exist at all, rather than being disabled.
    EXPECT_EQ(a->findChild<QToolButton*>(QStringLiteral("ApercuPdfEnregistrer")), nullptr);
    QToolButton* exporter = nullptr;
    // The caller's action is found by its text, unlike the preview's own buttons, which have
    // object names.
    for (QToolButton* b : a->findChildren<QToolButton*>())
        if (b->text() == QStringLiteral("Exporter")) exporter = b;
    ASSERT_TRUE(exporter);
    QTest::mouseClick(exporter, Qt::LeftButton);
    EXPECT_EQ(recu, pdf);
}

// The orientation switch: the document's own at first, and the print dialog opens on the one chosen.
class ApercuAvecSpouleur : public AvecSpouleur {
protected:
    QWidget fenetre_;
};

TEST_F(ApercuAvecSpouleur, LInterrupteurDOrientationOuvreLImpressionSurLOrientationChoisie) {
    EcouteurImprimante caisse;
    ASSERT_TRUE(spouleur_->ajouterFile(QStringLiteral("Caisse"), caisse.port(), true));
    fenetre_.resize(1000, 800);
    fenetre_.show();
    pdf::Document paysage(pdf::FormatPage::a4(pdf::Orientation::Paysage), themeDocument());
    paysage.ajouter(pdf::texte(QStringLiteral("Relevé en paysage")));
    // Each round pairs a document with its expected starting state, false for portrait and true
    // for landscape, so the switch is tried in both directions.
    for (const auto& [octets, depart] : {std::pair{documentDeDeuxPages(), false}, std::pair{paysage.generer(), true}}) {
        const QByteArray pdf = octets;
        OptionsApercuPdf options;
        options.impression = impressionPdf();
        QPointer<ApercuPdf> a = ouvrirApercuPdf(
            &fenetre_, [pdf] { return pdf; }, QStringLiteral("Releve.pdf"), QStringLiteral("Relevé"), options);
        ASSERT_TRUE(testsupport::attendre([&] { return a && a->estPret(); }, 20000));
        auto* interrupteur = a->findChild<QToolButton*>(QStringLiteral("ApercuPdfOrientation"));
        ASSERT_TRUE(interrupteur);
        EXPECT_EQ(a->paysage(), depart);
        EXPECT_EQ(interrupteur->text(), depart ? QStringLiteral("Paysage") : QStringLiteral("Portrait"));
        QTest::mouseClick(interrupteur, Qt::LeftButton);
        EXPECT_EQ(a->paysage(), !depart);
        // Stays empty if no print dialog opened, which the assertion after the click tells apart
        // from a wrong orientation.
        std::optional<QPageLayout::Orientation> vue;
        accepterDialogue<QPrintDialog>([&](QPrintDialog* d) { vue = d->printer()->pageLayout().orientation(); });
        // Blocks until the timer has accepted the dialog, so `vue` is already filled when the
        // click returns.
        QTest::mouseClick(a->findChild<QToolButton*>(QStringLiteral("ApercuPdfImprimer")), Qt::LeftButton);
        ASSERT_TRUE(vue);
        // One click reversed the starting state, so the portrait document opens the dialog in
        // landscape and the landscape one in portrait.
        EXPECT_EQ(*vue, depart ? QPageLayout::Portrait : QPageLayout::Landscape);
        a->fermer();
    }
    // Both rounds accepted their dialog, so two jobs must arrive. Only their number is checked,
    // not their bytes.
    ASSERT_TRUE(recu(caisse, 2));
}
