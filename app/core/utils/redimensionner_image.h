#pragma once
// Reduces a picture chosen by a user to the small JPEG stored with a product. A pure function of its
// bytes (no screen, file or database), so callers run it on a worker.

#include "platform/erreurs.h"

#include <QByteArray>
#include <QString>

// The bytes are not an image that can be read (or too large to decode safely).
class ImageInvalideException : public ErreurMetier {
public:
    ImageInvalideException();
};

// Largest picture decoded at all; beyond it the bytes are refused before any pixel is allocated.
inline constexpr qint64 kPixelsMaxDecodage = 50'000'000;

// Decodes (format sniffed from the data), turns the pixels upright after the EXIF orientation,
// flattens transparency on white, scales down with nearest-neighbour sampling so that the longest
// side is at most maxDimension (never up), and encodes as JPEG at `qualite`.
QByteArray redimensionnerImage(const QByteArray& octets, int maxDimension = 400, int qualite = 80);
