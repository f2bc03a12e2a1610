"""Encrypting a note: a line typed into "Hello", the File menu's encrypt
command, the password twice, OK. The note's file becomes "Hello.rvfenc",
and no file of the data folder holds the typed line in plain text any more
(the plain file and its backups are gone; an automatic backup taken before
may keep it). Opening the note again asks for
the password (once, the repeat field unused) and shows the text."""

import os

from harness import Session, check, flow_main, has_state, poll, text_of

LINE = "Only for my eyes 6626"
PASSWORD = "correct horse 42"


def plain_copies(session, needle):
    """Files of the data folder that hold needle as UTF-8 or UTF-16 text."""
    found = []
    patterns = (needle.encode("utf-8"), needle.encode("utf-16-le"))
    for folder, _dirs, files in os.walk(session.data_dir):
        # The automatic backup shortly after the start may have caught the
        # note before it was encrypted: a copy the user asked to keep.
        if os.path.relpath(folder, session.data_dir).split(os.sep)[:2] == ["config", "autobackup"]:
            continue
        for name in files:
            path = os.path.join(folder, name)
            with open(path, "rb") as source:
                data = source.read()
            if any(pattern in data for pattern in patterns):
                found.append(os.path.relpath(path, session.data_dir))
    return found


def password_dialog(session, app):
    return session.find(app.root, "dialog", "QV-Quorvane", max_depth=1)


def type_password(session, field):
    # A password field tells the accessibility tree its length, never its text.
    session.type_into(field, PASSWORD, shown=lambda: field.get_character_count() == len(PASSWORD))
    check(not text_of(field), "the password field shows its text to the accessibility tree")


def run(session: Session):
    app = session.start_app()
    frame, tree, editor = session.open_note(app)
    session.append_line(editor, LINE)

    menu_bar = session.find(frame, "menu bar", "Main menu")
    session.choose_menu_item(menu_bar, "File", lambda name: name.startswith("Encrypt note"))
    dialog = password_dialog(session, app)
    fields = session.find_all(dialog, "password text")
    check(len(fields) == 2, f"the password dialog has {len(fields)} password fields, not 2")
    for field in fields:
        type_password(session, field)
    session.close_dialog(dialog, "OK")

    encrypted = session.note_path("Hello.rvfenc")
    poll("Hello.rvfenc", lambda: os.path.isfile(encrypted))
    check(not os.path.exists(session.note_path("Hello.rvf")), "the plain Hello.rvf is still there")
    leaks = plain_copies(session, LINE)
    check(not leaks, f"the typed line is in plain text in {leaks}")

    # Another note, then Hello again: the password is asked for, once.
    tabs = session.find(session.find(frame, "filler", "Note tabs"), "page tab list")
    session.click_until(session.find(tree, "table cell", "Spreadsheet"), "the tab 'Spreadsheet'",
                        lambda: session.find_optional(tabs, "page tab", "Spreadsheet"))
    session.click_until(session.find(tree, "table cell", "Hello"), "the password dialog",
                        lambda: session.find_optional(app.root, "dialog", "QV-Quorvane"))
    dialog = password_dialog(session, app)
    first, repeat = session.find_all(dialog, "password text")
    check(not has_state(repeat, "enabled"), "the repeat field is in use when a note is opened")
    type_password(session, first)
    session.close_dialog(dialog, "OK")
    editor = session.find(frame, "text", "Note text")
    poll("the decrypted text in the editor", lambda: LINE in (text_of(editor) or ""))

    check(app.terminate() == 0, "SIGTERM did not end the program with exit code 0")
    check(os.path.isfile(encrypted) and not os.path.exists(session.note_path("Hello.rvf")),
          "Hello is no longer encrypted after the end")
    leaks = plain_copies(session, LINE)
    check(not leaks, f"after the end the typed line is in plain text in {leaks}")


if __name__ == "__main__":
    flow_main(run)
