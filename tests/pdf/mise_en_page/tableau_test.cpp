// Tables flowing over pages: repeated headers, rows never split, "Page x/N" footers.

#include "core/utils/police_pdf.h"
#include "pdf/outils/lecture_pdf.h"
#include "platform/pdf/document.h"
#include "platform/pdf/tableau.h"

#include <gtest/gtest.h>

using namespace pdf;
using testpdf::LecturePdf;

namespace {

const QRegularExpression kProduit(QStringLiteral("Produit (\\d\\d)"));

// An A4 document with 22-point margins, a 16-point footer "Page x/N" and a table of `lignes`
// products in rows 22 high under a header 26 high: (841.89 − 44 − 16 − 26) / 22 = 34 rows a page.
struct ListeProduits {
    explicit ListeProduits(int lignes, bool repeter = true, double avant = 0) {
        Document d(FormatPage::a4(Orientation::Portrait, 22), themeDocument());
        d.definirPied(piedPagination(Style{.taille = 9}.aligne(Alignement::Droite), QStringLiteral("Page %1/%2"), 16));
        if (avant > 0) d.ajouter(espace(avant));
        auto t = std::make_shared<Tableau>(
            QList<ColonneTableau>{{.poids = 3}, {.poids = 1, .alignement = Alignement::Droite}},
            StyleTableau{.corps = Style{.taille = 9},
                         .entete = Style{.taille = 9, .gras = true},
                         .hauteurLigne = 22,
                         .hauteurEntete = 26,
                         .repeterEntete = repeter});
        t->entete({"Désignation", "Stock"});
        for (int i = 1; i <= lignes; ++i)
            t->ligne({QStringLiteral("Produit %1").arg(i, 2, 10, QLatin1Char('0')), QString::number(i)});
        d.ajouter(t);
        pdf = d.generer();
    }
    // The products of one page, in the order read.
    static QList<int> produits(const LecturePdf& l, int page) {
        QList<int> r;
        for (const QString& s : l.lignes(page))
            if (const auto m = kProduit.match(s); m.hasMatch()) r << m.captured(1).toInt();
        return r;
    }
    QByteArray pdf;
};

QList<int> suite(int de, int a) {
    QList<int> r;
    for (int i = de; i <= a; ++i) r << i;
    return r;
}

}  // namespace

TEST(TableauPdf, LEnteteSeRepeteSurChaquePageEtLesPiedsComptentLesPages) {
    const LecturePdf l(ListeProduits(50).pdf);
    ASSERT_EQ(l.pages(), 2);
    EXPECT_EQ(ListeProduits::produits(l, 1), suite(1, 34));
    EXPECT_EQ(ListeProduits::produits(l, 2), suite(35, 50));
    for (int page = 1; page <= 2; ++page) {
        const QStringList lignes = l.lignes(page);
        EXPECT_TRUE(lignes.first().contains(QRegularExpression(QStringLiteral("^\\s*Désignation\\s+Stock$")))) << page;
        EXPECT_EQ(lignes.last().trimmed(), QStringLiteral("Page %1/2").arg(page));
    }
}

TEST(TableauPdf, SansRepetitionLEnteteNeParaitQuUneFois) {
    const LecturePdf l(ListeProduits(50, false).pdf);
    ASSERT_EQ(l.pages(), 2);
    EXPECT_TRUE(l.textePage(1).contains(QStringLiteral("Désignation")));
    EXPECT_FALSE(l.textePage(2).contains(QStringLiteral("Désignation")));
    // Without the header, page 2 has room for one row more than the rows left need.
    EXPECT_EQ(ListeProduits::produits(l, 2), suite(35, 50));
}

TEST(TableauPdf, UnEnteteNeResteJamaisSeulAuBasDUnePage) {
    // 740 points taken: the header (26) fits, the header and one row (48) do not.
    const LecturePdf l(ListeProduits(3, true, 740).pdf);
    ASSERT_EQ(l.pages(), 2);
    EXPECT_FALSE(l.textePage(1).contains(QStringLiteral("Désignation")));
    EXPECT_EQ(ListeProduits::produits(l, 2), suite(1, 3));
}

TEST(TableauPdf, PileLaCapaciteDUnePageNeDonnePasDePageVide) {
    const LecturePdf l(ListeProduits(34).pdf);
    EXPECT_EQ(l.pages(), 1);
    EXPECT_EQ(ListeProduits::produits(l, 1), suite(1, 34));
}

TEST(TableauPdf, UneLignePlusHauteQueLaPageSePoseSeuleSansBoucler) {
    Document d(FormatPage::a5(Orientation::Portrait, 20), themeDocument());
    auto t = std::make_shared<Tableau>(QList<ColonneTableau>{{}}, StyleTableau{.hauteurLigne = 22});
    t->ligne({"avant"});
    t->ligne({"géante"}, {.hauteur = 900});
    t->ligne({"après"});
    d.ajouter(t);
    const LecturePdf l(d.generer());
    ASSERT_EQ(l.pages(), 3);
    EXPECT_TRUE(l.textePage(1).contains(QStringLiteral("avant")));
    EXPECT_TRUE(l.textePage(3).contains(QStringLiteral("après")));
}

TEST(TableauPdf, UneLigneSansHauteurFixePrendLaHauteurDeSaCelluleLaPlusHaute) {
    Document d(FormatPage::a4(Orientation::Portrait, 40), themeDocument());
    auto t = std::make_shared<Tableau>(
        QList<ColonneTableau>{{.largeur = 90}, {.largeur = 60, .alignement = Alignement::Droite}},
        StyleTableau{.corps = Style{.taille = 10}});
    t->ligne({"Bière blonde pression servie fraîche", "1 500"});
    t->ligne({"Eau", "300"});
    d.ajouter(t);
    const LecturePdf l(d.generer());
    const auto eau = l.mots(QStringLiteral("Eau"));
    const auto biere = l.mots(QStringLiteral("Bière"));
    ASSERT_EQ(eau.size(), 1);
    ASSERT_EQ(biere.size(), 1);
    // Three wrapped lines of 10 points and 3 + 3 points of inner space before the next row.
    EXPECT_NEAR(eau.first().boite.top() - biere.first().boite.top(), 3 * 10 * 1.149 + 6, 2.5);
    const auto prix = l.mots(QStringLiteral("500"));
    ASSERT_EQ(prix.size(), 1);
    EXPECT_NEAR(prix.first().boite.right(), 40 + 150 - 4, 1.5);  // right-aligned inside its 4-point margin
}

TEST(TableauPdf, LesLargeursSuiventLesPoidsApresLesColonnesFixes) {
    Tableau t(QList<ColonneTableau>{{.largeur = 100}, {.poids = 1}, {.poids = 3}});
    EXPECT_EQ(t.largeurs(500), (QList<double>{100, 100, 300}));
    // Fixed columns wider than the page shrink to it.
    Tableau serre(QList<ColonneTableau>{{.largeur = 300}, {.largeur = 300}, {.poids = 1}});
    EXPECT_EQ(serre.largeurs(300), (QList<double>{150, 150, 0}));
}

TEST(TableauPdf, UneCelluleFusionneeCouvreSesColonnes) {
    Document d(FormatPage::a4(Orientation::Portrait, 40), themeDocument());
    auto t = std::make_shared<Tableau>(QList<ColonneTableau>{{}, {}, {}}, StyleTableau{});
    t->ligne({Cellule("Total catégorie").sur(2).aligne(Alignement::Droite), "9 000"});
    d.ajouter(t);
    const auto mots = LecturePdf(d.generer()).mots(QStringLiteral("catégorie"));
    ASSERT_EQ(mots.size(), 1);
    // Two thirds of 515.28, less the 4-point margin.
    EXPECT_NEAR(mots.first().boite.right(), 40 + 515.28 * 2 / 3 - 4, 1.5);
}
