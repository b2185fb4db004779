// The preview in a program without its page library (data/apercu.so): the card says what is missing,
// and the document built is still there to print or save.

#include "core/utils/police_pdf.h"
#include "core/widgets/apercu_pdf.h"
#include "platform/pdf/document.h"
#include "support/attente.h"

#include <QPointer>
#include <QToolButton>

#include <gtest/gtest.h>

TEST(ApercuSansBibliotheque, DitCeQuiManqueEtGardeLeDocument) {
    pdf::Document d(pdf::FormatPage::a4(pdf::Orientation::Portrait, 40), themeDocument());
    d.ajouter(pdf::texte(QStringLiteral("Relevé")));
    const QByteArray pdf = d.generer();
    QWidget fenetre;
    fenetre.resize(800, 600);
    fenetre.show();
    QPointer<ApercuPdf> a = ouvrirApercuPdf(
        &fenetre, [pdf] { return pdf; }, QStringLiteral("Releve.pdf"), QStringLiteral("Relevé"));
    ASSERT_TRUE(testsupport::attendre([&] { return a && a->octets() == pdf; }));
    EXPECT_FALSE(a->estPret());
    EXPECT_TRUE(a->message().startsWith(
        QStringLiteral("Aperçu indisponible : le module d'aperçu de TOLVANE est absent de ce poste (")))
        << a->message().toStdString();
    EXPECT_TRUE(a->message().endsWith(QStringLiteral("Le document peut être imprimé ou enregistré.")));
    for (const char* nom : {"ApercuPdfImprimer", "ApercuPdfEnregistrer"}) {
        auto* b = a->findChild<QToolButton*>(QString::fromLatin1(nom));
        ASSERT_TRUE(b) << nom;
        EXPECT_TRUE(b->isEnabled()) << nom;
    }
    a->fermer();
}
