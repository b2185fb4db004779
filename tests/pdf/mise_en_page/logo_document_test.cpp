// The shop logo of the sale documents: the stored Base64 logo first, then the file path.

#include "core/utils/logo_document.h"
#include "platform/journal.h"
#include "support/environnement_test.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Encodes a plain image in memory. The default 40 x 20 size differs on purpose from the 30 x 30
// file of fichierLogo, so the size of the logo returned is enough to tell which source was used.
QByteArray imageEncodee(const char* format, QColor couleur, QSize taille = QSize(40, 20)) {
    QImage i(taille, QImage::Format_RGB32);
    i.fill(couleur);
    QByteArray octets;
    QBuffer b(&octets);
    b.open(QIODevice::WriteOnly);
    i.save(&b, format);
    return octets;
}

// Writes the file again at the same path on each call. The local QFile closes, and so flushes,
// when the function returns: the caller gets the path of a complete file.
QString fichierLogo() {
    const QString chemin = testsupport::dossierTemporaire() + QStringLiteral("/logo.png");
    QFile f(chemin);
    f.open(QIODevice::WriteOnly);
    f.write(imageEncodee("PNG", Qt::blue, QSize(30, 30)));
    return chemin;
}

const QString kModule = QStringLiteral("recu_vente_pdf");

}  // namespace

struct CasLogo {
    const char* nom;
    QString logoData;
    bool avecFichier;     // logoUrl names an existing image file
    QString autreChemin;  // else this path (may be empty)
    QSize taille;         // of the logo returned; empty: none
    QStringList lignes;   // debug lines written, by their beginning
};

class ChargementDuLogo : public ::testing::TestWithParam<CasLogo> {};

// The url is prepared before the capture starts, so that the lines counted come from chargerLogo.
TEST_P(ChargementDuLogo, LaSourceRetenueEtLesLignesEcrites) {
    const CasLogo& c = GetParam();
    const QString url = c.avecFichier ? fichierLogo() : c.autreChemin;
    journal::Capture capture;
    const auto logo = chargerLogo(c.logoData, url, kModule);
    // No logo is compared as a default QSize(), which is -1 x -1, the same value the cases give
    // when they expect nothing.
    EXPECT_EQ(logo ? logo->size() : QSize(), c.taille);
    const QStringList lignes = capture.lignes();
    // Fatal, because the loop below reads both lists with one index.
    ASSERT_EQ(lignes.size(), c.lignes.size()) << lignes.join(QLatin1Char('\n')).toStdString();
    for (qsizetype i = 0; i < lignes.size(); ++i)
        EXPECT_TRUE(lignes.at(i).startsWith(c.lignes.at(i))) << lignes.at(i).toStdString();
}

// The JPEG and WEBP cases also have a valid 30 x 30 file, and still expect 40 x 20.
// "Base64PasUneImagePuisFichier" is valid Base64 of plain text: it decodes but is no image, so it
// writes one line and the file gives 30 x 30. "DeuxEchecs" fixes the order of the lines, Base64
// first. An empty source writes no line.
INSTANTIATE_TEST_SUITE_P(
    Sources, ChargementDuLogo,
    ::testing::Values(
        CasLogo{"Base64GagneMemeSansFichier",
                QString::fromLatin1(imageEncodee("PNG", Qt::red).toBase64()),
                false,
                QStringLiteral("/nulle/part/logo.png"),
                QSize(40, 20),
                {}},
        CasLogo{
            "Base64Jpeg", QString::fromLatin1(imageEncodee("JPEG", Qt::red).toBase64()), true, {}, QSize(40, 20), {}},
        CasLogo{
            "Base64Webp", QString::fromLatin1(imageEncodee("WEBP", Qt::red).toBase64()), true, {}, QSize(40, 20), {}},
        CasLogo{"Base64InvalideSansChemin",
                QStringLiteral("pas du base64 !"),
                false,
                {},
                QSize(),
                {QStringLiteral("recu_vente_pdf: logo_data invalide : ")}},
        CasLogo{"Base64PasUneImagePuisFichier",
                QString::fromLatin1(QByteArray("du texte").toBase64()),
                true,
                {},
                QSize(30, 30),
                {QStringLiteral("recu_vente_pdf: logo_data invalide : ")}},
        CasLogo{"FichierSeul", {}, true, {}, QSize(30, 30), {}},
        CasLogo{"FichierAbsent",
                {},
                false,
                QStringLiteral("/nulle/part/logo.png"),
                QSize(),
                {QStringLiteral("recu_vente_pdf: logo introuvable (/nulle/part/logo.png) : ")}},
        CasLogo{"RienDuTout", {}, false, {}, QSize(), {}},
        CasLogo{"DeuxEchecs",
                QStringLiteral("%%%"),
                false,
                QStringLiteral("/nulle/part/logo.png"),
                QSize(),
                {QStringLiteral("recu_vente_pdf: logo_data invalide : "),
                 QStringLiteral("recu_vente_pdf: logo introuvable (/nulle/part/logo.png) : ")}}),
    [](const auto& info) { return std::string(info.param.nom); });

// The prefix follows the third argument: another module than the one of the table above gives
// another beginning, with the same text after it.
TEST(LogoDocument, LaLigneNommeLeModuleQuiCharge) {
    journal::Capture capture;
    chargerLogo({}, QStringLiteral("/nulle/part/logo.png"), QStringLiteral("bon_commande_vente_pdf"));
    ASSERT_EQ(capture.lignes().size(), 1);
    EXPECT_TRUE(capture.lignes().first().startsWith(QStringLiteral("bon_commande_vente_pdf: logo introuvable (")));
}
