// The till's number texts: grouping with the narrow no-break space, the currency form, at most two
// decimals for quantities, the superscript and subscript digits, and the readers of typed fields.

#include "screens/shared/formats_vente.h"

#include "core/utils/formatters.h"
#include <gtest/gtest.h>

#include <ostream>

namespace {

// Written as code points because both look like an ordinary space in an editor. The narrow one
// separates the thousands, the other stands before the currency.
const QString nnbsp(QChar(0x202F));
const QString nbsp(QChar(0x00A0));

TEST(FormatsVente, MontantsEtQuantites) {
    EXPECT_EQ(texteMontant(Montant::unites(12500), StyleMontant::ecran),
              QStringLiteral("12") + nnbsp + QStringLiteral("500") + nbsp + QStringLiteral("FCFA"));
    // 1234.50 shows as 1 235: the screen form has no decimals and rounds the half up.
    EXPECT_EQ(texteMontant(Montant::centimes(123450), StyleMontant::ecran),
              QStringLiteral("1") + nnbsp + QStringLiteral("235") + nbsp + QStringLiteral("FCFA"));
    EXPECT_EQ(texteMontant(Montant::unites(-3000), StyleMontant::ecran),
              QStringLiteral("-3") + nnbsp + QStringLiteral("000") + nbsp + QStringLiteral("FCFA"));
    EXPECT_EQ(texteMontant(Montant(), StyleMontant::ecran), QStringLiteral("0") + nbsp + QStringLiteral("FCFA"));
    EXPECT_EQ(texteMontant(Montant::unites(1234567), StyleMontant::document),
              QStringLiteral("1") + nnbsp + QStringLiteral("234") + nnbsp + QStringLiteral("567"));
    EXPECT_EQ(vente::nfQ(Quantite::depuisDouble(1.236)), QStringLiteral("1,24"));
    EXPECT_EQ(vente::nfQ(Quantite::depuisDouble(2.5)), QStringLiteral("2,5"));
    // As a double, 1.005 lies slightly below its written value, so plain rounding to two decimals
    // would give 1,00.
    EXPECT_EQ(vente::nfQ(Quantite::depuisDouble(1.005)), QStringLiteral("1,01"));
    // Rounds to zero and must lose its sign, not show "-0".
    EXPECT_EQ(vente::nfQ(Quantite::depuisDouble(-0.004)), QStringLiteral("0"));
    EXPECT_EQ(vente::nfQ(Quantite::entiere(72)), QStringLiteral("72"));
    EXPECT_EQ(texteMontant(Montant::unites(12000), StyleMontant::decimales),
              QStringLiteral("12") + nnbsp + QStringLiteral("000"));
}

TEST(FormatsVente, ChiffresEnExposantEtEnIndice) {
    // The decimal comma becomes a middle dot in both forms. Superscript 1, 2 and 3 sit apart from
    // the other superscripts in Unicode, so adding an offset to the digit works only for
    // subscripts.
    EXPECT_EQ(vente::enExposant(QStringLiteral("1,5")), QString(QChar(0x00B9)) + QChar(0x00B7) + QChar(0x2075));
    EXPECT_EQ(vente::enIndice(QStringLiteral("1,5")), QString(QChar(0x2081)) + QChar(0x00B7) + QChar(0x2085));
    // The thousands separator goes through unchanged, as does the letter in the next check.
    EXPECT_EQ(vente::enExposant(QStringLiteral("1") + nnbsp + QStringLiteral("230")),
              QString(QChar(0x00B9)) + nnbsp + QChar(0x00B2) + QChar(0x00B3) + QChar(0x2070));
    EXPECT_EQ(vente::enIndice(QStringLiteral("x9")), QString(QStringLiteral("x")) + QChar(0x2089));
}

TEST(FormatsVente, LectureDesChamps) {
    EXPECT_EQ(vente::lireQuantite(QStringLiteral("1,5")), Quantite::depuisDouble(1.5));
    // An unreadable quantity is read as zero, whereas an unreadable percentage, below, gives no
    // value at all.
    EXPECT_EQ(vente::lireQuantite(QStringLiteral("abc")), Quantite());
    EXPECT_EQ(Montant::lireSaisieCaisse(QStringLiteral("12 500")), Montant::unites(12500));
    EXPECT_EQ(Montant::lireSaisieCaisse(QStringLiteral("12") + nnbsp + QStringLiteral("500,5")),
              Montant::centimes(1250050));
    EXPECT_EQ(Montant::lireSaisieCaisse(QString()), Montant());
    EXPECT_EQ(Pourcentage::lire(QStringLiteral("2,5")), Pourcentage::depuisDouble(2.5));
    EXPECT_EQ(Pourcentage::lire(QStringLiteral("x")), std::nullopt);
    EXPECT_EQ(Pourcentage::depuisDouble(5).texte(), QStringLiteral("5"));
    EXPECT_EQ(Pourcentage::depuisDouble(2.5).texte(), QStringLiteral("2.50"));
    // The exact share is about 9.996 %, which is not whole, so it is written with two decimals and
    // rounds to "10.00". A true 10 would follow the rule seen with 5 and have none.
    EXPECT_EQ(Pourcentage::part(Montant::unites(1234), Montant::unites(12345)).texte(), QStringLiteral("10.00"));
}

}  // namespace
