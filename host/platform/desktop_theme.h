#pragma once
// The desktop's light or dark preference, read from the desktop portal, and the title bar that follows it.

#include <functional>
#include <optional>

class QObject;
class QWidget;

namespace host {

// true: the desktop prefers dark; false: light; nothing when no preference can be read.
std::optional<bool> desktopPrefersDark();
// The same without waiting: `answer` runs on the calling thread's loop with the preference once the
// portal answers (at once when it is forced or no bus is there), unless `context` is gone by then.
void desktopPrefersDarkLater(QObject* context, std::function<void(std::optional<bool>)> answer);
// Asks the window manager for a dark or light frame (X11 only; elsewhere nothing happens).
void setTitleBarDark(QWidget* window, bool dark);

}  // namespace host
