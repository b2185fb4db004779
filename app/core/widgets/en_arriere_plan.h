#pragma once
// Runs work on a worker thread and hands its result to `suite` on the user-interface thread, only
// while `garde` (a screen, a dialog) still exists; a later result is dropped. The work must not
// throw: it returns its failure in its result.

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>
#include <utility>

template <class Travail, class Suite>
void enArrierePlan(QObject* garde, Travail travail, Suite suite) {
    using Resultat = std::invoke_result_t<Travail>;
    auto* veilleur = new QFutureWatcher<Resultat>(garde ? garde : QCoreApplication::instance());
    QObject::connect(veilleur, &QFutureWatcherBase::finished, veilleur,
                     [veilleur, suite = std::move(suite)]() mutable {
                         veilleur->deleteLater();
                         suite(veilleur->result());
                     });
    veilleur->setFuture(QtConcurrent::run(std::move(travail)));
}
