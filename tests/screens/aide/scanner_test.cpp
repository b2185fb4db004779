// The code scanner fed from picture files: single mode (one code, once; back gives nothing),
// continuous mode (a held code handled once, again after 900 ms without a code or after another code;
// the banner of the handler's answers) and the page shown without a camera.

#include "platform/code_qr.h"
#include "screens/shared/qr_scanner_screen.h"
#include "screens/shared/source_images.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/environnement_test.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A closed page deletes itself on the next turn of the event loop.
bool detruite(const QPointer<QrScannerScreen>& page) {
    return testsupport::attendre([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return page.isNull();
    });
}

// A picture of `texte` as a QR code, in the middle of a grey camera-like frame.
QString fichierQr(const QString& texte) {
    const QString chemin = testsupport::dossierTemporaire() + QStringLiteral("/qr_") + texte + QStringLiteral(".png");
    if (QFile::exists(chemin)) return chemin;
    QImage cadre(640, 480, QImage::Format_RGB32);
    cadre.fill(QColor(0x70, 0x70, 0x70));
    if (!texte.isEmpty()) {
        const QImage qr = CodeQr(texte).image(6);
        QPainter p(&cadre);
        p.drawImage((cadre.width() - qr.width()) / 2, (cadre.height() - qr.height()) / 2, qr);
    }
    cadre.save(chemin);
    return chemin;
}

class SourceAbsente : public SourceImages {
public:
    bool disponible() const override { return false; }
    void demarrer() override { ADD_FAILURE() << "démarrée sans caméra"; }
    void arreter() override {}
};

class Scanner : public ::testing::Test {
protected:
    void SetUp() override {
        fenetre.resize(800, 600);
        fenetre.show();
    }
    // Sends one picture and waits until it was read.
    static bool montrer(QrScannerScreen* page, SourceFichiers* source, const QString& chemin) {
        const int avant = page->imagesLues();
        if (!source->envoyer(chemin)) return false;
        return testsupport::attendre([&] { return page->imagesLues() > avant; });
    }
    QWidget fenetre;
};

TEST_F(Scanner, ModeSimpleRendLePremierCodeUneFois) {
    auto* source = new SourceFichiers;
    QList<std::optional<QString>> rendus;
    QPointer<QrScannerScreen> page = QrScannerScreen::ouvrirSimple(
        &fenetre, QStringLiteral("Scanner un code-barre"), QStringLiteral("Visez le code-barre du produit"),
        [&](std::optional<QString> c) { rendus << c; }, source);
    EXPECT_TRUE(source->actif());
    ASSERT_TRUE(montrer(page, source, fichierQr(QString())));  // nothing in sight: the page stays
    EXPECT_TRUE(rendus.isEmpty());
    ASSERT_TRUE(source->envoyer(fichierQr(QStringLiteral("5449000000996"))));
    ASSERT_TRUE(testsupport::attendre([&] { return !rendus.isEmpty(); }));
    EXPECT_EQ(rendus, (QList<std::optional<QString>>{QStringLiteral("5449000000996")}));
    // A second code seen in the same instant changes nothing.
    if (page) page->_onDetect({QStringLiteral("autre")});
    EXPECT_TRUE(detruite(page));
    EXPECT_EQ(rendus.size(), 1);
}

TEST_F(Scanner, DeuxCodesDansLeMemeInstant) {
    QList<std::optional<QString>> rendus;
    auto* page = QrScannerScreen::ouvrirSimple(
        &fenetre, QStringLiteral("T"), QStringLiteral("I"), [&](std::optional<QString> c) { rendus << c; },
        new SourceFichiers);
    page->_onDetect({QString(), QStringLiteral("B")});  // an empty first code is no detection
    page->_onDetect({QStringLiteral("A"), QStringLiteral("B")});
    page->_onDetect({QStringLiteral("C")});
    EXPECT_TRUE(testsupport::attendre([&] { return !rendus.isEmpty(); }));
    EXPECT_EQ(rendus, (QList<std::optional<QString>>{QStringLiteral("A")}));
}

TEST_F(Scanner, RetourNeRendRien) {
    for (bool clavier : {false, true}) {
        QList<std::optional<QString>> rendus;
        auto* source = new SourceFichiers;
        QPointer<QrScannerScreen> page = QrScannerScreen::ouvrirSimple(
            &fenetre, QStringLiteral("T"), QStringLiteral("I"), [&](std::optional<QString> c) { rendus << c; }, source);
        if (clavier)
            QTest::keyClick(page, Qt::Key_Escape);
        else
            page->findChild<QToolButton*>(QStringLiteral("retour"))->click();
        ASSERT_TRUE(detruite(page));
        EXPECT_EQ(rendus, (QList<std::optional<QString>>{std::nullopt}));
    }
}

TEST_F(Scanner, ModeContinuUnCodeTenuEstTraiteUneFois) {
    auto* source = new SourceFichiers;
    QStringList appels;
    auto* page = QrScannerScreen::ouvrirContinu(
        &fenetre, QStringLiteral("Inventaire"), QStringLiteral("Visez"),
        [&](const QString& code, QrScannerScreen::Reponse r) {
            appels << code;
            r(QStringLiteral("Ajouté : ") + code, true);
        },
        source);
    const QString a = fichierQr(QStringLiteral("A-1")), b = fichierQr(QStringLiteral("B-2"));
    // Held in front of the camera well past the 900 ms: one call.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 1600) ASSERT_TRUE(montrer(page, source, a));
    EXPECT_EQ(appels, QStringList{QStringLiteral("A-1")});
    // Taken away: forgotten after 900 ms without any code, then handled again.
    ASSERT_TRUE(testsupport::attendre([&] { return !page->dernierCode().has_value(); }, 3000));
    ASSERT_TRUE(montrer(page, source, a));
    EXPECT_EQ(appels.size(), 2);
    // Another code, then the first at once: both handled.
    ASSERT_TRUE(montrer(page, source, b));
    ASSERT_TRUE(montrer(page, source, a));
    EXPECT_EQ(appels, (QStringList{QStringLiteral("A-1"), QStringLiteral("A-1"), QStringLiteral("B-2"),
                                   QStringLiteral("A-1")}));
    EXPECT_FALSE(page->estFerme());  // continuous mode never closes by itself
    page->boutonFermer()->click();
    EXPECT_TRUE(page->estFerme());
}

TEST_F(Scanner, BanniereDesReponses) {
    QList<QrScannerScreen::Reponse> enAttente;
    QStringList appels;
    QPointer<QrScannerScreen> page = QrScannerScreen::ouvrirContinu(
        &fenetre, QStringLiteral("T"), QStringLiteral("I"),
        [&](const QString& code, QrScannerScreen::Reponse r) {
            appels << code;
            enAttente << r;
        },
        new SourceFichiers);
    page->_onDetect({QStringLiteral("X")});
    page->_onDetect({QStringLiteral("Y")});  // handled without waiting for X's answer
    EXPECT_EQ(appels, (QStringList{QStringLiteral("X"), QStringLiteral("Y")}));
    EXPECT_FALSE(page->banniereVisible());  // nothing before the first answer

    enAttente[1](QStringLiteral("Produit inconnu"), false);
    ASSERT_TRUE(testsupport::attendre([&] { return page->banniereVisible(); }));
    EXPECT_EQ(page->messageBanniere(), QStringLiteral("Produit inconnu"));
    EXPECT_FALSE(page->banniereSucces());
    enAttente[0](QStringLiteral("Coca 33 cl ajouté"), true);
    ASSERT_TRUE(testsupport::attendre([&] { return page->banniereSucces(); }));
    EXPECT_EQ(page->messageBanniere(), QStringLiteral("Coca 33 cl ajouté"));

    // An answer after the page is gone goes nowhere.
    page->_onDetect({QStringLiteral("Z")});
    page->boutonFermer()->click();
    ASSERT_TRUE(detruite(page));
    enAttente.last()(QStringLiteral("trop tard"), true);
    testsupport::attendreRepos();
    SUCCEED();
}

TEST_F(Scanner, UnGestionnaireQuiEchoueLaisseLaBanniere) {
    auto* page = QrScannerScreen::ouvrirContinu(
        &fenetre, QStringLiteral("T"), QStringLiteral("I"),
        [](const QString& code, QrScannerScreen::Reponse r) {
            if (code == u"casse") throw std::runtime_error("base indisponible");
            r(QStringLiteral("ok"), true);
        },
        new SourceFichiers);
    page->_onDetect({QStringLiteral("bon")});
    ASSERT_TRUE(testsupport::attendre([&] { return page->banniereVisible(); }));
    page->_onDetect({QStringLiteral("casse")});
    testsupport::attendreRepos();
    EXPECT_EQ(page->messageBanniere(), QStringLiteral("ok"));
    EXPECT_TRUE(page->banniereSucces());
    page->fermer();
}

TEST_F(Scanner, SansCameraLaPageLeDit) {
    QList<std::optional<QString>> rendus;
    QPointer<QrScannerScreen> page = QrScannerScreen::ouvrirSimple(
        &fenetre, QStringLiteral("Scanner un code-barre"), QStringLiteral("I"),
        [&](std::optional<QString> c) { rendus << c; }, new SourceAbsente);
    EXPECT_TRUE(page->cameraAbsente());
    EXPECT_TRUE(page->messageIndisponible().startsWith(QStringLiteral("Aucune caméra détectée")));
    page->findChild<QToolButton*>(QStringLiteral("retour"))->click();
    ASSERT_TRUE(detruite(page));
    EXPECT_EQ(rendus, (QList<std::optional<QString>>{std::nullopt}));
}

TEST_F(Scanner, UneCameraQuiEchoueLeDit) {
    auto* source = new SourceFichiers;
    auto* page = QrScannerScreen::ouvrirContinu(&fenetre, QStringLiteral("T"), QStringLiteral("I"), {}, source);
    Q_EMIT source->echec(QStringLiteral("Périphérique occupé"));
    EXPECT_EQ(page->messageIndisponible(), QStringLiteral("Caméra indisponible\nPériphérique occupé"));
    page->fermer();
}

// The camera is a library of its own, loaded when the page opens: installed, it gives a camera (or
// the plain lack of one on this machine); missing or broken, the page says so in French and the code
// can still be typed.
struct CasBibliothequeCamera {
    const char* nom;
    enum class Fichier { installee, absente, pasUneBibliotheque } fichier;
    const char* panne;  // start of the page's explanation; null: the library loads
};

class BibliothequeCamera : public Scanner, public ::testing::WithParamInterface<CasBibliothequeCamera> {};

TEST_P(BibliothequeCamera, ChargeeALOuvertureOuExpliquee) {
    const CasBibliothequeCamera& c = GetParam();
    QString chemin = QStringLiteral(TOLVANE_CAMERA_SO);
    if (c.fichier == CasBibliothequeCamera::Fichier::absente) {
        chemin = testsupport::dossierTemporaire() + QStringLiteral("/absente/camera.so");
    } else if (c.fichier == CasBibliothequeCamera::Fichier::pasUneBibliotheque) {
        chemin = testsupport::dossierTemporaire() + QStringLiteral("/texte/camera.so");
        QDir().mkpath(QFileInfo(chemin).absolutePath());
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("pas une bibliothèque\n");
    }
    auto* source = new SourceCamera(nullptr, chemin);
    QList<std::optional<QString>> rendus;
    QPointer<QrScannerScreen> page = QrScannerScreen::ouvrirSimple(
        &fenetre, QStringLiteral("Scanner un code-barre"), QStringLiteral("I"),
        [&](std::optional<QString> r) { rendus << r; }, source);
    if (!c.panne) {
        EXPECT_EQ(source->panne(), QString());
        if (!source->disponible()) {
            EXPECT_TRUE(page->messageIndisponible().startsWith(QStringLiteral("Aucune caméra détectée")));
        }
    } else {
        EXPECT_FALSE(source->disponible());
        EXPECT_TRUE(page->cameraAbsente());
        EXPECT_TRUE(page->messageIndisponible().startsWith(QStringLiteral("Caméra indisponible\n") +
                                                           QString::fromUtf8(c.panne)))
            << page->messageIndisponible().toStdString();
        EXPECT_TRUE(page->messageIndisponible().contains(QStringLiteral("saisissez le code au clavier")));
    }
    page->findChild<QToolButton*>(QStringLiteral("retour"))->click();
    ASSERT_TRUE(detruite(page));
    EXPECT_EQ(rendus, (QList<std::optional<QString>>{std::nullopt}));
}

INSTANTIATE_TEST_SUITE_P(
    Cas, BibliothequeCamera,
    ::testing::Values(CasBibliothequeCamera{"installee", CasBibliothequeCamera::Fichier::installee, nullptr},
                      CasBibliothequeCamera{"absente", CasBibliothequeCamera::Fichier::absente,
                                            "Le module caméra de TOLVANE est absent de ce poste"},
                      CasBibliothequeCamera{"pasUneBibliotheque", CasBibliothequeCamera::Fichier::pasUneBibliotheque,
                                            "Le module caméra de TOLVANE n'a pas pu être chargé"}),
    [](const ::testing::TestParamInfo<CasBibliothequeCamera>& i) { return std::string(i.param.nom); });

}  // namespace
