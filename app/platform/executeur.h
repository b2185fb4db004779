#pragma once
// The one pool of background work of the application: screens (through tache::lancer) and services
// start their work here, never on a thread or pool of their own, so that quitting can wait for all of it.
//
// - Every work is counted from the moment it is started until it has run (and, for the screens, until
//   its result was delivered); attendreFin waits for the count to fall to zero.
// - An exception escaping a work is logged, never lost.
// - A work reaches its thread, and a call the UI thread, through surPool and surFilUi: Qt hands them over
//   under locks of its own, which the thread checker does not see (Qt is not built for it); these take one
//   of ours as well, so that a run under it (TOLVANE_SANITIZER=thread) sees the order the program has.

#include <QAnyStringView>
#include <QThreadPool>

#include <functional>

namespace executeur {

// A few threads: the database serialises its callers anyway, but a long backup must not hold the screens.
QThreadPool& pool();
// Runs `travail` on the pool, counted until it returns. `operation` names it in the log line of an
// exception that escapes it ("Service.operation error: …").
void lancer(QAnyStringView operation, std::function<void()> travail);
// Runs `travail` on the pool, not counted (lancer counts, and tache::lancer, each their own).
void surPool(std::function<void()> travail);
// Runs `appel` on the application's thread once the events already posted there have run; dropped when
// there is no application. From any thread.
void surFilUi(std::function<void()> appel);
// Works started and not yet finished.
int enCours();
// Counts a work whose end is told by its own code (a delivery on the UI thread, a future).
void compter(int delta);
// Waits until every counted work has run, handling the events of the calling thread meanwhile (the
// deliveries of the screens); false on time-out.
bool attendreFin(int delaiMs = 10000);

}  // namespace executeur
