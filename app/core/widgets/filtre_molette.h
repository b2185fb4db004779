#pragma once
// The mouse wheel scrolls the page it turns over: a drop-down list or a number box that does not have
// the keyboard focus lets the wheel pass to its page instead of changing its value (a setting changed
// by scrolling past it is saved unseen). Once the user clicks or tabs into it, the wheel works on it.

class QObject;
class QEvent;

namespace filtremolette {

// Installs the filter on the application, once.
void installer();
// Whether the wheel over this object goes to its page (the filter's rule, for the tests).
bool passeALaPage(QObject* cible, QEvent* e);

}  // namespace filtremolette
