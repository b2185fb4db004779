#pragma once
// The settings pages against the real server: the process's DatabaseService and a session of the
// tests attached as the application's services, the page shown in the main page's module area as a
// user sees it.

#include "core/widgets/barre_message.h"
#include "core/widgets/tache.h"
#include "faux_session.h"
#include "main/tolvane_app.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/parametres/composants_parametres.h"
#include "services_de_test.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/db/base_de_test.h"
#include "support/environnement_test.h"
#include "support/rendu.h"

#include <QImage>
#include <QScrollArea>
#include <QWidget>

#include <memory>

class PagesParametresDb : public testsupport::BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        sv.db = &db();
        sv.session = &session;
        session.connecterComme(QStringLiteral("admin"));
    }
    void TearDown() override {
        tableau.reset();
        fenetre.reset();
        tache::attendreFin();
        TolvaneApp::appliquerTheme(false);
        BaseDeDonneesTest::TearDown();
    }

    // The main page on module 9, tab `tab`, once its page has loaded.
    template <class Ecran>
    Ecran* ouvrir(int tab, QSize taille = {1280, 800}, bool sombre = false) {
        TolvaneApp::appliquerTheme(sombre);
        tableau.reset();
        fenetre = std::make_unique<QWidget>();
        fenetre->resize(taille);
        tableau = std::make_unique<DashboardScreen>(
            sv, sombre, [] {}, fenetre.get());
        tableau->resize(taille);
        fenetre->show();
        tableau->naviguerVers(9, tab);
        auto* e = qobject_cast<Ecran*>(tableau->pageCourante());
        if (!e) return nullptr;
        attendreChargement(e);
        return e;
    }

    static void attendreChargement(EcranParametres* e) {
        testsupport::attendre([e] { return !e->enChargement() && tache::enCours() == 0; });
    }
    static bool attendreTaches() {
        return testsupport::attendre([] { return tache::enCours() == 0; });
    }
    QString messageBarre() const {
        BarreMessage* b = BarreMessage::courante(fenetre.get());
        return b && b->isVisible() ? b->texte() : QString();
    }
    // TOLVANE_CAPTURES=<folder> keeps a picture of the window.
    void capturer(const QString& nom) {
        if (!testsupport::capturesDemandees()) return;
        testsupport::attendreRepos();
        testsupport::capturer(*fenetre, nom);
        // The whole scrolled content too, for the parts below the fold.
        if (auto* page = tableau ? tableau->pageCourante() : nullptr)
            for (auto* z : page->findChildren<QScrollArea*>())
                if (z->isVisible() && z->widget() && z->widget()->height() > z->viewport()->height() + 20) {
                    testsupport::capturer(*z->widget(), nom + QStringLiteral("_tout"));
                    break;
                }
    }

    // The page (without the shell around it) compared with tests/data/ecrans/<nom>.png: at most 2 % of
    // the pixels farther than 40 (sum of channels), for antialiasing.
    void comparerReference(const QString& nom) {
        testsupport::attendreRepos();
        const QImage image = tableau->pageCourante()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QString chemin =
            testsupport::dossierDonnees() + QStringLiteral("/ecrans/") + nom + QStringLiteral(".png");
        if (qEnvironmentVariableIsSet("TOLVANE_ECRIRE_REFERENCES")) {
            ASSERT_TRUE(image.save(chemin));
            return;
        }
        const QImage reference = QImage(chemin).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(reference.isNull()) << "référence absente : " << chemin.toStdString();
        ASSERT_EQ(image.size(), reference.size());
        qint64 loin = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb a = image.pixel(x, y), b = reference.pixel(x, y);
                if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 40)
                    ++loin;
            }
        const double part = double(loin) / (double(image.width()) * image.height());
        if (part > 0.02) image.save(testsupport::dossierTemporaire() + QLatin1Char('/') + nom + QStringLiteral(".png"));
        EXPECT_LE(part, 0.02) << nom.toStdString() << " : " << part * 100 << " % des pixels diffèrent";
    }

    FauxSession session;
    // What the main page and its routes are given: this test's database and session.
    ServicesDeTest sv;
    std::unique_ptr<QWidget> fenetre;
    std::unique_ptr<DashboardScreen> tableau;
};
