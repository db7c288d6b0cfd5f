#!/usr/bin/env bash
# The end-to-end test through the kernel's own USB stack (tests/e2e/run-e2e.sh, stage usb), once,
# on the programs of the normal CI build: orvanta-cli against orvanta-usb-gadget's instruments
# on dummy_hcd's two ports in the qemu guest of 50-e2e.sh, where a reset really disconnects and
# the bootloader enumerates anew on the same port. Needs scripts/packages.d/50-e2e.txt.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
cmake --preset ci >/dev/null
cmake --build --preset ci -j "$(nproc)" --target orvanta-usb-gadget hid-probe halfkay-skip-client orvanta-cli
bash tests/e2e/run-e2e.sh build/ci usb
