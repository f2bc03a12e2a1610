"""Type a line into a note and let the X server die before the note is left:
Qt ends the program as soon as the connection breaks, but the line is in
the note's file first, the lists and settings are written, and no lock file
stays behind."""

import os

from harness import Session, check, flow_main, read_text

LINE = "Typed before the display went away 5813"


def run(session: Session):
    # A first run lays out the example notes; in the second the automatic
    # backup, which saves open notes, is off, so only the end may save.
    check(session.start_app().terminate() == 0, "the first run did not end with exit code 0")
    session.set_ini("AutoBackup", "Enabled", "0")
    app = session.start_app()
    frame = session.find(app.root, "frame", "QV-Quorvane")
    tree = session.find(frame, "tree", "Note tree")
    hello_path = session.note_path("Hello.rvf")
    session.click_until(session.find(tree, "table cell", "Hello"), "the tab 'Hello'",
                        lambda: session.find_optional(frame, "page tab", "Hello"))
    editor = session.find(frame, "text", "Note text")
    session.append_line(editor, LINE)
    check(LINE not in read_text(hello_path), "the note was saved before the display went away")

    session.kill_display()
    code = app.wait_exit()
    check(code == 1, f"the program ended with exit code {code}, not 1 as Qt ends it")
    check(LINE in read_text(hello_path), "the typed line is not in Hello.rvf")
    check("The X11 connection broke" in app.log(), "the log does not say why the program ended")
    leftovers = [name for name in os.listdir(session.notes_dir) if name.endswith(".tmp")]
    check(not leftovers, f"lock files left behind: {leftovers}")
    check(os.path.isfile(session.config_path("todo.xml")), "the to-do list was not written")


if __name__ == "__main__":
    flow_main(run)
