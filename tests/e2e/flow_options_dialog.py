"""The options dialog: Options > General options..., a check box of the first
page turned on, OK. Once the program has ended "quorvane.ini" holds the new
value. After a restart the dialog shows the box on; turned off again and
left with Cancel, the setting stays as it was."""

import os

from harness import Session, check, flow_main, has_state, poll, read_text

BOX = "Minimize to the tray when the window is minimized"


def ini_value(session, section, key):
    """The value of one key of quorvane.ini (None when the file or key is missing)."""
    path = session.config_path("quorvane.ini")
    if not os.path.exists(path):
        return None
    current = None
    for line in read_text(path).splitlines():
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            current = line[1:-1].lower()
        elif current == section.lower() and "=" in line:
            name, _, value = line.partition("=")
            if name.strip().lower() == key.lower():
                return value.strip()
    return None


def open_options(session, app):
    frame = session.find(app.root, "frame", "QV-Quorvane")
    menu_bar = session.find(frame, "menu bar", "Main menu")
    session.choose_menu_item(menu_bar, "Options", "General options...")
    dialog = session.find(app.root, "dialog", "General options", max_depth=1)
    return dialog, session.find(dialog, "check box", BOX)


def toggle(session, box, checked):
    session.click(box)
    poll(f"the box {'on' if checked else 'off'}", lambda: has_state(box, "checked") == checked)


def close_with(session, dialog, button):
    session.close_dialog(dialog, button)


def run(session: Session):
    app = session.start_app()
    dialog, box = open_options(session, app)
    check(not has_state(box, "checked"), f"{BOX!r} is on at the first start")
    toggle(session, box, True)
    close_with(session, dialog, "OK")
    check(app.terminate() == 0, "SIGTERM did not end the first run with exit code 0")
    value = ini_value(session, "General", "TrayOnMinimize")
    check(value == "1", f"quorvane.ini holds TrayOnMinimize={value!r} after OK")

    # Second run: the dialog shows the stored value; a change left with
    # Cancel is not taken.
    app = session.start_app()
    dialog, box = open_options(session, app)
    check(has_state(box, "checked"), f"{BOX!r} is off again after the restart")
    toggle(session, box, False)
    close_with(session, dialog, "Cancel")
    dialog, box = open_options(session, app)
    check(has_state(box, "checked"), f"{BOX!r} went off through Cancel")
    close_with(session, dialog, "Cancel")
    check(app.terminate() == 0, "SIGTERM did not end the second run with exit code 0")
    value = ini_value(session, "General", "TrayOnMinimize")
    check(value == "1", f"quorvane.ini holds TrayOnMinimize={value!r} after Cancel")


if __name__ == "__main__":
    flow_main(run)
