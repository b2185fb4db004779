/*
 * Turns a list of expenses and the shop's settings into PDF bytes, in a plain or a grouped layout.
 * The plain one hands a single table to the document and lets it flow over the pages. The grouped
 * one runs in a fixed order: levels, sort, optional merge by description, groups, columns, page
 * and font size, widths, pagination, then one table per page. Its merged cells are laid over that
 * table at computed positions, so pagination, table and overlays must agree on the row, header and
 * banner heights. The steps pass their results on through one layout structure, filled before
 * drawing starts.
 */
#include "screens/depenses/depenses_pdf.h"

#include "core/utils/formatters.h"
#include "platform/pdf/blocs.h"
#include "platform/pdf/document.h"
#include "platform/pdf/tableau.h"

#include <QImage>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace depensespdf {

namespace {

using pdf::Alignement;

const QString kDf = QStringLiteral("dd/MM/yyyy");
const QString kDfH = QStringLiteral("dd/MM/yyyy HH:mm");
// Stands in for an empty description when sorting and merging, so blank ones gather under one
// text. An expense whose description is literally this text falls in with them.
const QString kSansDescription = QStringLiteral("Sans description");
const QString kSansCategorie = QStringLiteral("Sans catégorie");

QString periode(const QDate& du, const QDate& au) {
    return QStringLiteral("Du ") + du.toString(kDf) + QStringLiteral(" au ") + au.toString(kDf);
}

// The shop block of the plain layout, centred.
QList<pdf::Bloc> blocBoutique(const ConfigCave& b, double nom, double entete) {
    // Builds the heading from the settings that are filled in. Each optional line brings its own
    // spacing, so an empty setting leaves no gap.
    const pdf::Style centre{.alignement = Alignement::Centre};
    QList<pdf::Bloc> l{pdf::texte(b.nom.toUpper(), centre.deTaille(nom).enGras())};
    const pdf::Style s = centre.deTaille(entete);
    if (!b.enteteFacture.isEmpty()) l << pdf::espace(4) << pdf::texte(b.enteteFacture, s);
    // The town has no line of its own: it is appended to the address when both are present.
    if (!b.adresse.isEmpty())
        l << pdf::espace(3)
          << pdf::texte(b.ville.isEmpty() ? b.adresse : b.adresse + QStringLiteral(" - ") + b.ville, s);
    // Only the numbers that are filled in are joined, so a single one gets no dash and with none
    // the line is dropped along with its spacing.
    QStringList tels;
    if (!b.telephone.isEmpty()) tels << b.telephone;
    if (!b.mobile1.isEmpty()) tels << b.mobile1;
    if (!tels.isEmpty()) l << pdf::espace(3) << pdf::texte(tels.join(QStringLiteral(" - ")), s);
    // The rule in a band 16 high.
    l << pdf::espace(6) << pdf::espace(7.25) << pdf::filet(1.5) << pdf::espace(7.25);
    return l;
}

}  // namespace

// The keys are shared by valeur, by the set of hidden columns and by the grouping levels, so
// renaming one here means renaming it there too. The two last numbers are the relative weights in
// the plain and the grouped layout; they differ only for the date and the amount, which are
// narrower when grouped. The static list is built on first use, which C++ makes thread-safe, so a
// worker may be the first caller.
const QList<ColonneDepense>& colonnes() {
    static const QList<ColonneDepense> c{
        {QStringLiteral("date"), QStringLiteral("Date"), Alignement::Centre, false, 1.4, 0.75},
        {QStringLiteral("categorie"), QStringLiteral("Catégorie"), Alignement::Centre, false, 1.6, 1.6},
        {QStringLiteral("description"), QStringLiteral("Description"), Alignement::Gauche, false, 2.2, 2.2},
        {QStringLiteral("montant"), QStringLiteral("Montant"), Alignement::Droite, true, 1.1, 0.7},
        {QStringLiteral("beneficiaire"), QStringLiteral("Bénéficiaire"), Alignement::Centre, false, 1.6, 1.6},
        {QStringLiteral("type"), QStringLiteral("Type"), Alignement::Centre, false, 1.0, 1.0},
        {QStringLiteral("operateur"), QStringLiteral("Opérateur"), Alignement::Centre, false, 1.6, 1.6},
    };
    return c;
}

// The date column shows createdAt with its time, whereas the date level groups on the separate
// date field. A key that is not in colonnes() gives an empty text rather than an error.
QString valeur(const QString& cle, const Depense& d) {
    if (cle == u"date") return d.createdAt.toString(kDfH);
    if (cle == u"categorie") return d.categorie;
    if (cle == u"description") return d.description;
    if (cle == u"montant") return Formatters::nombre(d.montant);
    if (cle == u"beneficiaire") return d.beneficiaire;
    // Whatever is not "caisse" reads as accounting, the same split as in the two totals below.
    if (cle == u"type") return d.type == u"caisse" ? QStringLiteral("Caisse") : QStringLiteral("Comptable");
    if (cle == u"operateur") return d.agentNomCache;
    return {};
}

// Together with totalComptable this covers the list exactly once: the two tests are opposites, so
// their sum is the overall total whatever the type holds. An empty list gives the default Montant.
Montant totalCaisse(const QList<Depense>& l) {
    Montant t;
    for (const Depense& d : l)
        if (d.type == u"caisse") t += d.montant;
    return t;
}

// Tests for "not caisse" rather than for a second type name, so an expense with an unexpected type
// is still counted.
Montant totalComptable(const QList<Depense>& l) {
    Montant t;
    for (const Depense& d : l)
        if (d.type != u"caisse") t += d.montant;
    return t;
}

QString _pdfSafeDepense(const QString& texte) {
    QString t = texte;
    // The pair goes first: handled one character at a time, "\r\n" would leave two spaces instead
    // of one.
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t.trimmed();
}

// ---------------------------------------------------------------- plain layout

QByteArray _construireDepensesPdf(const ConfigCave& config, const pdf::PolicePtr& gras, const pdf::PolicePtr& regulier,
                                  const pdf::FormatPage& format, bool a4, const ListeDepenses& liste) {
    // The sizes follow a4 alone, while the page itself comes from format, so the caller has to
    // pass the two in agreement.
    const double tNom = a4 ? 18 : 14, tEntete = a4 ? 11 : 9, tPeriode = a4 ? 10 : 8, tTable = a4 ? 9.5 : 8,
                 tCompte = a4 ? 9 : 7.5, tTotal = a4 ? 10 : 8.5, tPage = a4 ? 8.5 : 7;
    pdf::Document doc(format.avecMarges(22), pdf::Theme{regulier, gras});
    doc.definirTitre(QStringLiteral("DÉPENSES"));
    doc.definirPied(pdf::piedPagination(pdf::Style{.taille = tPage}.aligne(Alignement::Droite),
                                        QStringLiteral("Page %1/%2"), 0, 0.5, 4));
    for (const pdf::Bloc& b : blocBoutique(config, tNom, tEntete)) doc.ajouter(b);
    doc.ajouter(pdf::espace(5));
    doc.ajouter(pdf::ligne(
        {{pdf::texte(QStringLiteral("DÉPENSES"), pdf::Style{.taille = tEntete, .gras = true}), pdf::Largeur::part()},
         {pdf::texte(periode(liste.du, liste.au), pdf::Style{.taille = tPeriode, .alignement = Alignement::Droite}),
          pdf::Largeur::naturelle()}},
        {.espacement = 8, .vertical = pdf::AlignementVertical::Bas}));
    doc.ajouter(pdf::espace(8));

    // Filtering colonnes() instead of walking the hidden keys keeps the fixed column order, and an
    // unknown hidden key has no effect.
    QList<ColonneDepense> actives;
    for (const ColonneDepense& c : colonnes())
        if (!liste.masquees.contains(c.cle)) actives << c;
    // With every column hidden only the count and the totals remain.
    if (!actives.isEmpty()) {
        const pdf::Style corps{.taille = tTable};
        QList<pdf::ColonneTableau> cols;
        for (const ColonneDepense& c : actives) cols.push_back({.poids = c.poidsSimple, .alignement = c.alignement});
        auto tableau = std::make_shared<pdf::Tableau>(cols, pdf::StyleTableau{.corps = corps,
                                                                              .entete = corps.enGras(),
                                                                              .fondEntete = QColor(0xE0, 0xE0, 0xE0),
                                                                              .trait = 0.5,
                                                                              .marge = QMarginsF(4, 3, 4, 3),
                                                                              .repeterEntete = false});
        QList<pdf::Cellule> entete;
        for (const ColonneDepense& c : actives) entete << pdf::Cellule(c.titre).aligne(Alignement::Centre);
        tableau->entete(entete);
        // Rows are printed in the order received; nothing is sorted in this layout.
        for (const Depense& d : liste.depenses) {
            QList<pdf::Cellule> r;
            for (const ColonneDepense& c : actives) {
                pdf::Cellule cellule(valeur(c.cle, d));
                // The replacement style is given the column's alignment together with the bold, so
                // the amounts stay on the right.
                if (c.gras) cellule = cellule.enStyle(corps.enGras().aligne(c.alignement));
                r << cellule;
            }
            tableau->ligne(r);
        }
        doc.ajouter(pdf::Bloc(tableau));
    }

    // Computed from the whole list, so hiding the amount or the type column does not change the
    // figures at the bottom.
    const Montant caisse = totalCaisse(liste.depenses), comptable = totalComptable(liste.depenses);
    const pdf::Style total = pdf::Style{.taille = tTotal, .gras = true, .alignement = Alignement::Droite};
    doc.ajouter(pdf::espace(8));
    doc.ajouter(pdf::ligne(
        {{pdf::texte(QStringLiteral("%1 dépense(s)").arg(liste.depenses.size()), pdf::Style{.taille = tCompte}),
          pdf::Largeur::part()},
         {pdf::texte(QStringLiteral("Dép. caisse : ") + Formatters::nombreFcfa(caisse), total),
          pdf::Largeur::naturelle()}},
        {.espacement = 8, .vertical = pdf::AlignementVertical::Bas}));
    doc.ajouter(
        {pdf::espace(3), pdf::texte(QStringLiteral("Dép. comptables : ") + Formatters::nombreFcfa(comptable), total)});
    doc.ajouter(
        {pdf::espace(3), pdf::texte(QStringLiteral("Total : ") + Formatters::nombreFcfa(caisse + comptable), total)});
    return doc.generer();
}

// ---------------------------------------------------------------- grouped layout

namespace {

// Heights and margin of the grouped pages. paginer divides the page by these numbers while the
// banner, the table, the footer and the overlays are drawn with them; changing the drawing of one
// without its constant shifts the merged cells or breaks the row count.
constexpr double kMarge = 22, kBanniere = 46, kHaut = 14, kPied = 16, kEnteteLigne = 30, kLigne = 20, kTotalLigne = 28;
const QColor kMarine(0x1A, 0x3A, 0x5C);
const QColor kGris(0x61, 0x61, 0x61);
const QColor kFondEntete(0xDC, 0xE3, 0xEC);
const QColor kFondTotal(0xEE, 0xF1, 0xF5);

// One grouping level. champ is the key of the column it takes over, cle gives the text that both
// identifies a group and is printed as its name, and poids is the width weight of the name column.
struct Niveau {
    QString champ, label, labelTotal;
    std::function<QString(const Depense&)> cle;
    double poids;
};

// A column is of one of three kinds: an expense field (champ set, niveau -1), a group name (no
// champ, niveau set) or a group subtotal (the same with estTotal true). Code that finds champ
// empty relies on niveau being a valid index into the levels.
struct ColonneG {
    std::optional<QString> champ;  // none: a group or subtotal column
    QString label;
    Alignement alignement = Alignement::Centre;
    bool gras = false;
    int niveau = -1;
    bool estTotal = false;
    double poids = 1;
};

// A run of consecutive lines sharing the same keys, as the half-open range [debut, fin) of indexes
// into the whole list of lines, not into a page. With debut 33 and fin 38 it holds five lines,
// which may well be split between two pages.
struct Groupe {
    QString libelle;
    int debut = 0, fin = 0;
    Montant somme;
};

// Used by the sort as well as by the merge; if the two read blanks differently, equal descriptions
// might not end up next to each other.
QString descriptionDe(const Depense& d) { return d.description.isEmpty() ? kSansDescription : d.description; }

// 1. The grouping levels, outermost first.
QList<Niveau> niveauxDe(const Regroupement& rg) {
    // The order of the additions sets the nesting: with both options on, categories are grouped
    // within each day. Description is no level: it only affects the sort and the merge, so
    // grouping by description alone gives an empty list here.
    QList<Niveau> niveaux;
    if (rg.date)
        niveaux << Niveau{QStringLiteral("date"), QStringLiteral("Date"), QStringLiteral("Montant Total/Date"),
                          [](const Depense& d) { return d.date.toString(kDf); }, 0.75};
    if (rg.categorie)
        niveaux << Niveau{QStringLiteral("categorie"), QStringLiteral("Catégorie"),
                          QStringLiteral("Montant Total/Cat."),
                          [](const Depense& d) { return d.categorie.isEmpty() ? kSansCategorie : d.categorie; }, 1.6};
    return niveaux;
}

// Compares levels 0 to jusqua included, so two lines match at a level only if they also match at
// every outer one. With no levels, or jusqua at -1, nothing is compared and the answer is true,
// which lets a grouping by description alone merge over the entire list.
bool memeCles(const QList<Niveau>& niveaux, const Depense& a, const Depense& b, int jusqua) {
    for (int j = 0; j <= jusqua && j < niveaux.size(); ++j)
        if (niveaux.at(j).cle(a) != niveaux.at(j).cle(b)) return false;
    return true;
}

// 2. Sorting: days by the calendar (their "dd/MM/yyyy" text would mix months and years).
QList<Depense> trier(const QList<Niveau>& niveaux, const Regroupement& rg, QList<Depense> tri) {
    // Gives a negative, zero or positive result, like QString::compare, so that a tie can pass on
    // to the next criterion.
    auto compareNiveau = [](const Niveau& n, const Depense& a, const Depense& b) {
        if (n.champ == u"date") {
            const QDate x = a.date.date(), y = b.date.date();
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        return n.cle(a).compare(n.cle(b));
    };
    // The criteria apply in turn: each level from the outermost, then the description if asked
    // for, then the newest first. This is what makes equal keys adjacent, and both the merge and
    // the grouping look only at neighbouring lines. The list is taken by value, so the caller's
    // order is untouched.
    std::stable_sort(tri.begin(), tri.end(), [&](const Depense& a, const Depense& b) {
        for (const Niveau& n : niveaux)
            if (const int c = compareNiveau(n, a, b); c != 0) return c < 0;
        if (rg.description)
            if (const int c = descriptionDe(a).compare(descriptionDe(b)); c != 0) return c < 0;
        return a.createdAt > b.createdAt;
    });
    return tri;
}

// 3. Merging the lines of one description.
QList<Depense> fusionnerDescriptions(const QList<Niveau>& niveaux, const QList<Depense>& tri) {
    QList<Depense> lignes;
    // Each pass takes the longest run [i, j) with the same keys and description, then jumps to j.
    // Three lines "Eau" of 1000, 2000 and 500 on one day become one line of 3500. A line that
    // stands alone is copied as it is, with its own beneficiary and operator.
    for (qsizetype i = 0; i < tri.size();) {
        qsizetype j = i + 1;
        while (j < tri.size() && memeCles(niveaux, tri.at(i), tri.at(j), int(niveaux.size()) - 1) &&
               descriptionDe(tri.at(i)) == descriptionDe(tri.at(j)))
            ++j;
        if (j - i == 1) {
            lignes << tri.at(i);
        } else {
            // The merged line starts as a copy of the first of the run, so the fields not touched
            // below keep that line's values. The amount is reset because the loop adds the first
            // line again.
            Depense m = tri.at(i);
            m.description = descriptionDe(m);
            m.montant = Montant();
            for (qsizetype k = i; k < j; ++k) {
                m.montant += tri.at(k).montant;
                m.createdAt = std::max(m.createdAt, tri.at(k).createdAt);
            }
            // These belong to a single expense and would be misleading on a sum of several, so
            // they are left blank.
            m.beneficiaire.clear();
            m.pieceRef.clear();
            m.agentNomCache.clear();
            lignes << m;
        }
        i = j;
    }
    return lignes;
}

// 4. Groups of each level, and the group of each line at each level.
struct Groupes {
    // Both are indexed by level first: parNiveau[j] lists the groups of level j in line order, and
    // deLigne[j][i] is the position in that list of the group holding line i.
    QList<QList<Groupe>> parNiveau;
    QList<QList<int>> deLigne;
};

// Needs sorted lines, since a group is closed as soon as a key changes. Take three lines dated
// 01/03, 01/03 and 02/03 with categories A, B and B: level 0 gives [0,2) and [2,3), level 1 gives
// A [0,1), B [1,2) and B [2,3). The two B stay apart because the outer day differs, and deLigne[1]
// is 0, 1, 2.
Groupes grouper(const QList<Niveau>& niveaux, const QList<Depense>& lignes) {
    Groupes r{QList<QList<Groupe>>(niveaux.size()), QList<QList<int>>(niveaux.size())};
    for (int j = 0; j < niveaux.size(); ++j) {
        QList<Groupe>& groupes = r.parNiveau[j];
        for (int i = 0; i < lignes.size(); ++i) {
            // Each line is compared with the first line of the open group, on every level down to
            // j.
            if (groupes.isEmpty() || !memeCles(niveaux, lignes.at(groupes.last().debut), lignes.at(i), j))
                groupes.push_back({niveaux.at(j).cle(lignes.at(i)), i, i, {}});
            Groupe& g = groupes.last();
            g.fin = i + 1;
            g.somme += lignes.at(i).montant;
            r.deLigne[j] << int(groupes.size()) - 1;
        }
    }
    return r;
}

// 5. Columns.
QList<ColonneG> colonnesGroupees(const QList<Niveau>& niveaux, const ListeDepenses& liste) {
    // Walks the fixed columns and swaps in the group columns, with the subtotals right after the
    // place of the amount. Grouping by date and category with nothing hidden gives nine columns:
    // seven fixed places, two of them turned into group names, plus two subtotals.
    QList<ColonneG> cols;
    for (const ColonneDepense& c : colonnes()) {
        int niveau = -1;
        for (int j = 0; j < niveaux.size(); ++j)
            if (niveaux.at(j).champ == c.cle) niveau = j;
        // The level is tested before the hidden keys, so a column that serves as a group name is
        // shown even if the user hid it.
        if (niveau >= 0)
            cols << ColonneG{std::nullopt, niveaux.at(niveau).label, Alignement::Centre, false, niveau,
                             false,        niveaux.at(niveau).poids};
        else if (!liste.masquees.contains(c.cle))
            cols << ColonneG{c.cle, c.titre, c.alignement, c.gras, -1, false, c.poidsGroupe};
        // Runs even when the amount column itself is hidden, and goes from the innermost level
        // outwards: the category subtotal comes before the day's.
        if (c.cle == u"montant")
            for (int j = int(niveaux.size()) - 1; j >= 0; --j)
                cols << ColonneG{std::nullopt, niveaux.at(j).labelTotal, Alignement::Centre, false, j, true, 0.7};
    }
    return cols;
}

// 7. Widths, by weight; then a date and a subtotal heading get the room they need, whole, the
// other columns giving way in proportion.
QList<double> largeursColonnes(const QList<ColonneG>& cols, const QList<Niveau>& niveaux, double utile, double m,
                               const pdf::PolicePtr& gras, const pdf::PolicePtr& regulier) {
    // First share out the width by weight, then raise the columns that must show their text whole
    // and take the difference from the others. The sum stays equal to utile in either outcome.
    double somme = 0;
    for (const ColonneG& c : cols) somme += c.poids;
    QList<double> largeurs;
    for (const ColonneG& c : cols) largeurs << (somme > 0 ? utile * c.poids / somme : 0);
    // Measured at 720 dpi, as finely as the document draws.
    QImage appareil(1, 1, QImage::Format_RGB32);
    appareil.setDotsPerMeterX(28346);
    appareil.setDotsPerMeterY(28346);
    pdf::Contexte mesure(pdf::Theme{regulier, gras}, &appareil);
    const pdf::Style sEnteteMesure{.taille = m, .gras = true};
    // Cell margins of 3 on each side and a point of play.
    auto large = [&](const QString& t, const pdf::Style& s) { return pdf::largeurTexte(mesure, t, s) + 7; };
    // The width a column cannot go below, or 0 for one that may shrink. The samples are as long as
    // the printed text: day and time for the expense's own date column, the day alone for a date
    // group.
    auto besoin = [&](const ColonneG& c) {
        if (c.champ && *c.champ == u"date") return large(QStringLiteral("00/00/0000 00:00"), pdf::Style{.taille = m});
        if (c.estTotal) {
            // A heading of two lines: its first word, then the rest.
            const qsizetype espace = c.label.indexOf(u' ');
            return std::max(large(c.label.left(espace), sEnteteMesure), large(c.label.mid(espace + 1), sEnteteMesure));
        }
        if (!c.champ && niveaux.at(c.niveau).champ == u"date")
            return large(QStringLiteral("00/00/0000"), pdf::Style{.taille = m, .gras = true});
        return 0.0;
    };
    const QList<double> parPoids = largeurs;
    double manque = 0, souple = 0;
    QList<bool> fixe;
    // manque adds up what the fixed columns lack, souple the width of those that can give. Take
    // widths 60, 100 and 140 where the first needs 80: manque is 20 and souple 240, so the others
    // lose 8.33 and 11.67 and the total is still 300. A fixed column that is already wide enough
    // neither gains nor gives.
    for (qsizetype i = 0; i < cols.size(); ++i) {
        const double b = besoin(cols.at(i));
        fixe << (b > 0);
        if (b > largeurs.at(i)) {
            manque += b - largeurs.at(i);
            largeurs[i] = b;
        }
        if (b <= 0) souple += largeurs.at(i);
    }
    // souple has to exceed manque strictly, otherwise the shrinking columns would reach zero or a
    // negative width.
    if (manque > 0 && souple > manque) {
        for (qsizetype i = 0; i < cols.size(); ++i)
            if (!fixe.at(i)) largeurs[i] -= manque * largeurs.at(i) / souple;
    } else if (manque > 0) {
        largeurs = parPoids;  // no room to give: the page's width stays whole
    }
    return largeurs;
}

// Everything the pages are drawn from, worked out once.
struct MiseEnPageGroupee {
    QList<Niveau> niveaux;
    QList<Depense> lignes;
    Groupes groupes;
    QList<ColonneG> cols;
    // gauches holds the left edge of each column from the table's own left side, the running sum
    // of largeurs; fusionsPage places its cells with it.
    QList<double> largeurs, gauches;
    double utile = 0;
    double m = 10;
    PaginationGroupe p;
    pdf::Style sEntete, sLigne, sGras, sTotal, sPetit;

    // Looks up the name or the subtotal column of a level. It is meant for levels from 0 up,
    // because ordinary columns carry -1 and would match that value. Returns -1 when there is no
    // such column.
    int colDe(int niveau, bool total) const {
        for (int i = 0; i < cols.size(); ++i)
            if (cols.at(i).niveau == niveau && cols.at(i).estTotal == total) return i;
        return -1;
    }
};

// The line limit guards the geometry: a cell wrapping onto more lines could make its row taller
// than the height the overlays are computed with.
pdf::Cellule celluleGroupee(const QString& t, const pdf::Style& s, Alignement a, bool bordure = true,
                            int lignesMax = 1) {
    pdf::Cellule c(t, s.aligne(a).auPlus(lignesMax));
    return bordure ? c : c.sansBordure();
}

// Draws one merged cell as a box of fixed height with its own frame and background, the table
// cells beneath being empty and without border. The suffix, one point smaller and grey, is added
// only on the pages where a group continues.
pdf::Bloc etiquette(const MiseEnPageGroupee& mp, const QString& texte, const pdf::Style& s, double hauteur, bool total,
                    const QString& suffixe) {
    QList<pdf::Bloc> contenu{pdf::texte(_pdfSafeDepense(texte), s.aligne(Alignement::Centre).auPlus(2))};
    if (!suffixe.isEmpty())
        contenu << pdf::texte(
            QStringLiteral("(") + suffixe + QStringLiteral(")"),
            pdf::Style{.taille = mp.m - 1, .couleur = kGris, .alignement = Alignement::Centre}.surUneLigne());
    return pdf::boite(pdf::colonne(contenu), pdf::StyleBoite{.marge = QMarginsF(3, 1, 3, 1),
                                                             .fond = total ? kFondTotal : QColor(Qt::white),
                                                             .trait = 0.5,
                                                             .hauteur = hauteur,
                                                             .vertical = pdf::AlignementVertical::Milieu});
}

// The first page's banner, or the later pages' line with the printing time.
void ajouterBanniere(pdf::Document& doc, const MiseEnPageGroupee& mp, const ConfigCave& config,
                     const ListeDepenses& liste, const QString& edite, int page) {
    const double utile = mp.utile;
    // The spacers and the rule add up to the reserved heights: 40.5 + 4 + 1.5 makes the 46 of the
    // first page, and 10.5 + 2 + 1.5 the 14 of the later ones. The texts are laid over them and so
    // add no height.
    if (page == 0) {
        // The banner keeps to its 46 points, rule included: the capacities count on it.
        const pdf::Style grand = pdf::Style{.taille = 16, .gras = true, .interligne = 0.9}.surUneLigne(true);
        const pdf::Style petit = mp.sPetit;
        QList<pdf::Bloc> gauche{pdf::texte(config.nom.toUpper(), grand)};
        if (!config.adresse.isEmpty()) gauche << pdf::texte(config.adresse, petit);
        const pdf::Bloc droite =
            pdf::colonne({pdf::texte(QStringLiteral("DÉPENSES"), grand.aligne(Alignement::Droite)),
                          pdf::texte(periode(liste.du, liste.au), petit.aligne(Alignement::Droite)),
                          pdf::texte(edite, petit.aligne(Alignement::Droite))});
        doc.ajouter(pdf::superposition(
            pdf::colonne({pdf::espace(kBanniere - 5.5), pdf::espace(4), pdf::filet(1.5)}),
            {{QRectF(0, 0, utile * 0.6, 0), pdf::colonne(gauche)}, {QRectF(utile * 0.4, 0, utile * 0.6, 0), droite}}));
    } else {
        doc.ajouter(
            pdf::superposition(pdf::colonne({pdf::espace(kHaut - 3.5), pdf::espace(2), pdf::filet(1.5)}),
                               {{QRectF(0, 0, 0, 0), pdf::texte(edite, mp.sPetit.aligne(Alignement::Droite))}}));
    }
}

// The table of the page's rows [debut, fin), with the grand total on its page.
std::shared_ptr<pdf::Tableau> tableauPage(const MiseEnPageGroupee& mp, int debut, int fin, bool avecTotal,
                                          const Montant& grandTotal) {
    const QList<ColonneG>& cols = mp.cols;
    QList<pdf::ColonneTableau> ct;
    for (int i = 0; i < cols.size(); ++i)
        ct.push_back({.largeur = mp.largeurs.at(i), .alignement = cols.at(i).alignement});
    // Fixed row and header heights with no vertical margin, the same values as in paginer and
    // fusionsPage. The header is not repeated by the table because each page gets a table of its
    // own.
    auto tableau = std::make_shared<pdf::Tableau>(ct, pdf::StyleTableau{.corps = mp.sLigne,
                                                                        .entete = mp.sEntete,
                                                                        .fondEntete = kFondEntete,
                                                                        .trait = 0.5,
                                                                        .marge = QMarginsF(3, 0, 3, 0),
                                                                        .vertical = pdf::AlignementVertical::Milieu,
                                                                        .hauteurLigne = kLigne,
                                                                        .hauteurEntete = kEnteteLigne,
                                                                        .repeterEntete = false});
    QList<pdf::Cellule> entete;
    for (const ColonneG& c : cols) entete << celluleGroupee(c.label, mp.sEntete, Alignement::Centre, true, 2);
    tableau->entete(entete);
    for (int i = debut; i < fin; ++i) {
        QList<pdf::Cellule> r;
        for (const ColonneG& c : cols) {
            if (c.champ) {
                r << celluleGroupee(_pdfSafeDepense(valeur(*c.champ, mp.lignes.at(i))), c.gras ? mp.sGras : mp.sLigne,
                                    c.alignement);
                continue;
            }
            const Groupe& g = mp.groupes.parNiveau.at(c.niveau).at(mp.groupes.deLigne.at(c.niveau).at(i));
            // A group of one line is written straight into its row, and its subtotal is left blank
            // since it would only repeat the amount beside it. A larger group gets empty cells for
            // fusionsPage to cover. The test uses the whole group and not its part on this page,
            // and has to match the one in fusionsPage.
            if (g.fin - g.debut == 1)
                r << celluleGroupee(c.estTotal ? QString() : _pdfSafeDepense(g.libelle), mp.sGras, Alignement::Centre);
            else
                r << celluleGroupee(QString(), mp.sLigne, Alignement::Centre, false);
        }
        tableau->ligne(r);
    }
    if (avecTotal) {
        // avant is the number of columns the label spans, that is the index of the amount column.
        // If the amount is hidden it stays at the column count and the label takes the entire row;
        // if the amount comes first there is no label cell.
        int avant = int(cols.size());
        for (int i = 0; i < cols.size(); ++i)
            if (cols.at(i).champ == u"montant") avant = i;
        QList<pdf::Cellule> r;
        if (avant > 0) r << celluleGroupee(QStringLiteral("TOTAL GÉNÉRAL"), mp.sTotal, Alignement::Centre).sur(avant);
        for (int i = avant; i < cols.size(); ++i)
            r << celluleGroupee(cols.at(i).champ == u"montant" ? Formatters::nombre(grandTotal) : QString(), mp.sTotal,
                                Alignement::Droite);
        tableau->ligne(r, {.hauteur = kTotalLigne, .fond = kFondTotal, .style = mp.sTotal});
    }
    return tableau;
}

// Merged cells over the rows of the page: a group's name and its subtotal span its rows.
QList<pdf::Placement> fusionsPage(const MiseEnPageGroupee& mp, int debut, int fin) {
    QList<pdf::Placement> dessus;
    const PaginationGroupe& p = mp.p;
    for (int j = 0; j < mp.niveaux.size(); ++j) {
        const int cNom = mp.colDe(j, false), cTotal = mp.colDe(j, true);
        for (const Groupe& g : mp.groupes.parNiveau.at(j)) {
            // Skips the groups of one line, already written by tableauPage, and those with no line
            // on this page.
            if (g.fin - g.debut < 2 || !(g.debut < fin && g.fin > debut)) continue;
            const int s = std::max(g.debut, debut), e = std::min(g.fin, fin) - 1;
            const double haut = kEnteteLigne + kLigne * p.rangDeLigne.at(s);
            const double h = kLigne * (p.rangDeLigne.at(e) - p.rangDeLigne.at(s) + 1);
            const bool suite = g.debut < debut;
            if (cNom >= 0)
                dessus.push_back(
                    {QRectF(mp.gauches.at(cNom), haut, mp.largeurs.at(cNom), h),
                     etiquette(mp, g.libelle, mp.sGras, h, false, suite ? QStringLiteral("Suite") : QString())});
            // The figure is the sum of the whole group on every page it touches, not of the part
            // shown; the later pages mark it as a reminder.
            if (cTotal >= 0)
                dessus.push_back({QRectF(mp.gauches.at(cTotal), haut, mp.largeurs.at(cTotal), h),
                                  etiquette(mp, Formatters::nombre(g.somme), mp.sTotal, h, true,
                                            suite ? QStringLiteral("rappel") : QString())});
        }
    }
    return dessus;
}

}  // namespace

// Counts whole rows in what is left after margins, banner or top line, footer and table header.
// For a page 842 high the first holds (842 - 44 - 46 - 16 - 30) / 20 = 35.3, so 35 rows, and the
// later ones 36.
PaginationGroupe paginer(double hauteurPage, int lignes) {
    PaginationGroupe p;
    p.premiere = int(std::floor((hauteurPage - 2 * kMarge - kBanniere - kPied - kEnteteLigne) / kLigne));
    p.suivantes = int(std::floor((hauteurPage - 2 * kMarge - kHaut - kPied - kEnteteLigne) / kLigne));
    int page = 0, rang = 0, capacite = p.premiere;
    for (int i = 0; i < lignes; ++i) {
        // A new page opens only when another row needs it, so a page filled exactly does not
        // create an empty one here.
        if (rang >= capacite) {
            ++page;
            rang = 0;
            capacite = p.suivantes;
        }
        p.pageDeLigne << page;
        p.rangDeLigne << rang;
        ++rang;
    }
    // The grand total is 28 high and a row 20, so it needs two free rows. With 35 rows per first
    // page, 33 lines leave 40 and the total stays on page 0; 34 lines leave only 20 and it moves
    // to page 1, which then holds just the header and the total. With no lines at all it sits on
    // page 0.
    p.pageTotal = (capacite - rang) * kLigne < kTotalLigne ? page + 1 : page;
    return p;
}

QByteArray _construireDepensesPdfGroupe(const ConfigCave& config, const pdf::PolicePtr& gras,
                                        const pdf::PolicePtr& regulier, bool a4, const ListeDepenses& liste) {
    // The order of the steps matters: the columns depend on the levels, the page and font on the
    // number of columns, the widths on the font, and the pagination on the page height and on the
    // lines left after merging.
    const Regroupement& rg = liste.regroupement;
    MiseEnPageGroupee mp;
    mp.niveaux = niveauxDe(rg);
    const QList<Depense> tri = trier(mp.niveaux, rg, liste.depenses);
    mp.lignes = rg.description ? fusionnerDescriptions(mp.niveaux, tri) : tri;
    mp.groupes = grouper(mp.niveaux, mp.lignes);
    mp.cols = colonnesGroupees(mp.niveaux, liste);

    // 6. Page and font size.
    const int n = int(mp.cols.size());
    // Nine columns on A4 give a landscape page in size 8; seven give a portrait one in size 9. On
    // A5 the page already turns at six columns.
    const bool portrait = a4 ? n < 8 : n < 6;
    const pdf::Orientation o = portrait ? pdf::Orientation::Portrait : pdf::Orientation::Paysage;
    const pdf::FormatPage format = (a4 ? pdf::FormatPage::a4(o) : pdf::FormatPage::a5(o)).avecMarges(kMarge);
    mp.m = n <= 5 ? 10 : (n <= 8 ? 9 : (a4 ? 8 : 7));
    const double m = mp.m;

    // The same margin is taken off here and in paginer, so both must use the one given to the
    // format.
    mp.utile = format.taille().width() - 2 * kMarge;
    mp.largeurs = largeursColonnes(mp.cols, mp.niveaux, mp.utile, m, gras, regulier);
    double x = 0;
    for (const double w : mp.largeurs) {
        mp.gauches << x;
        x += w;
    }

    // 8. Pagination; 9. styles.
    mp.p = paginer(format.taille().height(), int(mp.lignes.size()));
    mp.sEntete = pdf::Style{.taille = m, .gras = true, .couleur = kMarine};
    mp.sLigne = pdf::Style{.taille = m};
    mp.sGras = mp.sLigne.enGras();
    mp.sTotal = mp.sEntete;
    mp.sPetit = pdf::Style{.taille = m + 1}.surUneLigne(true);
    const QString edite = QStringLiteral("Édité le : ") + liste.imprimeLe.toString(kDfH);
    // Taken from the original list rather than from the merged lines, so it does not depend on the
    // grouping chosen.
    const Montant grandTotal = totalCaisse(liste.depenses) + totalComptable(liste.depenses);

    pdf::Document doc(format, pdf::Theme{regulier, gras});
    doc.definirTitre(QStringLiteral("DÉPENSES"));
    doc.definirPied(pdf::piedPagination(mp.sPetit.aligne(Alignement::Centre), QStringLiteral("Page %1 / %2"), kPied));

    int debut = 0;
    for (int page = 0; page < mp.p.pages(); ++page) {
        // Gathers the lines assigned to this page, which follow one another. On a last page made
        // for the total alone the range is empty.
        int fin = debut;
        while (fin < mp.lignes.size() && mp.p.pageDeLigne.at(fin) == page) ++fin;
        if (page > 0) doc.sautDePage();
        ajouterBanniere(doc, mp, config, liste, edite, page);
        // Happens when only the description is grouped and every column is hidden: the pages then
        // carry their banner without a table.
        if (mp.cols.isEmpty()) {
            debut = fin;
            continue;
        }
        const auto tableau = tableauPage(mp, debut, fin, page == mp.p.pageTotal, grandTotal);
        // The overlays are placed from the table's top left corner, which is why their tops start
        // below the header height.
        doc.ajouter(pdf::superposition(pdf::colonne({pdf::Bloc(tableau)}), fusionsPage(mp, debut, fin)));
        debut = fin;
    }
    return doc.generer();
}

}  // namespace depensespdf
