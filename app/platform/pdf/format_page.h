#pragma once
// The paper of a document: its size and margins in points, and for roll paper whether the one page
// is as high as its content. The PDF keeps sizes in whole points (A4 reads 595 × 842).

#include <QMarginsF>
#include <QSizeF>

namespace pdf {

enum class Orientation { Portrait, Paysage };

class FormatPage {
public:
    FormatPage() = default;  // A4 portrait, no margin
    FormatPage(QSizeF taille, QMarginsF marges, bool hauteurSuitContenu = false);

    static constexpr double mm(double millimetres) { return millimetres * 72.0 / 25.4; }

    static FormatPage a4(Orientation o = Orientation::Portrait, double marge = 0);
    static FormatPage a5(Orientation o = Orientation::Portrait, double marge = 0);
    // Roll paper `largeurMm` wide (58, 80…). `hauteur` 0: the page is as high as its content (at
    // least `hauteurMin`); otherwise a fixed height in points, and the content flows over pages.
    static FormatPage rouleau(double largeurMm, QMarginsF marges, double hauteur = 0, double hauteurMin = 0);

    QSizeF taille() const { return taille_; }
    QMarginsF marges() const { return marges_; }
    bool hauteurSuitContenu() const { return hauteurSuitContenu_; }
    double hauteurMin() const { return hauteurMin_; }
    Orientation orientation() const;
    double largeurUtile() const { return taille_.width() - marges_.left() - marges_.right(); }
    double hauteurUtile() const { return taille_.height() - marges_.top() - marges_.bottom(); }

    FormatPage avecMarges(const QMarginsF& m) const;
    FormatPage avecMarges(double m) const { return avecMarges(QMarginsF(m, m, m, m)); }
    FormatPage enOrientation(Orientation o) const;

    bool operator==(const FormatPage& o) const;

private:
    QSizeF taille_{595.28, 841.89};
    QMarginsF marges_;
    bool hauteurSuitContenu_ = false;
    double hauteurMin_ = 0;
};

}  // namespace pdf
