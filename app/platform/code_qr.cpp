/*
 * Encodes a text as a square QR matrix with zint and paints it as an image. The constructor does
 * all the encoding and throws when it fails, so an object that exists holds a complete matrix,
 * which painting only reads.
 */
#include "platform/code_qr.h"

#include "platform/erreurs.h"
#include "platform/pdf/zint_fonctions.h"

#include <QPainter>

#include <algorithm>

CodeQr::CodeQr(const QString& texte, int correction) {
    const pdf::SymboleZint z;
    zint_symbol* s = z.s;
    if (!s) throw ErreurMetier(QStringLiteral("Code QR impossible : mémoire insuffisante"));
    s->symbology = BARCODE_QRCODE;
    s->input_mode = UNICODE_MODE;
    // zint knows levels 1 to 4, from the weakest correction to the strongest; 0 becomes 1 and 9
    // becomes 4.
    s->option_1 = std::clamp(correction, 1, 4);
    const QByteArray utf8 = texte.toUtf8();
    const int rc =
        pdf::fonctionsZint().encoder(s, reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size()));
    // Warnings rank below ZINT_ERROR and are accepted. The matrix is indexed as a square, so any
    // other shape is refused.
    if (rc >= ZINT_ERROR || s->width <= 0 || s->rows != s->width) {
        throw ErreurMetier(QStringLiteral("Code QR impossible : %1").arg(QString::fromUtf8(s->errtxt)));
    }
    cote_ = s->width;
    // Stored row by row: module (x, y) sits at y * cote_ + x.
    modules_.resize(qsizetype(cote_) * cote_);
    // zint keeps each row as bits, lowest bit first.
    for (int y = 0; y < cote_; ++y)
        for (int x = 0; x < cote_; ++x) modules_[y * cote_ + x] = (s->encoded_data[y][x / 8] >> (x % 8)) & 1;
}

QImage CodeQr::image(int pixelsParModule, const QColor& encre, const QColor& fond) const {
    // Scanners need a blank border of four modules on each side: 21 modules at 3 pixels give (21 +
    // 8) * 3 = 87 pixels.
    const int marge = 4;
    const int p = std::max(1, pixelsParModule);
    QImage img((cote_ + 2 * marge) * p, (cote_ + 2 * marge) * p, QImage::Format_RGB32);
    img.fill(fond);
    QPainter peintre(&img);
    for (int y = 0; y < cote_; ++y)
        for (int x = 0; x < cote_; ++x)
            if (module(x, y)) peintre.fillRect((x + marge) * p, (y + marge) * p, p, p, encre);
    return img;
}
