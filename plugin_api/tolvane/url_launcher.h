#pragma once
// Opens web addresses, mail links and folders with the desktop's own programs.

#include "tolvane/plugin.h"

#include <QString>

namespace tolvane {

class UrlLauncherPlugin : public PluginInterface {
public:
    static constexpr const char* kName = "url_launcher";
    // Only http, https, mailto, tel and file addresses are accepted.
    virtual bool canLaunch(const QString& url) const = 0;
    // False with a French error text when the address is refused or nothing could open it.
    virtual bool launch(const QString& url, QString* error) = 0;
    virtual bool openFolder(const QString& path, QString* error) = 0;
};

}  // namespace tolvane
