#!/usr/bin/python3
"""The pictures as AT-SPI places them with eight kinds attached: after "Find Devices" every
picture is shown, wholly inside the frame and above the status bar, at the screen's scale
(QT_SCALE_FACTOR, 1 unless set) -- the window has grown for the third row.

Usage: picture_extents_test.py DEMO HOME -- run inside a D-Bus session (dbus-run-session) with
a display; DEMO is the installed orvanta-tool-demo, HOME a fresh home folder."""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

STEP_TIMEOUT_S = 20
KINDS = ["Brio", "Dyad 1", "Kite", "Nimbus", "Dyad 2", "Quill", "Loom", "Pike"]


def spin(seconds):
    loop = GLib.MainLoop()
    GLib.timeout_add(int(seconds * 1000), loop.quit)
    loop.run()


def wait_for(test):
    deadline = time.monotonic() + STEP_TIMEOUT_S
    while time.monotonic() < deadline:
        found = test()
        if found:
            return found
        spin(0.05)
    return None


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.x + box.width, box.y + box.height


def frame_of_the_tool():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "Orvanta Tool" and app.childCount == 1:
            return app[0]
    return None


def main():
    demo, home = sys.argv[1], sys.argv[2]
    scale = os.environ.get("QT_SCALE_FACTOR", "1")
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    env.pop("QT_QPA_PLATFORM", None)
    simulated = ",".join(kind.lower().replace(" ", "") for kind in KINDS)
    process = subprocess.Popen([demo, "--simulate", simulated], env=env)
    failures = []
    try:
        frame = wait_for(frame_of_the_tool)
        if frame is None:
            return ["no frame of \"Orvanta Tool\" on the AT-SPI bus"]
        find = next(child for child in frame if child.name == "Find Devices")
        find.queryAction().doAction(0)

        def shown_pictures():
            shown = [child for child in frame if child.name in KINDS and
                     child.getState().contains(pyatspi.STATE_SHOWING)]
            return shown if len(shown) == len(KINDS) else None
        pictures = wait_for(shown_pictures)
        if pictures is None:
            return ["the eight pictures were not all shown"]
        spin(0.3)
        left, top, right, bottom = extents(frame)
        bar = next(child for child in frame if child.getRole() == pyatspi.ROLE_STATUS_BAR)
        bar_top = extents(bar)[1]
        for picture in pictures:
            x0, y0, x1, y1 = extents(picture)
            if not (left <= x0 and x1 <= right and top <= y0 and y1 <= bar_top):
                failures.append(f"at scale {scale} {picture.name} lies at {(x0, y0, x1, y1)}, "
                                f"the frame at {(left, top, right, bottom)}, the bar from {bar_top}")
    finally:
        process.kill()
        process.wait()
    return failures


failures = main()
for failure in failures:
    print("FAIL: " + failure)
if failures:
    sys.exit(1)
print(f"picture extents test: eight pictures above the status bar at scale "
      f"{os.environ.get('QT_SCALE_FACTOR', '1')}")
