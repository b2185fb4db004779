#include "core/widgets/couche_modale.h"

#include "core/theme/app_theme.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>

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
// In reading order (top to bottom, then left to right) rather than in the order they were made: a
// dialog whose buttons were made before its fields still tabs from the first field down.
QList<QWidget*> CoucheModale::chaineFocus() const {
    QList<QWidget*> chaine;
    if (!surface_) return chaine;
    for (QWidget* w : surface_->findChildren<QWidget*>())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) && w->isEnabled()) chaine << w;
    std::stable_sort(chaine.begin(), chaine.end(), [this](QWidget* a, QWidget* b) {
        const QPoint pa = a->mapTo(surface_, QPoint(0, 0)), pb = b->mapTo(surface_, QPoint(0, 0));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return chaine;
}

namespace {

bool estChampDeSaisie(const QWidget* w) {
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w))
        return true;
    const auto* liste = qobject_cast<const QComboBox*>(w);
    return liste && liste->isEditable();
}

}  // namespace

void CoucheModale::ouvrir() {
    placer();
    show();
    raise();
    if (surface_ && surface_->layout()) surface_->layout()->activate();
    // The first input field takes the keyboard, so that nothing typed at once is lost; without one,
    // the first control, or the overlay itself.
    const QList<QWidget*> chaine = chaineFocus();
    const auto champ = std::find_if(chaine.begin(), chaine.end(), estChampDeSaisie);
    if (champ != chaine.end())
        (*champ)->setFocus(Qt::OtherFocusReason);
    else if (!chaine.isEmpty())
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

void CoucheModale::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), AppTheme::couleur(RoleCouleur::voile)); }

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
