#!/usr/bin/env bash
# Writes the uncompressed kernel inside an xz-compressed bzImage to standard output: qemu boots
# it through its PVH entry, which saves the decompressor's seconds under emulation.
#   extract-vmlinux.sh BZIMAGE > vmlinux
set -euo pipefail
image="$1"
# The xz stream magic; the payload is the first stream that decompresses to an ELF file.
for offset in $(LC_ALL=C grep -obUaP '\xFD7zXZ\x00' "$image" | cut -d: -f1); do
  magic="$(tail -c +$((offset + 1)) "$image" | unxz --single-stream -qc 2>/dev/null | head -c 4 |
           od -An -tx1 | tr -d ' \n' || true)"
  if [ "$magic" = 7f454c46 ]; then
    # tail may see a closed pipe once the stream ends; only unxz's status counts.
    unxz --single-stream -qc < <(tail -c +$((offset + 1)) "$image")
    exit 0
  fi
done
echo "extract-vmlinux: no xz-compressed ELF kernel in $image" >&2
exit 1
