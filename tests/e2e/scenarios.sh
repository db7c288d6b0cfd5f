#!/bin/sh
# The end-to-end scenarios, run inside the guest by its /init: orvanta-cli with its hidapi
# backend against orvanta-uhid. Ends with the line "N passed, M failed".
. /e2e/guest-lib.sh

# start_uhid N ARGS...: orvanta-uhid with ARGS, once its N devices have their hidraw nodes.
start_uhid() {
  expected=$1
  shift
  orvanta-uhid "$@" >/tmp/uhid.log 2>&1 &
  uhid_pid=$!
  eventually count_is "$expected" || { echo "orvanta-uhid $*: no $expected hidraw nodes"; cat /tmp/uhid.log; }
}
stop_uhid() {
  kill -TERM "$uhid_pid"
  wait "$uhid_pid" || { echo "orvanta-uhid ended with $?"; cat /tmp/uhid.log; }
  eventually count_is 0
}

brio=1fc9:815b halfkay=16c0:0478 loom=16d0:0e9f
has_cli=1
command -v orvanta-cli >/dev/null || { has_cli=0; fail "orvanta-cli is in the guest"; }

# --- the bridge alone: ids as hidapi sees them; a reset replaces one uhid device by another
start_uhid 2 brio loom:kboot
if hid-probe $brio $loom >/tmp/probe.out; then pass "hidapi opens each simulated device at its ids"; else
  fail "hidapi opens each simulated device at its ids"; cat /tmp/probe.out; fi
kill -USR1 "$uhid_pid"
if eventually hid-probe $halfkay && ! hid-probe $brio >/dev/null; then
  pass "a reset turns the running Brio into a HalfKay bootloader"; else
  fail "a reset turns the running Brio into a HalfKay bootloader"; fi
stop_uhid

if [ $has_cli -eq 1 ]; then
  # --- Find Devices
  # device_lines: how many devices the last list showed (each with its hidraw node).
  device_lines() { grep -c ', path /dev/hidraw[0-9]*$' /tmp/cli.out; }
  node='/dev/hidraw[0-9]+'
  start_uhid 4 brio loom:kboot kite dyad2
  cli list
  expect_re "list finds four kinds at once" 0 "Devices found, select one" \
    "Brio \(brio\): running, serial BRIO0001, path $node" \
    "Kite \(kite\): running, serial KITE0001, path $node" \
    "Dyad 2 \(dyad\): running, serial DYAD20001, path $node" \
    "Loom \(loom\): KBOOT bootloader, version KBOOT 2\.8\.0, serial LOOM0001, path $node"
  [ "$(device_lines)" -eq 4 ] || fail "list shows only the four devices attached"
  stop_uhid

  start_uhid 1 nimbus:halfkay
  cli list
  expect_re "a HalfKay bootloader is one line for Brio and Nimbus" 0 \
    "HalfKay bootloader \(Brio or Nimbus\): serial NIMBUS0001, path $node"
  [ "$(device_lines)" -eq 1 ] || fail "list shows the HalfKay bootloader once"
  stop_uhid

  start_uhid 2 brio@A1 brio@B2
  cli list
  expect_re "list with two uhid Brios of different serials" 0 \
    "Brio \(brio\): running, serial A1, path $node" \
    "Brio \(brio\): running, serial B2, path $node"
  b2_path=$(sed -n 's/^Brio (brio): running, serial B2, path //p' /tmp/cli.out)
  cli save --device brio /tmp/two.orvanta
  expect "a save refuses to guess between two Brios" 2
  cli list --path "$b2_path" --json
  if grep -q '"serial": "B2"' /tmp/cli.out && ! grep -q '"serial": "A1"' /tmp/cli.out; then
    pass "list --path shows the one device at that hidraw node"; else
    fail "list --path shows the one device at that hidraw node"; sed 's/^/    /' /tmp/cli.out; fi
  stop_uhid

  cli list
  expect "list with nothing attached" 1 "No devices found"

  # --- Devices that vanish while they are enumerated: eight HalfKay bootloaders leave the
  # bus and come back every 10 ms while four loops of hid-probe (one enumeration per id) and
  # one of list (one per search, then one per kind) run. More programs than the guest's two
  # processors, so that they are also preempted between hidapi's reads of one device. None may
  # die of a signal, as they did when hidapi read a vanished device's uevent through a null
  # pointer.
  orvanta-uhid --replug-every 10 brio@R1:halfkay brio@R2:halfkay brio@R3:halfkay \
    brio@R4:halfkay nimbus@R5:halfkay nimbus@R6:halfkay nimbus@R7:halfkay nimbus@R8:halfkay \
    >/tmp/uhid.log 2>&1 &
  uhid_pid=$!
  eventually grep -q devices /tmp/uhid.log
  # died_runs N COMMAND...: runs COMMAND N times; a line in /tmp/died for each that a signal ended.
  died_runs() {
    left=$1
    shift
    while [ "$left" -gt 0 ]; do
      "$@" >/dev/null 2>&1
      run_status=$?
      [ "$run_status" -ge 128 ] && echo "$1 $run_status" >>/tmp/died
      left=$((left - 1))
    done
  }
  : >/tmp/died
  probers=""
  for prober in 1 2 3 4; do
    died_runs 25 hid-probe $halfkay $halfkay $halfkay $halfkay &
    probers="$probers $!"
  done
  died_runs 10 orvanta-cli list -q
  wait $probers
  stop_uhid
  if [ ! -s /tmp/died ]; then pass "110 runs while devices come and go: none dies of a signal"; else
    fail "110 runs while devices come and go: $(wc -l </tmp/died) died of a signal"
    sort /tmp/died | uniq -c | sed 's/^/    /'; fi

  # --- A user without access: devtmpfs gives a hidraw node to root alone (0600), as a
  # machine without the udev rule does. The note names the node and the system's reason.
  echo 'root:x:0:0:root:/:/bin/sh' >/etc/passwd
  echo 'nobody:x:65534:65534:nobody:/:/bin/sh' >>/etc/passwd
  start_uhid 1 nimbus
  su nobody -s /bin/sh -c 'orvanta-cli list' >/tmp/cli.out 2>/tmp/cli.err
  cli_status=$?
  note='orvanta-cli: /dev/hidraw[0-9]+ \(16d0:0daf\) is a Nimbus that cannot be opened: Permission denied\. Install the udev rule 70-orvanta\.rules'
  if [ "$cli_status" -eq 1 ] && grep -qE "^$note" /tmp/cli.err; then
    pass "a user without access to the node is told why and how to mend it"; else
    fail "a user without access to the node is told why and how to mend it (exit $cli_status)"
    sed 's/^/    /' /tmp/cli.out /tmp/cli.err; fi
  stop_uhid

  # --- Updates, compared with the loader's own image of the file
  mkdir -p /tmp/flash
  start_uhid 1 brio:halfkay --dump-flash /tmp/flash
  cli update --device brio /e2e/brio_fw.hex
  expect "Brio updated through HalfKay" 0 "Updating in progress..." "Updated successfully"
  eventually hid-probe $brio || fail "Brio restarts into its firmware after the update"
  # A file with only an end-of-file record would erase the instrument: refused before the
  # reset prompt, the flash keeps the firmware just written.
  printf ':00000001FF\n' >/tmp/brio_empty.hex
  cli update --device brio /tmp/brio_empty.hex
  expect "a file with only an end-of-file record is refused" 1 "Invalid firmware file (3)"
  if grep -qxF "Press reset button." /tmp/cli.out; then fail "no reset prompt for a refused file"; fi
  stop_uhid
  orvanta-cli inspect /e2e/brio_fw.hex --bin /tmp/brio_fw.bin >/dev/null
  if flash_matches /tmp/flash/brio.flash /tmp/brio_fw.bin; then
    pass "Brio's flash holds the file, unchanged by the refused one"; else
    fail "Brio's flash holds the file, unchanged by the refused one"; fi

  start_uhid 1 loom:kboot --dump-flash /tmp/flash
  cli update --device loom /e2e/loom_fw.hex
  expect "Loom updated through KBOOT" 0 "Updating in progress..." "Updated successfully"
  stop_uhid
  orvanta-cli inspect /e2e/loom_fw.hex --bin /tmp/loom_fw.bin >/dev/null
  if flash_matches /tmp/flash/loom.flash /tmp/loom_fw.bin; then pass "Loom's flash holds the file"; else
    fail "Loom's flash holds the file"; fi

  # --- A running Nimbus beside a Brio already waiting in HalfKay. After the reset prompt the
  # Nimbus leaves, and its bootloader appears only after a gap of more than one check (2 s
  # apart): the Brio's bootloader, attached before the prompt, is never taken for it.
  start_uhid 2 nimbus brio:halfkay --reset-gap 4500 --dump-flash /tmp/flash
  orvanta-cli update --device nimbus /e2e/nimbus_fw.hex >/tmp/cli.out 2>/tmp/cli.err &
  cli_pid=$!
  eventually grep -qxF "Press reset button." /tmp/cli.out || echo "no reset prompt"
  kill -USR1 "$uhid_pid"
  wait "$cli_pid"
  cli_status=$?
  expect "a Nimbus reset beside a waiting Brio is updated across the gap" 0 \
    "Press reset button." "Updated successfully"
  stop_uhid
  orvanta-cli inspect /e2e/nimbus_fw.hex --bin /tmp/nimbus_fw.bin >/dev/null
  if flash_matches /tmp/flash/nimbus.flash /tmp/nimbus_fw.bin &&
    [ "$(tr -d '\377' </tmp/flash/brio.flash | wc -c)" -eq 0 ]; then
    pass "the Nimbus's flash holds the file and the waiting Brio's is untouched"; else
    fail "the Nimbus's flash holds the file and the waiting Brio's is untouched"
    cmp /tmp/flash/nimbus.flash /tmp/nimbus_fw.bin | sed 's/^/    /'
    echo "    bytes other than 0xFF in the Brio's flash: $(tr -d '\377' </tmp/flash/brio.flash | wc -c)"
  fi

  # --- The read-back of a KBOOT update: ReadMemory's data reports (id 4) through hidraw
  start_uhid 1 loom:kboot --dump-flash /tmp/flash
  cli update --device loom --verify /e2e/loom_fw.hex
  expect "a Loom update with --verify through the real kernel" 0 "Updated successfully"
  stop_uhid
  if flash_matches /tmp/flash/loom.flash /tmp/loom_fw.bin; then pass "the verified Loom flash holds the file"; else
    fail "the verified Loom flash holds the file"; fi

  start_uhid 1 loom:kboot --fault loom:read-wrong@0x10a00
  cli update --device loom --verify /e2e/loom_fw.hex
  expect "a wrong byte read back through the kernel stops the update before its Reset" 1 \
    "Verify failed at 0x10A00 (66)"
  cli list --json
  if grep -q '"state": "KBOOT bootloader"' /tmp/cli.out; then
    pass "the Loom stays in its bootloader after a failed read-back"; else
    fail "the Loom stays in its bootloader after a failed read-back"; sed 's/^/    /' /tmp/cli.out; fi
  stop_uhid

  # --- A refused frame: hid_write fails for it, as a stalled control transfer does
  start_uhid 1 brio:halfkay --refuse-from brio:5
  cli update --device brio /e2e/brio_fw.hex
  expect "a HalfKay block refused" 1 "Update failed (111)"
  stop_uhid

  start_uhid 1 loom:kboot --refuse-from loom:10
  cli update --device loom /e2e/loom_fw.hex
  expect "a KBOOT data frame refused" 1 "Update failed (45)"
  stop_uhid

  # --- The bench commands through hidraw: read back what an update wrote, verify the file
  # against the flash without writing, then leave the bootloader.
  start_uhid 1 loom:kboot
  cli update --device loom --no-reset /e2e/loom_fw.hex
  expect "a Loom update that stays in its bootloader" 0 "Updated successfully"
  cli read --device loom --bin --range "0:$(wc -c </tmp/loom_fw.bin)" /tmp/loom_read.bin
  expect "read a Loom's flash into a file" 0 "Reading in progress..." "Read successfully"
  if cmp -s /tmp/loom_read.bin /tmp/loom_fw.bin; then pass "the file read holds what was written"; else
    fail "the file read holds what was written"; fi
  cli verify --device loom /e2e/loom_fw.hex
  expect "verify a Loom's flash against its file" 0 "Verifying in progress..." "Verified"
  cli reset --device loom
  expect "reset a Loom out of its KBOOT bootloader" 0 "Reset done"
  cli list --json
  if grep -q '"state": "running"' /tmp/cli.out; then pass "the Loom runs its firmware after reset"; else
    fail "the Loom runs its firmware after reset"; sed 's/^/    /' /tmp/cli.out; fi
  stop_uhid

  # --- identify through hidraw: the release an update left, among three files of the kind
  # (another kind's file beside them is not compared); it reads the whole flash and leaves the
  # bootloader as reset does. A Dyad 2, KBOOT like the Loom: its 124 KiB flash reads in a few
  # seconds of guest time, the Loom's 1 MiB in some forty.
  mkdir -p /tmp/releases
  cp /e2e/nimbus_fw.hex /tmp/releases/dyad-0.9.hex
  cp /e2e/loom_fw.hex /tmp/releases/dyad-1.0.hex
  cp /e2e/brio_fw.hex /tmp/releases/dyad-1.1.hex
  cp /e2e/loom_fw.hex /tmp/releases/loom-1.0.hex
  start_uhid 1 dyad2:kboot
  cli update --device "Dyad 2" --no-reset /tmp/releases/dyad-1.0.hex
  cli identify --device "Dyad 2" --releases /tmp/releases
  expect "identify names the release an update left on a Dyad 2" 0 "Read successfully" \
    "Dyad 2 DYAD20001: dyad-1.0.hex"
  cli list --json
  if grep -q '"state": "running"' /tmp/cli.out; then pass "the Dyad 2 runs its firmware after identify"; else
    fail "the Dyad 2 runs its firmware after identify"; sed 's/^/    /' /tmp/cli.out; fi
  # backup through hidraw: the whole flash as Intel HEX beside its manifest, written last.
  rm -rf /tmp/backups && mkdir -p /tmp/backups
  # It runs its firmware again: the backup asks for the reset button, pressed here.
  orvanta-cli backup /tmp/backups --device "Dyad 2" >/tmp/cli.out 2>/tmp/cli.err &
  cli_pid=$!
  eventually grep -qxF "Press reset button." /tmp/cli.out || echo "no reset prompt"
  kill -USR1 "$uhid_pid"
  wait "$cli_pid"
  cli_status=$?
  expect "a backup of the Dyad 2's flash through the real kernel" 0 "Read successfully" "Backup saved"
  backup_dir=$(ls -d /tmp/backups/dyad-DYAD20001-* 2>/dev/null | head -n 1)
  orvanta-cli inspect /tmp/releases/dyad-1.0.hex --bin /tmp/release.bin >/dev/null
  orvanta-cli inspect "$backup_dir/dyad-flash.hex" --bin /tmp/backup.bin >/dev/null
  if [ -f "$backup_dir/manifest.json" ] && grep -q '"role": "flash"' "$backup_dir/manifest.json" &&
    head -c "$(wc -c </tmp/release.bin)" /tmp/backup.bin | cmp -s /tmp/release.bin -; then
    pass "the backup holds the flash written, and its manifest"; else
    fail "the backup holds the flash written, and its manifest"; ls -la "$backup_dir"; fi
  stop_uhid

  # --- Presets: save, load a changed file, save again
  start_uhid 1 brio
  cli save --device brio /tmp/brio1.orvanta
  expect "Brio presets saved" 0 "File saved successfully"
  [ "$(wc -c </tmp/brio1.orvanta)" -eq 704640 ] || fail "Brio's preset file has 704640 bytes"
  cp /tmp/brio1.orvanta /tmp/brio2.orvanta
  bump /tmp/brio2.orvanta 138
  bump /tmp/brio2.orvanta 352020
  cli load --device brio /tmp/brio2.orvanta
  expect "Brio presets loaded" 0 "File loaded successfully"
  cli save --device brio /tmp/brio3.orvanta
  if cmp /tmp/brio2.orvanta /tmp/brio3.orvanta; then pass "Brio keeps the loaded presets"; else
    fail "Brio keeps the loaded presets"; fi
  stop_uhid

  start_uhid 1 nimbus
  cli save-bank-b --device nimbus /tmp/bank1.orvanta
  expect "Nimbus bank B saved" 0 "File saved successfully"
  [ "$(wc -c </tmp/bank1.orvanta)" -eq 1220736 ] || fail "the bank file has 1220736 bytes"
  cp /tmp/bank1.orvanta /tmp/bank2.orvanta
  bump /tmp/bank2.orvanta 138
  bump /tmp/bank2.orvanta 610000
  cli load-bank-b --device nimbus /tmp/bank2.orvanta
  expect "Nimbus bank B loaded" 0 "Presets loaded successfully"
  cli save-bank-b --device nimbus /tmp/bank3.orvanta
  if cmp /tmp/bank2.orvanta /tmp/bank3.orvanta; then pass "Nimbus keeps the loaded bank B"; else
    fail "Nimbus keeps the loaded bank B"; fi
  stop_uhid

  # --- Two programs on one instrument: the second is refused at once, before it sends
  # anything, and the first ends as if it were alone.
  # second_run WHEN ARGS...: starts orvanta-cli ARGS in the background (its lines in
  # /tmp/first.out) and returns once it has printed the line WHEN, for a second run beside it.
  second_run() {
    when=$1
    shift
    orvanta-cli "$@" >/tmp/first.out 2>/tmp/first.err &
    first_pid=$!
    eventually grep -qxF "$when" /tmp/first.out || echo "    the first run never printed \"$when\""
  }
  # refused NAME: the second run (with --json) ended with in_use, naming the first's process.
  refused() {
    if [ "$cli_status" -eq 1 ] && grep -q '"fault": "in_use"' /tmp/cli.out &&
      grep -q "\"owner_pid\": $first_pid" /tmp/cli.out; then pass "$1"; else
      fail "$1 (exit $cli_status)"; sed 's/^/    /' /tmp/cli.out /tmp/cli.err; fi
  }
  # first_ended NAME LINE: the first run ended with status 0 and printed LINE.
  first_ended() {
    wait "$first_pid"
    first_status=$?
    if [ "$first_status" -eq 0 ] && grep -qxF "$2" /tmp/first.out; then pass "$1"; else
      fail "$1 (exit $first_status)"; sed 's/^/    /' /tmp/first.out /tmp/first.err; fi
  }

  start_uhid 1 brio
  second_run "Transfer in progress..." save --device brio /tmp/claim-a.orvanta
  cli save --device brio --json /tmp/claim-b.orvanta
  refused "a second save of one Brio is refused while the first runs"
  first_ended "the first save ends saved" "File saved successfully"
  if [ "$(wc -c </tmp/claim-a.orvanta)" -eq 704640 ] && [ ! -e /tmp/claim-b.orvanta ]; then
    pass "the first save's file is whole and the refused one wrote none"; else
    fail "the first save's file is whole and the refused one wrote none"; fi
  cp /tmp/claim-a.orvanta /tmp/claim-changed.orvanta
  bump /tmp/claim-changed.orvanta 138
  second_run "Transfer in progress..." load --device brio /tmp/claim-changed.orvanta
  cli save --device brio --json /tmp/claim-c.orvanta
  refused "a save while a load of the same Brio runs is refused"
  first_ended "the load ends loaded" "File loaded successfully"
  cli save --device brio /tmp/claim-d.orvanta
  if cmp -s /tmp/claim-d.orvanta /tmp/claim-changed.orvanta; then
    pass "the Brio holds the loaded presets, unmixed"; else
    fail "the Brio holds the loaded presets, unmixed"; fi
  stop_uhid

  # Two updates of one Brio: the second is refused while the first waits for the reset, and
  # the first then writes its own image.
  start_uhid 1 brio --dump-flash /tmp/flash
  second_run "Press reset button." update --device brio /e2e/brio_fw.hex
  cli update --device brio --json /e2e/brio_fw.hex
  refused "a second update of one Brio is refused while the first waits for the reset"
  kill -USR1 "$uhid_pid"
  first_ended "the first Brio update ends updated" "Updated successfully"
  stop_uhid
  if flash_matches /tmp/flash/brio.flash /tmp/brio_fw.bin; then
    pass "the Brio's flash holds the first update's file"; else
    fail "the Brio's flash holds the first update's file"; fi

  start_uhid 1 loom:kboot --dump-flash /tmp/flash
  second_run "Updating in progress..." update --device loom --verify /e2e/loom_fw.hex
  cli update --device loom --json /e2e/loom_fw.hex
  refused "a second update of one Loom is refused while the first writes"
  first_ended "the first Loom update ends updated" "Updated successfully"
  stop_uhid
  if flash_matches /tmp/flash/loom.flash /tmp/loom_fw.bin; then
    pass "the Loom's flash holds the file written once"; else
    fail "the Loom's flash holds the file written once"; fi

  # A claim dies with its program, kill -9 included; another instrument is never blocked.
  start_uhid 2 brio@A1 brio@B2
  second_run "Transfer in progress..." save --device brio --serial A1 /tmp/claim-killed.orvanta
  cli save --device brio --serial B2 /tmp/claim-b2.orvanta
  expect "a Brio of another serial saves while the first is busy" 0 "File saved successfully"
  kill -KILL "$first_pid"
  wait "$first_pid" 2>/dev/null
  cli save --device brio --serial A1 /tmp/claim-after.orvanta
  expect "the claim of a killed program is gone at once" 0 "File saved successfully"
  stop_uhid
fi

echo "$passed passed, $failed failed"
