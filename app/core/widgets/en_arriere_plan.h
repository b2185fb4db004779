#pragma once
// Runs work on a worker thread and hands its result to `suite` on the user-interface thread, only
// while `garde` (a screen, a dialog) still exists; a later result is dropped. The work must not
// throw: it returns its failure in its result. The application waits for work still running when
// it closes (documents use the font system, which goes away with the application).

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>
#include <utility>

namespace arriere_plan {

inline QThreadPool*& reserve() {
    static QThreadPool* r = nullptr;
    return r;
}

inline void attendreFin() {
    if (QThreadPool* r = reserve()) r->waitForDone();
}

inline QThreadPool* fils() {
    static QThreadPool* p = [] {
        reserve() = new QThreadPool;
        qAddPostRoutine(&attendreFin);
        return reserve();
    }();
    return p;
}

}  // namespace arriere_plan

template <class Travail, class Suite>
void enArrierePlan(QObject* garde, Travail travail, Suite suite) {
    using Resultat = std::invoke_result_t<Travail>;
    auto* veilleur = new QFutureWatcher<Resultat>(garde ? garde : QCoreApplication::instance());
    QObject::connect(veilleur, &QFutureWatcherBase::finished, veilleur, [veilleur, suite = std::move(suite)]() mutable {
        veilleur->deleteLater();
        suite(veilleur->result());
    });
    veilleur->setFuture(QtConcurrent::run(arriere_plan::fils(), std::move(travail)));
}
