#include "core/widgets/couche_modale.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

CoucheModale::CoucheModale(QWidget* contexte) : QWidget(contexte ? contexte->window() : nullptr) {
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    focusAvant_ = QApplication::focusWidget();
    if (parentWidget()) parentWidget()->installEventFilter(this);
    hide();
}

CoucheModale::~CoucheModale() {
    if (parentWidget()) parentWidget()->removeEventFilter(this);
}

void CoucheModale::placer() {
    if (!parentWidget()) return;
    setGeometry(parentWidget()->rect());
    placerSurface();
}

// The fields of the surface that take Tab, in order.
QList<QWidget*> CoucheModale::chaineFocus() const {
    QList<QWidget*> chaine;
    if (!surface_) return chaine;
    for (QWidget* w : surface_->findChildren<QWidget*>())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) && w->isEnabled()) chaine << w;
    return chaine;
}

void CoucheModale::ouvrir() {
    placer();
    show();
    raise();
    // The first field (or the overlay itself) takes the keyboard.
    const QList<QWidget*> chaine = chaineFocus();
    if (!chaine.isEmpty())
        chaine.first()->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void CoucheModale::fermer(int resultat) {
    if (ferme_) return;
    ferme_ = true;
    hide();
    if (focusAvant_) focusAvant_->setFocus(Qt::OtherFocusReason);
    Q_EMIT ferme(resultat);
    deleteLater();
}

void CoucheModale::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 110)); }

void CoucheModale::mousePressEvent(QMouseEvent* e) {
    if (surface_ && !surface_->geometry().contains(e->position().toPoint()) && fermableDehors_) fermer(0);
    e->accept();
}

void CoucheModale::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        if (fermableDehors_) fermer(0);
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool CoucheModale::eventFilter(QObject* o, QEvent* e) {
    if (o == parentWidget() && e->type() == QEvent::Resize && isVisible()) placer();
    return QWidget::eventFilter(o, e);
}

// Tab stays inside the surface.
bool CoucheModale::focusNextPrevChild(bool suivant) {
    const QList<QWidget*> chaine = chaineFocus();
    if (chaine.isEmpty()) return true;
    const qsizetype i = chaine.indexOf(QApplication::focusWidget());
    const qsizetype n = chaine.size();
    const qsizetype j = i < 0 ? 0 : (i + (suivant ? 1 : n - 1)) % n;
    chaine[j]->setFocus(suivant ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}
