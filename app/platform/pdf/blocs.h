#pragma once
// The blocks of the documents: texts, spaces, rules, images, rows, columns, boxes, overlays and
// page breaks. Columns flow over pages; every other block here is kept whole on one page. The free
// functions at the end build them in one expression.

#include "platform/pdf/element.h"

#include <QColor>
#include <QImage>
#include <QMarginsF>

#include <functional>
#include <initializer_list>

namespace pdf {

// A text in one style, wrapped (or cut) in the width given; its lines follow the style's alignment.
class Texte : public Element {
public:
    Texte(QString texte, Style style);
    double hauteur(Contexte& c, double largeur) const override;
    double largeurNaturelle(Contexte& c) const override;
    void dessiner(Peintre& p, const QRectF& zone) const override;
    const QString& texte() const { return texte_; }
    const Style& style() const { return style_; }

private:
    const Composition& composition(Contexte& c, double largeur) const;
    QString texte_;
    Style style_;
    mutable double largeurComposee_ = -1;
    mutable Composition composition_;
};

// Blank space: its height in a column, its width in a row.
class Espace : public Element {
public:
    explicit Espace(double taille) : taille_(taille) {}
    double hauteur(Contexte&, double) const override { return taille_; }
    double largeurNaturelle(Contexte&) const override { return taille_; }
    void dessiner(Peintre&, const QRectF&) const override {}

private:
    double taille_;
};

// Takes a share (by weight) of the height its column has left: what follows goes to the foot.
class Flexible : public Element {
public:
    explicit Flexible(double poids = 1) : poids_(poids) {}
    double hauteur(Contexte&, double) const override { return 0; }
    void dessiner(Peintre&, const QRectF&) const override {}
    double poidsFlexible() const override { return poids_; }

private:
    double poids_;
};

// A horizontal rule across the width, `epaisseur` high.
class Filet : public Element {
public:
    explicit Filet(double epaisseur = 0.5, QColor couleur = QColor(0, 0, 0))
        : epaisseur_(epaisseur), couleur_(couleur) {}
    double hauteur(Contexte&, double) const override { return epaisseur_; }
    void dessiner(Peintre& p, const QRectF& zone) const override;

private:
    double epaisseur_;
    QColor couleur_;
};

// An image with its proportions kept: give the height, the width, or both (it then fits inside).
// It never grows wider than the width given.
class Image : public Element {
public:
    Image(QImage image, double hauteur, double largeur = 0, Alignement alignement = Alignement::Centre);
    double hauteur(Contexte& c, double largeur) const override;
    double largeurNaturelle(Contexte& c) const override;
    void dessiner(Peintre& p, const QRectF& zone) const override;

private:
    QSizeF taillePour(double largeurDispo) const;
    QImage image_;
    double hauteur_;
    double largeur_;
    Alignement alignement_;
};

// How wide a cell of a row is.
struct Largeur {
    enum class Mode { Naturelle, Fixe, Part };
    Mode mode = Mode::Part;
    double valeur = 1;
    static Largeur naturelle() { return {Mode::Naturelle, 0}; }  // what the block needs
    static Largeur fixe(double points) { return {Mode::Fixe, points}; }
    static Largeur part(double poids = 1) { return {Mode::Part, poids}; }  // a share of what is left
};

struct Case {
    Bloc bloc{};
    Largeur largeur = Largeur::part();
};

struct OptionsLigne {
    double espacement = 0;                                   // between cells
    Alignement alignement = Alignement::Gauche;              // the cells as a group, when none takes a share
    AlignementVertical vertical = AlignementVertical::Haut;  // each cell in the row's height
};

// Blocks side by side, as high as the highest.
class Ligne : public Element {
public:
    Ligne(QList<Case> cases, OptionsLigne options = {});
    double hauteur(Contexte& c, double largeur) const override;
    double largeurNaturelle(Contexte& c) const override;
    void dessiner(Peintre& p, const QRectF& zone) const override;

private:
    // Left edge and width of each cell in `largeur`.
    QList<std::pair<double, double>> disposer(Contexte& c, double largeur) const;
    QList<Case> cases_;
    OptionsLigne options_;
};

// How a label and its amount share a line (LigneTotal).
struct OptionsTotal {
    double ecart = 6;                            // between the label and the amount
    Alignement alignement = Alignement::Droite;  // the pair in a wider line
    bool etire = false;                          // label against the left edge, amount against the right
    double plancher = 0.7;                       // the smallest share of its size the amount shrinks to
    double plancherLibelle = 0.6;                // and the label
};

// A total row: a label and its amount on one line. Where the line is too narrow the label shrinks
// first, then both (down to `plancher` of their sizes), then the label alone again (down to
// `plancherLibelle`); failing that the amount goes under the label as one block, aligned as the pair
// would be. An amount never wraps and is never cut: alone
// wider than the line, it shrinks until it fits.
class LigneTotal : public Element {
public:
    LigneTotal(QString libelle, Style styleLibelle, QString valeur, Style styleValeur, OptionsTotal options = {});
    double hauteur(Contexte& c, double largeur) const override;
    double largeurNaturelle(Contexte& c) const override;
    void dessiner(Peintre& p, const QRectF& zone) const override;

private:
    struct Disposition {
        Style libelle, valeur;
        double largeurLibelle = 0, largeurValeur = 0, hauteurLibelle = 0, hauteurValeur = 0;
        bool empile = false;
    };
    const Disposition& disposer(Contexte& c, double largeur) const;
    QString libelle_, valeur_;
    Style styleLibelle_, styleValeur_;
    OptionsTotal options_;
    mutable double largeurDisposee_ = -1;
    mutable Disposition disposition_;
};

// Blocks one under the other, `espacement` apart; flows over pages, and honours page breaks and
// flexible spaces.
class Colonne : public Element {
public:
    explicit Colonne(QList<Bloc> enfants, double espacement = 0);
    double hauteur(Contexte& c, double largeur) const override;
    double largeurNaturelle(Contexte& c) const override;
    void dessiner(Peintre& p, const QRectF& zone) const override;
    Coupe couper(Contexte& c, double largeur, double hauteurDispo, bool hautDePage) const override;
    const QList<Bloc>& enfants() const { return enfants_; }

private:
    QList<Bloc> enfants_;
    double espacement_;
};

// Sides of a box's border, to combine: bord::haut | bord::bas.
namespace bord {
constexpr int haut = 1, bas = 2, gauche = 4, droite = 8, tous = 15;
}

struct StyleBoite {
    QMarginsF marge{};  // inner space
    QColor fond{};      // invalid: none
    double trait = 0;   // border, 0: none
    QColor couleurTrait = QColor(0, 0, 0);
    int bords = bord::tous;  // which sides the border draws
    double largeur = 0;      // fixed width; 0: the width given
    double hauteur = 0;      // fixed height; 0: the content's
    double hauteurMin = 0;
    Alignement alignement = Alignement::Gauche;              // a narrower box in the width given
    AlignementVertical vertical = AlignementVertical::Haut;  // the content in a taller box
};

// One block with inner space, background, border and optional fixed size.
class Boite : public Element {
public:
    Boite(Bloc contenu, StyleBoite style);
    double hauteur(Contexte& c, double largeur) const override;
    double largeurNaturelle(Contexte& c) const override;
    void dessiner(Peintre& p, const QRectF& zone) const override;

private:
    Bloc contenu_;
    StyleBoite style_;
};

// A block placed at a position of its own over another block (merged cells drawn over table rows,
// stamps…). `zone` is relative to the base's top-left corner; a width of 0 runs to the right edge,
// a height of 0 is the block's own height.
struct Placement {
    QRectF zone{};
    Bloc bloc{};
};

class Superposition : public Element {
public:
    Superposition(Bloc base, QList<Placement> dessus);
    double hauteur(Contexte& c, double largeur) const override;
    double largeurNaturelle(Contexte& c) const override;
    void dessiner(Peintre& p, const QRectF& zone) const override;

private:
    Bloc base_;
    QList<Placement> dessus_;
};

// Drawing of one's own in a box `hauteur` high (graphs, stamps).
class Trace : public Element {
public:
    using Dessin = std::function<void(Peintre&, const QRectF&)>;
    Trace(double hauteur, Dessin dessin, double largeurNaturelle = 0);
    double hauteur(Contexte&, double) const override { return hauteur_; }
    double largeurNaturelle(Contexte&) const override { return largeur_; }
    void dessiner(Peintre& p, const QRectF& zone) const override;

private:
    double hauteur_;
    Dessin dessin_;
    double largeur_;
};

// What follows starts a new page.
class SautDePage : public Element {
public:
    double hauteur(Contexte&, double) const override { return 0; }
    void dessiner(Peintre&, const QRectF&) const override {}
    bool estSautDePage() const override { return true; }
};

Bloc texte(const QString& texte, const Style& style = {});
Bloc espace(double taille);
Bloc flexible(double poids = 1);
Bloc filet(double epaisseur = 0.5, const QColor& couleur = QColor(0, 0, 0));
Bloc image(const QImage& image, double hauteur, double largeur = 0, Alignement alignement = Alignement::Centre);
Bloc ligne(QList<Case> cases, OptionsLigne options = {});
Bloc ligneTotal(const QString& libelle, const Style& styleLibelle, const QString& valeur, const Style& styleValeur,
                OptionsTotal options = {});
Bloc colonne(QList<Bloc> enfants, double espacement = 0);
Bloc boite(Bloc contenu, StyleBoite style);
Bloc superposition(Bloc base, QList<Placement> dessus);
Bloc trace(double hauteur, Trace::Dessin dessin, double largeurNaturelle = 0);
Bloc sautDePage();

}  // namespace pdf
