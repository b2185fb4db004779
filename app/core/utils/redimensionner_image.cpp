/*
 * Turns the bytes of a picture into a small JPEG in one pass: check the announced size, decode,
 * flatten, scale, encode. A refusal at the check, the decoding or the encoding throws the same
 * ImageInvalideException.
 */
#include "core/utils/redimensionner_image.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <cmath>

ImageInvalideException::ImageInvalideException()
    : ErreurMetier(QStringLiteral("Format d'image non reconnu (utilisez JPG, PNG ou WEBP).")) {}

QByteArray redimensionnerImage(const QByteArray& octets, int maxDimension, int qualite) {
    if (octets.isEmpty()) throw ImageInvalideException();
    QBuffer entree;
    entree.setData(octets);
    entree.open(QIODevice::ReadOnly);
    QImageReader lecteur(&entree);
    lecteur.setDecideFormatFromContent(true);
    lecteur.setAutoTransform(true);
    // The header's size is checked before decoding: a small file may announce a huge picture.
    const QSize annonce = lecteur.size();
    // Widened before multiplying, since the product of two large int sides could overflow. An
    // unknown size passes here and is left to the allocation limit.
    if (annonce.isValid() && qint64(annonce.width()) * annonce.height() > kPixelsMaxDecodage)
        throw ImageInvalideException();
    // The limit is in mebibytes, at four bytes a pixel: 200 000 000 / 1 048 576 gives 190, and the
    // 1 makes up for the part cut off.
    lecteur.setAllocationLimit(int(kPixelsMaxDecodage * 4 / (1024 * 1024)) + 1);
    QImage image = lecteur.read();
    if (image.isNull()) throw ImageInvalideException();

    // JPEG has no alpha channel, so transparent areas need a colour before encoding.
    if (image.hasAlphaChannel()) {
        QImage fond(image.size(), QImage::Format_RGB32);
        fond.fill(Qt::white);
        QPainter p(&fond);
        p.drawImage(0, 0, image);
        p.end();
        image = fond;
    }

    const int w = image.width();
    const int h = image.height();
    if (std::max(w, h) > maxDimension) {
        int nw, nh;
        // The longer side takes the maximum and the other follows in proportion: 1600 by 900 with
        // a maximum of 400 gives 400 by 225.
        if (w >= h) {
            nw = maxDimension;
            nh = int(std::lround(double(h) / w * maxDimension));
        } else {
            nh = maxDimension;
            nw = int(std::lround(double(nh) * w / h));
        }
        // A very thin picture can round its short side to 0, as 2000 by 1 does at 400, so each
        // side is kept at 1 or more.
        image = image.scaled(std::max(nw, 1), std::max(nh, 1), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }

    QByteArray sortie;
    QBuffer tampon(&sortie);
    tampon.open(QIODevice::WriteOnly);
    QImageWriter ecrivain(&tampon, "jpeg");
    ecrivain.setQuality(qualite);
    if (!ecrivain.write(image.convertToFormat(QImage::Format_RGB32))) throw ImageInvalideException();
    return QByteArray(sortie.constData(), sortie.size());
}
