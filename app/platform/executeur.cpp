#include "platform/executeur.h"

#include "platform/journal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <atomic>
#include <exception>

namespace executeur {

namespace {
std::atomic<int> g_enCours{0};
}

QThreadPool& pool() {
    static QThreadPool* p = [] {
        auto* q = new QThreadPool();
        q->setMaxThreadCount(6);
        q->setObjectName(QStringLiteral("tolvane-travaux"));
        qAddPostRoutine([] { pool().waitForDone(); });
        return q;
    }();
    return *p;
}

void compter(int delta) { g_enCours += delta; }

int enCours() { return g_enCours; }

void lancer(QAnyStringView operation, std::function<void()> travail) {
    compter(+1);
    pool().start([op = operation.toString(), travail = std::move(travail)] {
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
        pool().waitForDone(10);
        if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace executeur
