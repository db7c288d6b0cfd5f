#!/usr/bin/env bash
# scripts/demo with a display opens the window: under Xvfb, on the programs of the CI build,
# the demo process stays up and a window named "Orvanta Tool" appears; then both are ended.
# Installed elsewhere, the demo takes --simulate.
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

# Installed into another folder, the demo refuses a simulation list it cannot simulate. (That
# it simulates what --simulate names and saves into the user's documents, 42-accessibility.sh
# shows; that its open dialogs start in the samples, the Qt tests.)
DESTDIR="$work/root" cmake --install "$build" --prefix /opt/orvanta >/dev/null
installed="$work/root/opt/orvanta/bin/orvanta-tool-demo"
status=0
"$installed" --simulate nosuch >"$work/refused.log" 2>&1 || status=$?
[ "$status" -eq 2 ] && grep -q '^orvanta-tool-demo: .*nosuch' "$work/refused.log" ||
  { echo "demo test: --simulate nosuch was not refused (exit $status)"; cat "$work/refused.log"; exit 1; }
echo "demo test: the installed demo refuses --simulate nosuch"
