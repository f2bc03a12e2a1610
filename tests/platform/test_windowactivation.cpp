// The activation token a later start passes on to the running window.
#include <QWindow>
#include <gtest/gtest.h>

#include "windowactivation.h"

namespace {

void setOrUnset(const char* name, const QByteArray& value)
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

} // namespace

TEST(WindowActivation, TokenFromTheEnvironmentWaylandFirst)
{
    const QByteArray savedWayland = qgetenv("XDG_ACTIVATION_TOKEN");
    const QByteArray savedStartup = qgetenv("DESKTOP_STARTUP_ID");
    struct Case
    {
        QByteArray wayland;
        QByteArray startup;
        QByteArray token;
    };
    const Case cases[] = {
        {"wl-token", "host-1-2_TIME99", "wl-token"},
        {QByteArray(), "gnome-shell/app/1-0-host_TIME99", "gnome-shell/app/1-0-host_TIME99"},
        {"", "id_TIME5", "id_TIME5"},
        {"bad token", "id_TIME5", "id_TIME5"},     // not plain text: the next one is taken
        {QByteArray(), "id\"quoted", ""},
        {QByteArray(), QByteArray(1025, 'x'), ""}, // too long
        {QByteArray(), QByteArray(), ""},
    };
    for (const Case& c : cases) {
        setOrUnset("XDG_ACTIVATION_TOKEN", c.wayland);
        setOrUnset("DESKTOP_STARTUP_ID", c.startup);
        EXPECT_EQ(StartupActivationToken(), c.token) << c.wayland.constData() << " / " << c.startup.constData();
    }
    setOrUnset("XDG_ACTIVATION_TOKEN", savedWayland.isEmpty() ? QByteArray() : savedWayland);
    setOrUnset("DESKTOP_STARTUP_ID", savedStartup.isEmpty() ? QByteArray() : savedStartup);

    // Activation never fails hard, with or without a token or a window.
    QWindow window;
    window.show();
    ActivateWindowWithToken(&window, "id_TIME5");
    ActivateWindowWithToken(&window, {});
    ActivateWindowWithToken(nullptr, "id_TIME5");
}
