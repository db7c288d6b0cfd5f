#!/usr/bin/python3
"""The window as a screen reader meets it, through AT-SPI: the name and role of every control;
each status text announced once, as a notification in the status bar, through a search, a
selection, a save (whose proposed file lands in the user's documents) and the start of an
update ("Press reset button." while the worker waits, then "Select firmware file"); a firmware
file refused, whose status is announced with its explanation once the window is active again,
and a save refused in the bootloader, which is found again as a Brio alone; the bar's
accessible value after the save; and the
keyboard: the order in which Tab focuses the controls, Space selecting a kind (the focus then
on "Update"), Space ticking and unticking "Back up first" with its folder remembered in the
tool's settings, and Enter pressing "Update". The demo simulates the instruments that --simulate
names.

Usage: accessibility_test.py DEMO HOME -- run inside a D-Bus session (dbus-run-session) with a
display; DEMO is the installed orvanta-tool-demo, HOME a fresh home folder with Documents/."""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

STEP_TIMEOUT_S = 20

# Every control of the frame, in the order Qt lists them, with its role and name. The
# pictures are named by their kinds; a tooltip says the same.
CONTROLS = [
    ("push button", "Find Devices"), ("push button", "Update"),
    ("push button", ""), ("push button", ""), ("push button", ""), ("push button", ""),
    ("push button", ""), ("check box", "Back up first"),
    ("progress bar", "Operation progress"), ("push button", "Cancel"),
    ("push button", "Brio"), ("push button", "Dyad 1"), ("push button", "Kite"),
    ("push button", "Nimbus"), ("push button", "Dyad 2"), ("push button", "Quill"),
    ("push button", "Loom"), ("push button", "Pike"),
    ("status bar", ""),
]
PICTURES = {"Brio", "Dyad 1", "Kite", "Nimbus", "Dyad 2", "Quill", "Loom", "Pike"}
SIMULATED = ["brio", "loom"]

TAB, SPACE, ENTER = 0xFF09, 0x20, 0xFF0D

# The steps, in order: (the button the step starts on, the keys then typed, or none for the
# button's own action; the notifications announced; the controls focused, in order, after the
# focus was put on the start button).
STEPS = [
    ("Find Devices", None, ["Searching for devices...", "Devices found, select one"], None),
    ("Find Devices", [TAB, TAB, TAB], [], ["Brio", "Loom", "Find Devices"]),
    ("Find Devices", [TAB, SPACE], ["Device selected"], ["Brio", "Update"]),
    ("Update", [TAB, TAB, TAB, TAB, TAB], [],
     ["Back up first", "Save Presets", "Load Presets", "Find Devices", "Brio"]),
    # With a folder remembered, Space ticks "Back up first" without a dialog; again, unticks.
    ("Back up first", [SPACE], [], None),
    ("Back up first", [SPACE], [], None),
    ("Save Presets", None, ["Select presets file to save"], None),
    ("Save", None, ["Transfer in progress...", "File saved successfully"], None),
    ("Update", [ENTER], ["Press reset button.", "Select firmware file"], None),
    # A file refused in the dialog leaves the Brio in the HalfKay bootloader the tool saw it
    # reset into: a search then finds it as a Brio alone, not as every HalfKay kind.
    "refused file",
    ("Find Devices", None, ["Searching for devices...", "Devices found, select one"], None),
]

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what)


def spin(seconds):
    loop = GLib.MainLoop()
    GLib.timeout_add(int(seconds * 1000), loop.quit)
    loop.run()


def find(node, test):
    if test(node):
        return node
    for child in node:
        if child is not None:
            found = find(child, test)
            if found is not None:
                return found
    return None


def is_in_status_bar(node):
    parent = node.parent
    while parent is not None:
        if parent.getRole() == pyatspi.ROLE_STATUS_BAR:
            return True
        parent = parent.parent
    return False


def wait_for(test, what):
    deadline = time.monotonic() + STEP_TIMEOUT_S
    while time.monotonic() < deadline:
        found = test()
        if found:
            return found
        spin(0.05)
    failures.append(what)
    print("FAIL: " + what)
    return None


def status_part(bar):
    return bar[0] if bar is not None and bar.childCount > 0 else None


def refused_file_explained(app, bar, timeline, home):
    """The update's dialog is open: a file not meant for the Brio is refused, and its status is
    announced, with its explanation as the description, only once the window is active again;
    then Save Presets on the Brio left in its bootloader, explained alike."""
    refused = os.path.join(home, "Documents", "nimbus-firmware.hex")
    with open(refused, "w") as hex_file:
        hex_file.write(":00000001FF\n")
    field = wait_for(lambda: find(app, lambda node: node.getRole() == pyatspi.ROLE_TEXT and
                                  node.getState().contains(pyatspi.STATE_EDITABLE) and
                                  node.getState().contains(pyatspi.STATE_SHOWING)),
                     "the firmware dialog shows no file name field")
    open_button = find(app, lambda node: node.name == "Open" and
                       node.getRole() == pyatspi.ROLE_PUSH_BUTTON)
    if field is None or open_button is None:
        check(False, "the firmware dialog has no Open button")
        return
    field.queryEditableText().setTextContents(refused)
    spin(0.2)
    timeline.clear()
    open_button.queryAction().doAction(0)
    text = "Invalid firmware file (1)"
    wait_for(lambda: status_part(bar) is not None and status_part(bar).name == text,
             f"the status did not become {text!r}")
    spin(0.5)
    # The frame is active again as a reader's user would make it.
    subprocess.run(["xdotool", "search", "--name", "^Orvanta Tool$", "windowfocus", "--sync"],
                   check=True, stdout=subprocess.DEVNULL)
    explanation = ('The file\'s path does not contain "brio": the file is not meant for a Brio; '
                   "choose the Brio firmware. Nothing was written.")
    wait_for(lambda: any(name == text for name, _ in timeline), f"{text!r} was not announced")
    spin(0.3)
    names = [name for name, _ in timeline]
    check(names.count(text) == 1, f"announced after the dialog: {timeline}")
    check("activated" in names and text in names and
          names.index("activated") < names.index(text),
          f"announced before the window was active again: {timeline}")
    check((text, explanation) in timeline, f"the announcement's description: {timeline}")
    part = status_part(bar)
    check(part.description == explanation, f"the status's description: {part.description!r}")

    save = find(app, lambda node: node.name == "Save Presets" and
                node.getRole() == pyatspi.ROLE_PUSH_BUTTON)
    timeline.clear()
    save.queryAction().doAction(0)
    text = "Restart device"
    wait_for(lambda: status_part(bar).name == text, f"the status did not become {text!r}")
    description = status_part(bar).description
    check(description.startswith("The instrument runs its bootloader, where presets cannot move"),
          f"the description of {text!r}: {description!r}")
    wait_for(lambda: (text, description) in timeline,
             f"{text!r} was not announced with its description: {timeline}")


def main():
    demo, home = sys.argv[1], sys.argv[2]
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    env.pop("QT_QPA_PLATFORM", None)
    announced = []
    focused = []  # since the step's keys, each control once (a reader says a control again
    last_focus = [None]  # only when the focus went elsewhere meanwhile)

    def on_focused(event):
        if event.detail1 and event.source.name != last_focus[0]:
            focused.append(event.source.name)
            last_focus[0] = event.source.name

    timeline = []  # the frame's activations and the notifications, in the order they came

    def on_activate(event):
        if event.source.name == "Orvanta Tool":
            timeline.append(("activated", ""))

    def on_showing(event):
        if event.detail1 and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
            announced.append(event.source.name)
            timeline.append((event.source.name, event.source.description))
            check(is_in_status_bar(event.source),
                  f"the notification {event.source.name!r} is not in the status bar")

    pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")
    pyatspi.Registry.registerEventListener(on_focused, "object:state-changed:focused")
    pyatspi.Registry.registerEventListener(on_activate, "window:activate")
    settings = os.path.join(home, ".config", "Orvanta", "Orvanta Tool.conf")
    os.makedirs(os.path.dirname(settings), exist_ok=True)
    with open(settings, "w") as remembered:
        remembered.write(f"[backUpFirst]\nfolder={home}\n")
    ticks = 0
    process = subprocess.Popen([demo, "--simulate", ",".join(SIMULATED)], env=env)
    try:
        def application():
            for app in pyatspi.Registry.getDesktop(0):
                if app is not None and app.name == "Orvanta Tool":
                    return app
            return None
        app = wait_for(application, "no application named \"Orvanta Tool\" on the AT-SPI bus")
        if app is None:
            return
        windows = [(child.getRoleName(), child.name) for child in app]
        check(windows == [("frame", "Orvanta Tool")], f"the application's windows: {windows}")
        if not windows:
            return
        frame = app[0]
        seen = [(child.getRoleName(), child.name) for child in frame]
        check(seen == CONTROLS, f"the frame's controls: {seen}")
        for child in frame:
            if child.name in PICTURES:
                check(child.description == child.name,
                      f"{child.name}'s tooltip is {child.description!r}")
        bar = find(frame, lambda node: node.getRole() == pyatspi.ROLE_STATUS_BAR)
        parts = [part.name for part in bar] if bar else []
        check(parts == ["", "v1.2"], f"the status bar's parts: {parts}")

        for step in STEPS:
            if step == "refused file":
                refused_file_explained(app, bar, timeline, home)
                continue
            button, keys, expected, focus_order = step
            root = app if button in ("Save", "Cancel") else frame
            target = wait_for(
                lambda: find(root, lambda node: node.name == button and
                             node.getRole() in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX) and
                             node.getState().contains(pyatspi.STATE_SHOWING)),
                f"no button {button!r} is shown")
            if target is None:
                return
            what = f"{button!r}" + (f" and keys {[hex(key) for key in keys]}" if keys else "")
            if keys is None:
                announced.clear()
                target.queryAction().doAction(0)
            else:
                # Without a window manager, X gives the keyboard to the window it is told to
                # (again after a dialog closed).
                subprocess.run(["xdotool", "search", "--name", "^Orvanta Tool$", "windowfocus",
                                "--sync"], check=True, stdout=subprocess.DEVNULL)
                target.queryComponent().grabFocus()
                wait_for(lambda: last_focus[0] == button, f"{button!r} took no focus (focus on {last_focus[0]!r})")
                spin(0.1)
                announced.clear()
                focused.clear()
                for key in keys:
                    pyatspi.Registry.generateKeyboardEvent(key, None, pyatspi.KEY_SYM)
                    spin(0.1)
            wait_for(lambda: len(announced) >= len(expected),
                     f"after {what} only {announced} was announced")
            spin(0.3)
            check(announced == expected, f"after {what}: announced {announced}, not {expected}")
            if button == "Back up first":
                ticks += 1
                checked = target.getState().contains(pyatspi.STATE_CHECKED)
                check(checked == (ticks == 1),
                      f"after Space {ticks} time(s) the box is checked: {checked}")
            if button == "Save":
                progress = find(frame, lambda node: node.getRole() == pyatspi.ROLE_PROGRESS_BAR)
                value = progress.queryValue().currentValue if progress else None
                check(value in (99, 100), f"after the save the bar's accessible value is {value}")
            if focus_order is not None:
                check(focused == focus_order, f"after {what}: focused {focused}, not {focus_order}")
            if button == "Find Devices" and keys is None:
                shown = [child.name.lower() for child in frame if child.name in PICTURES and
                         child.getState().contains(pyatspi.STATE_SHOWING)]
                check(shown == SIMULATED, f"the pictures shown: {shown}")
        check(not os.path.exists(settings) or "folder=" not in open(settings).read(),
              "unticking left the folder remembered")
        saved = os.path.join(home, "Documents", "brioPresets.orvanta")
        check(os.path.isfile(saved), f"the proposed file was not saved as {saved}")
    finally:
        process.kill()
        process.wait()


main()
if failures:
    print(f"accessibility test: {len(failures)} failure(s)")
    sys.exit(1)
print("accessibility test: names, roles, announcements and keys as a screen reader meets them")
