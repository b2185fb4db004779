#include "core/widgets/premiere_peinture.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace premierepeinture {

namespace {

class Guet final : public QObject {
public:
    Guet(QWidget* w, QObject* contexte, std::function<void()> fait)
        : QObject(w), contexte_(contexte), fait_(std::move(fait)) {
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && fait_) {
            // The frame's other widgets are painted in the same pass: the work waits for the next turn.
            if (contexte_) QTimer::singleShot(0, contexte_.data(), std::move(fait_));
            fait_ = nullptr;
            o->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QObject> contexte_;
    std::function<void()> fait_;
};

}  // namespace

void apres(QWidget* w, QObject* contexte, std::function<void()> fait) {
    if (w && contexte && fait) new Guet(w, contexte, std::move(fait));
}

}  // namespace premierepeinture
