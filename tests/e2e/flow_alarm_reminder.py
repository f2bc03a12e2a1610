"""An alarm that was due while the program was not running (written into
"alarm.xml" before the start) raises the reminder window at the clock's
first tick; the tick saves the alarm list without it. "Remind again in" 10
minutes and OK save a new alarm ten minutes from now, and the window goes."""

import datetime
import re
import time
import xml.etree.ElementTree as ElementTree

from harness import Session, check, flow_main, poll, read_text

REMINDER_CAPTION = "QV-Quorvane - Reminder"
# The clock ticks every 10 seconds once the start is complete.
CLOCK_TICK = 10

ALARMS = """<?xml version="1.0" encoding="UTF-8"?>
<root>
  <header>
    <version>1</version>
  </header>
  <body>
    <alarm>
      <Info>Call the dentist</Info>
      <RemindTime>2024-03-01T07:30:00.000Z</RemindTime>
    </alarm>
    <alarm>
      <Info>Water the plants</Info>
      <RemindTime>2099-06-01T08:00:00.000Z</RemindTime>
    </alarm>
  </body>
</root>
"""


def alarms_on_disk(session):
    """(Info, RemindTime) of each alarm in alarm.xml."""
    root = ElementTree.fromstring(read_text(session.config_path("alarm.xml")).encode("utf-8"))
    return [((alarm.findtext("Info") or ""), alarm.findtext("RemindTime") or "") for alarm in root.iter("alarm")]


def parse_time(text):
    # The program writes its local time (the flows run with TZ=UTC).
    match = re.match(r"(\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)", text)
    check(match, f"unexpected RemindTime {text!r}")
    return datetime.datetime(*map(int, match.groups()))


def run(session: Session):
    session.write_config("alarm.xml", ALARMS)
    app = session.start_app()
    shown = time.monotonic()

    poll("the reminder window", lambda: app.x_windows(lambda caption: caption.startswith(REMINDER_CAPTION)),
         timeout=3 * CLOCK_TICK)
    took = time.monotonic() - shown
    # At the first tick: before a second one could have come, however late
    # a busy machine lets the first one run.
    check(took < 2 * CLOCK_TICK, f"the reminder window came {took:.1f} s after the start")
    # A window of its own: a child of the program's node.
    dialog = session.find(app.root, None, lambda name: name.startswith(REMINDER_CAPTION), max_depth=1)
    rows = session.find(dialog, "table", "Reminders")
    session.find(rows, "table cell", "Call the dentist")
    check(session.find_optional(rows, "table cell", "Water the plants") is None, "the future alarm rang")

    # The tick that rang saved the list: the alarm that rang once is gone.
    poll("alarm.xml without the alarm that rang",
         lambda: [info for info, _ in alarms_on_disk(session)] == ["Water the plants"])

    spin = session.find(dialog, "spin button", "Remind again in")
    session.set_value(spin, 10)
    clicked_at = datetime.datetime.now(datetime.timezone.utc).replace(tzinfo=None)
    session.close_dialog(dialog, "OK")

    def postponed():
        alarms = dict(alarms_on_disk(session))
        return alarms.get("Call the dentist") and alarms.get("Water the plants") and alarms

    alarms = poll("the postponed alarm in alarm.xml", postponed)
    due = parse_time(alarms["Call the dentist"])
    minutes = (due - clicked_at).total_seconds() / 60
    check(9 <= minutes <= 11, f"the postponed alarm is due in {minutes:.1f} minutes, not 10")
    check(alarms["Water the plants"].startswith("2099-06-01T08:00:00"), "the future alarm changed")

    check(app.terminate() == 0, "SIGTERM did not end the program with exit code 0")
    check(dict(alarms_on_disk(session)).get("Call the dentist") == alarms["Call the dentist"],
          "the postponed alarm was lost at the end")


if __name__ == "__main__":
    flow_main(run)
