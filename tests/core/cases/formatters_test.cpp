// Formatting and input helpers, byte for byte.

#include "core/data/pays.h"
#include "core/utils/filtres_saisie.h"
#include "core/utils/formatters.h"
#include "platform/montant.h"

#include <QDate>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Separates groups of digits in displayed text; nbsp below stands before the currency. Both look
// like a plain space in a failure message, so the tests name them.
const QString nnbsp(QChar(0x202F));
const QString nbsp(QChar(0x00A0));

// A field's content with the cursor after its last character, as it is while someone types at the
// end.
ValeurSaisie v(const QString& t) { return {t, int(t.size())}; }

// One edit of an amount field: the text before, the text the edit would give, and the text the
// filter must leave.
struct CasMontant {
    // Becomes the end of the test's name, so GoogleTest needs it unique within the table and made
    // of letters, digits or underscores.
    const char* nom;
    QString ancienne;
    QString nouvelle;
    QString attendu;
};

// Inside this namespace the fixture hides the amount type of the same name, which is why the tests
// write ::Montant for the type.
class Montant : public ::testing::TestWithParam<CasMontant> {};

TEST_P(Montant, Filtre) {
    const ValeurSaisie r = MontantFormatter().filtrer(v(GetParam().ancienne), v(GetParam().nouvelle));
    EXPECT_EQ(r.texte, GetParam().attendu);
    // The cursor must follow the separators the filter adds: "1259" becomes "1 259" and the cursor
    // moves from 4 to 5.
    EXPECT_EQ(r.curseur, r.texte.size());
}

// The filter regroups after each edit, deletions included: "1 259" less its last digit is "1 25",
// which becomes "125". Other characters are dropped, so "12,5" is read as the digits 125. A number
// too large for a signed 64-bit integer is refused and the old text comes back, as with twenty
// digits typed over "12", while the largest such integer still passes. The prefix makes the suite
// Table/Montant, distinct from the plain Montant suite below.
INSTANTIATE_TEST_SUITE_P(
    Table, Montant,
    ::testing::Values(CasMontant{"zero", "", "0", "0"}, CasMontant{"zeroDeTete", "0", "05", "5"},
                      CasMontant{"toutEfface", "5", "", ""}, CasMontant{"lettreIgnoree", "125", "125a", "125"},
                      CasMontant{"virguleIgnoree", "125", "12,5", "125"},
                      CasMontant{"quatriemeChiffre", "125", "1259", "1 259"},
                      CasMontant{"deuxMillions", "", "2500000", "2 500 000"},
                      CasMontant{"regroupeApresSuppression", "1 259", "1 25", "125"},
                      CasMontant{"vingtChiffresRefuses", "12", "12345678901234567890", "12"},
                      CasMontant{"max64Bits", "", "9223372036854775807", "9 223 372 036 854 775 807"}),
    [](const auto& i) { return std::string(i.param.nom); });

// An input field is grouped with U+0020, unlike displayed amounts, which use U+202F. The
// comparison in UTF-8 bytes would expose a lookalike space.
TEST(Montant, SeparateurEstUnEspaceOrdinaire) {
    const QString t = MontantFormatter().filtrer(v(""), v("1234567")).texte;
    EXPECT_FALSE(t.contains(nnbsp));
    EXPECT_FALSE(t.contains(nbsp));
    EXPECT_EQ(t.toUtf8(), QByteArray("1 234 567"));
}

// A field held to its column takes its digits and refuses the one beyond, whatever the grouping.
TEST(Montant, ChiffresDeLaColonne) {
    // The limit counts digits, not characters: thirteen nines fit although their four separators
    // make 17 characters. A fourteenth digit brings back the old text instead of being cut off.
    const MontantFormatter f(13);
    EXPECT_EQ(f.filtrer(v(""), v("9999999999999")).texte, QStringLiteral("9 999 999 999 999"));
    EXPECT_EQ(f.filtrer(v("9 999 999 999 999"), v("9 999 999 999 9990")).texte, QStringLiteral("9 999 999 999 999"));
    EXPECT_EQ(f.filtrer(v(""), v("00001")).texte, QStringLiteral("1"));  // leading zeros are no digits of the value
}

// The reader keeps the digits and ignores the rest, so "12,50" is 1250 units and not twelve and a
// half. Text without digits gives a zero amount, not an error.
TEST(Montant, Parse) {
    EXPECT_EQ(::Montant::lireChiffres(QStringLiteral("2 500 000")), ::Montant::unites(2500000));
    EXPECT_EQ(::Montant::lireChiffres(QStringLiteral("12,50")), ::Montant::unites(1250));
    EXPECT_EQ(::Montant::lireChiffres(QString()), ::Montant());
    EXPECT_EQ(::Montant::lireChiffres(QStringLiteral("abc")), ::Montant());
}

TEST(Telephone, SenegalCoupeANeufChiffres) {
    const auto sn = trouverPays(QStringLiteral("Sénégal"));
    // Ends the test here if the country is not found, so that a failed search is not mistaken for
    // a formatting fault.
    ASSERT_TRUE(sn);
    // The 13 digits of the input include the dialing code, which is not removed: the first nine,
    // 221779045, are kept and paired. Without a country there is no cut at nine, and the 13 digits
    // stay.
    EXPECT_EQ(TelephoneInputFormatter(sn).filtrer(v(""), v("+221 77 904 58 613")).texte,
              QStringLiteral("22 17 79 04 5"));
    EXPECT_EQ(TelephoneInputFormatter().filtrer(v(""), v("+221 77 904 58 613")).texte,
              QStringLiteral("22 17 79 04 58 61 3"));
    EXPECT_EQ(TelephoneInputFormatter().filtrer(v("12"), v("")).texte, QString());
}

// Digits are paired from the left, so an odd count leaves the last one alone. Text without any
// digit gives an empty string rather than its punctuation.
TEST(Telephone, Affichage) {
    EXPECT_EQ(formatTelephoneAffichage(QStringLiteral("70415892")), QStringLiteral("70 41 58 92"));
    EXPECT_EQ(formatTelephoneAffichage(QStringLiteral("7041589")), QStringLiteral("70 41 58 9"));
    EXPECT_EQ(formatTelephoneAffichage(QString()), QString());
    EXPECT_EQ(formatTelephoneAffichage(QStringLiteral("---")), QString());
}

TEST(Formatters, MontantStatistiquesOctetParOctet) {
    // Starts from a double, so it covers the conversion as well as the text: 999.6 is shown
    // rounded, as 1 000.
    const auto ecran = [](double v) { return texteMontant(::Montant::depuisDouble(v), StyleMontant::ecran); };
    EXPECT_EQ(ecran(1500000), QStringLiteral("1") + nnbsp + "500" + nnbsp + "000" + nbsp + "FCFA");
    EXPECT_EQ(ecran(999.6), QStringLiteral("1") + nnbsp + "000" + nbsp + "FCFA");
    EXPECT_EQ(ecran(0), QStringLiteral("0") + nbsp + "FCFA");
    EXPECT_EQ(ecran(-2500), QStringLiteral("-2") + nnbsp + "500" + nbsp + "FCFA");
}

// Every style of an amount, byte for byte: "_" stands for U+202F, "~" for U+00A0, " " for a plain space.
struct CasStyle {
    // Test name suffix, unique within the table.
    const char* nom;
    ::Montant m;
    StyleMontant style;
    // Decides when a sign is written: moins marks negative amounts, while ecart also puts a plus
    // before positive amounts and an exact zero.
    SigneMontant signe;
    // UTF-8 text with the visible placeholders; the test puts the real spaces in before comparing.
    const char* attendu;
};

// Carries the table's rows to the one test below, so a new style or rounding case needs a row and
// no code.
class StylesMontant : public ::testing::TestWithParam<CasStyle> {};

TEST_P(StylesMontant, OctetParOctet) {
    const CasStyle& c = GetParam();
    QString attendu = QString::fromUtf8(c.attendu);
    attendu.replace(u'_', QChar(0x202F)).replace(u'~', QChar(0x00A0));
    EXPECT_EQ(texteMontant(c.m, c.style, c.signe), attendu);
}

// Whole units followed by FCFA, with halves rounded away from zero: -250 hundredths, or -2.50,
// gives -3.
constexpr auto kEcran = StyleMontant::ecran;
// Same rounding as the screen style but no currency: 99950 hundredths, or 999.50, gives 1 000.
constexpr auto kDoc = StyleMontant::document;
// Keeps the hundredths and drops a final zero: 123450 hundredths gives 1 234,5 and 5 hundredths
// gives 0,05. A whole amount has no comma.
constexpr auto kDec = StyleMontant::decimales;
// Uses plain spaces and truncates toward zero where the others round: 99999 hundredths gives 999,
// and -50 hundredths gives 0 without a sign.
constexpr auto kTicket = StyleMontant::ticket;
// Rounds to the whole unit and then writes two zeros, so 999.50 reads 1 000,00 and not 999,50.
constexpr auto kFacture = StyleMontant::facture;
constexpr auto kMoins = SigneMontant::moins;
// The sign follows the amount as well as its rounded figure: an exact zero reads +0, but -40
// hundredths rounds to zero and reads 0 with no sign at all.
constexpr auto kEcart = SigneMontant::ecart;

// The rows pair each style with the amounts where it differs from the others: a half, a part below
// one unit, a negative and a zero. Amounts given in centimes are hundredths of a unit, so 99950 is
// 999.50. That same amount is used for the document and invoice styles, to show that both round it
// up before they write it.
INSTANTIATE_TEST_SUITE_P(
    Formatters, StylesMontant,
    ::testing::Values(CasStyle{"ecranGroupes", ::Montant::unites(1234567), kEcran, kMoins, "1_234_567~FCFA"},
                      CasStyle{"ecranDemiNegatif", ::Montant::centimes(-250), kEcran, kMoins, "-3~FCFA"},
                      CasStyle{"documentSansDevise", ::Montant::unites(12345), kDoc, kMoins, "12_345"},
                      CasStyle{"documentArrondiAuDessus", ::Montant::centimes(99950), kDoc, kMoins, "1_000"},
                      CasStyle{"documentNegatif", ::Montant::unites(-1000), kDoc, kMoins, "-1_000"},
                      CasStyle{"decimalesEntier", ::Montant::unites(1500), kDec, kMoins, "1_500"},
                      CasStyle{"decimalesSansZeroFinal", ::Montant::centimes(123450), kDec, kMoins, "1_234,5"},
                      CasStyle{"decimalesDeuxChiffres", ::Montant::centimes(5), kDec, kMoins, "0,05"},
                      CasStyle{"decimalesMoinsDUnite", ::Montant::centimes(-50), kDec, kMoins, "-0,5"},
                      CasStyle{"ticketEspacesOrdinaires", ::Montant::unites(2500000), kTicket, kMoins, "2 500 000"},
                      CasStyle{"ticketTronqueVersZero", ::Montant::centimes(99999), kTicket, kMoins, "999"},
                      CasStyle{"ticketNegatifTronque", ::Montant::centimes(-150099), kTicket, kMoins, "-1 500"},
                      CasStyle{"ticketMoinsDUniteSansSigne", ::Montant::centimes(-50), kTicket, kMoins, "0"},
                      CasStyle{"ecartPositif", ::Montant::unites(1500), kDoc, kEcart, "+1_500"},
                      CasStyle{"ecartNulPositif", ::Montant(), kEcran, kEcart, "+0~FCFA"},
                      CasStyle{"ecartNegatif", ::Montant::unites(-75), kTicket, kEcart, "-75"},
                      CasStyle{"ecartArrondiANul", ::Montant::centimes(-40), kDoc, kEcart, "0"},
                      CasStyle{"factureGroupes", ::Montant::unites(1500), kFacture, kMoins, "1_500,00"},
                      CasStyle{"factureArrondiAuDessus", ::Montant::centimes(99950), kFacture, kMoins, "1_000,00"},
                      CasStyle{"factureZero", ::Montant(), kFacture, kMoins, "0,00"}),
    [](const ::testing::TestParamInfo<CasStyle>& i) { return std::string(i.param.nom); });

// An amount and its currency: the figure of the style, a no-break space (a plain one on a ticket),
// the currency. "_" stands for U+202F, "~" for U+00A0.
struct CasDevise {
    const char* nom;
    ::Montant m;
    StyleMontant style;
    // Free text placed after the figure; the rows use FCFA, XOF and F.
    const char* devise;
    const char* attendu;
};

class MontantDevise : public ::testing::TestWithParam<CasDevise> {};

// Expected text goes through the same placeholder replacement as in StylesMontant, so rows can be
// copied between the two tables.
TEST_P(MontantDevise, OctetParOctet) {
    const CasDevise& c = GetParam();
    QString attendu = QString::fromUtf8(c.attendu);
    attendu.replace(u'_', QChar(0x202F)).replace(u'~', QChar(0x00A0));
    EXPECT_EQ(texteMontantDevise(c.m, c.style, QString::fromUtf8(c.devise)), attendu);
}

// The style still rules the figure: on a ticket, 1234599 hundredths is truncated to 12 345 and
// followed by a plain space. The screen style, which adds FCFA by itself in texteMontant, must not
// write the currency twice here.
INSTANTIATE_TEST_SUITE_P(
    Formatters, MontantDevise,
    ::testing::Values(CasDevise{"documentFcfa", ::Montant::unites(12345), kDoc, "FCFA", "12_345~FCFA"},
                      CasDevise{"documentAutreDevise", ::Montant::unites(-1000), kDoc, "XOF", "-1_000~XOF"},
                      CasDevise{"ecranCommeLeDocument", ::Montant::unites(12345), kEcran, "FCFA", "12_345~FCFA"},
                      CasDevise{"ticketEspaceOrdinaire", ::Montant::centimes(1234599), kTicket, "FCFA", "12 345 FCFA"},
                      CasDevise{"factureDevise", ::Montant::unites(2500), kFacture, "F", "2_500,00~F"}),
    [](const ::testing::TestParamInfo<CasDevise>& i) { return std::string(i.param.nom); });

// Ties the two functions together, so that a change to the rounding or spacing of one alone is
// caught. The amounts cover zero, a negative half and two group separators.
TEST(Formatters, LeStyleEcranEstLeDocumentSuiviDeFcfa) {
    for (const ::Montant m : {::Montant(), ::Montant::centimes(-150), ::Montant::unites(1234567)})
        EXPECT_EQ(texteMontant(m, kEcran), texteMontantDevise(m, kDoc, QStringLiteral("FCFA")));
}

// The one reading of a typed quantity: what texteQuantite writes, and what a person types.
struct CasLectureQuantite {
    const char* nom;
    QString saisie;
    // Empty when the text must be refused, which differs from a quantity of zero.
    std::optional<::Quantite> lue;
};

// The parameter holds an optional, so accepted and refused texts share one table and one
// comparison.
class LectureQuantite : public ::testing::TestWithParam<CasLectureQuantite> {};

TEST_P(LectureQuantite, FormesTapees) {
    const CasLectureQuantite& c = GetParam();
    EXPECT_EQ(lireQuantiteSaisie(c.saisie), c.lue);
}

// Quantities are exact thousandths: "1,5" and "1.5" both give 1500. The three kinds of space are
// accepted between groups, blanks around the number are ignored, and a final separator is allowed,
// as in "12,". A fourth decimal is rounded: 0,0015 is one and a half thousandths and gives 2. Two
// separators, an exponent or a lone sign make the whole text invalid, with no partial reading.
INSTANTIATE_TEST_SUITE_P(
    Formatters, LectureQuantite,
    ::testing::Values(CasLectureQuantite{"espaceOrdinaire", QStringLiteral("1 234"), ::Quantite::entiere(1234)},
                      CasLectureQuantite{"espaceInsecable", QStringLiteral("1") + nbsp + "234",
                                         ::Quantite::entiere(1234)},
                      CasLectureQuantite{"espaceFine", QStringLiteral("1") + nnbsp + "234", ::Quantite::entiere(1234)},
                      CasLectureQuantite{"virgule", QStringLiteral("1,5"), ::Quantite::milliemes(1500)},
                      CasLectureQuantite{"point", QStringLiteral("1.5"), ::Quantite::milliemes(1500)},
                      CasLectureQuantite{"virguleFinale", QStringLiteral("12,"), ::Quantite::entiere(12)},
                      CasLectureQuantite{"groupesEtDecimales", QStringLiteral(" 1") + nnbsp + "234,25 ",
                                         ::Quantite::milliemes(1234250)},
                      CasLectureQuantite{"negatif", QStringLiteral("-3"), ::Quantite::entiere(-3)},
                      CasLectureQuantite{"milliemeArrondi", QStringLiteral("0,0015"), ::Quantite::milliemes(2)},
                      CasLectureQuantite{"vide", QString(), std::nullopt},
                      CasLectureQuantite{"blancs", QStringLiteral("   "), std::nullopt},
                      CasLectureQuantite{"lettres", QStringLiteral("abc"), std::nullopt},
                      CasLectureQuantite{"deuxSeparateurs", QStringLiteral("1,2.3"), std::nullopt},
                      CasLectureQuantite{"exposant", QStringLiteral("1e3"), std::nullopt},
                      CasLectureQuantite{"signeSeul", QStringLiteral("-"), std::nullopt}),
    [](const ::testing::TestParamInfo<CasLectureQuantite>& i) { return std::string(i.param.nom); });

// The values chosen have at most two decimals, because texteQuantite writes no more than that. A
// quantity of 1236 thousandths is written 1,24 and would come back as 1240.
TEST(Formatters, LaLectureRelitLeTexteDUneQuantite) {
    for (const ::Quantite q :
         {::Quantite::entiere(1234567), ::Quantite::milliemes(-1234500), ::Quantite::milliemes(250)})
        EXPECT_EQ(lireQuantiteSaisie(texteQuantite(q)), q);
}

// One writer for every quantity shown or printed: "_" stands for U+202F.
struct CasQuantite {
    // Test name suffix, unique within the table.
    const char* nom;
    ::Quantite q;
    const char* attendu;
};

// Differs from the function under test by its first letter alone: the fixture is TexteQuantite,
// the function texteQuantite.
class TexteQuantite : public ::testing::TestWithParam<CasQuantite> {};

TEST_P(TexteQuantite, OctetParOctet) {
    const CasQuantite& c = GetParam();
    EXPECT_EQ(texteQuantite(c.q), QString::fromUtf8(c.attendu).replace(u'_', QChar(0x202F)));
}

// Thousandths are rounded to hundredths, halves away from zero, and final zeros are dropped. So
// 1005 gives 1,01, -1005 gives -1,01, and 2999 carries up to 3 with no comma. The sign is decided
// after rounding: -4 thousandths becomes 0, not -0.
INSTANTIATE_TEST_SUITE_P(Formatters, TexteQuantite,
                         ::testing::Values(CasQuantite{"entier", ::Quantite::entiere(72), "72"},
                                           CasQuantite{"zero", ::Quantite(), "0"},
                                           CasQuantite{"groupes", ::Quantite::entiere(1234567), "1_234_567"},
                                           CasQuantite{"uneDecimale", ::Quantite::milliemes(2500), "2,5"},
                                           CasQuantite{"demiCentiemeAuDessus", ::Quantite::milliemes(1005), "1,01"},
                                           CasQuantite{"centiemeArrondi", ::Quantite::milliemes(1236), "1,24"},
                                           CasQuantite{"negatifGroupe", ::Quantite::milliemes(-1234500), "-1_234,5"},
                                           CasQuantite{"negatifDemiCentieme", ::Quantite::milliemes(-1005), "-1,01"},
                                           CasQuantite{"presqueZeroSansSigne", ::Quantite::milliemes(-4), "0"},
                                           CasQuantite{"arrondiALUnite", ::Quantite::milliemes(2999), "3"}),
                         [](const ::testing::TestParamInfo<CasQuantite>& i) { return std::string(i.param.nom); });

// The caller chooses the separator. The last value is the edge case: the opposite of INT64_MIN
// does not fit in 64 signed bits, so an implementation that simply negates it would overflow.
TEST(Formatters, GrouperMilliers) {
    EXPECT_EQ(grouperMilliers(0, u' '), QStringLiteral("0"));
    EXPECT_EQ(grouperMilliers(999, u' '), QStringLiteral("999"));
    EXPECT_EQ(grouperMilliers(-1000, QChar(0x00A0)), QStringLiteral("-1") + nbsp + "000");
    EXPECT_EQ(grouperMilliers(INT64_MIN, u' '), QStringLiteral("-9 223 372 036 854 775 808"));
}

// An exact amount is grouped by its integer, never through a double: the last case is past the
// 2^53 a double holds exactly.
struct CasFcfa {
    // Test name suffix, unique within the table.
    const char* nom;
    ::Montant m;
    QString fcfa;    // the screens' currency text
    QString nombre;  // the documents' figure, positive amounts only
};

// Checks three functions against one row, so the screen text and the document figure of an amount
// stay in agreement.
class FormatFcfa : public ::testing::TestWithParam<CasFcfa> {};

TEST_P(FormatFcfa, GroupesEtArrondi) {
    const CasFcfa& c = GetParam();
    EXPECT_EQ(Formatters::fcfa(c.m), c.fcfa);
    // Rows with a negative amount leave this text empty, so the two checks below do not run for
    // them.
    if (c.nombre.isEmpty()) return;
    // The documents' figure takes the French locale's group separator, whichever space it is.
    const QString sep = QLocale(QLocale::French, QLocale::France).groupSeparator();
    // The table is written with plain spaces; they are exchanged for the separator of the
    // installed locale data, so the test does not depend on its choice.
    QString attendu = c.nombre;
    attendu.replace(QLatin1Char(' '), sep);
    EXPECT_EQ(Formatters::nombre(c.m), attendu);
    // One text for an amount and its currency, whichever name the caller uses.
    EXPECT_EQ(Formatters::nombreFcfa(c.m), c.fcfa);
}

// The rows sit on both sides of the rounding limit: 50 hundredths gives 1, while 100049
// hundredths, or 1000.49, stays at 1 000. A negative half moves away from zero, from -1.50 to -2.
// The last amount is 2^53 + 1, which a double would turn into a number ending in 992.
INSTANTIATE_TEST_SUITE_P(
    Formatters, FormatFcfa,
    ::testing::Values(
        CasFcfa{"zero", ::Montant(), QStringLiteral("0") + nbsp + "FCFA", QStringLiteral("0")},
        CasFcfa{"sansGroupe", ::Montant::unites(999), QStringLiteral("999") + nbsp + "FCFA", QStringLiteral("999")},
        CasFcfa{"unGroupe", ::Montant::unites(1000), QStringLiteral("1") + nnbsp + "000" + nbsp + "FCFA",
                QStringLiteral("1 000")},
        CasFcfa{"deuxGroupes", ::Montant::unites(1234567),
                QStringLiteral("1") + nnbsp + "234" + nnbsp + "567" + nbsp + "FCFA", QStringLiteral("1 234 567")},
        CasFcfa{"demiVersLeHaut", ::Montant::centimes(50), QStringLiteral("1") + nbsp + "FCFA", QStringLiteral("1")},
        CasFcfa{"sousLeDemi", ::Montant::centimes(100049), QStringLiteral("1") + nnbsp + "000" + nbsp + "FCFA",
                QStringLiteral("1 000")},
        CasFcfa{"negatif", ::Montant::unites(-2500), QStringLiteral("-2") + nnbsp + "500" + nbsp + "FCFA", QString()},
        CasFcfa{"demiNegatif", ::Montant::centimes(-150), QStringLiteral("-2") + nbsp + "FCFA", QString()},
        CasFcfa{"auDelaDuDouble", ::Montant::unites(9007199254740993),
                QStringLiteral("9") + nnbsp + "007" + nnbsp + "199" + nnbsp + "254" + nnbsp + "740" + nnbsp + "993" +
                    nbsp + "FCFA",
                QStringLiteral("9 007 199 254 740 993")}),
    [](const ::testing::TestParamInfo<CasFcfa>& i) { return std::string(i.param.nom); });

TEST(Formatters, Mois) {
    // Storage has the year first, display the month first. Text that is not made of exactly two
    // parts comes back unchanged, as the year alone and the full date show.
    EXPECT_EQ(Formatters::moisAnneeAffichage(QStringLiteral("2025-03")), QStringLiteral("03-2025"));
    EXPECT_EQ(Formatters::moisAnneeAffichage(QStringLiteral("2025")), QStringLiteral("2025"));
    EXPECT_EQ(Formatters::moisAnneeAffichage(QStringLiteral("2025-03-01")), QStringLiteral("2025-03-01"));
    // The way back trims the blanks and swaps the parts without checking or padding them: "3-2025"
    // becomes "2025-3", not "2025-03".
    EXPECT_EQ(Formatters::moisAnneeVersStockage(QStringLiteral("  03-2025 ")), QStringLiteral("2025-03"));
    EXPECT_EQ(Formatters::moisAnneeVersStockage(QStringLiteral("3-2025")), QStringLiteral("2025-3"));
    EXPECT_EQ(Formatters::moisAnneeVersStockage(QStringLiteral(" 2025 ")), QStringLiteral("2025"));
    // The date is passed in, so the result does not depend on the day the tests run.
    EXPECT_EQ(Formatters::moisAnneeActuelAffichage(QDate(2025, 3, 31)), QStringLiteral("03-2025"));
    EXPECT_EQ(Formatters::moisAnneeActuelAffichage(QDate(2026, 12, 1)), QStringLiteral("12-2026"));
}

TEST(Formatters, Noms) {
    // Runs of blanks shrink to one space and each word gets one capital. Words are split at spaces
    // and not at hyphens, hence "Anne-sophie".
    EXPECT_EQ(Formatters::prenom(QStringLiteral("  mARIE   lOUISE ")), QStringLiteral("Marie Louise"));
    EXPECT_EQ(Formatters::prenom(QStringLiteral("anne-sophie")), QStringLiteral("Anne-sophie"));
    EXPECT_EQ(Formatters::prenom(QString()), QString());
    // A family name is trimmed and put in capitals throughout.
    EXPECT_EQ(Formatters::nomFamille(QStringLiteral(" diallo ")), QStringLiteral("DIALLO"));
}

TEST(Formatters, SqlEscapeDoubleLesBarresPuisLesApostrophes) {
    // In C++ source each backslash is itself doubled: the input is two characters, a backslash and
    // an apostrophe, and the result is four, each of them doubled.
    EXPECT_EQ(sqlEscape(QStringLiteral("\\'")), QStringLiteral("\\\\''"));
    // The percent sign and the underscore pass through unchanged, so escaping does not alter their
    // role as wildcards in a LIKE pattern.
    EXPECT_EQ(sqlEscape(QStringLiteral("l'eau 50%_")), QStringLiteral("l''eau 50%_"));
}

TEST(Pays, ListeEtRecherche) {
    // Stops the test when the count is wrong, before the first and last entries are read. Adding a
    // country means changing this number, and perhaps the entries checked at both ends.
    ASSERT_EQ(listePays().size(), 22);
    EXPECT_EQ(listePays().first().nom, QStringLiteral("Bénin"));
    EXPECT_EQ(listePays().last(),
              (PaysInfo{QStringLiteral("Seychelles"), QStringLiteral("+248"), 7, QStringLiteral("SCR")}));
    // Calling value() on an empty result throws, which GoogleTest reports as a failure of this
    // test, so a missing country cannot pass unnoticed.
    EXPECT_EQ(trouverPays(QStringLiteral("  cameroun ")).value().indicatif, QStringLiteral("+237"));
    // The search ignores case, accented letters included, and the blanks around the name. Accents
    // themselves count: "senegal" in the next check finds nothing.
    EXPECT_EQ(trouverPays(QStringLiteral("SÉNÉGAL")).value().nom, QStringLiteral("Sénégal"));
    EXPECT_FALSE(trouverPays(QStringLiteral("senegal")));
    EXPECT_FALSE(trouverPays(QStringLiteral("Congo")));
    // No country, like a blank name, gives an empty result, so callers can pass an optional field
    // as it is.
    EXPECT_FALSE(trouverPays(std::nullopt));
    EXPECT_FALSE(trouverPays(QStringLiteral("   ")));
    // Gives the number of digits of a local number, a count that varies by country: 10 here, 7 for
    // the last entry of the list.
    EXPECT_EQ(trouverPays(QStringLiteral("Côte d'Ivoire")).value().nbChiffres, 10);
}

}  // namespace
