/*
 * Supplies and paints the two-line rows of the client sheet. The model passes a whole LigneListe
 * through one role, and the delegate draws disc, icon, figure, title and detail from it with the
 * current theme's colours.
 */
#include "screens/clients/lignes_liste.h"

#include "core/theme/app_theme.h"

#include <QPainter>

QVariant LignesListeModel::data(const QModelIndex& index, int role) const {
    // An invalid index or a row past the end gives an empty value instead of reading outside the
    // list.
    if (!index.isValid() || index.row() >= lignes().size()) return {};
    const LigneListe& l = lignes()[index.row()];
    if (role == LigneRole) return QVariant::fromValue(l);
    if (role == Qt::DisplayRole) return l.titre;
    // The tooltip gives the full detail, which the painted row may cut with an ellipsis.
    if (role == Qt::ToolTipRole) return l.detail;
    return {};
}

QSize LignesListeDelegue::sizeHint(const QStyleOptionViewItem& o, const QModelIndex&) const {
    // The constant height is what lets the views use uniform item sizes.
    return {o.rect.width(), 58};
}

void LignesListeDelegue::paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const {
    const LigneListe l = index.data(LignesListeModel::LigneRole).value<LigneListe>();
    const ThemeTolvane& t = AppTheme::courant();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect r = o.rect;
    // Icon on its disc.
    const QRect disque(r.left() + 10, r.top() + (r.height() - 36) / 2, 36, 36);
    QColor fond = t.couleur(l.couleurIcone);
    fond.setAlpha(t.sombre ? 60 : 36);
    p->setPen(Qt::NoPen);
    p->setBrush(fond);
    p->drawEllipse(disque);
    // Eight pixels off each side of the 36-pixel disc leave 20, the icon's size; the device ratio
    // keeps it sharp on dense screens.
    p->drawPixmap(disque.adjusted(8, 8, -8, -8),
                  icones::pixmap(l.icone, t.couleur(l.couleurIcone), 20, p->device()->devicePixelRatioF()));
    // Figure at the right.
    QFont f = o.font;
    int droite = r.right() - 12;
    if (!l.droite.isEmpty()) {
        QFont fd = f;
        fd.setBold(true);
        p->setFont(fd);
        p->setPen(t.couleur(l.couleurDroite));
        const int w = QFontMetrics(fd).horizontalAdvance(l.droite);
        p->drawText(QRect(droite - w, r.top(), w, r.height()), Qt::AlignVCenter | Qt::AlignRight, l.droite);
        // Moves the text limit left of the figure: from 387, a figure 60 wide brings it to 315.
        // Without a figure the limit stays put.
        droite -= w + 12;
    }
    const int gauche = disque.right() + 12;
    QFont ft = f;
    ft.setBold(true);
    p->setFont(ft);
    p->setPen(t.couleur(l.couleurTitre));
    // In a row of 58 the title takes 20 pixels from 9 down, and the detail 21 from the middle,
    // leaving 8 below.
    const QRect zoneTitre(gauche, r.top() + 9, droite - gauche, r.height() / 2 - 9);
    p->drawText(zoneTitre, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(ft).elidedText(l.titre, Qt::ElideRight, zoneTitre.width()));
    QFont fs = f;
    fs.setPointSizeF(f.pointSizeF() * 0.9);
    p->setFont(fs);
    p->setPen(t.texteSecondaire);
    const QRect zoneDetail(gauche, r.top() + r.height() / 2, droite - gauche, r.height() / 2 - 8);
    p->drawText(zoneDetail, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(fs).elidedText(l.detail, Qt::ElideRight, zoneDetail.width()));
    // Rule under the row.
    p->setPen(QPen(t.bordure, 1));
    p->drawLine(r.left() + 8, r.bottom(), r.right() - 8, r.bottom());
    p->restore();
}
