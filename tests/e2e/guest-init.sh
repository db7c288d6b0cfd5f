#!/bin/sh
# /init of the end-to-end guest: loads the HID modules, runs /e2e/scenarios.sh, powers off.
# The scenarios print the closing line "N passed, M failed" that the host waits for.
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mount -t tmpfs tmpfs /tmp
# The firmware's escape codes stick to the first line on the console.
echo

quirks=""
[ -f /e2e/usbhid-quirks ] && quirks="quirks=$(cat /e2e/usbhid-quirks)"
while read -r module; do
  case "$module" in
    usbhid.ko) insmod "/lib/modules/$module" $quirks ;;
    *) insmod "/lib/modules/$module" ;;
  esac || echo "e2e: insmod $module failed"
done </lib/modules/load-order

cd /tmp
sh /e2e/scenarios.sh 2>&1
sync
poweroff -f
