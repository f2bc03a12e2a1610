"""A minimal system tray for the test display (the freedesktop system tray
protocol over X11): it owns the tray selection of screen 0, announces
itself to the clients, and docks the icon windows they hand it. Prints
"ready" once the selection is its own; runs until it is ended.

    python3 fake_tray.py        (DISPLAY set)
"""

import ctypes
import os
import sys

CLIENT_MESSAGE = 33
SELECTION_CLEAR = 29
STRUCTURE_NOTIFY_MASK = 1 << 17
SYSTEM_TRAY_REQUEST_DOCK = 0


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("client", ClientMessage), ("pad", ctypes.c_long * 24)]


def main():
    xlib = ctypes.CDLL("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XCreateSimpleWindow.restype = ctypes.c_ulong
    xlib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                         ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                         ctypes.c_ulong]
    xlib.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
    xlib.XGetSelectionOwner.restype = ctypes.c_ulong
    xlib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                ctypes.POINTER(XEvent)]
    xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
    xlib.XReparentWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int]
    xlib.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xlib.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xlib.XFlush.argtypes = [ctypes.c_void_p]

    display = xlib.XOpenDisplay(os.environ["DISPLAY"].encode())
    if not display:
        sys.exit("cannot open the display")
    root = xlib.XDefaultRootWindow(display)
    selection = xlib.XInternAtom(display, b"_NET_SYSTEM_TRAY_S0", 0)
    opcode = xlib.XInternAtom(display, b"_NET_SYSTEM_TRAY_OPCODE", 0)
    manager = xlib.XInternAtom(display, b"MANAGER", 0)

    # The tray's own window, a strip in the screen's top right corner.
    tray = xlib.XCreateSimpleWindow(display, root, 1280 - 200, 0, 200, 24, 0, 0, 0x404040)
    xlib.XMapWindow(display, tray)
    xlib.XSetSelectionOwner(display, selection, tray, 0)
    xlib.XSync(display, 0)
    if xlib.XGetSelectionOwner(display, selection) != tray:
        sys.exit("another tray owns the selection")

    # The announcement clients wait for.
    event = XEvent()
    event.client.type = CLIENT_MESSAGE
    event.client.window = root
    event.client.message_type = manager
    event.client.format = 32
    event.client.data[0] = 0  # CurrentTime
    event.client.data[1] = selection
    event.client.data[2] = tray
    xlib.XSendEvent(display, root, 0, STRUCTURE_NOTIFY_MASK, ctypes.byref(event))
    xlib.XFlush(display)
    print("ready", flush=True)

    docked = 0
    while True:
        xlib.XNextEvent(display, ctypes.byref(event))
        if event.type == SELECTION_CLEAR:
            return
        if event.type == CLIENT_MESSAGE and event.client.message_type == opcode \
                and event.client.data[1] == SYSTEM_TRAY_REQUEST_DOCK:
            icon = event.client.data[2] & 0xFFFFFFFF
            xlib.XReparentWindow(display, icon, tray, docked * 24, 0)
            xlib.XMapRaised(display, icon)
            xlib.XFlush(display)
            docked += 1
            print(f"docked {icon:#x}", flush=True)


if __name__ == "__main__":
    main()
