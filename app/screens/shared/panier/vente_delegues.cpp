/*
 * Paints the till's product rows and both baskets by hand from model data, over one shared row
 * background, and turns taps into callbacks. In each basket the same rectangle helpers place the
 * stepper's buttons and test the taps, so what is drawn and what reacts stay aligned. A tap
 * changes no data here: it passes a row number to a callback, and a new quantity shows the next
 * time the row is painted. The wide basket also opens a line edit over the quantity, while the
 * narrow one has no field and draws its rows through a pixmap cache.
 */
#include "screens/shared/panier/vente_delegues.h"

#include "core/utils/formatters.h"
#include "core/theme/app_theme.h"
#include "screens/shared/formats_vente.h"
#include "screens/shared/panier/panier_model.h"
#include "screens/shared/panier/produits_caisse_model.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QRegularExpressionValidator>

#include <utility>

namespace {

// Takes only the sign of the stock: -3 and -1 give the same colour, and 0 has its own.
QColor couleurStock(int signe) {
    if (signe < 0) return AppTheme::couleur(RoleCouleur::erreur);
    if (signe == 0) return AppTheme::couleur(RoleCouleur::avertissement);
    return AppTheme::couleur(RoleCouleur::succes);
}

// Selection wins over the alternate shade. The painter is left with the border colour as its pen,
// so callers set their own pen afterwards and restore the painter's state when done.
void fondLigne(QPainter* p, const QStyleOptionViewItem& o, bool selection) {
    const ThemeTolvane& t = AppTheme::courant();
    const RoleCouleur fond = selection                                        ? RoleCouleur::ligneChoisiePleine
                             : (o.features & QStyleOptionViewItem::Alternate) ? RoleCouleur::ligneAlterneePleine
                                                                              : RoleCouleur::fondCarte;
    p->fillRect(o.rect, t.couleur(fond));
    p->setPen(t.bordure);
    p->drawLine(o.rect.bottomLeft(), o.rect.bottomRight());
}

// The sign scales with the button: in a 28 px square each arm is 28 / 4 = 7 px, so the strokes are
// 14 px long. The half-pixel inset keeps the outline within the rectangle that also takes the
// taps. The state is saved and restored, so a caller's pen and font survive the call.
void boutonPas(QPainter* p, const QRect& r, bool plus, bool actif = true) {
    const ThemeTolvane& t = AppTheme::courant();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(actif ? t.primaire.lighter(t.sombre ? 160 : 100) : t.bordure, 1.2));
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    const QPointF c = QRectF(r).center();
    const qreal d = r.width() / 4.0;
    p->setPen(QPen(actif ? t.texte : t.texteSecondaire, 1.8));
    p->drawLine(QPointF(c.x() - d, c.y()), QPointF(c.x() + d, c.y()));
    if (plus) p->drawLine(QPointF(c.x(), c.y() - d), QPointF(c.x(), c.y() + d));
    p->restore();
}

}  // namespace

// ---- Products ----

void ProduitsDelegue::paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const {
    const ThemeTolvane& t = AppTheme::courant();
    const bool gris = i.data(ProduitsCaisseModel::grisRole).toBool();
    const bool sel = i.data(ProduitsCaisseModel::selectionRole).toBool();
    p->save();
    fondLigne(p, o, sel);
    // Set after the background, so a dimmed row keeps a solid fill and rule and only its text
    // fades.
    if (gris) p->setOpacity(0.4);
    const QRect r = o.rect.adjusted(8, 0, -6, 0);
    QFont f = o.font;
    const QString texte = i.data(Qt::DisplayRole).toString();
    switch (i.column()) {
        case ProduitsCaisseModel::designation: {
            // The weight is chosen before the text is measured: bold is wider, and eliding with
            // the plain font's metrics would cut the name in the wrong place.
            f.setBold(sel);
            p->setFont(f);
            p->setPen(t.texte);
            p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetrics(f).elidedText(texte, Qt::ElideRight, r.width()));
            break;
        }
        case ProduitsCaisseModel::prix:
            p->setFont(f);
            p->setPen(t.texte);
            p->drawText(r, Qt::AlignRight | Qt::AlignVCenter, texte);
            break;
        case ProduitsCaisseModel::stock: {
            f.setPixelSize(13);
            f.setBold(true);
            p->setFont(f);
            const QColor c = couleurStock(i.data(ProduitsCaisseModel::stockSigneRole).toInt());
            // The mark picks one of three layouts: empty centres the figure alone, "point" adds a
            // dot after it, and any other value adds the text of reserveTexteRole.
            const QString marque = i.data(ProduitsCaisseModel::reserveMarqueRole).toString();
            const QFontMetrics fm(f);
            if (marque.isEmpty()) {
                p->setPen(c);
                p->drawText(o.rect, Qt::AlignCenter, texte);
            } else if (marque == u"point") {
                // Figure, 4 px gap and 8 px dot are centred as one block. For a figure 20 px wide,
                // w is 32, the text starts at x and the dot at x + 24, which is 4 px after the
                // figure ends.
                const int w = fm.horizontalAdvance(texte) + 4 + 8;
                const int x = o.rect.center().x() - w / 2;
                p->setPen(c);
                p->drawText(QRect(x, o.rect.top(), w, o.rect.height()), Qt::AlignLeft | Qt::AlignVCenter, texte);
                p->setRenderHint(QPainter::Antialiasing);
                p->setPen(Qt::NoPen);
                p->setBrush(AppTheme::couleur(RoleCouleur::orangeProfond));
                p->drawEllipse(QRectF(x + w - 8, o.rect.center().y() - 4, 8, 8));
            } else {
                QFont fr = f;
                fr.setPixelSize(17);
                const QString resa = i.data(ProduitsCaisseModel::reserveTexteRole).toString();
                const int w1 = fm.horizontalAdvance(texte);
                // Each part is measured in its own font, since the second is drawn at 17 px
                // against 13 for the figure. Its rectangle starts where the figure ends and has 2
                // px more than measured, so its last glyph is not clipped.
                const int w = w1 + QFontMetrics(fr).horizontalAdvance(resa);
                const int x = o.rect.center().x() - w / 2;
                p->setPen(c);
                p->drawText(QRect(x, o.rect.top(), w1, o.rect.height()), Qt::AlignLeft | Qt::AlignVCenter, texte);
                p->setFont(fr);
                p->setPen(AppTheme::couleur(RoleCouleur::orangeProfond));
                p->drawText(QRect(x + w1, o.rect.top(), w - w1 + 2, o.rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                            resa);
            }
            break;
        }
        case ProduitsCaisseModel::reserve:
            f.setBold(true);
            p->setFont(f);
            p->setPen(AppTheme::couleur(RoleCouleur::orangeProfond));
            p->drawText(o.rect, Qt::AlignCenter, texte);
            break;
        default:
            break;
    }
    p->restore();
}

// Only the width comes from the base class; the fixed height keeps rows even whatever their font
// or mark.
QSize ProduitsDelegue::sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const {
    return {QStyledItemDelegate::sizeHint(o, i).width(), 34};
}

// ---- Wide basket ----

QRect PanierDelegue::zoneMoins(const QRect& c) const {
    const int b = reduit ? 22 : 28;
    return {c.left() + 4, c.center().y() - b / 2, b, b};
}
QRect PanierDelegue::zonePlus(const QRect& c) const {
    const int b = reduit ? 22 : 28;
    // QRect::right() is the last pixel inside the cell, hence the + 1. In the same 140 px cell it
    // is 139, so the button covers x 108 to 135 and leaves 4 px free.
    return {c.right() - 4 - b + 1, c.center().y() - b / 2, b, b};
}
QRect PanierDelegue::zoneChamp(const QRect& c) const {
    // Whatever lies between the buttons goes to the field, so it widens with the column. In the
    // 140 px cell it runs from x 35 to 104, both corners included, with the buttons' top and
    // bottom.
    const QRect m = zoneMoins(c), pl = zonePlus(c);
    return QRect(QPoint(m.right() + 4, m.top()), QPoint(pl.left() - 4, pl.bottom()));
}

void PanierDelegue::paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const {
    const ThemeTolvane& t = AppTheme::courant();
    p->save();
    fondLigne(p, o, false);
    const QRect r = o.rect.adjusted(8, 0, -8, 0);
    const QString texte = i.data(Qt::DisplayRole).toString();
    QFont f = o.font;
    // Has to follow fondLigne, which leaves the border colour in the pen; the plain text columns
    // below draw with this one.
    p->setPen(t.texte);
    switch (i.column()) {
        case PanierModel::designation:
            p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetrics(f).elidedText(texte, Qt::ElideRight, r.width()));
            break;
        case PanierModel::conditionnement: {
            const bool lot = i.data(PanierModel::lotRole).toBool();
            f.setPixelSize(12);
            f.setBold(true);
            p->setFont(f);
            // The badge follows its text, with 8 px on each side. Its radius is half its 22 px
            // height, which makes the ends fully round.
            const int w = QFontMetrics(f).horizontalAdvance(texte) + 16;
            const QRectF badge(o.rect.center().x() - w / 2.0, o.rect.center().y() - 11, w, 22);
            const QColor c = t.couleur(lot ? RoleCouleur::pourpre : RoleCouleur::petrole);
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(Qt::NoPen);
            // One colour serves twice: nearly transparent as the fill and solid as the text. The
            // dark theme needs a stronger fill and a lighter text to keep them apart.
            QColor fond = c;
            fond.setAlpha(t.sombre ? 90 : 36);
            p->setBrush(fond);
            p->drawRoundedRect(badge, 11, 11);
            p->setPen(t.sombre ? c.lighter(190) : c);
            p->drawText(badge, Qt::AlignCenter, texte);
            break;
        }
        case PanierModel::prixU:
            p->drawText(r, Qt::AlignRight | Qt::AlignVCenter, texte);
            break;
        case PanierModel::quantite: {
            boutonPas(p, zoneMoins(o.rect), false);
            boutonPas(p, zonePlus(o.rect), true);
            // Only a picture of a field. The real line edit opens on this same rectangle through
            // updateEditorGeometry, so it covers the drawn box exactly.
            const QRect champ = zoneChamp(o.rect);
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(t.bordure);
            p->setBrush(t.couleur(RoleCouleur::champ));
            p->drawRoundedRect(QRectF(champ).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
            f.setBold(true);
            p->setFont(f);
            p->setPen(t.texte);
            p->drawText(champ, Qt::AlignCenter, texte);
            break;
        }
        case PanierModel::montant:
            f.setBold(true);
            p->setFont(f);
            p->drawText(r, Qt::AlignRight | Qt::AlignVCenter, texte);
            break;
        case PanierModel::supprimer: {
            const QRect b(o.rect.center().x() - 14, o.rect.center().y() - 14, 28, 28);
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(Qt::NoPen);
            QColor fond = AppTheme::couleur(RoleCouleur::erreur);
            fond.setAlpha(t.sombre ? 70 : 30);
            p->setBrush(fond);
            p->drawRoundedRect(b, 6, 6);
            p->setPen(QPen(AppTheme::couleur(RoleCouleur::erreur), 2));
            const QPointF c = QRectF(b).center();
            p->drawLine(c + QPointF(-5, -5), c + QPointF(5, 5));
            p->drawLine(c + QPointF(-5, 5), c + QPointF(5, -5));
            break;
        }
        default:
            break;
    }
    p->restore();
}

// The height goes with the button size that reduit selects: 36 for 22 px buttons, 44 for 28.
// Changing reduit sends no signal, so whoever changes it must have the view lay out its rows
// again.
QSize PanierDelegue::sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const {
    return {QStyledItemDelegate::sizeHint(o, i).width(), reduit ? 36 : 44};
}

// The validator admits digits, dots and commas in any order, so "1,,2" or an empty text can reach
// the callbacks and must be handled there. textEdited fires for the user's typing but not for
// setText, so filling the field in setEditorData is not reported as input. The row is the one the
// editor was opened on, for as long as it lives.
QWidget* PanierDelegue::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& i) const {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("qteLigne"));
    e->setAlignment(Qt::AlignCenter);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), e));
    const int ligne = i.row();
    connect(e, &QLineEdit::textEdited, e, [this, ligne](const QString& t) {
        if (saisie) saisie(ligne, t);
    });
    return e;
}

// The view calls this on opening and again when the cell's data changes. Only an empty field is
// filled: if typing "1," leads the model to change, the text and the cursor stay as the user left
// them.
void PanierDelegue::setEditorData(QWidget* editeur, const QModelIndex& i) const {
    auto* e = static_cast<QLineEdit*>(editeur);
    if (e->text().isEmpty()) {
        e->setText(i.data(Qt::EditRole).toString());
        e->selectAll();
    }
}

// The model is deliberately not written: the final text goes to quitter, and its receiver decides
// what the quantity becomes.
void PanierDelegue::setModelData(QWidget* editeur, QAbstractItemModel*, const QModelIndex& i) const {
    if (quitter) quitter(i.row(), static_cast<QLineEdit*>(editeur)->text());
}

void PanierDelegue::updateEditorGeometry(QWidget* editeur, const QStyleOptionViewItem& o, const QModelIndex&) const {
    editeur->setGeometry(zoneChamp(o.rect));
}

// Two quick taps arrive as press, release, double click, release. The first release counts one
// step and the double click the second, then doubleCompte_ makes the last release count for
// nothing; without it two taps would give three steps. A new press clears the flag, so a double
// click whose release never came cannot swallow a later tap.
bool PanierDelegue::editorEvent(QEvent* e, QAbstractItemModel*, const QStyleOptionViewItem& o, const QModelIndex& i) {
    if (e->type() == QEvent::MouseButtonPress) doubleCompte_ = false;
    if (e->type() == QEvent::MouseButtonRelease && std::exchange(doubleCompte_, false)) return true;
    // A quick second tap on a stepper arrives as a double click: it is the step, and opens no field.
    const bool double_ = e->type() == QEvent::MouseButtonDblClick;
    if (double_ && i.column() != PanierModel::quantite) return false;
    if (!double_ && e->type() != QEvent::MouseButtonRelease) return false;
    const QPoint pos = static_cast<QMouseEvent*>(e)->position().toPoint();
    if (i.column() == PanierModel::quantite) {
        if (zoneMoins(o.rect).contains(pos)) {
            doubleCompte_ = double_;
            // An unset callback is skipped, but the tap is still consumed, so it does not open the
            // field.
            if (moins) moins(i.row());
            return true;
        }
        if (zonePlus(o.rect).contains(pos)) {
            doubleCompte_ = double_;
            if (plus) plus(i.row());
            return true;
        }
        // Taps on the field or in the gaps go back to the view, which opens the editor if its edit
        // triggers allow it.
        return false;
    }
    // The whole cell reacts, not only the 28 px square drawn in it.
    if (i.column() == PanierModel::supprimer) {
        if (supprimer) supprimer(i.row());
        return true;
    }
    return false;
}

// ---- Narrow basket ----

QRect PanierMobileDelegue::zonePlus(const QRect& l) const {
    return {l.right() - 8 - 32 + 1, l.center().y() - 16, 32, 32};
}
QRect PanierMobileDelegue::zoneMoins(const QRect& l) const {
    // Placed from the plus button, with 48 px between them for the quantity: x 240 to 271 on the
    // 360 px row.
    const QRect pl = zonePlus(l);
    return {pl.left() - 48 - 32, pl.top(), 32, 32};
}

// Builds the detail text first, since it is both drawn and part of the cache key. A painter that
// scales or rotates gets the row drawn directly, because a stored pixmap would blur; so does an
// empty row, which has no image to store.
void PanierMobileDelegue::paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const {
    const ThemeTolvane& t = AppTheme::courant();
    // The cast is unchecked: the view must show a PanierModel directly, with no proxy model in
    // between.
    auto* m = static_cast<const PanierModel*>(i.model());
    const LigneVente& l = m->ligne(i.row());
    const QString detail = vente::nfQ(PanierModel::qteAffichee(l)) + QStringLiteral(" × ") +
                           texteMontant(PanierModel::prixAffiche(l), StyleMontant::document) +
                           (l.venteEnLot ? QStringLiteral(" (lot)") : QString()) + QStringLiteral("  =  ") +
                           texteMontant(l.montant(), StyleMontant::document);
    // The till repaints its basket whole each time a dialog over it closes: a row is laid out and drawn
    // once for what it shows (its texts, its size, its shade, the theme), then copied.
    if (p->transform().type() > QTransform::TxTranslate || o.rect.isEmpty()) return peindreLigne(p, o, l, detail);
    const qreal dpr = p->device()->devicePixelRatioF();
    // Everything peindreLigne draws from must be in this key, or a row would be copied with an
    // outdated look; the quantity is there as the start of the detail. The shade is one number: an
    // alternate row in the dark theme gives 1 + 2 = 3. The texts are passed in a single arg call,
    // which replaces all markers at once, so a product name holding "%1" stays as it is.
    const QString cle =
        QStringLiteral("tolvane.panier.%1.%2.%3.%4.%5.%6.%7.%8.%9")
            .arg(o.rect.width())
            .arg(o.rect.height())
            .arg(dpr)
            .arg(int(bool(o.features & QStyleOptionViewItem::Alternate)) + 2 * int(t.sombre))
            .arg(o.font.key(), t.texte.name(QColor::HexArgb), t.texteSecondaire.name(QColor::HexArgb),
                 t.bordure.name(QColor::HexArgb), t.primaire.name(QColor::HexArgb)) +
        QStringLiteral(".%1.%2.%3.%4")
            .arg(t.couleur(RoleCouleur::fondCarte).name(QColor::HexArgb),
                 t.couleur(RoleCouleur::ligneAlterneePleine).name(QColor::HexArgb), detail, l.produit.nom);
    QPixmap image;
    if (!QPixmapCache::find(cle, &image)) {
        // Sized in device pixels to stay sharp: a 360 x 58 row at a ratio of 1.5 takes 540 x 87.
        // The ratio set next lets the drawing keep using logical coordinates.
        image = QPixmap((QSizeF(o.rect.size()) * dpr).toSize());
        image.setDevicePixelRatio(dpr);
        // A new pixmap holds undefined pixels until it is filled.
        image.fill(Qt::transparent);
        QPainter q(&image);
        QStyleOptionViewItem ici(o);
        // The image has its own origin, so the row is moved to (0, 0); every zone is computed from
        // this rectangle and follows.
        ici.rect = QRect(QPoint(0, 0), o.rect.size());
        peindreLigne(&q, ici, l, detail);
        // Painting must end before the pixmap is shared with the cache. If the cache declines it,
        // the local copy is still drawn below.
        q.end();
        QPixmapCache::insert(cle, image);
    }
    p->drawPixmap(o.rect.topLeft(), image);
}

// Works from o.rect alone for its position, so it serves both the screen and the cached image.
void PanierMobileDelegue::peindreLigne(QPainter* p, const QStyleOptionViewItem& o, const LigneVente& l,
                                       const QString& detail) const {
    const ThemeTolvane& t = AppTheme::courant();
    p->save();
    fondLigne(p, o, false);
    const QRect moinsR = zoneMoins(o.rect), plusR = zonePlus(o.rect);
    // The text stops 8 px before the minus button. On a 360 x 58 row at the origin it covers x 10
    // to 231 and y 4 to 53.
    const QRect texte(o.rect.left() + 10, o.rect.top() + 4, moinsR.left() - o.rect.left() - 18, o.rect.height() - 8);
    QFont f = o.font;
    f.setBold(true);
    p->setFont(f);
    p->setPen(t.texte);
    const QFontMetrics fm(f);
    // The name gets the block's height less 18 px, kept for the detail line. It may wrap, so it is
    // cut at about two widths: 222 * 2 - 10 = 434 px, the 10 px allowing for space lost at the
    // line break.
    const QRect nomR(texte.left(), texte.top(), texte.width(), texte.height() - 18);
    p->drawText(nomR, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                fm.elidedText(l.produit.nom, Qt::ElideRight, nomR.width() * 2 - 10));
    QFont fd = o.font;
    fd.setPixelSize(12);
    p->setFont(fd);
    p->setPen(t.texteSecondaire);
    p->drawText(QRect(texte.left(), texte.bottom() - 16, texte.width(), 16), Qt::AlignLeft | Qt::AlignVCenter, detail);
    boutonPas(p, moinsR, false);
    boutonPas(p, plusR, true);
    p->setFont(f);
    p->setPen(t.texte);
    // Fills exactly the 48 px between the buttons, so the quantity stays centred whatever its
    // length.
    p->drawText(QRect(moinsR.right() + 1, moinsR.top(), plusR.left() - moinsR.right() - 1, moinsR.height()),
                Qt::AlignCenter, vente::nfQ(PanierModel::qteAffichee(l)));
    p->restore();
}

QSize PanierMobileDelegue::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // Every row has one height and takes the view's width (its name is cut to fit): no text is laid
    // out to size it.
    return {0, 58};
}

// Same press, double click and release sequence as in PanierDelegue, with its own flag. There is
// no column to test, as the list has one cell per row, and a tap outside both buttons is left to
// the view.
bool PanierMobileDelegue::editorEvent(QEvent* e, QAbstractItemModel*, const QStyleOptionViewItem& o,
                                      const QModelIndex& i) {
    if (e->type() == QEvent::MouseButtonPress) doubleCompte_ = false;
    if (e->type() == QEvent::MouseButtonRelease && std::exchange(doubleCompte_, false)) return true;
    // As in the wide basket: a quick second tap is the step itself.
    const bool double_ = e->type() == QEvent::MouseButtonDblClick;
    if (!double_ && e->type() != QEvent::MouseButtonRelease) return false;
    const QPoint pos = static_cast<QMouseEvent*>(e)->position().toPoint();
    if (zoneMoins(o.rect).contains(pos)) {
        doubleCompte_ = double_;
        if (moins) moins(i.row());
        return true;
    }
    if (zonePlus(o.rect).contains(pos)) {
        doubleCompte_ = double_;
        if (plus) plus(i.row());
        return true;
    }
    return false;
}
