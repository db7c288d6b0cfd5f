#!/usr/bin/env bash
# The end-to-end test: builds the guest from BUILD_DIR's programs, boots it under qemu (TCG)
# and passes when the guest reports "N passed, 0 failed" within the time bound.
#   run-e2e.sh BUILD_DIR [STAGE]   (E2E_TIMEOUT_S overrides the bound, default 480 s)
# STAGE uhid (the default): the instruments through orvanta-uhid; usb: through
# orvanta-usb-gadget on dummy_hcd's two ports, usbcore and usbhid.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(cd "$1" && pwd)"
stage="${2:-uhid}"
bound="${E2E_TIMEOUT_S:-480}"
cache="$root/build/e2e-cache"
work="$build/e2e-guest"
[ "$stage" = usb ] && work="$build/e2e-usb-guest"
mkdir -p "$work"

for tool in qemu-system-x86_64 busybox cpio apt-get dpkg-deb unxz; do
  command -v "$tool" >/dev/null || { echo "e2e: $tool is missing (scripts/install-deps)"; exit 1; }
done

programs=("$build/tests/e2e/hid-probe")
[ -x "$build/cli/orvanta-cli" ] && programs+=("$build/cli/orvanta-cli")

awk -v size=100000 -v seed=11 -f "$here/make-hex.awk" >"$work/brio_fw.hex"
awk -v size=70000 -v seed=29 -f "$here/make-hex.awk" >"$work/loom_fw.hex"
awk -v size=60000 -v seed=37 -f "$here/make-hex.awk" >"$work/nimbus_fw.hex"
# Blank blocks that a loader skipping them leaves as the flash had them: 20 in a gap, 109 after.
awk -v size=150000 -v seed=43 -v gap_from=40960 -v gap_to=61440 -f "$here/make-hex.awk" \
  >"$work/gap_fw.hex"
echo "$stage" >"$work/stage"
files=("$here/guest-lib.sh" "$work/stage" "$work/brio_fw.hex" "$work/loom_fw.hex" "$work/nimbus_fw.hex")
if [ "$stage" = usb ]; then
  programs+=("$build/sim/gadget/orvanta-usb-gadget" "$build/tests/e2e/halfkay-skip-client")
  files+=("$here/usb-scenarios.sh" "$work/gap_fw.hex")
else
  programs+=("$build/sim/uhid/orvanta-uhid")
  # usbhid then sends their output reports as SET_REPORT requests: a write waits for the
  # device's answer and can fail, as on a real bus (at most four entries). The ids that take
  # bursts of reports: HalfKay, the Brio (presets, KBOOT), the Loom and the Dyad 2 (KBOOT);
  # the running Nimbus only gets its reset.
  echo "0x16c0:0x0478:0x40000,0x1fc9:0x815b:0x40000,0x16d0:0x0e9f:0x40000,0x16d0:0x0e9e:0x40000" \
    >"$work/usbhid-quirks"
  files+=("$here/scenarios.sh" "$work/usbhid-quirks")
fi

bash "$here/build-guest.sh" "$cache" "$work" "$here/guest-init.sh" "${programs[@]}" -- "${files[@]}"

start=$(date +%s)
set +e
timeout --kill-after=10 "$bound" qemu-system-x86_64 -accel tcg -m 512 -smp 2 -nographic \
  -nodefaults -serial stdio -no-reboot -kernel "$work/vmlinux" -initrd "$work/initrd.cpio" \
  -append 'console=ttyS0 panic=-1 loglevel=4' </dev/null | tee "$work/console.log"
qemu_status=${PIPESTATUS[0]}
set -e
echo "e2e: guest ran $(($(date +%s) - start)) s"

summary="$(grep -aE '^[0-9]+ passed, [0-9]+ failed' "$work/console.log" | tail -n1 | tr -d '\r' || true)"
if [ -z "$summary" ]; then
  [ "$qemu_status" -eq 124 ] && echo "e2e: the guest did not report within $bound s"
  echo "e2e: no closing line from the guest (qemu status $qemu_status)"
  exit 1
fi
passed="${summary%% passed*}"
failed="${summary#*, }"
failed="${failed%% failed*}"
[ "$passed" -gt 0 ] && [ "$failed" -eq 0 ]
