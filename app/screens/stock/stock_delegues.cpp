/*
 * Draws the cells and the header of the product table and turns mouse events on them into signals.
 * Both delegates paint the row background first, then look up the product by row in the
 * StockProduitsModel and draw the column's content over it. Their editorEvent methods test the
 * same rectangles and the same ContexteLignes flags as the painting, so a change to what looks
 * tappable must be made in both places. A tap changes no product here: the signal carries the row
 * or the product id with the wanted value, and the new state shows once the model or the header is
 * given it.
 */
#include "screens/stock/stock_delegues.h"

#include "core/utils/formatters.h"
#include "core/theme/app_theme.h"
#include "core/widgets/icones.h"
#include "screens/stock/stock_produits_model.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTime>
#include <QToolTip>

using stockecran::ColonneListe;

namespace stockdelegues {

// The 40 px square around the cell's centre, used by both paint and editorEvent of the picture
// delegate. QRect::center rounds down, hence 19 and not 20: a 60 px cell starting at 0 has its
// centre at 29, so the square covers 10 to 49 and leaves 10 px on both sides.
QRect carreImage(const QRect& cellule) { return QRect(cellule.center().x() - 19, cellule.center().y() - 19, 40, 40); }

// The 36 px tap area of the check boxes and the menu icon, wider than the 17 and 22 px drawings so
// that a near miss still counts. In a 60 px cell it covers 12 to 47.
QRect cibleCentrale(const QRect& cellule) {
    return QRect(cellule.center().x() - 17, cellule.center().y() - 17, 36, 36);
}

}  // namespace stockdelegues

namespace delegues_interne {

// Null when the index is invalid or belongs to another model class, such as a proxy put in
// between; callers must test the result before asking for a product.
const StockProduitsModel* modeleDe(const QModelIndex& i) { return qobject_cast<const StockProduitsModel*>(i.model()); }

// Multiplies the alpha the colour already has instead of replacing it: a colour at 0.5 dimmed by
// 0.4 ends at 0.2. The colour comes by value, so the theme's own is left alone.
QColor avecAlpha(QColor c, qreal a) {
    c.setAlphaF(c.alphaF() * a);
    return c;
}

// A check box drawn like the rest of the application: a rounded square, filled when ticked.
void dessinerCase(QPainter* p, const QRect& zone, bool coche, bool actif) {
    const ThemeTolvane& t = AppTheme::courant();
    // Floating-point coordinates keep the odd 17 px side centred: 8.5 px on both sides of the
    // cell's centre.
    const QRectF r(zone.center().x() - 8.5, zone.center().y() - 8.5, 17, 17);
    const QColor accent = t.couleur(RoleCouleur::actif);
    const qreal a = actif ? 1.0 : 0.4;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (coche) {
        p->setPen(Qt::NoPen);
        p->setBrush(avecAlpha(accent, a));
        p->drawRoundedRect(r, 3, 3);
        // The tick fades less than its box when inactive (0.8 against 0.4), so the ticked state
        // stays readable on a box that cannot be changed.
        QPen pen(avecAlpha(t.couleur(RoleCouleur::surAccent), actif ? 1.0 : 0.8), 2.0, Qt::SolidLine, Qt::RoundCap,
                 Qt::RoundJoin);
        p->setPen(pen);
        p->drawPolyline(QPolygonF{QPointF(r.left() + 4, r.center().y()), QPointF(r.left() + 7.2, r.bottom() - 4.2),
                                  QPointF(r.right() - 3.6, r.top() + 4.6)});
    } else {
        p->setPen(QPen(avecAlpha(t.texteSecondaire, a), 1.8));
        p->setBrush(Qt::NoBrush);
        // The stroke is centred on its path, so the path moves in by half of the 1.8 px pen: 15.2
        // px plus the stroke gives the same 17 px outer size as the filled box.
        p->drawRoundedRect(r.adjusted(0.9, 0.9, -0.9, -0.9), 3, 3);
    }
    p->restore();
}

// Draws one line of text, centred vertically and cut with an ellipsis at the width of r. It leaves
// its font and pen on the painter, so the caller has to wrap it in save and restore, as
// LigneStockDelegate::paint does.
void texteCellule(QPainter* p, const QRect& r, const QString& texte, const QColor& couleur, bool gras,
                  Qt::Alignment alignement, int taillePx = 14, bool souligne = false) {
    QFont f = p->font();
    f.setPixelSize(taillePx);
    f.setBold(gras);
    f.setUnderline(souligne);
    p->setFont(f);
    p->setPen(couleur);
    // Measured with the font just set: bold or larger text needs more room, and measuring with
    // another font would cut in the wrong place.
    const QString coupe = QFontMetrics(f).elidedText(texte, Qt::ElideRight, r.width());
    p->drawText(r, int(alignement | Qt::AlignVCenter), coupe);
}

// The half-faded dash that stands for a missing value, aligned like the value it replaces.
void tiret(QPainter* p, const QRect& r, Qt::Alignment alignement) {
    texteCellule(p, r, QStringLiteral("—"), avecAlpha(AppTheme::courant().texteSecondaire, 0.5), false, alignement);
}

// The stock figures are tappable (underlined) when the row offers the correction.
QString coteCorrection(ColonneListe c) {
    // These words travel with correctionDemandee to tell which of the two stocks is to be
    // corrected, so they must match what its receiver expects. Other columns give an empty string,
    // a case editorEvent does not reach.
    if (c == ColonneListe::boutique) return QStringLiteral("boutique");
    if (c == ColonneListe::magasin) return QStringLiteral("magasin");
    return {};
}

}  // namespace delegues_interne

// The order of the fills matters: the opaque stripe first, then the translucent selection tint
// that lets the stripe show through, and the separator last so that neither covers it.
void peindreFondLigne(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index,
                      const ContexteLignes& c) {
    const ThemeTolvane& t = AppTheme::courant();
    p->fillRect(option.rect, index.row() % 2 == 0 ? t.fondCarte : t.fondPage);
    // The model named by the context comes first and the index's own is the fallback; with
    // neither, the stripe and the separator are still drawn. The row number is used directly in
    // that model, so both must order their rows alike.
    const StockProduitsModel* m = c.modele ? c.modele : delegues_interne::modeleDe(index);
    if (m && m->modeSelection() && m->estSelectionne(m->produit(index.row()).id))
        p->fillRect(option.rect, delegues_interne::avecAlpha(stockdelegues::kOlive, 0.15));
    // QRect::bottom is top + height - 1, so this 1 px line lies on the cell's own last pixel row
    // and does not spill into the next row.
    p->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), t.bordure);
}

// --- Image

ImageProduitDelegate::ImageProduitDelegate(const ContexteLignes& contexte, QObject* parent)
    : QStyledItemDelegate(parent), c_(contexte) {}

QSize ImageProduitDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {60, stockdelegues::kHauteurLigne};
}

// Turns Base64 text into a square pixmap of `cote` logical pixels, or a null pixmap on failure.
// `decodable` reports on the Base64 step alone: bytes that decode but are not a picture leave it
// true, and paint then shows the plain square without the add-photo icon.
QPixmap ImageProduitDelegate::vignette(const QString& base64, int cote, qreal ratio, bool* decodable) {
    // Strict decoding: a stray character makes the whole text fail instead of being skipped, which
    // would yield damaged picture bytes.
    const auto r = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (decodable) *decodable = r.decodingStatus == QByteArray::Base64DecodingStatus::Ok && !r.decoded.isEmpty();
    if (decodable && !*decodable) return {};
    QImage image = QImage::fromData(r.decoded);
    if (image.isNull()) return {};
    // Physical pixels: 40 logical pixels at a ratio of 1.5 need 60, otherwise the picture would
    // look blurred on a dense screen.
    const int px = int(cote * ratio);
    // Cropped to cover the square.
    image = image.scaled(px, px, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // Keeps the middle of the longer side. An 800 x 600 picture for 40 px is scaled to 53 x 40,
    // then cut from x = 6 over 40 px.
    image = image.copy((image.width() - px) / 2, (image.height() - px) / 2, px, px);
    QPixmap pm = QPixmap::fromImage(image);
    // Without the ratio the pixmap would count as 60 or 80 logical pixels wide instead of 40.
    pm.setDevicePixelRatio(ratio);
    return pm;
}

void ImageProduitDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Painted before the model test, so a cell without a usable model still gets its stripe and
    // separator.
    peindreFondLigne(p, option, index, c_);
    const StockProduitsModel* m = delegues_interne::modeleDe(index);
    if (!m) return;
    const StockProduit& produit = m->produit(index.row());
    const QRect carre = stockdelegues::carreImage(option.rect);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath chemin;
    // The same rounded path fills the placeholder and later clips the picture, which keeps their
    // corners identical.
    chemin.addRoundedRect(carre, 6, 6);
    p->fillPath(chemin, AppTheme::couleur(RoleCouleur::fondVignette));

    bool avecImage = false;
    if (produit.imageData && !produit.imageData->isEmpty()) {
        Entree* e = cache_.object(produit.id);
        // Comparing buffer addresses avoids comparing long Base64 texts at every repaint. It is
        // reliable because the entry holds a shared copy of the string: that buffer stays alive
        // and cannot be reused for another text while the entry exists.
        if (!e || e->texte.constData() != produit.imageData->constData()) {
            // A different address does not mean a different picture. The contents are compared
            // here, and the decoding and scaling run again only when they differ or when the
            // product has no entry yet.
            if (!e || e->texte != *produit.imageData) {
                e = new Entree;
                e->texte = *produit.imageData;
                e->pixmap = vignette(e->texte, 40, p->device()->devicePixelRatioF(), &e->decodable);
                // The cache takes ownership of the entry, replacing the product's previous one.
                cache_.insert(produit.id, e);
            } else {
                e->texte = *produit.imageData;  // the same text from a new load: share it
            }
        }
        // True even when the pixmap is null, as long as the text was valid Base64; this decides
        // whether the add-photo icon appears below.
        avecImage = e->decodable;
        if (!e->pixmap.isNull()) {
            p->setClipPath(chemin);
            p->drawPixmap(carre, e->pixmap);
            // The clip is lifted so that the busy ring is not cut by the rounded square.
            p->setClipping(false);
        }
    }
    // The ring goes over the picture when there is one, and takes the place of the add-photo icon
    // when there is none.
    if (m->imageOccupee(produit.id)) {
        const QRectF r(carre.center().x() - 8, carre.center().y() - 8, 16, 16);
        // The angle comes from the clock, so no animation state is kept: one degree per 3 ms, a
        // full turn in 1080 ms; 1500 ms gives 500 % 360 = 140 degrees. Nothing here asks for the
        // next repaint, so the ring turns only as often as the cell is redrawn from outside.
        const int angle = int((QTime::currentTime().msecsSinceStartOfDay() / 3) % 360);
        p->setPen(QPen(AppTheme::courant().primaire, 2, Qt::SolidLine, Qt::RoundCap));
        // drawArc counts in sixteenths of a degree, counter-clockwise; the negative start makes
        // the three-quarter arc turn clockwise. The 1 px inset is half of the pen width.
        p->drawArc(r.adjusted(1, 1, -1, -1), -angle * 16, 270 * 16);
    } else if (!avecImage) {
        p->drawPixmap(QRect(carre.center().x() - 11, carre.center().y() - 11, 22, 22),
                      icones::pixmap(icones::ajouterPhoto, AppTheme::couleur(RoleCouleur::inactif), 22,
                                     p->device()->devicePixelRatioF()));
    }
    p->restore();
}

// Splits the cell in two: the square asks for the picture's action, the rest counts as a tap on
// the row. Signals go out on release, while a press or double click in the square is merely
// claimed by returning true.
bool ImageProduitDelegate::editorEvent(QEvent* e, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) {
    if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonRelease &&
        e->type() != QEvent::MouseButtonDblClick)
        return false;
    auto* me = static_cast<QMouseEvent*>(e);
    if (me->button() != Qt::LeftButton) return false;
    if (!stockdelegues::carreImage(option.rect).contains(me->position().toPoint())) {
        // Returning false leaves the event to the view's normal handling even though the row's tap
        // has been announced.
        if (e->type() == QEvent::MouseButtonRelease) Q_EMIT ligneTapee(index.row());
        return false;
    }
    if (e->type() == QEvent::MouseButtonRelease) {
        // The option's rectangle is in viewport coordinates, so a view must map it through its
        // viewport: mapping through the view itself would be off by the header's height. The
        // const_cast is there only because viewport() is not a const method.
        auto* vue = qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(option.widget));
        const QWidget* w = vue ? vue->viewport() : option.widget;
        const QRect global(w ? w->mapToGlobal(option.rect.topLeft()) : option.rect.topLeft(), option.rect.size());
        // Sends the whole cell's rectangle in screen coordinates, not the 40 px square, so a menu
        // can be placed against it.
        Q_EMIT imageTapee(index.row(), global);
    }
    return true;
}

// --- Other cells

LigneStockDelegate::LigneStockDelegate(const ContexteLignes& contexte, QObject* parent)
    : QStyledItemDelegate(parent), c_(contexte) {}

QSize LigneStockDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    return {stockecran::largeurColonne(ColonneListe(index.column())), stockdelegues::kHauteurLigne};
}

void LigneStockDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    peindreFondLigne(p, option, index, c_);
    const StockProduitsModel* m = delegues_interne::modeleDe(index);
    if (!m) return;
    const ThemeTolvane& t = AppTheme::courant();
    const StockProduit& pr = m->produit(index.row());
    const ColonneListe col = ColonneListe(index.column());
    // The 8 px side margins serve texts and the warning icon; check boxes and the menu icon use
    // option.rect so that they stay on the centre that cibleCentrale tests.
    const QRect r = option.rect.adjusted(8, 0, -8, 0);
    // One answer drives both the warning icon beside the name and the red shop figure, so the two
    // cannot disagree.
    const bool alerte = m->enAlerte(pr);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::TextAntialiasing);
    switch (col) {
        // This column has its own delegate; here it would get just the background.
        case ColonneListe::image:
            break;
        case ColonneListe::codeBarre:
            if (pr.codeBarre.isEmpty())
                delegues_interne::tiret(p, r, Qt::AlignLeft);
            else
                delegues_interne::texteCellule(p, r, pr.codeBarre, t.texteSecondaire, false, Qt::AlignLeft, 13);
            break;
        case ColonneListe::designation: {
            QRect zone = r;
            if (alerte) {
                p->drawPixmap(
                    QRect(zone.left(), zone.center().y() - 8, 16, 16),
                    icones::pixmap(icones::avertissement, stockdelegues::kRouge, 16, p->device()->devicePixelRatioF()));
                // 16 px of icon plus a 6 px gap. Moving the left edge also narrows the zone, so a
                // long name is cut earlier instead of running out of the cell.
                zone.setLeft(zone.left() + 22);
            }
            delegues_interne::texteCellule(p, zone, pr.nom, t.texte, true, Qt::AlignLeft);
            break;
        }
        case ColonneListe::qteCasier:
            // Only a quantity above the default Quantite is written; otherwise the dash tells that
            // there is no case size.
            if (pr.qteParCasier > Quantite())
                delegues_interne::texteCellule(p, r, stockecran::fmtQ(pr.qteParCasier), t.texte, false,
                                               Qt::AlignCenter);
            else
                delegues_interne::tiret(p, r, Qt::AlignCenter);
            break;
        case ColonneListe::categorie:
            if (pr.categorie.isEmpty())
                delegues_interne::texteCellule(p, r, QStringLiteral("—"), t.texteSecondaire, false, Qt::AlignCenter);
            else
                delegues_interne::texteCellule(p, r, pr.categorie, t.texte, true, Qt::AlignCenter, 13);
            break;
        case ColonneListe::boutique:
            delegues_interne::texteCellule(p, r, stockecran::fmtQ(pr.stockActuel),
                                           alerte ? stockdelegues::kRouge : stockdelegues::kVert, true, Qt::AlignCenter,
                                           15, c_.avecCorrection);
            break;
        case ColonneListe::magasin:
            // The blue is lightened on a dark theme, where the normal shade would have little
            // contrast.
            delegues_interne::texteCellule(p, r, stockecran::fmtQ(pr.stockMagasin),
                                           t.sombre ? stockdelegues::kBleu.lighter(135) : stockdelegues::kBleu, true,
                                           Qt::AlignCenter, 15, c_.avecCorrection);
            break;
        case ColonneListe::stockTotal:
            // Added at paint time from the two stocks, so it follows them without a field of its
            // own: 12 in the shop and 30 in the store show 42.
            delegues_interne::texteCellule(p, r, stockecran::fmtQ(pr.stockActuel + pr.stockMagasin), t.texte, false,
                                           Qt::AlignCenter);
            break;
        case ColonneListe::consignation:
            if (pr.stockReserve > Quantite())
                delegues_interne::texteCellule(p, r, stockecran::fmtQ(pr.stockReserve),
                                               t.couleur(RoleCouleur::etatBrun), false, Qt::AlignCenter);
            else
                delegues_interne::tiret(p, r, Qt::AlignCenter);
            break;
        case ColonneListe::prixAchat:
        case ColonneListe::pvStandard: {
            // Both prices share one layout: right-aligned, with a dash when not above zero; the
            // selling price alone is bold.
            const Montant prix = col == ColonneListe::prixAchat ? pr.prixAchat : pr.pvStandard;
            delegues_interne::texteCellule(
                p, r, prix > Montant() ? texteMontant(prix, StyleMontant::document) : QStringLiteral("—"),
                prix > Montant() ? t.texte : t.texteSecondaire, col == ColonneListe::pvStandard, Qt::AlignRight);
            break;
        }
        case ColonneListe::decouvert:
            delegues_interne::dessinerCase(p, option.rect, pr.venteADecouvert, c_.peutModifier);
            break;
        case ColonneListe::poids:
            delegues_interne::dessinerCase(p, option.rect, pr.venduAuPoids, c_.peutModifier);
            break;
        case ColonneListe::actions:
            // In selection mode the menu gives way to the selection box, drawn active whatever the
            // edit and delete rights are. Outside it, the icon needs at least one of those rights;
            // editorEvent repeats these tests.
            if (m->modeSelection())
                delegues_interne::dessinerCase(p, option.rect, m->estSelectionne(pr.id), true);
            else if (c_.peutModifier || c_.peutSupprimer)
                p->drawPixmap(
                    QRect(option.rect.center().x() - 11, option.rect.center().y() - 11, 22, 22),
                    icones::pixmap(icones::pointsVerticaux, t.texteSecondaire, 22, p->device()->devicePixelRatioF()));
            break;
    }
    p->restore();
}

// In the switch, `return true` claims the event for the cell's control, and `break` hands it to
// the row tap at the end. Press and double click are claimed in the same places as release, but
// signals go out on release alone, so one click is not reported twice.
bool LigneStockDelegate::editorEvent(QEvent* e, QAbstractItemModel* modele, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
    if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonRelease &&
        e->type() != QEvent::MouseButtonDblClick)
        return false;
    auto* me = static_cast<QMouseEvent*>(e);
    const auto* m = qobject_cast<const StockProduitsModel*>(modele);
    if (me->button() != Qt::LeftButton || !m) return false;
    const QPoint pos = me->position().toPoint();
    const ColonneListe col = ColonneListe(index.column());
    const StockProduit& pr = m->produit(index.row());
    const bool relache = e->type() == QEvent::MouseButtonRelease;
    const bool surCible = stockdelegues::cibleCentrale(option.rect).contains(pos);
    switch (col) {
        case ColonneListe::decouvert:
        case ColonneListe::poids:
            // A click beside the box, or without the edit right, falls through to the row tap
            // instead of being swallowed.
            if (!surCible || !c_.peutModifier) break;
            if (relache) {
                // Sends the opposite of the product's current value: a product with the box ticked
                // asks for false. The drawing follows the product, so the box keeps its state
                // until the model changes.
                if (col == ColonneListe::decouvert)
                    Q_EMIT decouvertChange(pr.id, !pr.venteADecouvert);
                else
                    Q_EMIT poidsChange(pr.id, !pr.venduAuPoids);
            }
            return true;
        case ColonneListe::actions:
            if (!surCible) break;
            // Tested before the rights, because selecting a row needs neither edit nor delete
            // here.
            if (m->modeSelection()) {
                if (relache) Q_EMIT selectionBasculee(pr.id);
                return true;
            }
            if (!c_.peutModifier && !c_.peutSupprimer) break;
            if (relache) {
                auto* vue = qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(option.widget));
                const QWidget* w = vue ? vue->viewport() : option.widget;
                // The cell's centre in screen coordinates, mapped through the viewport as for the
                // picture cell; it is where the menu is to open.
                Q_EMIT actionsDemandees(index.row(), w ? w->mapToGlobal(option.rect.center()) : option.rect.center());
            }
            return true;
        case ColonneListe::boutique:
        case ColonneListe::magasin:
            // Unlike the check boxes, the whole cell reacts here, since the figure's width varies
            // with its text.
            if (!c_.avecCorrection) break;
            if (relache) Q_EMIT correctionDemandee(index.row(), delegues_interne::coteCorrection(col));
            return true;
        default:
            break;
    }
    // Anywhere else the tap is the row's.
    if (relache) Q_EMIT ligneTapee(index.row());
    return false;
}

// Shows the tip exactly where a click would open the menu: same target, same rights, not in
// selection mode. Other cases go to the base class, which uses the model's own tooltip.
bool LigneStockDelegate::helpEvent(QHelpEvent* e, QAbstractItemView* vue, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
    const auto* m = qobject_cast<const StockProduitsModel*>(index.model());
    if (e->type() == QEvent::ToolTip && m && ColonneListe(index.column()) == ColonneListe::actions &&
        !m->modeSelection() && (c_.peutModifier || c_.peutSupprimer) &&
        stockdelegues::cibleCentrale(option.rect).contains(e->pos())) {
        QToolTip::showText(e->globalPos(), QStringLiteral("Actions"), vue);
        return true;
    }
    return QStyledItemDelegate::helpEvent(e, vue, option, index);
}

// --- Header

EnteteStock::EnteteStock(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    // Users cannot drag the column widths; they change only through code.
    setSectionResizeMode(QHeaderView::Fixed);
    // The base class offers no section clicks, so the one interactive spot, the check box, is
    // handled in mousePressEvent.
    setSectionsClickable(false);
    setHighlightSections(false);
    setFixedHeight(stockdelegues::kHauteurEntete);
    setMouseTracking(true);
}

// Switches the shop column's title: "Boutique" when there is also a store, plain "Stock"
// otherwise. The header paints on its viewport, so that is what must be updated.
void EnteteStock::definirMagasin(bool oui) {
    magasin_ = oui;
    viewport()->update();
}

// The only place where the box's state changes: a click merely emits a signal, so the owner must
// call this with the result.
void EnteteStock::definirTousDecouvert(bool coche, bool modifiable) {
    tousDecouvert_ = coche;
    modifiable_ = modifiable;
    viewport()->update();
}

QSize EnteteStock::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    s.setHeight(stockdelegues::kHauteurEntete);
    return s;
}

// The clickable zone of the header's check box, in viewport coordinates, so it follows horizontal
// scrolling. A hidden column gives an empty rectangle, which contains no point and so disables
// both click and tip.
QRect EnteteStock::caseTousDecouvert() const {
    const int i = int(ColonneListe::decouvert);
    if (isSectionHidden(i)) return {};
    const int x = sectionViewportPosition(i);
    const int w = sectionSize(i);
    // Must stay in step with the zone drawn in paintSection, where rect.bottom() - 31 equals the
    // height minus 32. A section at x = 700, 90 px wide, gives a zone from 731 to 758.
    return QRect(x + w / 2 - 14, stockdelegues::kHauteurEntete - 32, 28, 28);
}

// Draws the section entirely by itself, without the base class, so the style adds no frame or sort
// arrow. Columns with a two-line title or the check box have their own case; the others take their
// title from the model.
void EnteteStock::paintSection(QPainter* p, const QRect& rect, int logicalIndex) const {
    p->save();
    p->fillRect(rect, stockdelegues::kOlive);
    p->setRenderHint(QPainter::TextAntialiasing);
    QFont f = font();
    f.setPixelSize(13);
    f.setBold(true);
    QFont petit = font();
    petit.setPixelSize(10);
    const QRect r = rect.adjusted(8, 0, -8, 0);
    const QColor blanc = AppTheme::couleur(RoleCouleur::surAccent);
    // Centres the two lines as one block: with line heights of 16 and 12 in a 56 px header, the
    // first starts at 14 and the second at 30.
    auto deuxLignes = [&](const QString& haut, const QString& bas, Qt::Alignment al, const QFont& fb,
                          const QColor& cb) {
        const QFontMetrics mh(f), mb(fb);
        const int h = mh.height() + mb.height();
        const int y = r.top() + (r.height() - h) / 2;
        p->setFont(f);
        p->setPen(blanc);
        p->drawText(QRect(r.left(), y, r.width(), mh.height()), int(al | Qt::AlignVCenter), haut);
        p->setFont(fb);
        p->setPen(cb);
        p->drawText(QRect(r.left(), y + mh.height(), r.width(), mb.height()), int(al | Qt::AlignVCenter), bas);
    };
    const QColor pale = AppTheme::couleur(RoleCouleur::surAccent, 170);
    switch (ColonneListe(logicalIndex)) {
        case ColonneListe::prixAchat:
            deuxLignes(QStringLiteral("P.A"), QStringLiteral("(FCFA)"), Qt::AlignRight, petit, pale);
            break;
        case ColonneListe::pvStandard:
            deuxLignes(QStringLiteral("Standard"), QStringLiteral("(FCFA)"), Qt::AlignRight, petit, pale);
            break;
        case ColonneListe::consignation:
            deuxLignes(QStringLiteral("Stock"), QStringLiteral("Consigné"), Qt::AlignHCenter, f, blanc);
            break;
        case ColonneListe::poids:
            deuxLignes(QStringLiteral("Vendu au"), QStringLiteral("poids"), Qt::AlignHCenter, f, blanc);
            break;
        case ColonneListe::decouvert: {
            // Smaller than the other titles and set at the top instead of centred, to leave the
            // lower part to the check box.
            QFont g = f;
            g.setPixelSize(11);
            p->setFont(g);
            p->setPen(blanc);
            const QFontMetrics mg(g);
            p->drawText(QRect(rect.left(), rect.top() + 4, rect.width(), mg.height()), Qt::AlignHCenter,
                        QStringLiteral("Vente à"));
            p->drawText(QRect(rect.left(), rect.top() + 4 + mg.height(), rect.width(), mg.height()), Qt::AlignHCenter,
                        QStringLiteral("découvert"));
            // The check box on the olive ground: white frame, white fill when ticked.
            const QRect zone = QRect(rect.center().x() - 14, rect.bottom() - 31, 28, 28);
            // The drawn box is 16 px, centred in the 28 px zone that reacts to the click.
            const QRectF c(zone.center().x() - 8, zone.center().y() - 8, 16, 16);
            p->setRenderHint(QPainter::Antialiasing);
            // Half opacity when the box cannot be changed, applied to the frame or the fill; 255 *
            // 0.5 is truncated to 127.
            const qreal a = modifiable_ ? 1.0 : 0.5;
            if (tousDecouvert_) {
                p->setPen(Qt::NoPen);
                p->setBrush(AppTheme::couleur(RoleCouleur::surAccent, int(255 * a)));
                p->drawRoundedRect(c, 3, 3);
                p->setPen(QPen(stockdelegues::kOlive, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                p->drawPolyline(QPolygonF{QPointF(c.left() + 3.6, c.center().y()),
                                          QPointF(c.left() + 6.8, c.bottom() - 4),
                                          QPointF(c.right() - 3.4, c.top() + 4.4)});
            } else {
                p->setPen(QPen(AppTheme::couleur(RoleCouleur::surAccent, int(255 * a)), 1.8));
                p->setBrush(Qt::NoBrush);
                p->drawRoundedRect(c.adjusted(0.9, 0.9, -0.9, -0.9), 3, 3);
            }
            break;
        }
        case ColonneListe::actions:
            break;
        default: {
            // A header not yet attached to a model draws an empty title.
            QString texte = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
            if (ColonneListe(logicalIndex) == ColonneListe::boutique)
                texte = magasin_ ? QStringLiteral("Boutique") : QStringLiteral("Stock");
            const ColonneListe c = ColonneListe(logicalIndex);
            // Titles follow the alignment of their cells: bar code and name to the left, the rest
            // centred.
            const bool gauche = c == ColonneListe::codeBarre || c == ColonneListe::designation;
            p->setFont(f);
            p->setPen(blanc);
            p->drawText(r, int((gauche ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter),
                        QFontMetrics(f).elidedText(texte, Qt::ElideRight, r.width()));
        }
    }
    p->restore();
}

// Reacts on press and sends the opposite of the current state, without changing tousDecouvert_
// itself. A press on the box does not reach the base class; without the right to modify, it is
// handled like a press elsewhere.
void EnteteStock::mousePressEvent(QMouseEvent* e) {
    if (modifiable_ && caseTousDecouvert().contains(e->position().toPoint())) {
        Q_EMIT tousDecouvertBascule(!tousDecouvert_);
        e->accept();
        return;
    }
    QHeaderView::mousePressEvent(e);
}

bool EnteteStock::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* h = static_cast<QHelpEvent*>(e);
        if (caseTousDecouvert().contains(h->pos())) {
            QToolTip::showText(h->globalPos(), QStringLiteral("Cocher / décocher tout"), this);
            return true;
        }
        // Off the box, a tip still on screen is removed; returning true keeps the event from
        // QHeaderView::event.
        QToolTip::hideText();
        e->ignore();
        return true;
    }
    return QHeaderView::event(e);
}
