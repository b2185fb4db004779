/*
 * Keeps a pool of at most four threads and a count of works in progress, which attendreFin watches
 * until it reaches zero or the time runs out.
 */
#include "core/widgets/tache.h"

#include <QElapsedTimer>

#include <atomic>

namespace tache {

namespace {
std::atomic<int> g_enCours{0};
}

QThreadPool& pool() {
    static QThreadPool* p = [] {
        auto* q = new QThreadPool();
        q->setMaxThreadCount(4);
        q->setObjectName(QStringLiteral("tolvane-taches"));
        qAddPostRoutine([] { pool().waitForDone(); });
        return q;
    }();
    return *p;
}

void detail::compter(int delta) { g_enCours += delta; }

int enCours() { return g_enCours; }

bool attendreFin(int delaiMs) {
    QElapsedTimer t;
    t.start();
    while (g_enCours > 0) {
        if (t.elapsed() > delaiMs) return false;
        pool().waitForDone(10);
        // Event handlers run inside this wait, so the caller may be re-entered.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace tache
