/*
 * Hands addresses and folders to the desktop, which opens them in the user's default application.
 * An address must first pass a list of accepted schemes, while a folder must exist on disk. Both
 * calls return false on failure and fill the error text if the caller gave a place for it.
 */
#include "url_launcher/url_launcher_plugin.h"

#include "tolvane/url_launcher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

class UrlLauncher final : public tolvane::UrlLauncherPlugin {
public:
    bool canLaunch(const QString& url) const override {
        // Strict parsing rejects malformed text that Qt's tolerant mode would repair; launch
        // parses the same way, so both judge the same address.
        const QUrl u(url, QUrl::StrictMode);
        if (!u.isValid()) return false;
        const QString scheme = u.scheme().toLower();
        return scheme == u"http" || scheme == u"https" || scheme == u"mailto" || scheme == u"tel" || scheme == u"file";
    }

    bool launch(const QString& url, QString* error) override {
        if (!canLaunch(url)) {
            if (error) *error = QStringLiteral("Adresse non prise en charge : %1").arg(url);
            return false;
        }
        if (!QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode))) {
            if (error) *error = QStringLiteral("Impossible d'ouvrir l'adresse %1").arg(url);
            return false;
        }
        return true;
    }

    bool openFolder(const QString& path, QString* error) override {
        const QFileInfo info(path);
        if (!info.isDir()) {
            if (error) *error = QStringLiteral("Dossier introuvable : %1").arg(path);
            return false;
        }
        // The path is made absolute first, because a relative one would give a URL that does not
        // say where the folder is.
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()))) {
            if (error) *error = QStringLiteral("Impossible d'ouvrir le dossier %1").arg(path);
            return false;
        }
        return true;
    }
};

}  // namespace

void UrlLauncherPluginRegister(tolvane::PluginRegistrar* registrar) {
    registrar->publish(std::make_unique<UrlLauncher>());
}
