"""Exporting a note: a line typed into "Hello", File > Export..., the save
dialog pointed at a folder outside the notes folder, Save. The HTML file is
there and holds the note's first line (its heading) and the typed line, and
nothing new appeared in the notes folder."""

import html
import os
import re

from harness import Session, check, flow_main, has_state, poll, read_text, text_of

LINE = "Exported line 2718"


def plain_text_of_html(path):
    text = re.sub(r"<[^>]*>", " ", read_text(path))
    return " ".join(html.unescape(text).split())


def run(session: Session):
    target_dir = os.path.join(session.home, "exported notes")
    os.makedirs(target_dir)
    target = os.path.join(target_dir, "Hello page.htm")

    app = session.start_app()
    frame, _, editor = session.open_note(app)
    heading = poll("the note's text", lambda: (text_of(editor) or "").strip())
    heading = heading.splitlines()[0].strip()
    session.append_line(editor, LINE)

    menu_bar = session.find(frame, "menu bar", "Main menu")
    session.choose_menu_item(menu_bar, "File", "Export...")
    dialog = session.find(app.root, "dialog", "Save As", max_depth=1)
    name_field = session.find(dialog, "text", "File name:")
    check(text_of(name_field).startswith("Hello"), f"the proposed name is {text_of(name_field)!r}")
    session.set_text(name_field, target)
    session.press_until(name_field, ("Return",), "the save dialog to go", lambda: not has_state(dialog, "showing"))

    poll("the exported file", lambda: os.path.isfile(target) and os.path.getsize(target) > 0)
    exported = poll("the heading in the HTML", lambda: (lambda t: t if heading in t else None)(
        plain_text_of_html(target)))
    check(LINE in exported, f"the typed line is not in the exported HTML: {exported[:300]!r}")
    check("<html" in read_text(target).lower(), "the exported file is no HTML page")
    strays = [name for name in os.listdir(session.notes_dir) if name.lower().endswith((".htm", ".html"))]
    check(not strays, f"the export wrote into the notes folder: {strays}")
    check(app.terminate() == 0, "SIGTERM did not end the program with exit code 0")


if __name__ == "__main__":
    flow_main(run)
