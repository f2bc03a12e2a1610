#include "windowactivation.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<quint16>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

xcb_window_t firstRoot(xcb_connection_t* connection)
{
    const auto it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    return it.rem > 0 ? it.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

// The user-action time a launcher puts into a startup id ("..._TIME<number>").
quint32 startupTime(const QByteArray& token)
{
    const qsizetype at = token.lastIndexOf("_TIME");
    if (at < 0)
        return 0;
    bool ok = false;
    const quint32 time = token.mid(at + 5).toUInt(&ok);
    return ok ? time : 0;
}

// Tells the launcher that the start it announced is over, so its busy
// feedback ends: the startup-notification "remove" message in 20-byte pieces.
void endStartupFeedback(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window,
                        const QByteArray& startupId)
{
    const xcb_atom_t begin = internAtom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = internAtom(connection, "_NET_STARTUP_INFO");
    if (begin == XCB_ATOM_NONE || more == XCB_ATOM_NONE)
        return;
    QByteArray text = "remove: ID=\"" + startupId + "\"";
    text.append('\0');
    for (qsizetype offset = 0; offset < text.size(); offset += 20) {
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = window;
        event.type = offset == 0 ? begin : more;
        std::memcpy(event.data.data8, text.constData() + offset, qMin<qsizetype>(20, text.size() - offset));
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char*>(&event));
    }
}

void activateOnX11(QWindow* window, const QByteArray& token)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    const quint32 time = startupTime(token);
    if (!connection || time == 0) {
        window->requestActivate();
        return;
    }
    const xcb_window_t root = firstRoot(connection);
    const auto id = static_cast<xcb_window_t>(window->winId());
    endStartupFeedback(connection, root, id, token);
    // _NET_ACTIVE_WINDOW from an application (source 1) with the time of the
    // user's action, which window managers weigh against focus stealing.
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = internAtom(connection, "_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 1;
    event.data.data32[1] = time;
    event.data.data32[2] = XCB_WINDOW_NONE;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
}

} // namespace

QByteArray StartupActivationToken()
{
    const QByteArray wayland = CheckedActivationToken(qgetenv("XDG_ACTIVATION_TOKEN"));
    return wayland.isEmpty() ? CheckedActivationToken(qgetenv("DESKTOP_STARTUP_ID")) : wayland;
}

QByteArray CheckedActivationToken(const QByteArray& token)
{
    if (token.size() > 1024)
        return {};
    for (char c : token)
        if (c <= ' ' || c > '~' || c == '"' || c == '\\')
            return {};
    return token;
}

void ActivateWindowWithToken(QWindow* window, const QByteArray& token)
{
    if (!window)
        return;
    const QByteArray checked = CheckedActivationToken(token);
    const QString platform = QGuiApplication::platformName();
    if (!checked.isEmpty() && platform == QLatin1String("xcb")) {
        activateOnX11(window, checked);
        return;
    }
    // Qt's Wayland window hands this variable to the compositor with its
    // next activation request.
    if (!checked.isEmpty() && platform.startsWith(QLatin1String("wayland")))
        qputenv("XDG_ACTIVATION_TOKEN", checked);
    window->requestActivate();
}
