/*
 * Gathers small builders for screen layout: centring, captions, scrolling and buttons, with a
 * colour adjustment for the dark theme. The short form of bouton fills in a Bouton and forwards it
 * to the full form, so the widget is created in one place. ZoneCliquable turns a completed left
 * click into a callback.
 */
#include "screens/shared/widgets/mise_en_page.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace miseenpage {

// Dark colours get the stronger lift: rgb(0, 0, 128) has a lightness of 64, below 110, so its blue
// rises from 128 to about 243. The light theme returns the colour unchanged.
QColor lisible(const QColor& c) {
    if (!AppTheme::estSombre()) return c;
    return c.lightness() < 110 ? c.lighter(190) : c.lighter(120);
}

// Deleting a layout item does not delete its widget, so the widget is detached and released
// separately. deleteLater lets a click handler of that same widget finish first.
void vider(QLayout* l) {
    while (QLayoutItem* it = l->takeAt(0)) {
        if (QWidget* w = it->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete it;
    }
}

// The stretch of 100 against 1 and 1 gives w nearly the full width until it reaches largeurMax;
// the rest is then shared by the sides. In a row of 1000 with a maximum of 600, about 200 stays
// free on each side.
QWidget* centrer(QWidget* w, int largeurMax, QWidget* parent) {
    auto* rangee = new QWidget(parent);
    auto* h = new QHBoxLayout(rangee);
    h->setContentsMargins(0, 0, 0, 0);
    w->setParent(rangee);
    w->setMaximumWidth(largeurMax);
    h->addStretch(1);
    h->addWidget(w, 100);
    h->addStretch(1);
    return rangee;
}

QWidget* avecLibelle(const QString& texte, QWidget* champ, QWidget* parent, Legende legende) {
    auto* w = new QWidget(parent);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(legende.espacement);
    auto* l = new QLabel(texte, w);
    if (legende.taille > 0) apparence::texte(l, legende.taille, legende.graisse);
    apparence::ton(l, apparence::Ton::secondaire);
    v->addWidget(l);
    v->addWidget(champ);
    return w;
}

// The scroll area takes ownership of contenu; with null it stays empty and the caller can set a
// widget later.
QScrollArea* zoneDefilante(QWidget* contenu, QWidget* parent, Qt::ScrollBarPolicy horizontale) {
    auto* z = new QScrollArea(parent);
    z->setWidgetResizable(true);
    z->setFrameShape(QFrame::NoFrame);
    if (horizontale != Qt::ScrollBarAsNeeded) z->setHorizontalScrollBarPolicy(horizontale);
    if (contenu) z->setWidget(contenu);
    return z;
}

// Options left empty, null or zero are skipped, so the button keeps its defaults for them.
QPushButton* bouton(const QString& texte, const Bouton& b, QWidget* parent) {
    auto* w = new QPushButton(texte, parent);
    if (!b.nom.isEmpty()) w->setObjectName(b.nom);
    if (b.variante) w->setProperty("variante", b.variante);
    if (b.glyphe) {
        auto teinte = b.teinte;
        // A null variante makes an empty QByteArray, so the comparison is valid and the icon takes
        // the text colour.
        if (!teinte)
            teinte = icones::teinte(QByteArray(b.variante) == "rempli" ? RoleCouleur::surAccent : RoleCouleur::texte);
        w->setIcon(icones::icone(*b.glyphe, std::move(teinte)));
    }
    if (b.taillePictogramme > 0) w->setIconSize(QSize(b.taillePictogramme, b.taillePictogramme));
    if (b.hauteurMin > 0) w->setMinimumHeight(b.hauteurMin);
    if (b.largeurMin > 0) w->setMinimumWidth(b.largeurMin);
    if (b.main) w->setCursor(Qt::PointingHandCursor);
    return w;
}

// The tint is a function, not a fixed colour, so it reads the theme in force whenever it is
// called. "danger" counts as filled here, unlike in the fallback tint of the full form.
QPushButton* bouton(const QString& texte, icones::Glyphe g, const char* variante, QWidget* parent) {
    const QByteArray v(variante);
    const bool plein = v == "rempli" || v == "danger";
    return bouton(texte,
                  {.variante = variante,
                   .glyphe = g,
                   .teinte =
                       [plein] {
                           return plein ? AppTheme::couleur(RoleCouleur::surAccent)
                                        : lisible(AppTheme::courant().primaire);
                       },
                   .taillePictogramme = 18,
                   .main = true},
                  parent);
}

}  // namespace miseenpage

// Dragging out of the zone before releasing cancels the click, and an unset basculer is ignored.
void ZoneCliquable::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && basculer) basculer();
}
