#pragma once
// The desktop's light or dark preference, read from the desktop portal, and the title bar that follows it.

#include <optional>

class QWidget;

namespace host {

// true: the desktop prefers dark; false: light; nothing when no preference can be read.
std::optional<bool> desktopPrefersDark();
// Asks the window manager for a dark or light frame (X11 only; elsewhere nothing happens).
void setTitleBarDark(QWidget* window, bool dark);

}  // namespace host
