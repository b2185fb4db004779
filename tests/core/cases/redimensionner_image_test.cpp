// The picture resizer: sizes, orientation, transparency, refusals.

#include "core/utils/redimensionner_image.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <gtest/gtest.h>

namespace {

// The buffer writes straight into b, so the array holds the encoded file once save returns. A
// format without a writer leaves it empty.
QByteArray encoder(const QImage& img, const char* format) {
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return b;
}

// Bytes that cannot be decoded give a null image, whose size and colours fail the expectations of
// the callers.
QImage relire(const QByteArray& b) {
    QImage i;
    i.loadFromData(b, "JPEG");
    return i;
}

struct CasTaille {
    const char* nom;
    QSize entree;
    QSize attendue;
};

class Taille : public ::testing::TestWithParam<CasTaille> {};

TEST_P(Taille, CoteLePlusLongA400AuPlus) {
    QImage img(GetParam().entree, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    const QByteArray sortie = redimensionnerImage(encoder(img, "PNG"));
    // FF D8 opens a JPEG. The input is a PNG, so this proves the conversion, and ASSERT stops
    // before a wrong format is decoded.
    ASSERT_TRUE(sortie.startsWith("\xFF\xD8"));
    EXPECT_EQ(relire(sortie).size(), GetParam().attendue);
}

// The longest side is brought down to 400 and the other follows in proportion: 1000 × 333 gives
// 400 × 133.2, kept as 133. A picture already under the limit is not enlarged.
INSTANTIATE_TEST_SUITE_P(Table, Taille,
                         ::testing::Values(CasTaille{"paysage", {1000, 500}, {400, 200}},
                                           CasTaille{"portrait", {500, 1000}, {200, 400}},
                                           CasTaille{"carre", {1000, 1000}, {400, 400}},
                                           CasTaille{"petiteGardeSaTaille", {300, 200}, {300, 200}},
                                           CasTaille{"arrondi", {1000, 333}, {400, 133}}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST(RedimensionnerImage, TransparenceDevientBlanche) {
    QImage img(50, 50, QImage::Format_ARGB32);
    // Qt::transparent is black with a zero alpha and JPEG has no alpha, so merely dropping the
    // channel would give black. The threshold of 245 leaves room for compression loss.
    img.fill(Qt::transparent);
    const QImage r = relire(redimensionnerImage(encoder(img, "PNG")));
    const QColor c = r.pixelColor(25, 25);
    EXPECT_GT(c.red(), 245);
    EXPECT_GT(c.green(), 245);
    EXPECT_GT(c.blue(), 245);
}

// A JPEG 600 × 300 whose EXIF says "rotate 90° clockwise" (orientation 6): upright it is 300 × 600,
// so the limit gives 200 × 400.
TEST(RedimensionnerImage, OrientationExifAppliquee) {
    QImage img(600, 300, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QByteArray jpeg = encoder(img, "JPEG");
    // APP1 Exif segment, big-endian TIFF with one IFD entry: Orientation (0x0112) = 6.
    const QByteArray tiff = QByteArray::fromHex("4d4d002a00000008000101120003000000010006000000000000");
    // The explicit 6 keeps the two NUL bytes; without it the text would end at the first one.
    QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment = QByteArray::fromHex("ffe1");
    // The length counts its own two bytes but not the marker: 6 + 26 + 2 = 34, written high byte
    // first as 00 22.
    const int longueur = int(app1.size()) + 2;
    segment.append(char(longueur >> 8)).append(char(longueur & 0xff)).append(app1);
    // Offset 2 is just after the FF D8 start marker, ahead of the segments the encoder wrote.
    jpeg.insert(2, segment);
    const QImage r = relire(redimensionnerImage(jpeg));
    EXPECT_EQ(r.size(), QSize(200, 400));
}

TEST(RedimensionnerImage, OctetsIllisiblesRefusesAvecLeMessage) {
    for (const QByteArray& b : {QByteArray("ceci est un texte"), QByteArray()}) {
        try {
            redimensionnerImage(b);
            // Reached when nothing was thrown. FAIL returns from the test without throwing, so the
            // catch below does not see it.
            FAIL() << "accepté";
        } catch (const ImageInvalideException& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Format d'image non reconnu (utilisez JPG, PNG ou WEBP)."));
            EXPECT_STREQ(e.what(), "Format d'image non reconnu (utilisez JPG, PNG ou WEBP).");
        }
    }
}

// A tiny PNG that announces 20000 × 20000 pixels is refused before any pixel is allocated.
TEST(RedimensionnerImage, ImageAnnonceeTropGrandeRefusee) {
    QImage img(1, 1, QImage::Format_RGB32);
    QByteArray png = encoder(img, "PNG");
    // IHDR width and height at bytes 16..23 (the CRC no longer matches; the header is read first).
    const QByteArray dim = QByteArray::fromHex("00004e2000004e20");
    // 0x4e20 is 20000. The offset 16 skips the 8-byte signature, the chunk length and the chunk
    // type.
    png.replace(16, 8, dim);
    EXPECT_THROW(redimensionnerImage(png), ImageInvalideException);
}

TEST(RedimensionnerImage, WebpLu) {
    // WebP comes from an optional Qt plugin; without it encoder would return no bytes to resize.
    if (!QImageWriter::supportedImageFormats().contains("webp")) GTEST_SKIP() << "pas de module webp";
    QImage img(800, 400, QImage::Format_RGB32);
    img.fill(Qt::red);
    EXPECT_EQ(relire(redimensionnerImage(encoder(img, "WEBP"))).size(), QSize(400, 200));
}

}  // namespace
