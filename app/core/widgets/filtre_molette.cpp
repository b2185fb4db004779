#include "core/widgets/filtre_molette.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QWheelEvent>

namespace filtremolette {
namespace {

QWidget* champ(QObject* cible, QEvent* e);

class Filtre final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        QWidget* c = champ(o, e);
        if (!c) return false;
        // Handed up the parents as the window system would, until one (a scrolled page) takes it.
        const auto* roue = static_cast<QWheelEvent*>(e);
        for (QWidget* p = c->parentWidget(); p; p = p->parentWidget()) {
            QWheelEvent copie(p->mapFromGlobal(roue->globalPosition()), roue->globalPosition(), roue->pixelDelta(),
                              roue->angleDelta(), roue->buttons(), roue->modifiers(), roue->phase(), roue->inverted(),
                              roue->source());
            QCoreApplication::sendEvent(p, &copie);
            if (copie.isAccepted() || p->isWindow()) break;
        }
        e->accept();  // handled here: the application must not hand it up a second time
        return true;
    }
};

QWidget* champ(QObject* cible, QEvent* e) {
    if (e->type() != QEvent::Wheel || !cible->isWidgetType()) return nullptr;
    auto* w = static_cast<QWidget*>(cible);
    QWidget* champ = qobject_cast<QComboBox*>(w) ? w : nullptr;
    if (!champ) champ = qobject_cast<QAbstractSpinBox*>(w);
    // The line edit inside an editable list or a number box receives the wheel first.
    if (!champ && w->parentWidget() &&
        (qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QAbstractSpinBox*>(w->parentWidget())))
        champ = w->parentWidget();
    return champ && !champ->hasFocus() ? champ : nullptr;
}

}  // namespace

bool passeALaPage(QObject* cible, QEvent* e) { return champ(cible, e) != nullptr; }

void installer() {
    static Filtre* filtre = nullptr;
    if (filtre || !qApp) return;
    filtre = new Filtre(qApp);
    qApp->installEventFilter(filtre);
}

}  // namespace filtremolette
