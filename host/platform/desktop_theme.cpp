/*
 * Finds out whether the desktop prefers dark and marks a window's frame accordingly.
 * desktopPrefersDark asks the desktop portal over the session bus, unless an environment variable
 * decides first. setTitleBarDark records the choice as a widget property and, on X11, also writes
 * it to the native window. Neither calls the other: the caller carries the value across.
 */
#include "platform/desktop_theme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstring>

namespace host {

std::optional<bool> desktopPrefersDark() {
    // A non-empty value settles the answer without touching the bus: "sombre" gives true, other
    // texts give false.
    if (const QByteArray forced = qgetenv("TOLVANE_THEME_BUREAU"); !forced.isEmpty()) return forced == "sombre";
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    // Blocks the calling thread for up to 300 ms; an error or a timeout comes back as a message of
    // another type than ReplyMessage.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 300);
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
        // winId creates the native window if the widget has none yet, so the property can be set
        // before the window is shown.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), atom->atom, utf8->atom, 8,
                            uint32_t(std::strlen(value)), value);
        xcb_flush(c);
    }
    free(atom);
    free(utf8);
}

}  // namespace host
