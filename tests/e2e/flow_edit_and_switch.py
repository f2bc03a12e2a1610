"""Open a note from the tree, type a line, open another note: the first
note is saved on the way, its file holds the line, and its backup "_bak"
holds the version before (or "_bak2", when the automatic backup saved the
note during the edit)."""

import os

from harness import Session, check, flow_main, poll, read_text

LINE = "Typed by the end-to-end flow 4711"


def run(session: Session):
    app = session.start_app()
    frame = session.find(app.root, "frame", "QV-Quorvane")
    tree = session.find(frame, "tree", "Note tree")
    hello_path = session.note_path("Hello.rvf")
    before = read_text(hello_path)
    check(not os.path.exists(hello_path + "_bak"), "a backup exists before the first save")

    session.click_until(session.find(tree, "table cell", "Hello"), "the tab 'Hello'",
                        lambda: session.find_optional(frame, "page tab", "Hello"))
    editor = session.find(frame, "text", "Note text")
    session.append_line(editor, LINE)

    # Opening another note in the same tab saves the first one.
    session.click_until(session.find(tree, "table cell", "Spreadsheet"), "the tab 'Spreadsheet'",
                        lambda: session.find_optional(frame, "page tab", "Spreadsheet"))
    # The same tab shows it now (notes open in the active tab by default).
    tab_list = session.find(session.find(frame, "filler", "Note tabs"), "page tab list")
    tabs = [t.get_name() for t in session.find_all(tab_list, "page tab")]
    check(tabs == ["Spreadsheet"], f"tabs after opening the second note: {tabs}")
    poll("the line in Hello.rvf", lambda: LINE in read_text(hello_path))
    backup = hello_path + "_bak"
    check(os.path.isfile(backup), "Hello.rvf_bak was not written")
    # The automatic backup shortly after the start saves open notes first:
    # should it have come during the edit, that save is the one before, and
    # the version before the edit is the next older backup.
    older = hello_path + "_bak2"
    kept = read_text(older) if os.path.isfile(older) else read_text(backup)
    check(kept == before, "the backups do not hold the version before the edit")

    check(app.terminate() == 0, "SIGTERM did not end the program with exit code 0")
    check(LINE in read_text(hello_path), "the line is gone from Hello.rvf after the close")


if __name__ == "__main__":
    flow_main(run)
