#!/usr/bin/env bash
# The window on Windows, on the programs of the windows-cross build (built here when 45 has
# not built them). First what each program imports, exports and carries. Then, under Xvfb with
# a window manager, orvanta-tool-demo.exe runs under Wine and xdotool drives it as a user
# would, first from the keyboard alone: Space on the focused Find Devices (the status text
# announced to screen readers), Tab and Shift+Tab through the shown buttons, Enter on the Brio,
# Alt+L for Load Presets and Esc in its dialog; then with the mouse: Find Devices (a Brio, a
# Nimbus and a Loom), the Brio, Update through the simulated HalfKay bootloader with the file
# typed into the open dialog (the buttons disabled meanwhile, Cancel under the bar while it
# waits, the percentage above it), Save Presets through the save dialog, then closing it; then
# eight kinds at 96 and at 192 DPI, the window grown for their third row. After each
# step orvanta-window-probe.exe, in the same Wine prefix, reads back the status texts, which
# controls show where, the bar and the focus; the window's place, size and controls are
# compared with their table. Screenshots of the found and the selected
# state go into the build folder (screenshots/). Two demos of their own then update a Brio: a
# WM_CLOSE during the write leaves the window open with the holding status until it closes by
# itself, and the session's end (WM_ENDSESSION) ends the write and the window before its
# answer; both exit with 0. The same flow then runs in the window itself
# on hidapi's Windows backend, through the tests' HID DLLs, where orvanta-cli.exe beside its
# update is refused the instrument, Esc ends a second update's wait, and in a second run of the
# window the dialog for the Brio left waiting in its bootloader names the kind; orvanta-cli.exe is started in a
# console of its own, as from Explorer. Last the installer: installed
# silently without /ADDTOPATH, the PATH must stay as it was; its files (users' documents only),
# Uninstall entry and Start-menu links are checked, the demo and the window are started from
# their links, and uninstalling must leave nothing. Then a table of PATHs (long, with empty
# entries, an entry that the folder begins, the folder there already, REG_SZ, not text), each
# installed with /ADDTOPATH (once twice) and uninstalled: the folder added once, and afterwards
# the PATH exactly as before.
set -euo pipefail
started=$SECONDS
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
preset=windows-cross
build="$root/build/$preset"
shots="$build/screenshots"

[ -f "$build/CMakeCache.txt" ] || cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)" --target orvanta-tool orvanta-tool-demo orvanta-cli \
  orvanta-window-probe orvanta_samples orvanta-installer orvanta-hid-pipes orvanta_shimmed_tool \
  orvanta_hid_shim orvanta_cfgmgr32_shim orvanta-console-probe orvanta_shimmed_cli >/dev/null

# Every program: Windows' own DLLs only, no exported function, and its resources (the manifest
# with common controls 6 and long paths, version information, the icon as 107 and 108).
for program in app/win32/orvanta-tool.exe app/win32/orvanta-tool-demo.exe cli/orvanta-cli.exe; do
  headers="$(x86_64-w64-mingw32-objdump -p "$build/$program")"
  if sed -n 's/^\s*DLL Name: //p' <<<"$headers" |
       grep -viE '^(kernel32|msvcrt|user32|gdi32|comctl32|comdlg32|shell32|advapi32|ole32|bcrypt|api-ms-win-core-synch-l1-2-0)\.dll$'; then
    echo "windows window: $program needs DLLs that Windows does not have"; exit 1
  fi
  if grep -q 'There is an export table' <<<"$headers"; then
    echo "windows window: $program exports functions"; exit 1
  fi
  resources="$(x86_64-w64-mingw32-windres -J coff -O rc -i "$build/$program")"
  for resource in '^1 24 /\* RT_MANIFEST' 'Microsoft\.Windows\.Common-Controls""? version=""6\.0\.0\.0' \
                  'longPathAware[^>]*>true<' '^1 VERSIONINFO' '"FileVersion", "1\.2"' \
                  '^107 14 /\* RT_GROUP_ICON' '^108 14 /\* RT_GROUP_ICON'; do
    grep -qE "$resource" <<<"$resources" || { echo "windows window: $program lacks $resource"; exit 1; }
  done
done

work="$(mktemp -d "${TMPDIR:-/tmp}/orvanta-window-test.XXXXXX")"
export WINEPREFIX="$build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
pids=()
# Wine first, then the window manager, the X server last.
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$WINEPREFIX" "$shots"
"$wineserver" -p

fail() {
  echo "windows window: $*"
  [ -s "$work/probe.txt" ] && cat "$work/probe.txt"
  exit 1
}

# A 1920 x 1080 screen, where the window's place is known: (785, 422).
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 50); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start"
display=":$(cat "$work/display")"
export DISPLAY="$display"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)

# Where the window remembers the folder of "Back up first"; a run before this one may have left it.
settings_key='HKCU\Software\Orvanta\Orvanta Tool'
# reg query VALUE of KEY: the value's data, nothing when there is none.
registry_value() {
  "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
"$wine" reg delete "$settings_key" /v BackUpFirstFolder /f >/dev/null 2>&1 || true
# The DPI every program starts at (Wine's LogPixels); a run before this one may have left 192.
set_dpi() {
  local key
  for key in 'HKCU\Control Panel\Desktop' \
             'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
    "$wine" reg add "$key" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null ||
      fail "LogPixels could not be set to $1"
  done
}
set_dpi 96

# A third kind, so that the pictures fill more than the first row.
(cd "$build/app/win32" && exec "$wine" orvanta-tool-demo.exe --simulate brio,nimbus,loom) \
  >"$work/demo.log" 2>&1 &
demo_pid=$!
pids+=("$demo_pid")

# probe [--wait-status TEXT]: what the window shows now, into probe.txt.
probe() {
  "$wine" "$build/tests/win32-window/orvanta-window-probe.exe" "$@" | tr -d '\r' >"$work/probe.txt" ||
    fail "the probe did not see the window${2:+ with the status \"$2\"}"
}
expect() {
  grep -qxE "$1" "$work/probe.txt" || fail "no line \"$1\""
}
# announced TEXT KEY...: presses the keys while the probe takes the status bar's events for
# screen readers, until the status text is TEXT; all it saw into probe.txt.
announced() {
  local awaited="$1"
  shift
  announced_after "$awaited" xdotool key "$@"
}
# announced_after TEXT COMMAND...: the same around a command of the script's own.
announced_after() {
  local awaited="$1" watcher
  shift
  : >"$work/watch.txt"
  "$wine" "$build/tests/win32-window/orvanta-window-probe.exe" --announcements "$awaited" \
    >"$work/watch.txt" &
  watcher=$!
  for _ in $(seq 100); do
    grep -q '^watching' "$work/watch.txt" && break
    sleep 0.1
  done
  grep -q '^watching' "$work/watch.txt" || fail "the probe did not start watching"
  "$@"
  local status=0
  wait "$watcher" || status=$?
  tr -d '\r' <"$work/watch.txt" >"$work/probe.txt"
  [ "$status" -eq 0 ] || fail "the probe did not see the status \"$awaited\""
}
# await_focus ID: probes until the control ID has the focus (the window thread may still be
# taking the handler's last calls, or the window manager activating the window).
await_focus() {
  for _ in $(seq 20); do
    probe
    grep -qx "focus $1" "$work/probe.txt" && return 0
    sleep 0.1
  done
  fail "the focus did not go to $1"
}
# await_checked ID 0|1: probes until the check box ID is (un)ticked.
await_checked() {
  for _ in $(seq 20); do
    probe
    grep -qx "checked $1 $2" "$work/probe.txt" && return 0
    sleep 0.1
  done
  fail "the check box $1 did not become $2"
}
# press_and_focus KEY ID ...: each key in turn, after which the control ID has the focus.
press_and_focus() {
  while [ $# -gt 0 ]; do
    xdotool key "$1"
    await_focus "$2"
    shift 2
  done
}
# The visible controls' identifiers, in creation order, as one line.
visible_controls() {
  awk '$1 == "control" && $4 == 1 { printf "%s ", $2 }' "$work/probe.txt" | sed 's/ $//'
}
click() {
  local centre
  centre="$(awk -v id="$1" '$1 == "control" && $2 == id && $4 == 1 { print $9, $10 }' "$work/probe.txt")"
  [ -n "$centre" ] || fail "control $1 is not shown to be clicked"
  # shellcheck disable=SC2086  # two numbers
  xdotool mousemove $centre click 1
}
screenshot() {
  local x y w h
  read -r x y w h < <(awk '$1 == "window" { print $2, $3, $4, $5 }' "$work/probe.txt")
  import -window root -crop "${w}x${h}+${x}+${y}" "$shots/$1.png"
}
# Types a Windows path into the file name field of the dialog with this title, and confirms.
answer_dialog() {
  local title="$1" path="$2" dialog=""
  for _ in $(seq 100); do
    dialog="$(xdotool search --name "^$title\$" 2>/dev/null | head -1)" && [ -n "$dialog" ] && break
    sleep 0.1
  done
  [ -n "$dialog" ] || fail "no dialog \"$title\""
  xdotool windowactivate --sync "$dialog"
  xdotool key ctrl+a
  xdotool type --delay 2 "$path"
  xdotool key Return
}
# find_dialog TITLE: the window id of the dialog of that title, once it shows.
find_dialog() {
  local dialog=""
  for _ in $(seq 100); do
    dialog="$(xdotool search --name "^$1\$" 2>/dev/null | head -1)" && [ -n "$dialog" ] && break
    sleep 0.1
  done
  # In a command substitution: fail's words go to standard error, its exit to the caller.
  [ -n "$dialog" ] || { echo "windows window: no dialog \"$1\"" >&2; exit 1; }
  printf '%s' "$dialog"
}
# Closes the window as its user would (Alt+F4) and waits until it is gone.
close_window() {
  xdotool windowactivate --sync "$(xdotool search --name '^Orvanta Tool$' | head -1)" key alt+F4
  for _ in $(seq 100); do
    xdotool search --name '^Orvanta Tool$' >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "the window did not close"
}
windows_path() {
  printf 'Z:%s' "${1//\//\\}"
}

# Start-up: the window's class, place, frame and controls, "Find Devices" alone shown.
probe
expect 'window 785 422 350 235 client 344 [0-9]+ topmost 1 sizing 0 maximize 0 minimize 1'
client_height="$(awk '$1 == "window" { print $8 }' "$work/probe.txt")"
# Identifier, class, place and size in the client area, text; the status bar along the bottom.
while read -r id class x y w h text; do
  expect "control $id $class [01] $x $y $w $h [0-9]+ [0-9]+ ?$text"
done <<TABLE
201 Button 10 2 104 79 Find Devices
202 Button 10 86 104 51 Update
203 Button 116 86 104 24
204 Button 222 86 104 24
205 Button 116 113 104 24
206 Button 222 113 104 24
207 Button 169 141 104 24
231 Button 10 141 104 24 Back up first
221 msctls_progress32 222 32 104 20
232 Button 222 56 104 24 Cancel
222 Static 222 12 104 18
301 Button 0 0 104 79 Brio
305 Button 0 0 104 79 Dyad 1
309 Button 0 0 104 79 Kite
313 Button 0 0 104 79 Nimbus
317 Button 0 0 104 79 Dyad 2
321 Button 0 0 104 79 Quill
325 Button 0 0 104 79 Loom
329 Button 0 0 104 79 Pike
TABLE
status_height="$(awk '$1 == "control" && $2 == 211 { print $8 }' "$work/probe.txt")"
expect "control 211 msctls_statusbar32 1 0 $((client_height - status_height)) 344 $status_height .*"
expect 'parts 304 -1'
expect 'status '
expect 'version v1.2'
expect 'progress visible 0 marquee 0 position 0'
[ "$(visible_controls)" = "211 201" ] || fail "shown at start-up: $(visible_controls)"
# Every button is a tab stop; the focus starts on Find Devices.
while read -r id stop mnemonic; do
  expect "keys $id tabstop $stop mnemonic $mnemonic"
done <<TABLE
211 0 -
201 1 F
202 1 U
231 1 P
221 0 -
301 1 -
TABLE
expect 'focus 201'

# The keyboard alone. Space on Find Devices; the status bar raises each new text for screen
# readers. Once a key is pressed, focus rectangles and mnemonic underlines show (Wine shows
# them from the start).
announced "Devices found, select one" space
expect 'announced name Devices found, select one'
expect 'announced live Devices found, select one'
expect 'focus 201'
expect 'cues focus 1 accel 1'
[ "$(visible_controls)" = "211 201 301 313 325" ] || fail "found by Space: $(visible_controls)"
# Reading order: Find Devices, the pictures, then the operation buttons; hidden ones passed.
press_and_focus Tab 301 Tab 313 Tab 325 Tab 201 shift+Tab 325 shift+Tab 313 shift+Tab 301
# Enter on the Brio selects it; its picture moves, and the first operation button takes the
# focus.
xdotool key Return
probe --wait-status "Device selected"
await_focus 202
[ "$(visible_controls)" = "211 201 202 203 205 231 301" ] || fail "selected by Enter: $(visible_controls)"
expect 'keys 203 tabstop 1 mnemonic S'
expect 'keys 205 tabstop 1 mnemonic L'
expect 'checked 231 0'
screenshot keyboard
press_and_focus Tab 231 Tab 203 Tab 205 Tab 201 Tab 301 Tab 202
# Alt+L presses Load Presets; Esc closes its dialog, which counts as cancelled: no status text,
# the focus back on the button.
xdotool key alt+l
probe --wait-status "Select presets file to load"
dialog=""
for _ in $(seq 100); do
  dialog="$(xdotool search --name '^Open$' 2>/dev/null | head -1)" && [ -n "$dialog" ] && break
  sleep 0.1
done
[ -n "$dialog" ] || fail "Alt+L opened no dialog"
xdotool windowactivate --sync "$dialog" key Escape
probe --wait-status ""
await_focus 205
xdotool search --name '^Open$' >/dev/null 2>&1 && fail "Esc left the dialog open"

click 201
probe --wait-status "Devices found, select one"
expect 'control 301 Button 1 116 2 104 79 [0-9]+ [0-9]+ Brio'
expect 'control 313 Button 1 222 2 104 79 [0-9]+ [0-9]+ Nimbus'
expect 'control 325 Button 1 10 86 104 79 [0-9]+ [0-9]+ Loom'
[ "$(visible_controls)" = "211 201 301 313 325" ] || fail "shown when found: $(visible_controls)"
screenshot found

click 301
probe --wait-status "Device selected"
expect 'control 301 Button 1 116 2 104 79 [0-9]+ [0-9]+ Brio'
expect 'control 203 Button 1 116 86 104 24 [0-9]+ [0-9]+ Save Presets'
expect 'control 205 Button 1 116 113 104 24 [0-9]+ [0-9]+ Load Presets'
[ "$(visible_controls)" = "211 201 202 203 205 231 301" ] || fail "shown when selected: $(visible_controls)"
screenshot selected

click 202
probe --wait-status "Press reset button."
expect 'progress visible 1 marquee 1 position [0-9]+'
# While it runs the buttons that cannot act are disabled; Cancel shows under the bar.
for id in 201 202 231 301; do
  expect "enabled $id 0"
done
expect 'control 232 Button 1 222 56 104 24 [0-9]+ [0-9]+ Cancel'
probe --wait-status "Select firmware file"
answer_dialog Open "$(windows_path "$build/samples/brio-demo.hex")"
probe --wait-status "Updated successfully"
expect 'progress visible 0 marquee 0 position (99|100)'
# The bar's percentage stood above it as text.
expect 'control 222 Static 0 222 12 104 18 [0-9]+ [0-9]+ (99|100) %'
expect 'control 232 Button 0 222 56 104 24 [0-9]+ [0-9]+ Cancel'
for id in 201 202 231 301; do
  expect "enabled $id 1"
done

# A name typed without an extension gets ".orvanta".
click 203
probe --wait-status "Select presets file to save"
answer_dialog "Save As" "$(windows_path "$work/brio-presets")"
probe --wait-status "File saved successfully"
[ -s "$work/brio-presets.orvanta" ] || fail "no brio-presets.orvanta saved"

# A file refused: the explanation is the tooltip of the status and its description, and the
# status that comes as the dialog closes is announced once the window is active again.
printf 'short' >"$work/short.orvanta"
click 205
probe --wait-status "Select presets file to load"
announced_after "Wrong presets file" answer_dialog Open "$(windows_path "$work/short.orvanta")"
expect 'announced live Wrong presets file'
grep -q '^announced while inactive' "$work/probe.txt" &&
  fail "announced before the window was active again: $(grep '^announced while inactive' "$work/probe.txt")"
probe
expect 'status Wrong presets file'
expect 'tooltip The file has 5 bytes, but a Brio preset file has 704640: choose a file saved from a Brio\. Nothing was sent\.'
# The description is a Dynamic Annotation of the status bar, which Wine's oleacc does not give
# back (it reads empty there); on Windows it is the explanation.
expect 'description (|The file has 5 bytes, but a Brio preset file has 704640: choose a file saved from a Brio\. Nothing was sent\.)'

# "Back up first" with a folder remembered: Alt+P ticks it without a dialog. A click unticks
# it and forgets the folder; Alt+P then asks for one, remembered for the next run.
"$wine" reg add "$settings_key" /v BackUpFirstFolder /t REG_SZ /d "$(windows_path "$work")" /f \
  >/dev/null || fail "the remembered folder could not be set"
xdotool windowactivate --sync "$(xdotool search --name '^Orvanta Tool$' | head -1)" key alt+p
await_checked 231 1
xdotool search --name '^Folder for backups before an update$' >/dev/null 2>&1 &&
  fail "a folder dialog opened, though a folder was remembered"
click 231
await_checked 231 0
[ -z "$(registry_value "$settings_key" BackUpFirstFolder)" ] || fail "unticked, the folder stayed"
mkdir -p "$work/backups"
xdotool key alt+p
answer_dialog "Folder for backups before an update" "$(windows_path "$work/backups")"
await_checked 231 1
[ "$(registry_value "$settings_key" BackUpFirstFolder)" = "$(windows_path "$work/backups")" ] ||
  fail "the chosen folder was not remembered: $(registry_value "$settings_key" BackUpFirstFolder)"

# Closing the window ends the program with exit status 0.
close_window
status=0
wait "$demo_pid" || status=$?
[ "$status" -eq 0 ] || fail "the demo ended with exit status $status"

# Closing during an update: the window stays with the holding status while the write goes
# on, then closes by itself, with exit status 0. The session's end during an update ends the
# write after the frame in flight, and the window goes before the answer; exit status 0.
# update_demo_brio: a demo of its own, its Brio found, selected and updating.
update_demo_brio() {
  (cd "$build/app/win32" && exec "$wine" orvanta-tool-demo.exe --simulate brio) \
    >"$work/held-demo.log" 2>&1 &
  demo_pid=$!
  pids+=("$demo_pid")
  probe
  click 201
  probe --wait-status "Devices found, select one"
  click 301
  probe --wait-status "Device selected"
  click 202
  probe --wait-status "Select firmware file"
  answer_dialog Open "$(windows_path "$build/samples/brio-demo.hex")"
}
held_status="Closing when the transfer has ended..."
await_demo_gone() {
  for _ in $(seq 200); do
    xdotool search --name '^Orvanta Tool$' >/dev/null 2>&1 || break
    sleep 0.1
  done
  xdotool search --name '^Orvanta Tool$' >/dev/null 2>&1 && fail "the window did not close $1"
  status=0
  wait "$demo_pid" || status=$?
  [ "$status" -eq 0 ] || fail "the demo closed $1 ended with exit status $status"
}
update_demo_brio
probe --wait-status "Updating in progress..." --close "$held_status"
expect "status $held_status"
expect 'progress visible 1 marquee [01] position [0-9]+'
await_demo_gone "during its update"
update_demo_brio
probe --wait-status "Updating in progress..." --end-session
expect 'session allowed 1 window left 0'
await_demo_gone "at the session's end"
# Eight kinds, at 96 and then 192 DPI (Wine's LogPixels, which each program reads as it
# starts). After Find Devices the window has grown by what the third row of pictures needs:
# every place and size is the layout's scaled (Wine keeps its frame at 96 DPI), each picture
# lies wholly above the status bar and shows on screen, pixel for pixel, the drawing made for
# the DPI, and the button text is drawn twice as tall at 192. A click on the centre of the
# Pike, in the third row, selects it, and the window is back to its own size. At 96 the window
# is also told of a change to 192 DPI and back (WM_DPICHANGED) and lays itself out anew.
# scaled PX DPI: layout pixels at DPI, rounded as MulDiv rounds.
scaled() { echo $((($1 * $2 + 48) / 96)); }
eight_kinds=brio,dyad1,kite,nimbus,dyad2,quill,loom,pike
# The pictures, catalogue order: identifier, picture number, cell in layout pixels.
eight_cells="301 151 116 2
305 152 222 2
309 153 10 86
313 154 116 86
317 155 222 86
321 156 10 170
325 157 116 170
329 158 222 170"
# check_eight DPI: the probe shows the eight pictures laid out at DPI.
check_eight() {
  local dpi="$1" width client_height bar id picture x y scale
  width="$(scaled 344 "$dpi")"
  expect "window [0-9-]+ [0-9-]+ [0-9]+ [0-9]+ client $width [0-9]+ topmost 1 .*"
  client_height="$(awk '$1 == "window" { print $8 }' "$work/probe.txt")"
  bar="$(awk '$1 == "control" && $2 == 211 { print $8 }' "$work/probe.txt")"
  expect "control 211 msctls_statusbar32 1 0 $((client_height - bar)) $width $bar .*"
  # The third row's bottom (249) and a row's gap (5) above the bar, counted in layout pixels.
  [ "$client_height" -eq "$(scaled $((254 + (bar * 96 + dpi - 1) / dpi)) "$dpi")" ] ||
    fail "at $dpi DPI the client area is $client_height high under a bar of $bar"
  expect "parts $((width - $(scaled 40 "$dpi"))) -1"
  expect "control 201 Button 1 $(scaled 10 "$dpi") $(scaled 2 "$dpi") $(scaled 104 "$dpi") $(scaled 79 "$dpi") .*"
  scale=$(((dpi + 95) / 96))
  while read -r id picture x y; do
    expect "control $id Button 1 $(scaled "$x" "$dpi") $(scaled "$y" "$dpi") $(scaled 104 "$dpi") $(scaled 79 "$dpi") .*"
    [ $(($(scaled "$y" "$dpi") + $(scaled 79 "$dpi"))) -le $((client_height - bar)) ] ||
      fail "at $dpi DPI picture $id reaches under the status bar"
    shows_drawing "$id" "$picture" "$dpi" "$scale"
  done <<<"$eight_cells"
}
# shows_drawing ID PICTURE DPI SCALE: the screen shows, in the middle of the button ID, the
# picture's bitmap drawn at SCALE, pixel for pixel.
shows_drawing() {
  local w h cx cy pw ph suffix="" differing
  read -r w h cx cy < <(awk -v id="$1" '$1 == "control" && $2 == id { print $7, $8, $9, $10 }' \
    "$work/probe.txt")
  pw="$(scaled 100 "$3")"
  ph="$(scaled 75 "$3")"
  [ "$4" -gt 1 ] && suffix="@$4x"
  import -window root -crop "${pw}x${ph}+$((cx - w / 2 + (w - pw) / 2))+$((cy - h / 2 + (h - ph) / 2))" \
    +repage "$work/shown.png"
  differing="$(compare -metric AE "$work/shown.png" "$root/resources/windows/pictures/$2$suffix.bmp" \
    null: 2>&1)" || true
  [ "$differing" = 0 ] || fail "at $3 DPI picture $1 differs from $2$suffix.bmp in $differing pixels"
}
# ink_height ID: how tall the dark pixels are in the middle of the control ID on screen.
ink_height() {
  local w h cx cy cw ch
  read -r w h cx cy < <(awk -v id="$1" '$1 == "control" && $2 == id { print $7, $8, $9, $10 }' \
    "$work/probe.txt")
  cw=$((w * 7 / 10))
  ch=$((h * 4 / 10))
  import -window root -crop "${cw}x${ch}+$((cx - cw / 2))+$((cy - ch / 2))" +repage png:- |
    convert png:- -colorspace gray -threshold 50% -negate -trim -format %h info:
}
# run_eight DPI SHOT: the demo on eight kinds at DPI, found, checked and screenshot as SHOT;
# the Pike selected; leaves the window open.
run_eight() {
  set_dpi "$1"
  (cd "$build/app/win32" && exec "$wine" orvanta-tool-demo.exe --simulate "$eight_kinds") \
    >"$work/demo-eight.log" 2>&1 &
  eight_pid=$!
  pids+=("$eight_pid")
  probe
  expect "window $(((1920 - $(scaled 350 "$1")) / 2)) $(((1080 - $(scaled 235 "$1")) / 2)) [0-9]+ $(scaled 235 "$1") client $(scaled 344 "$1") [0-9]+ .*"
  start_line="$(grep '^window' "$work/probe.txt")"
  click 201
  probe --wait-status "Devices found, select one"
  [ "$(visible_controls)" = "211 201 301 305 309 313 317 321 325 329" ] ||
    fail "eight kinds at $1 DPI: shown $(visible_controls)"
  check_eight "$1"
  screenshot "$2"
  ink="$(ink_height 201)"
}
# select_pike: a click on the Pike's centre selects it, and the window has its start-up size.
select_pike() {
  click 329
  probe --wait-status "Device selected"
  [ "$(visible_controls)" = "211 201 202 231 329" ] || fail "the Pike selected: $(visible_controls)"
  grep -qx "${start_line%% topmost*} topmost 1 sizing 0 maximize 0 minimize 1" "$work/probe.txt" ||
    fail "selected, the window is not back to its size: $(grep '^window' "$work/probe.txt")"
}
run_eight 96 eight-100
ink_at_96="$ink"
"$wine" "$build/tests/win32-window/orvanta-window-probe.exe" --dpi-changed 192 | tr -d '\r' \
  >"$work/probe.txt" || fail "the probe could not tell the window of 192 DPI"
check_eight 192
"$wine" "$build/tests/win32-window/orvanta-window-probe.exe" --dpi-changed 96 | tr -d '\r' \
  >"$work/probe.txt" || fail "the probe could not tell the window of 96 DPI"
check_eight 96
select_pike
close_window
wait "$eight_pid" || fail "the demo on eight kinds at 96 DPI failed"
run_eight 192 eight-200
ink_at_192="$ink"
[ "$ink" -ge $((2 * ink_at_96 - 2)) ] && [ "$ink" -le $((2 * ink_at_96 + 2)) ] ||
  fail "Find Devices is drawn $ink pixels high at 192 DPI, $ink_at_96 at 96"
select_pike
close_window
wait "$eight_pid" || fail "the demo on eight kinds at 192 DPI failed"
set_dpi 96

# The window itself, on hidapi's Windows backend: its copy beside the test-side hid.dll and
# cfgmgr32.dll finds the simulated instruments that orvanta-hid-pipes.exe serves over named
# pipes. The status texts the probe reads go to the simulation as a person at the bench reads
# them, so "Press reset button." has the Brio reset into its HalfKay bootloader.
mkfifo "$work/bench"
"$wine" "$build/tests/windows-hid/orvanta-hid-pipes.exe" window brio,nimbus <"$work/bench" \
  >"$work/pipes.log" 2>&1 &
pids+=($!)
exec {bench}>"$work/bench"
tell_bench() { printf '%s\n' "$1" >&"$bench"; }
start_window_on_pipes() {
  (cd "$build/tests/windows-hid/shimmed" &&
    ORVANTA_HID_PIPES=window WINEDLLOVERRIDES="hid,cfgmgr32=n" exec "$wine" orvanta-tool.exe) \
    >>"$work/window.log" 2>&1 &
  window_pid=$!
  pids+=("$window_pid")
}
start_window_on_pipes
probe
click 201
probe --wait-status "Devices found, select one"
[ "$(visible_controls)" = "211 201 301 313" ] || fail "on the pipes the window shows $(visible_controls)"
click 301
probe --wait-status "Device selected"
# The next run: off again, and Alt+P ticks it with the folder chosen in the demo, unasked.
expect 'checked 231 0'
xdotool key alt+p
await_checked 231 1
xdotool search --name '^Folder for backups before an update$' >/dev/null 2>&1 &&
  fail "the folder chosen in the demo was asked for again"
click 231
await_checked 231 0
click 202
probe --wait-status "Press reset button."
# The window holds the Brio while its update runs: orvanta-cli on the same pipes, as a second
# program on the machine, is refused before it sends anything.
second="$(cd "$build/tests/windows-hid/shimmed" && ORVANTA_HID_PIPES=window \
  WINEDLLOVERRIDES="hid,cfgmgr32=n" "$wine" orvanta-cli.exe save --device brio --json \
  "$(windows_path "$work/second.orvanta")" </dev/null 2>/dev/null | tr -d '\r')" && second_status=0 ||
  second_status=$?
[ "$second_status" -eq 1 ] && grep -q '"fault": "in_use"' <<<"$second" ||
  fail "a second program beside the window's update was not refused: $second_status $second"
[ ! -e "$work/second.orvanta" ] || fail "the refused second program wrote a file"
tell_bench "Press reset button."
probe --wait-status "Select firmware file"
answer_dialog Open "$(windows_path "$build/samples/brio-demo.hex")"
probe --wait-status "Updated successfully"
click 203
probe --wait-status "Select presets file to save"
answer_dialog "Save As" "$(windows_path "$work/brio-over-hid")"
probe --wait-status "File saved successfully"
[ "$(stat -c %s "$work/brio-over-hid.orvanta")" -eq 704640 ] || fail "brio-over-hid.orvanta is not whole"
# Esc ends the wait for the bootloader: the bench never resets the Brio this time.
click 202
probe --wait-status "Press reset button."
expect 'control 232 Button 1 222 56 104 24 [0-9]+ [0-9]+ Cancel'
xdotool windowactivate --sync "$(xdotool search --name '^Orvanta Tool$' | head -1)" key Escape
probe --wait-status "Update cancelled; the instrument may still wait in its bootloader"
expect 'control 232 Button 0 222 56 104 24 [0-9]+ [0-9]+ Cancel'
expect 'enabled 201 1'
# A Brio left in its bootloader (the dialog cancelled) waits, for the next run of the window,
# as any HalfKay kind's: its update gets the dialog that names the kind it will write.
click 202
probe --wait-status "Press reset button."
tell_bench "Press reset button."
probe --wait-status "Select firmware file"
xdotool windowactivate --sync "$(find_dialog Open)" key Escape
probe --wait-status ""
close_window
status=0
wait "$window_pid" || status=$?
[ "$status" -eq 0 ] || fail "the window on the pipes ended with exit status $status"
start_window_on_pipes
probe
click 201
probe --wait-status "Devices found, select one"
click 301
probe --wait-status "Device selected"
click 202
probe --wait-status "Select firmware file"
xdotool windowactivate --sync "$(find_dialog "Choose the Brio firmware")" key Escape
probe --wait-status ""
close_window
status=0
wait "$window_pid" || status=$?
[ "$status" -eq 0 ] || fail "the window on the pipes ended with exit status $status"
exec {bench}>&-

# orvanta-cli.exe double-clicked: a console of its own, which this display lets Wine give it.
bash "$root/tests/cli/windows-console-alone-test.sh" "$build/tests/cli/orvanta-console-probe.exe" \
  "$build/cli/orvanta-cli.exe" "$wine" || fail "orvanta-cli.exe in a console of its own"

installer_started=$SECONDS
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\OrvantaTool'
environment_key='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
program_files='C:\Program Files\Orvanta Tool'
installed="$WINEPREFIX/drive_c/Program Files/Orvanta Tool"
start_menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Orvanta Tool"
# The machine's PATH as "TYPE DATA", byte for byte.
machine_path() {
  "$wine" reg query "$environment_key" /v Path 2>/dev/null | tr -d '\r' |
    sed -n 's/^    Path    \(REG_[A-Z_]*\)    /\1 /p'
}
set_machine_path() {
  "$wine" reg add "$environment_key" /v Path /t "$1" /d "$2" /f >/dev/null ||
    fail "the PATH could not be set to $1 $2"
}
# The silent uninstaller hands over to a copy of itself and returns at once: its last step
# removes HKLM\Software\Orvanta.
uninstall_from() {
  "$wine" "$1\\uninstall.exe" /S || fail "the uninstaller in $1 failed"
  for _ in $(seq 100); do
    "$wine" reg query 'HKLM\Software\Orvanta' >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "the uninstaller in $1 did not finish: HKLM\Software\Orvanta is still there"
}
original_type="$(machine_path | cut -d' ' -f1)"
original_path="$(machine_path | cut -d' ' -f2-)"
[ -n "$original_type" ] || fail "the Wine prefix has no PATH"
# A row that fails must not leave its PATH to the next run, which would take it for Wine's.
trap '"$wine" reg add "$environment_key" /v Path /t "$original_type" /d "$original_path" /f \
        >/dev/null 2>&1 || true; cleanup' EXIT

# Silent, without /ADDTOPATH: the PATH stays exactly as it was, whatever the components page
# would have ticked. Here once the files, the Uninstall entry, the Start-menu links, both
# programs started from their links, and that uninstalling leaves nothing.
"$wine" "$build/orvanta-tool-1.2-setup.exe" /S || fail "the installer failed"
[ "$(machine_path)" = "$original_type $original_path" ] ||
  fail "installed without /ADDTOPATH, the PATH is $(machine_path)"
for file in orvanta-tool.exe orvanta-tool-demo.exe orvanta-cli.exe uninstall.exe LICENSE.txt \
            samples/brio-demo.hex docs/cli.md; do
  [ -f "$installed/$file" ] || fail "not installed: $file"
done
for file in CONTRIBUTING.md docs/e2e.md orvanta-path-entry.exe; do
  [ ! -e "$installed/$file" ] || fail "installed, though not for users: $file"
done
[ "$(registry_value "$uninstall_key" DisplayName)" = "Orvanta Tool" ] || fail "no Uninstall entry"
[ "$(registry_value "$uninstall_key" DisplayVersion)" = "1.2" ] || fail "the entry's version"
for link in "Orvanta Tool.lnk" "Orvanta Tool demo.lnk"; do
  [ -f "$start_menu/$link" ] || fail "no Start-menu link $link"
done
# Both from their links: the demo finds its simulated instruments; the window on USB, under
# Wine, none.
programs='C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Orvanta Tool'
"$wine" start "$programs\Orvanta Tool demo.lnk"
probe
click 201
probe --wait-status "Devices found, select one"
[ "$(visible_controls)" = "211 201 301 313" ] || fail "the installed demo shows $(visible_controls)"
close_window
"$wine" start "$programs\Orvanta Tool.lnk"
probe
click 201
probe --wait-status "No devices found"
close_window
uninstall_from "$program_files"
[ ! -e "$installed" ] || fail "left behind: $(cd "$installed" && find . -mindepth 1)"
[ ! -e "$start_menu" ] || fail "the Start-menu folder was left behind"
[ -z "$(registry_value "$uninstall_key" DisplayName)" ] || fail "the Uninstall entry was left behind"
[ "$(machine_path)" = "$original_type $original_path" ] ||
  fail "uninstalled, the PATH is $(machine_path)"

# The PATH through install and uninstall: row name, the PATH's type and data before, the folder
# (/D=), how many installs, and whether the folder is then the PATH's new last entry ("added")
# or the PATH stays as it was ("kept"). After uninstalling it is always exactly as before.
long_path="$original_path"
for i in $(seq 70); do long_path+=";C:\\Vendor\\Suite $i\\Shared Components\\bin"; done
[ "${#long_path}" -gt 2000 ] || fail "the long PATH has only ${#long_path} characters"
# (/D= is given only for a folder without spaces: NSIS takes it unquoted, and Wine would quote it.)
rows=1
path_row() {
  local name="$1" type="$2" before="$3" folder="$4" installs="$5" outcome="$6" expected
  local options=(/S /ADDTOPATH)
  [ "$folder" = "$program_files" ] || options+=("/D=$folder")
  set_machine_path "$type" "$before"
  for _ in $(seq "$installs"); do
    "$wine" "$build/orvanta-tool-1.2-setup.exe" "${options[@]}" || fail "$name: the installer failed"
  done
  expected="$type $before"
  [ "$outcome" = added ] && expected+=";$folder"
  [ "$(machine_path)" = "$expected" ] || fail "$name: installed, the PATH is $(machine_path)"
  uninstall_from "$folder"
  [ "$(machine_path)" = "$type $before" ] || fail "$name: uninstalled, the PATH is $(machine_path)"
  rows=$((rows + 1))
}
path_row "added, empty entries kept" REG_EXPAND_SZ ";$original_path;;" "$program_files" 1 added
path_row "a PATH of ${#long_path} characters" REG_EXPAND_SZ "$long_path" "$program_files" 1 added
path_row "a folder that begins another entry" REG_EXPAND_SZ "C:\\Tools\\Other\\bin;$original_path" \
  'C:\Tools' 1 added
path_row "installed twice" REG_EXPAND_SZ "$original_path" "$program_files" 2 added
path_row "on the PATH already, in other letters" REG_EXPAND_SZ \
  "c:\\PROGRAM FILES\\orvanta tool\\;$original_path" "$program_files" 1 kept
path_row "a PATH of type REG_SZ" REG_SZ "$original_path" "$program_files" 1 added
# A PATH that is no text cannot be edited: the install goes on without it.
path_row "a PATH that cannot be read" REG_BINARY 00FF "$program_files" 1 kept

echo "windows window: found, selected, updated and saved under Wine, also through hidapi's" \
  "Windows backend (buttons disabled while it ran, Esc ended a wait, the dialog named the kind of" \
  "a waiting bootloader); eight kinds at 96 and 192 DPI (Find Devices $ink_at_96 and $ink_at_192 px high);" \
  "screenshots in ${shots#"$root"/}; installed, both started from the Start menu," \
  "uninstalled; the PATH right in $rows cases;" \
  "installer part took $((SECONDS - installer_started)) s; stage took $((SECONDS - started)) s"
