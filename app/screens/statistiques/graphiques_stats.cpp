/*
 * Paints three statistics charts straight from record lists: a pie of payment modes, a turnover
 * curve and turnover bars. In each widget, definir stores the rows and asks for a repaint, and the
 * geometry is worked out again from the current size whenever it paints or handles the pointer.
 * Painting and hit testing share the same geometry rules, so what reacts is what is drawn. The pie
 * reports the slice under the pointer by signal and leaves the highlight to its owner, while the
 * curve and bars show their amounts in tooltips.
 */
#include "screens/statistiques/graphiques_stats.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

QColor couleurTraitStats() {
    const ThemeTolvane& t = AppTheme::courant();
    return t.couleur(RoleCouleur::accent);
}

QColor couleurGrilleStats() {
    QColor c = AppTheme::courant().bordure;
    c.setAlphaF(0.8f);
    return c;
}

// Draws dashed lines at 0, pas, 2 × pas and so on up to haut, the value at the top of z. With haut
// 120 and pas 50 they fall at 0, 50 and 100. The 1e-9 keeps a line that lands exactly on haut
// despite rounding in the repeated additions.
void grilleStats(QPainter& p, const QRectF& z, double haut, double pas) {
    p.setPen(QPen(couleurGrilleStats(), 1, Qt::DashLine));
    if (!(haut > 0)) haut = 1;
    for (double v = 0; v <= haut + 1e-9; v += pas) {
        const double y = z.bottom() - v / haut * z.height();
        p.drawLine(QPointF(z.left(), y), QPointF(z.right(), y));
        // A step of zero or less would never reach haut, so the loop stops after the base line.
        if (pas <= 0) break;
    }
}

}  // namespace

// --- Pie

CamembertModes::CamembertModes(int rayon, int rayonSurligne, QWidget* parent)
    : QWidget(parent), rayon_(rayon), rayonSurligne_(rayonSurligne) {
    // Without tracking, Qt sends move events only while a button is held, and hovering would
    // report nothing.
    setMouseTracking(true);
    setMinimumSize(sizeHint());
}

// Sized on the highlighted radius plus 6 px a side, so a slice can grow without being cut: a
// radius of 50 gives 112 × 112.
QSize CamembertModes::sizeHint() const { return {2 * rayonSurligne_ + 12, 2 * rayonSurligne_ + 12}; }

void CamembertModes::definir(const QList<StatModePaiement>& modes) {
    modes_ = modes;
    // The highlight is kept across a reload unless its index has fallen off the end of the new
    // list.
    if (surligne_ && *surligne_ >= modes_.size()) surligne_.reset();
    update();
}

void CamembertModes::definirSurligne(std::optional<int> indice) {
    surligne_ = indice;
    update();
}

// Finds the slice by angle first, then checks the distance from the centre. It walks the modes in
// the same order and with the same shares as paintEvent, so the two must change together.
std::optional<int> CamembertModes::tranche(const QPointF& pt) const {
    const QPointF c = QRectF(rect()).center();
    const double dx = pt.x() - c.x(), dy = pt.y() - c.y();
    const double r = std::hypot(dx, dy);
    const Montant total = statsregles::totalModes(modes_);
    if (!(total > Montant()) || r > rayonSurligne_) return std::nullopt;
    // Angle clockwise from the top, as the slices are drawn.
    double a = std::atan2(dx, -dy) * 180.0 / std::numbers::pi;
    // atan2 returns -180 to 180. A point straight left of the centre gives -90, which becomes 270
    // and can be compared with the running sum of the slices.
    if (a < 0) a += 360;
    double debut = 0;
    for (int i = 0; i < modes_.size(); ++i) {
        const double etendue = statsregles::part(modes_[i].montant, total) * 360.0;
        // The highlighted slice reaches further out, so the ring between the two radii belongs to
        // it alone.
        const double rayon = surligne_ == i ? rayonSurligne_ : rayon_;
        if (a >= debut && a < debut + etendue) return r <= rayon ? std::optional<int>(i) : std::nullopt;
        debut += etendue;
    }
    return std::nullopt;
}

void CamembertModes::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    const Montant total = statsregles::totalModes(modes_);
    if (!(total > Montant())) {
        p.setPen(QPen(couleurGrilleStats(), 2));
        p.drawEllipse(c, rayon_, rayon_);
        return;
    }
    double debut = 0;
    for (int i = 0; i < modes_.size(); ++i) {
        const double part = statsregles::part(modes_[i].montant, total);
        // A first slice with a share of 0.25 spans 90°. Its Qt start is (90 - 0 - 90) × 16 = 0 and
        // its span 1440, which covers three o'clock back to twelve, the first quarter clockwise
        // from the top.
        const double etendue = part * 360.0;
        const double r = surligne_ == i ? rayonSurligne_ : rayon_;
        const QRectF boite(c.x() - r, c.y() - r, 2 * r, 2 * r);
        p.setPen(QPen(AppTheme::courant().fondCarte, 1.5));
        p.setBrush(QColor::fromRgba(modes_[i].couleur()));
        // Qt counts counter-clockwise from three o'clock, in sixteenths of a degree.
        p.drawPie(boite, int(std::lround((90 - debut - etendue) * 16)), int(std::lround(etendue * 16)));
        const QString etiquette = statsregles::etiquettePart(part);
        if (!etiquette.isEmpty()) {
            const double milieu = (debut + etendue / 2) * std::numbers::pi / 180.0;
            // The label sits on the slice's middle angle at 62 % of its radius, so it moves
            // outwards with a highlighted slice. Sine goes with x and minus cosine with y because
            // angles start at the top and y grows downwards.
            const QPointF pos(c.x() + std::sin(milieu) * r * 0.62, c.y() - std::cos(milieu) * r * 0.62);
            QFont f = font();
            f.setBold(true);
            f.setPixelSize(11);
            p.setFont(f);
            p.setPen(Qt::white);
            p.drawText(QRectF(pos.x() - 20, pos.y() - 8, 40, 16), Qt::AlignCenter, etiquette);
        }
        debut += etendue;
    }
    // The centre hole.
    p.setPen(Qt::NoPen);
    // Painted after the slices to cover their tips, in the card's background colour so that it
    // looks like an opening.
    p.setBrush(AppTheme::courant().fondCarte);
    p.drawEllipse(c, rayon_ * 0.3, rayon_ * 0.3);
}

// Emits only when the slice differs from the current highlight. surligne_ is not changed here:
// until definirSurligne is called with the new index, further moves over that slice emit again.
void CamembertModes::mouseMoveEvent(QMouseEvent* e) {
    const std::optional<int> t = tranche(e->position());
    if (t != surligne_) Q_EMIT survol(t);
}

void CamembertModes::mousePressEvent(QMouseEvent* e) { mouseMoveEvent(e); }

void CamembertModes::leaveEvent(QEvent*) {
    if (surligne_) Q_EMIT survol(std::nullopt);
}

// --- Curve

CourbeCa::CourbeCa(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setMinimumHeight(200);
}

// positionsCourbe picks the indices to plot, so points_ can be shorter than jours. Painting and
// tooltips work on points_ alone.
void CourbeCa::definir(const QList<StatCaveJour>& jours) {
    points_.clear();
    for (int i : statsregles::positionsCourbe(int(jours.size()))) points_.append(jours[i]);
    update();
}

// The 26 px kept at the bottom hold the date labels, which start 6 px below the plot and are 16 px
// high.
QRectF CourbeCa::zone() const { return QRectF(rect()).adjusted(16, 12, -16, -26); }

// Maps a point to pixels, with maxi as the largest turnover plotted. The scale tops out at 1.2 ×
// maxi: for a maximum of 100, a day at 60 sits at half height. A single point is centred, which
// also avoids dividing by zero.
QPointF CourbeCa::position(int i, double maxi) const {
    const QRectF z = zone();
    const double haut = maxi > 0 ? 1.2 * maxi : 1;
    const double x = points_.size() < 2 ? z.center().x() : z.left() + z.width() * i / double(points_.size() - 1);
    return {x, z.bottom() - points_[i].caTtc.enDouble() / haut * z.height()};
}

void CourbeCa::paintEvent(QPaintEvent*) {
    if (points_.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    double maxi = 0;
    for (const StatCaveJour& j : points_) maxi = std::max(maxi, j.caTtc.enDouble());
    const QRectF z = zone();
    // The top value passed here must stay the one position() uses, or the grid lines would no
    // longer match the curve.
    grilleStats(p, z, maxi > 0 ? 1.2 * maxi : 1, statsregles::pasGrille(maxi));

    QPainterPath ligne;
    for (int i = 0; i < points_.size(); ++i) {
        const QPointF pt = position(i, maxi);
        if (i == 0)
            ligne.moveTo(pt);
        else
            ligne.lineTo(pt);
    }
    const QColor c = couleurTraitStats();
    QPainterPath aire = ligne;
    // The area follows the curve, drops to the base line under the last point and returns along it
    // to the first.
    aire.lineTo(position(int(points_.size()) - 1, maxi).x(), z.bottom());
    aire.lineTo(position(0, maxi).x(), z.bottom());
    aire.closeSubpath();
    QLinearGradient degrade(z.topLeft(), z.bottomLeft());
    QColor haut = c, bas = c;
    haut.setAlphaF(0.35f);
    bas.setAlphaF(0.0f);
    degrade.setColorAt(0, haut);
    degrade.setColorAt(1, bas);
    p.fillPath(aire, degrade);
    p.setPen(QPen(c, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(ligne);
    if (points_.size() < 15) {
        p.setBrush(c);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < points_.size(); ++i) p.drawEllipse(position(i, maxi), 3, 3);
    }
    const int n = int(points_.size());
    const int k = statsregles::pasEtiquettes(n, 5);
    QFont f = font();
    f.setPixelSize(10);
    p.setFont(f);
    p.setPen(AppTheme::courant().texteSecondaire);
    for (int i = 0; i < n; i += k) {
        const QPointF pt = position(i, maxi);
        p.drawText(QRectF(pt.x() - 30, z.bottom() + 6, 60, 16), Qt::AlignHCenter | Qt::AlignTop,
                   statsregles::etiquetteCourbe(points_[i].jour, n));
    }
}

// Looks for the nearest point by horizontal distance alone, so the pointer may be at any height.
// Beyond 12 px the tooltip is hidden.
void CourbeCa::mouseMoveEvent(QMouseEvent* e) {
    if (points_.isEmpty()) return;
    double maxi = 0;
    for (const StatCaveJour& j : points_) maxi = std::max(maxi, j.caTtc.enDouble());
    int proche = 0;
    double dist = 1e9;
    for (int i = 0; i < points_.size(); ++i) {
        const double d = std::abs(position(i, maxi).x() - e->position().x());
        if (d < dist) dist = d, proche = i;
    }
    if (dist > 12) return QToolTip::hideText();
    QToolTip::showText(e->globalPosition().toPoint(), Formatters::fcfa(points_[proche].caTtc), this);
}

// --- Bars

BarresCaChart::BarresCaChart(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setMinimumHeight(220);
}

// barresCa returns the bars together with their width, their labels and the step between written
// labels. The methods below index the labels like the bars.
void BarresCaChart::definir(const QList<StatCaveJour>& jours) {
    barres_ = statsregles::barresCa(jours);
    update();
}

double BarresCaChart::opacite(int i) const { return i == barres_.barres.size() - 1 ? 1.0 : 0.45; }

QRectF BarresCaChart::zone() const { return QRectF(rect()).adjusted(16, 12, -16, -26); }

double BarresCaChart::maximum() const {
    double m = 0;
    for (const StatCaveJour& j : barres_.barres) m = std::max(m, j.caTtc.enDouble());
    return m;
}

// Divides the plot into equal slots and centres a bar in each: 300 px for 3 bars gives centres at
// 50, 150 and 250 from the left edge. A negative turnover gets a height of 0, which paintEvent
// skips.
QRectF BarresCaChart::barre(int i, double maxi) const {
    const QRectF z = zone();
    const int n = int(barres_.barres.size());
    const double haut = maxi > 0 ? 1.25 * maxi : 1;
    const double pas = z.width() / std::max(1, n);
    const double cx = z.left() + pas * (i + 0.5);
    const double h = std::max(0.0, barres_.barres[i].caTtc.enDouble()) / haut * z.height();
    return {cx - barres_.largeur / 2.0, z.bottom() - h, double(barres_.largeur), h};
}

void BarresCaChart::paintEvent(QPaintEvent*) {
    if (barres_.barres.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double maxi = maximum();
    const QRectF z = zone();
    grilleStats(p, z, maxi > 0 ? 1.25 * maxi : 1, statsregles::pasGrille(maxi));
    const QColor c = couleurTraitStats();
    for (int i = 0; i < barres_.barres.size(); ++i) {
        const QRectF r = barre(i, maxi);
        if (r.height() <= 0) continue;
        QColor ci = c;
        ci.setAlphaF(float(opacite(i)));
        // The corner radius shrinks for narrow or very low bars so that the curves never exceed
        // the bar itself.
        const double rayon = std::min(4.0, std::min(r.width() / 2, r.height()));
        QPainterPath chemin;
        // Rounded top corners, square foot.
        chemin.moveTo(r.bottomLeft());
        chemin.lineTo(r.left(), r.top() + rayon);
        chemin.quadTo(r.topLeft(), QPointF(r.left() + rayon, r.top()));
        chemin.lineTo(r.right() - rayon, r.top());
        chemin.quadTo(r.topRight(), QPointF(r.right(), r.top() + rayon));
        chemin.lineTo(r.bottomRight());
        chemin.closeSubpath();
        p.fillPath(chemin, ci);
    }
    QFont f = font();
    f.setPixelSize(10);
    p.setFont(f);
    p.setPen(AppTheme::courant().texteSecondaire);
    for (int i = 0; i < barres_.barres.size(); i += barres_.pas) {
        const QRectF r = barre(i, maxi);
        p.drawText(QRectF(r.center().x() - 30, z.bottom() + 6, 60, 16), Qt::AlignHCenter | Qt::AlignTop,
                   barres_.etiquettes[i]);
    }
}

void BarresCaChart::mouseMoveEvent(QMouseEvent* e) {
    const double maxi = maximum();
    for (int i = 0; i < barres_.barres.size(); ++i) {
        QRectF r = barre(i, maxi);
        // The sensitive area runs up to the top of the plot and 3 px past each side, so a low or
        // empty bar can still show its amount.
        r.setTop(zone().top());
        if (r.adjusted(-3, 0, 3, 0).contains(e->position())) {
            QToolTip::showText(
                e->globalPosition().toPoint(),
                barres_.etiquettes[i] + QStringLiteral(" : ") + Formatters::fcfa(barres_.barres[i].caTtc), this);
            return;
        }
    }
    QToolTip::hideText();
}
