"""Screenshots of what a person sees: the main window in each module, each
calendar view, and the options, backup, calendar-entry, contact, to-do and
alarm dialogs, in one language at one scale.

    /usr/bin/python3 scripts/screenshots.py --program build/bin/quorvane \\
        --out /tmp/shots --scale 2 --language german

The program runs in the end-to-end harness's own X display with a fresh data
folder (tests/e2e/harness.py), so nothing of the user's is touched. Each
picture is named after what it shows (main-notes.png, dialog-todo.png ...).
Look at them for icons on every button and for cut or overlapping text.
"""

import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

from harness import Session, extents_of, find_all, poll  # noqa: E402  (the harness folder is added above)

# The modules by the language texts of their navigation buttons, and the
# accessible names of their pages.
MODULES = [("notes", 2173, "Notes"), ("todo", 2409, "To-do list"), ("calendar", 2406, "Calendar"),
           ("contacts", 2407, "Contacts")]
TOOLS_MENU, NEW_ALARM, BACKUP, OPTIONS_MENU, GENERAL_OPTIONS, NEW = 2084, 2383, 2198, 2023, 2024, 1002
VIEW_MENU = 2151
# The column submenus of the View menu in the to-do and contacts modules.
COLUMN_MENUS = {"todo": 2460, "contacts": 2461}


class ShotSession(Session):
    """The harness's session on a screen of a person's size (1400 x 1000),
    scaled like the program."""

    def __init__(self, program, artifacts, scale):
        super().__init__(program, artifacts)
        self.screen = f"{1400 * scale}x{1000 * scale}x24"

    def _spawn(self, args, log_name, env=None, pass_fds=()):
        if args and args[0] == "Xvfb":
            args = [self.screen if arg.endswith("x24") and arg[0].isdigit() else arg for arg in args]
        return super()._spawn(args, log_name, env=env, pass_fds=pass_fds)


def language_texts(program, language):
    """The texts of the language file beside the program, by number."""
    texts = {}
    path = os.path.join(os.path.dirname(os.path.abspath(program)), "lang", language + ".lng")
    with open(path, encoding="utf-8-sig", errors="replace") as lines:
        for line in lines:
            number, _, text = line.rstrip("\r\n").partition(",")
            if number.strip().isdigit():
                texts.setdefault(int(number), text)
    return texts


def shoot(session, out, name):
    path = os.path.join(out, name + ".png")
    subprocess.run(["import", "-window", "root", "-display", session.display, path], env=session.env(),
                   check=True, timeout=30)
    print(path)


def settle(session):
    """Waits until the display stops changing (two equal grabs in a row)."""
    last = [None]

    def same():
        data = subprocess.run(["import", "-window", "root", "-display", session.display, "rgb:-"],
                              env=session.env(), capture_output=True, timeout=30).stdout
        equal = data == last[0]
        last[0] = data
        return equal

    poll("a still display", same, timeout=10, interval=0.3)


def by_name(root, name, roles=("push button", "toggle button", "check box", "page tab")):
    """A control on the screen whose name is the text (a menu item's may
    add "..." and its shortcut)."""
    def matches(node_name):
        return node_name == name or node_name.split("\t")[0].rstrip(".") == name
    found = [n for n in find_all(root, None, matches, showing_only=True) if n.get_role_name() in roles]
    return found[0] if found else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--scale", type=int, default=1, choices=[1, 2])
    parser.add_argument("--language", default="english", choices=["english", "german"])
    options = parser.parse_args()
    os.makedirs(options.out, exist_ok=True)

    session = ShotSession(options.program, os.path.join(options.out, "artifacts"), options.scale)
    os.makedirs(session.artifacts, exist_ok=True)
    try:
        session.start()
        if options.language != "english":
            session.set_ini("General", "Language", options.language + ".lng")
            session.set_ini("General", "FirstStart", "0")
        app = session.start_app(extra_env={"QT_SCALE_FACTOR": str(options.scale)})
        frame = session.find(app.root, "frame", lambda name: name.startswith("QV-Quorvane"))
        texts = language_texts(options.program, options.language)

        def press(node):
            """A click in the middle of the node; the accessibility tree gives
            unscaled positions, the screen has scaled ones."""
            x, y, width, height = poll("a position on the screen",
                                       lambda: (lambda e: e if e[2] > 0 and e[3] > 0 else None)(extents_of(node)))
            scale = options.scale
            session.xdotool("mousemove", "--sync", (x + width // 2) * scale, (y + height // 2) * scale)
            session.xdotool("click", 1)

        def click(name, roles=("push button", "toggle button", "check box", "page tab")):
            press(poll(f"{name!r} on the screen", lambda: by_name(app.root, name, roles)))

        def menu(top, item):
            click(texts[top], ("menu item",))
            click(texts[item], ("menu item",))

        def dialog(shot, open_it):
            open_it()
            found = poll("the dialog", lambda: next(iter(find_all(app.root, "dialog", None, showing_only=True)),
                                                    None), timeout=10)
            settle(session)
            shoot(session, options.out, shot)
            session.key("Escape")
            poll("the dialog closed", lambda: not find_all(app.root, "dialog", None, showing_only=True))
            del found

        settle(session)
        for key, number, page in MODULES:
            click(texts[number])
            settle(session)
            shoot(session, options.out, "main-" + key)
            if key == "calendar":
                tabs = [n for n in find_all(frame, "page tab", None, showing_only=True)
                        if n.get_name().strip()[:2] in ("1:", "2:", "3:", "4:", "5:")]
                for tab in tabs:
                    label = tab.get_name().strip().split(":")[0]
                    press(tab)
                    settle(session)
                    shoot(session, options.out, f"calendar-view-{label}")
            # The View menu's column submenu, open.
            if key in COLUMN_MENUS:
                click(texts[VIEW_MENU], ("menu item",))
                click(texts[COLUMN_MENUS[key]], ("menu item",))
                settle(session)
                shoot(session, options.out, "menu-columns-" + key)
                session.key("Escape", "Escape")
                poll("the menus closed", lambda: not by_name(app.root, texts[COLUMN_MENUS[key]], ("menu item",)))
            # The module's new-entry dialog (to-do, calendar entry, contact).
            if key != "notes":
                view = poll("the module's page", lambda: next(
                    (n for n in find_all(frame, "filler", page, showing_only=True)), None))
                dialog("dialog-" + key, lambda: press(poll("its New button", lambda: by_name(view, texts[NEW]))))
        dialog("dialog-alarm", lambda: menu(TOOLS_MENU, NEW_ALARM))
        dialog("dialog-backup", lambda: menu(TOOLS_MENU, BACKUP))
        dialog("dialog-options", lambda: menu(OPTIONS_MENU, GENERAL_OPTIONS))
        print("done", options.out)
    finally:
        session.close()


if __name__ == "__main__":
    main()
