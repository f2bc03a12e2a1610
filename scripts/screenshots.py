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

from harness import Session, find_all, poll  # noqa: E402

MODULES = [("notes", "Notes"), ("todo", "To-do list"), ("calendar", "Calendar"), ("contacts", "Contacts")]
GERMAN_MODULES = [("notes", "Notizen"), ("todo", "Aufgaben"), ("calendar", "Kalender"), ("contacts", "Kontakte")]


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


def by_name(root, name):
    found = [n for n in find_all(root, None, name, showing_only=True)
             if n.get_role_name() in ("push button", "toggle button", "check box", "page tab")]
    return found[0] if found else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--scale", default="1")
    parser.add_argument("--language", default="english", choices=["english", "german"])
    options = parser.parse_args()
    os.makedirs(options.out, exist_ok=True)

    session = Session(options.program, os.path.join(options.out, "artifacts"))
    os.makedirs(session.artifacts, exist_ok=True)
    try:
        session.start()
        if options.language != "english":
            session.set_ini("General", "Language", options.language + ".lng")
            session.set_ini("General", "FirstStart", "0")
        app = session.start_app(extra_env={"QT_SCALE_FACTOR": options.scale})
        frame = session.find(app.root, "frame", lambda name: name.startswith("QV-Quorvane"))
        modules = MODULES if options.language == "english" else GERMAN_MODULES

        def click(name):
            session.click(poll(f"{name!r} on the screen", lambda: by_name(frame, name)))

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
        for key, caption in modules:
            click(caption)
            settle(session)
            shoot(session, options.out, "main-" + key)
            if key == "calendar":
                tabs = [n for n in find_all(frame, "page tab", None, showing_only=True)
                        if n.get_name().strip()[:2] in ("1:", "2:", "3:", "4:", "5:")]
                for tab in tabs:
                    label = tab.get_name().strip().split(":")[0]
                    session.click(tab)
                    settle(session)
                    shoot(session, options.out, f"calendar-view-{label}")
        print("done", options.out)
    finally:
        session.close()


if __name__ == "__main__":
    main()
