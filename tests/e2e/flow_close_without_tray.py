"""The title bar's close with "MinimizeOnClose" on. The test display has no
system tray, so there is nothing to minimize to: the close closes the
program, with exit code 0, and everything is saved on the way (the note
typed into, the open tabs, the settings file), with no temporary file or
note lock left behind."""

import os

from harness import MAIN_CAPTION, Session, check, flow_main, poll, read_text

LINE = "Saved by the close button 2718"


def run(session: Session):
    # The first start copies the example notes; the option is set for the second.
    app = session.start_app()
    check(app.terminate() == 0, "SIGTERM did not end the first start with exit code 0")
    session.set_ini("General", "MinimizeOnClose", "1")
    session.set_ini("General", "tray", "1")
    ini_before = os.stat(session.config_path("quorvane.ini")).st_mtime_ns

    app = session.start_app()
    check(not session.system_tray_present(), "the test display has a system tray; this flow is the one without")
    frame, tree, editor = session.open_note(app)
    session.append_line(editor, LINE)
    # Modules in a second tab, Hello stays open and modified in the first.
    session.xdotool("keydown", "shift")
    try:
        session.click_until(session.find(tree, "table cell", "Modules"), "the tab 'Modules'",
                            lambda: session.find_optional(frame, "page tab", "Modules"))
    finally:
        session.xdotool("keyup", "shift")
    tab_list = session.find(session.find(frame, "filler", "Note tabs"), "page tab list")
    poll("two tabs", lambda: [t.get_name() for t in session.find_all(tab_list, "page tab")] == ["Hello", "Modules"])

    window = app.x_windows(MAIN_CAPTION)[0]
    session.close_window(window)
    exit_code = app.wait_exit(60)
    check(exit_code == 0, f"the close ended the program with exit code {exit_code}")

    check(LINE in read_text(session.note_path("Hello.rvf")), "the typed line was not saved")
    tabs = read_text(session.config_path("tabs.grp"))
    for name in ("Hello.rvf", "Modules.dgr"):
        check(name in tabs, f"tabs.grp does not list {name}:\n{tabs}")
    check(os.stat(session.config_path("quorvane.ini")).st_mtime_ns != ini_before, "quorvane.ini was not written")
    ini = read_text(session.config_path("quorvane.ini"))
    check("MinimizeOnClose=1" in ini, "the option was lost from quorvane.ini")
    left = session.files_matching(".qvsave-*") + session.files_matching("*.tmp")
    check(not left, f"temporary files or note locks left behind: {left}")


if __name__ == "__main__":
    flow_main(run)
