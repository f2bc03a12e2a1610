"""A calendar entry through the entry dialog: subject, start and end time of
today, OK. The entry shows in the list of what is due today, and on the
table page (its row reads the subject, the dates and the times); "planner.xml"
holds it once the program has ended. The day, week, month and year views are
painted and show nothing to the accessibility tree."""

import datetime
import os
import xml.etree.ElementTree as ElementTree

from harness import Session, check, flow_main, poll, read_text, text_of

SUBJECT = "Dentist appointment 3141"
START, END = "10:15", "11:45"


def entries_on_disk(session):
    path = session.config_path("planner.xml")
    if not os.path.exists(path):
        return []
    root = ElementTree.fromstring(read_text(path).encode("utf-8"))
    return [(item.findtext("subject"), item.findtext("StartTime") or "", item.findtext("EndTime") or "")
            for item in root.iter("item")]


def run(session: Session):
    app = session.start_app()
    frame = session.find(app.root, "frame", "QV-Quorvane")
    page = session.show_module(frame, "Calendar")
    session.click(session.find(page, "push button", "New"))

    dialog = session.find(app.root, "dialog", "Calendar entry", max_depth=1)
    subject = session.find(dialog, "text", "Subject")
    poll("the focus in the subject", lambda: session.keyboard_ready(subject))
    session.set_text(subject, SUBJECT)
    session.set_text(session.find(dialog, "spin button", "Start time"), START)
    session.set_text(session.find(dialog, "spin button", "End time"), END)
    # A new entry starts on the day selected in the calendar: today.
    day_text = text_of(session.find(dialog, "spin button", "Start date"))
    day = datetime.datetime.strptime(day_text, "%d %b %Y").date()
    check(text_of(session.find(dialog, "spin button", "End date")) == day_text, "the end date is not the start date")
    session.close_dialog(dialog, "OK")

    # The list of what is due today and tomorrow, beside the views.
    due = session.find(frame, "tree", "Due today and tomorrow")
    session.find(due, "table cell", f"{START} {SUBJECT}")

    # The table page: the find field has the focus; what it finds is selected,
    # and the grid's accessible row reads the selected row.
    tabs = session.find(session.find(page, "filler", "Calendar views"), "page tab list", max_depth=3)
    session.click(session.find(tabs, "page tab", lambda name: name.strip() == "5: Table"))
    find = session.find(page, "text", "Find entry")
    poll("the focus in the find field", lambda: session.keyboard_ready(find))
    session.type_into(find, SUBJECT.split()[0])
    grid = session.find(page, "tree", "Calendar entries")
    row = session.find(grid, "table cell", lambda name: SUBJECT in name)
    row_text = row.get_name()
    for part in (f"Start time: {START}", f"End time: {END}", day_text):
        check(part.split(": ")[-1] in row_text, f"the table row lacks {part!r}: {row_text!r}")

    check(app.terminate() == 0, "SIGTERM did not end the program with exit code 0")
    entries = entries_on_disk(session)
    stamp = day.isoformat()
    check(entries == [(SUBJECT, f"{stamp}T{START}:00.000Z", f"{stamp}T{END}:00.000Z")],
          f"planner.xml after the end holds {entries}")


if __name__ == "__main__":
    flow_main(run)
