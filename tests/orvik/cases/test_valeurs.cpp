// The texts of the reader's document and of its errors.

#include "messages.h"
#include "valeurs.h"
#include "base_jet.h"
#include "support/nom_de_cas.h"

#include <gtest/gtest.h>

#include <QString>

#include <cmath>

namespace {

struct CasDate {
    double jours;
    const char* attendu;
};
// Each case pairs a day count from 1899-12-30 with its expected text. The whole part selects the
// date and the fraction the time, so 45356.5 is noon on 03/05/2024.
class DatesOle : public testing::TestWithParam<CasDate> {};
TEST_P(DatesOle, SEcriventMoisJourAnneeEtHeureSur24h) {
    EXPECT_EQ(orvik::texteDateHeure(GetParam().jours), GetParam().attendu);
}
// The 86399.9996 case is 86399999.6 ms, which rounds up to a full day and must carry into
// 01/01/2024, while 86399.4 keeps its second. Days 60 and 61 are neighbours, 02/28 and 03/01,
// because 1900 had no 29 February.
INSTANTIATE_TEST_SUITE_P(Cas, DatesOle,
                         testing::Values(CasDate{0.0, "12/30/1899 00:00:00"}, CasDate{45356.5, "03/05/2024 12:00:00"},
                                         CasDate{45291.0 + 86399.0 / 86400.0, "12/31/2023 23:59:59"},
                                         // rounded to the millisecond, then cut to the second
                                         CasDate{45291.0 + 86399.9996 / 86400.0, "01/01/2024 00:00:00"},
                                         CasDate{45291.0 + 86399.4 / 86400.0, "12/31/2023 23:59:59"},
                                         CasDate{0.25 + 1.0 / 86400.0, "12/30/1899 06:00:01"},
                                         // before 1899-12-30 the fraction still counts forward
                                         CasDate{-1.25, "12/29/1899 06:00:00"}, CasDate{60.0, "02/28/1900 00:00:00"},
                                         CasDate{61.0, "03/01/1900 00:00:00"}, CasDate{51195.0, "02/29/2040 00:00:00"}),
                         [](const auto& i) { return testsupport::nomDeCas(i.index, i.param.attendu); });

// Neither NaN nor a day count far beyond any calendar may reach the date arithmetic as a number;
// both must give an empty text.
TEST(ValeursOrvik, UneDateIllisibleDonneUnTexteVide) {
    EXPECT_EQ(orvik::texteDateHeure(std::nan("")), "");
    EXPECT_EQ(orvik::texteDateHeure(1e300), "");
}

struct CasNombre {
    double valeur;
    int chiffres;
    const char* attendu;
};
class Reels : public testing::TestWithParam<CasNombre> {};
// The second argument counts significant digits, not decimals: at 15 digits 0.1 + 0.2 prints as
// 0.3, and a float widened to double needs 7 digits to print as 0.1 again.
TEST_P(Reels, SEcriventAvecUnPoint) {
    EXPECT_EQ(orvik::texteReel(GetParam().valeur, GetParam().chiffres), GetParam().attendu);
}
// The exponent form starts when the integer part needs more digits than allowed (1e15 has 16,
// 123456789012345 has 15) or when the exponent falls below -4. Negative zero loses its sign.
INSTANTIATE_TEST_SUITE_P(Cas, Reels,
                         testing::Values(CasNombre{1500, 15, "1500"}, CasNombre{12.5, 15, "12.5"},
                                         CasNombre{-0.75, 15, "-0.75"}, CasNombre{0.1 + 0.2, 15, "0.3"},
                                         CasNombre{1e15, 15, "1E+15"},
                                         CasNombre{123456789012345.0, 15, "123456789012345"},
                                         CasNombre{0.00001, 15, "1E-05"}, CasNombre{0.0001, 15, "0.0001"},
                                         CasNombre{double(0.1f), 7, "0.1"}, CasNombre{-0.0, 15, "0"}),
                         [](const auto& i) { return testsupport::nomDeCas(i.index, i.param.attendu); });

// Amounts are integers counting ten-thousandths, so 125000 is 12.5. INT64_MIN has no positive
// counterpart in 64 bits, so its sign cannot be handled by plain signed negation.
TEST(ValeursOrvik, LaMonnaieSEcritSansZerosInutiles) {
    EXPECT_EQ(orvik::texteMonnaie(6500000), "650");
    EXPECT_EQ(orvik::texteMonnaie(125000), "12.5");
    EXPECT_EQ(orvik::texteMonnaie(1), "0.0001");
    EXPECT_EQ(orvik::texteMonnaie(-2505000), "-250.5");
    EXPECT_EQ(orvik::texteMonnaie(0), "0");
    EXPECT_EQ(orvik::texteMonnaie(INT64_MIN), "-922337203685477.5808");
}

TEST(ValeursOrvik, LeJsonEchappeEtRemplaceLUtf8Malforme) {
    std::string s;
    orvik::ajouterJson(s, "a\"b\\c\n\x01é");
    EXPECT_EQ(s, "\"a\\\"b\\\\c\\n\\u0001é\"");
    s.clear();
    // The eight bytes hold 0xff, then 0xc3 without its continuation byte, then a surrogate encoded
    // on three bytes. Each bad byte becomes one U+FFFD, and the parenthesis after 0xc3 must
    // survive.
    orvik::ajouterJson(s, std::string_view("x\xff\xc3(\xed\xa0\x80y", 8));  // stray, cut and surrogate bytes
    EXPECT_EQ(QString::fromStdString(s), QString::fromUtf8("\"x\uFFFD\uFFFD(\uFFFD\uFFFD\uFFFDy\""));
}

// Folding lowers accented letters too but keeps the accents, so names that differ only by an
// accent stay distinct.
TEST(ValeursOrvik, LesNomsSeReplientSansEgardALaCasse) {
    EXPECT_EQ(orvik::replie("DÉSIGNATION"), orvik::replie("Désignation"));
    EXPECT_EQ(orvik::replie("QTÉ_BOUTIQUE"), "qté_boutique");
    EXPECT_EQ(orvik::replie("N°Piece"), "n°piece");
    EXPECT_NE(orvik::replie("Quantité"), orvik::replie("Quantite"));
}

// One buffer is a full page without a known signature, the other only five bytes long, so the
// length has to be checked before any header field is read.
TEST(EnTeteOrvik, UnEnTeteEtrangerNEstPasUneBase) {
    EXPECT_EQ(orvik::lireEnTete(std::string(4096, 'x')).format, orvik::FormatBase::Inconnu);
    EXPECT_EQ(orvik::lireEnTete("court").format, orvik::FormatBase::Inconnu);
}

// Every text of the reader must be sorted by the calling side as meant: only the password text
// speaks of a password, only the missing-file text says "trouve pas", none names a driver.
TEST(MessagesOrvik, ChaqueTexteSeClasseCommePrevu) {
    namespace m = orvik::messages;
    // This list is kept by hand: a new message is checked only once it is added here. kMotDePasse
    // and kIntrouvable stay out because they are meant to match.
    const char* lecture[] = {m::kUtilisation, m::kIllisible, m::kPasUneBase,     m::kChiffrementInconnu,
                             m::kCatalogue,   m::kRequete,   m::kColonneRequete, m::kTableRequete,
                             m::kInterrompue, m::kMemoire,   m::kSortie,         m::kLignesManquantes,
                             m::kTronque};
    // Returns the first listed word found in the lowercased text, or an empty string. The search
    // is by substring, so "ace" also rejects ordinary words such as "place" or "espace".
    auto interdit = [](const QString& t) {
        const QString b = t.toLower();
        for (const char* mot : {"password", "mot de passe", "trouve pas", "cannot find path", "no such file",
                                "is not a valid path", "path name is spelled", "ace", "oledb", "provider"})
            if (b.contains(QString::fromUtf8(mot))) return QString::fromUtf8(mot);
        return QString();
    };
    for (const char* t : lecture) EXPECT_EQ(interdit(QString::fromUtf8(t)), QString()) << t;
    EXPECT_EQ(interdit(QString::fromUtf8(m::kMotDePasse)), "mot de passe");
    EXPECT_TRUE(QString::fromUtf8(m::kIntrouvable).contains("trouve pas"));
    // With its one expected phrase removed, the missing-file text must contain none of the other
    // words.
    EXPECT_EQ(interdit(QString::fromUtf8(m::kIntrouvable).remove("trouve pas")), QString());
}

}  // namespace
