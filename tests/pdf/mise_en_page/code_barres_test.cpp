// Barcodes drawn in the PDF, rendered and decoded back.

#include "core/utils/police_pdf.h"
#include "pdf/outils/lecture_pdf.h"
#include "platform/erreurs.h"
#include "platform/pdf/code_barres.h"
#include "platform/pdf/document.h"

// This has to come before the ZXing header: it selects the text() that returns a UTF-8
// std::string, which decoder() hands to QString::fromStdString. Without it the accents of the QR
// case would not take this path.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <gtest/gtest.h>

using namespace pdf;
using testpdf::LecturePdf;

namespace {

// The defaults stand for "nothing decoded": an empty text and the format None, which match no
// expected case, so an unreadable code fails both checks of the test.
struct Lu {
    QString texte;
    ZXing::BarcodeFormat format = ZXing::BarcodeFormat::None;
};

Lu decoder(const QImage& page) {
    const QImage gris = page.convertToFormat(QImage::Format_Grayscale8);
    // The view only points into the pixels of gris, which must therefore outlive the decoding. The
    // row stride is passed because QImage pads rows to four bytes: a grey row of 10 pixels takes
    // 12.
    const ZXing::ImageView vue(gris.constBits(), gris.width(), gris.height(), ZXing::ImageFormat::Lum,
                               int(gris.bytesPerLine()));
    ZXing::DecodeHints indices;
    indices.setTryHarder(true);
    const ZXing::Result r = ZXing::ReadBarcode(vue, indices);
    if (!r.isValid()) return {};
    return {QString::fromStdString(r.text()), r.format()};
}

// The left and right ink columns of a row of the picture.
std::pair<int, int> bords(const QImage& gris, int y) {
    // Both stay at -1 when the row has no pixel darker than 128. Otherwise the first dark pixel
    // fixes g and each later one moves d, so d is the last dark column itself, not the one after
    // it.
    int g = -1, d = -1;
    for (int x = 0; x < gris.width(); ++x)
        if (qGray(gris.pixel(x, y)) < 128) {
            if (g < 0) g = x;
            d = x;
        }
    return {g, d};
}

}  // namespace

struct CasCode {
    const char* nom;
    Symbologie symbologie;
    QString donnees;
    ZXing::BarcodeFormat format;
    // Kept apart from donnees because the decoded text may be longer than what was given, as with
    // a twelve-digit EAN-13.
    QString lu;
};

class CodesRelus : public ::testing::TestWithParam<CasCode> {};

TEST_P(CodesRelus, LeCodeDessineSeDecodeALIdentique) {
    Document d(FormatPage::a5(Orientation::Portrait, 30), themeDocument());
    d.ajouter(codeBarres(GetParam().symbologie, GetParam().donnees,
                         {.largeur = GetParam().symbologie == Symbologie::Qr ? 120.0 : 200.0, .hauteur = 60}));
    // At 300 dots per inch a point is about 4.2 pixels, so a code 200 points wide spans some 833
    // pixels, enough to tell its bars apart.
    const Lu lu = decoder(LecturePdf(d.generer()).image(1, 300));
    EXPECT_EQ(lu.format, GetParam().format);
    EXPECT_EQ(lu.texte, GetParam().lu);
}

// The check digit of 590123412345: digits in odd places add up to 17, those in even places to 22,
// and 17 + 3 × 22 = 83, so 7 completes the next ten. The thirteen-digit case already ends in its
// right digit, 8, and must come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Symbologies, CodesRelus,
    ::testing::Values(CasCode{"Code128", Symbologie::Code128, QStringLiteral("F12345"), ZXing::BarcodeFormat::Code128,
                              QStringLiteral("F12345")},
                      // Twelve digits: the check digit is added.
                      CasCode{"Ean13_12", Symbologie::Ean13, QStringLiteral("590123412345"),
                              ZXing::BarcodeFormat::EAN13, QStringLiteral("5901234123457")},
                      CasCode{"Ean13_13", Symbologie::Ean13, QStringLiteral("2001230015008"),
                              ZXing::BarcodeFormat::EAN13, QStringLiteral("2001230015008")},
                      CasCode{"QrAccents", Symbologie::Qr, QStringLiteral("tolvane-serveur://192.168.1.20 — Café"),
                              ZXing::BarcodeFormat::QRCode, QStringLiteral("tolvane-serveur://192.168.1.20 — Café")}),
    [](const auto& info) { return std::string(info.param.nom); });

// With no margin and a rendering at 72 dots per inch, one pixel is one point and the page
// coordinates are those of the code. Row 15 crosses the middle of the 30-point bars, clear of the
// digits beneath.
TEST(CodeBarresPdf, LeCode128ALaLargeurDemandeeEtSesChiffresDessous) {
    Document d(FormatPage::a4(Orientation::Portrait, 0), themeDocument());
    d.ajouter(
        codeBarres(Symbologie::Code128, QStringLiteral("12345"),
                   {.largeur = 115, .hauteur = 30, .texte = Style{.taille = 7}, .alignement = Alignement::Gauche}));
    const LecturePdf l(d.generer());
    EXPECT_EQ(l.lignes(), QStringList{QStringLiteral("12345")});
    const QImage page = l.image(1, 72);
    const auto [g, dr] = bords(page, 15);
    EXPECT_EQ(g, 0);
    // The last dark column is counted from 0, so columns 0 to 114 make a width of 115.
    EXPECT_NEAR(dr + 1, 115, 1);
    const auto chiffres = l.mots(QStringLiteral("12345"));
    ASSERT_EQ(chiffres.size(), 1);
    EXPECT_GT(chiffres.first().boite.top(), 30);
}

// Only the measuring is tested, with a small image as the device of the context. A square code is
// as high as the width it really gets: the 200 asked for when there is room, 80 when only 80 is
// available.
TEST(CodeBarresPdf, LeQrResteCarreDansUnEspaceEtroit) {
    QImage appareil(10, 10, QImage::Format_RGB32);
    Contexte c(themeDocument(), &appareil);
    CodeBarres qr(Symbologie::Qr, QStringLiteral("https://exemple.invalid/ticket/12"), {.largeur = 200});
    EXPECT_DOUBLE_EQ(qr.hauteur(c, 200), 200);
    EXPECT_DOUBLE_EQ(qr.hauteur(c, 80), 80);
}

struct CasInvalide {
    const char* nom;
    Symbologie symbologie;
    QString donnees;
    QString debut;
};

class CodesInvalides : public ::testing::TestWithParam<CasInvalide> {};

// The constructor itself must refuse the data, before any document exists. FAIL is reached only if
// it returned normally.
TEST_P(CodesInvalides, DesDonneesImpossiblesDonnentUnMessageClair) {
    try {
        CodeBarres(GetParam().symbologie, GetParam().donnees);
        FAIL() << "aucune erreur";
    } catch (const ErreurMetier& e) {
        EXPECT_TRUE(e.message().startsWith(GetParam().debut)) << e.message().toStdString();
    }
}

// One case for each reason to refuse: letters, a length that is neither 12 nor 13, a wrong final
// digit (0 where 7 is due) and no data at all. Only the start of the message is compared.
INSTANTIATE_TEST_SUITE_P(Donnees, CodesInvalides,
                         ::testing::Values(CasInvalide{"EanLettres", Symbologie::Ean13, QStringLiteral("59012AB12345"),
                                                       QStringLiteral("Code EAN-13 invalide : « 59012AB12345 »")},
                                           CasInvalide{"EanCourt", Symbologie::Ean13, QStringLiteral("12345"),
                                                       QStringLiteral("Code EAN-13 invalide")},
                                           CasInvalide{"EanCleFausse", Symbologie::Ean13,
                                                       QStringLiteral("5901234123450"),
                                                       QStringLiteral("Code EAN-13 impossible pour « 5901234123450 »")},
                                           CasInvalide{"Code128Vide", Symbologie::Code128, QString(),
                                                       QStringLiteral("Code Code 128 impossible : aucune donnée")}),
                         [](const auto& info) { return std::string(info.param.nom); });
