#include "core/widgets/couche_modale.h"

#include "core/theme/app_theme.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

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

// The picture of the overlay that has just closed, for the one that opens over the same window in the
// same turn of the event loop (the next turn forgets it).
struct FondRepris {
    QPointer<QWidget> fenetre;
    QPixmap fond;
};
FondRepris& fondRepris() {
    static FondRepris* f = new FondRepris;  // left to the end: no picture is freed after the application
    return *f;
}

bool estChampDeSaisie(const QWidget* w) {
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w))
        return true;
    const auto* liste = qobject_cast<const QComboBox*>(w);
    return liste && liste->isEditable();
}

}  // namespace

void CoucheModale::tenirPret() {
    if (ferme_ || isVisible()) return;
    enReserve_ = true;
    ensurePolished();
    placer();
    if (surface_ && surface_->layout()) surface_->layout()->activate();
}

void CoucheModale::reprendre() {
    if (!ferme_ || !reutilisable_) return;
    ferme_ = false;
    enReserve_ = true;
}

// What lies beneath the overlay as it is drawn now (the window and every child below this one), under
// the veil.
void CoucheModale::figerFond() {
    QWidget* f = parentWidget();
    if (!f || !fondFige_ || !isVisible() || ferme_) return;
    const qreal dpr = f->devicePixelRatioF();
    QPixmap p(f->size() * dpr);
    p.setDevicePixelRatio(dpr);
    {
        QPainter q(&p);
        f->render(&q, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        for (QObject* o : f->children()) {
            if (o == this) break;
            auto* w = qobject_cast<QWidget*>(o);
            if (w && !w->isWindow() && w->isVisible()) w->render(&q, w->pos(), QRegion(), QWidget::DrawChildren);
        }
        q.fillRect(QRect(QPoint(0, 0), f->size()), AppTheme::couleur(RoleCouleur::voile));
    }
    fond_ = p;
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

// The picture is drawn again on the next turn, once what lies beneath has settled.
void CoucheModale::refigerFond() {
    fond_ = QPixmap();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    QTimer::singleShot(0, this, [this] {
        if (fond_.isNull()) figerFond();
    });
}

void CoucheModale::ouvrir() {
    enReserve_ = false;
    if (fondFige_) {
        const FondRepris& r = fondRepris();
        if (r.fenetre == parentWidget() && parentWidget() &&
            r.fond.deviceIndependentSize().toSize() == parentWidget()->size()) {
            fond_ = r.fond;
            setAttribute(Qt::WA_OpaquePaintEvent, true);
        } else {
            // Once the overlay is drawn the usual way: it shows without waiting for the picture.
            refigerFond();
        }
    }
    // The keyboard goes back to whoever had it when the overlay shows, not when it was built.
    if (QWidget* f = QApplication::focusWidget(); f && !isAncestorOf(f)) focusAvant_ = f;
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
    if (!fond_.isNull() && parentWidget()) {
        fondRepris() = {parentWidget(), fond_};
        QTimer::singleShot(0, qApp, [] { fondRepris() = {}; });
    }
    // The keyboard goes back first: hiding an overlay that holds it would have it walk its own fields
    // for another one.
    if (focusAvant_) focusAvant_->setFocus(Qt::OtherFocusReason);
    hide();
    if (reutilisable_) {
        // The next opening draws what lies beneath then.
        fond_ = QPixmap();
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }
    Q_EMIT ferme(resultat);
    if (!reutilisable_) deleteLater();
}

void CoucheModale::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    if (!fond_.isNull()) {
        // Clipped to what is repainted.
        p.drawPixmap(0, 0, fond_);
        return;
    }
    p.fillRect(e->rect(), AppTheme::couleur(RoleCouleur::voile));
}

void CoucheModale::changeEvent(QEvent* e) {
    // Another theme: the picture beneath is drawn again.
    if ((e->type() == QEvent::StyleChange || e->type() == QEvent::PaletteChange) && !fond_.isNull()) refigerFond();
    QWidget::changeEvent(e);
}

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
    if (o == parentWidget() && e->type() == QEvent::Resize && isVisible()) {
        placer();
        // The screens beneath are laid out again for the new size: their picture too.
        if (!fond_.isNull()) refigerFond();
    }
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
