/*
 * Feeds pictures to a reader from two sources: a camera driven through a library loaded at run
 * time, and image files handed in one at a time. The camera's constructor ends with either a
 * device or a sentence in `panne_`, and without a device start and stop do nothing. Both sources
 * deliver through the `image` signal.
 */
#include "screens/shared/source_images.h"

#include "camera/camera.h"

#include "platform/modules.h"

#include <QPointer>

QStringList SourceCamera::emplacementsBibliotheque() { return modules::emplacements(QStringLiteral("camera.so")); }

SourceCamera::SourceCamera(QObject* parent, const QString& bibliotheque) : SourceImages(parent) {
    const QStringList chemins = bibliotheque.isEmpty() ? emplacementsBibliotheque() : QStringList{bibliotheque};
    const modules::Entree e = modules::ouvrir(chemins, TOLVANE_CAMERA_CREER);
    if (e.fonction) {
        appareil_.reset(reinterpret_cast<CameraCreer>(e.fonction)());
    } else if (const QString raison = modules::pourquoi(e, QStringLiteral("module caméra")); !raison.isEmpty()) {
        panne_ = raison.left(1).toUpper() + raison.mid(1) +
                 QStringLiteral(". Réinstallez le programme, ou saisissez le code au clavier.");
    }
    // Covers the two cases still without a reason: the library's function returned null, or
    // nothing was loaded and `pourquoi` gave an empty text.
    if (!appareil_ && panne_.isEmpty()) panne_ = QStringLiteral("Le module caméra de TOLVANE ne répond pas.");
}

SourceCamera::~SourceCamera() { arreter(); }

bool SourceCamera::disponible() const { return appareil_ && appareil_->disponible(); }

void SourceCamera::demarrer() {
    if (!disponible()) return;
    // The callbacks hold a QPointer rather than `this`, so a frame or failure delivered after the
    // source is destroyed finds null and is dropped.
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
