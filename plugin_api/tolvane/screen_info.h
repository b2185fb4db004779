#pragma once
// The screens of the post, as the application needs them for sizing.

#include "tolvane/plugin.h"

#include <QList>
#include <QRect>
#include <QString>

namespace tolvane {

struct ScreenDescription {
    QString name;
    QRect geometry;           // logical pixels
    QRect availableGeometry;  // without the task bars
    double scaleFactor = 1.0;
    bool primary = false;
};

class ScreenInfoPlugin : public PluginInterface {
public:
    static constexpr const char* kName = "screen_info";
    virtual QList<ScreenDescription> screens() const = 0;
    virtual ScreenDescription primaryScreen() const = 0;
    // The screen that holds the main window (the primary one when it is not shown).
    virtual ScreenDescription currentScreen() const = 0;
};

}  // namespace tolvane
