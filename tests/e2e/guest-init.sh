#!/bin/sh
# /init of the end-to-end guest: loads the modules of its stage, runs the stage's scenarios,
# powers off.
# The scenarios print the closing line "N passed, M failed" that the host waits for.
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mount -t tmpfs tmpfs /tmp
# The firmware's escape codes stick to the first line on the console.
echo

# /e2e/stage names the stage: uhid (the default) or usb (gadgets on dummy_hcd's two ports).
stage=uhid
[ -f /e2e/stage ] && stage=$(cat /e2e/stage)
order=/lib/modules/load-order
scenarios=/e2e/scenarios.sh
if [ "$stage" = usb ]; then
  order=/lib/modules/load-order-usb
  scenarios=/e2e/usb-scenarios.sh
fi
quirks=""
[ -f /e2e/usbhid-quirks ] && quirks="quirks=$(cat /e2e/usbhid-quirks)"
while read -r module; do
  case "$module" in
    usbhid.ko) insmod "/lib/modules/$module" $quirks ;;
    dummy_hcd.ko) insmod "/lib/modules/$module" num=2 is_high_speed=0 ;;
    *) insmod "/lib/modules/$module" ;;
  esac || echo "e2e: insmod $module failed"
done <"$order"
[ "$stage" = usb ] && mount -t configfs none /sys/kernel/config

cd /tmp
sh "$scenarios" 2>&1
sync
poweroff -f
