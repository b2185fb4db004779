/*
 * Reads a file under a size limit, and deletes a picture once its place and content are checked.
 * lire opens first and tests the open descriptor, so the file checked is the file read.
 * supprimerSiImage resolves the path, then takes the bytes from lire to find their format.
 */
#include "platform/fichier_image.h"

#include "platform/erreurs.h"
#include "platform/racine.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fichier_image {

std::optional<QByteArray> lire(const QString& chemin, qint64 max, QString* erreur) {
    if (chemin.isEmpty()) return sansValeur(erreur, QStringLiteral("chemin vide"));
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(QFile::encodeName(chemin).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return sansValeur(erreur, QStringLiteral("fichier introuvable ou illisible"));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return sansValeur(erreur, QStringLiteral("pas un fichier ordinaire"));
    }
    if (st.st_size > max) {
        ::close(fd);
        return sansValeur(erreur, QStringLiteral("fichier trop volumineux (plus de %1 octets)").arg(max));
    }
    QFile f;
    // Once open succeeds, f closes the descriptor on every return; until then it must be closed by
    // hand.
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return sansValeur(erreur, f.errorString());
    }
    // The file may grow after fstat: never read past the limit.
    QByteArray octets = f.read(max + 1);
    // With max 2097152 the read asks for 2097153 bytes: getting them all shows the file is too
    // long, while exactly max passes.
    if (octets.size() > max)
        return sansValeur(erreur, QStringLiteral("fichier trop volumineux (plus de %1 octets)").arg(max));
    return octets;
}

bool supprimerSiImage(const QString& chemin) {
    if (chemin.isEmpty()) return false;
    const QFileInfo info(chemin);
    if (info.isSymLink() || !info.exists()) return false;
    const QString dossier = QFileInfo(racine::chemin(QStringLiteral("config/images"))).canonicalFilePath();
    const QString fichier = info.canonicalFilePath();
    // Both paths are canonical, so ".." is already resolved. The added slash keeps out a sibling
    // such as config/images2.
    if (dossier.isEmpty() || !fichier.startsWith(dossier + u'/')) return false;
    const auto octets = lire(fichier);
    if (!octets) return false;
    QBuffer tampon;
    tampon.setData(*octets);
    tampon.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&tampon);
    if (format != "png" && format != "jpeg" && format != "webp") return false;
    return QFile::remove(fichier);
}

}  // namespace fichier_image
