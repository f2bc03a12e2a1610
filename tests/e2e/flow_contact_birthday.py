"""A new contact through its dialog, with a birthday on the dialog's
birthday page and its reminder on, OK: the contact list shows the contact,
and "contacts.xml" holds the name, the birthday and the reminder once the
program has ended."""

import os
import xml.etree.ElementTree as ElementTree

from harness import Session, check, flow_main, has_state, poll, read_text

FIRST_NAME, LAST_NAME = "Anna", "Birkenfeld"
BIRTHDAY_NAME = "Anna's birthday"
BIRTHDAY_TEXT, BIRTHDAY_STORED = "14 Mar 1985", "1985-03-14"


def contacts_on_disk(session):
    path = session.config_path("contacts.xml")
    if not os.path.exists(path):
        return []
    root = ElementTree.fromstring(read_text(path).encode("utf-8"))
    return [{child.tag: child.text or "" for child in contact} for contact in root.iter("contact")]


def run(session: Session):
    app = session.start_app()
    frame = session.find(app.root, "frame", "QV-Quorvane")
    page = session.show_module(frame, "Contacts")
    session.click(session.find(page, "push button", "New"))

    dialog = session.find(app.root, "dialog", "Contact", max_depth=1)
    session.set_text(session.find(dialog, "text", "First name"), FIRST_NAME)
    session.set_text(session.find(dialog, "text", "Last name"), LAST_NAME)
    session.click(session.find(dialog, "page tab", "Birthday"))
    session.set_text(session.find(dialog, "text", "Name 1"), BIRTHDAY_NAME)
    session.set_text(session.find(dialog, "spin button", "Birthday 1"), BIRTHDAY_TEXT)
    # A new contact starts without the reminder; turn it on.
    remind = session.find(dialog, "check box", "Remind on the birthday")
    check(not has_state(remind, "checked"), "the birthday reminder is on before it was chosen")
    session.click(remind)
    poll("the birthday reminder on", lambda: has_state(remind, "checked"))
    session.close_dialog(dialog, "OK")

    # The grid's accessible row is its selected row: the new contact.
    grid = session.find(page, "tree", "Contacts")
    session.find(grid, "table cell", lambda name: LAST_NAME in name and FIRST_NAME in name)

    check(app.terminate() == 0, "SIGTERM did not end the program with exit code 0")
    contacts = contacts_on_disk(session)
    check(len(contacts) == 1, f"contacts.xml holds {len(contacts)} contacts, not 1")
    contact = contacts[0]
    expected = {"Name": LAST_NAME, "FirstName": FIRST_NAME, "Birthday1Name": BIRTHDAY_NAME,
                "BirthdayReminder": "True"}
    for key, value in expected.items():
        check(contact.get(key) == value, f"{key} in contacts.xml is {contact.get(key)!r}, not {value!r}")
    check(contact.get("Birthday1Date", "").startswith(BIRTHDAY_STORED),
          f"Birthday1Date in contacts.xml is {contact.get('Birthday1Date')!r}")


if __name__ == "__main__":
    flow_main(run)
