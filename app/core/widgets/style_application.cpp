/*
 * Paints check boxes and radio buttons from the theme in force and keeps the clear button's icon,
 * leaving the rest to Fusion. Indicator requests reach peindreIndicateur through drawPrimitive;
 * other elements fall through to the proxied style. The installed instance is held by one guarded
 * pointer, so preparer does nothing unless installer has run before it. The icon cache is filled
 * on demand without a lock, which keeps it to the UI thread.
 */
#include "core/widgets/style_application.h"

#include "core/theme/app_theme.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>

namespace {

// A check box, a check in a list's row or a radio button, in the theme in force: unticked, an outline
// of `bordureCase` on the field's ground; ticked, a fill of `actif` under a white mark; switched off,
// faded to `bordureEstompee` or filled with `inactif`.
void peindreIndicateur(const QStyleOption& o, QPainter& p, bool rond) {
    const ThemeTolvane& t = AppTheme::courant();
    const bool actif = o.state & QStyle::State_Enabled;
    const bool coche = o.state & QStyle::State_On;
    // The partial state is ignored for a radio button, which has no dash to draw.
    const bool partiel = !rond && (o.state & QStyle::State_NoChange);
    const bool plein = coche || partiel;
    const bool survol = actif && (o.state & QStyle::State_MouseOver);
    const bool enfonce = actif && (o.state & QStyle::State_Sunken);

    const qreal cote = std::min(o.rect.width(), o.rect.height());
    // The largest centred square: a 20 by 16 rectangle gives a side of 16, starting 2 from the
    // left.
    const QRectF carre(o.rect.x() + (o.rect.width() - cote) / 2.0, o.rect.y() + (o.rect.height() - cote) / 2.0, cote,
                       cote);
    const qreal trait = cote >= 16 ? 2.0 : 1.5;
    // A stroke straddles its path, so the frame is pulled in by half the pen: with a side of 16
    // and a pen of 2, a frame of 14 keeps the stroke within the square.
    const QRectF cadre = carre.adjusted(trait / 2, trait / 2, -trait / 2, -trait / 2);

    QColor fond, bord;
    if (plein) {
        fond = actif ? t.couleur(RoleCouleur::actif) : t.couleur(RoleCouleur::inactif);
        bord = fond;
    } else {
        fond = enfonce ? t.couleur(RoleCouleur::selection) : t.couleur(RoleCouleur::champ);
        // Disabled is tested first; hover then wins over the plain border.
        bord = !actif   ? t.couleur(RoleCouleur::bordureEstompee)
               : survol ? t.couleur(RoleCouleur::accent)
                        : t.couleur(RoleCouleur::bordureCase);
    }

    // The painter belongs to the caller: its pen, brush and hints are put back by restore.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(bord, trait));
    p.setBrush(fond);
    if (rond)
        p.drawEllipse(cadre);
    else
        p.drawRoundedRect(cadre, cote / 6, cote / 6);

    const QColor marque = t.couleur(RoleCouleur::surAccent);
    if (rond && coche) {
        p.setPen(Qt::NoPen);
        p.setBrush(marque);
        const qreal r = cote * 0.18;
        p.drawEllipse(carre.center(), r, r);
    } else if (partiel) {
        // The pen follows the side, 2 for a side of 14, but stays at 1.6 below a side of 11.2.
        p.setPen(QPen(marque, std::max(1.6, cote / 7), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(carre.left() + cote * 0.28, carre.center().y()),
                   QPointF(carre.right() - cote * 0.28, carre.center().y()));
    } else if (coche) {
        QPainterPath v;
        v.moveTo(carre.left() + cote * 0.24, carre.top() + cote * 0.52);
        v.lineTo(carre.left() + cote * 0.43, carre.top() + cote * 0.70);
        v.lineTo(carre.left() + cote * 0.77, carre.top() + cote * 0.31);
        p.setPen(QPen(marque, std::max(1.6, cote / 7), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The box's brush is still set here, and drawPath would fill the open tick as if it were
        // closed.
        p.setBrush(Qt::NoBrush);
        p.drawPath(v);
    }
    p.restore();
}

}  // namespace

StyleApplication::StyleApplication() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

namespace {
// The style installed, once for each application. (The application's style() is a sheet's wrapper once a
// sheet is set, so it cannot be asked.)
QPointer<StyleApplication>& stylePose() {
    // Becomes null when the style is destroyed, which lets installer create another.
    static QPointer<StyleApplication> pose;
    return pose;
}
}  // namespace

void StyleApplication::installer() {
    // The application owns its style: one made anew starts again from the stock style.
    QPointer<StyleApplication>& pose = stylePose();
    if (pose) return;
    pose = new StyleApplication;
    // QApplication takes ownership here, so nothing else may delete the style.
    QApplication::setStyle(pose);
}

void StyleApplication::preparer() {
    // Called for its side effect: it fills the slot of the application's own layout direction, not
    // the other one.
    if (StyleApplication* s = stylePose()) (void)s->standardIcon(SP_LineEditClearButton);
}

QIcon StyleApplication::standardIcon(StandardPixmap icone, const QStyleOption* option, const QWidget* widget) const {
    if (icone != SP_LineEditClearButton) return QProxyStyle::standardIcon(icone, option, widget);
    const Qt::LayoutDirection sens = option   ? option->direction
                                     : widget ? widget->layoutDirection()
                                              : QGuiApplication::layoutDirection();
    QIcon& i = effacer_[sens == Qt::RightToLeft ? 1 : 0];
    // The first caller's icon serves later ones of the same direction, whatever their option or
    // widget; a null result is looked up again next time.
    if (i.isNull()) i = QProxyStyle::standardIcon(icone, option, widget);
    return i;
}

void StyleApplication::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const {
    if (option && painter) {
        switch (element) {
            case PE_IndicatorCheckBox:
            case PE_IndicatorItemViewItemCheck:
                peindreIndicateur(*option, *painter, false);
                // Returning here keeps the proxied style from painting its own indicator on top.
                return;
            case PE_IndicatorRadioButton:
                peindreIndicateur(*option, *painter, true);
                return;
            default:
                break;
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}
