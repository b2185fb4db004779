/*
 * Shows text styled by a sheet the label writes for itself from its size, weight, spacing and
 * colour. Palette and style changes rebuild that sheet, which is how a new theme colour gets in.
 */
#include "screens/shared/widgets/libelle.h"

#include <QEvent>

// The colour function is called before the constructor returns, so it must hold a callable.
Libelle::Libelle(const QString& texte, double taillePx, int graisse, Couleur couleur, QWidget* parent,
                 double espacement)
    : QLabel(texte, parent),
      taillePx_(taillePx),
      graisse_(graisse),
      espacement_(espacement),
      couleur_(std::move(couleur)) {
    appliquer();
}

void Libelle::definirCouleur(Couleur c) {
    couleur_ = std::move(c);
    appliquer();
}

// A size of 13 is written "13px", while 13.2 becomes "9.90pt" (13.2 × 0.75). HexArgb keeps the
// colour's transparency.
void Libelle::appliquer() {
    // Fractional pixel sizes go through points (96 dpi), which the style sheet takes with decimals.
    const QString taille = taillePx_ == int(taillePx_) ? QStringLiteral("%1px").arg(int(taillePx_))
                                                       : QStringLiteral("%1pt").arg(taillePx_ * 0.75, 0, 'f', 2);
    QString s = QStringLiteral("color: %1; font-size: %2; font-weight: %3;")
                    .arg(couleur_().name(QColor::HexArgb), taille)
                    .arg(graisse_);
    if (espacement_ != 0) s += QStringLiteral(" letter-spacing: %1px;").arg(espacement_);
    if (styleSheet() != s) setStyleSheet(s);  // setting it sends a style change: stop once equal
}

void Libelle::changeEvent(QEvent* e) {
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::StyleChange) appliquer();
    QLabel::changeEvent(e);
}
