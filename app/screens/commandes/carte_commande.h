#pragma once
// The card of an order in the narrow lists, painted by their delegates: rounded, bordered, a shade
// lighter or darker under the mouse; the title and the amount on the first row, the secondary lines
// under them, and at the right an optional state pill under the amount and a chevron.

#include "core/theme/app_theme.h"
#include "core/widgets/icones.h"

#include <QColor>
#include <QMargins>
#include <QPainter>
#include <QStringList>
#include <QStyleOptionViewItem>

#include <algorithm>

namespace commandes {

struct CarteCommande {
    QString titre;
    QString montant;
    QStringList lignes;  // one row each under the title
    QString etat;        // a pill under the amount when set
    RoleCouleur couleurEtat = RoleCouleur::avertissement;
    bool chevron = false;
};

// How a list lays its cards out.
struct FormeCarte {
    QMargins marge;      // from the item to the card
    QMargins interieur;  // from the card's edge to its text
    int tailleTitre = 14;
    bool lignesPleineLargeur = false;  // the lines run under the amount too
};

inline void dessinerFondCarte(QPainter* p, const QStyleOptionViewItem& o, const QRect& carte) {
    const ThemeTolvane& t = AppTheme::courant();
    QColor fond = t.fondCarte;
    if (o.state & QStyle::State_MouseOver) fond = t.sombre ? fond.lighter(112) : fond.darker(102);
    p->setPen(QPen(t.bordure, 1));
    p->setBrush(fond);
    p->drawRoundedRect(QRectF(carte).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

inline void dessinerCarte(QPainter* p, const QStyleOptionViewItem& o, const CarteCommande& c, const FormeCarte& f) {
    const ThemeTolvane& t = AppTheme::courant();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect carte = o.rect.marginsRemoved(f.marge);
    dessinerFondCarte(p, o, carte);
    const QRect z = carte.marginsRemoved(f.interieur);
    const int h = z.height() / int(1 + c.lignes.size());

    constexpr int kChevron = 22;
    if (c.chevron) {
        const QPixmap pm =
            icones::pixmap(icones::chevronDroit, t.texteSecondaire, kChevron, p->device()->devicePixelRatioF());
        p->drawPixmap(QRect(z.right() - kChevron + 1, z.center().y() - kChevron / 2, kChevron, kChevron), pm);
    }

    QFont gras = o.font;
    gras.setPixelSize(f.tailleTitre);
    gras.setBold(true);
    QFont petit = o.font;
    petit.setPixelSize(12);
    const QFontMetrics mg(gras), mp(petit);
    // The right-hand block (amount, pill) ends here, clear of the chevron.
    const int fin = c.chevron ? z.right() - kChevron - 9 : z.right();
    const int largeurEtat = c.etat.isEmpty() ? 0 : mp.horizontalAdvance(c.etat) + 16;
    const int droite = std::max(mg.horizontalAdvance(c.montant), largeurEtat);
    p->setFont(gras);
    p->setPen(t.texte);
    p->drawText(QRect(fin - droite, z.top(), droite + 1, h), Qt::AlignRight | Qt::AlignVCenter, c.montant);
    if (!c.etat.isEmpty()) {
        const QRect pill(fin - largeurEtat + 1, z.top() + h + 3, largeurEtat, 20);
        QColor teinte = t.couleur(c.couleurEtat);
        teinte.setAlpha(t.sombre ? 60 : 34);
        p->setPen(Qt::NoPen);
        p->setBrush(teinte);
        p->drawRoundedRect(pill, 10, 10);
        QFont petitGras = petit;
        petitGras.setBold(true);
        p->setFont(petitGras);
        p->setPen(t.couleur(c.couleurEtat));
        p->drawText(pill, Qt::AlignCenter, c.etat);
    }

    const int largeurTitre = fin + 1 - droite - z.left() - 12;
    p->setFont(gras);
    p->setPen(t.texte);
    p->drawText(QRect(z.left(), z.top(), largeurTitre, h), Qt::AlignLeft | Qt::AlignVCenter,
                mg.elidedText(c.titre, Qt::ElideRight, largeurTitre));
    const int largeurLignes = f.lignesPleineLargeur ? z.width() : largeurTitre;
    p->setFont(petit);
    p->setPen(t.texteSecondaire);
    for (int i = 0; i < c.lignes.size(); ++i)
        p->drawText(QRect(z.left(), z.top() + (i + 1) * h, largeurLignes, h), Qt::AlignLeft | Qt::AlignVCenter,
                    mp.elidedText(c.lignes.at(i), Qt::ElideRight, largeurLignes));
    p->restore();
}

}  // namespace commandes
