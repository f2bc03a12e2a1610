"""A second start hands over to the running program and ends with exit code
0; the first program's window comes to the front (above the window that
covered it, and active)."""

import time

from harness import MAIN_CAPTION, Session, check, flow_main, has_state, poll


def run(session: Session):
    first = session.start_app()
    main_window = first.x_windows(MAIN_CAPTION)[0]
    frame = session.find(first.root, "frame", "QV-Quorvane")

    # Another program's window covers the main window, the pointer rests on it.
    session.spawn_helper(["xmessage", "-geometry", "1000x800+0+0", "Another program"], "xmessage.log")
    other = poll("the other program's window",
                 lambda: [int(w) for w in session.xdotool("search", "--onlyvisible", "--name", "^xmessage$",
                                                          check=False).stdout.split()])[0]
    poll("the other window on top", lambda: session.stacking_order()[0] == other)
    session.xdotool("mousemove", "--sync", 20, 20)
    poll("the main window inactive under the other window", lambda: not has_state(frame, "active"))

    started = time.monotonic()
    second = session.start_app(wait_window=False)
    exit_code = second.wait_exit(30)
    took = time.monotonic() - started
    check(exit_code == 0, f"the second start ended with exit code {exit_code}\n{second.log()}")
    # A hand-over, not a wait for some time-out (the limit allows for a busy machine).
    check(took < 15, f"the second start took {took:.1f} s to hand over")
    check(first.running(), "the first program ended")

    poll("the main window on top", lambda: session.stacking_order()[0] == main_window)
    poll("the main window active", lambda: has_state(frame, "active"))
    poll("the keyboard focus in the main window", lambda: session.focused_x_window() == main_window)
    check(len(first.x_windows(MAIN_CAPTION)) == 1, "the main window is there more than once")

    check(first.terminate() == 0, "SIGTERM did not end the program with exit code 0")


if __name__ == "__main__":
    flow_main(run)
