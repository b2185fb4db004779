#pragma once
// A table that flows over pages: columns by weight or fixed width, header rows repeated at the top
// of every page the table runs onto (unless asked otherwise), body rows of fixed height or as high
// as their tallest cell, cells with their own style, background, span and border. A page break
// never falls inside a row, and a header is never left alone at the foot of a page.

#include "platform/pdf/element.h"

#include <QColor>
#include <QMarginsF>

#include <optional>

namespace pdf {

struct ColonneTableau {
    double poids = 1;                            // share of the width the fixed columns leave
    double largeur = 0;                          // fixed width in points; wins over the weight
    Alignement alignement = Alignement::Gauche;  // the column's texts, unless a cell says otherwise
    // Never narrower than its widest single-column body cell (amounts): the other columns, neither
    // fixed nor fitted, give way in proportion to their widths.
    bool ajustee = false;
};

struct Cellule {
    QString texte;
    Bloc contenu;                // drawn instead of the text when set (image, barcode, column…)
    std::optional<Style> style;  // default: the row's style, aligned as the column
    QColor fond;                 // invalid: the row's background
    int etendue = 1;             // columns the cell spans
    bool bordure = true;
    std::optional<Alignement> alignement;

    Cellule() = default;
    Cellule(const QString& t) : texte(t) {}                  // NOLINT: a text is a cell
    Cellule(const char* t) : texte(QString::fromUtf8(t)) {}  // NOLINT
    Cellule(const QString& t, const Style& s) : texte(t), style(s) {}
    Cellule(Bloc b) : contenu(std::move(b)) {}  // NOLINT

    Cellule avecFond(const QColor& c) const {
        Cellule x = *this;
        x.fond = c;
        return x;
    }
    Cellule sansBordure() const {
        Cellule x = *this;
        x.bordure = false;
        return x;
    }
    Cellule sur(int colonnes) const {
        Cellule x = *this;
        x.etendue = colonnes;
        return x;
    }
    Cellule aligne(Alignement a) const {
        Cellule x = *this;
        x.alignement = a;
        return x;
    }
    Cellule enStyle(const Style& s) const {
        Cellule x = *this;
        x.style = s;
        return x;
    }
};

struct StyleTableau {
    Style corps{};                    // body rows
    Style entete = Style{}.enGras();  // header rows
    QColor fondEntete = QColor(224, 224, 224);
    double trait = 0.5;  // cell borders; 0: none
    QColor couleurTrait = QColor(0, 0, 0);
    QMarginsF marge = QMarginsF(4, 3, 4, 3);  // inner space of every cell
    AlignementVertical vertical = AlignementVertical::Milieu;
    double hauteurLigne = 0;   // fixed body row height; 0: the content's
    double hauteurEntete = 0;  // fixed header row height; 0: the content's
    double hauteurMin = 0;     // least height of a content-sized row
    bool repeterEntete = true;
};

struct OptionsLigneTableau {
    double hauteur = 0;            // this row's fixed height; 0: the table's rule
    QColor fond{};                 // background of the row's cells
    std::optional<Style> style{};  // style of the row's texts
};

class Tableau : public Element {
public:
    explicit Tableau(QList<ColonneTableau> colonnes, StyleTableau style = {});

    Tableau& entete(QList<Cellule> cellules, OptionsLigneTableau options = {});
    Tableau& ligne(QList<Cellule> cellules, OptionsLigneTableau options = {});
    qsizetype nombreLignes() const { return fin() - debut_; }
    // The columns' widths in `largeur` points, before the fitted columns take what they need.
    QList<double> largeurs(double largeur) const;
    // The columns' widths as laid out, fitted columns included.
    QList<double> largeurs(Contexte& c, double largeur) const;

    double hauteur(Contexte& c, double largeur) const override;
    void dessiner(Peintre& p, const QRectF& zone) const override;
    Coupe couper(Contexte& c, double largeur, double hauteurDispo, bool hautDePage) const override;

private:
    struct Rangee {
        QList<Cellule> cellules;
        OptionsLigneTableau options;
    };
    struct Donnees {
        QList<ColonneTableau> colonnes;
        StyleTableau style;
        QList<Rangee> entetes;
        QList<Rangee> lignes;
        double largeurMesuree = -1;
        std::vector<double> hauteurs;  // body rows, -1 until measured
        // Widest cell of each fitted column, for the rows counted when measured.
        std::vector<double> naturelles;
        qsizetype rangeesMesurees = -1;
        const Contexte* contexteMesure = nullptr;
    };
    Tableau(std::shared_ptr<Donnees> d, qsizetype debut, qsizetype fin, bool avecEntete);
    qsizetype fin() const { return fin_ < 0 ? d_->lignes.size() : fin_; }
    double hauteurRangee(Contexte& c, const Rangee& r, bool entete, const QList<double>& largeurs) const;
    const std::vector<double>& naturelles(Contexte& c) const;
    double hauteurLigne(Contexte& c, qsizetype i, double largeur) const;
    double hauteurEntetes(Contexte& c, double largeur) const;
    void dessinerRangee(Peintre& p, const Rangee& r, bool entete, const QList<double>& largeurs, double x, double y,
                        double h) const;

    std::shared_ptr<Donnees> d_;
    qsizetype debut_ = 0;
    qsizetype fin_ = -1;  // -1: up to the last row, rows added later included
    bool avecEntete_ = true;
};

}  // namespace pdf
