#!/usr/bin/env bash
# The end-to-end test through the real Linux HID stack (tests/e2e/run-e2e.sh), once, on the
# programs of the normal CI build: orvanta-cli with its hidapi backend against orvanta-uhid in a
# qemu guest booted from Debian's kernel. Needs the packages of scripts/packages.d/50-e2e.txt.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
cmake --preset ci >/dev/null
cmake --build --preset ci -j "$(nproc)" --target orvanta-uhid hid-probe orvanta-cli
bash tests/e2e/run-e2e.sh build/ci
