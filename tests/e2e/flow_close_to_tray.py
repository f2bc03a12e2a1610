"""The title bar's close with "MinimizeOnClose" on and a system tray on the
display: the window goes to the tray, the program keeps running, and
everything is saved on the way (the note typed into, the open tabs). A
second start brings the window back from the tray to the front. The tray
is fake_tray.py; a desktop's tray works the same way for the program."""

from harness import MAIN_CAPTION, Session, check, flow_main, poll, read_text

LINE = "Kept while in the tray 1414"


def run(session: Session):
    app = session.start_app()
    check(app.terminate() == 0, "SIGTERM did not end the first start with exit code 0")
    session.set_ini("General", "MinimizeOnClose", "1")
    session.set_ini("General", "tray", "1")

    tray_log = session.start_tray()
    check(session.system_tray_present(), "the system tray did not come up")
    app = session.start_app()
    frame, tree, editor = session.open_note(app)
    session.append_line(editor, LINE)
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
    poll("the main window to leave the screen", lambda: not session.window_viewable(window))
    check(app.running(), "the close ended the program instead of going to the tray")
    poll("the tray icon", lambda: "docked" in read_text(tray_log))

    # The saving runs while the window is already gone: wait until it is over.
    def saved():
        tabs = read_text(session.config_path("tabs.grp"))
        return (LINE in read_text(session.note_path("Hello.rvf")) and "Hello.rvf" in tabs
                and "Modules.dgr" in tabs and not session.files_matching(".qvsave-*"))

    poll("the note, the tabs and no safe-write temporaries left", saved)

    # A second start brings it back from the tray.
    second = session.start_app(wait_window=False)
    exit_code = second.wait_exit(30)
    check(exit_code == 0, f"the second start ended with exit code {exit_code}\n{second.log()}")
    poll("the main window back on the screen", lambda: session.window_viewable(window))
    poll("the main window on top", lambda: session.stacking_order()[0] == window)
    # (Whether it also takes the keyboard focus is the window manager's
    # call; the test display has none, and an X server alone refuses the
    # focus to a window that lost it while it was hidden.)
    check(session.find(app.root, "frame", "QV-Quorvane", max_depth=1), "the main window is not shown")

    check(app.terminate() == 0, "SIGTERM did not end the program with exit code 0")


if __name__ == "__main__":
    flow_main(run)
