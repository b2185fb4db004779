#include "core/utils/image_locale.h"

#include <QFileInfo>
#include <QImageReader>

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

}  // namespace imagelocale
