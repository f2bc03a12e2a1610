"""A new table note through the File menu's new-table command: a name, OK;
the table opens with its first cell current. A value typed into the cell
and Enter, then another note opened: the table's file holds the value."""

import base64
import os
import re
import xml.etree.ElementTree as ElementTree

from harness import (STEP_ATTEMPTS, STEP_TIMEOUT, FlowFailure, Session, check, flow_main, has_state, poll,
                     read_text, text_of)

NAME = "Prices"
VALUE = "Apples 1.85"


def sheet_cells(session):
    """The cells of the table file's sheet (base64 in the XML): its [cells]
    section as {(column, row): {key: value}} ("Cell=column,row" opens each
    block; column and row count from 1, after the header column and row)."""
    path = session.note_path(NAME + ".tbl")
    if not os.path.exists(path):
        return {}
    root = ElementTree.fromstring(read_text(path).encode("utf-8"))
    sheet = root.findtext("spreadsheet/sheet") or ""
    text = base64.b64decode(sheet).decode("utf-8", errors="replace")
    match = re.search(r"\[cells\](.*)\[end\]", text, re.S)
    cells, current = {}, None
    for line in (match.group(1) if match else "").splitlines():
        key, _, value = line.partition("=")
        if key == "Cell":
            current = cells.setdefault(tuple(int(part) for part in value.split(",")), {})
        elif current is not None and key:
            current[key] = value
    return cells


def first_cell_text(session):
    return sheet_cells(session).get((1, 1), {}).get("Text")


def run(session: Session):
    app = session.start_app()
    frame = session.find(app.root, "frame", "QV-Quorvane")
    menu_bar = session.find(frame, "menu bar", "Main menu")
    session.choose_menu_item(menu_bar, "File", "New")
    session.click(session.find(menu_bar, "menu item", lambda name: name.startswith("New table")))
    dialog = session.find(app.root, "dialog", "New table", max_depth=1)
    name_field = session.find(dialog, "text", lambda name: name.startswith("Name"))
    session.set_text(name_field, NAME)
    session.close_dialog(dialog, "OK")

    tabs = session.find(session.find(frame, "filler", "Note tabs"), "page tab list")
    session.find(tabs, "page tab", NAME)
    check(os.path.isfile(session.note_path(NAME + ".tbl")), f"{NAME}.tbl was not created")
    page = session.find(frame, "filler", NAME)
    table = session.find(page, "table", "Table")
    cell = poll("the current cell of the new table",
                lambda: next((c for c in session.find_all(table, "table cell") if has_state(c, "focused")), None))
    # Typed again (after Escape drops a half-typed edit) should keys get lost
    # to a window that took the input focus meanwhile.
    for attempt in range(STEP_ATTEMPTS):
        session.focus(cell)
        session.type_text(VALUE, into=cell)
        session.key("Return")
        try:
            poll("the value in the cell", lambda: cell.get_name() == VALUE or text_of(cell) == VALUE,
                 timeout=STEP_TIMEOUT)
            break
        except FlowFailure:
            if attempt == STEP_ATTEMPTS - 1:
                raise
            session.key("Escape")

    # Opening another note in the same tab saves the table.
    tree = session.find(frame, "tree", "Note tree")
    session.click_until(session.find(tree, "table cell", "Hello"), "the tab 'Hello'",
                        lambda: session.find_optional(tabs, "page tab", "Hello"))
    poll(f"the value in the first cell of {NAME}.tbl", lambda: first_cell_text(session) == VALUE)

    check(app.terminate() == 0, "SIGTERM did not end the program with exit code 0")
    check(first_cell_text(session) == VALUE, f"the value is gone from {NAME}.tbl after the end")


if __name__ == "__main__":
    flow_main(run)
