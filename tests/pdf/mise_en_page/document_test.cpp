// The layout layer read back as a reader would: texts, page sizes, pages, breaks and positions.

#include "core/utils/police_pdf.h"
#include "pdf/outils/lecture_pdf.h"
#include "platform/erreurs.h"
#include "platform/pdf/document.h"
#include "platform/pdf/tableau.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

using namespace pdf;
using testpdf::LecturePdf;

namespace {

// Trimming removes the padding that stands for a line's position on the page, so that centred,
// right-aligned and left-aligned texts compare by their words alone. Positions are checked
// separately, through the word boxes.
QStringList lignesNettes(const LecturePdf& l, int page = 0) {
    QStringList r;
    for (const QString& s : l.lignes(page)) r << s.trimmed();
    return r;
}

}  // namespace

// The five lines must come back in the order they were added, one for each block: the comparison
// covers the whole list, so a line wrapped in two or an extra one fails as well.
TEST(DocumentPdf, LesTextesSeRelisentALIdentiqueAvecLeursEspacesEtAccents) {
    Document d(FormatPage::a4(Orientation::Portrait, 40), themeDocument());
    d.ajouter({texte(QStringLiteral("LISTE DES PRODUITS"), Style{.taille = 17, .gras = true}),
               texte(QStringLiteral("Édité le : 05/03/2024 — Café, thé & bière"), Style{.taille = 12}),
               texte(QStringLiteral("Valeur totale du stock au PA : 1 234 567 FCFA"), Style{.taille = 9}),
               texte(QStringLiteral("Marge bénéficiaire : 12 500 FCFA (25.0 %)"), Style{.taille = 9, .italique = true}),
               // Every kind of space reads back as one plain space: poppler rebuilds spaces from the gaps.
               texte(QStringLiteral("Stock : 1\u202F234,5 unités\u00A0FCFA"), Style{.taille = 9})});
    const LecturePdf l(d.generer());
    EXPECT_EQ(lignesNettes(l), (QStringList{QStringLiteral("LISTE DES PRODUITS"),
                                            QStringLiteral("Édité le : 05/03/2024 — Café, thé & bière"),
                                            QStringLiteral("Valeur totale du stock au PA : 1 234 567 FCFA"),
                                            QStringLiteral("Marge bénéficiaire : 12 500 FCFA (25.0 %)"),
                                            QStringLiteral("Stock : 1 234,5 unités FCFA")}));
    EXPECT_EQ(l.info(QStringLiteral("Creator")), QStringLiteral("TOLVANE"));
}

// One normal and one bold text must give exactly two fonts. The count is asserted first because
// the loop below would pass without checking anything on an empty list.
TEST(DocumentPdf, LesPolicesSontIntegrees) {
    Document d(FormatPage::a4(), themeDocument());
    d.ajouter({texte(QStringLiteral("Normal")), texte(QStringLiteral("Gras"), Style{.gras = true})});
    const QStringList polices = LecturePdf(d.generer()).polices();
    ASSERT_EQ(polices.size(), 2) << polices.join(QLatin1Char('\n')).toStdString();
    for (const QString& p : polices) {
        EXPECT_TRUE(p.startsWith(QStringLiteral("LiberationSans"))) << p.toStdString();
        // Columns "emb sub uni": embedded, with a Unicode map.
        EXPECT_TRUE(p.contains(QRegularExpression(QStringLiteral("\\byes\\s+\\w+\\s+yes\\b")))) << p.toStdString();
    }
}

// The bad data is noticed only when the document is generated: the theme, the document and the
// text are built outside the try block, so an error thrown there would fail the test. The message
// must name the path given with the data, not the data.
TEST(DocumentPdf, UnePoliceQuiNEstPasUnFichierDePoliceFaitEchouerLeDocument) {
    Theme t{Police::depuisDonnees("pas une police", QStringLiteral("/polices/arial.ttf")), nullptr};
    Document d(FormatPage::a4(), t);
    d.ajouter(texte(QStringLiteral("Texte")));
    try {
        d.generer();
        FAIL() << "aucune erreur";
    } catch (const ErreurMetier& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Police illisible : /polices/arial.ttf"));
    }
}

struct CasFormat {
    const char* nom;
    FormatPage format;
    // Sizes are in points, 72 to the inch: a roll of 80 mm gives 80 / 25.4 × 72 = 226.77, and
    // landscape swaps the two sides of A4 or A5.
    QSizeF attendu;  // the PDF keeps whole points
};

class FormatsDePage : public ::testing::TestWithParam<CasFormat> {};

TEST_P(FormatsDePage, LaPageALaTailleDuFormat) {
    Document d(GetParam().format, themeDocument());
    d.ajouter(texte(QStringLiteral("Format")));
    const LecturePdf l(d.generer());
    EXPECT_EQ(l.pages(), 1);
    // Half a hundredth, the precision to which the expected sizes are written.
    EXPECT_NEAR(l.taillePage().width(), GetParam().attendu.width(), 0.005);
    EXPECT_NEAR(l.taillePage().height(), GetParam().attendu.height(), 0.005);
}

INSTANTIATE_TEST_SUITE_P(
    Papiers, FormatsDePage,
    ::testing::Values(CasFormat{"A4_portrait", FormatPage::a4(), QSizeF(595.28, 841.89)},
                      CasFormat{"A4_paysage", FormatPage::a4(Orientation::Paysage), QSizeF(841.89, 595.28)},
                      CasFormat{"A5_portrait", FormatPage::a5(), QSizeF(419.53, 595.28)},
                      CasFormat{"A5_paysage", FormatPage::a5(Orientation::Paysage), QSizeF(595.28, 419.53)},
                      CasFormat{"Rouleau80_720", FormatPage::rouleau(80, QMarginsF(), 720), QSizeF(226.77, 720)},
                      CasFormat{"Rouleau58_620", FormatPage::rouleau(58, QMarginsF(), 620), QSizeF(164.41, 620)}),
    [](const auto& info) { return std::string(info.param.nom); });

// A roll created without a height takes that of its content. Two tickets that differ only in their
// number of lines give the height of one line by subtraction, since the margins cancel out.
TEST(DocumentPdf, UnRouleauEstAussiHautQueSonContenuSurUneSeulePage) {
    const double marge = FormatPage::mm(5);
    auto ticket = [&](int lignes) {
        Document d(FormatPage::rouleau(80, QMarginsF(marge, marge, marge, marge)), themeDocument());
        for (int i = 1; i <= lignes; ++i) d.ajouter(texte(QStringLiteral("Ligne %1").arg(i), Style{.taille = 8}));
        return LecturePdf(d.generer());
    };
    const LecturePdf court = ticket(3), long_ = ticket(120);
    EXPECT_EQ(court.pages(), 1);
    EXPECT_EQ(long_.pages(), 1);
    EXPECT_NEAR(court.taillePage().width(), 226.77, 0.005);
    // 120 − 3 = 117 lines separate the two tickets.
    const double pas = (long_.taillePage().height() - court.taillePage().height()) / 117.0;
    EXPECT_NEAR(pas, 8 * 1.149, 0.3);  // one line of 8 points each
    // The short ticket has three lines, so its height stays below its margins plus four: it ends
    // with less than one spare line. This would catch a minimum height or blank paper left at the
    // end.
    EXPECT_LT(court.taillePage().height(), 2 * marge + 4 * pas);
    EXPECT_TRUE(long_.texte().contains(QStringLiteral("Ligne 120")));
}

// Four breaks surround two texts, one at the start, two in a row and one at the end. A break must
// open a page only between contents, so two pages are expected and not five.
TEST(DocumentPdf, LesSautsDePageNeFontPasDePageVide) {
    Document d(FormatPage::a5(), themeDocument());
    d.sautDePage();
    d.ajouter(texte(QStringLiteral("Première")));
    d.sautDePage();
    d.sautDePage();
    d.ajouter(texte(QStringLiteral("Seconde")));
    d.sautDePage();
    const LecturePdf l(d.generer());
    ASSERT_EQ(l.pages(), 2);
    // Read after generate has run, the document's own count must agree with the one found in the
    // file.
    EXPECT_EQ(d.nombrePages(), 2);
    EXPECT_EQ(lignesNettes(l, 1), QStringList{QStringLiteral("Première")});
    EXPECT_EQ(lignesNettes(l, 2), QStringList{QStringLiteral("Seconde")});
}

// The opposite limit of the page breaks: with nothing to lay out, the file still has to hold one
// page.
TEST(DocumentPdf, UnDocumentVideAUnePage) {
    Document d(FormatPage::a4(), themeDocument());
    EXPECT_EQ(LecturePdf(d.generer()).pages(), 1);
}

TEST(DocumentPdf, LeFluxPasseALaPageSuivanteQuandUnBlocNeTientPlus) {
    Document d(FormatPage::a5(Orientation::Portrait, 20), themeDocument());
    // The footer takes 16 points off the height left to the flow on each page, which is why the
    // count below subtracts them. %1 is the page number and %2 the total, known only once
    // everything has been laid out.
    d.definirPied(piedPagination(Style{.taille = 8}.aligne(Alignement::Droite), QStringLiteral("Page %1 / %2"), 16));
    for (int i = 1; i <= 60; ++i) d.ajouter(texte(QStringLiteral("Paragraphe %1").arg(i), Style{.taille = 10}));
    const LecturePdf l(d.generer());
    // (595.28 − 40 − 16) / (10 × 1.149) lines on each page.
    const int parPage = int((595.28 - 40 - 16) / (10 * 1.149));
    ASSERT_EQ(l.pages(), (60 + parPage - 1) / parPage);
    const QStringList p1 = lignesNettes(l, 1);
    EXPECT_EQ(p1.first(), QStringLiteral("Paragraphe 1"));
    // Index 45 holds paragraph 46, and page 2 starts with paragraph 47: nothing is lost or
    // repeated at the break. The footer comes last among the lines of the page.
    EXPECT_EQ(p1.at(parPage - 1), QStringLiteral("Paragraphe %1").arg(parPage));
    EXPECT_EQ(p1.last(), QStringLiteral("Page 1 / %1").arg(l.pages()));
    EXPECT_EQ(lignesNettes(l, 2).first(), QStringLiteral("Paragraphe %1").arg(parPage + 1));
}

struct CasAlignement {
    const char* nom;
    Alignement alignement;
};

class AlignementDuTexte : public ::testing::TestWithParam<CasAlignement> {};

// The margin of 50 leaves a useful width from 50 to 545.28. The word must touch the left end, have
// its middle at 297.64, the centre of the page, or touch the right end. The tolerance absorbs the
// blank that glyphs carry on their sides.
TEST_P(AlignementDuTexte, LeMotSePlaceDansLaLargeurUtile) {
    Document d(FormatPage::a4(Orientation::Portrait, 50), themeDocument());
    d.ajouter(texte(QStringLiteral("Aligné"), Style{.taille = 12}.aligne(GetParam().alignement)));
    const auto mots = LecturePdf(d.generer()).mots(QStringLiteral("Aligné"));
    ASSERT_EQ(mots.size(), 1);
    const QRectF b = mots.first().boite;
    switch (GetParam().alignement) {
        case Alignement::Gauche:
            EXPECT_NEAR(b.left(), 50, 1.5);
            break;
        case Alignement::Centre:
            EXPECT_NEAR(b.center().x(), 595.28 / 2, 1.5);
            break;
        case Alignement::Droite:
            EXPECT_NEAR(b.right(), 595.28 - 50, 1.5);
            break;
    }
    // Horizontal alignment must leave the height alone, so this holds for the three cases.
    EXPECT_NEAR(b.top(), 50, 4);
}

INSTANTIATE_TEST_SUITE_P(Alignements, AlignementDuTexte,
                         ::testing::Values(CasAlignement{"Gauche", Alignement::Gauche},
                                           CasAlignement{"Centre", Alignement::Centre},
                                           CasAlignement{"Droite", Alignement::Droite}),
                         [](const auto& info) { return std::string(info.param.nom); });

struct CasCoupure {
    const char* nom;
    Style style;
    QStringList attendu;
};

class CoupureDuTexte : public ::testing::TestWithParam<CasCoupure> {};

// The sentence has an explicit line break and a first paragraph too long for the 120-point box, so
// each style shows how it treats both the automatic wrapping and the second paragraph.
TEST_P(CoupureDuTexte, LeTexteSeCoupeSelonSonStyle) {
    const QString phrase = QStringLiteral("Bière blonde pression servie fraîche au comptoir\nDeuxième paragraphe");
    Document d(FormatPage::a4(Orientation::Portrait, 40), themeDocument());
    d.ajouter(boite(texte(phrase, GetParam().style), StyleBoite{.largeur = 120}));
    const LecturePdf l(d.generer());
    EXPECT_EQ(lignesNettes(l), GetParam().attendu);
}

// A limit on lines counts over the whole text: with two lines, the second paragraph disappears.
// Turning wrapping off with retourLigne alone cuts each paragraph at the edge of the box but keeps
// the explicit break, hence two lines; surUneLigne leaves a single one. The expected cuts depend
// on the widths of the font at 10 points, so another font would move them.
INSTANTIATE_TEST_SUITE_P(
    Styles, CoupureDuTexte,
    ::testing::Values(
        CasCoupure{"RetourALaLigne",
                   Style{.taille = 10},
                   {QStringLiteral("Bière blonde pression"), QStringLiteral("servie fraîche au comptoir"),
                    QStringLiteral("Deuxième paragraphe")}},
        CasCoupure{"DeuxLignesEtPoints",
                   Style{.taille = 10}.auPlus(2, true),
                   {QStringLiteral("Bière blonde pression"), QStringLiteral("servie fraîche au compto…")}},
        // Cut without an ellipsis: what is beyond is not in the file at all.
        CasCoupure{"UneLigneSansPoints", Style{.taille = 10}.auPlus(1), {QStringLiteral("Bière blonde pression")}},
        CasCoupure{"SansRetourAvecPoints",
                   Style{.taille = 10}.surUneLigne(true),
                   {QStringLiteral("Bière blonde pression s…")}},
        CasCoupure{"SansRetourCoupe",
                   Style{.taille = 10, .retourLigne = false},
                   {QStringLiteral("Bière blonde pression serv"), QStringLiteral("Deuxième paragraphe")}}),
    [](const auto& info) { return std::string(info.param.nom); });

// The flexible space takes all the height left between the two texts, so the bottom of the last
// one lands on the lower margin, at 595.28 − 20 = 575.28.
TEST(DocumentPdf, UnEspaceFlexiblePousseLaSuiteAuBasDeLaPage) {
    Document d(FormatPage::a5(Orientation::Portrait, 20), themeDocument());
    d.ajouter({texte(QStringLiteral("Haut")), flexible(), texte(QStringLiteral("Bas"))});
    const LecturePdf l(d.generer());
    const auto bas = l.mots(QStringLiteral("Bas"));
    ASSERT_EQ(bas.size(), 1);
    EXPECT_NEAR(bas.first().boite.bottom(), 595.28 - 20, 4);
}

TEST(DocumentPdf, UneLigneDeTotalSeCaleAGaucheDuBordDroit) {
    const Style etiquette{.taille = 11}, valeur{.taille = 14, .gras = true};
    Document d(FormatPage::a4(Orientation::Portrait, 20), themeDocument());
    // The three cells have their natural width, so the row is narrower than the page and is pushed
    // to the right as one group. With a cell taking the remaining width, nothing would be left to
    // align.
    d.ajouter(ligne({{texte(QStringLiteral("Net à payer :"), etiquette), Largeur::naturelle()},
                     {espace(6), Largeur::naturelle()},
                     {texte(QStringLiteral("12 000 FCFA"), valeur), Largeur::naturelle()}},
                    {.alignement = Alignement::Droite, .vertical = AlignementVertical::Bas}));
    const LecturePdf l(d.generer());
    // Although the label is at 11 points and the value at 14, both must be read as one line, which
    // the bottom alignment ensures.
    EXPECT_EQ(lignesNettes(l), QStringList{QStringLiteral("Net à payer : 12 000 FCFA")});
    const auto fcfa = l.mots(QStringLiteral("FCFA"));
    const auto deuxPoints = l.mots(QStringLiteral(":"));
    ASSERT_EQ(fcfa.size(), 1);
    ASSERT_EQ(deuxPoints.size(), 1);
    EXPECT_NEAR(fcfa.first().boite.right(), 595.28 - 20, 1.5);
    // 6 points between the label and the value (glyph bearings aside).
    const auto douze = l.mots(QStringLiteral("12"));
    ASSERT_EQ(douze.size(), 1);
    EXPECT_NEAR(douze.first().boite.left() - deuxPoints.first().boite.right(), 6, 1.5);
}

TEST(DocumentPdf, UnePlacementSePoseParDessusALaPositionDonnee) {
    Document d(FormatPage::a4(Orientation::Portrait, 30), themeDocument());
    // The empty box 200 points high only provides the surface to draw on. The rectangle is counted
    // from its upper left corner, so the margin of 30 is added: 30 + 100 = 130 across and 30 + 50
    // = 80 down.
    d.ajouter(superposition(boite(nullptr, StyleBoite{.hauteur = 200}),
                            {{QRectF(100, 50, 120, 40), boite(texte(QStringLiteral("Suite")), StyleBoite{})}}));
    const auto mots = LecturePdf(d.generer()).mots(QStringLiteral("Suite"));
    ASSERT_EQ(mots.size(), 1);
    EXPECT_NEAR(mots.first().boite.left(), 130, 1.5);
    EXPECT_NEAR(mots.first().boite.top(), 80, 4);
}

TEST(DocumentPdf, LesFondsEtLesImagesSontPeintsOuIlsLeDoivent) {
    QImage rouge(200, 100, QImage::Format_RGB32);
    rouge.fill(QColor(220, 0, 0));
    Document d(FormatPage::a4(Orientation::Portrait, 36), themeDocument());
    // 40 points high keeps the 2:1 shape: 80 points wide.
    d.ajouter(image(rouge, 40, 0, Alignement::Gauche));
    d.ajouter(espace(20));
    d.ajouter(boite(nullptr, StyleBoite{.fond = QColor(0, 0, 200), .hauteur = 30}));
    const LecturePdf l(d.generer());
    EXPECT_EQ(l.images(), 1);
    // At 72 dots per inch a pixel is a point, so the positions of the layout can be read directly.
    const QImage page = l.image(1, 72).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(QColor(page.pixel(76, 56)).red(), 220);
    // Two points inside the lower right corner; together with the white pixel at 122, six points
    // past the edge, it frames the width of 80.
    EXPECT_EQ(QColor(page.pixel(114, 74)).red(), 220);
    EXPECT_EQ(QColor(page.pixel(122, 56)), QColor(Qt::white));
    EXPECT_EQ(QColor(page.pixel(300, 110)), QColor(0, 0, 200));
}

// The first path is writable and the file must begin with the PDF signature. The second goes
// through a folder that was not created: the save must throw the business error and leave no file
// behind.
TEST(DocumentPdf, EnregistrerEcritLeFichierOuRien) {
    Document d(FormatPage::a4(), themeDocument());
    d.ajouter(texte(QStringLiteral("Copie")));
    const QString chemin = testsupport::dossierTemporaire() + QStringLiteral("/copie.pdf");
    d.enregistrer(chemin);
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF-"));
    const QString impossible = testsupport::dossierTemporaire() + QStringLiteral("/absent/copie.pdf");
    EXPECT_THROW(d.enregistrer(impossible), ErreurMetier);
    EXPECT_FALSE(QFile::exists(impossible));
}

// Each job builds its own document and its own table, so the jobs share only what the theme and
// the library share behind them. This guards against unprotected common state in the fonts or the
// layout, which a test on one thread cannot show.
TEST(DocumentPdf, DesDocumentsSeConstruisentEnMemeTempsSurPlusieursFils) {
    auto construire = [](int n) {
        Document d(FormatPage::a4(), themeDocument());
        auto t = std::make_shared<Tableau>(QList<ColonneTableau>{{.poids = 2}, {.alignement = Alignement::Droite}});
        t->entete({"Produit", "Prix"});
        // Two hundred rows are too many for one A4 page, so the jobs also go through page breaks
        // and run long enough to overlap.
        for (int i = 0; i < 200; ++i)
            t->ligne({QStringLiteral("Article %1-%2").arg(n).arg(i), QString::number(i * 100)});
        d.ajouter(t);
        return d.generer();
    };
    QList<QFuture<QByteArray>> travaux;
    for (int n = 0; n < 4; ++n) travaux.push_back(QtConcurrent::run(construire, n));
    for (int n = 0; n < 4; ++n) {
        // result() waits for the job and throws again here any exception raised in it. The futures
        // are kept in the order of n, so document n must hold its own last row, for example
        // "Article 2-199" for n = 2.
        const LecturePdf l(travaux[n].result());
        EXPECT_GT(l.pages(), 1);
        EXPECT_TRUE(l.texte().contains(QStringLiteral("Article %1-199").arg(n)));
    }
}
