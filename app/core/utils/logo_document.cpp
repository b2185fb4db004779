/*
 * Finds a document's logo by trying the Base64 text, then the image path, and returns the first
 * that decodes. Both sources end in decoder, which hands the cause of a failure back through a
 * string that chargerLogo writes to the journal. Two empty sources give no logo and no journal
 * line.
 */
#include "core/utils/logo_document.h"

#include "platform/fichier_image.h"
#include "platform/journal.h"

#include <QBuffer>
#include <QImageReader>

namespace {

// Decodes by content, not by a name's extension: JPEG, PNG and WebP as the shop settings store them.
std::optional<QImage> decoder(const QByteArray& octets, QString* erreur) {
    QBuffer tampon;
    tampon.setData(octets);
    tampon.open(QIODevice::ReadOnly);
    QImageReader lecteur(&tampon);
    QImage image = lecteur.read();
    if (image.isNull()) {
        *erreur = lecteur.errorString();
        return std::nullopt;
    }
    return image;
}

}  // namespace

std::optional<QImage> chargerLogo(const QString& logoData, const QString& logoUrl, const QString& module) {
    if (!logoData.isEmpty()) {
        // A character outside the Base64 alphabet stops the decoding instead of being skipped, so
        // a damaged text is reported as such and the path is tried next.
        const auto decode =
            QByteArray::fromBase64Encoding(logoData.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        QString erreur;
        if (!decode) {
            erreur = QStringLiteral("texte Base64 invalide");
        } else if (auto image = decoder(*decode, &erreur)) {
            return image;
        }
        journal::ecrire(QStringLiteral("%1: logo_data invalide : %2").arg(module, erreur));
    }
    if (logoUrl.isEmpty()) return std::nullopt;
    QString erreur;
    if (const auto octets = fichier_image::lire(logoUrl, fichier_image::kTailleMax, &erreur))
        if (auto image = decoder(*octets, &erreur)) return image;
    journal::ecrire(QStringLiteral("%1: logo introuvable (%2) : %3").arg(module, logoUrl, erreur));
    return std::nullopt;
}
