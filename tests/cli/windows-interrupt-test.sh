#!/usr/bin/env bash
# orvanta-cli.exe under Wine, interrupted as a console user interrupts it: Wine turns SIGINT
# into the console's Ctrl+C event, which the program's console control handler catches. An
# update ends after the block in flight and can be run again, and one waiting for the reset
# button ends at once with status 1; a save ends with code 6 and
# keeps the earlier file; two runs on one --sim-state folder take turns (LockFileEx).
# Usage: windows-interrupt-test.sh CLI_EXE SAMPLES_DIR_ON_WINDOWS EMULATOR...
set -uo pipefail
cli="$1"
samples="$2"
shift 2
emulator=("$@")
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# start NAME ARGS...: runs the program in the background, output in NAME.out and NAME.err.
start() {
  local name="$1"
  shift
  "${emulator[@]}" "$cli" "$@" >"$name.out" 2>"$name.err" </dev/null &
  pid=$!
}
# waits_for WHAT TEST...: true once the test holds, within about 30 s.
waits_for() {
  local what="$1"
  shift
  for _ in $(seq 600); do
    "$@" && return 0
    sleep 0.05
  done
  fail "never saw $what"
  return 1
}
has_line() { grep -qxF "$2" "$1"; }
has_temporary() { compgen -G '.orvanta-*.tmp' >/dev/null; }

# An update through HalfKay, interrupted after "Updating in progress...".
update=(update "$samples/brio-demo.hex" --device brio --simulate brio:halfkay --sim-state st)
start update "${update[@]}"
if waits_for "the update start" has_line update.out "Updating in progress..."; then
  kill -INT "$pid"
  wait "$pid"
  status=$?
  [ "$status" -eq 1 ] || fail "an interrupted update exits $status, not 1"
  [ "$(tail -n 1 update.out)" = "Update interrupted" ] || fail "update ends with: $(tail -n 1 update.out)"
  grep -q "left in its bootloader" update.err || fail "no word on the bootloader: $(cat update.err)"
  "${emulator[@]}" "$cli" "${update[@]}" >again.out 2>again.err </dev/null
  [ "$(tail -n 1 again.out)" = "Updated successfully" ] || fail "run again: $(cat again.out again.err)"
else
  kill "$pid" 2>/dev/null
fi

# Ctrl+C while the update waits for the reset button ends it at once, and as a failure.
start waiting update "$samples/brio-demo.hex" --device brio --simulate brio
if waits_for "the reset prompt" has_line waiting.out "Press reset button."; then
  kill -INT "$pid"
  wait "$pid"
  status=$?
  [ "$status" -eq 1 ] || fail "Ctrl+C during the reset wait exits $status, not 1"
else
  kill "$pid" 2>/dev/null
fi

# A save of a Brio whose preset memory is empty (every dump waits for its answer), interrupted
# once its temporary file is there.
mkdir -p saving
printf 'ORVPMEM1\0\0\0\0\0\0\0\0' >saving/brio.presets
printf 'earlier' >out.orvanta
start save save out.orvanta --device brio --simulate brio --sim-state saving
if waits_for "the save's temporary file" has_temporary; then
  kill -INT "$pid"
  wait "$pid"
  status=$?
  [ "$status" -eq 1 ] || fail "an interrupted save exits $status, not 1"
  [ "$(tail -n 1 save.out)" = "Presets transfer failed (6)" ] || fail "save ends with: $(tail -n 1 save.out)"
  [ "$(cat out.orvanta)" = "earlier" ] || fail "the earlier file changed"
  has_temporary && fail "a temporary file is left"
else
  kill "$pid" 2>/dev/null
fi

# Two runs on one state folder at once, a few times: each ends well.
for round in 1 2 3 4 5; do
  start first list --simulate brio --sim-state shared
  first=$pid
  start second list --simulate brio --sim-state shared
  wait "$first" || fail "round $round: the first run failed: $(cat first.err)"
  wait "$pid" || fail "round $round: the second run failed: $(cat second.err)"
  for name in first second; do
    grep -v "waiting for another run" "$name.err" | grep -q . && fail "round $round: $(cat "$name.err")"
  done
done

[ "$failures" -eq 0 ] && echo "interrupts and the state folder lock: all passed"
exit $((failures > 0))
