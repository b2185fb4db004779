/*
 * Lays out and draws the blocks that make up a PDF page. A block is first asked its height for a
 * given width (or its natural width), then handed a zone to draw in; containers such as rows,
 * columns and boxes pass both questions down to their children. Measuring and drawing must share
 * the same arithmetic, so rows and total lines keep it in one disposer() that both paths call.
 * Text and total lines remember their last layout by width, which makes the drawing pass reuse
 * what the measuring pass worked out. Splitting over pages is done by the column, which returns
 * what fits and what is left.
 */
#include "platform/pdf/blocs.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pdf {

namespace {
// Tolerance for page fitting: without it, heights that add up exactly to the page could miss it
// through floating-point rounding and push a block to the next page.
constexpr double kEpsilon = 1e-6;
}

// --- Texte

Texte::Texte(QString texte, Style style) : texte_(std::move(texte)), style_(std::move(style)) {}

// Composing is done again only when the width changes. The width is the whole key, so the kept
// composition belongs to the context that was in use when that width was first asked. The returned
// reference points into the block and is overwritten by a call with another width.
const Composition& Texte::composition(Contexte& c, double largeur) const {
    if (largeur != largeurComposee_) {
        composition_ = composer(c, texte_, style_, largeur);
        largeurComposee_ = largeur;
    }
    return composition_;
}

double Texte::hauteur(Contexte& c, double largeur) const { return composition(c, largeur).hauteur(); }

double Texte::largeurNaturelle(Contexte& c) const { return largeurTexte(c, texte_, style_); }

void Texte::dessiner(Peintre& p, const QRectF& zone) const {
    // The zone normally has the width already used for measuring, so this finds the kept
    // composition instead of breaking the lines again.
    p.composition(zone, composition(p.contexte(), zone.width()), style_);
}

// --- Filet

void Filet::dessiner(Peintre& p, const QRectF& zone) const {
    p.rectangle(QRectF(zone.left(), zone.top(), zone.width(), epaisseur_), couleur_);
}

// --- Image

Image::Image(QImage image, double hauteur, double largeur, Alignement alignement)
    : image_(std::move(image)), hauteur_(hauteur), largeur_(largeur), alignement_(alignement) {}

// Size that keeps the picture's proportions. A zero or negative side is derived from the other
// one: a 200 x 100 picture with height 50 and no width gives 100 x 50. With neither side set, the
// pixel counts are used directly as layout units.
QSizeF Image::taillePour(double largeurDispo) const {
    // Leaves before the ratio is taken, which would divide by a zero height.
    if (image_.isNull()) return {0, 0};
    const double rapport = double(image_.width()) / double(image_.height());
    double w = largeur_, h = hauteur_;
    if (w <= 0 && h <= 0) {
        w = image_.width();
        h = image_.height();
    } else if (w <= 0) {
        w = h * rapport;
    } else if (h <= 0) {
        h = w / rapport;
    } else if (w / h > rapport) {
        // Both sides set make a frame to fit inside. For a 200 x 100 picture (ratio 2), a 300 x 50
        // frame is too wide and gives 100 x 50; a 60 x 50 frame goes to the other branch and gives
        // 60 x 30.
        w = h * rapport;
    } else {
        h = w / rapport;
    }
    // Shrinks to the room available, never enlarges: 100 x 50 in a width of 80 becomes 80 x 40. A
    // width of 0 means no limit, which is how largeurNaturelle() asks. The height must be scaled
    // first, while w still holds the old width.
    if (largeurDispo > 0 && w > largeurDispo) {
        h *= largeurDispo / w;
        w = largeurDispo;
    }
    return {w, h};
}

double Image::hauteur(Contexte&, double largeur) const { return taillePour(largeur).height(); }

double Image::largeurNaturelle(Contexte&) const { return taillePour(0).width(); }

void Image::dessiner(Peintre& p, const QRectF& zone) const {
    // The zone's height is not consulted: the picture hangs from the top and keeps the size that
    // hauteur() announced for this width.
    const QSizeF t = taillePour(zone.width());
    double x = zone.left();
    if (alignement_ == Alignement::Centre) x += (zone.width() - t.width()) / 2;
    if (alignement_ == Alignement::Droite) x = zone.right() - t.width();
    p.image(QRectF(QPointF(x, zone.top()), t), image_);
}

// --- Ligne

Ligne::Ligne(QList<Case> cases, OptionsLigne options) : cases_(std::move(cases)), options_(options) {}

// Gives each cell its offset from the row's left edge and its width. Example: width 100, spacing
// 5, cells fixed 20, natural 30, part 1 and part 3. The gaps take 15, leaving 35 to share, so the
// parts get 8.75 and 26.25, and the offsets are 0, 25, 60 and 73.75.
QList<std::pair<double, double>> Ligne::disposer(Contexte& c, double largeur) const {
    const qsizetype n = cases_.size();
    QList<double> w(n, 0.0);
    double fixe = 0, naturelle = 0, parts = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const Case& cs = cases_.at(i);
        switch (cs.largeur.mode) {
            case Largeur::Mode::Fixe:
                w[i] = cs.largeur.valeur;
                fixe += w[i];
                break;
            case Largeur::Mode::Naturelle:
                // A natural cell without a block is 0 wide but still counts in the gaps, so the
                // cells around it are separated twice.
                w[i] = cs.bloc ? cs.bloc->largeurNaturelle(c) : 0;
                naturelle += w[i];
                break;
            case Largeur::Mode::Part:
                // A negative share counts as zero here and again when widths are handed out, so
                // the shares still add up to the whole remainder.
                parts += std::max(0.0, cs.largeur.valeur);
                break;
        }
    }
    const double ecarts = n > 1 ? options_.espacement * double(n - 1) : 0;
    double reste = largeur - fixe - naturelle - ecarts;
    // Example: width 100, fixed 40, gaps 10, natural cells 60 and 40. Only 50 is left for 100, so
    // the factor is 0.5 and they become 30 and 20. If the fixed cells and gaps already fill the
    // row, the factor is 0.
    if (reste < 0 && naturelle > 0) {
        // Natural cells give way first: they shrink (and wrap) to what the fixed ones leave.
        const double facteur = std::max(0.0, largeur - fixe - ecarts) / naturelle;
        for (qsizetype i = 0; i < n; ++i)
            if (cases_.at(i).largeur.mode == Largeur::Mode::Naturelle) w[i] *= facteur;
        reste = 0;
    }
    // Fixed cells are never reduced, so they can exceed the row on their own; part cells then get
    // 0 rather than a negative width.
    reste = std::max(0.0, reste);
    double occupe = fixe + ecarts;
    for (qsizetype i = 0; i < n; ++i) {
        const Case& cs = cases_.at(i);
        if (cs.largeur.mode == Largeur::Mode::Part && parts > 0)
            w[i] = reste * std::max(0.0, cs.largeur.valeur) / parts;
        if (cs.largeur.mode != Largeur::Mode::Fixe) occupe += w[i];
    }
    double x = 0;
    // Alignment matters only without part cells, since those absorb all the free width. When the
    // fixed cells overflow, x goes negative: 80 in a row of 60 starts at -10 centred and at -20
    // aligned right.
    if (parts <= 0) {
        if (options_.alignement == Alignement::Centre) x = (largeur - occupe) / 2;
        if (options_.alignement == Alignement::Droite) x = largeur - occupe;
    }
    QList<std::pair<double, double>> r;
    r.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        r.push_back({x, w[i]});
        x += w[i] + options_.espacement;
    }
    return r;
}

double Ligne::hauteur(Contexte& c, double largeur) const {
    const auto d = disposer(c, largeur);
    double h = 0;
    // Each block is measured at the width disposer() grants it, not at the row's width, because a
    // narrower cell may wrap its text and grow taller.
    for (qsizetype i = 0; i < cases_.size(); ++i)
        if (cases_.at(i).bloc) h = std::max(h, cases_.at(i).bloc->hauteur(c, d.at(i).second));
    return h;
}

double Ligne::largeurNaturelle(Contexte& c) const {
    double w = cases_.size() > 1 ? options_.espacement * double(cases_.size() - 1) : 0;
    // Part cells count with their content's natural width here, as there is no row width to share
    // out yet.
    for (const Case& cs : cases_) {
        if (cs.largeur.mode == Largeur::Mode::Fixe)
            w += cs.largeur.valeur;
        else if (cs.bloc)
            w += cs.bloc->largeurNaturelle(c);
    }
    return w;
}

void Ligne::dessiner(Peintre& p, const QRectF& zone) const {
    Contexte& c = p.contexte();
    const auto d = disposer(c, zone.width());
    for (qsizetype i = 0; i < cases_.size(); ++i) {
        const Bloc& b = cases_.at(i).bloc;
        if (!b) continue;
        const double x = zone.left() + d.at(i).first;
        const double w = d.at(i).second;
        if (options_.vertical == AlignementVertical::Haut) {
            // The row's whole height: boxes side by side end level.
            b->dessiner(p, QRectF(x, zone.top(), w, zone.height()));
            continue;
        }
        // Middle and bottom alignment give the block its own height and shift it: a block of 10 in
        // a row of 40 moves down by 15 or by 30.
        const double h = b->hauteur(c, w);
        const double libre = zone.height() - h;
        const double y = zone.top() + (options_.vertical == AlignementVertical::Milieu ? libre / 2 : libre);
        b->dessiner(p, QRectF(x, y, w, h));
    }
}

// --- Colonne

Colonne::Colonne(QList<Bloc> enfants, double espacement) : espacement_(espacement) {
    enfants_.reserve(enfants.size());
    // Empty blocks are dropped here, which is what lets the other methods dereference every child
    // without a check.
    for (Bloc& b : enfants)
        if (b) enfants_.push_back(std::move(b));
}

double Colonne::hauteur(Contexte& c, double largeur) const {
    double h = 0;
    bool premier = true;
    for (const Bloc& b : enfants_) {
        // A page break adds neither height nor spacing: 10, a break and 20 with a spacing of 5
        // measure 35.
        if (b->estSautDePage()) continue;
        if (!premier) h += espacement_;
        h += b->hauteur(c, largeur);
        premier = false;
    }
    return h;
}

double Colonne::largeurNaturelle(Contexte& c) const {
    double w = 0;
    for (const Bloc& b : enfants_) w = std::max(w, b->largeurNaturelle(c));
    return w;
}

// Works in two passes: the first measures the children and adds up their weights, the second
// places them and shares out the height left over. The leftover is known only once every child is
// measured.
void Colonne::dessiner(Peintre& p, const QRectF& zone) const {
    Contexte& c = p.contexte();
    QList<double> h;
    h.reserve(enfants_.size());
    double total = 0, poids = 0;
    int visibles = 0;
    for (const Bloc& b : enfants_) {
        const double hb = b->estSautDePage() ? 0 : b->hauteur(c, zone.width());
        // A break gets an entry too, so that h keeps the same indexes as enfants_.
        h.push_back(hb);
        if (b->estSautDePage()) continue;
        total += hb;
        poids += std::max(0.0, b->poidsFlexible());
        ++visibles;
    }
    if (visibles > 1) total += espacement_ * (visibles - 1);
    // A zone shorter than the content leaves nothing to share; the children keep their heights and
    // run past the foot.
    const double libre = std::max(0.0, zone.height() - total);
    double y = zone.top();
    bool premier = true;
    for (qsizetype i = 0; i < enfants_.size(); ++i) {
        const Bloc& b = enfants_.at(i);
        if (b->estSautDePage()) continue;
        if (!premier) y += espacement_;
        premier = false;
        double hb = h.at(i);
        // The share is added to the child's own height. With 30 left over and weights 1 and 2, the
        // children grow by 10 and 20.
        if (poids > 0 && b->poidsFlexible() > 0) hb += libre * b->poidsFlexible() / poids;
        b->dessiner(p, QRectF(zone.left(), y, zone.width(), hb));
        y += hb;
    }
}

// Splits the column for a page with hauteurDispo left: avant is what goes on this page, apres what
// remains, and either may be null. With spacing 5, room for 50 and three children of 20, two fit
// (45) and the third is asked to split itself in the 0 that remains. hautDePage says that nothing
// precedes the column on the page.
Coupe Colonne::couper(Contexte& c, double largeur, double hauteurDispo, bool hautDePage) const {
    QList<Bloc> avant;
    double y = 0;
    auto colonneDe = [this](QList<Bloc> blocs) -> Bloc {
        // An empty list gives null rather than an empty column, so a null side means there is
        // nothing to place.
        if (blocs.isEmpty()) return nullptr;
        return std::make_shared<Colonne>(std::move(blocs), espacement_);
    };
    for (qsizetype i = 0; i < enfants_.size(); ++i) {
        const Bloc& b = enfants_.at(i);
        // Stays true until a first block is placed, even after leading breaks have been skipped.
        const bool debut = hautDePage && avant.isEmpty();
        if (b->estSautDePage()) {
            // A break at the top of a page, or at the very end, makes no empty page.
            if (debut) continue;
            // The break is used up: it goes in neither half, so the next page does not meet it
            // again.
            return {colonneDe(avant), colonneDe(enfants_.mid(i + 1))};
        }
        const double ecart = avant.isEmpty() ? 0 : espacement_;
        const double h = b->hauteur(c, largeur);
        if (y + ecart + h <= hauteurDispo + kEpsilon) {
            avant.push_back(b);
            y += ecart + h;
            continue;
        }
        const Coupe k = b->couper(c, largeur, hauteurDispo - y - ecart, debut);
        // Nothing fits below what is already on the page, so the column moves on whole. This can
        // only happen at the first child, so no placed block or skipped break is lost by returning
        // the column itself.
        if (!k.avant && avant.isEmpty() && !hautDePage) return {nullptr, shared_from_this()};
        if (k.avant) avant.push_back(k.avant);
        QList<Bloc> reste;
        // The child's unplaced part comes before the children that follow it, which keeps the
        // reading order on the next page.
        if (k.apres) reste.push_back(k.apres);
        reste += enfants_.mid(i + 1);
        return {colonneDe(avant), colonneDe(reste)};
    }
    return {shared_from_this(), nullptr};
}

// --- Boite

Boite::Boite(Bloc contenu, StyleBoite style) : contenu_(std::move(contenu)), style_(std::move(style)) {}

double Boite::hauteur(Contexte& c, double largeur) const {
    // A fixed height wins over both the content and hauteurMin.
    if (style_.hauteur > 0) return style_.hauteur;
    const double w =
        (style_.largeur > 0 ? std::min(style_.largeur, largeur) : largeur) - style_.marge.left() - style_.marge.right();
    // The content is measured at the width inside the margins: a box of 120 with side margins of
    // 10 measures it at 100. Margins wider than the box give 0, not a negative width.
    const double h =
        (contenu_ ? contenu_->hauteur(c, std::max(0.0, w)) : 0) + style_.marge.top() + style_.marge.bottom();
    return std::max(h, style_.hauteurMin);
}

double Boite::largeurNaturelle(Contexte& c) const {
    if (style_.largeur > 0) return style_.largeur;
    return (contenu_ ? contenu_->largeurNaturelle(c) : 0) + style_.marge.left() + style_.marge.right();
}

void Boite::dessiner(Peintre& p, const QRectF& zone) const {
    QRectF r = zone;
    // A box set wider than its zone takes the zone's width, matching the limit applied in
    // hauteur().
    if (style_.largeur > 0 && style_.largeur < zone.width()) {
        r.setWidth(style_.largeur);
        if (style_.alignement == Alignement::Centre) r.moveLeft(zone.left() + (zone.width() - style_.largeur) / 2);
        if (style_.alignement == Alignement::Droite) r.moveRight(zone.right());
    }
    // A fixed height stays fixed; otherwise the box fills what its row or column gives it.
    r.setHeight(style_.hauteur > 0 ? style_.hauteur : std::max(zone.height(), hauteur(p.contexte(), r.width())));
    // The order is background, content, then border: a later background would cover the content,
    // and the border stays visible over content that reaches the edge.
    if (style_.fond.isValid()) p.rectangle(r, style_.fond);
    if (contenu_) {
        const QRectF interieur = r.marginsRemoved(style_.marge);
        if (style_.vertical == AlignementVertical::Haut) {
            // The whole inside, so that flexible spaces of the content reach the foot.
            contenu_->dessiner(p, interieur);
        } else {
            const double h = contenu_->hauteur(p.contexte(), interieur.width());
            const double libre = interieur.height() - h;
            const double y = interieur.top() + (style_.vertical == AlignementVertical::Milieu ? libre / 2 : libre);
            contenu_->dessiner(p, QRectF(interieur.left(), y, interieur.width(), h));
        }
    }
    if (style_.trait > 0) {
        if (style_.bords == bord::tous) {
            p.rectangle(r, QColor(), style_.trait, style_.couleurTrait);
        } else {
            const double e = style_.trait;
            // bords is a set of flags, so sides are tested one by one and may be combined freely.
            if (style_.bords & bord::haut) p.trait(r.topLeft(), r.topRight(), e, style_.couleurTrait);
            if (style_.bords & bord::bas) p.trait(r.bottomLeft(), r.bottomRight(), e, style_.couleurTrait);
            if (style_.bords & bord::gauche) p.trait(r.topLeft(), r.bottomLeft(), e, style_.couleurTrait);
            if (style_.bords & bord::droite) p.trait(r.topRight(), r.bottomRight(), e, style_.couleurTrait);
        }
    }
}

// --- Superposition

Superposition::Superposition(Bloc base, QList<Placement> dessus) : base_(std::move(base)), dessus_(std::move(dessus)) {}

// The base alone decides the size; blocks laid on top reserve no room and may extend beyond it.
double Superposition::hauteur(Contexte& c, double largeur) const { return base_ ? base_->hauteur(c, largeur) : 0; }

double Superposition::largeurNaturelle(Contexte& c) const { return base_ ? base_->largeurNaturelle(c) : 0; }

void Superposition::dessiner(Peintre& p, const QRectF& zone) const {
    if (base_) base_->dessiner(p, zone);
    for (const Placement& pl : dessus_) {
        if (!pl.bloc) continue;
        // Placements are relative to the base's top left corner. A width of 0 or less runs to the
        // zone's right edge: placed at 10 in a zone of 200, it gets 190. The width has to be
        // settled before the height, which is measured from it.
        QRectF r = pl.zone.translated(zone.topLeft());
        if (pl.zone.width() <= 0) r.setRight(zone.right());
        if (pl.zone.height() <= 0) r.setHeight(pl.bloc->hauteur(p.contexte(), r.width()));
        pl.bloc->dessiner(p, r);
    }
}

// --- Trace

Trace::Trace(double hauteur, Dessin dessin, double largeurNaturelle)
    : hauteur_(hauteur), dessin_(std::move(dessin)), largeur_(largeurNaturelle) {}

void Trace::dessiner(Peintre& p, const QRectF& zone) const {
    if (!dessin_) return;
    // Pen, brush, transform or clipping changed by the drawing function are undone afterwards, so
    // they do not carry over to the next block.
    p.painter().save();
    dessin_(p, zone);
    p.painter().restore();
}

// --- Fabriques

// --- LigneTotal

namespace {
// Font metrics are in the context's scaled units; dividing by the scale brings the ascent back to
// layout units, comparable with the heights.
double ascendante(Contexte& c, const Style& s) { return c.mesure(s).metriques.ascent() / c.echelle(); }
}  // namespace

LigneTotal::LigneTotal(QString libelle, Style styleLibelle, QString valeur, Style styleValeur, OptionsTotal options)
    : libelle_(std::move(libelle)),
      valeur_(std::move(valeur)),
      styleLibelle_(std::move(styleLibelle)),
      styleValeur_(std::move(styleValeur)),
      options_(options) {
    // Each text keeps to one line; its box is measured to hold it whole.
    styleLibelle_.alignement = styleValeur_.alignement = Alignement::Gauche;
    // These limits are set for the value alone. The label keeps its own wrapping choice, which
    // disposer() overrides while both share a line and may let through once they are stacked.
    styleValeur_.retourLigne = false;
    styleValeur_.maxLignes = 1;
    styleValeur_.ellipse = false;
}

// Finds the largest sizes at which label and value fit side by side, giving up the least first:
// full size, then a smaller label, then both smaller, then the label further down to its own
// floor. If all that fails, the value goes under the label. The result is kept for the last width
// asked.
const LigneTotal::Disposition& LigneTotal::disposer(Contexte& c, double largeur) const {
    if (largeur == largeurDisposee_) return disposition_;
    largeurDisposee_ = largeur;
    auto reduit = [](const Style& s, double part) { return s.deTaille(s.taille * part); };
    auto unique = [](Style s) {
        s.retourLigne = false;
        s.maxLignes = 1;
        s.ellipse = false;
        return s;
    };
    // Measures are not quite linear in the size (hinting): each step is measured, 2 % at a time.
    constexpr double kPas = 0.02;
    const double plancher = std::clamp(options_.plancher, 0.1, 1.0);
    // The label's floor is capped by the common one, so the last side-by-side attempt can only go
    // further down, never back up.
    const double plancherLibelle = std::clamp(options_.plancherLibelle, 0.1, plancher);
    Disposition d;
    // Each attempt writes its styles and widths into d, so the first one that fits leaves d ready
    // to use.
    auto essayer = [&](double partLibelle, double partValeur) {
        d.libelle = unique(reduit(styleLibelle_, partLibelle));
        d.valeur = reduit(styleValeur_, partValeur);
        d.largeurLibelle = largeurTexte(c, libelle_, d.libelle);
        d.largeurValeur = largeurTexte(c, valeur_, d.valeur);
        return d.largeurLibelle + options_.ecart + d.largeurValeur <= largeur;
    };
    bool place = essayer(1, 1);
    // With a floor of 0.9 this tries 0.98, 0.96 and so on to 0.90. The 1e-9 keeps that last step
    // when repeated subtraction lands just below the floor.
    for (double part = 1 - kPas; !place && part >= plancher - 1e-9; part -= kPas) place = essayer(part, 1);
    for (double part = 1 - kPas; !place && part >= plancher - 1e-9; part -= kPas) place = essayer(part, part);
    // The value stays at the common floor while the label continues below it; with equal floors
    // this loop does not run.
    for (double part = plancher - kPas; !place && part >= plancherLibelle - 1e-9; part -= kPas)
        place = essayer(part, plancher);
    if (!place) {
        d.empile = true;
        // Alone on its line the label may give up more of its size before it wraps.
        const double plancherSeul = plancherLibelle * 0.8;
        double part = 1;
        while (largeurTexte(c, libelle_, reduit(styleLibelle_, part)) > largeur && part - kPas >= plancherSeul - 1e-9)
            part -= kPas;
        d.libelle = reduit(styleLibelle_, part);
        // A label that fits is held to one line; one still too wide keeps its style's own wrapping
        // and is given the full width.
        if (largeurTexte(c, libelle_, d.libelle) <= largeur) d.libelle = unique(d.libelle);
        d.largeurLibelle = std::min(largeur, largeurTexte(c, libelle_, d.libelle));
        part = 1;
        d.valeur = styleValeur_;
        // The value does not wrap, so it shrinks without regard to the floors in the options. The
        // assignment inside the condition keeps largeurValeur in step with the last size tried.
        while ((d.largeurValeur = largeurTexte(c, valeur_, d.valeur)) > largeur && part > kPas) {
            part -= kPas;
            d.valeur = reduit(styleValeur_, part);
        }
    }
    // Composed in at least 1 unit of width, so that an empty label is not laid out in a zero
    // width.
    d.hauteurLibelle = composer(c, libelle_, d.libelle, std::max(d.largeurLibelle, 1.0)).hauteur();
    d.hauteurValeur = composer(c, valeur_, d.valeur, d.largeurValeur + 1).hauteur();
    disposition_ = d;
    return disposition_;
}

double LigneTotal::hauteur(Contexte& c, double largeur) const {
    const Disposition& d = disposer(c, largeur);
    if (d.empile) return d.hauteurLibelle + d.hauteurValeur;
    // Side by side on one baseline.
    const double al = ascendante(c, d.libelle), av = ascendante(c, d.valeur);
    // Highest ascent plus deepest part below the baseline, which can exceed either text: a label
    // of height 14 with ascent 8 beside a value of height 20 with ascent 16 needs 16 + 6 = 22.
    return std::max(al, av) + std::max(d.hauteurLibelle - al, d.hauteurValeur - av);
}

double LigneTotal::largeurNaturelle(Contexte& c) const {
    return largeurTexte(c, libelle_, styleLibelle_) + options_.ecart + largeurTexte(c, valeur_, styleValeur_);
}

void LigneTotal::dessiner(Peintre& p, const QRectF& zone) const {
    const Disposition d = disposer(p.contexte(), zone.width());
    // Where a block `w` wide starts in the line.
    auto depart = [&](double w) {
        if (options_.alignement == Alignement::Droite) return zone.right() - w;
        if (options_.alignement == Alignement::Centre) return zone.left() + (zone.width() - w) / 2;
        return zone.left();
    };
    // A hair of room: the width measured is the width drawn, rounding aside.
    constexpr double kJeu = 0.5;
    if (d.empile) {
        const double xl = options_.etire ? zone.left() : depart(d.largeurLibelle);
        const double xv = options_.etire ? zone.right() - d.largeurValeur : depart(d.largeurValeur);
        p.texte(QRectF(xl, zone.top(), d.largeurLibelle + kJeu, d.hauteurLibelle), libelle_, d.libelle);
        p.texte(QRectF(xv, zone.top() + d.hauteurLibelle, d.largeurValeur + kJeu, d.hauteurValeur), valeur_, d.valeur);
        return;
    }
    const double al = ascendante(p.contexte(), d.libelle), av = ascendante(p.contexte(), d.valeur);
    // Uses the same ascents as hauteur(), so the taller text touches the top of the zone and the
    // other one is lowered onto its baseline.
    const double ligneDeBase = zone.top() + std::max(al, av);
    // Stretched, the texts go to the two edges and the alignment is ignored. Otherwise they move
    // as one group: in a zone of 200, a label of 60, a gap of 10 and a value of 40 aligned right
    // start at 90 and 160.
    const double xl = options_.etire ? zone.left() : depart(d.largeurLibelle + options_.ecart + d.largeurValeur);
    const double xv = options_.etire ? zone.right() - d.largeurValeur : xl + d.largeurLibelle + options_.ecart;
    p.texte(QRectF(xl, ligneDeBase - al, d.largeurLibelle + kJeu, d.hauteurLibelle), libelle_, d.libelle);
    p.texte(QRectF(xv, ligneDeBase - av, d.largeurValeur + kJeu, d.hauteurValeur), valeur_, d.valeur);
}

Bloc texte(const QString& t, const Style& style) { return std::make_shared<Texte>(t, style); }
Bloc espace(double taille) { return std::make_shared<Espace>(taille); }
Bloc flexible(double poids) { return std::make_shared<Flexible>(poids); }
Bloc filet(double epaisseur, const QColor& couleur) { return std::make_shared<Filet>(epaisseur, couleur); }
Bloc image(const QImage& img, double hauteur, double largeur, Alignement alignement) {
    return std::make_shared<Image>(img, hauteur, largeur, alignement);
}
Bloc ligne(QList<Case> cases, OptionsLigne options) { return std::make_shared<Ligne>(std::move(cases), options); }
Bloc ligneTotal(const QString& libelle, const Style& styleLibelle, const QString& valeur, const Style& styleValeur,
                OptionsTotal options) {
    return std::make_shared<LigneTotal>(libelle, styleLibelle, valeur, styleValeur, options);
}
// The column has to be owned by a shared pointer, as it is here, because couper() may return the
// column itself through shared_from_this().
Bloc colonne(QList<Bloc> enfants, double espacement) {
    return std::make_shared<Colonne>(std::move(enfants), espacement);
}
Bloc boite(Bloc contenu, StyleBoite style) { return std::make_shared<Boite>(std::move(contenu), std::move(style)); }
Bloc superposition(Bloc base, QList<Placement> dessus) {
    return std::make_shared<Superposition>(std::move(base), std::move(dessus));
}
Bloc trace(double hauteur, Trace::Dessin dessin, double largeurNaturelle) {
    return std::make_shared<Trace>(hauteur, std::move(dessin), largeurNaturelle);
}
// Among the blocks in this file, the column alone acts on a break, and only on its direct
// children; inside a row or a box it does not split the page.
Bloc sautDePage() { return std::make_shared<SautDePage>(); }

}  // namespace pdf
