#include "screens/shared/widgets/mise_en_page.h"

#include "core/theme/app_theme.h"
#include "core/widgets/bouton_icone.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>

namespace miseenpage {

QColor lisible(const QColor& c) {
    if (!AppTheme::estSombre()) return c;
    return c.lightness() < 110 ? c.lighter(190) : c.lighter(120);
}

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

QScrollArea* zoneDefilante(QWidget* contenu, QWidget* parent, Qt::ScrollBarPolicy horizontale) {
    auto* z = new QScrollArea(parent);
    z->setWidgetResizable(true);
    z->setFrameShape(QFrame::NoFrame);
    if (horizontale != Qt::ScrollBarAsNeeded) z->setHorizontalScrollBarPolicy(horizontale);
    if (contenu) z->setWidget(contenu);
    return z;
}

QPushButton* bouton(const QString& texte, icones::Glyphe g, const char* variante, QWidget* parent) {
    auto* b = new QPushButton(texte, parent);
    b->setProperty("variante", variante);
    const QByteArray v(variante);
    const bool plein = v == "rempli" || v == "danger";
    b->setIcon(iconeTheme(g, [plein] {
        return plein ? AppTheme::couleur(RoleCouleur::surAccent) : lisible(AppTheme::courant().primaire);
    }));
    b->setIconSize(QSize(18, 18));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace miseenpage

void ZoneCliquable::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && basculer) basculer();
}
