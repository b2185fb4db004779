#include "platform/desktop_theme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstring>

namespace host {

namespace {

std::optional<bool> forcedPreference() {
    if (const QByteArray forced = qgetenv("TOLVANE_THEME_BUREAU"); !forced.isEmpty()) return forced == "sombre";
    return std::nullopt;
}

QDBusMessage colorSchemeRead() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    return call;
}

std::optional<bool> preferenceFromReply(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    QVariant v = reply.arguments().first();
    // The value comes wrapped in one or two variants.
    while (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = v.toUInt(&ok);
    if (!ok || scheme == 0) return std::nullopt;  // 0: no preference
    return scheme == 1;
}

constexpr int kPortalTimeoutMs = 300;

}  // namespace

std::optional<bool> desktopPrefersDark() {
    if (const auto forced = forcedPreference()) return forced;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    return preferenceFromReply(bus.call(colorSchemeRead(), QDBus::Block, kPortalTimeoutMs));
}

void desktopPrefersDarkLater(QObject* context, std::function<void(std::optional<bool>)> answer) {
    if (!context || !answer) return;
    if (const auto forced = forcedPreference()) return answer(forced);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return answer(std::nullopt);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(colorSchemeRead(), kPortalTimeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, answer = std::move(answer)] {
        watcher->deleteLater();
        answer(preferenceFromReply(watcher->reply()));
    });
}

void setTitleBarDark(QWidget* window, bool dark) {
    if (!window) return;
    window->setProperty("tolvane_titlebar_sombre", dark);
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    xcb_connection_t* c = x11->connection();
    const char* name = "_GTK_THEME_VARIANT";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    xcb_intern_atom_reply_t* utf8 = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 11, "UTF8_STRING"), nullptr);
    if (atom && utf8) {
        const char* value = dark ? "dark" : "light";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), atom->atom, utf8->atom, 8,
                            uint32_t(std::strlen(value)), value);
        xcb_flush(c);
    }
    free(atom);
    free(utf8);
}

}  // namespace host
