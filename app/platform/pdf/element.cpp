/*
 * Turns styled text, shapes and images given in points into drawing on a paint device. A Contexte
 * picks the face for a style and caches its metrics; composer breaks text into lines with them,
 * and Peintre paints those lines with the same cached font, so a measured height is the height
 * drawn. Text is measured in device units and handed back in points, and Peintre multiplies by the
 * scale again just before each call to QPainter. The context and the painter passed in must
 * outlive the Peintre, which keeps references to them.
 */
#include "platform/pdf/element.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace pdf {

namespace {

// Half a device unit: measures are floats, and a text given exactly its natural width must fit.
constexpr double kTolerance = 0.5;

PolicePtr ou(const PolicePtr& p, const PolicePtr& sinon) { return p ? p : sinon; }

// The longest prefix of `texte` that fits `largeur` device units.
QString tronquer(const QFontMetricsF& fm, const QString& texte, double largeur) {
    // Binary search on the prefix length: the prefix of `bas` characters fits, and nothing longer
    // than `haut` does. Rounding the middle up matters: with bas 0 and haut 1, rounding down would
    // give 0 again and the loop would not end.
    int bas = 0, haut = int(texte.size());
    while (bas < haut) {
        const int milieu = (bas + haut + 1) / 2;
        if (fm.horizontalAdvance(texte.left(milieu)) <= largeur + kTolerance)
            bas = milieu;
        else
            haut = milieu - 1;
    }
    QString r = texte.left(bas);
    // Never split a surrogate pair.
    if (!r.isEmpty() && r.back().isHighSurrogate()) r.chop(1);
    return r;
}

}  // namespace

// The scale is device units per point: a device at 1200 dpi gives 1200 / 72 = 16.67. `appareil` is
// read here and its pointer kept, so it must not be null and must outlive the context. The italic
// faces may stay null; mesure() handles that.
Contexte::Contexte(Theme theme, QPaintDevice* appareil)
    : theme_(std::move(theme)), appareil_(appareil), echelle_(appareil->logicalDpiY() / 72.0) {
    if (!theme_.normale) theme_.normale = Police::integree(false);
    if (!theme_.grasse) theme_.grasse = Police::integree(true);
}

// A face set on the style wins over the theme, and its bold and italic flags are then ignored. The
// reference returned stays valid while other styles are added, because a std::map does not move
// its entries.
const Contexte::Mesure& Contexte::mesure(const Style& s) {
    PolicePtr face;
    bool penche = false;
    if (s.police) {
        face = s.police;
    } else if (s.italique) {
        face = s.gras ? theme_.grasseItalique : theme_.italique;
        if (!face) {
            face = s.gras ? theme_.grasse : theme_.normale;
            // Without a true italic face, the upright one of the same weight is slanted by Qt.
            penche = true;
        }
    } else {
        face = s.gras ? theme_.grasse : theme_.normale;
    }
    face = ou(face, theme_.normale);
    // `penche` belongs in the key: the slanted and upright fonts can share one face pointer, yet
    // differ in metrics.
    const auto cle = std::make_tuple(face.get(), s.taille, penche, s.souligne);
    auto it = mesures_.find(cle);
    if (it != mesures_.end()) return it->second;
    QFont f = face->qfont(s.taille);
    if (penche) f.setStyle(QFont::StyleItalic);
    f.setUnderline(s.souligne);
    auto [pos, ok] = mesures_.emplace(cle, Mesure{f, QFontMetricsF(f, appareil_)});
    (void)ok;
    return pos->second;
}

Composition composer(Contexte& c, const QString& texte, const Style& s, double largeur) {
    const Contexte::Mesure& m = c.mesure(s);
    const QFontMetricsF& fm = m.metriques;
    const double k = c.echelle();
    const double largeurAppareil = std::max(0.0, largeur) * k;

    Composition r;
    r.hauteurLigne = fm.lineSpacing() / k * s.interligne;
    r.ascendante = fm.ascent() / k;

    // Offsets in `debut` count from this copy without carriage returns, so the ellipsis step must
    // cut from `source`, not from `texte`.
    QString source = texte;
    source.remove(QLatin1Char('\r'));
    struct Morceau {
        QString texte;
        double largeur;   // device units
        qsizetype debut;  // offset in `source`
    };
    QList<Morceau> morceaux;
    // 0 means no limit. Otherwise the loops stop once they hold one piece more than the limit,
    // which is enough to know that text was left out: with maxLignes 2, a third piece sets `coupe`
    // and is then dropped.
    const qsizetype limite = std::max(0, s.maxLignes);
    qsizetype debutParagraphe = 0;
    const QStringList paragraphes = source.split(QLatin1Char('\n'));
    for (const QString& par : paragraphes) {
        if (limite > 0 && morceaux.size() > limite) break;
        const double w = fm.horizontalAdvance(par);
        if (!s.retourLigne || w <= largeurAppareil + kTolerance) {
            morceaux.push_back({par, w, debutParagraphe});
        } else {
            // The layout gets the same font and device as the metrics above, so that both agree on
            // where a line is full.
            QTextLayout mise(par, m.police, c.appareil());
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            option.setUseDesignMetrics(true);
            mise.setTextOption(option);
            mise.beginLayout();
            for (;;) {
                QTextLine l = mise.createLine();
                if (!l.isValid()) break;
                l.setLineWidth(largeurAppareil);
            }
            mise.endLayout();
            for (int i = 0; i < mise.lineCount(); ++i) {
                const QTextLine l = mise.lineAt(i);
                // Wrapping leaves the space at the end of the line. It is removed and the width
                // measured again, or centred and right-aligned lines would sit too far left.
                QString t = par.mid(l.textStart(), l.textLength());
                while (!t.isEmpty() && t.back().isSpace()) t.chop(1);
                morceaux.push_back({t, fm.horizontalAdvance(t), debutParagraphe + l.textStart()});
                if (limite > 0 && morceaux.size() > limite) break;
            }
        }
        // The 1 stands for the line feed that split() removed: in "ab\ncd" the second paragraph
        // starts at offset 3.
        debutParagraphe += par.size() + 1;
    }

    bool coupe = false;
    if (limite > 0 && morceaux.size() > limite) {
        morceaux.resize(limite);
        coupe = true;
    }
    for (qsizetype i = 0; i < morceaux.size(); ++i) {
        Morceau& mo = morceaux[i];
        const bool dernier = i == morceaux.size() - 1;
        // The last line kept is rebuilt from its own start to the end of the whole text, line
        // feeds becoming spaces, so the ellipsis falls where the width runs out rather than at the
        // old wrap point.
        if (dernier && coupe && s.ellipse) {
            QString reste = source.mid(mo.debut);
            reste.replace(QLatin1Char('\n'), QLatin1Char(' '));
            mo.texte = fm.elidedText(reste, Qt::ElideRight, largeurAppareil + kTolerance);
            mo.largeur = fm.horizontalAdvance(mo.texte);
        } else if (mo.largeur > largeurAppareil + kTolerance) {
            // Reached by lines that may not wrap, or by a wrapped piece that is still too wide for
            // the column.
            mo.texte = s.ellipse ? fm.elidedText(mo.texte, Qt::ElideRight, largeurAppareil + kTolerance)
                                 : tronquer(fm, mo.texte, largeurAppareil);
            mo.largeur = fm.horizontalAdvance(mo.texte);
        }
        r.lignes.push_back(mo.texte);
        r.largeurs.push_back(mo.largeur / k);
    }
    return r;
}

// Meant to agree with composer(): carriage returns are dropped and line feeds split in the same
// way. An empty text gives 0.
double largeurTexte(Contexte& c, const QString& texte, const Style& s) {
    const QFontMetricsF& fm = c.mesure(s).metriques;
    double w = 0;
    QString source = texte;
    source.remove(QLatin1Char('\r'));
    for (const QString& par : source.split(QLatin1Char('\n'))) w = std::max(w, fm.horizontalAdvance(par));
    return w / c.echelle();
}

Peintre::Peintre(QPainter& painter, Contexte& contexte, InfoPage page)
    : painter_(painter), contexte_(contexte), page_(page) {}

QRectF Peintre::versAppareil(const QRectF& r) const {
    const double k = contexte_.echelle();
    return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k);
}

QPointF Peintre::versAppareil(const QPointF& p) const {
    const double k = contexte_.echelle();
    return QPointF(p.x() * k, p.y() * k);
}

// The fill comes first so that the stroke stays visible over it. The stroke is centred on the
// edge: a 2 point stroke reaches 1 point outside `r`.
void Peintre::rectangle(const QRectF& r, const QColor& fond, double trait, const QColor& couleurTrait) {
    const QRectF d = versAppareil(r);
    if (fond.isValid() && fond.alpha() > 0) painter_.fillRect(d, fond);
    if (trait > 0) {
        QPen stylo(couleurTrait, trait * contexte_.echelle());
        stylo.setJoinStyle(Qt::MiterJoin);
        painter_.setPen(stylo);
        painter_.setBrush(Qt::NoBrush);
        painter_.drawRect(d);
    }
}

void Peintre::trait(const QPointF& a, const QPointF& b, double epaisseur, const QColor& couleur) {
    // Qt draws a pen of width 0 as a hairline, so a zero thickness has to stop here.
    if (epaisseur <= 0) return;
    QPen stylo(couleur, epaisseur * contexte_.echelle());
    // Qt's default square cap would lengthen the line by half its thickness at both ends.
    stylo.setCapStyle(Qt::FlatCap);
    painter_.setPen(stylo);
    painter_.drawLine(versAppareil(a), versAppareil(b));
}

void Peintre::texte(const QRectF& zone, const QString& t, const Style& style, AlignementVertical vertical) {
    composition(zone, composer(contexte_, t, style, zone.width()), style, vertical);
}

// `style` must be the one `c` was composed with, since the widths and ascent come from it. Nothing
// is clipped: 30 points of text in a 20 point zone leave `libre` at -10, so Milieu starts 5 points
// above the zone and Bas 10.
void Peintre::composition(const QRectF& zone, const Composition& c, const Style& style, AlignementVertical vertical) {
    if (c.lignes.isEmpty()) return;
    const double k = contexte_.echelle();
    double y = zone.top();
    const double libre = zone.height() - c.hauteur();
    if (vertical == AlignementVertical::Milieu) y += libre / 2;
    if (vertical == AlignementVertical::Bas) y += libre;
    painter_.setFont(contexte_.mesure(style).police);
    painter_.setPen(style.couleur);
    for (qsizetype i = 0; i < c.lignes.size(); ++i) {
        const QString& ligne = c.lignes.at(i);
        // An empty line draws nothing but still takes its height, because the baseline is computed
        // from the index.
        if (ligne.isEmpty()) continue;
        double x = zone.left();
        const double w = c.largeurs.at(i);
        if (style.alignement == Alignement::Centre) x += (zone.width() - w) / 2;
        if (style.alignement == Alignement::Droite) x = zone.right() - w;
        // drawText() places the baseline at the point given, hence the ascent added to the top of
        // the line.
        const double base = y + double(i) * c.hauteurLigne + c.ascendante;
        painter_.drawText(QPointF(x * k, base * k), ligne);
    }
}

void Peintre::image(const QRectF& zone, const QImage& image) {
    if (image.isNull() || zone.isEmpty()) return;
    // A photo far finer than the paper can show only makes the file heavy: 300 dpi is plenty.
    const QSizeF utile = zone.size() * (300.0 / 72.0);
    // Shrinks only past 1.5 times the useful size: a 72 point side is worth 300 pixels, so 450
    // pixels are kept and 600 become 300. The minimum of 1 × 1 keeps a very thin zone from
    // rounding to an empty image. The result is stretched to fill `zone`, so the caller must give
    // it the image's proportions.
    QImage a = image;
    if (a.width() > utile.width() * 1.5 || a.height() > utile.height() * 1.5)
        a = a.scaled(utile.toSize().expandedTo(QSize(1, 1)), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter_.drawImage(versAppareil(zone), a);
}

double Element::largeurNaturelle(Contexte&) const { return 0; }

// At the top of a page the block is placed even when too tall; otherwise it would be put off again
// on each new page. The 1e-6 absorbs rounding in summed heights. shared_from_this() requires the
// block to be owned by a shared_ptr.
Coupe Element::couper(Contexte& c, double largeur, double hauteurDispo, bool hautDePage) const {
    if (hautDePage || hauteur(c, largeur) <= hauteurDispo + 1e-6) return {shared_from_this(), nullptr};
    return {nullptr, shared_from_this()};
}

}  // namespace pdf
