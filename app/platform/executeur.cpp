#include "platform/executeur.h"

#include "platform/journal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <exception>
#include <mutex>

namespace executeur {

namespace {
std::atomic<int> g_enCours{0};
// Held while a work is handed to Qt, and taken again by the receiving thread before it reads anything of
// that work: what was written before the hand-over is then seen as written before by the checker too.
std::mutex g_versPool;
std::mutex g_versFilUi;
}  // namespace

QThreadPool& pool() {
    static QThreadPool* p = [] {
        auto* q = new QThreadPool();
        q->setMaxThreadCount(6);
        // Its threads stay: the first sale after a quiet minute does not wait for one to be made.
        q->setExpiryTimeout(-1);
        q->setObjectName(QStringLiteral("tolvane-travaux"));
        qAddPostRoutine([] { pool().waitForDone(); });
        return q;
    }();
    return *p;
}

void compter(int delta) { g_enCours += delta; }

int enCours() { return g_enCours; }

void surPool(std::function<void()> travail) {
    std::function<void()> f = [travail = std::move(travail)] {
        { const std::lock_guard l(g_versPool); }
        travail();
    };
    const std::lock_guard l(g_versPool);
    pool().start(std::move(f));
}

void surFilUi(std::function<void()> appel) {
    // Held until the call is posted: Qt makes the posted call's own record inside invokeMethod.
    const std::lock_guard l(g_versFilUi);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [appel = std::move(appel)] {
            { const std::lock_guard l(g_versFilUi); }
            appel();
        },
        Qt::QueuedConnection);
}

void lancer(QAnyStringView operation, std::function<void()> travail) {
    compter(+1);
    surPool([op = operation.toString(), travail = std::move(travail)] {
        try {
            travail();
        } catch (const std::exception& e) {
            journal::erreur(op, e);
        } catch (...) {
            journal::erreur(op, QStringLiteral("erreur inconnue"));
        }
        compter(-1);
    });
}

bool attendreFin(int delaiMs) {
    QElapsedTimer t;
    t.start();
    while (g_enCours > 0) {
        if (t.elapsed() > delaiMs) return false;
        // Waiting through the pool would also end its threads, which the next work then makes anew.
        if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (g_enCours > 0) QThread::msleep(1);
    }
    return true;
}

}  // namespace executeur
