#!/usr/bin/env bash
# Builds what the end-to-end guest boots: Debian's own kernel (fetched once into a cache, never
# installed on this machine) as an uncompressed vmlinux, and an initramfs with busybox, the HID
# modules, the given programs with every shared library they need, and the given files.
#
#   build-guest.sh CACHE_DIR OUT_DIR INIT [PROGRAM...] [-- FILE...]
#
# OUT_DIR receives vmlinux and initrd.cpio. INIT becomes /init; programs go to /bin, files to /e2e.
set -euo pipefail

cache="$1" out="$2" init="$3"
shift 3
programs=()
files=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do programs+=("$1"); shift; done
[ $# -gt 0 ] && shift
files=("$@")

kernel_dir="$cache/kernel"
# Loaded in these orders by the guest's /init (there is no modules.dep and no udevd): the uhid
# stage's, and the USB stage's with the gadget side and dummy_hcd's two ports.
modules=(kernel/drivers/hid/hid.ko kernel/drivers/hid/uhid.ko kernel/drivers/hid/hid-generic.ko
         kernel/drivers/usb/common/usb-common.ko kernel/drivers/usb/core/usbcore.ko
         kernel/drivers/hid/usbhid/usbhid.ko)
usb_modules=(kernel/drivers/hid/hid.ko kernel/drivers/hid/hid-generic.ko
             kernel/drivers/usb/common/usb-common.ko kernel/drivers/usb/core/usbcore.ko
             kernel/drivers/hid/usbhid/usbhid.ko kernel/fs/configfs/configfs.ko
             kernel/drivers/usb/gadget/udc/udc-core.ko kernel/drivers/usb/gadget/libcomposite.ko
             kernel/drivers/usb/gadget/function/usb_f_hid.ko
             kernel/drivers/usb/gadget/function/usb_f_fs.ko
             kernel/drivers/usb/gadget/udc/dummy_hcd.ko)
all_modules=("${modules[@]}" "${usb_modules[@]}")

fetch_kernel() {
  rm -rf "$kernel_dir.tmp"
  mkdir -p "$kernel_dir.tmp"
  # linux-image-amd64 only depends on the versioned image package that holds the kernel.
  local image
  image="$(apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-/ { print $2; exit }')"
  if [ -z "$image" ]; then
    apt-get update -qq
    image="$(apt-cache depends linux-image-amd64 | awk '/Depends: linux-image-/ { print $2; exit }')"
  fi
  [ -n "$image" ] || { echo "build-guest: no linux-image package behind linux-image-amd64" >&2; exit 1; }
  (cd "$kernel_dir.tmp" && apt-get download -q "$image" 2>&1 | grep -v '^W: Download is performed unsandboxed' || true)
  local deb
  deb="$(ls "$kernel_dir.tmp"/linux-image-*.deb 2>/dev/null | head -n1)"
  [ -n "$deb" ] || { echo "build-guest: apt-get download $image failed" >&2; exit 1; }
  dpkg-deb -x "$deb" "$kernel_dir.tmp/root"
  local release
  release="$(ls "$kernel_dir.tmp/root/lib/modules")"
  mkdir -p "$kernel_dir.tmp/modules"
  for m in "${all_modules[@]}"; do
    cp "$kernel_dir.tmp/root/lib/modules/$release/$m" "$kernel_dir.tmp/modules/"
  done
  bash "$(dirname "$0")/extract-vmlinux.sh" "$kernel_dir.tmp"/root/boot/vmlinuz-* >"$kernel_dir.tmp/vmlinux"
  echo "$release" >"$kernel_dir.tmp/release"
  rm -rf "$kernel_dir.tmp/root" "$deb"
  rm -rf "$kernel_dir"
  mv "$kernel_dir.tmp" "$kernel_dir"
}

cached() {
  [ -s "$kernel_dir/vmlinux" ] || return 1
  for m in "${all_modules[@]}"; do [ -s "$kernel_dir/modules/$(basename "$m")" ] || return 1; done
}
cached || fetch_kernel

stage="$out/initramfs"
rm -rf "$stage"
mkdir -p "$stage"/{bin,dev,etc,proc,sys,tmp,e2e,lib/modules}
cp /bin/busybox "$stage/bin/busybox"
for applet in $(/bin/busybox --list); do
  [ -e "$stage/bin/$applet" ] || ln -s busybox "$stage/bin/$applet"
done
mknod -m 600 "$stage/dev/console" c 5 1
mknod -m 666 "$stage/dev/null" c 1 3
for m in "${all_modules[@]}"; do cp "$kernel_dir/modules/$(basename "$m")" "$stage/lib/modules/"; done
printf '%s\n' "${modules[@]##*/}" >"$stage/lib/modules/load-order"
printf '%s\n' "${usb_modules[@]##*/}" >"$stage/lib/modules/load-order-usb"

# Each library at the path ldd names, so the loader finds it without a cache.
copy_libraries() {
  ldd "$1" | awk '/=> \// { print $3 } /^[[:space:]]*\// { print $1 }' | while read -r lib; do
    [ -e "$stage$lib" ] && continue
    mkdir -p "$stage$(dirname "$lib")"
    cp -L "$lib" "$stage$lib"
  done
}
for p in "${programs[@]}"; do
  cp "$p" "$stage/bin/"
  copy_libraries "$p"
done
for f in "${files[@]}"; do cp "$f" "$stage/e2e/"; done
cp "$init" "$stage/init"
# The modes a root file system has, whatever this machine's umask: the scenarios also run a
# program as another user. The device nodes keep the modes they were made with.
find "$stage" -path "$stage/dev" -prune -o \( -type d -o -type f \) -exec chmod u+rw,go=u-w {} +
chmod 755 "$stage/init"
chmod 1777 "$stage/tmp"

(cd "$stage" && find . -mindepth 1 | LC_ALL=C sort | cpio --quiet -o -H newc -R 0:0) >"$out/initrd.cpio"
cp "$kernel_dir/vmlinux" "$out/vmlinux"
rm -rf "$stage"
