#pragma once
// Work that waits for a widget's first frame: what the user sees comes first, the rest on the next turn.

#include <functional>

class QObject;
class QWidget;

namespace premierepeinture {

// Runs `fait` once, on the event loop's turn after `w`'s first paint (after the whole frame holding it),
// unless `contexte` is gone by then; never when `w` goes before it is painted.
void apres(QWidget* w, QObject* contexte, std::function<void()> fait);

}  // namespace premierepeinture
