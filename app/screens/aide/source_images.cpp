/*
 * Supplies pictures from two kinds of source. The camera source opens a module at run time, asks
 * it for a device object and re-emits that object's frames and errors as signals; if no device can
 * be had, it keeps a French text saying why, and starting does nothing. The file source emits one
 * decoded picture per call while it is active.
 */
#include "screens/aide/source_images.h"

#include "camera/camera.h"

#include "platform/modules.h"

#include <QDir>
#include <QPointer>

QStringList SourceCamera::emplacementsBibliotheque() { return modules::emplacements(QStringLiteral("camera.so")); }

SourceCamera::SourceCamera(QObject* parent, const QString& bibliotheque) : SourceImages(parent) {
    const QStringList chemins = bibliotheque.isEmpty() ? emplacementsBibliotheque() : QStringList{bibliotheque};
    const modules::Entree e = modules::ouvrir(chemins, TOLVANE_CAMERA_CREER);
    const QString detail = QDir::toNativeSeparators(e.detail);
    switch (e.panne) {
        case modules::Entree::Panne::aucune:
            // The module's entry point arrives untyped, so it is cast back to its real signature
            // before being called; the device it returns may still be null.
            appareil_.reset(reinterpret_cast<CameraCreer>(e.fonction)());
            break;
        case modules::Entree::Panne::absente:
            panne_ = QStringLiteral(
                         "Le module caméra de TOLVANE est absent de ce poste (%1). Réinstallez le "
                         "programme, ou saisissez le code au clavier.")
                         .arg(detail);
            break;
        case modules::Entree::Panne::illisible:
            panne_ = QStringLiteral(
                         "Le module caméra de TOLVANE n'a pas pu être chargé (%1). Réinstallez le "
                         "programme, ou saisissez le code au clavier.")
                         .arg(e.detail);
            break;
        case modules::Entree::Panne::incomplete:
            panne_ = QStringLiteral(
                         "Le module caméra de TOLVANE est incomplet (%1). Réinstallez le programme, ou "
                         "saisissez le code au clavier.")
                         .arg(detail);
            break;
    }
    // Reached without a text only when the module opened but gave no device; a text set by the
    // switch is kept.
    if (!appareil_ && panne_.isEmpty()) panne_ = QStringLiteral("Le module caméra de TOLVANE ne répond pas.");
}

SourceCamera::~SourceCamera() { arreter(); }

bool SourceCamera::disponible() const { return appareil_ && appareil_->disponible(); }

void SourceCamera::demarrer() {
    if (!disponible()) return;
    // A callback arriving after this object is destroyed finds a null QPointer and emits nothing.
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
    // A missing file and one that cannot be decoded both give a null image.
    if (i.isNull()) return false;
    Q_EMIT image(i);
    return true;
}
