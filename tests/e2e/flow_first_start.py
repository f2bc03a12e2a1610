"""First start in an empty data folder: the example notes are copied and
shown in the note tree, the first of them is open in a tab, and the main
window has the program's caption."""

import io
import os

from harness import MAIN_CAPTION, Session, check, dump_tree, flow_main, poll

EXAMPLE_NOTES = ["Hello", "Modules", "Spreadsheet"]


def run(session: Session):
    app = session.start_app()

    # The caption, as the window list and a screen reader's title command
    # read it from the X window.
    windows = app.x_windows(MAIN_CAPTION)
    check(len(windows) == 1, f"expected one main window captioned {MAIN_CAPTION!r}, found {windows}")
    name = session.window_caption(windows[0])
    check(name == MAIN_CAPTION, f"window caption is {name!r}")

    frame = session.find(app.root, "frame", "QV-Quorvane")
    tree = session.find(frame, "tree", "Note tree")
    for note in EXAMPLE_NOTES:
        session.find(tree, "table cell", note)

    # The tree lists them in this order below the notes folder.
    def names_in_tree():
        names = [cell.get_name() for cell in session.find_all(tree, "table cell")]
        return names if all(n in names for n in EXAMPLE_NOTES) else None

    names = poll("the example notes in the tree", names_in_tree)
    positions = [names.index(n) for n in EXAMPLE_NOTES]
    check(positions == sorted(positions), f"example notes out of order in the tree: {names}")

    # The first note is open in a tab, and its files are in the notes folder.
    tabs = session.find(session.find(frame, "filler", "Note tabs"), "page tab list")
    session.find(tabs, "page tab", "Hello")
    for file_name in ("Hello.rvf", "Modules.dgr", "Spreadsheet.tbl"):
        check(os.path.isfile(session.note_path(file_name)), f"{file_name} missing in the notes folder")

    # Every name a screen reader reads comes from the language file.
    tree_text = io.StringIO()
    dump_tree(app.root, tree_text)
    missing = [line.strip() for line in tree_text.getvalue().splitlines() if "TextNotFound" in line]
    check(not missing, f"names without their language text: {missing}")

    check(app.terminate() == 0, "SIGTERM did not end the program with exit code 0")


if __name__ == "__main__":
    flow_main(run)
