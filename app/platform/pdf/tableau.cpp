/*
 * Measures, splits and draws a table. Column widths come first, since row heights depend on how
 * the text wraps in them; couper() and dessiner() then take body heights from the same
 * hauteurLigne(), so what was planned is what is drawn. The pieces made by a cut share one Donnees
 * and differ only in row range and header flag, which lets heights measured for one page serve the
 * next. Const methods fill those shared caches without a lock, so a table and its pieces must be
 * laid out by one thread at a time.
 */
#include "platform/pdf/tableau.h"

#include <algorithm>

namespace pdf {

namespace {
// Slack, in points, for the fit test in couper(): without it, rounding in the summed heights could
// push a row that exactly fills the space onto the next page.
constexpr double kMarge = 1e-6;

// The style of a row's texts unless a cell has its own.
const Style& styleDeBase(const StyleTableau& st, const OptionsLigneTableau& o, bool entete) {
    return o.style ? *o.style : (entete ? st.entete : st.corps);
}

// Calls f(cellule, colonne, largeur) for each cell of a row, a cell spanning at least one column and
// never past the last one; measuring and drawing must agree on it.
template <class F>
void parcourirCellules(const QList<Cellule>& cellules, const QList<double>& largeurs, F&& f) {
    qsizetype col = 0;
    for (const Cellule& cel : cellules) {
        if (col >= largeurs.size()) break;
        // With widths 100, 50, 50 and two cells spanning 1 and 5, the second is clamped to 2
        // columns and gets 100 points. The break above keeps the upper bound at 1 or more, as
        // clamp requires. Cells past the last column are dropped.
        const qsizetype etendue = std::clamp<qsizetype>(cel.etendue, 1, largeurs.size() - col);
        double w = 0;
        for (qsizetype k = col; k < col + etendue; ++k) w += largeurs.at(k);
        f(cel, col, w);
        col += etendue;
    }
}

}  // namespace

Tableau::Tableau(QList<ColonneTableau> colonnes, StyleTableau style) : d_(std::make_shared<Donnees>()) {
    d_->colonnes = std::move(colonnes);
    d_->style = std::move(style);
}

Tableau::Tableau(std::shared_ptr<Donnees> d, qsizetype debut, qsizetype fin, bool avecEntete)
    : d_(std::move(d)), debut_(debut), fin_(fin), avecEntete_(avecEntete) {}

Tableau& Tableau::entete(QList<Cellule> cellules, OptionsLigneTableau options) {
    d_->entetes.push_back({std::move(cellules), std::move(options)});
    return *this;
}

Tableau& Tableau::ligne(QList<Cellule> cellules, OptionsLigneTableau options) {
    d_->lignes.push_back({std::move(cellules), std::move(options)});
    // Once heights are cached, the vector must keep one entry per body row, because hauteurLigne()
    // indexes it by row. Before that, assign() will size it there.
    if (d_->largeurMesuree >= 0) d_->hauteurs.push_back(-1);
    return *this;
}

// Fixed columns are served first and the rest is shared by weight: 200 points with one fixed
// column of 50 and weights 1 and 2 give 50, 50 and 100. Fixed columns that exceed the width are
// shrunk in proportion, so two of 150 in 200 become 100 each and weighted columns get 0.
QList<double> Tableau::largeurs(double largeur) const {
    const auto& cols = d_->colonnes;
    QList<double> w(cols.size(), 0.0);
    double fixe = 0, poids = 0;
    for (const ColonneTableau& c : cols) {
        if (c.largeur > 0)
            fixe += c.largeur;
        else
            poids += std::max(0.0, c.poids);
    }
    const double reduction = fixe > largeur && fixe > 0 ? largeur / fixe : 1.0;
    const double reste = std::max(0.0, largeur - fixe * reduction);
    for (qsizetype i = 0; i < cols.size(); ++i) {
        const ColonneTableau& c = cols.at(i);
        w[i] = c.largeur > 0 ? c.largeur * reduction : (poids > 0 ? reste * std::max(0.0, c.poids) / poids : 0);
    }
    return w;
}

// Gives, per fitted column, the width of its widest single-column body cell, margins included;
// other columns stay at 0. Rows can only be added, so the row count is enough to tell that the
// cache is out of date.
const std::vector<double>& Tableau::naturelles(Contexte& c) const {
    Donnees& d = *d_;
    const qsizetype rangees = d.entetes.size() + d.lignes.size();
    if (d.rangeesMesurees == rangees && d.contexteMesure == &c) return d.naturelles;
    d.naturelles.assign(size_t(d.colonnes.size()), 0.0);
    const double marges = d.style.marge.left() + d.style.marge.right();
    auto mesurer = [&](const Rangee& r, bool entete) {
        const Style& base = styleDeBase(d.style, r.options, entete);
        qsizetype col = 0;
        for (const Cellule& cel : r.cellules) {
            if (col >= d.colonnes.size()) break;
            if (cel.etendue <= 1 && d.colonnes.at(col).ajustee) {
                const double w = cel.contenu           ? cel.contenu->largeurNaturelle(c)
                                 : cel.texte.isEmpty() ? 0.0
                                                       : largeurTexte(c, cel.texte, cel.style ? *cel.style : base);
                // A hair more than the text, so that rounding never breaks it.
                d.naturelles[size_t(col)] = std::max(d.naturelles[size_t(col)], w + marges + 0.01);
            }
            // Advances as parcourirCellules() does, so a cell is charged to the column it will be
            // drawn in. No upper clamp is needed, as the loop stops past the last column.
            col += std::max(1, cel.etendue);
        }
    };
    // The body only: a heading may go on two lines, an amount never.
    for (const Rangee& r : d.lignes) mesurer(r, false);
    d.rangeesMesurees = rangees;
    d.contexteMesure = &c;
    d.largeurMesuree = -1;  // the widths may have moved: heights are measured again
    return d.naturelles;
}

// Moves width from flexible to fitted columns while keeping the total. With three columns of 100,
// the first fitted and needing 130, the others give 15 each: 130, 85, 85. If it needed 400, they
// would give all they have: 300, 0, 0.
QList<double> Tableau::largeurs(Contexte& c, double largeur) const {
    QList<double> w = largeurs(largeur);
    const auto& cols = d_->colonnes;
    bool ajustees = false;
    for (const ColonneTableau& col : cols) ajustees = ajustees || col.ajustee;
    if (!ajustees) return w;
    const std::vector<double>& n = naturelles(c);
    double manque = 0, souple = 0;
    for (qsizetype i = 0; i < cols.size(); ++i) {
        // Tested before the fixed width, so a column that is both fixed and fitted may grow, and
        // never gives.
        if (cols.at(i).ajustee) {
            manque += std::max(0.0, n[size_t(i)] - w[i]);
        } else if (cols.at(i).largeur <= 0) {
            souple += w[i];
        }
    }
    // Either nothing is lacking or no column can give. This also keeps both divisions below away
    // from zero.
    if (manque <= 0 || souple <= 0) return w;
    // The flexible columns give what they can; the fitted ones share what was given.
    const double donne = std::min(manque, souple);
    for (qsizetype i = 0; i < cols.size(); ++i) {
        if (cols.at(i).ajustee)
            w[i] += std::max(0.0, n[size_t(i)] - w[i]) * donne / manque;
        else if (cols.at(i).largeur <= 0)
            w[i] -= w[i] * donne / souple;
    }
    return w;
}

// The row's own height wins, then the table's fixed height for that kind of row, then the content.
// hauteurMin applies only in the last case. Empty cells still count their margins: with the
// default 3 above and 3 below, a row of empty cells is 6 points high.
double Tableau::hauteurRangee(Contexte& c, const Rangee& r, bool entete, const QList<double>& largeurs) const {
    const StyleTableau& st = d_->style;
    if (r.options.hauteur > 0) return r.options.hauteur;
    if (entete && st.hauteurEntete > 0) return st.hauteurEntete;
    if (!entete && st.hauteurLigne > 0) return st.hauteurLigne;
    const Style& base = styleDeBase(st, r.options, entete);
    double h = 0;
    parcourirCellules(r.cellules, largeurs, [&](const Cellule& cel, qsizetype, double w) {
        const double interieur = std::max(0.0, w - st.marge.left() - st.marge.right());
        double hc = 0;
        if (cel.contenu)
            hc = cel.contenu->hauteur(c, interieur);
        else if (!cel.texte.isEmpty())
            hc = composer(c, cel.texte, cel.style ? *cel.style : base, interieur).hauteur();
        h = std::max(h, hc + st.marge.top() + st.marge.bottom());
    });
    return std::max(h, st.hauteurMin);
}

double Tableau::hauteurLigne(Contexte& c, qsizetype i, double largeur) const {
    const Rangee& r = d_->lignes.at(i);
    if (r.options.hauteur > 0) return r.options.hauteur;
    if (d_->style.hauteurLigne > 0) return d_->style.hauteurLigne;
    // Heights are remembered for one width at a time; asking for another discards them all.
    if (d_->largeurMesuree != largeur) {
        d_->largeurMesuree = largeur;
        d_->hauteurs.assign(size_t(d_->lignes.size()), -1.0);
    }
    // The reference survives the call to largeurs() below: naturelles() may reset largeurMesuree,
    // but it leaves this vector alone.
    double& h = d_->hauteurs[size_t(i)];
    if (h < 0) h = hauteurRangee(c, r, false, largeurs(c, largeur));
    return h;
}

double Tableau::hauteurEntetes(Contexte& c, double largeur) const {
    if (!avecEntete_) return 0;
    const QList<double> w = largeurs(c, largeur);
    double h = 0;
    for (const Rangee& r : d_->entetes) h += hauteurRangee(c, r, true, w);
    return h;
}

double Tableau::hauteur(Contexte& c, double largeur) const {
    double h = hauteurEntetes(c, largeur);
    for (qsizetype i = debut_; i < fin(); ++i) h += hauteurLigne(c, i, largeur);
    return h;
}

// Keeps as many whole rows as fit under the headers. With a 20-point header, rows of 30 and 100
// points available, two rows stay (80) and the third would reach 110, so it goes on. The table
// must be owned by a shared pointer, since it may return itself as a piece.
Coupe Tableau::couper(Contexte& c, double largeur, double hauteurDispo, bool hautDePage) const {
    double y = hauteurEntetes(c, largeur);
    qsizetype j = debut_;
    const qsizetype n = fin();
    while (j < n) {
        const double h = hauteurLigne(c, j, largeur);
        if (y + h > hauteurDispo + kMarge) break;
        y += h;
        ++j;
    }
    if (j == n) return {shared_from_this(), nullptr};
    if (j == debut_) {
        // Not even one row (and its header) here: the whole table goes on, unless the page is empty.
        if (!hautDePage) return {nullptr, shared_from_this()};
        // At the top of a page the first row is kept even if it is too high. Sending it on would
        // meet the same empty page again, and pagination would never advance.
        j = debut_ + 1;
        if (j == n) return {shared_from_this(), nullptr};
    }
    Bloc avant(new Tableau(d_, debut_, j, avecEntete_));
    // The remainder's end is fixed at n, so rows added after the cut belong to neither piece.
    Bloc apres(new Tableau(d_, j, n, d_->style.repeterEntete && !d_->entetes.isEmpty()));
    return {avant, apres};
}

void Tableau::dessinerRangee(Peintre& p, const Rangee& r, bool entete, const QList<double>& largeurs, double x,
                             double y, double h) const {
    const StyleTableau& st = d_->style;
    Contexte& c = p.contexte();
    const Style& base = styleDeBase(st, r.options, entete);
    parcourirCellules(r.cellules, largeurs, [&](const Cellule& cel, qsizetype col, double w) {
        const QRectF rect(x, y, w, h);
        // The cell's background wins over the row's, and a header row falls back to the table's
        // header colour. It is painted first so that content and border lie on top.
        QColor fond = cel.fond.isValid() ? cel.fond : r.options.fond;
        if (!fond.isValid() && entete) fond = st.fondEntete;
        if (fond.isValid()) p.rectangle(rect, fond);
        const QRectF interieur = rect.marginsRemoved(st.marge);
        if (cel.contenu) {
            const double hc = cel.contenu->hauteur(c, interieur.width());
            double yc = interieur.top();
            if (st.vertical == AlignementVertical::Milieu) yc += (interieur.height() - hc) / 2;
            if (st.vertical == AlignementVertical::Bas) yc += interieur.height() - hc;
            cel.contenu->dessiner(p, QRectF(interieur.left(), yc, interieur.width(), hc));
        } else if (!cel.texte.isEmpty()) {
            // Alignment comes from the cell if set, otherwise from the column; but a cell with its
            // own style keeps that style's alignment. A row style changes the font settings, yet
            // its texts still follow the column.
            Style s = cel.style ? *cel.style : base;
            if (cel.alignement)
                s.alignement = *cel.alignement;
            else if (!cel.style)
                s.alignement = d_->colonnes.at(col).alignement;
            p.composition(interieur, composer(c, cel.texte, s, interieur.width()), s, st.vertical);
        }
        if (cel.bordure && st.trait > 0) p.rectangle(rect, QColor(), st.trait, st.couleurTrait);
        x += w;
    });
}

// Only the zone's width and top-left corner are used. The width must be the one given to couper(),
// or the rows may come out at other heights than those planned.
void Tableau::dessiner(Peintre& p, const QRectF& zone) const {
    Contexte& c = p.contexte();
    const QList<double> w = largeurs(c, zone.width());
    double y = zone.top();
    if (avecEntete_) {
        for (const Rangee& r : d_->entetes) {
            const double h = hauteurRangee(c, r, true, w);
            dessinerRangee(p, r, true, w, zone.left(), y, h);
            y += h;
        }
    }
    for (qsizetype i = debut_; i < fin(); ++i) {
        const double h = hauteurLigne(c, i, zone.width());
        dessinerRangee(p, d_->lignes.at(i), false, w, zone.left(), y, h);
        y += h;
    }
}

}  // namespace pdf
