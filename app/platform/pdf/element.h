#pragma once
// The layout model of the PDF documents. A document is a flow of blocks (`Bloc`): each block knows
// its height for a width, draws itself in a box, and the blocks that may run over several pages
// (columns, tables) cut themselves where a page ends. Every length is in PDF points (1/72 inch);
// the painter turns them into the device's units, so measuring and drawing always agree.
//
// A block tree keeps measures in caches of its own: lay one tree out on one thread at a time.

#include "platform/pdf/police.h"
#include "platform/pdf/style.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <tuple>

class QPainter;
class QPaintDevice;

namespace pdf {

class Element;
using Bloc = std::shared_ptr<const Element>;

// Where the page being drawn stands in the document.
struct InfoPage {
    int numero = 1;  // from 1
    int total = 1;
};

// The faces of one document and the device its texts are measured on.
class Contexte {
public:
    Contexte(Theme theme, QPaintDevice* appareil);

    struct Mesure {
        QFont police;
        QFontMetricsF metriques;
    };
    // The face of a style and its metrics on the device (kept for the life of the document).
    const Mesure& mesure(const Style& style);
    double echelle() const { return echelle_; }  // device units per point
    QPaintDevice* appareil() const { return appareil_; }
    const Theme& theme() const { return theme_; }

private:
    Theme theme_;
    QPaintDevice* appareil_;
    double echelle_;
    std::map<std::tuple<const Police*, double, bool, bool>, Mesure> mesures_;
};

// A text broken into the lines it takes in a width.
struct Composition {
    QStringList lignes;
    QList<double> largeurs;   // points, without trailing spaces
    double hauteurLigne = 0;  // points
    double ascendante = 0;    // points
    double hauteur() const { return hauteurLigne * double(lignes.size()); }
};

// Breaks `texte` for `largeur` points by the style's rules: line feeds start new lines; long lines
// wrap at word boundaries (anywhere inside a word longer than the width) unless the style keeps
// one line; beyond `maxLignes` the text is cut, with "…" when the style asks for it. A cut line
// holds only what fits, so nothing hidden remains in the document.
Composition composer(Contexte& c, const QString& texte, const Style& style, double largeur);
// The width of the longest line of `texte` when nothing wraps.
double largeurTexte(Contexte& c, const QString& texte, const Style& style);

// Draws in points on the document's device.
class Peintre {
public:
    Peintre(QPainter& painter, Contexte& contexte, InfoPage page);

    QPainter& painter() { return painter_; }
    Contexte& contexte() { return contexte_; }
    const InfoPage& page() const { return page_; }
    QRectF versAppareil(const QRectF& r) const;
    QPointF versAppareil(const QPointF& p) const;

    // A filled and/or stroked rectangle; an invalid `fond` fills nothing, `trait` 0 strokes nothing.
    void rectangle(const QRectF& r, const QColor& fond, double trait = 0, const QColor& couleurTrait = Qt::black);
    void trait(const QPointF& a, const QPointF& b, double epaisseur, const QColor& couleur = Qt::black);
    void texte(const QRectF& zone, const QString& texte, const Style& style,
               AlignementVertical vertical = AlignementVertical::Haut);
    void composition(const QRectF& zone, const Composition& c, const Style& style,
                     AlignementVertical vertical = AlignementVertical::Haut);
    void image(const QRectF& zone, const QImage& image);

private:
    QPainter& painter_;
    Contexte& contexte_;
    InfoPage page_;
};

// What a block gives to the page that ends (`avant`) and to the next ones (`apres`); either may be
// empty: nothing fits here, or nothing is left.
struct Coupe {
    Bloc avant;
    Bloc apres;
};

class Element : public std::enable_shared_from_this<Element> {
public:
    virtual ~Element() = default;
    // Height in `largeur` points.
    virtual double hauteur(Contexte& c, double largeur) const = 0;
    // The width the block needs when nothing constrains it; 0 for blocks that take the width given.
    virtual double largeurNaturelle(Contexte& c) const;
    virtual void dessiner(Peintre& p, const QRectF& zone) const = 0;
    // Cuts the block for `hauteurDispo` points left on the page. `hautDePage`: nothing stands above
    // it on the page, so it must place something (a block taller than a page is cut at the foot).
    // By default a block is kept whole.
    virtual Coupe couper(Contexte& c, double largeur, double hauteurDispo, bool hautDePage) const;
    // A flexible space's share of the height left in its column; 0 for every other block.
    virtual double poidsFlexible() const { return 0; }
    virtual bool estSautDePage() const { return false; }
};

}  // namespace pdf
