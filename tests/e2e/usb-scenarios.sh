#!/bin/sh
# The USB stage's scenarios, run inside the guest by its /init: orvanta-cli with its hidapi
# backend against orvanta-usb-gadget, whose instruments are USB gadgets on dummy_hcd's two
# ports (1-1 and 2-1), enumerated by usbcore and usbhid. A reset unbinds the instrument's
# gadget and binds its bootloader's on the same port. Ends with the line "N passed, M failed".
. /e2e/guest-lib.sh

ctl=/tmp/gadget.ctl
state=/tmp/state
# start_gadget N ARGS...: orvanta-usb-gadget with ARGS, once its N devices have hidraw nodes;
# its gap from a reset to the bootloader is $gap ms (300 unless set).
start_gadget() {
  expected=$1
  shift
  rm -rf "$state" "$ctl"
  mkdir -p "$state"
  [ -n "$seed_files" ] && cp $seed_files "$state/"
  seed_files=""
  orvanta-usb-gadget --control "$ctl" --state "$state" --reset-gap "${gap:-300}" "$@" >/tmp/gadget.log 2>&1 &
  gadget_pid=$!
  eventually count_is "$expected" ||
    { echo "orvanta-usb-gadget $*: no $expected hidraw nodes"; cat /tmp/gadget.log; }
}
stop_gadget() {
  kill -TERM "$gadget_pid"
  wait "$gadget_pid" || { echo "orvanta-usb-gadget ended with $?"; cat /tmp/gadget.log; }
  eventually count_is 0
}

# port_of NODE: the USB port path of a hidraw node, from sysfs (".../usb1/1-1/1-1:1.0/...").
port_of() {
  interface=$(basename "$(dirname "$(readlink -f "/sys/class/hidraw/$(basename "$1")/device")")")
  echo "${interface%%:*}"
}
# node_at PORT IDS: the hidraw node on PORT whose device has IDS (vvvv:pppp, lower case).
node_at() {
  for n in /dev/hidraw*; do
    [ -e "$n" ] || continue
    uevent="/sys/class/hidraw/$(basename "$n")/device/uevent"
    ids=$(sed -n 's/^HID_ID=0003:0000\(....\):0000\(....\)$/\1:\2/p' "$uevent" | tr 'A-F' 'a-f')
    [ "$(port_of "$n")" = "$1" ] && [ "$ids" = "$2" ] && { echo "$n"; return 0; }
  done
  return 1
}
on_port() { node_at "$1" "$2" >/dev/null; }

# cli_reset N ARGS...: orvanta-cli ARGS; once it asks for the reset, presses instrument N's
# reset button. Status lines in /tmp/cli.out, exit status in $cli_status.
cli_reset() {
  n=$1
  shift
  orvanta-cli "$@" >/tmp/cli.out 2>/tmp/cli.err &
  cli_pid=$!
  eventually grep -qxF "Press reset button." /tmp/cli.out || echo "    no reset prompt"
  echo "reset $n" >"$ctl"
  wait "$cli_pid"
  cli_status=$?
}
# cli_other_port N STATE ARGS...: like cli_reset, but instead of a reset instrument N (on
# another port) restarts in STATE.
cli_other_port() {
  n=$1 mode=$2
  shift 2
  orvanta-cli "$@" >/tmp/cli.out 2>/tmp/cli.err &
  cli_pid=$!
  eventually grep -qxF "Press reset button." /tmp/cli.out || echo "    no reset prompt"
  echo "switch $n $mode" >"$ctl"
  wait "$cli_pid"
  cli_status=$?
}
# cli_many PROMPT N... -- ARGS...: orvanta-cli ARGS on many instruments; once a line on either
# stream reads PROMPT (an extended regular expression), presses the reset buttons of instruments
# N... at once. Exit status in $cli_status, the run's seconds in $cli_seconds.
cli_many() {
  prompt=$1
  shift
  resets=""
  while [ "$1" != -- ]; do resets="$resets $1"; shift; done
  shift
  started=$(uptime_s)
  orvanta-cli "$@" >/tmp/cli.out 2>/tmp/cli.err &
  cli_pid=$!
  eventually grep -qxE "$prompt" /tmp/cli.out /tmp/cli.err || echo "    no prompt: $prompt"
  for n in $resets; do echo "reset $n" >"$ctl"; done
  wait "$cli_pid"
  cli_status=$?
  cli_seconds=$(seconds_since "$started")
}
seconds_since() { awk -v from="$1" -v to="$(uptime_s)" 'BEGIN { printf "%.2f", to - from }'; }
# json_rows: "INSTRUMENT RESULT FAULT" for each object of the last run's --json array.
json_rows() {
  awk -F'"' '/^  \{/ { i = ""; r = ""; f = "null" }
    /^    "instrument":/ { i = $4 } /^    "result":/ { r = $4 }
    /^    "fault": "/ { f = $4 } /^  \}/ { print i, r, f }' /tmp/cli.out
}
# expect_failure NAME: the last cli run failed with an "Update failed (...)" text.
expect_failure() {
  if [ "$cli_status" -ne 0 ] && grep -qE '^Update failed \(.+\)$' /tmp/cli.out &&
    ! grep -qxF "Updated successfully" /tmp/cli.out; then
    pass "$1: $(grep -E '^Update failed' /tmp/cli.out | tail -n1)"; else
    fail "$1 (exit $cli_status)"; sed 's/^/    /' /tmp/cli.out /tmp/cli.err; fi
}
check() { if "$@"; then pass "$name"; else fail "$name"; fi; }

# seed NAME SIZE: a flash file of SIZE bytes that no update writes, for the untouched checks.
seed() {
  awk -v size="$2" 'BEGIN { for (i = 0; i < size; i++) printf "%c", 65 + i % 23 }' >"/tmp/$1.flash"
  seed_files="$seed_files /tmp/$1.flash"
}
unchanged() { cmp -s "/tmp/$1.flash" "$state/$1.flash"; }
# seed_head NAME CHAR COUNT SIZE: a flash of SIZE bytes, its first COUNT bytes CHAR, the rest
# erased: an update of COUNT bytes leaves it matching its file only where it wrote every byte.
seed_head() {
  { head -c "$3" /dev/zero | tr '\0' "$2"; head -c $(($4 - $3)) /dev/zero | tr '\0' '\377'; } \
    >"/tmp/$1.flash"
  seed_files="$seed_files /tmp/$1.flash"
}
# save_now NAME: the gadget writes its state files now; waits for NAME's (the last instrument's).
save_now() {
  rm -f "$state/$1.flash"
  echo save >"$ctl"
  eventually [ -e "$state/$1.flash" ] || echo "    no state file $1.flash"
}

brio=1fc9:815b halfkay=16c0:0478 loom=16d0:0e9f nimbus=16d0:0daf
brio_flash=262144 nimbus_flash=262144 loom_flash=1048576
command -v orvanta-cli >/dev/null || fail "orvanta-cli is in the guest"
orvanta-cli inspect /e2e/brio_fw.hex --bin /tmp/brio_fw.bin >/dev/null
orvanta-cli inspect /e2e/loom_fw.hex --bin /tmp/loom_fw.bin >/dev/null
orvanta-cli inspect /e2e/nimbus_fw.hex --bin /tmp/nimbus_fw.bin >/dev/null
cp /e2e/nimbus_fw.hex /tmp/brio_b_fw.hex
cp /tmp/nimbus_fw.bin /tmp/brio_b_fw.bin
cp /e2e/brio_fw.hex /tmp/loom_big_fw.hex
orvanta-cli inspect /e2e/gap_fw.hex --bin /tmp/gap_fw.bin >/dev/null

# --- Enumeration: each instrument on its own port, as sysfs and hidapi see it
start_gadget 2 loom brio:halfkay
name="each gadget is enumerated on its own port"
check eval 'on_port 1-1 $loom && on_port 2-1 $halfkay && hid-probe $loom $halfkay >/dev/null'

# --- A Loom through KBOOT across a real reset: its gadget is unbound, the bootloader's bound
# on the same port, and the Loom comes back there after the update
devnum=$(cat /sys/bus/usb/devices/1-1/devnum)
started=$(uptime_s)
cli_reset 1 update --device loom /e2e/loom_fw.hex
echo "timing: one Loom updated alone: $(seconds_since "$started") s"
expect "Loom updated through KBOOT across a reset" 0 "Press reset button." "Updated successfully"
name="the Loom runs again on its port, enumerated anew"
check eval 'eventually on_port 1-1 $loom && [ "$(cat /sys/bus/usb/devices/1-1/devnum)" -gt "$devnum" ]'
stop_gadget
name="the Loom's flash holds the file"
check flash_matches "$state/loom.flash" /tmp/loom_fw.bin

# --- A Brio through HalfKay across a real reset
start_gadget 1 brio
cli_reset 1 update --device brio /e2e/brio_fw.hex
expect "Brio updated through HalfKay across a reset" 0 "Press reset button." "Updated successfully"
name="the Brio runs again on its port"
check eventually on_port 1-1 $brio
stop_gadget
name="the Brio's flash holds the file"
check flash_matches "$state/brio.flash" /tmp/brio_fw.bin

# --- Across its reset the Brio stays claimed: a second program that meets its HalfKay
# bootloader on its port, before the first has found it there, is refused and sends nothing.
start_gadget 1 brio
orvanta-cli update --device brio /e2e/brio_fw.hex >/tmp/first.out 2>/tmp/first.err &
first_pid=$!
eventually grep -qxF "Press reset button." /tmp/first.out || echo "    no reset prompt"
echo "reset 1" >"$ctl"
eventually on_port 1-1 $halfkay || echo "    no HalfKay bootloader on 1-1"
cli update --device brio --json /e2e/brio_fw.hex
name="a second update meeting the Brio's bootloader across the reset is refused"
check eval '[ "$cli_status" -eq 1 ] && grep -q "\"fault\": \"in_use\"" /tmp/cli.out'
wait "$first_pid"
first_status=$?
name="the first update, across its reset, ends updated"
check eval '[ "$first_status" -eq 0 ] && grep -qxF "Updated successfully" /tmp/first.out'
stop_gadget
name="the Brio's flash holds the file written once"
check flash_matches "$state/brio.flash" /tmp/brio_fw.bin

# --- Two Brios with the same ids on two ports, one updated by --serial, the other by --path
seed brio@A1 $brio_flash
seed brio@B2 $brio_flash
start_gadget 2 brio@A1 brio@B2
cli_reset 1 update --device brio --serial A1 /e2e/brio_fw.hex
expect "the Brio chosen by --serial is updated" 0 "Updated successfully"
save_now brio@B2
name="the other Brio's flash is untouched"
check eval 'unchanged brio@B2 && flash_matches "$state/brio@A1.flash" /tmp/brio_fw.bin'
eventually on_port 1-1 $brio
b2_node=$(node_at 2-1 $brio)
cli_reset 2 update --device brio --path "$b2_node" /tmp/brio_b_fw.hex
expect "the Brio chosen by --path is updated" 0 "Updated successfully"
eventually on_port 2-1 $brio
stop_gadget
name="each Brio's flash holds its own file"
check eval 'flash_matches "$state/brio@A1.flash" /tmp/brio_fw.bin &&
  flash_matches "$state/brio@B2.flash" /tmp/brio_b_fw.bin'

# --- A loader of our own that skips blank blocks, as PJRC's does, over a Brio whose flash held
# another image: the first block erases the whole chip, so every block it skips reads blank
seed brio $brio_flash
start_gadget 1 brio:halfkay
halfkay-skip-client "$(node_at 1-1 $halfkay)" /e2e/gap_fw.hex $brio_flash >/tmp/skip.out 2>&1
skip_status=$?
name="a loader skipping blank blocks: $(cat /tmp/skip.out)"
check eval '[ "$skip_status" -eq 0 ] && eventually on_port 1-1 $brio'
stop_gadget
name="its flash holds the new image, the blocks it skipped blank"
check flash_matches "$state/brio.flash" /tmp/gap_fw.bin

# --- The ports as orvanta-cli sees them, and the port rule
node='/dev/hidraw[0-9]+'
start_gadget 2 brio@A1 loom:kboot
# Larger than the 36-byte reports, so that each ends its transfer without a zero-length packet.
name="the KBOOT gadget's interrupt endpoints carry 64-byte packets"
check eval '[ "$(cat /sys/bus/usb/devices/2-1:1.0/ep_*/wMaxPacketSize | tr "\n" " ")" = "0040 0040 " ]'
cli list
expect_re "list shows each device with its port" 0 \
  "Brio \(brio\): running, serial A1, path $node, port 1-1" \
  "Loom \(loom\): KBOOT bootloader, version KBOOT 2\.8\.0, serial LOOM0001, path $node, port 2-1"
cli list --port 2-1 --json
name="list --port --json shows the one device on that port"
check eval 'grep -q "\"port\": \"2-1\"" /tmp/cli.out && ! grep -q "\"serial\": \"A1\"" /tmp/cli.out'
stop_gadget

seed brio@A1 $brio_flash
seed brio@B2 $brio_flash
start_gadget 2 brio@A1 brio@B2
cli_reset 2 update --device brio --port 2-1 /e2e/brio_fw.hex
expect "the Brio chosen by --port is updated" 0 "Updated successfully"
eventually on_port 2-1 $brio
stop_gadget
name="the Brio on that port holds the file, the other's flash is untouched"
check eval 'flash_matches "$state/brio@B2.flash" /tmp/brio_fw.bin && unchanged brio@A1'

# --- Two Looms, one on each port, updated in one run, each on a thread of its own: each
# flash, seeded apart, holds the file afterwards
loom_fw_size=$(wc -c </tmp/loom_fw.bin)
seed_head loom@L1 A "$loom_fw_size" $loom_flash
seed_head loom@L2 B "$loom_fw_size" $loom_flash
start_gadget 2 loom@L1 loom@L2
cli_many 'Press the reset button of Loom (L1, L2|L2, L1)\.' 1 2 -- \
  update --device loom --all /e2e/loom_fw.hex
echo "timing: two Looms updated in one run: $cli_seconds s (its table: $(awk \
  '/^Loom L[12] / { printf "%s%s %s s", sep, $2, $4; sep = ", " }' /tmp/cli.out))"
expect_re "two Looms on two ports are updated in one run" 0 \
  "Loom L1 +ok +[0-9.]+ +Updated successfully" "Loom L2 +ok +[0-9.]+ +Updated successfully"
save_now loom@L2
name="each Loom's flash, seeded apart, holds the file"
check eval 'flash_matches "$state/loom@L1.flash" /tmp/loom_fw.bin &&
  flash_matches "$state/loom@L2.flash" /tmp/loom_fw.bin'

# The same run while another program holds the Loom on 2-1, waiting for its reset: that one
# fails as in use with nothing sent, the other is still updated, with a larger file
eventually on_port 1-1 $loom && eventually on_port 2-1 $loom || echo "    the Looms are not back"
orvanta-cli update --device loom --port 2-1 /e2e/loom_fw.hex >/tmp/holder.out 2>&1 &
holder_pid=$!
eventually grep -qxF "Press reset button." /tmp/holder.out || echo "    no reset prompt"
cli_many 'Press the reset button of Loom L1\.' 1 -- update --device loom --all --json /tmp/loom_big_fw.hex
kill -TERM "$holder_pid"
wait "$holder_pid"
name="one Loom of the run held by another program fails as in use, the other is updated"
if [ "$cli_status" -eq 1 ] && json_rows | grep -qxF "L1 ok null" &&
  json_rows | grep -qxF "L2 failed in_use"; then pass "$name"; else
  fail "$name (exit $cli_status)"; sed 's/^/    /' /tmp/cli.out /tmp/cli.err; fi
stop_gadget
name="the updated Loom holds the larger file, the held one its earlier file"
check eval 'flash_matches "$state/loom@L1.flash" /tmp/brio_fw.bin &&
  flash_matches "$state/loom@L2.flash" /tmp/loom_fw.bin'

# A running Nimbus on one port and a Brio waiting in HalfKay on the other; the Nimbus is
# off the bus for more than one check (2 s) before its bootloader appears
seed brio $brio_flash
gap=2500
start_gadget 2 nimbus brio:halfkay
unset gap
cli_reset 1 update --device nimbus /e2e/nimbus_fw.hex
expect "the Nimbus is updated beside a Brio waiting in HalfKay" 0 "Updated successfully"
stop_gadget
name="the Nimbus holds its file, the waiting Brio's flash is untouched"
check eval 'flash_matches "$state/nimbus.flash" /tmp/nimbus_fw.bin && unchanged brio'

# A bootloader that appears on the other port is not the reset instrument's
seed nimbus $nimbus_flash
seed brio $brio_flash
start_gadget 1 brio nimbus:off
cli_other_port 2 halfkay update --device brio --wait 6 /e2e/brio_fw.hex
expect_failure "a HalfKay bootloader on another port is not taken"
stop_gadget
name="neither flash is written"
check eval 'unchanged nimbus && unchanged brio'

# --- The cable pulled (the gadget unbound) in the middle of a write: a failure, never success
start_gadget 1 loom:kboot --unplug-at loom:40
cli update --device loom /e2e/loom_fw.hex
expect_failure "the Loom unplugged in the middle of a KBOOT write"
stop_gadget
start_gadget 1 brio:halfkay --unplug-at brio:40
cli update --device brio /e2e/brio_fw.hex
expect_failure "the Brio unplugged in the middle of a HalfKay write"
stop_gadget

# --- A refused HalfKay block: the gadget stalls it before reading, the host's write fails
start_gadget 1 brio:halfkay --refuse-from brio:5
cli update --device brio /e2e/brio_fw.hex
expect "a HalfKay block refused through a stall" 1 "Update failed (111)"
stop_gadget

echo "$passed passed, $failed failed"
