/*
 * Builds page formats as values: the factories set size and margins in points, and the avec/en
 * methods return a changed copy, leaving the original as it was.
 */
#include "platform/pdf/format_page.h"

#include <cmath>

namespace pdf {

FormatPage::FormatPage(QSizeF taille, QMarginsF marges, bool hauteurSuitContenu)
    : taille_(taille), marges_(marges), hauteurSuitContenu_(hauteurSuitContenu) {}

FormatPage FormatPage::a4(Orientation o, double marge) {
    return FormatPage(QSizeF(595.28, 841.89), QMarginsF(marge, marge, marge, marge)).enOrientation(o);
}

FormatPage FormatPage::a5(Orientation o, double marge) {
    return FormatPage(QSizeF(419.53, 595.28), QMarginsF(marge, marge, marge, marge)).enOrientation(o);
}

// A width of 80 mm gives 80 × 72 / 25.4 = 226.77 points. When the height follows the content,
// `taille_` holds only the minimum height, so hauteurUtile() is not the final one.
FormatPage FormatPage::rouleau(double largeurMm, QMarginsF marges, double hauteur, double hauteurMin) {
    FormatPage f(QSizeF(mm(largeurMm), hauteur > 0 ? hauteur : hauteurMin), marges, hauteur <= 0);
    f.hauteurMin_ = hauteur > 0 ? 0 : hauteurMin;
    return f;
}

Orientation FormatPage::orientation() const {
    return taille_.width() > taille_.height() ? Orientation::Paysage : Orientation::Portrait;
}

FormatPage FormatPage::avecMarges(const QMarginsF& m) const {
    FormatPage f = *this;
    f.marges_ = m;
    return f;
}

// A roll that follows its content is never turned, as its height is not settled yet. Margins keep
// their sides when the page turns.
FormatPage FormatPage::enOrientation(Orientation o) const {
    FormatPage f = *this;
    if (hauteurSuitContenu_ || orientation() == o) return f;
    f.taille_.transpose();
    return f;
}

bool FormatPage::operator==(const FormatPage& o) const {
    auto egal = [](double a, double b) { return std::abs(a - b) < 1e-6; };
    return egal(taille_.width(), o.taille_.width()) && egal(taille_.height(), o.taille_.height()) &&
           marges_ == o.marges_ && hauteurSuitContenu_ == o.hauteurSuitContenu_ && hauteurMin_ == o.hauteurMin_;
}

}  // namespace pdf
