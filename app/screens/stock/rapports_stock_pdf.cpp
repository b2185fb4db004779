/*
 * Lays out three stock reports as PDF bytes: the movements as one flowing table, the product flows
 * and the inventory corrections as tables grouped by category. The grouped reports settle their
 * pages before drawing: rows are flattened into one list, lignesParPage and paginer cut it into
 * ranges, and each range gets its own heading and table. Category names and totals are then laid
 * over blank cells, since one label spans several rows. Heights therefore serve both to count rows
 * and to place labels, and column titles, row cells and totals must follow the same column order.
 */
#include "screens/stock/rapports_stock_pdf.h"

#include "core/utils/formatters.h"
#include "platform/dates_stockage.h"
#include "platform/pdf/blocs.h"
#include "platform/pdf/document.h"
#include "platform/pdf/tableau.h"

#include <algorithm>
#include <cmath>

namespace rapportsstock {

namespace {

// This margin and the heights below enter the row count of lignesParPage. A block drawn at another
// height than its constant would make that count disagree with the room really taken.
constexpr double kMarge = 22;
// Height of a body row in the grouped tables. The group labels are placed by multiplying it, so
// rows of another height would slide out from under their labels.
constexpr double kLigne = 22;
constexpr double kBanniere = 46;
constexpr double kEditeLe = 14;
constexpr double kPied = 16;
const QColor kBleuFonce(0x1A, 0x3A, 0x5C);
const QColor kFondEntete(0xDC, 0xE3, 0xEC);
const QColor kFondTotal(0xEE, 0xF1, 0xF5);
const QColor kRouge(0xD3, 0x2F, 0x2F);
const QColor kVert(0x2E, 0x7D, 0x32);
const QColor kGris(0x61, 0x61, 0x61);

QString jour(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }
QString editeLe(const QDateTime& m) {
    return QStringLiteral("Édité le : ") + m.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}
// A name that is blank once trimmed is replaced, so that the heading keeps its first line.
QString nomBoutique(const ConfigCave& c) {
    const QString n = c.nom.trimmed();
    return n.isEmpty() ? QStringLiteral("TOLVANE") : n;
}
// Anything other than exactly "A5" is treated as A4.
bool enA4(const ConfigCave& c) { return c.formatFacture != QLatin1String("A5"); }

// The widths drawn: the nominal ones scaled to fill `largeur` exactly.
QList<double> echelonner(const QList<double>& nominales, double largeur) {
    // Nominal widths count as proportions: {100, 300} over 200 gives {50, 150}. A zero sum gives
    // zero widths instead of a division by zero.
    double somme = 0;
    for (double w : nominales) somme += w;
    QList<double> r;
    for (double w : nominales) r << (somme > 0 ? largeur * w / somme : 0);
    return r;
}

// The styles of the two grouped documents, at their base size.
struct Styles {
    // `petit` is a point larger than the body text, and `grand` stays at 16 whatever the base.
    pdf::Style plain, gras, entete, total, petit, grand;
    explicit Styles(double base) {
        plain = pdf::Style{.taille = base};
        gras = plain.enGras();
        entete = gras.enCouleur(kBleuFonce);
        total = gras.enCouleur(kBleuFonce);
        petit = plain.deTaille(base + 1);
        grand = pdf::Style{.taille = 16, .gras = true};
    }
};

// A box whose width and height are imposed, with its text limited to `lignes` lines. The heading
// cells are built from it so that their heights add up to the figure given to lignesParPage.
pdf::Bloc caseFixe(const QString& texte, const pdf::Style& s, double largeur, double hauteur, const QColor& fond,
                   bool bordure, int lignes = 1) {
    return pdf::boite(pdf::texte(texte, s.auPlus(lignes)),
                      pdf::StyleBoite{.marge = QMarginsF(3, 0, 3, 0),
                                      .fond = fond,
                                      .trait = bordure ? 0.5 : 0,
                                      .largeur = largeur,
                                      .hauteur = hauteur,
                                      .vertical = pdf::AlignementVertical::Milieu});
}

// The banner of the first page: the shop on the left, the title, period and edition on the right.
pdf::Bloc banniere(const ConfigCave& c, const QString& titre, const QDate& debut, const QDate& fin,
                   const QString& edite, const Styles& s) {
    // Three lines in 46 points at the largest sizes: the lines sit a little closer than the font's own.
    pdf::Style grand = s.grand, petit = s.petit;
    grand.interligne = 0.9;
    petit.interligne = 0.92;
    QList<pdf::Bloc> gauche{pdf::texte(nomBoutique(c), grand.surUneLigne(true))};
    // A blank address adds no line, so the shop name stands alone on the left.
    if (!c.adresse.trimmed().isEmpty()) gauche << pdf::texte(c.adresse.trimmed(), petit.surUneLigne(true));
    const pdf::Style droite = petit.aligne(pdf::Alignement::Droite).surUneLigne(true);
    const QList<pdf::Bloc> droiteBlocs{
        pdf::texte(titre, grand.aligne(pdf::Alignement::Droite).surUneLigne()),
        pdf::texte(QStringLiteral("Du ") + jour(debut) + QStringLiteral(" au ") + jour(fin), droite),
        pdf::texte(edite, droite)};
    // The height is forced to kBanniere, the amount lignesParPage takes off the first page.
    return pdf::boite(
        pdf::ligne({{pdf::colonne(gauche), pdf::Largeur::part()}, {pdf::colonne(droiteBlocs), pdf::Largeur::part()}},
                   {.espacement = 8}),
        pdf::StyleBoite{.trait = 1.5, .bords = pdf::bord::bas, .hauteur = kBanniere});
}

pdf::Bloc ligneEditeLe(const QString& edite, const Styles& s) {
    // Stands in for the banner on the following pages. Being lower, it leaves them more room for
    // rows, which is why lignesParPage returns two figures.
    return pdf::boite(
        pdf::texte(edite, s.petit.aligne(pdf::Alignement::Droite).surUneLigne()),
        pdf::StyleBoite{
            .trait = 1.5, .bords = pdf::bord::bas, .hauteur = kEditeLe, .vertical = pdf::AlignementVertical::Milieu});
}

// A label over the rows of one group on one page, with its mark in parentheses when it runs on.
pdf::Placement etiquette(double x, double largeur, double haut, double hauteur, const QString& texte, bool total,
                         const QString& suffixe, const Styles& s, std::optional<QColor> couleur = {}) {
    // Two lines at most, because a group with a single row on the page leaves only kLigne of
    // height for the label.
    pdf::Style st = (total ? s.total : s.gras).aligne(pdf::Alignement::Centre).auPlus(2);
    if (couleur) st = st.enCouleur(*couleur);
    QList<pdf::Bloc> contenu{pdf::texte(texte, st)};
    // The mark goes on its own line under the text, a point smaller and in grey; an empty
    // `suffixe` adds nothing.
    if (!suffixe.isEmpty())
        contenu << pdf::texte(QLatin1Char('(') + suffixe + QLatin1Char(')'),
                              s.plain.deTaille(s.plain.taille - 1).enCouleur(kGris).aligne(pdf::Alignement::Centre));
    // The height is given twice: the rectangle places the label, and the box needs it too to
    // centre its text and draw its frame over the whole group.
    return {QRectF(x, haut, largeur, hauteur),
            pdf::boite(pdf::colonne(contenu), pdf::StyleBoite{.marge = QMarginsF(3, 0, 3, 0),
                                                              .fond = total ? kFondTotal : QColor(Qt::white),
                                                              .trait = 0.5,
                                                              .hauteur = hauteur,
                                                              .vertical = pdf::AlignementVertical::Milieu})};
}

// Left edge of column i, the sum of the widths before it: with {50, 150, 30}, column 2 starts at
// 200. Column 0 gives 0.
double xOffsetOf(const QList<double>& largeurs, qsizetype i) {
    double x = 0;
    for (qsizetype k = 0; k < i; ++k) x += largeurs.at(k);
    return x;
}

// The body table of one page. It is given no heading of its own, as the callers stack the heading
// block above it, and its widths must be the scaled ones used for that block.
std::shared_ptr<pdf::Tableau> tableauFixe(const QList<double>& largeurs, const Styles& s) {
    QList<pdf::ColonneTableau> cols;
    for (double w : largeurs) cols.push_back({.largeur = w});
    return std::make_shared<pdf::Tableau>(cols, pdf::StyleTableau{.corps = s.plain,
                                                                  .entete = s.entete,
                                                                  .trait = 0.5,
                                                                  .marge = QMarginsF(3, 0, 3, 0),
                                                                  .vertical = pdf::AlignementVertical::Milieu,
                                                                  .hauteurLigne = kLigne,
                                                                  .repeterEntete = false});
}

// Keeps the place of a column whose content is drawn afterwards as a label over several rows.
// Without a border, no row lines cut through the group.
pdf::Cellule vide() { return pdf::Cellule(QString()).sansBordure(); }
pdf::Cellule chiffre(const QString& t, const pdf::Style& s, pdf::Alignement a) {
    return pdf::Cellule(t, s.aligne(a).surUneLigne());
}
// Zero and negative amounts both become a dash, so this does not suit figures that may be
// negative, such as a margin or a net value.
QString siPositif(const Montant& m) {
    return m > Montant() ? texteMontant(m, StyleMontant::document) : QStringLiteral("-");
}
QString siPositif(const Quantite& q) { return q > Quantite() ? nfQ(q) : QStringLiteral("-"); }
// Divides by `base` without a test: callers must check first that it is above zero. A margin of 12
// on sales of 30 gives 40.0 followed by the percent sign.
QString taux(const Montant& marge, const Montant& base) {
    return QString::number(marge.enDouble() / base.enDouble() * 100.0, 'f', 1) + QStringLiteral(" %");
}

// Rows of each group on page p: the first and last row positions on that page, and whether the group
// began on an earlier page.
struct PartGroupe {
    // `f` and `g` are both inclusive and count from the top of the page, unlike the half-open
    // ranges they come from.
    qsizetype f, g;
    bool continue_;
};
std::optional<PartGroupe> partSurPage(qsizetype debut, qsizetype fin, const std::pair<qsizetype, qsizetype>& page) {
    // Intersects two half-open ranges. A group of rows 5 to 30 on a page of rows 20 to 45 meets it
    // from 20 to 30, which gives f = 0, g = 9 and a group that continues.
    const qsizetype a = std::max(debut, page.first), b = std::min(fin, page.second);
    // An empty meeting means no label here. This also covers the last page added for the total
    // alone, whose range holds no row.
    if (a >= b) return std::nullopt;
    return PartGroupe{a - page.first, b - 1 - page.first, debut < page.first};
}

}  // namespace

QString nfQ(const Quantite& q) { return texteQuantite(q); }

QString pdfSafe(const QString& texte) {
    QString t = texte;
    // The pair is replaced before its single characters, otherwise a Windows line end would leave
    // two spaces. Names stay on one paragraph, which the row height relies on.
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t.trimmed();
}

// Adds the plus sign that texteMontant is not asked for; zero gets one as well. Negative amounts
// go through as formatted.
QString netSigne(const Montant& m) {
    return m.estNegatif() ? texteMontant(m, StyleMontant::document)
                          : QStringLiteral("+") + texteMontant(m, StyleMontant::document);
}

// --- Stock movements

QString totauxMouvements(const MouvementsPdfArgs& a) {
    // The total is the size of the list, while the parts come from the counts in the arguments.
    // Adjustments have no part, so the parts may not add up to it. Twelve movements with 5 entries
    // and 3 defective read "12 mouvements  |  5 entr.  |  3 déf.".
    const qsizetype n = a.mouvements.size();
    QStringList p{QStringLiteral("%1 mouvement%2").arg(n).arg(n >= 2 ? QStringLiteral("s") : QString())};
    if (a.entrees > 0) p << QStringLiteral("%1 entr.").arg(a.entrees);
    if (a.sorties > 0) p << QStringLiteral("%1 sort.").arg(a.sorties);
    if (a.defectueux > 0) p << QStringLiteral("%1 déf.").arg(a.defectueux);
    if (a.inventaires > 0) p << QStringLiteral("%1 inv.").arg(a.inventaires);
    return p.join(QStringLiteral("  |  "));
}

QString datePdfMouvement(const QDateTime& createdAt) { return createdAt.toString(QStringLiteral("dd/MM/yy HH:mm")); }

QByteArray genererMouvementsPdfBytes(const MouvementsPdfArgs& a, const QDateTime& maintenant,
                                     const pdf::PolicePtr& regulier, const pdf::PolicePtr& gras) {
    const bool a4 = enA4(a.config);
    // The small size is a point under the body, never below 6: 8 on A4 and 7 on A5.
    const double corps = a4 ? 9 : 8, titre = a4 ? 13 : 11, petit = std::max(6.0, corps - 1);
    // Landscape for both formats, as up to eight columns share the width.
    const pdf::FormatPage format =
        (a4 ? pdf::FormatPage::a4(pdf::Orientation::Paysage) : pdf::FormatPage::a5(pdf::Orientation::Paysage))
            .avecMarges(kMarge);
    const pdf::Style sCorps{.taille = corps};
    const pdf::Style sTitre{.taille = titre, .gras = true};
    const pdf::Style sPetit{.taille = petit};

    pdf::Document doc(format, pdf::Theme{regulier, gras});
    doc.definirTitre(QStringLiteral("MOUVEMENTS DE STOCK"));
    // The heading is a function handed to the document, so what it needs is put in local values
    // that it captures by copy and does not depend on `a`.
    const ConfigCave config = a.config;
    const QString sousTitre = a.sousTitre;
    const QString edite = QStringLiteral("Édité le : ") + jour(maintenant.date());
    doc.definirEntete(
        [=](const pdf::InfoPage&) {
            QList<pdf::Bloc> gauche{pdf::texte(nomBoutique(config), sTitre.surUneLigne(true))};
            if (!config.adresse.trimmed().isEmpty())
                gauche << pdf::texte(config.adresse.trimmed(), sPetit.surUneLigne(true));
            // Address and phone are added only when filled in, so a missing one leaves no gap in
            // the left column.
            if (!config.telephone.trimmed().isEmpty())
                gauche << pdf::texte(QStringLiteral("Tél : ") + config.telephone.trimmed(), sPetit.surUneLigne(true));
            const pdf::Style d = sPetit.aligne(pdf::Alignement::Droite).surUneLigne(true);
            const QList<pdf::Bloc> droite{
                pdf::texte(QStringLiteral("MOUVEMENTS DE STOCK"), sTitre.aligne(pdf::Alignement::Droite).surUneLigne()),
                pdf::texte(sousTitre, d), pdf::texte(edite, d)};
            return pdf::boite(pdf::ligne({{pdf::colonne(gauche), pdf::Largeur::part()},
                                          {pdf::colonne(droite), pdf::Largeur::part()}}),
                              pdf::StyleBoite{.trait = 1.5, .bords = pdf::bord::bas, .hauteur = 44});
        },
        2);
    doc.definirPied(pdf::piedPagination(sPetit.aligne(pdf::Alignement::Centre), QStringLiteral("Page %1 / %2"), kPied));

    struct Col {
        const char* titre;
        double avec, sans;
        pdf::Alignement al;
    };
    // Shares of the usable width with and without the type column. Both sets add up to 1: the 0.10
    // of "Type" is spread over the product, the three quantities and the reason. A changed share
    // has to be made up elsewhere in its own set.
    const QList<Col> toutes{
        {"Date", 0.13, 0.13, pdf::Alignement::Gauche},  {"Produit", 0.23, 0.27, pdf::Alignement::Gauche},
        {"Type", 0.10, 0, pdf::Alignement::Centre},     {"Quantité", 0.08, 0.09, pdf::Alignement::Droite},
        {"Avant", 0.08, 0.09, pdf::Alignement::Droite}, {"Après", 0.08, 0.09, pdf::Alignement::Droite},
        {"Motif", 0.18, 0.21, pdf::Alignement::Gauche}, {"Par", 0.12, 0.12, pdf::Alignement::Gauche}};
    QList<pdf::ColonneTableau> cols;
    QList<pdf::Cellule> entete;
    for (const Col& c : toutes) {
        // A share of 0 marks the column that disappears when the type is already fixed by the
        // filter.
        if (!a.colonneType && c.sans == 0) continue;
        cols.push_back({.largeur = format.largeurUtile() * (a.colonneType ? c.avec : c.sans), .alignement = c.al});
        entete << pdf::Cellule(QString::fromUtf8(c.titre),
                               sCorps.enGras().enCouleur(Qt::white).aligne(c.al).surUneLigne(true));
    }
    // Unlike the grouped reports, this table is not cut by hand: it is added whole to the
    // document, with a heading row declared on it.
    auto t = std::make_shared<pdf::Tableau>(cols, pdf::StyleTableau{.corps = sCorps,
                                                                    .entete = sCorps.enGras(),
                                                                    .fondEntete = QColor(26, 58, 92),
                                                                    .trait = 0.5,
                                                                    .couleurTrait = QColor(221, 221, 221),
                                                                    .marge = QMarginsF(4, 1.5, 4, 1.5),
                                                                    .vertical = pdf::AlignementVertical::Milieu});
    t->entete(entete);
    for (qsizetype i = 0; i < a.mouvements.size(); ++i) {
        const StockMouvement& m = a.mouvements.at(i);
        // The cells must follow the order of `toutes`, and the type must be skipped under the same
        // condition as its column, or the figures would move under the wrong titles.
        QList<pdf::Cellule> r{datePdfMouvement(m.createdAt), m.produitNom};
        if (a.colonneType) r << m.typeLabel();
        r << pdf::Cellule(m.signe() + nfQ(m.quantite), sCorps.enGras().aligne(pdf::Alignement::Droite))
          << nfQ(m.stockAvant) << nfQ(m.stockApres) << m.motif << m.userNom;
        t->ligne(r, {.fond = i % 2 == 0 ? QColor(Qt::white) : QColor(248, 249, 250)});
    }
    QList<pdf::Cellule> totaux;
    // One cell per column kept, so the row fits with seven or eight columns. The text goes in
    // position 1, the product column, which exists in both cases and is the widest.
    for (qsizetype i = 0; i < cols.size(); ++i)
        totaux << pdf::Cellule(i == 1 ? totauxMouvements(a) : QString(),
                               sCorps.enGras().aligne(pdf::Alignement::Gauche));
    t->ligne(totaux, {.fond = QColor(224, 224, 224)});
    doc.ajouter(pdf::Bloc(t));
    return doc.generer();
}

// --- Shared pagination

std::pair<int, int> lignesParPage(double h, double tete) {
    // The margin counts twice, top and bottom. With h = 500 and a heading of 42, 500 - 44 - 46 -
    // 16 - 42 leaves 352, so 16 rows. Rounding down keeps a partial row off the page.
    const int premiere = int(std::floor((h - 2 * kMarge - kBanniere - kPied - tete) / kLigne));
    // Same sum with the lower edition line: 500 - 44 - 14 - 16 - 42 leaves 384, so 17 rows.
    const int suivantes = int(std::floor((h - 2 * kMarge - kEditeLe - kPied - tete) / kLigne));
    // At least one row per page: with a capacity of 0, paginer would not advance and its loop
    // would not end.
    return {std::max(1, premiere), std::max(1, suivantes)};
}

// Cuts n rows into half-open ranges and makes sure the total fits after the last. With capacities
// 16 and 17 and a total worth 2 rows, 40 rows give {0,16}, {16,33}, {33,40}. With 32 rows the
// second page holds 16, leaving one free, so {32,32} is added for the total.
QList<std::pair<qsizetype, qsizetype>> paginer(qsizetype n, int premiere, int suivantes, int lignesTotal) {
    QList<std::pair<qsizetype, qsizetype>> pages;
    qsizetype debut = 0;
    // Runs once even for n = 0, so an empty report still has one page, {0,0}, with its heading and
    // total.
    do {
        const qsizetype cap = pages.isEmpty() ? premiere : suivantes;
        pages.push_back({debut, std::min(n, debut + cap)});
        debut = pages.last().second;
    } while (debut < n);
    // The last page has the first page's capacity only when it is also the first. This is computed
    // again because the loop's own value is out of scope.
    const qsizetype cap = pages.size() == 1 ? premiere : suivantes;
    if (n > 0 && cap - (pages.last().second - pages.last().first) < lignesTotal) pages.push_back({n, n});
    return pages;
}

// --- Product flows

Montant paMoyenProduit(const ProduitSortiProduit& p) {
    // Average purchase price weighted by quantity: 10 pieces for 50 and 30 pieces for 90 give 140
    // / 40 = 3.5, not the mean of the two prices.
    Quantite q;
    Montant m;
    for (const auto& r : p.lignesReception) {
        q += r.qte;
        m += r.montant;
    }
    // Without a received quantity there is nothing to divide by, and the product's current average
    // price is used.
    return q > Quantite() ? m / q : p.paMoyenActuel;
}

// Decides everything that does not need drawing: columns, paper, text size, flattened rows,
// category groups and page ranges. The order of the columns set here is the one
// construireLigneFlux and ajouterTotalFlux have to reproduce.
MiseEnPageFlux miseEnPageFlux(const FluxPdfArgs& a) {
    MiseEnPageFlux mp;
    mp.colCategorie = !a.colonnesMasquees.contains(QStringLiteral("categorie"));
    mp.colProduit = !a.colonnesMasquees.contains(QStringLiteral("produit"));
    // Hiding the product column changes the rows themselves: one per category instead of several
    // per product.
    mp.categoriesSeules = !mp.colProduit;
    // Margin and rate are computed from sale lines, so they need the sales option as well as a
    // visible column.
    mp.marge = a.ventes && !a.colonnesMasquees.contains(QStringLiteral("marge"));
    mp.taux = a.ventes && !a.colonnesMasquees.contains(QStringLiteral("taux_marge"));
    auto& c = mp.colonnes;
    if (mp.colCategorie) c << ColonneFlux{QStringLiteral("Catégorie"), 140, 0};
    if (mp.colProduit) c << ColonneFlux{QStringLiteral("Produit"), 265, 1};
    // Adds the columns of one rubric. The number `b` ties them together later: the heading
    // measures a rubric's width by it, the total row counts the cells to span, and the labels
    // choose the amount.
    auto bloc = [&](bool actif, int b, const QString& prix, const QString& qte, const QString& montant,
                    const QString& parCat) {
        if (!actif) return;
        // A category row has no single price or quantity to show, so the rubric shrinks to its
        // amount.
        if (mp.categoriesSeules) {
            c << ColonneFlux{montant, 95, b};
            return;
        }
        // An empty price title means no price column, as for defective goods: that rubric has
        // three columns at most where the others have four.
        if (!prix.isEmpty()) c << ColonneFlux{prix, 65, b};
        c << ColonneFlux{qte, 65, b} << ColonneFlux{montant, 75, b};
        if (mp.colCategorie) c << ColonneFlux{parCat, 95, b, true};
    };
    bloc(a.entrees, 2, QStringLiteral("Prix Achat"), QStringLiteral("Qté Entrée"), QStringLiteral("Montant Entrée"),
         QStringLiteral("Mt Entrée/Cat."));
    bloc(a.ventes, 3, QStringLiteral("Prix Vente"), QStringLiteral("Qté Vendue"), QStringLiteral("Montant Vendu"),
         QStringLiteral("Mt Vendu/Cat."));
    bloc(a.defectueux, 4, QString(), QStringLiteral("Qté Defect."), QStringLiteral("Montant Defect."),
         QStringLiteral("Mt Defect/Cat."));
    if (mp.marge) c << ColonneFlux{QStringLiteral("Marge"), 95, 5};
    if (mp.taux) c << ColonneFlux{QStringLiteral("Taux de\nmarge"), 75, 5};

    const bool a4 = enA4(a.config);
    const int n = int(c.size());
    // Counts the columns really shown. Sales with margin and rate make 2 + 4 + 2 = 8 columns,
    // portrait on both papers; adding entries makes 12, landscape on both.
    const bool paysage = n >= (a4 ? 11 : 9);
    const pdf::Orientation o = paysage ? pdf::Orientation::Paysage : pdf::Orientation::Portrait;
    mp.format = (a4 ? pdf::FormatPage::a4(o) : pdf::FormatPage::a5(o)).avecMarges(kMarge);
    // The text shrinks as columns are added: 8 columns are set in 10, 12 columns in 9 on A4 or 8
    // on A5.
    mp.taille = n <= 6 ? 11 : n <= 10 ? 10 : n <= 14 ? (a4 ? 9 : 8) : (a4 ? 7 : 6);

    const bool avecMarge = mp.marge || mp.taux;
    for (const ProduitSortiCategorie& cat : a.categories) {
        if (mp.categoriesSeules) {
            // One row for the category, taking the totals it came with. Products are read below
            // only for the margin.
            LigneFlux l;
            l.categorieNom = cat.categorie;
            l.catTotalEntree = cat.totalReceptions;
            l.catTotal = cat.totalVentes;
            l.catTotalDefectueux = cat.valeurDefectueux;
            if (avecMarge) {
                // The margin is summed over the sale lines of all the category's products, with
                // each product's own average cost. An average cost for the category would mix
                // unrelated prices.
                Montant marge, base;
                for (const ProduitSortiProduit& p : cat.produits) {
                    const Montant pa = paMoyenProduit(p);
                    for (const auto& v : p.lignesVente) {
                        // Sold at 10 with an average cost of 6, three pieces add 12 to the margin;
                        // the line's amount goes into the base of the rate.
                        marge += (v.prix - pa) * v.qte;
                        base += v.montant;
                    }
                }
                l.marge = marge;
                l.montantVendu = base;
            }
            mp.lignes << l;
            // No group is recorded in this mode: the category name is an ordinary cell and needs
            // no label over several rows.
            continue;
        }
        const qsizetype debut = mp.lignes.size();
        for (const ProduitSortiProduit& p : cat.produits) {
            // The same row count as rangsFlux uses for the screen, so that paper and screen show
            // the same lines. The two have to change together.
            const qsizetype rangs = std::max<qsizetype>({p.lignesVente.size(), p.lignesReception.size(), 1});
            const Montant pa = avecMarge ? paMoyenProduit(p) : Montant();
            for (qsizetype j = 0; j < rangs; ++j) {
                LigneFlux l;
                l.premiere = j == 0;
                l.produitNom = p.nom;
                if (j < p.lignesVente.size()) l.vente = p.lignesVente.at(j);
                if (j < p.lignesReception.size()) l.reception = p.lignesReception.at(j);
                // Set on all rows of the product, but construireLigneFlux prints them on the first
                // one only.
                l.qteDefect = p.qteDefectueux;
                l.valeurDefect = p.prixStandard * p.qteDefectueux;
                if (avecMarge && l.vente) {
                    // A row that holds only a reception keeps an empty margin, which prints as a
                    // blank and adds nothing to the totals.
                    l.marge = (l.vente->prix - pa) * l.vente->qte;
                    l.montantVendu = l.vente->montant;
                }
                mp.lignes << l;
            }
        }
        // Records the half-open range of rows the category has just filled. A category without
        // products has no rows and so no group, and without a category column there is nothing to
        // label.
        if (mp.colCategorie && mp.lignes.size() > debut)
            mp.groupes << GroupeFlux{cat.categorie,       debut,           mp.lignes.size(),
                                     cat.totalReceptions, cat.totalVentes, cat.valeurDefectueux};
    }
    // 42 is the height of the heading block: 16 for the rubrics and 26 for the titles. The same
    // figure returns in construireEnteteFlux and etiquettesCategories.
    const auto [premiere, suivantes] = lignesParPage(mp.format.taille().height(), 42);
    // The total row is 32 high: it needs two free rows of 22.
    mp.pages = paginer(mp.lignes.size(), premiere, suivantes, 2);
    return mp;
}

namespace {

struct TotauxFlux {
    Montant entree, vente, defect, marge, base;
};

// Grand totals, computed once.
TotauxFlux totauxFlux(const FluxPdfArgs& a, const MiseEnPageFlux& mp) {
    TotauxFlux t;
    // Amounts come from the categories and not from the rows, where a product's defective value is
    // repeated on each of its lines.
    for (const ProduitSortiCategorie& c : a.categories) {
        t.entree += c.totalReceptions;
        t.vente += c.totalVentes;
        t.defect += c.valeurDefectueux;
    }
    // The margin exists only on the rows. Rows without a sale are skipped, so the base holds just
    // the amounts whose margin was counted.
    for (const LigneFlux& l : mp.lignes) {
        if (l.marge) t.marge += *l.marge;
        if (l.montantVendu) t.base += *l.montantVendu;
    }
    return t;
}

// The heading block: the rubric row over the column titles, "Catégorie" and "Produit" merged.
pdf::Bloc construireEnteteFlux(const MiseEnPageFlux& mp, const QList<double>& w, const Styles& s) {
    auto largeurBloc = [&](int b) {
        double t = 0;
        for (qsizetype i = 0; i < mp.colonnes.size(); ++i)
            if (mp.colonnes.at(i).bloc == b) t += w.at(i);
        return t;
    };
    const pdf::Style sEnteteC = s.entete.aligne(pdf::Alignement::Centre);
    QList<pdf::Case> rubriques, titres;
    QList<pdf::Placement> fusions;
    // Indexed by the rubric number of the column. Numbers 0 and 1, category and product, have no
    // rubric, hence the two empty names.
    static const char* const kNomsBlocs[] = {"", "", "ENTRÉES", "VENTES", "RETRAITS DÉFECTUEUX", "RENTABILITÉ"};
    for (qsizetype i = 0; i < mp.colonnes.size(); ++i) {
        const ColonneFlux& c = mp.colonnes.at(i);
        if (c.bloc <= 1) {
            // A blank, borderless case holds the width in the rubric row, so the rubrics to the
            // right stay above their columns.
            rubriques.push_back(
                {caseFixe(QString(), s.entete, w.at(i), 16, QColor(), false), pdf::Largeur::fixe(w.at(i))});
            // The merged title is laid over both rows at their full height of 42. It hides the
            // ordinary title case that is also added for this column further down.
            fusions.push_back({QRectF(xOffsetOf(w, i), 0, w.at(i), 42),
                               caseFixe(c.titre, sEnteteC, w.at(i), 42, kFondEntete, true, 2)});
        } else if (i == 0 || mp.colonnes.at(i - 1).bloc != c.bloc) {
            // Reached at the first column of a rubric only, and covers all the columns with its
            // number. This relies on them being next to each other in mp.colonnes.
            const double lb = largeurBloc(c.bloc);
            const QString nom = QString::fromUtf8(kNomsBlocs[c.bloc]);
            // A one-column rubric (categories only) is narrower than its name: a smaller size keeps
            // it whole on its one line (bold capitals run about two thirds of an em each).
            const double taille = std::max(5.0, std::min(mp.taille, (lb - 6) / (double(nom.size()) * 0.68)));
            rubriques.push_back({caseFixe(nom, sEnteteC.deTaille(taille).surUneLigne(true), lb, 16, kFondEntete, true),
                                 pdf::Largeur::fixe(lb)});
        }
        titres.push_back({caseFixe(c.titre, sEnteteC, w.at(i), 26, kFondEntete, true, 2), pdf::Largeur::fixe(w.at(i))});
    }
    return pdf::superposition(pdf::colonne({pdf::ligne(rubriques), pdf::ligne(titres)}), fusions);
}

// Builds the cells of one row in the order of mp.colonnes. The conditions repeat those of
// miseEnPageFlux, and a column added there needs its cell here.
QList<pdf::Cellule> construireLigneFlux(const FluxPdfArgs& a, const MiseEnPageFlux& mp, const Styles& s,
                                        const LigneFlux& l) {
    QList<pdf::Cellule> r;
    // Shared by entries and sales, which have the same price, quantity and amount cells. `x` is
    // empty when the product has fewer lines of that kind than rows, and dashes are printed.
    auto figures = [&](const std::optional<ProduitSortiLignePrix>& x, const std::optional<Montant>& catTot) {
        if (mp.categoriesSeules) {
            // A category total of zero is printed as an amount here, not as a dash.
            r << chiffre(texteMontant(catTot.value_or(Montant()), StyleMontant::document), s.plain,
                         pdf::Alignement::Droite);
            return;
        }
        r << chiffre(x ? siPositif(x->prix) : QStringLiteral("-"), s.plain, pdf::Alignement::Droite)
          << chiffre(x ? siPositif(x->qte) : QStringLiteral("-"), s.plain, pdf::Alignement::Centre)
          << chiffre(x ? siPositif(x->montant) : QStringLiteral("-"), s.plain, pdf::Alignement::Droite);
        // Room for the category's total, which etiquettesCategories draws over the rows of the
        // group.
        if (mp.colCategorie) r << vide();
    };
    if (mp.colCategorie) r << (mp.categoriesSeules ? pdf::Cellule(pdfSafe(l.categorieNom), s.gras.auPlus(2)) : vide());
    if (mp.colProduit) r << pdf::Cellule(pdfSafe(l.produitNom), s.gras.auPlus(2));
    if (a.entrees) figures(l.reception, l.catTotalEntree);
    if (a.ventes) figures(l.vente, l.catTotal);
    if (a.defectueux) {
        if (mp.categoriesSeules) {
            r << chiffre(texteMontant(l.catTotalDefectueux.value_or(Montant()), StyleMontant::document), s.plain,
                         pdf::Alignement::Droite);
        } else {
            // The defective quantity belongs to the product and not to a line. Repeating it on the
            // following rows would read as several withdrawals, so those cells stay blank.
            const bool montrer = l.premiere;
            r << chiffre(montrer && l.qteDefect > Quantite() ? nfQ(l.qteDefect) : QString(), s.plain,
                         pdf::Alignement::Centre)
              << chiffre(montrer && l.valeurDefect > Montant() ? texteMontant(l.valeurDefect, StyleMontant::document)
                                                               : QString(),
                         s.plain, pdf::Alignement::Droite);
            if (mp.colCategorie) r << vide();
        }
    }
    // Does not go through siPositif: a sale below cost gives a negative margin that has to be
    // seen.
    if (mp.marge)
        r << chiffre(l.marge ? texteMontant(*l.marge, StyleMontant::document) : QString(), s.plain,
                     pdf::Alignement::Droite);
    // The sold amount is tested before taux divides by it; a line given away for nothing leaves
    // the cell blank.
    if (mp.taux)
        r << chiffre(
            l.marge && l.montantVendu && *l.montantVendu > Montant() ? taux(*l.marge, *l.montantVendu) : QString(),
            s.plain, pdf::Alignement::Droite);
    return r;
}

void ajouterTotalFlux(pdf::Tableau& t, const FluxPdfArgs& a, const MiseEnPageFlux& mp, const TotauxFlux& tx,
                      const Styles& s) {
    QList<pdf::Cellule> tot;
    const pdf::Style st = s.total.aligne(pdf::Alignement::Centre).surUneLigne(true);
    // One or two cells to cover, depending on the hidden columns. The column dialog refuses to
    // hide both, which keeps this above zero.
    const int entetes = (mp.colCategorie ? 1 : 0) + (mp.colProduit ? 1 : 0);
    tot << pdf::Cellule(QStringLiteral("TOTAL GÉNÉRAL"), st).sur(entetes);
    auto bloc = [&](bool actif, int b, const Montant& m) {
        if (!actif) return;
        // The amount spans its whole rubric: four columns for sales with the category shown, a
        // single one with categories only. The spans must add up to the number of columns.
        int nb = 0;
        for (const ColonneFlux& c : mp.colonnes) nb += c.bloc == b ? 1 : 0;
        tot << pdf::Cellule(texteMontant(m, StyleMontant::document), st).sur(nb);
    };
    bloc(a.entrees, 2, tx.entree);
    bloc(a.ventes, 3, tx.vente);
    bloc(a.defectueux, 4, tx.defect);
    if (mp.marge) tot << pdf::Cellule(texteMontant(tx.marge, StyleMontant::document), st);
    // The overall rate is the total margin over the total sold, not a mean of the rows' rates, so
    // large sales weigh more.
    if (mp.taux) tot << pdf::Cellule(tx.base > Montant() ? taux(tx.marge, tx.base) : QStringLiteral("-"), st);
    // Taller than a body row: paginer was told to keep two free rows for it.
    t.ligne(tot, {.hauteur = 32, .fond = kFondTotal});
}

// The category names and their totals laid over the rows of one page.
QList<pdf::Placement> etiquettesCategories(const MiseEnPageFlux& mp, const QList<double>& w,
                                           const std::pair<qsizetype, qsizetype>& page, const Styles& s) {
    QList<pdf::Placement> labels;
    if (mp.colCategorie && !mp.categoriesSeules) {
        for (const GroupeFlux& g : mp.groupes) {
            // Pages are cut without regard to categories, so a group may give a label on several
            // pages, each covering its part only.
            const auto part = partSurPage(g.debut, g.fin, page);
            if (!part) continue;
            // Position below the 42 of the heading. For rows 3 to 5 of the page, the label starts
            // at 42 + 66 = 108 and is 3 x 22 = 66 high; the + 1 is there because `g` is inclusive.
            const double haut = 42 + double(part->f) * kLigne, h = double(part->g - part->f + 1) * kLigne;
            labels << etiquette(0, w.at(0), haut, h, pdfSafe(g.nom), false,
                                part->continue_ ? QStringLiteral("Suite") : QString(), s);
            for (qsizetype i = 0; i < mp.colonnes.size(); ++i) {
                const ColonneFlux& c = mp.colonnes.at(i);
                if (!c.totalCategorie) continue;
                // Only rubrics 2, 3 and 4 ever have a category total column, so the last case
                // stands for defective goods.
                const Montant m = c.bloc == 2 ? g.totalEntree : c.bloc == 3 ? g.totalVente : g.valeurDefect;
                // A continued group shows the total of the whole category again, not of the rows
                // on this page, and the mark "rappel" says so.
                labels << etiquette(xOffsetOf(w, i), w.at(i), haut, h, texteMontant(m, StyleMontant::document), true,
                                    part->continue_ ? QStringLiteral("rappel") : QString(), s);
            }
        }
    }
    return labels;
}

}  // namespace

QByteArray genererFluxPdfBytesV2(const FluxPdfArgs& a, const QDateTime& maintenant, const pdf::PolicePtr& regulier,
                                 const pdf::PolicePtr& grasse) {
    const MiseEnPageFlux mp = miseEnPageFlux(a);
    const Styles s(mp.taille);
    QList<double> nominales;
    for (const ColonneFlux& c : mp.colonnes) nominales << c.largeur;
    // The nominal widths do not add up to the page, whose columns vary with the options. Heading,
    // tables and labels all use these scaled widths and so stay in line.
    const QList<double> w = echelonner(nominales, mp.format.largeurUtile());
    const QString edite = editeLe(maintenant);
    const TotauxFlux totaux = totauxFlux(a, mp);
    // Built once and placed on all pages, as it does not depend on the rows.
    const pdf::Bloc enteteBloc = construireEnteteFlux(mp, w, s);

    pdf::Document doc(mp.format, pdf::Theme{regulier, grasse});
    doc.definirTitre(QStringLiteral("FLUX PRODUITS"));
    doc.definirPied(
        pdf::piedPagination(s.petit.aligne(pdf::Alignement::Centre), QStringLiteral("Page %1 / %2"), kPied));
    for (qsizetype p = 0; p < mp.pages.size(); ++p) {
        // Pages are broken by hand, since the ranges already say what fits on each.
        if (p > 0) doc.sautDePage();
        doc.ajouter(p == 0 ? banniere(a.config, QStringLiteral("FLUX PRODUITS"), a.debut, a.fin, edite, s)
                           : ligneEditeLe(edite, s));
        auto t = tableauFixe(w, s);
        const auto& page = mp.pages.at(p);
        // The range may be empty, for an empty report or for a last page added for the total.
        for (qsizetype i = page.first; i < page.second; ++i) t->ligne(construireLigneFlux(a, mp, s, mp.lignes.at(i)));
        const bool derniere = p + 1 == mp.pages.size();
        // Added after the rows, in the space paginer kept free on the last page.
        if (derniere) ajouterTotalFlux(*t, a, mp, totaux, s);
        const QList<pdf::Placement> labels = etiquettesCategories(mp, w, page, s);
        // The heading and the table are stacked into one block, and the label positions count from
        // its top. This is why they include the heading's height but not the banner's.
        doc.ajouter(pdf::superposition(pdf::colonne({enteteBloc, pdf::Bloc(t)}), labels));
    }
    return doc.generer();
}

// --- Inventory corrections

QByteArray genererCorrectionsPdfBytesV2(const CorrectionsPdfArgs& a, const QDateTime& maintenant,
                                        const pdf::PolicePtr& regulier, const pdf::PolicePtr& grasse) {
    const bool a4 = enA4(a.config);
    // A4 is used upright and A5 on its side, unlike the flows, whose orientation follows their
    // number of columns: here there are always seven.
    const pdf::FormatPage format =
        (a4 ? pdf::FormatPage::a4(pdf::Orientation::Portrait) : pdf::FormatPage::a5(pdf::Orientation::Paysage))
            .avecMarges(kMarge);
    const Styles s(7);
    const QList<double> w = echelonner({140, 280, 80, 80, 80, 80, 95}, format.largeurUtile());
    const QString edite = editeLe(maintenant);

    struct Groupe {
        QString nom;
        qsizetype debut, fin;
        Montant net;
    };
    // Pointers into the lists of `a`, which stays unchanged during the call, so no product is
    // copied.
    QList<const CorrectionProduit*> lignes;
    QList<Groupe> groupes;
    Quantite qManq, qExc;
    Montant vManq, vExc, net;
    for (const CorrectionCategorie& c : a.categories) {
        const qsizetype debut = lignes.size();
        for (const CorrectionProduit& p : c.produits) {
            lignes << &p;
            qManq += p.qteManquant;
            vManq += p.valeurManquant;
            qExc += p.qteExcedent;
            vExc += p.valeurExcedent;
        }
        // The net total adds the categories' own net values, including those of a category without
        // products, which gets no group and no label.
        net += c.valeurNette;
        if (lignes.size() > debut) groupes << Groupe{c.categorie, debut, lignes.size(), c.valeurNette};
    }
    // 26 is the height of the single title row, and is used again to place the labels. The total
    // row is as high as a body row, so one free row is enough.
    const auto [premiere, suivantes] = lignesParPage(format.taille().height(), 26);
    const auto pages = paginer(lignes.size(), premiere, suivantes, 1);

    const pdf::Style sEnteteC = s.entete.aligne(pdf::Alignement::Centre);
    const QStringList titres{QStringLiteral("Catégorie"),      QStringLiteral("Produit"),
                             QStringLiteral("Qté Manq."),      QStringLiteral("Montant manquant"),
                             QStringLiteral("Qté excédent"),   QStringLiteral("Montant excédent"),
                             QStringLiteral("Total catégorie")};
    QList<pdf::Case> entete;
    for (qsizetype i = 0; i < titres.size(); ++i)
        entete.push_back(
            {caseFixe(titres.at(i), sEnteteC, w.at(i), 26, kFondEntete, true, 2), pdf::Largeur::fixe(w.at(i))});
    const pdf::Bloc enteteBloc = pdf::ligne(entete);
    // Red for a net loss, green for a gain, and the usual dark blue when the net is zero.
    auto couleurNet = [](const Montant& m) { return m.estNegatif() ? kRouge : m > Montant() ? kVert : kBleuFonce; };

    pdf::Document doc(format, pdf::Theme{regulier, grasse});
    doc.definirTitre(QStringLiteral("CORRECTIONS D'INVENTAIRE"));
    doc.definirPied(
        pdf::piedPagination(s.petit.aligne(pdf::Alignement::Centre), QStringLiteral("Page %1 / %2"), kPied));
    for (qsizetype p = 0; p < pages.size(); ++p) {
        if (p > 0) doc.sautDePage();
        doc.ajouter(p == 0 ? banniere(a.config, QStringLiteral("CORRECTIONS D'INVENTAIRE"), a.debut, a.fin, edite, s)
                           : ligneEditeLe(edite, s));
        auto t = tableauFixe(w, s);
        const auto& page = pages.at(p);
        for (qsizetype i = page.first; i < page.second; ++i) {
            const CorrectionProduit& l = *lignes.at(i);
            // Colours an amount only when it is above zero, so the dash that siPositif gives
            // otherwise keeps the plain colour.
            auto fig = [&](const QString& texte, bool positif, const QColor& couleur, pdf::Alignement al) {
                return chiffre(texte, positif ? s.plain.enCouleur(couleur) : s.plain, al);
            };
            // The first and last cells stay empty for the category name and the category's net
            // value, laid over the group below.
            t->ligne({vide(), pdf::Cellule(pdfSafe(l.nom), s.gras.auPlus(2)),
                      chiffre(siPositif(l.qteManquant), s.plain, pdf::Alignement::Centre),
                      fig(siPositif(l.valeurManquant), l.valeurManquant > Montant(), kRouge, pdf::Alignement::Droite),
                      chiffre(siPositif(l.qteExcedent), s.plain, pdf::Alignement::Centre),
                      fig(siPositif(l.valeurExcedent), l.valeurExcedent > Montant(), kVert, pdf::Alignement::Droite),
                      vide()});
        }
        if (p + 1 == pages.size()) {
            const pdf::Style st = s.total.surUneLigne(true);
            // The title spans category and product, and with the five figures the row fills the
            // seven columns. The net keeps its sign, while the other totals show a dash at zero.
            t->ligne({pdf::Cellule(QStringLiteral("TOTAL GÉNÉRAL"), st.aligne(pdf::Alignement::Centre)).sur(2),
                      chiffre(siPositif(qManq), st, pdf::Alignement::Centre),
                      chiffre(siPositif(vManq), st, pdf::Alignement::Droite),
                      chiffre(siPositif(qExc), st, pdf::Alignement::Centre),
                      chiffre(siPositif(vExc), st, pdf::Alignement::Droite),
                      chiffre(netSigne(net), st, pdf::Alignement::Centre)},
                     {.hauteur = kLigne, .fond = kFondTotal});
        }
        QList<pdf::Placement> labels;
        for (const Groupe& g : groupes) {
            const auto part = partSurPage(g.debut, g.fin, page);
            if (!part) continue;
            // Same reckoning as for the flows with a heading of 26: a group on rows 0 and 1 of the
            // page starts at 26 and is 44 high.
            const double haut = 26 + double(part->f) * kLigne, h = double(part->g - part->f + 1) * kLigne;
            labels << etiquette(0, w.at(0), haut, h, pdfSafe(g.nom), false,
                                part->continue_ ? QStringLiteral("Suite") : QString(), s);
            // Column 6 is the category total. The net of the whole category is repeated on each
            // page the group reaches, marked "rappel" after the first.
            labels << etiquette(xOffsetOf(w, 6), w.at(6), haut, h, netSigne(g.net), true,
                                part->continue_ ? QStringLiteral("rappel") : QString(), s, couleurNet(g.net));
        }
        doc.ajouter(pdf::superposition(pdf::colonne({enteteBloc, pdf::Bloc(t)}), labels));
    }
    return doc.generer();
}

}  // namespace rapportsstock
