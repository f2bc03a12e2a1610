"""A backup through the wizard: Tools > Backup and restore..., "Create a
backup", Next, the backup file chosen in the save dialog (a folder outside
the data folder), Start. The wizard reports each part and the test of the
ZIP as OK; the ZIP is there (and no temporary beside it) and holds every
note file and the configuration, each note byte for byte."""

import os
import zipfile

from harness import Session, check, flow_main, has_state, poll, text_of

NOTES_PREFIX = "qvquorvane_notes/"
CONFIG_PREFIX = "qvquorvane_config/"


def note_files(session):
    """{name: bytes} of the files of the notes folder (without the locks of open notes)."""
    files = {}
    for name in os.listdir(session.notes_dir):
        path = session.note_path(name)
        if os.path.isfile(path) and not name.endswith(".tmp"):
            with open(path, "rb") as source:
                files[name] = source.read()
    return files


def click_button(session, dialog, name):
    button = session.find(dialog, "push button", name)
    poll(f"the button {name!r} enabled", lambda: has_state(button, "enabled"))
    session.click(button)


def run(session: Session):
    backup_dir = os.path.join(session.home, "backups")
    os.makedirs(backup_dir)
    zip_path = os.path.join(backup_dir, "my notes backup.zip")

    app = session.start_app()
    frame = session.find(app.root, "frame", "QV-Quorvane")
    menu_bar = session.find(frame, "menu bar", "Main menu")
    session.choose_menu_item(menu_bar, "Tools", "Backup and restore...")
    wizard = session.find(app.root, "dialog", "Backup and restore...", max_depth=1)
    check(has_state(session.find(wizard, "radio button", "Create a backup"), "checked"),
          "the wizard does not start with the backup")
    click_button(session, wizard, "Next >")

    # The backup page: the file chosen through the save dialog.
    wizard = session.find(app.root, "dialog", "Create a backup", max_depth=1)
    file_field = session.find(wizard, "text", "Backup file:")
    session.click(session.find(wizard, "push button", "..."))
    save_dialog = session.find(app.root, "dialog", "Save As", max_depth=1)
    name_field = session.find(save_dialog, "text", "File name:")
    session.set_text(name_field, zip_path)
    session.press_until(name_field, ("Return",), "the save dialog to go",
                        lambda: not has_state(save_dialog, "showing"))
    poll("the chosen file in the wizard", lambda: text_of(file_field) == zip_path)
    check(has_state(session.find(wizard, "check box", "Back up notes"), "checked"), "the notes are left out")
    check(has_state(session.find(wizard, "check box", "Back up configuration"), "checked"),
          "the configuration is left out")
    # The notes folder as the backup finds it. The program may save its
    # folder settings again meanwhile (a new backup generation beside them).
    before = note_files(session)
    click_button(session, wizard, "Start")

    # The progress page reports each step; Cancel has become Close.
    report = poll("the wizard's report", lambda: next(
        (label.get_name() for label in session.find_all(wizard, "label")
         if "Test zip file" in label.get_name()), None), timeout=30)
    for line in ("Back up notes ... OK", "Back up configuration ... OK", "Test zip file ... OK", "Finished."):
        check(line in report, f"the wizard's report lacks {line!r}: {report!r}")
    check("ERROR" not in report, f"the wizard reports an error: {report!r}")
    session.find(wizard, "push button", "Open the backup file...")
    # A click that did not take on a busy machine is given again, as for
    # the other dialogs of the flows.
    poll("the button 'Close' enabled", lambda: has_state(session.find(wizard, "push button", "Close"), "enabled"))
    session.close_dialog(wizard, "Close")

    check(os.path.isfile(zip_path), f"no backup at {zip_path}: {os.listdir(backup_dir)}")
    check(os.listdir(backup_dir) == [os.path.basename(zip_path)],
          f"the backup folder holds more than the ZIP: {os.listdir(backup_dir)}")
    with zipfile.ZipFile(zip_path) as archive:
        check(archive.testzip() is None, "the ZIP has a damaged entry")
        names = set(archive.namelist())
        after = note_files(session)
        check(before, "the notes folder holds no notes")
        for name, data in before.items():
            entry = NOTES_PREFIX + name
            check(entry in names, f"the backup lacks {entry}: {sorted(names)}")
            # A file saved again while the backup ran may be in it either way.
            if after.get(name) == data:
                check(archive.read(entry) == data, f"{entry} differs from the note file")
        check(CONFIG_PREFIX + "quorvane.ini" in names, f"the backup lacks the settings: {sorted(names)}")
        check(not any(name.endswith(".tmp") for name in names), f"the backup holds lock files: {sorted(names)}")
    check(app.terminate() == 0, "SIGTERM did not end the program with exit code 0")


if __name__ == "__main__":
    flow_main(run)
