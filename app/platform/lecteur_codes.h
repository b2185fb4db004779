#pragma once
// Reads the QR codes and barcodes of a picture (a camera frame, a file), with ZXing.

#include <QImage>
#include <QStringList>

// The texts of the codes found, in ZXing's order; empty when none. Large frames are reduced first:
// a code held in front of a camera stays readable and the reading stays fast.
QStringList lireCodes(const QImage& image);
