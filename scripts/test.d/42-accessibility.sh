#!/usr/bin/env bash
# The window through AT-SPI, as a screen reader meets it: the installed demo under Xvfb in a
# D-Bus session of its own, read by tests/qt/accessibility_test.py (pyatspi); then the places
# of eight pictures at 100 % and 200 % (tests/qt/picture_extents_test.py).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
build="$root/build/ci"
[ -f "$build/CMakeCache.txt" ] || cmake --preset ci >/dev/null
cmake --build --preset ci -j "$(nproc)" >/dev/null

work="$(mktemp -d "${TMPDIR:-/tmp}/orvanta-a11y-test.XXXXXX")"
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

DESTDIR="$work/root" cmake --install "$build" --prefix /opt/orvanta >/dev/null
mkdir -p "$work/home/Documents"

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "accessibility test: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }

# The session bus starts the accessibility bus and its registry on demand.
env -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS DISPLAY=":$(cat "$work/display")" \
  XDG_RUNTIME_DIR="$work" dbus-run-session -- /usr/bin/python3 tests/qt/accessibility_test.py \
  "$work/root/opt/orvanta/bin/orvanta-tool-demo" "$work/home" 2>"$work/session.log" ||
  { cat "$work/session.log"; exit 1; }

# With eight kinds the window grows for the third row: every picture above the status bar, at
# 100 % and at 200 % (tests/qt/picture_extents_test.py).
for scale in 1 2; do
  mkdir -p "$work/home-$scale"
  env -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS DISPLAY=":$(cat "$work/display")" \
    XDG_RUNTIME_DIR="$work" QT_SCALE_FACTOR="$scale" dbus-run-session -- /usr/bin/python3 \
    tests/qt/picture_extents_test.py "$work/root/opt/orvanta/bin/orvanta-tool-demo" \
    "$work/home-$scale" 2>"$work/session-$scale.log" || { cat "$work/session-$scale.log"; exit 1; }
done
