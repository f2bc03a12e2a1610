"""The to-do module through the navigation bar; a to-do typed into the
quick-entry line and Enter shows in the list, and "todo.xml" holds it once the
program has ended."""

import os
import xml.etree.ElementTree as ElementTree

from harness import Session, check, flow_main, poll, read_text, text_of

SUBJECT = "Buy stamps for the flow 2718"


def todos_on_disk(session):
    path = session.config_path("todo.xml")
    if not os.path.exists(path):
        return []
    root = ElementTree.fromstring(read_text(path).encode("utf-8"))
    return [element.text for element in root.iter("subject") if element.text == SUBJECT]


def run(session: Session):
    app = session.start_app()
    frame = session.find(app.root, "frame", "QV-Quorvane")
    page = session.show_module(frame, "To-do list")
    line = session.find(page, "text", "New to-do")
    session.focus(line)
    # The hint ("New to-do (Ctrl+I)...") goes once the line has the focus.
    poll("the quick-entry line empty", lambda: not (text_of(line) or ""))
    session.type_into(line, SUBJECT)
    session.press_until(line, ("Return",), "the quick-entry line empty again", lambda: not (text_of(line) or ""))

    grid = session.find(page, "tree", "To-do list")
    session.find(grid, "table cell", lambda name: SUBJECT in name)

    check(app.terminate() == 0, "SIGTERM did not end the program with exit code 0")
    check(todos_on_disk(session), "todo.xml does not hold the new to-do after the end")

    # The next start reads it back into the list.
    app = session.start_app()
    frame = session.find(app.root, "frame", "QV-Quorvane")
    grid = session.find(session.show_module(frame, "To-do list"), "tree", "To-do list")
    session.find(grid, "table cell", lambda name: SUBJECT in name)
    check(app.terminate() == 0, "SIGTERM did not end the second run with exit code 0")


if __name__ == "__main__":
    flow_main(run)
