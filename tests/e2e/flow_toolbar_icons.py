"""The main toolbars show icons: the buttons of the note toolbars, found by
the captions a screen reader reads, are square icon buttons whose face holds
a picture (the caption is their name and tooltip, not their face)."""

import subprocess

from harness import Session, check, extents_of, flow_main, poll

# Buttons of the file, edit and style toolbars, by their accessible names
# and roles (the style buttons are check boxes to a screen reader).
BUTTONS = [("push button", "New note"), ("push button", "New table"), ("push button", "New diagram"),
           ("push button", "Undo"), ("check box", "Bold"), ("check box", "Italic"),
           ("check box", "Underline"), ("check box", "Align left")]


def colours_in(session, x, y, width, height):
    """The number of distinct colours in that part of the screen."""
    result = subprocess.run(["import", "-window", "root", "-display", session.display, "-crop",
                             f"{width}x{height}+{x}+{y}", "+repage", "-format", "%k", "info:"],
                            env=session.env(), capture_output=True, text=True, timeout=30)
    check(result.returncode == 0, f"import failed: {result.stderr.strip()}")
    return int(result.stdout.strip() or 0)


def run(session: Session):
    app = session.start_app()
    frame = session.find(app.root, "frame", "QV-Quorvane")
    for role, name in BUTTONS:
        button = session.find(frame, role, name)
        x, y, width, height = poll(f"the button {name!r} on the screen",
                                   lambda: (lambda e: e if e[2] > 0 and e[3] > 0 else None)(extents_of(button)),
                                   timeout=5)
        check(width <= height + 8, f"the button {name!r} is {width}x{height} pixels: it shows its caption")
        # The middle of the face: an icon has several colours (edges are
        # smoothed); an empty face has one or two.
        poll(f"a picture on the button {name!r}",
             lambda: colours_in(session, x + width // 4, y + height // 4, width // 2, height // 2) >= 4, timeout=5)
    check(app.terminate() == 0, "SIGTERM did not end the program with exit code 0")


if __name__ == "__main__":
    flow_main(run)
