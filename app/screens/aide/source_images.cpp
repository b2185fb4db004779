#include "screens/aide/source_images.h"

#include "camera/camera.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QPointer>

#include <dlfcn.h>

#include <map>

namespace {

struct ChargementCamera {
    CameraCreer creer = nullptr;
    QString panne;
};

// One load per path: the library stays mapped once a scanner has opened.
ChargementCamera chargerCamera(const QString& chemin) {
    static std::map<QString, ChargementCamera> charges;
    if (auto it = charges.find(chemin); it != charges.end()) return it->second;
    ChargementCamera c;
    QLibrary bibliotheque(chemin);
    if (!QFileInfo::exists(chemin)) {
        c.panne = QStringLiteral(
                      "Le module caméra de TOLVANE est absent de ce poste (%1). Réinstallez le "
                      "programme, ou saisissez le code au clavier.")
                      .arg(QDir::toNativeSeparators(chemin));
    } else if (!bibliotheque.load()) {
        c.panne = QStringLiteral(
                      "Le module caméra de TOLVANE n'a pas pu être chargé (%1). Réinstallez le "
                      "programme, ou saisissez le code au clavier.")
                      .arg(bibliotheque.errorString());
    } else if (!(c.creer = reinterpret_cast<CameraCreer>(bibliotheque.resolve(TOLVANE_CAMERA_CREER)))) {
        c.panne = QStringLiteral(
                      "Le module caméra de TOLVANE est incomplet (%1). Réinstallez le programme, ou "
                      "saisissez le code au clavier.")
                      .arg(QDir::toNativeSeparators(chemin));
    }
    charges[chemin] = c;
    return c;
}

}  // namespace

QStringList SourceCamera::emplacementsBibliotheque() {
    QStringList chemins;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&SourceCamera::emplacementsBibliotheque), &info) && info.dli_fname)
        chemins << QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + QStringLiteral("/camera.so");
    const QString programme = QCoreApplication::applicationDirPath() + QStringLiteral("/data/camera.so");
    if (!chemins.contains(programme)) chemins << programme;
    return chemins;
}

SourceCamera::SourceCamera(QObject* parent, const QString& bibliotheque) : SourceImages(parent) {
    const QStringList chemins = bibliotheque.isEmpty() ? emplacementsBibliotheque() : QStringList{bibliotheque};
    ChargementCamera c;
    for (const QString& chemin : chemins) {
        c = chargerCamera(chemin);
        if (c.creer) break;
    }
    if (c.creer) appareil_.reset(c.creer());
    if (!appareil_) panne_ = c.panne.isEmpty() ? QStringLiteral("Le module caméra de TOLVANE ne répond pas.") : c.panne;
}

SourceCamera::~SourceCamera() { arreter(); }

bool SourceCamera::disponible() const { return appareil_ && appareil_->disponible(); }

void SourceCamera::demarrer() {
    if (!disponible()) return;
    QPointer<SourceCamera> moi(this);
    appareil_->demarrer(
        [moi](const QImage& i) {
            if (moi) Q_EMIT moi->image(i);
        },
        [moi](const QString& m) {
            if (moi) Q_EMIT moi->echec(m);
        });
}

void SourceCamera::arreter() {
    if (appareil_) appareil_->arreter();
}

bool SourceFichiers::envoyer(const QString& chemin) {
    if (!actif_) return false;
    const QImage i(chemin);
    if (i.isNull()) return false;
    Q_EMIT image(i);
    return true;
}
