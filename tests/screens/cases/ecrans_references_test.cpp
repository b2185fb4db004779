// The faces a user sees, rendered and compared with the reference pictures of tests/data/ecrans
// (a small tolerance for antialiasing). TOLVANE_ECRIRE_REFERENCES=1 writes them anew; with
// TOLVANE_CAPTURES=<folder> each picture is kept there too.

#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "faux_session.h"
#include "main/tolvane_app.h"
#include "screens/auth/login_screen.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/shared/widgets/app_menu_bar.h"
#include "services/commun/database_service.h"
#include "services_de_test.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/environnement_test.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace {

void figer(QWidget* w) {
    for (auto* h : w->findChildren<HorlogeBarre*>()) h->hide();  // the clock would differ at every run
    testsupport::attendreRepos();
}

// Share of pixels farther than 40 (sum of channels) from the reference.
double ecart(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 1.0;
    qint64 loin = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 40)
                ++loin;
        }
    return double(loin) / (double(a.width()) * a.height());
}

void comparer(QWidget* w, const QString& nom) {
    const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (qEnvironmentVariableIsSet("TOLVANE_CAPTURES")) {
        QDir().mkpath(qEnvironmentVariable("TOLVANE_CAPTURES"));
        image.save(qEnvironmentVariable("TOLVANE_CAPTURES") + QLatin1Char('/') + nom + QStringLiteral(".png"));
    }
    const QString chemin = testsupport::dossierDonnees() + QStringLiteral("/ecrans/") + nom + QStringLiteral(".png");
    if (qEnvironmentVariableIsSet("TOLVANE_ECRIRE_REFERENCES")) {
        QDir().mkpath(QFileInfo(chemin).path());
        ASSERT_TRUE(image.save(chemin));
        return;
    }
    const QImage reference(chemin);
    ASSERT_FALSE(reference.isNull()) << "référence absente : " << chemin.toStdString();
    const double e = ecart(image, reference.convertToFormat(QImage::Format_RGB32));
    if (e > 0.02) image.save(testsupport::dossierTemporaire() + QStringLiteral("/") + nom + QStringLiteral(".png"));
    EXPECT_LE(e, 0.02) << nom.toStdString() << " : " << e * 100 << " % des pixels diffèrent";
}

TEST(EcransReference, ConnexionSansIdentifiants) {
    TolvaneApp::appliquerTheme(false);
    DatabaseService db;
    db.init(std::nullopt);
    FauxSession s;
    QWidget fenetre;
    fenetre.resize(480, 600);
    ServicesDeTest sv;
    sv.session = &s;
    sv.db = &db;
    LoginScreen e(sv, &fenetre);
    e.resize(480, 600);
    fenetre.show();
    figer(&fenetre);
    comparer(&fenetre, QStringLiteral("connexion_identifiants_introuvables"));
}

struct PagePrincipale {
    QWidget fenetre;
    FauxSession s;
    ServicesDeTest sv;
    std::unique_ptr<DashboardScreen> d;
    PagePrincipale(QSize taille, bool sombre) {
        sv.session = &s;
        TolvaneApp::appliquerTheme(sombre);
        s.boutique = QStringLiteral("Cave du Plateau");
        s.connecterComme(QStringLiteral("admin"));
        fenetre.resize(taille);
        d = std::make_unique<DashboardScreen>(
            sv, sombre, [] {}, &fenetre);
        d->resize(taille);
        fenetre.show();
    }
    ~PagePrincipale() { TolvaneApp::appliquerTheme(false); }
};

TEST(EcransReference, PagePrincipaleLargeClaire) {
    PagePrincipale p({1280, 800}, false);
    p.d->naviguerVers(10, 2);
    figer(&p.fenetre);
    comparer(&p.fenetre, QStringLiteral("page_principale_1280_claire"));
}

TEST(EcransReference, PagePrincipaleSombreMenuOuvert) {
    PagePrincipale p({1280, 800}, true);
    p.d->barreMenu()->bouton(3)->click();
    figer(&p.fenetre);
    comparer(&p.fenetre, QStringLiteral("page_principale_1280_sombre_menu_caisse"));
}

TEST(EcransReference, PageEtroiteTiroirOuvert) {
    PagePrincipale p({600, 760}, false);
    p.d->naviguerVers(11, 0);
    p.d->ouvrirTiroir();
    // The drawer slides in: wait until it stands at its place, however loaded the machine is.
    ASSERT_TRUE(testsupport::attendre(
        [&] {
            auto* t = p.fenetre.findChild<QWidget*>(QStringLiteral("tiroir"));
            return t && t->pos() == QPoint(0, 0);
        },
        5000));
    figer(&p.fenetre);
    comparer(&p.fenetre, QStringLiteral("page_etroite_tiroir"));
}

}  // namespace

namespace {

// The narrowest work window: every menu label must stay readable.
TEST(EcransReference, PagePrincipale900Claire) {
    PagePrincipale p({900, 600}, false);
    p.d->naviguerVers(10, 2);
    figer(&p.fenetre);
    comparer(&p.fenetre, QStringLiteral("page_principale_900_claire"));
}

}  // namespace

namespace {

// Where the two pictures differ, for the failure message.
std::string premierEcart(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return "tailles différentes";
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return "premier pixel différent en " + std::to_string(x) + "," + std::to_string(y);
    return {};
}

// The sign-in screen under the sheet's beginning that it opens with is exactly the one under the whole
// sheet, whether the whole sheet replaces it on the open screen (after its first frame) or the screen
// opens under it: in both themes, on the form the start shows and on the server panel.
TEST(EcransReference, LaConnexionSousSaPartieDeLaFeuilleEstCelleSousLaFeuilleEntiere) {
    const int clignotement = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);  // a caret that blinks would differ between two pictures
    for (const bool sombre : {false, true})
        for (const bool panneau : {false, true}) {
            SCOPED_TRACE(std::string(sombre ? "sombre" : "clair") + (panneau ? ", panneau" : ", formulaire"));
            DatabaseService db;
            if (panneau)
                db.init(std::nullopt);
            else
                db.annoncerConnexion();
            FauxSession s;
            ServicesDeTest sv;
            sv.session = &s;
            sv.db = &db;
            // The pictures under the sheet it opens with and, when `remplacer`, after the whole one.
            auto rendu = [&](TolvaneApp::Feuille feuille, bool remplacer) {
                TolvaneApp::appliquerTheme(sombre, feuille);
                QWidget fenetre;
                fenetre.resize(480, 600);
                LoginScreen e(sv, &fenetre);
                e.resize(480, 600);
                fenetre.show();
                figer(&fenetre);
                std::vector<QImage> images{fenetre.grab().toImage().convertToFormat(QImage::Format_RGB32)};
                if (remplacer) {
                    TolvaneApp::appliquerTheme(sombre);
                    figer(&fenetre);
                    images.push_back(fenetre.grab().toImage().convertToFormat(QImage::Format_RGB32));
                }
                return images;
            };
            const auto partie = rendu(TolvaneApp::Feuille::connexion, true);
            const QImage entiere = rendu(TolvaneApp::Feuille::complete, false).front();
            if (partie.front() != entiere) {
                partie.front().save(testsupport::dossierTemporaire() + QStringLiteral("/connexion_partie.png"));
                entiere.save(testsupport::dossierTemporaire() + QStringLiteral("/connexion_entiere.png"));
            }
            EXPECT_TRUE(partie.front() == entiere) << premierEcart(partie.front(), entiere);
            EXPECT_TRUE(partie.back() == entiere) << premierEcart(partie.back(), entiere);
        }
    QApplication::setCursorFlashTime(clignotement);
    TolvaneApp::appliquerTheme(false);
}

// A theme switch restyles a dialog already open, its title pictogram included: opened in light then
// switched to dark, it is exactly one opened in dark.
TEST(EcransReference, UnDialogueOuvertSuitLeTheme) {
    auto rendu = [](bool basculer) {
        TolvaneApp::appliquerTheme(!basculer);
        QWidget fenetre;
        fenetre.resize(480, 360);
        auto* d = new DialogueSuperpose(&fenetre, 380);
        d->definirTitre(icones::engrenage, QStringLiteral("Configuration serveur"));
        d->contenu()->addWidget(new QLabel(QStringLiteral("Port 3308 utilisé automatiquement"), d->carte()));
        auto* ok = new QPushButton(QStringLiteral("Enregistrer"), d->carte());
        ok->setProperty("variante", "rempli");
        d->ajouterAction(ok);
        d->ouvrir();
        fenetre.show();
        figer(&fenetre);
        if (basculer) {
            TolvaneApp::appliquerTheme(true);
            figer(&fenetre);
        }
        QImage image = fenetre.grab().toImage().convertToFormat(QImage::Format_RGB32);
        TolvaneApp::appliquerTheme(false);
        return image;
    };
    const QImage direct = rendu(false);
    const QImage bascule = rendu(true);
    EXPECT_TRUE(bascule == direct) << premierEcart(bascule, direct);
}

// The main page switched from light to dark as its theme button does is exactly the page opened in dark:
// the menus' and the page's pictograms are tinted again, none keeps the colour it was built with.
TEST(EcransReference, LaPagePrincipaleBasculeeEstCelleOuverteDansLeTheme) {
    auto rendu = [](bool basculer) {
        PagePrincipale p({1280, 800}, !basculer);
        p.d->naviguerVers(10, 2);
        figer(&p.fenetre);
        if (basculer) {
            TolvaneApp::appliquerTheme(true);
            p.d->mettreAJour(true);
            figer(&p.fenetre);
        }
        return p.fenetre.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage direct = rendu(false);
    const QImage bascule = rendu(true);
    if (bascule != direct) {
        bascule.save(testsupport::dossierTemporaire() + QStringLiteral("/page_basculee.png"));
        direct.save(testsupport::dossierTemporaire() + QStringLiteral("/page_directe.png"));
    }
    EXPECT_TRUE(bascule == direct) << premierEcart(bascule, direct);
}

}  // namespace
