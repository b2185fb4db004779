// Three documents built the way the printed forms are: an A4 list over two pages, an A5 invoice
// and an 80 mm ticket with its codes. With TOLVANE_PDF_ECHANTILLONS set to a folder, the files are
// also written there to be looked at.

#include "core/utils/police_pdf.h"
#include "pdf/outils/lecture_pdf.h"
#include "platform/pdf/code_barres.h"
#include "platform/pdf/document.h"
#include "platform/pdf/tableau.h"

#include <QDir>
#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

using namespace pdf;
using testpdf::LecturePdf;

namespace {

// Returns the bytes unchanged so that it can wrap generer() inside the construction of LecturePdf:
// what is checked is exactly what is saved. With the variable unset or empty nothing is written,
// and a file that cannot be opened is skipped, so the result of a test does not depend on the
// folder. An earlier sample of the same name is replaced.
QByteArray garder(const QByteArray& pdf, const QString& nom) {
    const QString dossier = qEnvironmentVariable("TOLVANE_PDF_ECHANTILLONS");
    if (!dossier.isEmpty()) {
        QDir().mkpath(dossier);
        QFile f(dossier + QLatin1Char('/') + nom);
        if (f.open(QIODevice::WriteOnly)) f.write(pdf);
    }
    return pdf;
}

QImage logo() {
    QImage i(160, 160, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it must be filled before painting. The transparent
    // ground also gives the documents a picture with an alpha channel: the corners around the disc
    // let the paper show.
    i.fill(Qt::transparent);
    QPainter p(&i);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1A, 0x3A, 0x5C));
    p.setPen(Qt::NoPen);
    p.drawEllipse(8, 8, 144, 144);
    p.setBrush(QColor(0xF2, 0xB1, 0x34));
    p.drawRect(60, 40, 40, 80);
    return i;
}

// The same blue as the disc of logo(), used for the heading of the list.
const QColor kBleu(0x1A, 0x3A, 0x5C);

}  // namespace

// The 45 rows of 22 points need 990 points, while a page offers 841.89 − 44 − 16 = 781.89 between
// its margins and footer. The table must therefore break, and two pages are enough even with the
// title block and totals.
TEST(EchantillonsPdf, ListeA4SurDeuxPages) {
    const Style corps{.taille = 9};
    const Style second{.taille = 12, .alignement = Alignement::Centre};
    Document d(FormatPage::a4(Orientation::Portrait, 22), themeDocument());
    d.definirTitre(QStringLiteral("LISTE DES PRODUITS"));
    // The total in "Page %1/%2" can be filled in only after the whole flow has been laid out,
    // although the footer is declared before any content.
    d.definirPied(piedPagination(corps.aligne(Alignement::Droite), QStringLiteral("Page %1/%2"), 16));
    // In the title row, the right column keeps its natural width and the title takes the rest. Its
    // two lines are right-aligned within that column, whose width is that of the longer one.
    d.ajouter(
        {texte(QStringLiteral("CAVE DU PORT"), Style{.taille = 22, .gras = true, .alignement = Alignement::Centre}),
         texte(QStringLiteral("Boissons en gros et au détail"), second),
         texte(QStringLiteral("Rue des Palmiers - Douala"), second),
         texte(QStringLiteral("699 00 00 00 - 677 11 22 33"), second), espace(8), filet(1.5), espace(8),
         ligne({{texte(QStringLiteral("LISTE DES PRODUITS"), Style{.taille = 17, .gras = true}), Largeur::part()},
                {colonne({texte(QStringLiteral("Tous les produits"), second.aligne(Alignement::Droite)),
                          texte(QStringLiteral("Édité le : 05/03/2024"), second.aligne(Alignement::Droite))}),
                 Largeur::naturelle()}},
               {.vertical = AlignementVertical::Milieu}),
         espace(10)});
    // The weights are shares relative to each other and need not add up to 1: here they make 0.72,
    // in the invoice below 9.8. Adding a column narrows the others without having to rewrite their
    // weights.
    auto t = std::make_shared<Tableau>(QList<ColonneTableau>{{.poids = 0.14, .alignement = Alignement::Centre},
                                                             {.poids = 0.22},
                                                             {.poids = 0.08, .alignement = Alignement::Centre},
                                                             {.poids = 0.08, .alignement = Alignement::Droite},
                                                             {.poids = 0.13, .alignement = Alignement::Droite},
                                                             {.poids = 0.07, .alignement = Alignement::Droite}},
                                       StyleTableau{.corps = corps,
                                                    .entete = corps.enGras().enCouleur(kBleu),
                                                    .trait = 1,
                                                    .marge = QMarginsF(4, 0, 4, 0),
                                                    .hauteurLigne = 22,
                                                    .hauteurEntete = 26});
    // The last heading has an explicit break, so the limit of two lines is what lets it show
    // whole. Two lines of 9 points take about 21 points, within the 26 given to the heading.
    t->entete({"Catégorie", "Désignation", "Stock", "P.A", "Val. PA", QStringLiteral("Taux de\nmarge")},
              {.style = corps.enGras().enCouleur(kBleu).auPlus(2)});
    const QStringList categories{QStringLiteral("Bières"), QStringLiteral("Jus"), QStringLiteral("Eaux")};
    // i % 3 stays within the three categories. Row 1 reads "Jus", "Produit 01", a stock of 3, a
    // price of 410 and a value of 410 × 3 = 1230; row 45 returns to "Bières" with 135, 850 and
    // 114750.
    for (int i = 1; i <= 45; ++i)
        t->ligne({categories.at(i % 3), QStringLiteral("Produit %1").arg(i, 2, 10, QLatin1Char('0')),
                  QString::number(i * 3), QStringLiteral("%1").arg(400 + i * 10),
                  QStringLiteral("%1").arg((400 + i * 10) * i * 3), QStringLiteral("25.0 %")});
    d.ajouter(t);
    // The left cell is fixed at 140 points and the totals take what remains of the 551.28 between
    // the margins, so their right alignment ends at the page margin. The amounts are plain text,
    // not computed from the rows: changing the loop does not change them.
    d.ajouter({espace(8), ligne({{boite(texte(QStringLiteral("45 produit(s)"), Style{.taille = 10, .gras = true}),
                                        StyleBoite{.largeur = 140}),
                                  Largeur::fixe(140)},
                                 {colonne({texte(QStringLiteral("Valeur totale du stock au PA : 2 415 150 FCFA"),
                                                 Style{.taille = 10, .gras = true, .alignement = Alignement::Droite}),
                                           texte(QStringLiteral("Marge bénéficiaire : 603 788 FCFA (25.0 %)"),
                                                 Style{.taille = 10, .gras = true, .alignement = Alignement::Droite})},
                                          8),
                                  Largeur::part()}})});
    const LecturePdf l(garder(d.generer(), QStringLiteral("liste_a4.pdf")));
    ASSERT_EQ(l.pages(), 2);
    EXPECT_NEAR(l.taillePage().width(), 595.28, 0.005);
    EXPECT_NEAR(l.taillePage().height(), 841.89, 0.005);
    // The shop's title belongs to the flow and must appear once, whereas the table heading and the
    // footer, checked in the loop, must come back on each page.
    EXPECT_TRUE(l.textePage(1).contains(QStringLiteral("CAVE DU PORT")));
    EXPECT_FALSE(l.textePage(2).contains(QStringLiteral("CAVE DU PORT")));
    for (int page = 1; page <= 2; ++page) {
        EXPECT_TRUE(l.textePage(page).contains(QStringLiteral("Désignation"))) << page;
        EXPECT_EQ(l.lignes(page).last().trimmed(), QStringLiteral("Page %1/2").arg(page));
    }
    // The totals follow the table, so finding them on page 2 shows that the flow resumed after the
    // last row.
    EXPECT_TRUE(l.textePage(2).contains(QStringLiteral("Marge bénéficiaire : 603 788 FCFA (25.0 %)")));
    EXPECT_EQ(l.info(QStringLiteral("Title")), QStringLiteral("LISTE DES PRODUITS"));
}

// An invoice of few rows on a fixed page: a flexible space sends the totals and the signature to
// the foot, and the test checks that they end at the lower margin without spilling onto a second
// page.
TEST(EchantillonsPdf, FactureA5AvecSesTotauxEnBas) {
    const Style normal{.taille = 10}, gras{.taille = 10, .gras = true}, petit{.taille = 9};
    Document d(FormatPage::a5(Orientation::Portrait, 20), themeDocument());
    const Bloc colonneEntete = colonne(
        {texte(QStringLiteral("CAVE DU PORT"), Style{.taille = 16, .gras = true, .alignement = Alignement::Centre}),
         texte(QStringLiteral("Rue des Palmiers - Douala"), Style{.taille = 11, .alignement = Alignement::Centre}),
         texte(QStringLiteral("699 00 00 00"), Style{.taille = 11, .alignement = Alignement::Centre})});
    // The logo is 36 points high and square, so it is also 36 wide. With the space of 10, it
    // leaves 379.53 − 46 = 333.53 points to the heading column, whose lines are centred in that
    // remainder and not on the page.
    d.ajouter({ligne({{image(logo(), 36), Largeur::naturelle()},
                      {espace(10), Largeur::naturelle()},
                      {colonneEntete, Largeur::part()}},
                     {.vertical = AlignementVertical::Milieu}),
               espace(6), filet(1.5), espace(6),
               ligne({{texte(QStringLiteral("Facture N° :  1024"), gras), Largeur::part()},
                      {texte(QStringLiteral("Date :  05/03/2024 14:30"), normal.aligne(Alignement::Droite)),
                       Largeur::naturelle()}}),
               espace(5), ligne({{texte(QStringLiteral("Client :  Ordinaire"), normal), Largeur::part()}}),
               espace(10)});
    auto t = std::make_shared<Tableau>(QList<ColonneTableau>{{.poids = 3.5},
                                                             {.poids = 1.2, .alignement = Alignement::Centre},
                                                             {.poids = 1.5, .alignement = Alignement::Centre},
                                                             {.poids = 1.8, .alignement = Alignement::Droite},
                                                             {.poids = 1.8, .alignement = Alignement::Droite}},
                                       StyleTableau{.corps = normal, .entete = gras, .trait = 1});
    t->entete({"Boisson", "Quantité", "Conditionnement", "PVUTTC", "Montant"});
    // The three amounts, 12 000, 1 500 and 400, add up to the 13 900 written further down, and 15
    // 000 paid gives back 1 100. These are all separate texts, so a change to one row means
    // changing the totals by hand.
    t->ligne({"Castel Beer 65 cl", "2", "Lot 12", "6 000,00", "12 000,00"});
    t->ligne({"Top Ananas", "3", "Unité", "500,00", "1 500,00"});
    t->ligne({"Eau Supermont 1,5 l", "1", "Unité", "400,00", "400,00"});
    d.ajouter(t);
    // Builds one total line, its label and value in natural widths pushed to the right together,
    // so each amount ends at the margin whatever its length. fort selects the larger bold style
    // for the amount due; the bottom alignment keeps label and value level despite their different
    // sizes.
    auto total = [&](const QString& e, const QString& v, bool fort) {
        return ligne({{texte(e, petit), Largeur::naturelle()},
                      {espace(6), Largeur::naturelle()},
                      {texte(v, fort ? Style{.taille = 11, .gras = true} : normal), Largeur::naturelle()}},
                     {.alignement = Alignement::Droite, .vertical = AlignementVertical::Bas});
    };
    // The flexible space must stay ahead of the totals, since it pushes down only what follows it.
    // "Awa" is the last text of the last block: a block added after it would raise it and break
    // the position check below.
    d.ajouter({flexible(), filet(1.5), espace(2),
               total(QStringLiteral("Net à payer :"), QStringLiteral("13 900 FCFA"), true), espace(5),
               total(QStringLiteral("Mt Payé :"), QStringLiteral("15 000 FCFA"), false), espace(5),
               total(QStringLiteral("Mt Rendu :"), QStringLiteral("1 100 FCFA"), false), espace(5),
               texte(QStringLiteral("Réglé par : Espèces 15 000"), petit.aligne(Alignement::Droite)), espace(4),
               filet(0.5), espace(6),
               ligne({{colonne({texte(QStringLiteral("La Caisse"), gras.aligne(Alignement::Centre)), espace(28),
                                texte(QStringLiteral("Awa"), normal.aligne(Alignement::Centre))}),
                       Largeur::naturelle()}},
                     {.alignement = Alignement::Droite})});
    const LecturePdf l(garder(d.generer(), QStringLiteral("facture_a5.pdf")));
    ASSERT_EQ(l.pages(), 1);
    EXPECT_NEAR(l.taillePage().width(), 419.53, 0.005);
    EXPECT_NEAR(l.taillePage().height(), 595.28, 0.005);
    // Only the logo counts as a picture; the rules and the borders of the table must not be drawn
    // as images.
    EXPECT_EQ(l.images(), 1);
    const auto caisse = l.mots(QStringLiteral("Awa"));
    ASSERT_EQ(caisse.size(), 1);
    EXPECT_NEAR(caisse.first().boite.bottom(), 595.28 - 20, 4);  // the totals and signature stand at the foot
    EXPECT_TRUE(l.texte().contains(QStringLiteral("Net à payer : 13 900 FCFA")));
}

TEST(EchantillonsPdf, Ticket80mmAvecQrEtCodeBarres) {
    // Multiplies the text sizes of the ticket, apart from the 7-point text under the barcode.
    // Spaces, cell margins, the logo and the codes keep their size whatever its value.
    const double k = 1.0;  // the post's size setting / 8
    const double marge = FormatPage::mm(5);
    // The margins are given as left, top, right and bottom, so only the top one is reduced to 1
    // mm. The sides leave 226.77 − 2 × 14.17 = 198.4 points, into which the 70-point QR code and
    // the 100-point barcode must fit. No height is given: the roll follows its content.
    Document d(FormatPage::rouleau(80, QMarginsF(marge, FormatPage::mm(1), marge, marge)), themeDocument());
    const Style centre{.taille = 7 * k, .alignement = Alignement::Centre};
    // In the receipt line, the number is the only cell that takes the remaining width. It
    // therefore stays next to its label while pushing the date against the right edge.
    d.ajouter(
        {image(logo(), 40), espace(4),
         texte(QStringLiteral("CAVE DU PORT"), Style{.taille = 13 * k, .gras = true, .alignement = Alignement::Centre}),
         texte(QStringLiteral("Rue des Palmiers - Douala"), centre),
         texte(QStringLiteral("699 00 00 00 - 677 11 22 33"), centre), espace(6),
         texte(QStringLiteral("TICKET DE CAISSE"),
               Style{.taille = 13 * k, .gras = true, .alignement = Alignement::Centre}),
         espace(4), filet(1),
         ligne(
             {{texte(QStringLiteral("Reçu N° :"), Style{.taille = 8 * k}), Largeur::naturelle()},
              {espace(6), Largeur::naturelle()},
              {texte(QStringLiteral("1024"), Style{.taille = 8 * k, .gras = true}), Largeur::part()},
              {texte(QStringLiteral("05/03/2024 14:30"), Style{.taille = 8 * k, .gras = true}), Largeur::naturelle()}}),
         filet(1)});
    auto t = std::make_shared<Tableau>(QList<ColonneTableau>{{.poids = 5},
                                                             {.poids = 1, .alignement = Alignement::Centre},
                                                             {.poids = 1.8, .alignement = Alignement::Droite},
                                                             {.poids = 1.8, .alignement = Alignement::Droite}},
                                       StyleTableau{.corps = Style{.taille = 8 * k},
                                                    .entete = Style{.taille = 7 * k, .gras = true},
                                                    .marge = QMarginsF(2, 2, 2, 2)});
    t->entete({"Désignation", "Qté", "PU", "Montant"});
    // A Cellule carries its own style, here bold at 7.5 points, while the cells given as plain
    // strings follow the body style of the table at 8 points.
    t->ligne({Cellule(QStringLiteral("Castel Beer 65 cl (lot 12)"), Style{.taille = 7.5 * k, .gras = true}), "2",
              "6 000", "12 000"});
    t->ligne({Cellule(QStringLiteral("Top Ananas"), Style{.taille = 7.5 * k, .gras = true}), "3", "500", "1 500"});
    // The due amount matches the two rows, 12 000 + 1 500 = 13 500, but is written as text. The
    // barcode is placed last on purpose for the final check, which expects its digits on the last
    // line.
    d.ajouter(
        {t, espace(4), filet(1),
         ligne({{texte(QStringLiteral("Net à payer :"), Style{.taille = 8 * k}), Largeur::naturelle()},
                {espace(6), Largeur::naturelle()},
                {texte(QStringLiteral("13 500 FCFA"), Style{.taille = 11 * k, .gras = true}), Largeur::naturelle()}},
               {.alignement = Alignement::Droite, .vertical = AlignementVertical::Bas}),
         filet(0.5), espace(4), texte(QStringLiteral("Merci de votre visite"), centre), espace(8),
         codeBarres(Symbologie::Qr, QStringLiteral("tolvane://recu/1024"), {.largeur = 70}), espace(8),
         codeBarres(Symbologie::Code128, QStringLiteral("1024"),
                    {.largeur = 100, .hauteur = 30, .texte = Style{.taille = 7}})});
    const LecturePdf l(garder(d.generer(), QStringLiteral("ticket_80mm.pdf")));
    ASSERT_EQ(l.pages(), 1);
    EXPECT_NEAR(l.taillePage().width(), 226.77, 0.005);
    // An upper bound rather than an exact height, because the height of a roll depends on each
    // block: it catches a ticket stretched far beyond its content while allowing small changes of
    // spacing.
    EXPECT_LT(l.taillePage().height(), 600);
    // Words of different sizes on one line: the layout mode pads between them, the raw mode does not.
    const QStringList lus = l.lignesBrutes();
    EXPECT_TRUE(lus.contains(QStringLiteral("TICKET DE CAISSE")));
    EXPECT_TRUE(lus.contains(QStringLiteral("Reçu N° : 1024 05/03/2024 14:30")));
    // The cells of one row must be read from left to right as a single line, although the name has
    // a smaller, bolder font than the figures beside it.
    EXPECT_TRUE(lus.contains(QStringLiteral("Castel Beer 65 cl (lot 12) 2 6 000 12 000")));
    EXPECT_TRUE(lus.contains(QStringLiteral("Net à payer : 13 500 FCFA")));
    // The text drawn beneath the bars of the Code 128. The QR code above it is given no text
    // style, and its content is not expected among the lines.
    EXPECT_EQ(l.lignes().last().trimmed(), QStringLiteral("1024"));
}
