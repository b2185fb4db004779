// Picture files named by the shop's database: read only when regular and small enough, deleted only
// when they are images of the application's pictures folder.

#include "platform/fichier_image.h"
#include "platform/racine.h"
#include "support/environnement_test.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace fichier_image_test {

// Encodes a real 8×8 picture in memory, so that its bytes pass a check on content, unlike a file
// that merely carries a .png name.
QByteArray png() {
    QImage i(8, 8, QImage::Format_RGB32);
    // QImage leaves its pixels uninitialised, so the fill is what gives the picture a defined
    // content.
    i.fill(Qt::red);
    QByteArray octets;
    QBuffer b(&octets);
    b.open(QIODevice::WriteOnly);
    i.save(&b, "PNG");
    return octets;
}

// The parent folder is made first because QFile::open creates no directories. Truncate drops what
// an earlier run left, so the file is exactly as long as `octets`. The file closes when `f` goes
// out of scope, so the bytes are written out before the caller uses the returned path.
QString ecrire(const QString& chemin, const QByteArray& octets) {
    QDir().mkpath(QFileInfo(chemin).absolutePath());
    QFile f(chemin);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(octets);
    return chemin;
}

QString dossierImages() { return racine::chemin(QStringLiteral("config/images")); }

// One row of the reading table. `preparer` is a function rather than a ready path because gtest
// builds the rows while registering tests; the files are then created only when the row's own test
// runs.
struct CasLecture {
    const char* nom;
    std::function<QString()> preparer;  // the path to read
    qint64 max;
    std::optional<qsizetype> taille;  // bytes read; nothing: refused
};
// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of CasLecture.
// Without it a failure would print the raw bytes of the row.
void PrintTo(const CasLecture& c, std::ostream* os) { *os << c.nom; }

class LectureFichierImage : public ::testing::TestWithParam<CasLecture> {};

// A FIFO without writer or /dev/zero would hang or flood a worker: they come back at once, refused.
TEST_P(LectureFichierImage, SeulUnFichierOrdinaireSousLaLimite) {
    const CasLecture& c = GetParam();
    QString erreur;
    const auto octets = fichier_image::lire(c.preparer(), c.max, &erreur);
    // Both sides are optionals, so one comparison covers the two outcomes: a refusal equals only
    // an expected refusal, and a read must also give the expected byte count.
    EXPECT_EQ(octets ? std::optional<qsizetype>(octets->size()) : std::nullopt, c.taille);
    if (!c.taille) {
        EXPECT_FALSE(erreur.isEmpty());
    }
}

// The first two rows pin the limit as inclusive: with a maximum of 100, a file of 100 bytes is
// read and one of 101 is refused.
INSTANTIATE_TEST_SUITE_P(
    Chemins, LectureFichierImage,
    ::testing::Values(
        CasLecture{"imageOrdinaire",
                   [] { return ecrire(testsupport::dossierTemporaire() + "/lu/logo.png", QByteArray(100, 'a')); }, 100,
                   100},
        CasLecture{"auDelaDeLaLimite",
                   [] { return ecrire(testsupport::dossierTemporaire() + "/lu/gros.png", QByteArray(101, 'a')); }, 100,
                   std::nullopt},
        CasLecture{"fifoSansEcrivain",
                   [] {
                       const QString p = testsupport::dossierTemporaire() + "/lu/tube";
                       QDir().mkpath(QFileInfo(p).absolutePath());
                       // mkfifo fails when the name already exists, so a pipe left by an earlier
                       // run is removed first.
                       QFile::remove(p);
                       ::mkfifo(QFile::encodeName(p).constData(), 0600);
                       return p;
                   },
                   fichier_image::kTailleMax, std::nullopt},
        CasLecture{"devZero", [] { return QStringLiteral("/dev/zero"); }, fichier_image::kTailleMax, std::nullopt},
        CasLecture{"dossier", [] { return testsupport::dossierTemporaire(); }, fichier_image::kTailleMax, std::nullopt},
        CasLecture{"absent", [] { return QStringLiteral("/nulle/part/logo.png"); }, fichier_image::kTailleMax,
                   std::nullopt},
        CasLecture{"vide", [] { return QString(); }, fichier_image::kTailleMax, std::nullopt}),
    [](const auto& i) { return std::string(i.param.nom); });

struct CasSuppression {
    const char* nom;
    // Returns the path exactly as it would be stored, which may hold ".." or name a symbolic link.
    std::function<QString()> preparer;  // the stored path
    bool supprime;
};
void PrintTo(const CasSuppression& c, std::ostream* os) { *os << c.nom; }

class SuppressionFichierImage : public ::testing::TestWithParam<CasSuppression> {};

TEST_P(SuppressionFichierImage, SeulementUneImageDuDossierDesImages) {
    const QString chemin = GetParam().preparer();
    // Resolved before the call, because canonicalFilePath gives an empty string once the file is
    // gone. It follows links and "..", so for a link the file watched below is the picture it
    // points to, not the link.
    const QString cible = QFileInfo(chemin).canonicalFilePath();
    EXPECT_EQ(fichier_image::supprimerSiImage(chemin), GetParam().supprime);
    // Checks the disk as well as the returned value: a call that answered false but had removed
    // the file would fail here.
    EXPECT_EQ(QFileInfo::exists(cible), !GetParam().supprime);
}

// The rows separate the two conditions. Text inside the pictures folder fails on content despite
// its .png name, while real pictures elsewhere, even under the root, fail on place.
INSTANTIATE_TEST_SUITE_P(
    Chemins, SuppressionFichierImage,
    ::testing::Values(CasSuppression{"pngDuDossier", [] { return ecrire(dossierImages() + "/logo.png", png()); }, true},
                      CasSuppression{"pasUneImageDansLeDossier",
                                     [] { return ecrire(dossierImages() + "/notes.png", "du texte"); }, false},
                      CasSuppression{"imageAilleursSousLaRacine",
                                     [] { return ecrire(racine::config() + "/installation.png", png()); }, false},
                      CasSuppression{"reglagesDeLInstallation",
                                     [] { return ecrire(racine::config() + "/installation.json", "{}"); }, false},
                      CasSuppression{"remonteParPointPoint",
                                     [] {
                                         // The path returned below begins with the pictures folder
                                         // as text but resolves to config/autre.png, so a plain
                                         // prefix comparison would wrongly accept it.
                                         ecrire(racine::config() + "/autre.png", png());
                                         // The folder must exist for the system to resolve
                                         // "images/..", otherwise the path would lead to no file
                                         // at all.
                                         QDir().mkpath(dossierImages());
                                         return dossierImages() + "/../autre.png";
                                     },
                                     false},
                      CasSuppression{"lienVersUneImageDuDehors",
                                     [] {
                                         const QString dehors =
                                             ecrire(testsupport::dossierTemporaire() + "/dehors.png", png());
                                         const QString lien = dossierImages() + "/lien.png";
                                         QDir().mkpath(dossierImages());
                                         // QFile::link does not replace an existing name, so a
                                         // link from an earlier run has to go first.
                                         QFile::remove(lien);
                                         QFile::link(dehors, lien);
                                         return lien;
                                     },
                                     false},
                      CasSuppression{"imageHorsDeLaRacine",
                                     [] { return ecrire(testsupport::dossierTemporaire() + "/hors.png", png()); },
                                     false}),
    [](const auto& i) { return std::string(i.param.nom); });

}  // namespace fichier_image_test
