#pragma once
// Waits until the screens are at rest: every call they started on a worker has been delivered and
// the events it posted (layouts, deferred deletions, zero-time timers) are handled. It returns as
// soon as nothing is left to do, never after a fixed time.

#include "core/widgets/tache.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

namespace testsupport {

inline bool attendreRepos(int delaiMs = 10000) {
    QElapsedTimer t;
    t.start();
    do {
        if (!tache::attendreFin(int(qMax<qint64>(0, delaiMs - t.elapsed())))) return false;
        // A delivery may post layouts or start the next call: handle them, then look again.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    } while (tache::enCours() > 0 && t.elapsed() <= delaiMs);
    return tache::enCours() == 0;
}

}  // namespace testsupport
