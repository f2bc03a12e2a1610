"""The language: Options > Language..., "german" chosen, Close. The menu bar
turns German at once ("Datei", "Bearbeiten", "Werkzeuge", "Optionen"), so
does the note tree's top node ("Notizen"),
"quorvane.ini" keeps the choice after the end, and after a restart the menu
bar is still German."""

import os

from harness import Session, check, flow_main, poll, read_text

ENGLISH = ["File", "Edit", "Tools", "Options"]
GERMAN = ["Datei", "Bearbeiten", "Werkzeuge", "Optionen"]


def menu_captions(session, app):
    frame = session.find(app.root, "frame", "QV-Quorvane")
    menu_bar = session.find(frame, "menu bar", "Main menu")
    return [item.get_name() for item in session.find_all(menu_bar, "menu item", max_depth=1)]


def has_captions(captions, expected):
    return all(caption in captions for caption in expected)


def language_setting(session):
    path = session.config_path("quorvane.ini")
    if not os.path.exists(path):
        return None
    for line in read_text(path).splitlines():
        if line.lower().startswith("language="):
            return line.partition("=")[2].strip()
    return None


def run(session: Session):
    app = session.start_app()
    poll("the English menu bar", lambda: (lambda c: c if has_captions(c, ENGLISH) else None)(
        menu_captions(session, app)))
    frame = session.find(app.root, "frame", "QV-Quorvane")
    menu_bar = session.find(frame, "menu bar", "Main menu")
    session.choose_menu_item(menu_bar, "Options", "Language...")

    dialog = session.find(app.root, "dialog", "Language...", max_depth=1)
    combo = session.find(dialog, "combo box")
    check(combo.get_name() == "english", f"the language list starts at {combo.get_name()!r}")
    session.choose_in_combo(combo, "german", lambda: combo.get_name() == "german")
    session.close_dialog(dialog, "Close")

    captions = poll("the German menu bar", lambda: (lambda c: c if has_captions(c, GERMAN) else None)(
        menu_captions(session, app)))
    left = [caption for caption in ENGLISH if caption in captions]
    check(not left, f"English captions left in the menu bar: {left} of {captions}")
    # The note tree's top node carries the module's name too.
    tree = session.find(session.find(app.root, "frame", "QV-Quorvane"), "tree", "Note tree")
    session.find(tree, "table cell", "Notizen")
    check(app.terminate() == 0, "SIGTERM did not end the first run with exit code 0")
    setting = language_setting(session)
    check(setting == "german.lng", f"quorvane.ini holds Language={setting!r}")

    app = session.start_app()
    captions = poll("the German menu bar after the restart",
                    lambda: (lambda c: c if has_captions(c, GERMAN) else None)(menu_captions(session, app)))
    left = [caption for caption in ENGLISH if caption in captions]
    check(not left, f"after the restart English captions in the menu bar: {left} of {captions}")
    check(app.terminate() == 0, "SIGTERM did not end the second run with exit code 0")


if __name__ == "__main__":
    flow_main(run)
