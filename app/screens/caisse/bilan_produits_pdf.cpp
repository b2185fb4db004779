/*
 * Draws the product report in two forms, an A4 or A5 document and a roll ticket. Both take their
 * columns from _colonnesActives and fill each cell through the column's cellule. The document cuts
 * its lines into pages before drawing anything, counting on rows of a fixed height and keeping
 * room for the total row. The ticket instead sizes a single roll from the number of lines.
 */
#include "screens/caisse/bilan_produits_pdf.h"

#include "core/utils/formatters.h"
#include "platform/pdf/blocs.h"
#include "platform/pdf/document.h"
#include "platform/pdf/tableau.h"
#include "screens/caisse/colonnes_bilan.h"

#include <algorithm>
#include <cmath>

namespace bilanproduits {

namespace {

constexpr double kMargeDoc = 24;
constexpr double kLigneDoc = 22;
const QColor kFondEnteteBilan(0xE0, 0xE0, 0xE0);
const QColor kFondTotalBilan(0xEE, 0xEE, 0xEE);

// Shares the width in proportion to the column weights and gives the last column what is left, so
// rounding never makes the sum miss `largeur`. Weights 3, 1 and 1 over 500 give 300, 100 and the
// remaining 100.
QList<double> largeursBilan(const QList<ColonneBilan>& cols, double largeur) {
    double somme = 0;
    for (const ColonneBilan& c : cols) somme += c.largeur;
    QList<double> l;
    double reste = largeur;
    for (qsizetype i = 0; i < cols.size(); ++i) {
        const double w = i + 1 == cols.size() ? reste : largeur * cols.at(i).largeur / somme;
        l << w;
        reste -= w;
    }
    return l;
}

// The height is imposed and the text limited to `lignes` lines, so cells side by side in the
// heading keep the same edges.
pdf::Bloc caseEntete(const QString& texte, const pdf::Style& s, double hauteur, int lignes) {
    return pdf::boite(pdf::texte(texte, s.aligne(pdf::Alignement::Centre).auPlus(lignes)),
                      pdf::StyleBoite{.marge = QMarginsF(4, 2, 4, 2),
                                      .fond = kFondEnteteBilan,
                                      .trait = 0.5,
                                      .hauteur = hauteur,
                                      .vertical = pdf::AlignementVertical::Milieu});
}

// Groups share one cell over their headings; ungrouped headings run across both rows.
pdf::Bloc enteteGroupee(const QList<ColonneBilan>& cols, const QList<double>& largeurs, const pdf::Style& gras) {
    QList<pdf::Case> cases;
    for (qsizetype i = 0; i < cols.size();) {
        const QString rubrique = cols.at(i).rubrique;
        if (rubrique.isEmpty()) {
            // 54 is the height of a group's cell (24) plus that of its headings (30), so both
            // kinds of column end on the same line. Changing one of the three means changing the
            // others.
            cases.push_back({caseEntete(cols.at(i).entete, gras, 54, 3), pdf::Largeur::fixe(largeurs.at(i))});
            ++i;
            continue;
        }
        QList<pdf::Case> sous;
        double total = 0;
        qsizetype j = i;
        // Only neighbouring columns are grouped: the same rubrique met again after another column
        // opens a second group. The first pass always matches column i itself, so j ends beyond i
        // and the outer loop moves on.
        for (; j < cols.size() && cols.at(j).rubrique == rubrique; ++j) {
            sous.push_back({caseEntete(cols.at(j).entete, gras, 30, 2), pdf::Largeur::fixe(largeurs.at(j))});
            total += largeurs.at(j);
        }
        cases.push_back(
            {pdf::colonne({caseEntete(rubrique.toUpper(), gras, 24, 1), pdf::ligne(sous)}), pdf::Largeur::fixe(total)});
        i = j;
    }
    return pdf::ligne(cases);
}

// The first column may wrap onto two lines; the others stay on one, so that the row fits the fixed
// height the page count relies on.
QList<pdf::Cellule> celluleLigne(const QList<ColonneBilan>& cols, const RapportStockLigne& l, const pdf::Style& s) {
    QList<pdf::Cellule> r;
    for (qsizetype i = 0; i < cols.size(); ++i) {
        const QString t = cols.at(i).cellule(l);
        r << (i == 0 ? pdf::Cellule(t, s.aligne(pdf::Alignement::Gauche).auPlus(2))
                     : pdf::Cellule(t, s.aligne(pdf::Alignement::Centre).surUneLigne()));
    }
    return r;
}

}  // namespace

// With neither date, the text says the period runs since the last stock check; otherwise the dates
// present are joined, the day concerned first.
QString _periodeTexte(const std::optional<QDate>& jc, const std::optional<QDateTime>& da) {
    if (!jc && !da) return QStringLiteral("Depuis la dernière vérification et correction du stock");
    QStringList p;
    if (jc) p << QStringLiteral("Jour concerné : ") + jc->toString(QStringLiteral("dd/MM/yyyy"));
    if (da) p << QStringLiteral("Date d'arrêt : ") + da->toString(QStringLiteral("dd/MM/yyyy"));
    return p.join(QStringLiteral(" — "));
}

// Differs from _periodeTexte by the hour and minute shown after the closing date; the text without
// dates is shared.
QString _periodeTexteTicket(const std::optional<QDate>& jc, const std::optional<QDateTime>& da) {
    if (!jc && !da) return _periodeTexte(jc, da);
    QStringList p;
    if (jc) p << QStringLiteral("Jour concerné : ") + jc->toString(QStringLiteral("dd/MM/yyyy"));
    if (da) p << QStringLiteral("Date d'arrêt : ") + da->toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    return p.join(QStringLiteral(" — "));
}

// The day concerned wins over the closing date, and today serves only when both are missing. The
// date is written with dashes, since a slash would be read as a path separator. No extension is
// added here.
QString nomFichierBilan(bool ticket, const std::optional<QDate>& jc, const std::optional<QDateTime>& da,
                        const QDate& aujourdhui) {
    const QDate j = jc ? *jc : da ? da->date() : aujourdhui;
    return (ticket ? QStringLiteral("BilanProduitsTicket_") : QStringLiteral("BilanProduits_")) +
           j.toString(QStringLiteral("dd-MM-yyyy"));
}

// Landscape starts at 11 columns on A4 and at 9 on A5, so 10 columns stay upright on A4 but turn
// on A5.
pdf::FormatPage formatDocumentBilan(bool a4, int colonnes) {
    const bool paysage = colonnes >= (a4 ? 11 : 9);
    const pdf::Orientation o = paysage ? pdf::Orientation::Paysage : pdf::Orientation::Portrait;
    return (a4 ? pdf::FormatPage::a4(o) : pdf::FormatPage::a5(o)).avecMarges(kMargeDoc);
}

// The first page sets aside more height because it carries the title as well as the period. For a
// height of 842, (842 - 168) / 22 gives 30 lines, then (842 - 132) / 22 gives 32. The lower bound
// of 1 matters: with 0 lines per page, the paging loop in _construirePdf would never end.
std::pair<int, int> lignesParPageBilan(double h) {
    const int premiere = std::clamp(int(std::floor((h - 168) / kLigneDoc)), 1, 1000);
    const int suivantes = std::clamp(int(std::floor((h - 132) / kLigneDoc)), 1, 1000);
    return {premiere, suivantes};
}

QByteArray _construirePdf(const ConfigCave& config, bool a4, const pdf::FormatPage& formatDemande,
                          const DonneesBilan& d, const pdf::PolicePtr& regulier, const pdf::PolicePtr& grasse) {
    const QList<ColonneBilan> cols = _colonnesActives(d.masques);
    // More columns mean smaller type: on A4, 10 columns print at 10, 11 to 14 at 9, and 15 or more
    // at 8.
    double base = a4 ? 10 : 8.5;
    if (cols.size() > 14)
        base -= 2;
    else if (cols.size() > 10)
        base -= 1;
    // The margins asked for are replaced by kMargeDoc, the value subtracted from the width when
    // the columns are measured below.
    const pdf::FormatPage format = formatDemande.avecMarges(kMargeDoc);
    const pdf::Style normal{.taille = base};
    const pdf::Style gras = normal.enGras();
    const QList<double> largeurs = largeursBilan(cols, format.taille().width() - 2 * kMargeDoc);
    const QString periode = _periodeTexte(d.jourConcerne, d.dateArret);
    const pdf::Style stylePeriode = normal.deTaille(base - 1).aligne(pdf::Alignement::Droite).surUneLigne(true);

    const auto [premiere, suivantes] = lignesParPageBilan(format.taille().height());
    // The lines of each page; a full last page sends the totals to one more page.
    QList<std::pair<qsizetype, qsizetype>> pages;
    // Each pair is a half-open range of line indexes. An empty report still gets one page, {0, 0},
    // which shows the title and the headings.
    qsizetype debut = 0;
    const qsizetype n = d.lignes.size();
    pages.push_back({0, std::min<qsizetype>(n, premiere)});
    debut = pages.last().second;
    while (debut < n) {
        pages.push_back({debut, std::min<qsizetype>(n, debut + suivantes)});
        debut = pages.last().second;
    }
    if (n > 0) {
        const auto& [a, b] = pages.last();
        // The total row needs a free line. With 30 lines on the first page, 30 products give {0,
        // 30} and {30, 30}, the second holding only the total; 29 or 31 products need no extra
        // page.
        if (b - a == (pages.size() == 1 ? premiere : suivantes)) pages.push_back({n, n});
    }

    pdf::Document doc(format, pdf::Theme{regulier, grasse});
    doc.definirTitre(QStringLiteral("BILAN DE PRODUITS"));
    doc.definirPied(
        pdf::piedPagination(pdf::Style{.taille = 8}.aligne(pdf::Alignement::Droite), QStringLiteral("Page %1 / %2")));
    QList<pdf::ColonneTableau> colonnesTableau;
    for (double w : largeurs) colonnesTableau.push_back({.largeur = w});
    for (qsizetype p = 0; p < pages.size(); ++p) {
        if (p > 0) doc.sautDePage();
        if (p == 0) {
            const QString nom = config.nom.trimmed().toUpper();
            doc.ajouter(
                pdf::ligne({{pdf::texte(nom, pdf::Style{.taille = a4 ? 18.0 : 14.0, .gras = true}.surUneLigne(true)),
                             pdf::Largeur::part()},
                            {pdf::texte(QStringLiteral("BILAN DE PRODUITS"),
                                        pdf::Style{.taille = a4 ? 12.0 : 10.0, .gras = true}.surUneLigne()),
                             pdf::Largeur::naturelle()}},
                           {.espacement = 8, .vertical = pdf::AlignementVertical::Bas}));
            doc.ajouter({pdf::espace(4), pdf::texte(periode, stylePeriode), pdf::espace(10)});
        } else {
            doc.ajouter({pdf::texte(periode, stylePeriode), pdf::espace(6)});
        }
        doc.ajouter(enteteGroupee(cols, largeurs, gras));
        // One table per page, because the page breaks are already decided. The headings are drawn
        // above it by enteteGroupee, so the table has none to repeat.
        auto tableau = std::make_shared<pdf::Tableau>(colonnesTableau,
                                                      pdf::StyleTableau{.corps = normal,
                                                                        .entete = gras,
                                                                        .trait = 0.5,
                                                                        .marge = QMarginsF(4, 2, 4, 2),
                                                                        .vertical = pdf::AlignementVertical::Milieu,
                                                                        .hauteurLigne = kLigneDoc,
                                                                        .repeterEntete = false});
        for (qsizetype i = pages.at(p).first; i < pages.at(p).second; ++i)
            tableau->ligne(celluleLigne(cols, d.lignes.at(i), normal));
        // The total covers all of d.lignes, not just this page's, and an empty report has none.
        // _totalMontantTexte receives the heading and its group, so the headings must reach it as
        // _colonnesActives gave them.
        if (p + 1 == pages.size() && n > 0) {
            QList<pdf::Cellule> total;
            for (qsizetype i = 0; i < cols.size(); ++i) {
                const QString t = i == 0 ? QStringLiteral("TOTAL")
                                         : _totalMontantTexte(cols.at(i).entete, cols.at(i).rubrique, d.lignes);
                total << pdf::Cellule(
                    t, gras.aligne(i == 0 ? pdf::Alignement::Gauche : pdf::Alignement::Centre).surUneLigne());
            }
            tableau->ligne(total, {.hauteur = kLigneDoc, .fond = kFondTotalBilan});
        }
        // Only an empty report leaves the table without rows: a last page with no product still
        // holds the total.
        if (tableau->nombreLignes() > 0) doc.ajouter(pdf::Bloc(tableau));
    }
    return doc.generer();
}

// Any paper other than "58" is treated as 80. Ten lines give 200 + 84 + 26 = 310, or 330 with a
// footer.
pdf::FormatPage _formatTicketBilan(const TicketPrinterConfig& c, int lignes) {
    const double largeur = c.formatPapier == QLatin1String("58") ? 58 : 80;
    double hauteur = 20.0 * lignes + 84 + 26;
    if (!c.piedTicket.trimmed().isEmpty()) hauteur += 20;
    // One setting serves the left, right and bottom margins; the top has its own.
    const double bas = pdf::FormatPage::mm(c.pdfMargeMm);
    // At least that, taller when names wrap: one roll ticket, never two pages.
    return pdf::FormatPage::rouleau(largeur, QMarginsF(bas, pdf::FormatPage::mm(c.pdfMargeHautMm), bas, bas), 0,
                                    hauteur);
}

QByteArray _construireTicketPdf(const ConfigCave& config, const TicketPrinterConfig& c, const DonneesBilan& d,
                                const pdf::PolicePtr& regulier, const pdf::PolicePtr& grasse) {
    // Changed for this ticket only, as the list is a local copy. The headings are matched by their
    // exact text, so one reworded in _colonnesActives would keep its long form and its width here.
    QList<ColonneBilan> cols = _colonnesActives(d.masques);
    // Narrow paper: shorter headings.
    for (ColonneBilan& col : cols) {
        if (col.entete == QStringLiteral("Vendue déduite")) {
            col.entete = QStringLiteral("Qté\nvendue");
            col.largeur = 1.1;
        } else if (col.entete == QStringLiteral("Vendu déduit")) {
            col.entete = QStringLiteral("Vendu\ndéduit");
            col.largeur = 0.9;
        } else if (col.entete == QLatin1String("Stock initial")) {
            col.entete = QStringLiteral("Initial");
        } else if (col.entete == QLatin1String("Stock Final")) {
            col.entete = QStringLiteral("Final");
        } else if (col.entete == QLatin1String("Produit")) {
            col.largeur = 2.6;
        }
    }
    const pdf::Style p7{.taille = 7};
    const pdf::Style g7 = p7.enGras();
    pdf::Document doc(_formatTicketBilan(c, int(d.lignes.size())), pdf::Theme{regulier, grasse});
    doc.definirTitre(QStringLiteral("BILAN DE PRODUITS"));
    const pdf::Style centre = pdf::Style{}.aligne(pdf::Alignement::Centre);
    doc.ajouter({pdf::texte(config.nom.trimmed().toUpper(), centre.deTaille(11).enGras()), pdf::espace(2),
                 pdf::texte(QStringLiteral("BILAN DE PRODUITS"), centre.deTaille(7).enGras()), pdf::espace(2),
                 pdf::texte(_periodeTexteTicket(d.jourConcerne, d.dateArret), centre.deTaille(6.5)), pdf::espace(4)});
    QList<pdf::ColonneTableau> colonnes;
    // The figures keep their digits on one line; the product names give way.
    for (const ColonneBilan& col : cols)
        colonnes.push_back({.poids = col.largeur, .alignement = pdf::Alignement::Centre, .ajustee = true});
    // first() requires at least one column. The product name is the one column not marked
    // `ajustee`, and it takes up the lack of width by wrapping.
    colonnes.first().alignement = pdf::Alignement::Gauche;
    colonnes.first().ajustee = false;
    auto tableau = std::make_shared<pdf::Tableau>(colonnes, pdf::StyleTableau{.corps = p7,
                                                                              .entete = g7,
                                                                              .fondEntete = kFondEnteteBilan,
                                                                              .trait = 0.4,
                                                                              .marge = QMarginsF(2, 1.5, 2, 1.5)});
    // The ticket has a single heading row and leaves out the groups that the document draws above
    // its columns.
    QList<pdf::Cellule> entete;
    for (const ColonneBilan& col : cols) entete << pdf::Cellule(col.entete);
    tableau->entete(entete);
    for (const RapportStockLigne& l : d.lignes) {
        QList<pdf::Cellule> r;
        for (const ColonneBilan& col : cols) r << pdf::Cellule(col.cellule(l));
        tableau->ligne(r);
    }
    doc.ajouter(pdf::Bloc(tableau));
    const pdf::Style g8 = pdf::Style{.taille = 8, .gras = true};
    // This line replaces the document's total row: only the amount sold is summed, over all the
    // lines, and it is printed even when there are none.
    doc.ajouter({pdf::espace(3), pdf::filet(0.7),
                 pdf::ligneTotal(QStringLiteral("MONTANT TOTAL VENDU"), g8,
                                 texteMontant(totalVenduDeduit(d.lignes), StyleMontant::document) + QLatin1Char(' ') +
                                     config.devise,
                                 g8, {.ecart = 4, .etire = true})});
    // The same test adds 20 to the height in _formatTicketBilan; the two must agree, or the roll
    // is sized without the footer.
    if (!c.piedTicket.trimmed().isEmpty())
        doc.ajouter({pdf::espace(4), pdf::filet(0.5), pdf::texte(c.piedTicket, centre.deTaille(7))});
    return doc.generer();
}

}  // namespace bilanproduits
