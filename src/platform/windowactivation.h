#pragma once
// Bringing the running window to the front when a later start asks for it.
// Desktops that prevent focus stealing let a window take the focus only with
// the launcher's token of the user's action: XDG_ACTIVATION_TOKEN on Wayland,
// DESKTOP_STARTUP_ID (with its "_TIME" stamp) on X11. The later start reads
// its token and passes it over the instance socket.
#include <QByteArray>

class QWindow;

// This process's own activation token from its environment: XDG_ACTIVATION_TOKEN,
// else DESKTOP_STARTUP_ID. Read it before the application object exists, which
// takes the variables for its own first window. Empty when none is set or it
// is not plain text.
QByteArray StartupActivationToken();

// The token when it is plain printable text without blanks, quotes or
// backslashes and at most 1024 characters long; else empty.
QByteArray CheckedActivationToken(const QByteArray& token);

// Asks the desktop to activate the (shown) window, with the token when one is
// given. Where the desktop refuses, the window at most asks for attention.
void ActivateWindowWithToken(QWindow* window, const QByteArray& token);
