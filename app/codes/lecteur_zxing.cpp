// The code reader as a library of its own, data/codes.so: the one piece linked to ZXing, loaded the
// first time the scanner reads a picture (platform/lecteur_codes.h).

#include "platform/lecteur_codes.h"

// Texts as UTF-8 (the newer form of ZXing's results).
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

namespace {
constexpr int kCoteMax = 1280;
}

extern "C" __attribute__((visibility("default"))) void tolvane_lire_codes(const QImage& image, QStringList& codes) {
    codes.clear();
    if (image.isNull()) return;
    QImage gris = image;
    if (gris.width() > kCoteMax || gris.height() > kCoteMax)
        gris = gris.scaled(kCoteMax, kCoteMax, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    gris = gris.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView vue(gris.constBits(), gris.width(), gris.height(), ZXing::ImageFormat::Lum,
                               int(gris.bytesPerLine()));
    ZXing::DecodeHints indices;
    indices.setTryHarder(true);
    indices.setTryRotate(true);
    for (const ZXing::Result& res : ZXing::ReadBarcodes(vue, indices))
        if (res.isValid()) codes << QString::fromStdString(res.text());
}
