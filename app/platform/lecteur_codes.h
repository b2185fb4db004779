#pragma once
// Reads the QR codes and barcodes of a picture (a camera frame, a file). The reading itself lives in
// data/codes.so, beside app.so, the one piece linked to ZXing: it is loaded at the first picture read.

#include <QImage>
#include <QStringList>

// The texts of the codes found, in ZXing's order; empty when none. Large frames are reduced first:
// a code held in front of a camera stays readable and the reading stays fast. Throws ErreurMetier,
// in French, when the reader's library is missing from this post.
QStringList lireCodes(const QImage& image);

// The library's one export.
extern "C" {
using LireCodesFn = void (*)(const QImage& image, QStringList& codes);
}
#define TOLVANE_LIRE_CODES "tolvane_lire_codes"
