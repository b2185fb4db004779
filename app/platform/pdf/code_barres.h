#pragma once
// Code 128, EAN-13 and QR codes drawn as vector bars and modules (sharp at any printer resolution),
// encoded by zint when the block is made. Data a symbology cannot hold throw ErreurMetier.

#include "platform/pdf/element.h"

#include <optional>

namespace pdf {

enum class Symbologie { Code128, Ean13, Qr };

struct OptionsCodeBarres {
    // Code 128 and EAN-13: the symbol's width (0: one point per module) and the bars' height (EAN-13
    // keeps its proportions: its digits add to the height).
    // QR: `largeur` is the side of the square (0: `hauteur`, else two points per module).
    double largeur = 0;
    double hauteur = 30;
    // The data in clear under the code (EAN-13: its digits in their usual places) in this style.
    std::optional<Style> texte{};
    double ecartTexte = 1;                       // between the bars and the text
    Alignement alignement = Alignement::Centre;  // in a wider box
    int correctionQr = 2;                        // QR error correction: 1 L, 2 M, 3 Q, 4 H
    QColor couleur = QColor(0, 0, 0);
};

class CodeBarres : public Element {
public:
    CodeBarres(Symbologie symbologie, QString donnees, OptionsCodeBarres options = {});

    double hauteur(Contexte& c, double largeur) const override;
    double largeurNaturelle(Contexte& c) const override;
    void dessiner(Peintre& p, const QRectF& zone) const override;

    // The symbol's size in modules (zint's units).
    QSizeF tailleModules() const { return QSizeF(largeurModules_, hauteurModules_); }
    qsizetype nombreBarres() const { return barres_.size(); }

private:
    struct Chaine {
        QPointF position;  // modules: centre of the base line
        double taille;     // modules
        QString texte;
        int alignement;  // zint: 0 centre, 1 left, 2 right
    };
    QSizeF tailleSymbole(double largeurDispo) const;  // points, without the text under it
    double hauteurTexte(Contexte& c, double largeur) const;

    Symbologie symbologie_;
    QString donnees_;
    OptionsCodeBarres options_;
    QList<QRectF> barres_;  // modules
    QList<Chaine> chaines_;
    double largeurModules_ = 0;
    double hauteurModules_ = 0;
};

Bloc codeBarres(Symbologie symbologie, const QString& donnees, const OptionsCodeBarres& options = {});

}  // namespace pdf
