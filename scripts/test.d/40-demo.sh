#!/usr/bin/env bash
# scripts/demo with a display opens the window: under Xvfb, on the programs of the CI build,
# the demo process stays up and a window named "Orvanta Tool" appears; then both are ended.
# Installed elsewhere, the demo still starts in its own samples folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
build="$root/build/ci"
[ -f "$build/CMakeCache.txt" ] || cmake --preset ci >/dev/null

work="$(mktemp -d "${TMPDIR:-/tmp}/orvanta-demo-test.XXXXXX")"
xvfb_pid=""
demo_pid=""
cleanup() {
  if [ -n "$demo_pid" ]; then kill "$demo_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number to the file.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "demo test: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
display=":$(cat "$work/display")"

# The demo replaces its shell with the window program, so this pid becomes the window's.
env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY="$display" ORVANTA_DEMO_BUILD="$build" \
  bash scripts/demo >"$work/demo.log" 2>&1 &
demo_pid=$!
window=""
for _ in $(seq 600); do
  kill -0 "$demo_pid" 2>/dev/null || break
  window="$(DISPLAY="$display" xdotool search --name '^Orvanta Tool$' 2>/dev/null || true)"
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "demo test: no window named \"Orvanta Tool\" appeared"
  cat "$work/demo.log"
  exit 1
fi
kill -0 "$demo_pid" || { echo "demo test: the demo ended"; cat "$work/demo.log"; exit 1; }
grep -q '^== the window on a simulated Brio and Nimbus' "$work/demo.log" ||
  { echo "demo test: the demo did not say it opens the window"; cat "$work/demo.log"; exit 1; }
wm_class="$(DISPLAY="$display" xprop -id "${window%%$'\n'*}" WM_CLASS)"
grep -q '"OrvantaToolMainWindow"' <<<"$wm_class" ||
  { echo "demo test: the window's class is not OrvantaToolMainWindow: $wm_class"; exit 1; }
echo "demo test: window $window up (pid $demo_pid, $wm_class)"

# Installed into another folder, the demo finds the samples beside it (its dialogs open there).
DESTDIR="$work/root" cmake --install "$build" --prefix /opt/orvanta >/dev/null
QT_QPA_PLATFORM=offscreen "$work/root/opt/orvanta/bin/orvanta-tool-demo" >/dev/null 2>&1 &
installed_pid=$!
samples="$work/root/opt/orvanta/share/orvanta-tool/samples"
for _ in $(seq 100); do
  [ "$(readlink "/proc/$installed_pid/cwd")" = "$samples" ] && break
  sleep 0.05
done
cwd="$(readlink "/proc/$installed_pid/cwd" || true)"
kill "$installed_pid" 2>/dev/null || true
[ "$cwd" = "$samples" ] || { echo "demo test: the installed demo started in $cwd, not $samples"; exit 1; }
echo "demo test: the installed demo starts in its samples folder"
