/*
 * Loads a picture by its suffix first and by its content second; lireRessource keeps its results
 * in a map shared by all callers.
 */
#include "core/utils/image_locale.h"

#include <QFileInfo>
#include <QHash>
#include <QImageReader>

#include <mutex>

namespace imagelocale {

QImage lire(const QString& chemin) {
    const QByteArray suffixe = QFileInfo(chemin).suffix().toLower().toLatin1();
    if (!suffixe.isEmpty()) {
        QImageReader lecteur(chemin, suffixe);
        lecteur.setAutoDetectImageFormat(false);
        if (QImage image = lecteur.read(); !image.isNull()) return image;
    }
    return QImage(chemin);
}

QImage lireRessource(const QString& chemin) {
    static std::mutex verrou;
    static QHash<QString, QImage> lues;
    // Held while decoding too, so simultaneous first requests read the file once. A null image is
    // kept like any other.
    std::lock_guard garde(verrou);
    auto it = lues.constFind(chemin);
    if (it == lues.constEnd()) it = lues.insert(chemin, lire(chemin));
    return *it;
}

}  // namespace imagelocale
