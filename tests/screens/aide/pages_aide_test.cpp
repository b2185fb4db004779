// The help module's pages as the router builds them, the contact entries and what they open, and the
// pages drawn in both themes (a theme switch repaints them without a rebuild).

#include "core/theme/app_theme.h"
#include "core/widgets/barre_message.h"
#include "main/tolvane_app.h"
#include "platform/code_qr.h"
#include "platform/plugins.h"
#include "screens/aide/a_propos_screen.h"
#include "screens/aide/contact_screen.h"
#include "screens/aide/manuel_screen.h"
#include "screens/shared/qr_scanner_screen.h"
#include "screens/shared/source_images.h"
#include "screens/dashboard/module_routes.h"
#include "services_de_test.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/environnement_test.h"
#include "support/installation_test.h"
#include "support/rendu.h"
#include "tolvane/url_launcher.h"

#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Checks the help module's pages from the route to the pixels: which page each tab builds, which
// link each contact entry opens, and whether the colours follow a theme switch. The Contact
// fixture writes the installation file and registers a recording launcher before any page is
// built, and the tests compare the recorded links with those settings. The last test asserts
// nothing and only draws the code scanner for the kept pictures. Theme, application version,
// installation file and plugin registry are shared by the process, so they are put back
// afterwards.
class Lanceur : public tolvane::UrlLauncherPlugin {
public:
    // Set to false, it plays a system that cannot open the link; the address is recorded either
    // way.
    bool reussit = true;
    QStringList ouverts;
    bool canLaunch(const QString&) const override { return true; }
    bool launch(const QString& url, QString*) override {
        ouverts << url;
        return reussit;
    }
    bool openFolder(const QString&, QString*) override { return false; }
};

TEST(RoutesAide, ChaqueOngletConstruitSaPage) {
    struct {
        int tab;
        const char* classe;
        const char* cle;
    } cas[] = {{0, "ManuelScreen", "nav_13_0_2"},
               {1, "ContactScreen", "nav_13_1_2"},
               {2, "AProposScreen", "nav_13_2_2"},
               {7, "ManuelScreen", "nav_13_0_2"}};
    for (const auto& c : cas) {
        // The tab and the last argument both end up in the page's key: tab 1 with 2 gives
        // nav_13_1_2. Tab 7 does not exist and falls back to the first tab, key included.
        const PageRoute p = resoudreRoute(13, c.tab, 2);
        ASSERT_EQ(p.genre, PageRoute::Genre::ecran) << c.tab;
        ASSERT_TRUE(p.route->fabrique) << c.classe;
        EXPECT_EQ(p.route->droit, 0);
        EXPECT_EQ(p.cle, QString::fromLatin1(c.cle));
        // The factory returns a plain QWidget that the test owns, so the class is checked by its
        // run-time name.
        std::unique_ptr<QWidget> w(p.route->fabrique(ServicesDeTest{}, p.cle));
        EXPECT_STREQ(w->metaObject()->className(), c.classe);
        EXPECT_EQ(w->property("cle").toString(), p.cle);
    }
}

class Contact : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::ecrireFichierInstallation(R"({"support_telephone": "+225 27 22 40 00 00",
            "support_email": "support@tolvane.ci", "support_site": "https://www.tolvane.ci/"})"));
        plugins::enregistrer(tolvane::UrlLauncherPlugin::kName, &lanceur);
        fenetre.resize(900, 700);
    }
    void TearDown() override {
        plugins::enregistrer(tolvane::UrlLauncherPlugin::kName, nullptr);
        testsupport::effacerFichierInstallation();
    }
    Lanceur lanceur;
    // Declared after the launcher and so destroyed before it, along with the pages the tests
    // create as its children.
    QWidget fenetre;
};

// The one telephone setting feeds two entries. "+225 27 22 40 00 00" loses its spaces for
// tel:+2252722400000, and its plus sign as well for wa.me/2252722400000.
TEST_F(Contact, ChaqueEntreeOuvreSonLien) {
    const QList<EntreeContact> e = entreesContact();
    ASSERT_EQ(e.size(), 4);
    EXPECT_EQ(e[0].valeur, QStringLiteral("+225 27 22 40 00 00"));
    EXPECT_EQ(e[3].valeur, QStringLiteral("www.tolvane.ci"));  // the scheme is not shown
    auto* page = new ContactScreen(QStringLiteral("nav_13_1_0"), &fenetre);
    page->resize(fenetre.size());
    fenetre.show();
    // A real tap on each panel.
    for (int i = 0; i < 4; ++i) QTest::mouseClick(page->entree(i), Qt::LeftButton);
    EXPECT_EQ(lanceur.ouverts,
              (QStringList{QStringLiteral("https://wa.me/2252722400000"), QStringLiteral("mailto:support@tolvane.ci"),
                           QStringLiteral("tel:+2252722400000"), QStringLiteral("https://www.tolvane.ci/")}));
    // A link that opens leaves no message bar.
    EXPECT_EQ(BarreMessage::courante(&fenetre), nullptr);
}

TEST_F(Contact, RienPourOuvrirLeDit) {
    auto* page = new ContactScreen(QStringLiteral("nav_13_1_0"), &fenetre);
    fenetre.show();
    lanceur.reussit = false;
    // In the order of entreesContact(), since the index picks both the entry and the name expected
    // in the message.
    const char* noms[] = {"WhatsApp", "Email", "téléphone", "Site web"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(page->activer(i));
        ASSERT_NE(BarreMessage::courante(&fenetre), nullptr);
        EXPECT_EQ(BarreMessage::courante(&fenetre)->texte(),
                  QStringLiteral("Impossible d'ouvrir ") + QString::fromUtf8(noms[i]));
    }
    plugins::enregistrer(tolvane::UrlLauncherPlugin::kName, nullptr);  // no launcher at all
    EXPECT_FALSE(page->activer(1));
    // The bar last spoke of "Site web", so reading "Email" here proves that a new message was
    // shown.
    EXPECT_EQ(BarreMessage::courante(&fenetre)->texte(), QStringLiteral("Impossible d'ouvrir Email"));
}

// A "?bcc=" in the address would add recipients to the mailto link, and the site is not https, so
// both entries get an empty link. The missing telephone reads "Non configuré". Activating an entry
// without a link fails before the launcher is called.
TEST_F(Contact, UnReglageDouteuxNOuvreRien) {
    ASSERT_TRUE(testsupport::ecrireFichierInstallation(R"({"support_email": "a@b.ci?bcc=tous@x.ci",
        "support_site": "http://www.tolvane.ci"})"));
    const QList<EntreeContact> e = entreesContact();
    EXPECT_TRUE(e[1].lien.isEmpty());
    EXPECT_TRUE(e[3].lien.isEmpty());
    EXPECT_EQ(e[0].valeur, QStringLiteral("Non configuré"));
    EXPECT_TRUE(e[0].lien.isEmpty());
    auto* page = new ContactScreen(QStringLiteral("nav_13_1_0"), &fenetre);
    fenetre.show();
    EXPECT_FALSE(page->activer(3));
    EXPECT_TRUE(lanceur.ouverts.isEmpty());
}

// Every page drawn in both themes; the title bar follows the theme without being rebuilt. With
// TOLVANE_CAPTURES=<folder> the pictures are kept there.
TEST(ThemesAide, LesPagesSuiventLeTheme) {
    QCoreApplication::setApplicationVersion(QStringLiteral("3.6.0+9"));
    // The title bar has its own colour on each page in the light theme, while the dark theme uses
    // the same one for all three.
    struct Page {
        const char* nom;
        std::function<QWidget*()> faire;
        QColor barreClaire;
    } pages[] = {
        {"manuel", [] { return new ManuelScreen(QStringLiteral("k")); }, QColor(0x2C, 0x3E, 0x50)},
        {"contact", [] { return new ContactScreen(QStringLiteral("k")); }, QColor(0x00, 0x79, 0x6B)},
        {"a_propos", [] { return new AProposScreen(QStringLiteral("k")); }, QColor(0x37, 0x47, 0x4F)},
    };
    for (const Page& p : pages) {
        // Each page is built in the light theme, so its dark picture can only come from repainting
        // the same widget.
        TolvaneApp::appliquerTheme(false);
        std::unique_ptr<QWidget> w(p.faire());
        w->resize(1000, 760);
        w->show();
        testsupport::attendreRepos();
        // Toggled once, before the loop, so that both themes draw the manual with its first tile
        // in the same state.
        if (auto* m = qobject_cast<ManuelScreen*>(w.get())) m->basculerTuile(0);
        for (bool sombre : {false, true}) {
            TolvaneApp::appliquerTheme(sombre);
            testsupport::attendreRepos();
            const QImage img = w->grab().toImage();
            // Pixel (6, 6) falls in the title bar, and the one sampled next, 4 pixels from the
            // bottom, in the page's background.
            EXPECT_EQ(QColor(img.pixel(6, 6)), sombre ? QColor(0x1C, 0x2B, 0x3A) : p.barreClaire) << p.nom;
            EXPECT_EQ(QColor(img.pixel(6, img.height() - 4)),
                      sombre ? QColor(0x0F, 0x19, 0x23) : QColor(0xF5, 0xF6, 0xFA))
                << p.nom;
            if (testsupport::capturesDemandees())
                testsupport::capturer(
                    img, QStringLiteral("%1_%2").arg(QString::fromLatin1(p.nom), sombre ? u"sombre" : u"clair"));
        }
    }
    TolvaneApp::appliquerTheme(false);
    QCoreApplication::setApplicationVersion(QString());
}

// The scanner drawn over a window, with a frame, a banner and the close button; and without camera.
TEST(ThemesAide, ScannerDessine) {
    // Skipped unless pictures are asked for, as it checks nothing.
    if (!testsupport::capturesDemandees()) GTEST_SKIP() << "captures seulement";
    QWidget fenetre;
    fenetre.resize(900, 640);
    fenetre.show();
    auto* source = new SourceFichiers;
    auto* page = QrScannerScreen::ouvrirContinu(
        &fenetre, QStringLiteral("Scanner les produits"), QStringLiteral("Visez le code-barre du produit"),
        [](const QString& c, QrScannerScreen::Reponse r) { r(QStringLiteral("Ajouté : ") + c, true); }, source);
    QImage cadre(1280, 720, QImage::Format_RGB32);
    cadre.fill(QColor(0x55, 0x60, 0x66));
    {
        // The painter has its own block so that it has finished with the image before it is saved.
        QPainter p(&cadre);
        p.drawImage(540, 260, CodeQr(QStringLiteral("5449000000996")).image(5));
    }
    const QString chemin = testsupport::dossierTemporaire() + QStringLiteral("/cadre.png");
    cadre.save(chemin);
    source->envoyer(chemin);
    // The banner appears once the code has been read from the frame and the handler has answered,
    // so the picture is taken after that.
    testsupport::attendre([&] { return page->banniereVisible(); });
    testsupport::attendreRepos();
    testsupport::capturer(fenetre, QStringLiteral("scanner_continu"));
    // Closed before the next page opens over the same window, so that the second picture shows
    // only that one.
    page->fermer();
    // This page uses the real camera library instead of picture files, so what it draws depends on
    // the machine.
    auto* sans =
        QrScannerScreen::ouvrirSimple(&fenetre, QStringLiteral("Scanner un code-barre"), QStringLiteral("Visez"), {},
                                      new SourceCamera(nullptr, QStringLiteral(TOLVANE_CAMERA_SO)));
    testsupport::attendreRepos();
    testsupport::capturer(fenetre, QStringLiteral("scanner_sans_camera"));
    sans->fermer();
}

}  // namespace
