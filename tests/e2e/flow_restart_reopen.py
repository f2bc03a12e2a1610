"""Restart: what was typed is still there, and the last session's tabs are
reopened when "ReopenLastTabs" is on; with it off only the first note of the
tree is opened."""

from harness import Session, check, flow_main, poll, read_text, text_of

LINE = "Kept across the restart 0815"


def note_tab_list(session, frame):
    # A tab bar takes its current tab's name; the tab widget around it has
    # the name.
    return session.find(session.find(frame, "filler", "Note tabs"), "page tab list")


def open_tabs(session, frame):
    tab_list = note_tab_list(session, frame)
    return [tab.get_name() for tab in session.find_all(tab_list, "page tab")]


def run(session: Session):
    # First run: type a line into Hello, open Spreadsheet in a second tab
    # (shift+click), end as the session manager does it.
    app = session.start_app()
    frame, tree, editor = session.open_note(app)
    session.append_line(editor, LINE)
    session.xdotool("keydown", "shift")
    try:
        session.click_until(session.find(tree, "table cell", "Spreadsheet"), "the tab 'Spreadsheet'",
                            lambda: session.find_optional(frame, "page tab", "Spreadsheet"))
    finally:
        session.xdotool("keyup", "shift")
    poll("two tabs", lambda: open_tabs(session, frame) == ["Hello", "Spreadsheet"])
    check(app.terminate() == 0, "SIGTERM did not end the first run with exit code 0")
    check(LINE in read_text(session.note_path("Hello.rvf")), "the line was not saved at the end")

    # Second run with the option on: both tabs again, the line in Hello.
    session.set_ini("General", "ReopenLastTabs", "1")
    app = session.start_app()
    frame = session.find(app.root, "frame", "QV-Quorvane")
    poll("the last session's tabs", lambda: open_tabs(session, frame) == ["Hello", "Spreadsheet"])
    tab_list = note_tab_list(session, frame)
    session.click(session.find(tab_list, "page tab", "Hello"))
    editor = session.find(frame, "text", "Note text")
    poll("the line in the reopened note", lambda: LINE in (text_of(editor) or ""))
    check(app.terminate() == 0, "SIGTERM did not end the second run with exit code 0")

    # Third run with the option off: one tab with the first note of the tree.
    session.set_ini("General", "ReopenLastTabs", "0")
    app = session.start_app()
    frame = session.find(app.root, "frame", "QV-Quorvane")
    poll("one tab with the first note", lambda: open_tabs(session, frame) == ["Hello"])
    editor = session.find(frame, "text", "Note text")
    poll("the line in Hello", lambda: LINE in (text_of(editor) or ""))
    check(app.terminate() == 0, "SIGTERM did not end the third run with exit code 0")


if __name__ == "__main__":
    flow_main(run)
