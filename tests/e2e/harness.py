"""Shared harness of the end-to-end flows.

A flow runs the built program the way a person (or a screen reader) does:
inside its own X display (Xvfb), its own session bus and accessibility bus,
with a fresh data folder; it finds widgets through AT-SPI by role and
accessible name, clicks and types with xdotool, and checks what the program
wrote to disk.

    from harness import Session, flow_main

    def run(session):
        app = session.start_app()
        session.find(app.root, "frame", "QV-Quorvane")
        ...

    if __name__ == "__main__":
        flow_main(run)

flow_main parses the command line (--program, --artifacts), runs the flow
inside a Session under a hard deadline, and on failure leaves a screenshot,
the accessibility tree, the program's output and the data folder's file list
in the artifacts folder. Whatever happens, every process the session started
is ended (by its process group) when the flow ends.
"""

import argparse
import ctypes
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

MAIN_CAPTION = "QV-Quorvane  7.1"
# Folder of the program's data below XDG_DATA_HOME.
DATA_SUBDIR = os.path.join("tulvek", "QV-Quorvane")

# Waits are generous: the flows run side by side with the whole suite on a
# machine that may be busy with more. A wait ends as soon as its condition
# holds, so a long limit costs nothing when things go well.
DEFAULT_TIMEOUT = 30.0
# One attempt of a step that is repeated when its effect does not show.
STEP_TIMEOUT = 10.0
STEP_ATTEMPTS = 3
# A flow that runs longer than this is stopped and fails with its artifacts
# (ctest's own TIMEOUT lies above it, so the clean-up still runs).
FLOW_DEADLINE = 240
# How far the X window of a popup may reach past the accessible node that
# stands for it (a combo box's list lies inside its popup's frame).
WINDOW_MARGIN = 8


class FlowFailure(AssertionError):
    pass


class FlowTimeout(BaseException):
    """The flow's deadline; passes through the "not yet" handlers of the
    polling loops."""


def check(condition, message):
    if not condition:
        raise FlowFailure(message)


def poll(what, probe, timeout=DEFAULT_TIMEOUT, interval=0.1):
    """Calls probe until it returns something true; that value is returned.
    Raises FlowFailure naming `what` after `timeout` seconds. Exceptions of
    the probe count as "not yet" (the accessibility tree changes under it)."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = probe()
            if value:
                return value
        except FlowFailure:
            raise
        except Exception as error:  # noqa: BLE001 - objects vanish while the tree changes
            last_error = error
        if time.monotonic() > deadline:
            detail = f" (last error: {last_error!r})" if last_error else ""
            raise FlowFailure(f"timed out after {timeout:.0f} s waiting for {what}{detail}")
        time.sleep(interval)


# ---------------------------------------------------------------------------
# Child processes
# ---------------------------------------------------------------------------

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def _child_setup():
    # Own process group (ended as a whole), and killed by the kernel should
    # the harness itself be killed (ctest's timeout).
    os.setpgid(0, 0)
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


def _end_group(process, grace=5.0):
    """Ends a process started with _child_setup and its group: SIGTERM, then
    SIGKILL after `grace` seconds."""
    if process is None:
        return
    try:
        pgid = process.pid
        if process.poll() is None:
            os.killpg(pgid, signal.SIGTERM)
            try:
                process.wait(grace)
            except subprocess.TimeoutExpired:
                pass
        # Whatever is left of the group (helpers the process started).
        try:
            os.killpg(pgid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait(5)
    except (ProcessLookupError, ChildProcessError, subprocess.TimeoutExpired):
        pass


# A watchman in a process group of its own: should the harness be killed
# before its clean-up (ctest's timeout), the watchman sees its input close
# and ends the process groups the harness had started (helpers of helpers,
# like the accessibility bus's own daemon, escape the death signal), and
# removes the session's folder. A harness that cleans up itself says "done".
_WATCHMAN = r"""
import os, shutil, signal, sys
groups, root = [], None
for line in sys.stdin:
    word, _, value = line.strip().partition(" ")
    if word == "done":
        sys.exit(0)
    if word == "group":
        groups.append(int(value))
    elif word == "root":
        root = value
for group in groups:
    try:
        os.killpg(group, signal.SIGKILL)
    except OSError:
        pass
if root:
    shutil.rmtree(root, ignore_errors=True)
"""


def _require_tools():
    missing = [tool for tool in ("Xvfb", "dbus-daemon", "dbus-send", "xdotool", "xwininfo", "xmessage", "import")
               if shutil.which(tool) is None]
    for path in ("/usr/libexec/at-spi-bus-launcher",):
        if not os.access(path, os.X_OK):
            missing.append(path)
    if missing:
        raise FlowFailure("missing tools for the end-to-end tests (scripts/bootstrap.sh installs them): "
                          + ", ".join(missing))


# ---------------------------------------------------------------------------
# The accessibility side
# ---------------------------------------------------------------------------

Atspi = None


def _import_atspi():
    """Imports the AT-SPI bindings once the session's buses are set in the
    environment (the library reads them at its first use)."""
    global Atspi
    if Atspi is None:
        try:
            import pyatspi  # noqa: F401 - Debian's python3-pyatspi, which brings the bindings
            import gi
            gi.require_version("Atspi", "2.0")
            from gi.repository import Atspi as atspi_module
        except (ImportError, ValueError) as error:
            raise FlowFailure(f"python3-pyatspi is missing (scripts/bootstrap.sh installs it): {error}")
        Atspi = atspi_module
    return Atspi


def role_of(node):
    return node.get_role_name()


def name_of(node):
    return node.get_name() or ""


def children_of(node):
    count = node.get_child_count()
    result = []
    for index in range(count):
        child = node.get_child_at_index(index)
        if child is not None:
            result.append(child)
    return result


def states_of(node):
    state_set = node.get_state_set()
    return {state.value_nick for state in state_set.get_states()}


def has_state(node, state):
    return state in states_of(node)


def text_of(node):
    """The whole text of a node with the Text interface."""
    text = node.get_text_iface()
    if text is None:
        return None
    return text.get_text(0, text.get_character_count())


def extents_of(node):
    component = node.get_component_iface()
    check(component is not None, f"{describe(node)} has no position on the screen")
    rect = component.get_extents(Atspi.CoordType.SCREEN)
    return rect.x, rect.y, rect.width, rect.height


def window_node(node):
    """The accessible node that stands for the X window showing node: a popup
    menu, the list of a combo box's popup, or a top-level window (a child of
    the application node)."""
    current = node
    while True:
        parent = current.get_parent()
        if parent is None or role_of(parent) == "application":
            return current
        role = role_of(current)
        if role == "popup menu" or (role == "list" and role_of(parent) == "combo box"):
            return current
        current = parent


def describe(node):
    try:
        return f"{role_of(node)} {name_of(node)!r}"
    except Exception:  # noqa: BLE001
        return "<gone>"


def _matches(node, role, name):
    if role is not None and role_of(node) != role:
        return False
    if name is None:
        return True
    node_name = name_of(node)
    if callable(name):
        return name(node_name)
    return node_name == name


def find_all(root, role=None, name=None, max_depth=40, showing_only=False):
    """All nodes below root (breadth first) with that role name (as AT-SPI
    spells it: "push button", "page tab", "table cell", ...) and accessible
    name (a string compared exactly, or a predicate on the name)."""
    found = []
    level = [(root, 0)]
    while level:
        next_level = []
        for node, depth in level:
            try:
                if node is not root and _matches(node, role, name):
                    if not showing_only or has_state(node, "showing"):
                        found.append(node)
                if depth < max_depth:
                    next_level.extend((child, depth + 1) for child in children_of(node))
            except Exception:  # noqa: BLE001 - a node that went away meanwhile
                continue
        level = next_level
    return found


def dump_tree(root, out, depth=0, max_depth=40):
    try:
        line = f"{'  ' * depth}{role_of(root)} {name_of(root)!r}"
        states = sorted(states_of(root) & {"focused", "active", "showing", "selected", "checked", "visible"})
        if states:
            line += " [" + ",".join(states) + "]"
        text = None
        if role_of(root) in ("text", "paragraph", "entry", "spin button"):
            text = text_of(root)
        if text:
            line += f" text={text[:120]!r}"
        out.write(line + "\n")
        if depth < max_depth:
            for child in children_of(root):
                dump_tree(child, out, depth + 1, max_depth)
    except Exception as error:  # noqa: BLE001
        out.write(f"{'  ' * depth}<error {error!r}>\n")


# ---------------------------------------------------------------------------
# The program under test
# ---------------------------------------------------------------------------


class App:
    """One run of the program."""

    def __init__(self, session, process, log_path):
        self.session = session
        self.process = process
        self.log_path = log_path
        self._root = None

    @property
    def pid(self):
        return self.process.pid

    def running(self):
        return self.process.poll() is None

    @property
    def root(self):
        """The program's application node on the accessibility bus (waits
        until the program has registered)."""
        if self._root is not None:
            return self._root
        atspi = _import_atspi()

        def probe():
            desktop = atspi.get_desktop(0)
            for app in children_of(desktop):
                if app.get_process_id() == self.pid:
                    # Ask the program each time instead of a cache that only
                    # events would keep up to date.
                    app.set_cache_mask(atspi.Cache.NONE)
                    return app
            return None

        self._root = poll(f"the program (pid {self.pid}) on the accessibility bus", probe, timeout=60)
        return self._root

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise FlowFailure(f"the program (pid {self.pid}) did not end within {timeout:.0f} s")

    def terminate(self, timeout=DEFAULT_TIMEOUT):
        """SIGTERM, as the session manager sends it; returns the exit code."""
        if self.running():
            os.kill(self.pid, signal.SIGTERM)
        return self.wait_exit(timeout)

    def log(self):
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as log:
                return log.read()
        except OSError:
            return ""

    # -- windows of the program (X side) --------------------------------------

    def x_windows(self, name=None):
        """Mapped X windows of the program, optionally only those with that
        exact caption (or a caption the predicate accepts)."""
        args = ["search", "--onlyvisible", "--pid", str(self.pid), "--name"]
        # xdotool's search ignores case and looks at more than the caption:
        # it narrows the list, the caption itself decides.
        args.append("^" + _regex_escape(name) + "$" if isinstance(name, str) else "")
        result = self.session.xdotool(*args, check=False)
        windows = [int(line) for line in result.stdout.split()]
        if isinstance(name, str):
            windows = [w for w in windows if self.session.window_caption(w) == name]
        elif callable(name):
            windows = [w for w in windows if name(self.session.window_caption(w))]
        return windows


class _XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("client", _XClientMessage), ("pad", ctypes.c_long * 24)]


def send_wm_delete_window(display, window):
    """Sends the window the WM_DELETE_WINDOW message that a window manager
    sends when the title bar's close button is pressed (there is no window
    manager on the test display)."""
    xlib = ctypes.CDLL("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                ctypes.POINTER(_XEvent)]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = xlib.XOpenDisplay(display.encode())
    check(connection, f"cannot open the display {display}")
    try:
        event = _XEvent()
        event.client.type = 33  # ClientMessage
        event.client.send_event = 1
        event.client.display = connection
        event.client.window = window
        event.client.message_type = xlib.XInternAtom(connection, b"WM_PROTOCOLS", 0)
        event.client.format = 32
        event.client.data[0] = xlib.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
        event.client.data[1] = 0  # CurrentTime
        check(xlib.XSendEvent(connection, window, 0, 0, ctypes.byref(event)) != 0, "XSendEvent failed")
        xlib.XFlush(connection)
    finally:
        xlib.XCloseDisplay(connection)


def _regex_escape(text):
    return "".join("\\" + c if c in r".^$*+?()[]{}|\\" else c for c in text)


class Session:
    """An X display, a session bus with the accessibility bus, and a fresh
    data folder; the program runs inside as often as a flow starts it."""

    def __init__(self, program, artifacts):
        self.program = os.path.abspath(program)
        self.artifacts = os.path.abspath(artifacts)
        self.root = tempfile.mkdtemp(prefix="qv-e2e-")
        self.data_home = os.path.join(self.root, "data")
        self.config_home = os.path.join(self.root, "config")
        self.runtime_dir = os.path.join(self.root, "runtime")
        self.home = os.path.join(self.root, "home")
        for folder in (self.data_home, self.config_home, self.runtime_dir, self.home):
            os.makedirs(folder, mode=0o700)
        os.chmod(self.runtime_dir, 0o700)
        self.display = None
        self._xvfb = None
        self.bus_address = None
        self._root_window = None
        self._processes = []
        self._watchman = subprocess.Popen([sys.executable, "-c", _WATCHMAN], stdin=subprocess.PIPE,
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                          start_new_session=True)
        self._tell_watchman(f"root {self.root}")
        self.apps = []
        self._app_count = 0

    # -- the program's folders --------------------------------------------------

    @property
    def data_dir(self):
        return os.path.join(self.data_home, DATA_SUBDIR)

    @property
    def notes_dir(self):
        return os.path.join(self.data_dir, "notes")

    @property
    def config_dir(self):
        return os.path.join(self.data_dir, "config")

    def note_path(self, name):
        return os.path.join(self.notes_dir, name)

    def config_path(self, name):
        return os.path.join(self.config_dir, name)

    def files_matching(self, pattern):
        """Files of the data folder (any depth) whose name matches the glob
        pattern: ".qvsave-*" are the safe write's temporaries, "*.tmp" beside a
        note its lock while it is open."""
        return sorted(glob.glob(os.path.join(self.data_dir, "**", pattern), recursive=True, include_hidden=True))

    def write_config(self, name, text):
        """Writes a file of the config folder (CR LF line ends) before a start."""
        os.makedirs(self.config_dir, exist_ok=True)
        with open(self.config_path(name), "wb") as out:
            out.write(text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8"))

    def set_ini(self, section, key, value, name="quorvane.ini"):
        """Sets one key of an ini file of the config folder before a start,
        keeping the rest of the file (CR LF line ends, as the program writes)."""
        path = self.config_path(name)
        lines = []
        if os.path.exists(path):
            lines = read_text(path).splitlines()
        entry = f"{key}={value}"

        def is_header(line):
            line = line.strip()
            return line.startswith("[") and line.endswith("]")

        header = next((i for i, line in enumerate(lines) if line.strip().lower() == f"[{section.lower()}]"), None)
        if header is None:
            lines += [f"[{section}]", entry]
        else:
            end = next((i for i in range(header + 1, len(lines)) if is_header(lines[i])), len(lines))
            existing = next((i for i in range(header + 1, end)
                             if lines[i].split("=", 1)[0].strip().lower() == key.lower()), None)
            if existing is None:
                lines.insert(header + 1, entry)
            else:
                lines[existing] = entry
        self.write_config(name, "\n".join(lines) + "\n")

    # -- start and end ---------------------------------------------------------------

    def _spawn(self, args, log_name, env=None, pass_fds=()):
        log = open(os.path.join(self.artifacts, log_name), "ab")
        process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                   env=env or self.env(), pass_fds=pass_fds, preexec_fn=_child_setup)
        log.close()
        self._processes.append(process)
        self._tell_watchman(f"group {process.pid}")
        return process

    def _tell_watchman(self, line):
        if self._watchman is not None:
            try:
                self._watchman.stdin.write((line + "\n").encode())
                self._watchman.stdin.flush()
            except OSError:
                pass

    def spawn_helper(self, args, log_name):
        """Another program on the test display (ended with the session)."""
        return self._spawn(args, log_name)

    def start_tray(self):
        """A system tray on the test display (fake_tray.py); the program finds
        it at its start."""
        log_name = "tray.log"
        self._spawn([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "fake_tray.py")],
                    log_name)
        log_path = os.path.join(self.artifacts, log_name)
        poll("the system tray", lambda: "ready" in read_text(log_path) or _fail_if_ended_process(
            self._processes[-1], "the system tray", log_path), timeout=30)
        return log_path

    def env(self):
        env = {key: value for key, value in os.environ.items()
               if not key.startswith(("XDG_", "DBUS_", "AT_SPI", "QT_", "WAYLAND", "DESKTOP_STARTUP"))}
        env.update({
            "DISPLAY": self.display or "",
            "HOME": self.home,
            "XDG_DATA_HOME": self.data_home,
            "XDG_CONFIG_HOME": self.config_home,
            "XDG_RUNTIME_DIR": self.runtime_dir,
            "XDG_SESSION_TYPE": "x11",
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "NO_AT_BRIDGE": "0",
            "LC_ALL": "C.UTF-8",
            "TZ": "UTC",
        })
        if self.bus_address:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        return env

    def _read_line_from(self, process, read_fd, what, timeout=60):
        deadline = time.monotonic() + timeout
        data = b""
        os.set_blocking(read_fd, False)
        while b"\n" not in data:
            try:
                chunk = os.read(read_fd, 256)
                if chunk:
                    data += chunk
                    continue
                if process.poll() is not None:
                    break
            except BlockingIOError:
                pass
            if process.poll() is not None and not data:
                raise FlowFailure(f"{what} ended at its start (exit code {process.returncode})")
            if time.monotonic() > deadline:
                raise FlowFailure(f"{what} did not start within {timeout} s")
            time.sleep(0.02)
        os.close(read_fd)
        return data.split(b"\n", 1)[0].decode().strip()

    def start(self):
        _require_tools()
        os.makedirs(self.artifacts, exist_ok=True)
        # A display number the X server picks itself among the free ones, so
        # flows run side by side.
        read_fd, write_fd = os.pipe()
        xvfb = self._spawn(["Xvfb", "-displayfd", str(write_fd), "-nolisten", "tcp", "-noreset",
                            "-screen", "0", "1280x1024x24"], "xvfb.log", env=dict(os.environ),
                           pass_fds=(write_fd,))
        os.close(write_fd)
        self.display = ":" + self._read_line_from(xvfb, read_fd, "Xvfb")
        self._xvfb = xvfb

        # The session bus, private to this flow.
        read_fd, write_fd = os.pipe()
        self._spawn(["dbus-daemon", "--session", "--nofork", f"--print-address={write_fd}"], "dbus.log",
                    env=self.env(), pass_fds=(write_fd,))
        os.close(write_fd)
        self.bus_address = self._read_line_from(self._processes[-1], read_fd, "dbus-daemon")

        # The accessibility bus beside it (its registry daemon starts on demand).
        self._spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], "atspi.log")
        os.environ.update({key: value for key, value in self.env().items()
                           if key in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS")})
        atspi = _import_atspi()
        poll("the accessibility bus", lambda: atspi.get_desktop(0) is not None and self._a11y_bus_up(),
             timeout=60)

    def kill_display(self):
        """Ends the X server at once, as when it crashes or a remote session
        drops; the accessibility tree goes with it."""
        _end_group(self._xvfb, grace=0)

    def _a11y_bus_up(self):
        result = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                                 "/org/a11y/bus", "org.a11y.Bus.GetAddress"], env=self.env(),
                                capture_output=True, text=True, timeout=30)
        return result.returncode == 0 and "unix:" in result.stdout

    def start_app(self, *args, wait_window=True, extra_env=None):
        """Starts the program with these arguments. With wait_window the call
        returns once the main window is on the screen and the program on the
        accessibility bus."""
        self._app_count += 1
        log_path = os.path.join(self.artifacts, f"program-{self._app_count}.log")
        env = self.env()
        if extra_env:
            env.update(extra_env)
        process = self._spawn([self.program, *args], os.path.basename(log_path), env=env)
        app = App(self, process, log_path)
        self.apps.append(app)
        if wait_window:
            poll("the main window", lambda: app.x_windows(MAIN_CAPTION) or _fail_if_ended(app), timeout=60)
            app.root  # noqa: B018 - waits for the accessibility registration
        return app

    def close(self):
        # The program first (it saves on SIGTERM), then the rest in the
        # reverse order of their start.
        app_processes = [app.process for app in self.apps]
        for process in app_processes:
            _end_group(process, grace=10)
        for process in reversed(self._processes):
            if process not in app_processes:
                _end_group(process)
        self._processes.clear()
        shutil.rmtree(self.root, ignore_errors=True)
        if self._watchman is not None:
            self._tell_watchman("done")
            try:
                self._watchman.stdin.close()
                self._watchman.wait(5)
            except (OSError, subprocess.TimeoutExpired):
                pass
            self._watchman = None

    # -- input -----------------------------------------------------------------------

    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *map(str, args)], env=self.env(), capture_output=True, text=True,
                                timeout=60)
        if check and result.returncode != 0:
            raise FlowFailure(f"xdotool {' '.join(map(str, args))} failed: {result.stderr.strip()}")
        return result

    def window_geometry(self, window):
        """(x, y, width, height) of the X window, or None once it is gone."""
        result = self.xdotool("getwindowgeometry", "--shell", window, check=False)
        values = dict(line.split("=", 1) for line in result.stdout.split() if "=" in line)
        try:
            return tuple(int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))
        except (KeyError, ValueError):
            return None

    def window_shows(self, window, node):
        """Whether the X window is the one that shows the node's window (see
        window_node): it covers the node's rectangle and reaches at most
        WINDOW_MARGIN past each side of it. A popup that is not mapped yet
        leaves the window below it, which is far larger."""
        geometry = self.window_geometry(window) if window else None
        if not geometry:
            return False
        wx, wy, ww, wh = geometry
        x, y, w, h = extents_of(window_node(node))
        margins = (x - wx, y - wy, wx + ww - (x + w), wy + wh - (y + h))
        return all(0 <= margin <= WINDOW_MARGIN for margin in margins)

    def pointer(self):
        """(x, y, window under the pointer)."""
        result = self.xdotool("getmouselocation", "--shell", check=False)
        values = dict(line.split("=", 1) for line in result.stdout.split() if "=" in line)
        try:
            return int(values["X"]), int(values["Y"]), int(values["WINDOW"])
        except (KeyError, ValueError):
            return None, None, None

    def click(self, node, button=1, double=False, timeout=DEFAULT_TIMEOUT):
        """A mouse click in the middle of the node, as a person does it. The
        click waits until the node has its place on the screen and the window
        that shows it is mapped and lies under the pointer there: a popup menu
        is "showing" for the program before the X server has mapped it, and a
        click sent then lands on the window below."""
        def pointer_on_node():
            x, y, width, height = extents_of(node)
            if width <= 0 or height <= 0:
                return None
            target = (x + width // 2, y + height // 2)
            px, py, _ = self.pointer()
            if (px, py) != target:
                self.xdotool("mousemove", "--sync", *target)
            px, py, window = self.pointer()
            # The node must not have moved meanwhile (a popup placed late).
            return (px, py) == target and self.window_shows(window, node) and extents_of(node) == (x, y, width, height)

        poll(f"{describe(node)} under the pointer", pointer_on_node, timeout=timeout)
        self.xdotool("click", "--repeat", 2 if double else 1, button)

    def has_keyboard(self, node):
        """Whether keys typed now reach the node: it has the focus inside the
        program, and its window has the X input focus."""
        return has_state(node, "focused") and self.window_shows(self.focused_x_window(), node)

    def root_window(self):
        if self._root_window is None:
            result = subprocess.run(["xwininfo", "-root"], env=self.env(), capture_output=True, text=True,
                                    timeout=60)
            match = re.search(r"Window id: (0x[0-9a-f]+)", result.stdout)
            check(match, f"xwininfo -root failed: {result.stderr.strip()}")
            self._root_window = int(match.group(1), 16)
        return self._root_window

    def _claim_lost_focus(self, node):
        """When the X input focus belongs to no window (it falls back to the
        root when the window that had it goes away, like the short-lived
        window of the unattended backup after the start), gives it to the
        node's window, as a window manager would: the test display has none.
        The program then gives the focus back to the widget that had it in
        that window. True when it did."""
        if self.focused_x_window() not in (None, 0, 1, self.root_window()):
            return False
        window = next((w for w in self.stacking_order() if self.window_shows(w, node)), None)
        if window is None:
            return False
        self.xdotool("windowfocus", "--sync", window, check=False)
        return True

    def _keyboard_ready(self, node):
        if self.has_keyboard(node):
            return True
        self._claim_lost_focus(node)
        return False

    def _keyboard_report(self, node):
        try:
            window = self.focused_x_window()
            return (f"focused in the program: {has_state(node, 'focused')}, X input focus on window {window} "
                    f"{self.window_geometry(window) if window else None}, the node's window at "
                    f"{extents_of(window_node(node))}, text {text_of(node)!r}")
        except Exception as error:  # noqa: BLE001 - the report must not hide the failure
            return f"(no report: {error!r})"

    def focus(self, node):
        """Gives the node the keyboard focus (a click, unless it has it) and
        waits until keys reach it (has_keyboard). A click whose focus does not
        come is repeated, up to STEP_ATTEMPTS clicks."""
        for _attempt in range(STEP_ATTEMPTS):
            if self._keyboard_ready(node):
                return
            self.click(node)
            try:
                poll(f"the keyboard focus on {describe(node)}", lambda: self._keyboard_ready(node), timeout=STEP_TIMEOUT)
                return
            except FlowFailure:
                pass
        raise FlowFailure(f"{describe(node)} did not get the keyboard focus after {STEP_ATTEMPTS} clicks: "
                          + self._keyboard_report(node))

    def _wait_keyboard(self, node):
        if node is not None:
            try:
                poll(f"the keyboard focus on {describe(node)}", lambda: self._keyboard_ready(node))
            except FlowFailure as failure:
                raise FlowFailure(f"{failure}: {self._keyboard_report(node)}") from None

    def type_text(self, text, into=None):
        """Types text by keys. With `into`, first waits until keys reach that node."""
        self._wait_keyboard(into)
        self.xdotool("type", "--delay", 20, text)

    def key(self, *keys, into=None):
        """Presses keys (xdotool names). With `into`, first waits until keys reach that node."""
        self._wait_keyboard(into)
        self.xdotool("key", "--delay", 30, *keys)

    def set_text(self, node, text):
        """Puts text into an editable field through its accessibility interface
        (for steps that do not test the keys themselves) and waits until the
        field shows it; repeated up to STEP_ATTEMPTS times."""
        for _attempt in range(STEP_ATTEMPTS):
            node.set_text_contents(text)
            try:
                poll(f"{text!r} in {describe(node)}", lambda: text_of(node) == text, timeout=STEP_TIMEOUT)
                return
            except FlowFailure:
                pass
        raise FlowFailure(f"{describe(node)} does not show {text!r} after {STEP_ATTEMPTS} attempts: "
                          f"it shows {text_of(node)!r}")

    def set_value(self, node, value):
        """Sets the value of a spin box or slider through its accessibility
        interface and waits until it holds it; repeated up to STEP_ATTEMPTS times."""
        for _attempt in range(STEP_ATTEMPTS):
            node.set_current_value(value)
            try:
                poll(f"the value {value} in {describe(node)}", lambda: node.get_current_value() == value,
                     timeout=STEP_TIMEOUT)
                return
            except FlowFailure:
                pass
        raise FlowFailure(f"{describe(node)} does not hold {value} after {STEP_ATTEMPTS} attempts: "
                          f"it holds {node.get_current_value()!r}")

    def type_into(self, node, text, shown=None):
        """Types text into an empty field by keys, as a person does, and waits
        until it shows (`shown`: a predicate without arguments; by default the
        field's text equals text). Before each attempt keys reach the field
        (focus); an attempt whose effect does not show is undone (the field
        emptied through its accessibility interface) and repeated, up to
        STEP_ATTEMPTS times."""
        shown = shown or (lambda: text_of(node) == text)
        for attempt in range(STEP_ATTEMPTS):
            if attempt:
                # Emptied by its length: a password field shows no text.
                node.set_text_contents("")
                poll(f"{describe(node)} emptied", lambda: node.get_character_count() == 0, timeout=STEP_TIMEOUT)
            self.focus(node)
            self.type_text(text, into=node)
            try:
                poll(f"{text!r} typed into {describe(node)}", shown, timeout=STEP_TIMEOUT)
                return
            except FlowFailure:
                pass
        raise FlowFailure(f"typing {text!r} into {describe(node)} did not show after {STEP_ATTEMPTS} attempts: "
                          + self._keyboard_report(node))

    def click_until(self, node, what, probe):
        """Clicks the node and waits for its effect (probe returns something
        true, which is returned); a click whose effect does not show is
        repeated, up to STEP_ATTEMPTS times. For clicks that do no harm when
        repeated (a page chosen, a tab selected)."""
        for attempt in range(STEP_ATTEMPTS):
            self.click(node)
            try:
                return poll(what, probe, timeout=STEP_TIMEOUT)
            except FlowFailure:
                if attempt == STEP_ATTEMPTS - 1:
                    raise

    def close_dialog(self, dialog, button_name):
        """Clicks the dialog's button (OK, Cancel, Close) and waits until the
        dialog goes; the click is repeated when it does not take (a window of
        the program that was modal for a moment swallowed it), up to
        STEP_ATTEMPTS times."""
        button = self.find(dialog, "push button", button_name)
        self.click_until(button, f"the dialog to go after {button_name!r}", lambda: not has_state(dialog, "showing"))

    def keyboard_ready(self, node):
        """has_keyboard, after the input focus was given back to the node's
        window should nobody hold it (see _claim_lost_focus)."""
        return self._keyboard_ready(node)

    def show_module(self, frame, name):
        """Chooses the module through its button of the navigation bar and
        returns its page once it shows."""
        button = self.find(self.find(frame, "filler", "Navigation bar"), "check box", name)
        return self.click_until(button, f"the page {name!r}", lambda: self.find_optional(frame, "filler", name))

    def choose_in_combo(self, combo, item_name, chosen):
        """Opens the combo box's list, clicks the item and waits until the
        choice shows (chosen: a predicate without arguments). The list is
        opened again when it closed before the click took (the program may
        move the input focus meanwhile), up to STEP_ATTEMPTS times."""
        for attempt in range(STEP_ATTEMPTS):
            try:
                # The items count as showing while the list is closed: the
                # list is open when its popup window is on the screen.
                item = self.find(combo, "list item", item_name, timeout=STEP_TIMEOUT)
                if not any(self.window_shows(window, item) for window in self.stacking_order()):
                    self.click(combo, timeout=STEP_TIMEOUT)
                self.click(item, timeout=STEP_TIMEOUT)
                return poll(f"{item_name!r} chosen", chosen, timeout=STEP_TIMEOUT)
            except FlowFailure:
                if attempt == STEP_ATTEMPTS - 1:
                    raise

    def choose_menu_item(self, menu_bar, menu_name, item_name):
        """Opens the menu of the menu bar and clicks its item (a name, or a
        predicate on the name). The menu is opened again when the item does
        not come on the screen (a popup the program closed again at once),
        up to STEP_ATTEMPTS times."""
        menu = self.find(menu_bar, "menu item", menu_name, max_depth=1)
        for attempt in range(STEP_ATTEMPTS):
            self.click(menu)
            try:
                item = self.find(menu, "menu item", item_name, timeout=STEP_TIMEOUT)
                self.click(item, timeout=STEP_TIMEOUT)
                return
            except FlowFailure:
                if attempt == STEP_ATTEMPTS - 1:
                    raise

    def open_note(self, app, name="Hello"):
        """Clicks the note in the tree; returns the main window, the tree and the note's editor."""
        frame = self.find(app.root, "frame", "QV-Quorvane")
        tree = self.find(frame, "tree", "Note tree")
        self.click(self.find(tree, "table cell", name))
        return frame, tree, self.find(frame, "text", "Note text")

    def append_line(self, editor, line):
        """Types the line by keys as a new paragraph at the end of the note and
        waits until the editor shows it. Should the input focus go away while
        the keys run (a short-lived window of the program took it and let it
        fall to the root window), the focus comes back, the caret goes to the
        end again and only the keys still missing are typed, up to
        STEP_ATTEMPTS times; text that is no part of the line fails the flow."""
        def last_paragraph():
            return (text_of(editor) or "").rsplit("\n", 1)[-1]

        paragraphs = (text_of(editor) or "").count("\n")
        for _attempt in range(STEP_ATTEMPTS):
            self.focus(editor)
            self.key("ctrl+End", "Return", into=editor)
            try:
                poll("a new paragraph at the end of the note",
                     lambda: (text_of(editor) or "").count("\n") > paragraphs and not last_paragraph(),
                     timeout=STEP_TIMEOUT)
                break
            except FlowFailure:
                pass
        else:
            raise FlowFailure(f"no new paragraph at the end of the note: {self._keyboard_report(editor)}")
        missing = line
        for _attempt in range(STEP_ATTEMPTS):
            self.type_text(missing, into=editor)
            try:
                poll("the typed line in the editor", lambda: last_paragraph() == line, timeout=STEP_TIMEOUT)
                return
            except FlowFailure:
                typed = last_paragraph()
                self.focus(editor)
                if line.startswith(typed):
                    missing = line[len(typed):]
                    self.key("ctrl+End", into=editor)
                else:
                    # Keys lost in the middle: the new paragraph typed anew.
                    missing = line
                    self.key("ctrl+End", "shift+Home", into=editor)
        raise FlowFailure(f"the line {line!r} did not show in the editor: {self._keyboard_report(editor)}")

    def press_until(self, node, keys, what, probe):
        """Presses keys (a tuple of xdotool names) once they reach the node,
        and waits for their effect (probe); pressed again when the effect does
        not show, up to STEP_ATTEMPTS times. For keys that do no harm when
        repeated after their effect failed to come (Return in a file dialog)."""
        for attempt in range(STEP_ATTEMPTS):
            self.focus(node)
            self.key(*keys, into=node)
            try:
                return poll(what, probe, timeout=STEP_TIMEOUT)
            except FlowFailure:
                if attempt == STEP_ATTEMPTS - 1:
                    raise

    def window_viewable(self, window):
        """Whether the X window is mapped and all its ancestors too."""
        result = subprocess.run(["xwininfo", "-id", str(window)], env=self.env(), capture_output=True, text=True,
                                timeout=60)
        return result.returncode == 0 and "IsViewable" in result.stdout

    def window_caption(self, window):
        return self.xdotool("getwindowname", window, check=False).stdout.rstrip("\n")

    def focused_x_window(self):
        result = self.xdotool("getwindowfocus", "-f", check=False)
        try:
            return int(result.stdout.strip())
        except ValueError:
            return None

    def stacking_order(self):
        """Top-level X windows that are mapped, top-most first."""
        result = subprocess.run(["xwininfo", "-root", "-children"], env=self.env(), capture_output=True,
                                text=True, timeout=60)
        check(result.returncode == 0, f"xwininfo failed: {result.stderr.strip()}")
        windows = []
        for line in result.stdout.splitlines():
            parts = line.split()
            if parts and parts[0].startswith("0x"):
                windows.append(int(parts[0], 16))
        return [window for window in windows if self.window_viewable(window)]

    def system_tray_present(self):
        """Whether a system tray (the owner of the tray selection) runs on the display."""
        xlib = ctypes.CDLL("libX11.so.6")
        xlib.XOpenDisplay.restype = ctypes.c_void_p
        xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        xlib.XInternAtom.restype = ctypes.c_ulong
        xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        xlib.XGetSelectionOwner.restype = ctypes.c_ulong
        xlib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        connection = xlib.XOpenDisplay(self.display.encode())
        check(connection, f"cannot open the display {self.display}")
        try:
            return xlib.XGetSelectionOwner(connection, xlib.XInternAtom(connection, b"_NET_SYSTEM_TRAY_S0", 0)) != 0
        finally:
            xlib.XCloseDisplay(connection)

    def close_window(self, window):
        """The title bar's close button."""
        send_wm_delete_window(self.display, window)

    # -- finding --------------------------------------------------------------

    def find(self, root, role=None, name=None, timeout=DEFAULT_TIMEOUT, showing=True, max_depth=40):
        """Waits for the node with that role and name below root and returns
        it; with `showing` only nodes on the screen count, with max_depth 1
        only root's children. Fails when none appears in time, or more than
        one does."""
        label = f"{role or 'node'} {name!r}" if not callable(name) else f"{role or 'node'} (matching name)"

        def probe():
            found = find_all(root, role, name, max_depth=max_depth, showing_only=showing)
            if len(found) > 1:
                raise FlowFailure(f"{len(found)} nodes match {label}: " + ", ".join(describe(n) for n in found))
            return found[0] if found else None

        return poll(label, probe, timeout=timeout)

    @staticmethod
    def find_all(root, role=None, name=None, showing=True, max_depth=40):
        return find_all(root, role, name, max_depth=max_depth, showing_only=showing)

    def find_optional(self, root, role=None, name=None, showing=True):
        found = find_all(root, role, name, showing_only=showing)
        return found[0] if found else None

    # -- diagnostics -------------------------------------------------------------------

    def save_diagnostics(self, reason):
        os.makedirs(self.artifacts, exist_ok=True)
        with open(os.path.join(self.artifacts, "failure.txt"), "w", encoding="utf-8") as out:
            out.write(reason)
        if self.display:
            subprocess.run(["import", "-window", "root", "-display", self.display,
                            os.path.join(self.artifacts, "screenshot.png")], env=self.env(),
                           capture_output=True, timeout=30)
        if Atspi is not None:
            with open(os.path.join(self.artifacts, "accessibility-tree.txt"), "w", encoding="utf-8") as out:
                for app in self.apps:
                    out.write(f"== program pid {app.pid} (running: {app.running()})\n")
                    if app.running() and app._root is not None:
                        dump_tree(app._root, out)
        with open(os.path.join(self.artifacts, "files.txt"), "w", encoding="utf-8") as out:
            for folder, _dirs, files in os.walk(self.root):
                for name in sorted(files):
                    path = os.path.join(folder, name)
                    try:
                        size = os.path.getsize(path)
                    except OSError:
                        size = -1
                    out.write(f"{os.path.relpath(path, self.root)}\t{size}\n")
        # The data folder itself, for a look at the files the program wrote.
        if os.path.isdir(self.data_dir):
            target = os.path.join(self.artifacts, "data")
            shutil.rmtree(target, ignore_errors=True)
            shutil.copytree(self.data_dir, target, symlinks=True, ignore_dangling_symlinks=True)


def _fail_if_ended_process(process, what, log_path):
    if process.poll() is not None:
        raise FlowFailure(f"{what} ended with exit code {process.returncode}:\n{read_text(log_path)[-2000:]}")
    return None


def _fail_if_ended(app):
    if not app.running():
        raise FlowFailure(f"the program ended at its start with exit code {app.process.returncode}:\n"
                          + app.log()[-2000:])
    return None


def read_text(path):
    with open(path, "rb") as source:
        return source.read().decode("utf-8", errors="replace")


def flow_main(run):
    """Command line of a flow script: --program <quorvane> --artifacts <folder>."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--keep-artifacts", action="store_true", help="keep the artifacts folder after a pass")
    options = parser.parse_args()

    if not os.access(options.program, os.X_OK):
        print(f"FAIL: the program {options.program} is not built", file=sys.stderr)
        sys.exit(1)
    shutil.rmtree(options.artifacts, ignore_errors=True)
    os.makedirs(options.artifacts)

    def on_deadline(_signum, _frame):
        raise FlowTimeout(f"the flow ran longer than {FLOW_DEADLINE} s")

    signal.signal(signal.SIGALRM, on_deadline)
    def on_terminate(_signum, _frame):
        raise FlowTimeout("the flow was ended from outside (SIGTERM)")

    signal.signal(signal.SIGTERM, on_terminate)
    started = time.monotonic()
    session = Session(options.program, options.artifacts)
    status = 1
    try:
        signal.alarm(FLOW_DEADLINE)
        session.start()
        run(session)
        signal.alarm(0)
        status = 0
    except BaseException as error:  # noqa: BLE001 - everything ends in the report below
        signal.alarm(0)
        reason = "".join(traceback.format_exception(error))
        print(f"FAIL: {error}\n{reason}", file=sys.stderr)
        try:
            session.save_diagnostics(reason)
        except Exception as diag_error:  # noqa: BLE001
            print(f"(diagnostics failed: {diag_error!r})", file=sys.stderr)
        for app in session.apps:
            print(f"--- program pid {app.pid} output (tail):\n{app.log()[-3000:]}", file=sys.stderr)
        print(f"Artifacts: {options.artifacts}", file=sys.stderr)
    finally:
        signal.signal(signal.SIGALRM, signal.SIG_IGN)
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
        session.close()
    elapsed = time.monotonic() - started
    if status == 0:
        print(f"PASS in {elapsed:.1f} s")
        if not options.keep_artifacts:
            shutil.rmtree(options.artifacts, ignore_errors=True)
    sys.exit(status)
